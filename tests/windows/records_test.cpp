// Layout of the window hook's records on the device's 32-bit word (the 32-bit build): a
// HookRequest is five words, and the text of an HTML view's NM_HTML_TEXT notification is the fifth
// word of its record. Programs built for the device hand these records across, so their layout
// is the device's. On the 64-bit host the pointers widen them; the table applies to the 32-bit
// build only.
#include <gtest/gtest.h>

#include <cstddef>

#include "hook.h"

namespace {

struct RecordLayout {
  const char* pszWhat;  // record, or record.field for an offset
  size_t cbActual;      // sizeof or offsetof in this build
  size_t cbDevice;      // the device's value
};

#define SIZE_ROW(T, cb) {#T, sizeof(T), cb}
#define FIELD_ROW(T, f, off) {#T "." #f, offsetof(T, f), off}

const RecordLayout kHookLayouts[] = {
    SIZE_ROW(HookRequest, 20),
    FIELD_ROW(HookRequest, pWParam, 4),
    FIELD_ROW(HookRequest, cbWParam, 8),
    FIELD_ROW(HookRequest, pLParam, 12),
    FIELD_ROW(HookRequest, cbLParam, 16),
    SIZE_ROW(NotifyTextRecord, 20),
    FIELD_ROW(NotifyTextRecord, pszText, 16),
};

TEST(HookRecords, DeviceLayoutOnTheDeviceWord) {
  if (sizeof(void*) != 4) GTEST_SKIP() << "the device's layouts are checked by the 32-bit build";
  for (const RecordLayout& r : kHookLayouts) EXPECT_EQ(r.cbActual, r.cbDevice) << r.pszWhat;
}

}  // namespace
