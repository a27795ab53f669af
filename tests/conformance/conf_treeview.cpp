// Tree view: inserting items, walking with the TVM_GETNEXTITEM codes, and selecting with
// TVM_SELECTITEM and its TVN_SELCHANGING / TVN_SELCHANGED notifications.
#include "controls.h"

#include <cstdio>
#include <vector>

namespace {

const int kId = 41;
std::vector<HTREEITEM> g_items;  // items by index (for recording)

int ItemIndex(HTREEITEM h) {
  if (!h) return -1;
  for (size_t i = 0; i < g_items.size(); i++)
    if (g_items[i] == h) return (int)i;
  return 99;
}

// TVN_SELCHANGING / TVN_SELCHANGED recorded as new index * 0x100 + (old index & 0xFF), with the
// action; the items' lParam must be their index.
LPARAM SelValue(const NMHDR* pnm) {
  const NMTREEVIEWW* p = (const NMTREEVIEWW*)pnm;
  CHECK_EQ((UINT)TVC_UNKNOWN, p->action);
  if (p->itemNew.hItem) CHECK_EQ((LPARAM)ItemIndex(p->itemNew.hItem), p->itemNew.lParam);
  return (LPARAM)ItemIndex(p->itemNew.hItem) * 0x100 + (ItemIndex(p->itemOld.hItem) & 0xFF);
}
const UINT kSelCodes[] = {(UINT)TVN_SELCHANGINGW, (UINT)TVN_SELCHANGEDW, 0};
const UINT ING = (UINT)TVN_SELCHANGINGW, ED = (UINT)TVN_SELCHANGEDW;
#define SELV(newIndex, oldIndex) ((LPARAM)(newIndex) * 0x100 + ((oldIndex) & 0xFF))

HTREEITEM Insert(HWND hwnd, HTREEITEM hParent, HTREEITEM hAfter, const WCHAR* pszText) {
  TVINSERTSTRUCTW tvis = {};
  tvis.hParent = hParent;
  tvis.hInsertAfter = hAfter;
  tvis.item.mask = TVIF_TEXT | TVIF_PARAM;
  tvis.item.pszText = (LPWSTR)pszText;
  tvis.item.lParam = (LPARAM)g_items.size();
  HTREEITEM h = (HTREEITEM)SendMessageW(hwnd, TVM_INSERTITEMW, 0, (LPARAM)&tvis);
  g_items.push_back(h);
  return h;
}

HTREEITEM Next(HWND hwnd, UINT code, HTREEITEM h) {
  return (HTREEITEM)SendMessageW(hwnd, TVM_GETNEXTITEM, code, (LPARAM)h);
}

// Makes: 0 "Root A" { 3 "A0", 4 "A1", 5 "A2" }, 1 "Root B", 2 "Root C" { 6 "C1" }; A0 is
// inserted first under A after A1 and A2 exist.
HWND MakeTree(HWND hwndParent) {
  g_items.clear();
  HWND hwnd = ConfMakeControl(hwndParent, WC_TREEVIEWW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                                            TVS_SHOWSELALWAYS, kId);
  if (!hwnd) return nullptr;
  HTREEITEM hA = Insert(hwnd, TVI_ROOT, TVI_LAST, TEXT("Root A"));
  Insert(hwnd, TVI_ROOT, TVI_LAST, TEXT("Root B"));
  HTREEITEM hC = Insert(hwnd, TVI_ROOT, TVI_LAST, TEXT("Root C"));
  g_items.push_back(nullptr);  // index 3 is filled below
  size_t i3 = g_items.size() - 1;
  HTREEITEM hA1 = Insert(hwnd, hA, TVI_LAST, TEXT("A1"));
  Insert(hwnd, hA, hA1, TEXT("A2"));
  TVINSERTSTRUCTW tvis = {};
  tvis.hParent = hA;
  tvis.hInsertAfter = TVI_FIRST;
  tvis.item.mask = TVIF_TEXT | TVIF_PARAM;
  tvis.item.pszText = (LPWSTR)TEXT("A0");
  tvis.item.lParam = (LPARAM)i3;
  g_items[i3] = (HTREEITEM)SendMessageW(hwnd, TVM_INSERTITEMW, 0, (LPARAM)&tvis);
  Insert(hwnd, hC, TVI_LAST, TEXT("C1"));
  return hwnd;
}

}  // namespace

CONF_TEST(TreeView, InsertAndWalk) {
  HWND hwndParent = ConfMakeParent();
  HWND hwnd = MakeTree(hwndParent);
  REQUIRE(hwnd != nullptr);
  for (HTREEITEM h : g_items) CHECK(h != nullptr);
  CHECK_EQ(7, SendMessageW(hwnd, TVM_GETCOUNT, 0, 0));
  struct Case {
    UINT code;
    int from;  // item index, -1 for NULL
    int want;  // item index, -1 for NULL
  };
  static const Case cases[] = {
      {TVGN_ROOT, -1, 0},    {TVGN_NEXT, 0, 1},     {TVGN_NEXT, 1, 2},     {TVGN_NEXT, 2, -1},
      {TVGN_PREVIOUS, 2, 1}, {TVGN_PREVIOUS, 0, -1}, {TVGN_CHILD, 0, 3},   {TVGN_NEXT, 3, 4},
      {TVGN_NEXT, 4, 5},     {TVGN_NEXT, 5, -1},    {TVGN_PARENT, 4, 0},   {TVGN_PARENT, 0, -1},
      {TVGN_CHILD, 1, -1},   {TVGN_CHILD, 2, 6},    {TVGN_CARET, -1, -1},
  };
  for (const Case& c : cases) {
    HTREEITEM hFrom = c.from < 0 ? nullptr : g_items[c.from];
    HTREEITEM hGot = Next(hwnd, c.code, hFrom);
    if (!CHECK_EQ(c.want, ItemIndex(hGot))) std::printf("    code %u from item %d\n", c.code, c.from);
  }
  // Text and data through TVM_GETITEMW.
  WCHAR buf[32];
  TVITEMW item = {};
  item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  item.hItem = g_items[3];
  item.pszText = buf;
  item.cchTextMax = 32;
  CHECK(SendMessageW(hwnd, TVM_GETITEMW, 0, (LPARAM)&item));
  CHECK_STR(TEXT("A0"), buf);
  CHECK_EQ(3, item.lParam);
  item.hItem = g_items[0];
  CHECK(SendMessageW(hwnd, TVM_GETITEMW, 0, (LPARAM)&item));
  CHECK_STR(TEXT("Root A"), buf);
  CHECK_EQ(1, item.cChildren);
  // TVM_SETITEMW changes text and data.
  TVITEMW set = {};
  set.mask = TVIF_TEXT | TVIF_PARAM;
  set.hItem = g_items[1];
  set.pszText = (LPWSTR)TEXT("Root B2");
  set.lParam = 1;
  CHECK(SendMessageW(hwnd, TVM_SETITEMW, 0, (LPARAM)&set));
  item.mask = TVIF_TEXT;
  item.hItem = g_items[1];
  CHECK(SendMessageW(hwnd, TVM_GETITEMW, 0, (LPARAM)&item));
  CHECK_STR(TEXT("Root B2"), buf);
  // Deleting an item deletes its children.
  CHECK(SendMessageW(hwnd, TVM_DELETEITEM, 0, (LPARAM)g_items[0]));
  CHECK_EQ(3, SendMessageW(hwnd, TVM_GETCOUNT, 0, 0));
  CHECK_EQ(1, ItemIndex(Next(hwnd, TVGN_ROOT, nullptr)));
  DestroyWindow(hwndParent);
}

CONF_TEST(TreeView, SelectItemNotifies) {
  HWND hwndParent = ConfMakeParent();
  HWND hwnd = MakeTree(hwndParent);
  REQUIRE(hwnd != nullptr);
  g_pNotifyCodes = kSelCodes;
  g_pfnNotifyValue = SelValue;
  ConfSeqClear();
  CHECK(SendMessageW(hwnd, TVM_SELECTITEM, TVGN_CARET, (LPARAM)g_items[1]));
  CHECK_EQ(1, ItemIndex(Next(hwnd, TVGN_CARET, nullptr)));
  CHECK(SendMessageW(hwnd, TVM_SELECTITEM, TVGN_CARET, (LPARAM)g_items[4]));  // inside collapsed A
  CHECK_EQ(4, ItemIndex(Next(hwnd, TVGN_CARET, nullptr)));
  static const ConfMsg expected[] = {
      {1, WM_NOTIFY, ING, SELV(1, -1), CONF_SENT},
      {1, WM_NOTIFY, ED, SELV(1, -1), CONF_SENT},
      {1, WM_NOTIFY, ING, SELV(4, 1), CONF_SENT},
      {1, WM_NOTIFY, ED, SELV(4, 1), CONF_SENT},
  };
  CHECK_SEQ(expected, "select B, then A1");
  // Selecting a child of a collapsed item expands it.
  CHECK_EQ((LRESULT)TVIS_EXPANDED, SendMessageW(hwnd, TVM_GETITEMSTATE, (WPARAM)g_items[0], TVIS_EXPANDED));
  CHECK_EQ((LRESULT)TVIS_SELECTED, SendMessageW(hwnd, TVM_GETITEMSTATE, (WPARAM)g_items[4], TVIS_SELECTED));
  CHECK_EQ(0, SendMessageW(hwnd, TVM_GETITEMSTATE, (WPARAM)g_items[1], TVIS_SELECTED));

  // A parent that answers TRUE to TVN_SELCHANGING keeps the selection where it is.
  g_uVetoCode = ING;
  SendMessageW(hwnd, TVM_SELECTITEM, TVGN_CARET, (LPARAM)g_items[6]);
  static const ConfMsg vetoed[] = {
      {1, WM_NOTIFY, ING, SELV(6, 4), CONF_SENT},
  };
  CHECK_SEQ(vetoed, "selection refused");
  CHECK_EQ(4, ItemIndex(Next(hwnd, TVGN_CARET, nullptr)));
  g_uVetoCode = 0;

  // Selecting NULL clears the selection.
  CHECK(SendMessageW(hwnd, TVM_SELECTITEM, TVGN_CARET, 0));
  CHECK_EQ(-1, ItemIndex(Next(hwnd, TVGN_CARET, nullptr)));
  static const ConfMsg cleared[] = {
      {1, WM_NOTIFY, ING, SELV(-1, 4), CONF_SENT},
      {1, WM_NOTIFY, ED, SELV(-1, 4), CONF_SENT},
  };
  CHECK_SEQ(cleared, "selection cleared");
  DestroyWindow(hwndParent);
}
