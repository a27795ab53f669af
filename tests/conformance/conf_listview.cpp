// List view: items and sub-items, item data, states with LVN_ITEMCHANGING / LVN_ITEMCHANGED,
// LVM_GETNEXTITEM and LVM_FINDITEMW.
#include "controls.h"

namespace {

const int kId = 40;

// LVN_ITEMCHANGING / LVN_ITEMCHANGED recorded as item * 0x10000 + new state * 0x100 + old state
// (the state bits that changed), with LVIF_STATE required in uChanged.
LPARAM ItemChangeValue(const NMHDR* pnm) {
  const NMLISTVIEW* p = (const NMLISTVIEW*)pnm;
  CHECK_EQ((UINT)LVIF_STATE, p->uChanged & LVIF_STATE);
  return (LPARAM)p->iItem * 0x10000 + (LPARAM)(p->uNewState & 0xFF) * 0x100 + (LPARAM)(p->uOldState & 0xFF);
}
// The sequences record LVN_ITEMCHANGED only: when LVN_ITEMCHANGING comes, and whether it comes for a
// state that does not change, differs between implementations and is not documented.
const UINT kChangedCodes[] = {(UINT)LVN_ITEMCHANGED, 0};
const UINT kChangingCodes[] = {(UINT)LVN_ITEMCHANGING, 0};
#define CHG(item, newState, oldState) ((LPARAM)(item) * 0x10000 + (newState) * 0x100 + (oldState))

const UINT ING = (UINT)LVN_ITEMCHANGING;
const UINT ED = (UINT)LVN_ITEMCHANGED;
const UINT SEL = LVIS_SELECTED, FOC = LVIS_FOCUSED;

HWND MakeList(HWND hwndParent, DWORD dwStyle) {
  HWND hwnd = ConfMakeControl(hwndParent, WC_LISTVIEWW, LVS_REPORT | dwStyle, kId);
  if (!hwnd) return nullptr;
  LVCOLUMNW col = {};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.cx = 100;
  col.pszText = (LPWSTR)TEXT("Name");
  SendMessageW(hwnd, LVM_INSERTCOLUMNW, 0, (LPARAM)&col);
  col.pszText = (LPWSTR)TEXT("Size");
  SendMessageW(hwnd, LVM_INSERTCOLUMNW, 1, (LPARAM)&col);
  return hwnd;
}

int Insert(HWND hwnd, int index, const WCHAR* pszText, LPARAM lParam) {
  LVITEMW item = {};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = index;
  item.pszText = (LPWSTR)pszText;
  item.lParam = lParam;
  return (int)SendMessageW(hwnd, LVM_INSERTITEMW, 0, (LPARAM)&item);
}

void SetState(HWND hwnd, int index, UINT state, UINT mask) {
  LVITEMW item = {};
  item.stateMask = mask;
  item.state = state;
  SendMessageW(hwnd, LVM_SETITEMSTATE, (WPARAM)index, (LPARAM)&item);
}

// Text of item / sub-item through LVM_GETITEMTEXTW with a buffer of cch characters.
int Text(HWND hwnd, int index, int sub, WCHAR* pBuf, int cch) {
  LVITEMW item = {};
  item.iSubItem = sub;
  item.pszText = pBuf;
  item.cchTextMax = cch;
  return (int)SendMessageW(hwnd, LVM_GETITEMTEXTW, (WPARAM)index, (LPARAM)&item);
}

int Next(HWND hwnd, int start, UINT flags) {
  return (int)SendMessageW(hwnd, LVM_GETNEXTITEM, (WPARAM)start, MAKELPARAM(flags, 0));
}

}  // namespace

CONF_TEST(ListView, ItemsSubItemsAndData) {
  HWND hwndParent = ConfMakeParent();
  HWND hwnd = MakeList(hwndParent, 0);
  REQUIRE(hwnd != nullptr);
  CHECK_EQ(0, Insert(hwnd, 0, TEXT("Alpha"), 100));
  CHECK_EQ(1, Insert(hwnd, 1, TEXT("Gamma"), 300));
  CHECK_EQ(1, Insert(hwnd, 1, TEXT("beta"), 200));  // inserted before Gamma
  CHECK_EQ(3, Insert(hwnd, 99, TEXT("Omega"), 400));  // past the end: appended
  CHECK_EQ(4, SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0));

  // Column texts.
  WCHAR szCol[32] = {};
  LVCOLUMNW col = {};
  col.mask = LVCF_TEXT;
  col.pszText = szCol;
  col.cchTextMax = 32;
  CHECK(SendMessageW(hwnd, LVM_GETCOLUMNW, 1, (LPARAM)&col));
  CHECK_STR(TEXT("Size"), szCol);
  CHECK(!SendMessageW(hwnd, LVM_GETCOLUMNW, 5, (LPARAM)&col));
  CHECK(SendMessageW(hwnd, LVM_ENSUREVISIBLE, 3, FALSE));

  LVITEMW sub = {};
  sub.iSubItem = 1;
  sub.pszText = (LPWSTR)TEXT("12 KB");
  CHECK(SendMessageW(hwnd, LVM_SETITEMTEXTW, 1, (LPARAM)&sub));
  WCHAR buf[32];
  CHECK_EQ(4, Text(hwnd, 1, 0, buf, 32));
  CHECK_STR(TEXT("beta"), buf);
  CHECK_EQ(5, Text(hwnd, 1, 1, buf, 32));
  CHECK_STR(TEXT("12 KB"), buf);
  CHECK_EQ(0, Text(hwnd, 0, 1, buf, 32));  // a sub-item never set is empty
  CHECK_STR(TEXT(""), buf);
  CHECK_EQ(2, Text(hwnd, 2, 0, buf, 3));  // cut to the buffer, NUL included
  CHECK_STR(TEXT("Ga"), buf);

  // LVM_GETITEMW: text, data and state together.
  LVITEMW item = {};
  item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  item.iItem = 2;
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.pszText = buf;
  item.cchTextMax = 32;
  CHECK(SendMessageW(hwnd, LVM_GETITEMW, 0, (LPARAM)&item));
  CHECK_STR(TEXT("Gamma"), buf);
  CHECK_EQ(300, item.lParam);
  CHECK_EQ(0u, item.state & (LVIS_SELECTED | LVIS_FOCUSED));
  item.iItem = 7;
  CHECK(!SendMessageW(hwnd, LVM_GETITEMW, 0, (LPARAM)&item));

  // LVM_SETITEMW changes text and data.
  LVITEMW set = {};
  set.mask = LVIF_TEXT | LVIF_PARAM;
  set.iItem = 0;
  set.pszText = (LPWSTR)TEXT("First");
  set.lParam = 111;
  CHECK(SendMessageW(hwnd, LVM_SETITEMW, 0, (LPARAM)&set));
  CHECK_EQ(5, Text(hwnd, 0, 0, buf, 32));
  CHECK_STR(TEXT("First"), buf);
  item.iItem = 0;
  item.mask = LVIF_PARAM;
  CHECK(SendMessageW(hwnd, LVM_GETITEMW, 0, (LPARAM)&item));
  CHECK_EQ(111, item.lParam);

  // Deleting shifts the items after it.
  CHECK(SendMessageW(hwnd, LVM_DELETEITEM, 1, 0));
  CHECK_EQ(3, SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0));
  Text(hwnd, 1, 0, buf, 32);
  CHECK_STR(TEXT("Gamma"), buf);
  CHECK(!SendMessageW(hwnd, LVM_DELETEITEM, 5, 0));
  CHECK(SendMessageW(hwnd, LVM_DELETEALLITEMS, 0, 0));
  CHECK_EQ(0, SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0));
  DestroyWindow(hwndParent);
}

CONF_TEST(ListView, StatesNotifyAndNextItem) {
  HWND hwndParent = ConfMakeParent();
  HWND hwnd = MakeList(hwndParent, LVS_SHOWSELALWAYS);
  REQUIRE(hwnd != nullptr);
  static const WCHAR* const names[] = {TEXT("a"), TEXT("b"), TEXT("c"), TEXT("d")};
  for (int i = 0; i < 4; i++) Insert(hwnd, i, names[i], i);
  g_pNotifyCodes = kChangedCodes;
  g_pfnNotifyValue = ItemChangeValue;
  ConfSeqClear();

  CHECK_EQ(-1, Next(hwnd, -1, LVNI_SELECTED));
  SetState(hwnd, 0, SEL | FOC, SEL | FOC);
  SetState(hwnd, 2, SEL, SEL);
  SetState(hwnd, 2, SEL, SEL);  // no change: no notification
  static const ConfMsg selected[] = {
      {1, WM_NOTIFY, ED, CHG(0, SEL | FOC, 0), CONF_SENT},
      {1, WM_NOTIFY, ED, CHG(2, SEL, 0), CONF_SENT},
  };
  CHECK_SEQ(selected, "select items 0 (with focus) and 2");

  struct NextCase {
    int start;
    UINT flags;
    int want;
  };
  static const NextCase nexts[] = {
      {-1, LVNI_SELECTED, 0}, {0, LVNI_SELECTED, 2}, {2, LVNI_SELECTED, -1},
      {-1, LVNI_FOCUSED, 0},  {0, LVNI_FOCUSED, -1}, {-1, LVNI_ALL, 0},
      {0, LVNI_ALL, 1},       {3, LVNI_ALL, -1},
  };
  for (const NextCase& c : nexts) CHECK_EQ(c.want, Next(hwnd, c.start, c.flags));
  CHECK_EQ(2, SendMessageW(hwnd, LVM_GETSELECTEDCOUNT, 0, 0));
  CHECK_EQ((LRESULT)SEL, SendMessageW(hwnd, LVM_GETITEMSTATE, 2, SEL | FOC));
  CHECK_EQ((LRESULT)(SEL | FOC), SendMessageW(hwnd, LVM_GETITEMSTATE, 0, SEL | FOC));

  // Moving the focus takes it from the item that had it.
  SetState(hwnd, 3, FOC, FOC);
  static const ConfMsg focus[] = {
      {1, WM_NOTIFY, ED, CHG(0, SEL, SEL | FOC), CONF_SENT},
      {1, WM_NOTIFY, ED, CHG(3, FOC, 0), CONF_SENT},
  };
  CHECK_SEQ(focus, "focus moves from item 0 to item 3");
  CHECK_EQ(3, Next(hwnd, -1, LVNI_FOCUSED));

  // A parent that answers TRUE to LVN_ITEMCHANGING refuses the change.
  g_uVetoCode = ING;
  g_pNotifyCodes = kChangingCodes;
  SetState(hwnd, 1, SEL, SEL);
  static const ConfMsg vetoed[] = {
      {1, WM_NOTIFY, ING, CHG(1, SEL, 0), CONF_SENT},
  };
  CHECK_SEQ(vetoed, "change refused by the parent");
  CHECK_EQ(0, SendMessageW(hwnd, LVM_GETITEMSTATE, 1, SEL));
  g_uVetoCode = 0;
  g_pNotifyCodes = kChangedCodes;

  // Clearing a state that is not set changes nothing.
  SetState(hwnd, 1, 0, SEL);
  CHECK_EQ(0u, ConfSeqCount());
  DestroyWindow(hwndParent);
}

CONF_TEST(ListView, SingleSelectionMovesTheSelection) {
  HWND hwndParent = ConfMakeParent();
  HWND hwnd = MakeList(hwndParent, LVS_SINGLESEL | LVS_SHOWSELALWAYS);
  REQUIRE(hwnd != nullptr);
  for (int i = 0; i < 3; i++) Insert(hwnd, i, TEXT("x"), i);
  SetState(hwnd, 0, SEL, SEL);
  g_pNotifyCodes = kChangedCodes;
  g_pfnNotifyValue = ItemChangeValue;
  ConfSeqClear();
  SetState(hwnd, 2, SEL, SEL);
  static const ConfMsg expected[] = {
      {1, WM_NOTIFY, ED, CHG(0, 0, SEL), CONF_SENT},
      {1, WM_NOTIFY, ED, CHG(2, SEL, 0), CONF_SENT},
  };
  CHECK_SEQ(expected, "single selection: item 0 loses it, item 2 gets it");
  CHECK_EQ(1, SendMessageW(hwnd, LVM_GETSELECTEDCOUNT, 0, 0));
  CHECK_EQ(2, Next(hwnd, -1, LVNI_SELECTED));
  DestroyWindow(hwndParent);
}

CONF_TEST(ListView, FindItem) {
  HWND hwndParent = ConfMakeParent();
  HWND hwnd = MakeList(hwndParent, 0);
  REQUIRE(hwnd != nullptr);
  static const WCHAR* const names[] = {TEXT("apple"), TEXT("Apricot"), TEXT("banana"), TEXT("apple pie")};
  for (int i = 0; i < 4; i++) Insert(hwnd, i, names[i], 10 * (i + 1));
  struct Case {
    int start;          // the search starts after this item (-1: from the first)
    UINT flags;
    const WCHAR* psz;   // text searched (LVFI_STRING / LVFI_PARTIAL)
    LPARAM lParam;      // data searched (LVFI_PARAM)
    int want;
  };
  static const Case cases[] = {
      {-1, LVFI_STRING, TEXT("APPLE"), 0, 0},                     // whole text, any case
      {0, LVFI_STRING, TEXT("apple"), 0, -1},                     // after item 0: none
      {-1, LVFI_STRING, TEXT("app"), 0, -1},                      // a prefix is not a match
      {-1, LVFI_STRING | LVFI_PARTIAL, TEXT("ap"), 0, 0},         // prefixes
      {0, LVFI_STRING | LVFI_PARTIAL, TEXT("ap"), 0, 1},
      {1, LVFI_STRING | LVFI_PARTIAL, TEXT("AP"), 0, 3},
      {3, LVFI_STRING | LVFI_PARTIAL, TEXT("ap"), 0, -1},         // no wrap without LVFI_WRAP
      {3, LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP, TEXT("ap"), 0, 0},
      {-1, LVFI_STRING | LVFI_PARTIAL, TEXT("pie"), 0, -1},       // only at the start
      {-1, LVFI_STRING | LVFI_PARTIAL, TEXT("apple pie"), 0, 3},
      {-1, LVFI_PARAM, nullptr, 30, 2},
      {2, LVFI_PARAM, nullptr, 30, -1},
      {-1, LVFI_PARAM, nullptr, 99, -1},
  };
  for (const Case& c : cases) {
    LVFINDINFOW fi = {};
    fi.flags = c.flags;
    fi.psz = c.psz;
    fi.lParam = c.lParam;
    CHECK_EQ(c.want, SendMessageW(hwnd, LVM_FINDITEMW, (WPARAM)c.start, (LPARAM)&fi));
  }
  DestroyWindow(hwndParent);
}
