// Tests of the list view, driven from another thread: items, sub-items, data, columns, states
// with LVN_ITEMCHANGED in order, walking, finding, a tap that selects and focuses, a double tap
// (NM_DBLCLK) and Return (NM_RETURN).
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace {

const int kId = 40;
const UINT SEL = LVIS_SELECTED, FOC = LVIS_FOCUSED;
const UINT kChanged = LVN_ITEMCHANGED, kChanging = LVN_ITEMCHANGING, kClick = NM_CLICK;
const UINT kDblClk = NM_DBLCLK, kReturn = NM_RETURN;

// item * 0x10000 + new state * 0x100 + old state; the item of a tap or double tap; 0 for Return
// (which carries only the header).
LPARAM ChangeValue(const NMHDR* pnm) {
  const NMLISTVIEW* p = reinterpret_cast<const NMLISTVIEW*>(pnm);
  if (pnm->code == NM_RETURN) return 0;
  if (pnm->code == NM_CLICK || pnm->code == NM_DBLCLK) return p->iItem;
  return static_cast<LPARAM>(p->iItem) * 0x10000 + static_cast<LPARAM>(p->uNewState & 0xFF) * 0x100 +
         static_cast<LPARAM>(p->uOldState & 0xFF);
}
constexpr LPARAM CHG(int item, UINT newState, UINT oldState) {
  return static_cast<LPARAM>(item) * 0x10000 + newState * 0x100 + oldState;
}

class ListViewTest : public UiThreadTest {
 protected:
  void Make(DWORD dwStyle) {
    StartProgram([this, dwStyle](HWND hwndParent) {
      m_hwnd = MakeControl(hwndParent, WC_LISTVIEWW, LVS_REPORT | dwStyle, kId);
    });
    ASSERT_NE(m_hwnd, nullptr);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 100;
    col.pszText = const_cast<LPWSTR>(u"Name");
    ASSERT_EQ(SendMessageW(m_hwnd, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col)), 0);
    col.pszText = const_cast<LPWSTR>(u"Size");
    ASSERT_EQ(SendMessageW(m_hwnd, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&col)), 1);
    RecordCodes({kChanged}, ChangeValue);
  }
  int Insert(int index, const char16_t* text, LPARAM lParam) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = index;
    item.pszText = const_cast<LPWSTR>(text);
    item.lParam = lParam;
    return static_cast<int>(SendMessageW(m_hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  }
  void SetState(int index, UINT state, UINT mask) {
    LVITEMW item{};
    item.stateMask = mask;
    item.state = state;
    SendMessageW(m_hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  }
  std::u16string Text(int index, int sub, int cch = 32) {
    std::vector<WCHAR> buf(static_cast<size_t>(cch), u'?');
    LVITEMW item{};
    item.iSubItem = sub;
    item.pszText = buf.data();
    item.cchTextMax = cch;
    LRESULT n = SendMessageW(m_hwnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(static_cast<size_t>(n), std::u16string(buf.data()).size());
    return buf.data();
  }
  int Next(int start, UINT flags) {
    return static_cast<int>(SendMessageW(m_hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(flags, 0)));
  }
  HWND m_hwnd = nullptr;
};

TEST_F(ListViewTest, ItemsSubItemsDataAndColumns) {
  Make(0);
  EXPECT_EQ(Insert(0, u"Alpha", 100), 0);
  EXPECT_EQ(Insert(1, u"Gamma", 300), 1);
  EXPECT_EQ(Insert(1, u"beta", 200), 1);
  EXPECT_EQ(Insert(99, u"Omega", 400), 3);
  EXPECT_EQ(SendMessageW(m_hwnd, LVM_GETITEMCOUNT, 0, 0), 4);
  LVITEMW sub{};
  sub.iSubItem = 1;
  sub.pszText = const_cast<LPWSTR>(u"12 KB");
  EXPECT_TRUE(SendMessageW(m_hwnd, LVM_SETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&sub)));
  EXPECT_EQ(Text(1, 0), u"beta");
  EXPECT_EQ(Text(1, 1), u"12 KB");
  EXPECT_EQ(Text(0, 1), u"");
  EXPECT_EQ(Text(2, 0, 3), u"Ga");
  EXPECT_EQ(Text(9, 0), u"");

  WCHAR buf[32];
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  item.iItem = 2;
  item.stateMask = SEL | FOC;
  item.pszText = buf;
  item.cchTextMax = 32;
  ASSERT_TRUE(SendMessageW(m_hwnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::u16string(buf), u"Gamma");
  EXPECT_EQ(item.lParam, 300);
  EXPECT_EQ(item.state, 0u);
  item.iItem = 7;
  EXPECT_FALSE(SendMessageW(m_hwnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));

  LVCOLUMNW col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.pszText = buf;
  col.cchTextMax = 32;
  ASSERT_TRUE(SendMessageW(m_hwnd, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&col)));
  EXPECT_EQ(std::u16string(buf), u"Size");
  EXPECT_EQ(col.cx, 100);
  EXPECT_FALSE(SendMessageW(m_hwnd, LVM_GETCOLUMNW, 5, reinterpret_cast<LPARAM>(&col)));

  EXPECT_TRUE(SendMessageW(m_hwnd, LVM_DELETEITEM, 1, 0));
  EXPECT_EQ(Text(1, 0), u"Gamma");
  EXPECT_FALSE(SendMessageW(m_hwnd, LVM_DELETEITEM, 5, 0));
  EXPECT_TRUE(SendMessageW(m_hwnd, LVM_ENSUREVISIBLE, 2, FALSE));
  EXPECT_FALSE(SendMessageW(m_hwnd, LVM_ENSUREVISIBLE, 9, FALSE));
}

TEST_F(ListViewTest, StatesNotifyInOrderAndWalk) {
  Make(LVS_SHOWSELALWAYS);
  for (int i = 0; i < 4; ++i) Insert(i, u"x", i);
  SeqTake();
  EXPECT_EQ(Next(-1, LVNI_SELECTED), -1);
  SetState(0, SEL | FOC, SEL | FOC);
  SetState(2, SEL, SEL);
  SetState(2, SEL, SEL);  // no change: no notification
  SetState(3, FOC, FOC);  // the focus moves from item 0
  static const SeqEntry kExpected[] = {
      {kParent, WM_NOTIFY, kChanged, CHG(0, SEL | FOC, 0), SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kChanged, CHG(2, SEL, 0), SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kChanged, CHG(0, SEL, SEL | FOC), SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kChanged, CHG(3, FOC, 0), SEQ_SENT, 0},
  };
  SEQ_CHECK(kExpected);
  struct NextCase {
    int start;
    UINT flags;
    int want;
  };
  static const NextCase kNexts[] = {
      {-1, LVNI_SELECTED, 0}, {0, LVNI_SELECTED, 2}, {2, LVNI_SELECTED, -1}, {-1, LVNI_FOCUSED, 3},
      {-1, LVNI_ALL, 0},      {3, LVNI_ALL, -1},     {3, LVNI_ABOVE, 2},     {-1, LVNI_SELECTED | LVNI_FOCUSED, -1},
  };
  for (const auto& c : kNexts) EXPECT_EQ(Next(c.start, c.flags), c.want) << c.start << " " << c.flags;
  EXPECT_EQ(SendMessageW(m_hwnd, LVM_GETSELECTEDCOUNT, 0, 0), 2);

  // A parent that answers TRUE to LVN_ITEMCHANGING refuses the change.
  RecordCodes({kChanging, kChanged}, ChangeValue);
  VetoCode(kChanging);
  SetState(1, SEL, SEL);
  static const SeqEntry kVetoed[] = {{kParent, WM_NOTIFY, kChanging, CHG(1, SEL, 0), SEQ_SENT, 0}};
  SEQ_CHECK(kVetoed);
  EXPECT_EQ(SendMessageW(m_hwnd, LVM_GETITEMSTATE, 1, SEL), 0);
}

TEST_F(ListViewTest, SingleSelectionAndTap) {
  Make(LVS_SINGLESEL);
  for (int i = 0; i < 3; ++i) Insert(i, u"x", i);
  SetState(0, SEL | FOC, SEL | FOC);
  SeqTake();
  RecordCodes({kChanged, kClick}, ChangeValue);
  ASSERT_TRUE(DeviceTapListItem(m_hwnd, 2));
  static const SeqEntry kExpected[] = {
      {kParent, WM_NOTIFY, kChanged, CHG(0, 0, SEL | FOC), SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kChanged, CHG(2, SEL | FOC, 0), SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kClick, 2, SEQ_SENT, 0},
  };
  SEQ_CHECK(kExpected);
  EXPECT_EQ(Next(-1, LVNI_SELECTED), 2);
  EXPECT_EQ(Next(-1, LVNI_FOCUSED), 2);
  EXPECT_FALSE(DeviceTapListItem(m_hwnd, 5));
}

// A double tap on an item: the first tap selects it (NM_CLICK), the second comes as
// WM_LBUTTONDBLCLK (the class asks for double clicks) and tells the parent NM_DBLCLK; the lift
// after it tells nothing more. On the empty area both tell of no item.
TEST_F(ListViewTest, DoubleTapNotifiesTheParent) {
  Make(LVS_SINGLESEL);
  for (int i = 0; i < 3; ++i) Insert(i, u"x", i);
  SetState(0, SEL | FOC, SEL | FOC);
  RecordCodes({kChanged, kClick, kDblClk, kReturn}, ChangeValue);
  SeqTake();
  RECT rc{LVIR_BOUNDS, 0, 0, 0};
  ASSERT_TRUE(SendMessageW(m_hwnd, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rc)));
  ASSERT_TRUE(DeviceDoubleTap(m_hwnd, 20, (rc.top + rc.bottom) / 2));
  static const SeqEntry kOnItem[] = {
      {kParent, WM_NOTIFY, kChanged, CHG(0, 0, SEL | FOC), SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kChanged, CHG(2, SEL | FOC, 0), SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kClick, 2, SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kDblClk, 2, SEQ_SENT, 0},
  };
  SEQ_CHECK(kOnItem);
  EXPECT_EQ(Next(-1, LVNI_SELECTED), 2);
  ASSERT_TRUE(DeviceDoubleTap(m_hwnd, 20, 150));  // below the last item
  static const SeqEntry kOnEmptyArea[] = {
      {kParent, WM_NOTIFY, kChanged, CHG(2, FOC, SEL | FOC), SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kClick, -1, SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kDblClk, -1, SEQ_SENT, 0},
  };
  SEQ_CHECK(kOnEmptyArea);
}

// Return in the list tells the parent NM_RETURN as the key goes down; its release and other keys
// tell nothing, and the selection stays.
TEST_F(ListViewTest, ReturnKeyNotifiesTheParent) {
  Make(LVS_SINGLESEL);
  for (int i = 0; i < 3; ++i) Insert(i, u"x", i);
  ASSERT_TRUE(DeviceTapListItem(m_hwnd, 1));  // the list gets the focus
  ASSERT_EQ(DeviceGetFocusWindow(), m_hwnd);
  RecordCodes({kChanged, kClick, kDblClk, kReturn}, ChangeValue);
  SeqTake();
  ASSERT_TRUE(DevicePressKey(VK_RETURN));
  ASSERT_TRUE(DevicePressKey(VK_ESCAPE));
  static const SeqEntry kExpected[] = {
      {kParent, WM_NOTIFY, kReturn, 0, SEQ_SENT, 0},
  };
  SEQ_CHECK(kExpected);
  EXPECT_EQ(Next(-1, LVNI_SELECTED), 1);
}

TEST_F(ListViewTest, FindItem) {
  Make(0);
  static const char16_t* const kNames[] = {u"apple", u"Apricot", u"banana", u"apple pie"};
  for (int i = 0; i < 4; ++i) Insert(i, kNames[i], 10 * (i + 1));
  struct Case {
    int start;
    UINT flags;
    const char16_t* psz;
    LPARAM lParam;
    int want;
  };
  static const Case kCases[] = {
      {-1, LVFI_STRING, u"APPLE", 0, 0},
      {0, LVFI_STRING, u"apple", 0, -1},
      {-1, LVFI_STRING, u"app", 0, -1},
      {-1, LVFI_STRING | LVFI_PARTIAL, u"ap", 0, 0},
      {0, LVFI_STRING | LVFI_PARTIAL, u"ap", 0, 1},
      {1, LVFI_STRING | LVFI_PARTIAL, u"AP", 0, 3},
      {3, LVFI_STRING | LVFI_PARTIAL, u"ap", 0, -1},
      {3, LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP, u"ap", 0, 0},
      {-1, LVFI_STRING | LVFI_PARTIAL, u"pie", 0, -1},
      {-1, LVFI_PARAM, nullptr, 30, 2},
      {2, LVFI_PARAM, nullptr, 30, -1},
  };
  for (const auto& c : kCases) {
    LVFINDINFOW fi{};
    fi.flags = c.flags;
    fi.psz = c.psz;
    fi.lParam = c.lParam;
    EXPECT_EQ(SendMessageW(m_hwnd, LVM_FINDITEMW, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(&fi)), c.want)
        << c.start << " " << c.flags;
  }
}

// The records keep their documented sizes on the 32-bit device: the fields come in this order.
TEST(ListViewRecords, FieldOrder) {
  EXPECT_EQ(offsetof(LVITEMW, mask), 0u);
  EXPECT_LT(offsetof(LVITEMW, iItem), offsetof(LVITEMW, iSubItem));
  EXPECT_LT(offsetof(LVITEMW, stateMask), offsetof(LVITEMW, pszText));
  EXPECT_LT(offsetof(LVITEMW, iImage), offsetof(LVITEMW, lParam));
  EXPECT_LT(offsetof(LVITEMW, lParam), offsetof(LVITEMW, iIndent));
  EXPECT_LT(offsetof(LVFINDINFOW, psz), offsetof(LVFINDINFOW, lParam));
  EXPECT_LT(offsetof(LVFINDINFOW, pt), offsetof(LVFINDINFOW, vkDirection));
  EXPECT_EQ(offsetof(NMLISTVIEW, hdr), 0u);
  EXPECT_LT(offsetof(NMHDR, hwndFrom), offsetof(NMHDR, idFrom));
  EXPECT_LT(offsetof(NMHDR, idFrom), offsetof(NMHDR, code));
}

}  // namespace
