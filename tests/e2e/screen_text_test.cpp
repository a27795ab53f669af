// The screen-reading helpers that the world, the tours and the tests share: texts narrowed to
// UTF-8 and widened back whole, and window and list view texts read however long they are.
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "screen_text.h"

namespace {

// Each row pairs a device (UTF-16) text with its exact UTF-8 bytes; the same row is checked in
// both directions, so every row must round-trip.
struct TextCase {
  const char* pszWhat;
  std::u16string text;   // the device text
  std::string expected;  // as UTF-8
};

// Both the string and the pointer overloads of Narrow and Widen are run on every row, so a pointer
// form that stops early or differs from the string form shows up.
TEST(ScreenTextTest, NarrowKeepsEveryCharacterAndWidenGivesItBack) {
  const TextCase cases[] = {
      {"empty", u"", ""},
      {"ASCII with a line break", u"Line one\r\nline two", "Line one\r\nline two"},
      {"Latin-1", u"Caf\u00e9", "Caf\xc3\xa9"},
      {"three bytes", u"\u20ac 5", "\xe2\x82\xac 5"},
      {"a surrogate pair", u"\U0001F600!", "\xf0\x9f\x98\x80!"},
      {"a lone surrogate", std::u16string(1, (char16_t)0xD800) + u"x", "\xed\xa0\x80x"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    EXPECT_EQ(Narrow(c.text), c.expected);
    EXPECT_EQ(Narrow(c.text.c_str()), c.expected);
    EXPECT_EQ(Widen(c.expected), c.text);
    EXPECT_EQ(Widen(c.expected.c_str()), c.text);
  }
  // Null pointers are handled differently: Narrow of a null wide pointer gives the visible
  // "(null)", while Widen of a null narrow pointer gives an empty text.
  EXPECT_EQ(Narrow((const WCHAR*)nullptr), "(null)");
  EXPECT_EQ(Widen((const char*)nullptr), u"");
  // A byte that begins no whole sequence stands for itself as U+FFFD; what follows is read on.
  EXPECT_EQ(Widen(std::string("a\xff" "b\xc3")), u"a\uFFFDb\uFFFD");
}

class ScreenTextWindowTest : public DeviceTest {};

// Longer than every fixed buffer the old readers used (127, 255, 511 characters and more).
std::u16string LongText(size_t cch) {
  // Cycles through the alphabet, so cch 28 gives "abc…zab"; a text cut short or shifted no longer
  // compares equal.
  std::u16string s;
  for (size_t i = 0; i < cch; i++) s += (char16_t)(u'a' + i % 26);
  return s;
}

TEST_F(ScreenTextWindowTest, WindowTextIsReadWhole) {
  // The lengths sit on either side of several powers of two and run up to 5000, so a reader that
  // stops at any of those sizes fails here.
  for (size_t cch : {0u, 1u, 63u, 64u, 127u, 128u, 255u, 511u, 512u, 5000u}) {
    SCOPED_TRACE(cch);
    std::u16string text = LongText(cch);
    HWND hwnd = CreateWindowExW(0, u"Edit", text.c_str(), WS_POPUP | ES_MULTILINE, 0, 0, 100, 40, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(WindowTextWide(hwnd), text);
    EXPECT_EQ(WindowText(hwnd), Narrow(text));
    DestroyWindow(hwnd);
    // The handle is stale after DestroyWindow, so reading it must give an empty text rather than
    // the old one.
    EXPECT_EQ(WindowText(hwnd), "");  // a window that is gone shows nothing
  }
  EXPECT_EQ(WindowText(nullptr), "");
}

TEST_F(ScreenTextWindowTest, ListViewItemTextIsReadWhole) {
  HWND hwndList = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_POPUP | LVS_REPORT, 0, 0, 200, 100, nullptr, nullptr,
                                  nullptr, nullptr);
  ASSERT_NE(hwndList, nullptr);
  LVCOLUMNW column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 100;
  column.pszText = (LPWSTR)u"Name";
  SendMessageW(hwndList, LVM_INSERTCOLUMNW, 0, (LPARAM)&column);
  // The same column struct is inserted twice so each item has a second column (sub-item 1) to
  // read.
  SendMessageW(hwndList, LVM_INSERTCOLUMNW, 1, (LPARAM)&column);
  // Item i gets acch[i] letters, so item 1 is "abcde" and item 4 is 255 letters, which the
  // ListViewFindItem checks below rely on.
  const size_t acch[] = {0, 5, 63, 64, 255, 700};
  for (int i = 0; i < 6; i++) {
    std::u16string text = LongText(acch[i]);
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = (LPWSTR)text.c_str();
    ASSERT_EQ(SendMessageW(hwndList, LVM_INSERTITEMW, 0, (LPARAM)&item), i);
    std::u16string sub = u"second " + text;
    item.iSubItem = 1;
    item.pszText = (LPWSTR)sub.c_str();
    SendMessageW(hwndList, LVM_SETITEMTEXTW, (WPARAM)i, (LPARAM)&item);
  }
  for (int i = 0; i < 6; i++) {
    SCOPED_TRACE(acch[i]);
    EXPECT_EQ(ListViewItemTextWide(hwndList, i), LongText(acch[i]));
    EXPECT_EQ(ListViewItemText(hwndList, i, 1), "second " + Narrow(LongText(acch[i])));
  }
  // Only items 0 to 5 were inserted, so index 6 reads as empty.
  EXPECT_EQ(ListViewItemText(hwndList, 6), "");  // no such item
  EXPECT_EQ(ListViewFindItem(hwndList, LongText(255).c_str()), 4);
  EXPECT_EQ(ListViewFindItem(hwndList, u"abcde"), 1);
  // "second abcde" is the sub-item text of item 1, but the search looks only at the first column
  // and so gives -1.
  EXPECT_EQ(ListViewFindItem(hwndList, u"second abcde"), -1);  // a column other than the first
  DestroyWindow(hwndList);
}

TEST_F(ScreenTextWindowTest, TopLevelWindowCountCountsTheClassShownOrHidden) {
  HWND ahwnd[] = {
      CreateWindowExW(0, u"Edit", u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
      CreateWindowExW(0, u"EDIT", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
      CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
  };
  for (HWND hwnd : ahwnd) ASSERT_NE(hwnd, nullptr);
  // A child of the class is not a top-level window.
  ASSERT_NE(CreateWindowExW(0, u"Edit", u"", WS_CHILD, 0, 0, 5, 5, ahwnd[2], nullptr, nullptr, nullptr), nullptr);
  // Class names match regardless of case ("Edit" and "EDIT" both count), the hidden popup counts
  // like the shown one, and the child Edit does not, giving 2.
  EXPECT_EQ(TopLevelWindowCount(u"edit"), 2);
  EXPECT_EQ(TopLevelWindowCount(u"Static"), 1);
  EXPECT_EQ(TopLevelWindowCount(u"Button"), 0);
  DestroyWindow(ahwnd[0]);
  // Destroying one top-level Edit leaves the hidden one, so the count drops to 1.
  EXPECT_EQ(TopLevelWindowCount(u"Edit"), 1);
  DestroyWindow(ahwnd[1]);
  // Destroying the Static also destroys the child Edit created under it.
  DestroyWindow(ahwnd[2]);
}

TEST_F(ScreenTextWindowTest, TreeViewItemTextIsReadWhole) {
  HWND hwndTree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwndTree, nullptr);
  for (size_t cch : {0u, 5u, 63u, 64u, 259u, 700u}) {
    SCOPED_TRACE(cch);
    std::u16string text = LongText(cch);
    TVINSERTSTRUCTW insert = {};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = (LPWSTR)text.c_str();
    HTREEITEM hItem = (HTREEITEM)SendMessageW(hwndTree, TVM_INSERTITEMW, 0, (LPARAM)&insert);
    ASSERT_NE(hItem, nullptr);
    EXPECT_EQ(TreeViewItemTextWide(hwndTree, hItem), text);
  }
  // A null item handle reads as an empty text.
  EXPECT_EQ(TreeViewItemTextWide(hwndTree, nullptr), u"");
  DestroyWindow(hwndTree);
}

}  // namespace
