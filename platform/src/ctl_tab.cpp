// The SysTabControl32 class: tabs with texts and item data and the selected tab. TCM_SETCURSEL
// changes the selection silently; TCM_SETCURFOCUS and a tap report it: a tap sends NM_CLICK,
// TCN_SELCHANGING (the parent may refuse) and TCN_SELCHANGE.
#include <algorithm>

#include "internal_ui_ctl.h"

namespace {

const int kTabHeight = 20;   // pixels of the row of tabs
const int kCharWidth = 6;    // average character width
const int kTabPadding = 12;  // pixels around a tab's text

struct TabItem {
  std::u16string text;   // tab text
  LPARAM lParam = 0;     // item data
  int iImage = -1;       // image index
  DWORD dwState = 0;     // TCIS_* state
};

struct TabState {
  std::vector<TabItem> items;   // in display order
  int nCurSel = -1;             // selected tab
  int nCurFocus = -1;           // tab with the focus
};

UiStateMap<TabState> g_tabs;

int TabWidth(const TabItem& item) { return static_cast<int>(item.text.size()) * kCharWidth + kTabPadding; }

LRESULT OnCreate(HWND hwnd) {
  auto lock = g_tabs.Lock();
  g_tabs.Create(hwnd);
  return 0;
}

LRESULT OnInsertItem(HWND hwnd, WPARAM wParam, const TCITEMW* pItem) {
  if (pItem == nullptr) return -1;
  auto lock = g_tabs.Lock();
  TabState* s = g_tabs.Get(hwnd);
  if (s == nullptr) return -1;
  TabItem item;
  if (pItem->mask & TCIF_TEXT) item.text = UiStr(pItem->pszText);
  if (pItem->mask & TCIF_PARAM) item.lParam = pItem->lParam;
  if (pItem->mask & TCIF_IMAGE) item.iImage = pItem->iImage;
  if (pItem->mask & TCIF_STATE) item.dwState = pItem->dwState & pItem->dwStateMask;
  int index = std::min(static_cast<int>(wParam), static_cast<int>(s->items.size()));
  if (index < 0) return -1;
  s->items.insert(s->items.begin() + index, item);
  if (s->nCurSel >= index) ++s->nCurSel;
  if (s->nCurFocus >= index) ++s->nCurFocus;
  if (s->nCurSel < 0) s->nCurSel = s->nCurFocus = 0;  // the first tab is selected when it arrives
  return index;
}

LRESULT OnGetItem(HWND hwnd, WPARAM wParam, TCITEMW* pItem) {
  if (pItem == nullptr) return FALSE;
  auto lock = g_tabs.Lock();
  TabState* s = g_tabs.Get(hwnd);
  if (s == nullptr || wParam >= s->items.size()) return FALSE;
  const TabItem& item = s->items[wParam];
  if (pItem->mask & TCIF_TEXT) UiCopyOut(item.text, pItem->pszText, pItem->cchTextMax);
  if (pItem->mask & TCIF_PARAM) pItem->lParam = item.lParam;
  if (pItem->mask & TCIF_IMAGE) pItem->iImage = item.iImage;
  if (pItem->mask & TCIF_STATE) pItem->dwState = item.dwState & pItem->dwStateMask;
  return TRUE;
}

LRESULT OnSetItem(HWND hwnd, WPARAM wParam, const TCITEMW* pItem) {
  if (pItem == nullptr) return FALSE;
  auto lock = g_tabs.Lock();
  TabState* s = g_tabs.Get(hwnd);
  if (s == nullptr || wParam >= s->items.size()) return FALSE;
  TabItem& item = s->items[wParam];
  if (pItem->mask & TCIF_TEXT) item.text = UiStr(pItem->pszText);
  if (pItem->mask & TCIF_PARAM) item.lParam = pItem->lParam;
  if (pItem->mask & TCIF_IMAGE) item.iImage = pItem->iImage;
  if (pItem->mask & TCIF_STATE) item.dwState = (item.dwState & ~pItem->dwStateMask) | (pItem->dwState & pItem->dwStateMask);
  return TRUE;
}

LRESULT OnDeleteItem(HWND hwnd, WPARAM wParam) {
  auto lock = g_tabs.Lock();
  TabState* s = g_tabs.Get(hwnd);
  if (s == nullptr || wParam >= s->items.size()) return FALSE;
  int i = static_cast<int>(wParam);
  s->items.erase(s->items.begin() + i);
  if (s->nCurSel == i) s->nCurSel = -1;
  else if (s->nCurSel > i) --s->nCurSel;
  if (s->nCurFocus == i) s->nCurFocus = -1;
  else if (s->nCurFocus > i) --s->nCurFocus;
  return TRUE;
}

LRESULT OnDeleteAll(HWND hwnd) {
  auto lock = g_tabs.Lock();
  TabState* s = g_tabs.Get(hwnd);
  if (s == nullptr) return FALSE;
  s->items.clear();
  s->nCurSel = s->nCurFocus = -1;
  return TRUE;
}

// TCM_SETCURSEL: no notification; returns the previous selection, or -1 for a bad index.
LRESULT OnSetCurSel(HWND hwnd, WPARAM wParam) {
  auto lock = g_tabs.Lock();
  TabState* s = g_tabs.Get(hwnd);
  if (s == nullptr || wParam >= s->items.size()) return -1;
  int previous = s->nCurSel;
  s->nCurSel = s->nCurFocus = static_cast<int>(wParam);
  return previous;
}

// Moves the selection as the user does: TCN_SELCHANGING (nonzero refuses), then TCN_SELCHANGE.
void SelectByUser(HWND hwnd, int i) {
  {
    auto lock = g_tabs.Lock();
    TabState* s = g_tabs.Get(hwnd);
    if (s == nullptr || i < 0 || i >= static_cast<int>(s->items.size()) || s->nCurSel == i) return;
  }
  NMHDR hdr{};
  if (UiNotify(hwnd, &hdr, TCN_SELCHANGING) != 0) return;
  {
    auto lock = g_tabs.Lock();
    TabState* s = g_tabs.Get(hwnd);
    if (s == nullptr || i >= static_cast<int>(s->items.size())) return;
    s->nCurSel = s->nCurFocus = i;
  }
  UiNotify(hwnd, &hdr, TCN_SELCHANGE);
}

LRESULT OnSetCurFocus(HWND hwnd, WPARAM wParam) {
  if (GetWindowLongW(hwnd, GWL_STYLE) & TCS_BUTTONS) {
    auto lock = g_tabs.Lock();
    TabState* s = g_tabs.Get(hwnd);
    if (s != nullptr && wParam < s->items.size()) s->nCurFocus = static_cast<int>(wParam);
    return 0;
  }
  SelectByUser(hwnd, static_cast<int>(wParam));
  return 0;
}

bool ItemRect(HWND hwnd, int i, RECT* prc) {
  auto lock = g_tabs.Lock();
  TabState* s = g_tabs.Get(hwnd);
  if (s == nullptr || i < 0 || i >= static_cast<int>(s->items.size())) return false;
  int x = 0;
  for (int k = 0; k < i; ++k) x += TabWidth(s->items[static_cast<size_t>(k)]);
  *prc = RECT{x, 0, x + TabWidth(s->items[static_cast<size_t>(i)]), kTabHeight};
  return true;
}

LRESULT OnLButtonDown(HWND hwnd, LPARAM lParam) {
  POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  int hit = -1;
  for (int i = 0;; ++i) {
    RECT rc;
    if (!ItemRect(hwnd, i, &rc)) break;
    if (pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom) hit = i;
  }
  if (hit < 0) return 0;
  NMHDR hdr{};
  UiNotify(hwnd, &hdr, NM_CLICK);
  SelectByUser(hwnd, hit);
  return 0;
}

LRESULT OnQuery(HWND hwnd, UINT msg) {
  auto lock = g_tabs.Lock();
  TabState* s = g_tabs.Get(hwnd);
  if (s == nullptr) return msg == TCM_GETITEMCOUNT ? 0 : -1;
  if (msg == TCM_GETITEMCOUNT) return static_cast<LRESULT>(s->items.size());
  if (msg == TCM_GETCURSEL) return s->nCurSel;
  return s->nCurFocus;
}

}  // namespace

LRESULT CALLBACK UiTabWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case TCM_INSERTITEMW: return OnInsertItem(hwnd, wParam, reinterpret_cast<const TCITEMW*>(lParam));
    case TCM_GETITEMW: return OnGetItem(hwnd, wParam, reinterpret_cast<TCITEMW*>(lParam));
    case TCM_SETITEMW: return OnSetItem(hwnd, wParam, reinterpret_cast<const TCITEMW*>(lParam));
    case TCM_DELETEITEM: return OnDeleteItem(hwnd, wParam);
    case TCM_DELETEALLITEMS: return OnDeleteAll(hwnd);
    case TCM_SETCURSEL: return OnSetCurSel(hwnd, wParam);
    case TCM_SETCURFOCUS: return OnSetCurFocus(hwnd, wParam);
    case TCM_GETITEMRECT: return lParam ? ItemRect(hwnd, static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam)) : FALSE;
    case TCM_GETITEMCOUNT:
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS: return OnQuery(hwnd, msg);
    case WM_LBUTTONDOWN: return OnLButtonDown(hwnd, lParam);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_NCDESTROY: g_tabs.Destroy(hwnd); break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The tabs in one line, the selected one in brackets.
bool UiTabDescribe(HWND hwnd, std::vector<std::u16string>* pLines) {
  auto lock = g_tabs.Lock();
  TabState* s = g_tabs.Get(hwnd);
  if (s == nullptr) return false;
  std::u16string line = u"tabs:";
  for (size_t i = 0; i < s->items.size(); ++i)
    line += static_cast<int>(i) == s->nCurSel ? u" [" + s->items[i].text + u"]" : u" " + s->items[i].text;
  pLines->push_back(line);
  return true;
}
