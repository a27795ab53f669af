// Tests of the tree view, driven from another thread: inserting, walking with the
// TVM_GETNEXTITEM codes, selecting with TVN_SELCHANGING / TVN_SELCHANGED (refusable), expanding,
// deleting, and a tap on an item.
#include <gtest/gtest.h>

#include <vector>

#include "ui_fixture.h"

namespace {

const int kId = 41;
const UINT kChanging = TVN_SELCHANGINGW, kChanged = TVN_SELCHANGEDW, kExpanding = TVN_ITEMEXPANDINGW,
           kExpanded = TVN_ITEMEXPANDEDW, kDelete = TVN_DELETEITEMW;

// Items get their index as lParam; notifications record new index * 0x100 + old index
// (0xFF for none) and the action * 0x10000.
LPARAM SelValue(const NMHDR* pnm) {
  if (pnm->code == static_cast<UINT>(NM_CLICK)) return 0;  // a plain NMHDR
  const NMTREEVIEWW* p = reinterpret_cast<const NMTREEVIEWW*>(pnm);
  LPARAM newIndex = p->itemNew.hItem ? p->itemNew.lParam : 0xFF;
  LPARAM oldIndex = p->itemOld.hItem ? p->itemOld.lParam : 0xFF;
  return static_cast<LPARAM>(p->action) * 0x10000 + newIndex * 0x100 + oldIndex;
}
constexpr LPARAM SELV(int newIndex, int oldIndex, UINT action = TVC_UNKNOWN) {
  return static_cast<LPARAM>(action) * 0x10000 + (newIndex & 0xFF) * 0x100 + (oldIndex & 0xFF);
}

class TreeViewTest : public UiThreadTest {
 protected:
  void SetUp() override {
    UiThreadTest::SetUp();
    StartProgram([this](HWND hwndParent) {
      m_hwnd = MakeControl(hwndParent, WC_TREEVIEWW, TVS_HASBUTTONS | TVS_HASLINES, kId);
    });
    ASSERT_NE(m_hwnd, nullptr);
    // 0 "Root A" { 3 "A0", 4 "A1", 5 "A2" }, 1 "Root B", 2 "Root C" { 6 "C1" }
    HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, u"Root A", 0);
    Insert(TVI_ROOT, TVI_LAST, u"Root B", 1);
    HTREEITEM c = Insert(TVI_ROOT, TVI_LAST, u"Root C", 2);
    HTREEITEM a1 = Insert(a, TVI_LAST, u"A1", 4);
    Insert(a, a1, u"A2", 5);
    Insert(a, TVI_FIRST, u"A0", 3);
    Insert(c, TVI_LAST, u"C1", 6);
    RecordCodes({kChanging, kChanged}, SelValue);
    SeqTake();
  }
  HTREEITEM Insert(HTREEITEM hParent, HTREEITEM hAfter, const char16_t* text, int index) {
    TVINSERTSTRUCTW tvis{};
    tvis.hParent = hParent;
    tvis.hInsertAfter = hAfter;
    tvis.item.mask = TVIF_TEXT | TVIF_PARAM;
    tvis.item.pszText = const_cast<LPWSTR>(text);
    tvis.item.lParam = index;
    HTREEITEM h = reinterpret_cast<HTREEITEM>(SendMessageW(m_hwnd, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&tvis)));
    if (m_items.size() <= static_cast<size_t>(index)) m_items.resize(static_cast<size_t>(index) + 1);
    m_items[static_cast<size_t>(index)] = h;
    return h;
  }
  HTREEITEM Next(UINT code, HTREEITEM h) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(m_hwnd, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(h)));
  }
  int IndexOf(HTREEITEM h) {
    for (size_t i = 0; i < m_items.size(); ++i)
      if (m_items[i] == h) return static_cast<int>(i);
    return h ? 99 : -1;
  }
  bool Select(int index) {
    return SendMessageW(m_hwnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(index < 0 ? nullptr : m_items[static_cast<size_t>(index)])) != 0;
  }
  HWND m_hwnd = nullptr;
  std::vector<HTREEITEM> m_items;   // by index
};

TEST_F(TreeViewTest, InsertAndWalk) {
  EXPECT_EQ(SendMessageW(m_hwnd, TVM_GETCOUNT, 0, 0), 7);
  struct Case {
    UINT code;
    int from;
    int want;
  };
  static const Case kCases[] = {
      {TVGN_ROOT, -1, 0},     {TVGN_NEXT, 0, 1},      {TVGN_NEXT, 2, -1},  {TVGN_PREVIOUS, 2, 1},
      {TVGN_PREVIOUS, 0, -1}, {TVGN_CHILD, 0, 3},     {TVGN_NEXT, 3, 4},   {TVGN_NEXT, 4, 5},
      {TVGN_NEXT, 5, -1},     {TVGN_PARENT, 4, 0},    {TVGN_PARENT, 0, -1}, {TVGN_CHILD, 1, -1},
      {TVGN_CHILD, 2, 6},     {TVGN_CARET, -1, -1},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(IndexOf(Next(c.code, c.from < 0 ? nullptr : m_items[static_cast<size_t>(c.from)])), c.want)
        << "code " << c.code << " from " << c.from;
  WCHAR buf[3];
  TVITEMW item{};
  item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  item.hItem = m_items[0];
  item.pszText = buf;
  item.cchTextMax = 3;
  ASSERT_TRUE(SendMessageW(m_hwnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::u16string(buf), u"Ro");  // cut to the buffer
  EXPECT_EQ(item.lParam, 0);
  EXPECT_EQ(item.cChildren, 1);
  item.hItem = reinterpret_cast<HTREEITEM>(0x7777);  // not an item: refused, nothing read
  EXPECT_FALSE(SendMessageW(m_hwnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  item.mask = TVIF_TEXT;
  item.hItem = m_items[1];
  item.pszText = const_cast<LPWSTR>(u"Beta");
  EXPECT_TRUE(SendMessageW(m_hwnd, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

TEST_F(TreeViewTest, SelectNotifiesExpandsAndCanBeRefused) {
  EXPECT_TRUE(Select(1));
  EXPECT_TRUE(Select(4));  // inside the collapsed Root A
  static const SeqEntry kExpected[] = {
      {kParent, WM_NOTIFY, kChanging, SELV(1, -1), SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kChanged, SELV(1, -1), SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kChanging, SELV(4, 1), SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kChanged, SELV(4, 1), SEQ_SENT, 0},
  };
  SEQ_CHECK(kExpected);
  EXPECT_EQ(IndexOf(Next(TVGN_CARET, nullptr)), 4);
  EXPECT_EQ(SendMessageW(m_hwnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(m_items[0]), TVIS_EXPANDED),
            static_cast<LRESULT>(TVIS_EXPANDED));
  EXPECT_EQ(SendMessageW(m_hwnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(m_items[1]), TVIS_SELECTED), 0);

  VetoCode(kChanging);
  Select(6);
  static const SeqEntry kVetoed[] = {{kParent, WM_NOTIFY, kChanging, SELV(6, 4), SEQ_SENT, 0}};
  SEQ_CHECK(kVetoed);
  EXPECT_EQ(IndexOf(Next(TVGN_CARET, nullptr)), 4);
  VetoCode(0);

  EXPECT_TRUE(Select(-1));
  static const SeqEntry kCleared[] = {
      {kParent, WM_NOTIFY, kChanging, SELV(-1, 4), SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kChanged, SELV(-1, 4), SEQ_SENT, 0},
  };
  SEQ_CHECK(kCleared);
}

TEST_F(TreeViewTest, ExpandCollapseMovesTheSelectionUp) {
  RecordCodes({kChanging, kChanged, kExpanding, kExpanded}, SelValue);
  EXPECT_TRUE(SendMessageW(m_hwnd, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(m_items[2])));
  EXPECT_FALSE(SendMessageW(m_hwnd, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(m_items[1])));  // no children
  Select(6);
  SeqTake();
  EXPECT_TRUE(SendMessageW(m_hwnd, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(m_items[2])));
  static const SeqEntry kExpected[] = {
      {kParent, WM_NOTIFY, kExpanding, SELV(2, -1, TVE_COLLAPSE), SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kExpanded, SELV(2, -1, TVE_COLLAPSE), SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kChanging, SELV(2, 6), SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kChanged, SELV(2, 6), SEQ_SENT, 0},
  };
  SEQ_CHECK(kExpected);
  EXPECT_EQ(IndexOf(Next(TVGN_CARET, nullptr)), 2);
}

TEST_F(TreeViewTest, DeleteReportsEveryItemOfTheSubtree) {
  RecordCodes({kDelete}, [](const NMHDR* pnm) { return reinterpret_cast<const NMTREEVIEWW*>(pnm)->itemOld.lParam; });
  Select(4);
  EXPECT_TRUE(SendMessageW(m_hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(m_items[0])));
  static const SeqEntry kExpected[] = {
      {kParent, WM_NOTIFY, kDelete, 0, SEQ_SENT, 0}, {kParent, WM_NOTIFY, kDelete, 3, SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kDelete, 4, SEQ_SENT, 0}, {kParent, WM_NOTIFY, kDelete, 5, SEQ_SENT, 0},
  };
  SEQ_CHECK(kExpected);
  EXPECT_EQ(SendMessageW(m_hwnd, TVM_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(IndexOf(Next(TVGN_ROOT, nullptr)), 1);
  EXPECT_EQ(IndexOf(Next(TVGN_CARET, nullptr)), -1);  // the selection went with its item
  EXPECT_FALSE(SendMessageW(m_hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(m_items[0])));  // stale handle
}

TEST_F(TreeViewTest, TapSelectsByMouse) {
  RecordCodes({kChanging, kChanged, NM_CLICK}, SelValue);
  ASSERT_TRUE(DeviceTapTreeItem(m_hwnd, m_items[6]));  // made visible first
  static const SeqEntry kExpected[] = {
      {kParent, WM_NOTIFY, kChanging, SELV(6, -1, TVC_BYMOUSE), SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kChanged, SELV(6, -1, TVC_BYMOUSE), SEQ_SENT, 0},
      {kParent, WM_NOTIFY, static_cast<UINT>(NM_CLICK), 0, SEQ_SENT, SEQ_LP_ANY},
  };
  SEQ_CHECK(kExpected);
  EXPECT_EQ(IndexOf(Next(TVGN_CARET, nullptr)), 6);
}

}  // namespace
