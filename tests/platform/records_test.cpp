// Layout of the records whose size and field offsets the device fixes: on the device's 32-bit
// word (the 32-bit build, cmake/i386.cmake) every record below has the documented Windows CE size
// and its fields their documented places, so that a record handed to another program (a list-view
// record forwarded into a target, the tray record with its cbSize, a notification's header)
// reads there as it does on the device. On the 64-bit host the pointer-sized fields make the
// records larger, so the table applies to the 32-bit build only.
#include <gtest/gtest.h>

#include <cstddef>

#include "wince.h"

namespace {

struct RecordLayout {
  const char* pszWhat;  // record, or record.field for an offset
  size_t cbActual;      // sizeof or offsetof in this build
  size_t cbDevice;      // the device's value
};

#define SIZE_ROW(T, cb) {#T, sizeof(T), cb}
#define FIELD_ROW(T, f, off) {#T "." #f, offsetof(T, f), off}

const RecordLayout kDeviceLayouts[] = {
    // The tray icon record: cbSize is 152 on the device.
    SIZE_ROW(NOTIFYICONDATAW, 152),
    FIELD_ROW(NOTIFYICONDATAW, hIcon, 20),
    FIELD_ROW(NOTIFYICONDATAW, szTip, 24),
    // Notification header: three words.
    SIZE_ROW(NMHDR, 12),
    FIELD_ROW(NMHDR, idFrom, 4),
    FIELD_ROW(NMHDR, code, 8),
    // List view: LVITEM 40 bytes and LVFINDINFO 24 bytes, forwarded whole by the window hook.
    SIZE_ROW(LVITEMW, 40),
    FIELD_ROW(LVITEMW, pszText, 20),
    FIELD_ROW(LVITEMW, cchTextMax, 24),
    FIELD_ROW(LVITEMW, lParam, 32),
    FIELD_ROW(LVITEMW, iIndent, 36),
    SIZE_ROW(LVFINDINFOW, 24),
    FIELD_ROW(LVFINDINFOW, psz, 4),
    FIELD_ROW(LVFINDINFOW, lParam, 8),
    FIELD_ROW(LVFINDINFOW, pt, 12),
    FIELD_ROW(LVFINDINFOW, vkDirection, 20),
    SIZE_ROW(NMLISTVIEW, 44),
    FIELD_ROW(NMLISTVIEW, iItem, 12),
    FIELD_ROW(NMLISTVIEW, lParam, 40),
    // Tree view: TV_ITEM of ten words, TV_INSERTSTRUCT two handles and the item.
    SIZE_ROW(TVITEMW, 40),
    FIELD_ROW(TVITEMW, hItem, 4),
    FIELD_ROW(TVITEMW, pszText, 16),
    FIELD_ROW(TVITEMW, cchTextMax, 20),
    FIELD_ROW(TVITEMW, lParam, 36),
    SIZE_ROW(TVINSERTSTRUCTW, 48),
    FIELD_ROW(TVINSERTSTRUCTW, item, 8),
    SIZE_ROW(NMTREEVIEWW, 104),
    FIELD_ROW(NMTREEVIEWW, itemOld, 16),
    FIELD_ROW(NMTREEVIEWW, itemNew, 56),
    FIELD_ROW(NMTREEVIEWW, ptDrag, 96),
    // Toolbar buttons: two bytes of padding after the state and style on a 32-bit word.
    SIZE_ROW(TBBUTTON, 20),
    FIELD_ROW(TBBUTTON, dwData, 12),
    FIELD_ROW(TBBUTTON, iString, 16),
    // The message record.
    SIZE_ROW(MSG, 28),
    FIELD_ROW(MSG, lParam, 12),
    FIELD_ROW(MSG, time, 16),
};

TEST(DeviceRecords, DocumentedSizesAndOffsetsOnTheDeviceWord) {
  if (sizeof(void*) != 4) GTEST_SKIP() << "the device's layouts are checked by the 32-bit build";
  for (const RecordLayout& r : kDeviceLayouts) EXPECT_EQ(r.cbActual, r.cbDevice) << r.pszWhat;
}

// The word size itself: the device is ILP32, and the pointer-sized parameter types follow it.
TEST(DeviceRecords, WordSizesOfTheDevice) {
  if (sizeof(void*) != 4) GTEST_SKIP() << "the device's word is checked by the 32-bit build";
  EXPECT_EQ(sizeof(LPARAM), 4u);
  EXPECT_EQ(sizeof(WPARAM), 4u);
  EXPECT_EQ(sizeof(LRESULT), 4u);
  EXPECT_EQ(sizeof(HWND), 4u);
  EXPECT_EQ(sizeof(long), 4u);
  EXPECT_EQ(sizeof(LONG), 4u);
  EXPECT_EQ(sizeof(DWORD), 4u);
  EXPECT_EQ(sizeof(WCHAR), 2u);
}

}  // namespace
