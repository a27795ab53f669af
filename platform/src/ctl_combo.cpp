// The ComboBox class: a list of strings with item data and a current selection, dropped down by
// the user, who chooses an entry (CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP).
#include <algorithm>

#include "internal_ui_ctl.h"

namespace {

const int kItemHeight = 14;   // pixels per entry, in the field and in the dropped list

struct ComboItem {
  std::u16string text;   // the entry
  LPARAM lData;          // item data (CB_SETITEMDATA)
};

struct ComboState {
  std::vector<ComboItem> items;   // in list order
  int nCurSel = CB_ERR;           // selected entry, CB_ERR when none
  bool fDropped = false;          // the list is shown
};

UiStateMap<ComboState> g_combos;

bool IsSorted(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & CBS_SORT) != 0; }

// Index of the first entry after nStart (wrapping) that matches text: as a prefix, or exactly.
int FindString(const ComboState& s, int nStart, const std::u16string& text, bool fExact) {
  int n = static_cast<int>(s.items.size());
  if (n == 0) return CB_ERR;
  int first = (nStart < 0 || nStart >= n) ? 0 : nStart + 1;
  for (int k = 0; k < n; ++k) {
    int i = (first + k) % n;
    const std::u16string& item = s.items[static_cast<size_t>(i)].text;
    if (fExact ? UiIEqual(item, text) : (item.size() >= text.size() && UiIEqual(item.substr(0, text.size()), text)))
      return i;
  }
  return CB_ERR;
}

// The field shows the selected entry: the window text follows the selection.
void SyncText(HWND hwnd) {
  std::u16string text;
  {
    auto lock = g_combos.Lock();
    ComboState* s = g_combos.Get(hwnd);
    if (s == nullptr) return;
    if (s->nCurSel != CB_ERR) text = s->items[static_cast<size_t>(s->nCurSel)].text;
  }
  DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

LRESULT OnCreate(HWND hwnd) {
  auto lock = g_combos.Lock();
  g_combos.Create(hwnd);
  return 0;
}

LRESULT OnInsert(HWND hwnd, int nIndex, LPARAM lParam, bool fAdd) {
  std::u16string text = UiTextParam(lParam);
  bool fSorted = IsSorted(hwnd);
  auto lock = g_combos.Lock();
  ComboState* s = g_combos.Get(hwnd);
  if (s == nullptr) return CB_ERR;
  int n = static_cast<int>(s->items.size());
  if (fAdd && fSorted) {
    nIndex = 0;
    while (nIndex < n && UiUpper(s->items[static_cast<size_t>(nIndex)].text) <= UiUpper(text)) ++nIndex;
  } else if (fAdd || nIndex == -1) {
    nIndex = n;
  } else if (nIndex < 0 || nIndex > n) {
    return CB_ERR;
  }
  s->items.insert(s->items.begin() + nIndex, ComboItem{text, 0});
  if (s->nCurSel >= nIndex) ++s->nCurSel;
  return nIndex;
}

LRESULT OnDelete(HWND hwnd, WPARAM wParam) {
  auto lock = g_combos.Lock();
  ComboState* s = g_combos.Get(hwnd);
  if (s == nullptr || wParam >= s->items.size()) return CB_ERR;
  int i = static_cast<int>(wParam);
  s->items.erase(s->items.begin() + i);
  if (s->nCurSel == i) s->nCurSel = CB_ERR;
  else if (s->nCurSel > i) --s->nCurSel;
  return static_cast<LRESULT>(s->items.size());
}

LRESULT OnReset(HWND hwnd) {
  auto lock = g_combos.Lock();
  ComboState* s = g_combos.Get(hwnd);
  if (s != nullptr) {
    s->items.clear();
    s->nCurSel = CB_ERR;
  }
  return CB_OKAY;
}

// Selection changed by a program: no notification. -1 clears it.
LRESULT OnSetCurSel(HWND hwnd, WPARAM wParam) {
  auto lock = g_combos.Lock();
  ComboState* s = g_combos.Get(hwnd);
  if (s == nullptr) return CB_ERR;
  int i = static_cast<int>(wParam);
  if (i < 0 || i >= static_cast<int>(s->items.size())) {
    s->nCurSel = CB_ERR;
    return CB_ERR;
  }
  s->nCurSel = i;
  return i;
}

LRESULT OnFind(HWND hwnd, WPARAM wParam, LPARAM lParam, UINT msg) {
  auto lock = g_combos.Lock();
  ComboState* s = g_combos.Get(hwnd);
  if (s == nullptr || lParam == 0) return CB_ERR;
  int i = FindString(*s, static_cast<int>(wParam), UiTextParam(lParam), msg == CB_FINDSTRINGEXACT);
  if (msg == CB_SELECTSTRING && i != CB_ERR) s->nCurSel = i;
  return i;
}

LRESULT OnQuery(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto lock = g_combos.Lock();
  ComboState* s = g_combos.Get(hwnd);
  if (s == nullptr) return CB_ERR;
  bool fValid = wParam < s->items.size();
  switch (msg) {
    case CB_GETCOUNT: return static_cast<LRESULT>(s->items.size());
    case CB_GETCURSEL: return s->nCurSel;
    case CB_GETLBTEXTLEN: return fValid ? static_cast<LRESULT>(s->items[wParam].text.size()) : CB_ERR;
    case CB_GETLBTEXT: {
      if (!fValid || lParam == 0) return CB_ERR;
      // The caller's buffer must hold CB_GETLBTEXTLEN + 1 characters, as documented.
      const std::u16string& t = s->items[wParam].text;
      return UiCopyOut(t, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(t.size() + 1));
    }
    case CB_GETITEMDATA: return fValid ? s->items[wParam].lData : CB_ERR;
    case CB_SETITEMDATA:
      if (!fValid) return CB_ERR;
      s->items[wParam].lData = lParam;
      return TRUE;
    case CB_GETDROPPEDSTATE: return s->fDropped;
  }
  return CB_ERR;
}

LRESULT OnShowDropDown(HWND hwnd, WPARAM wParam) {
  bool fShow = wParam != 0;
  {
    auto lock = g_combos.Lock();
    ComboState* s = g_combos.Get(hwnd);
    if (s == nullptr || s->fDropped == fShow) return TRUE;
    s->fDropped = fShow;
  }
  UiNotifyCommand(hwnd, fShow ? CBN_DROPDOWN : CBN_CLOSEUP);
  return TRUE;
}

// The user's choice: a tap on the field opens the list; a tap on an entry of the open list
// selects it and closes the list.
LRESULT OnLButtonDown(HWND hwnd, LPARAM lParam) {
  int y = static_cast<short>(HIWORD(lParam));
  int chosen = CB_ERR;
  bool fChanged = false;
  {
    auto lock = g_combos.Lock();
    ComboState* s = g_combos.Get(hwnd);
    if (s == nullptr) return 0;
    if (!s->fDropped) {
      lock.unlock();
      if (GetFocus() != hwnd) SetFocus(hwnd);
      return OnShowDropDown(hwnd, TRUE);
    }
    int row = y / kItemHeight - 1;
    if (row >= 0 && row < static_cast<int>(s->items.size())) {
      chosen = row;
      fChanged = s->nCurSel != row;
      s->nCurSel = row;
    }
  }
  if (fChanged) {
    SyncText(hwnd);
    UiNotifyCommand(hwnd, CBN_SELCHANGE);
  }
  {
    auto lock = g_combos.Lock();
    ComboState* s = g_combos.Get(hwnd);
    if (s != nullptr) s->fDropped = false;
  }
  UiNotifyCommand(hwnd, chosen != CB_ERR ? CBN_SELENDOK : CBN_SELENDCANCEL);
  UiNotifyCommand(hwnd, CBN_CLOSEUP);
  return 0;
}

// Up and down arrows move the selection and report it, as the user's own change.
LRESULT OnKeyDown(HWND hwnd, WPARAM wParam) {
  {
    auto lock = g_combos.Lock();
    ComboState* s = g_combos.Get(hwnd);
    if (s == nullptr || s->items.empty()) return 0;
    int n = static_cast<int>(s->items.size());
    int sel = s->nCurSel;
    if (wParam == VK_DOWN) sel = std::min(sel + 1, n - 1);
    else if (wParam == VK_UP) sel = std::max(sel - 1, 0);
    else return 0;
    if (sel == s->nCurSel) return 0;
    s->nCurSel = sel;
  }
  SyncText(hwnd);
  UiNotifyCommand(hwnd, CBN_SELCHANGE);
  return 0;
}

LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case CB_ADDSTRING: return OnInsert(hwnd, -1, lParam, true);
    case CB_INSERTSTRING: return OnInsert(hwnd, static_cast<int>(wParam), lParam, false);
    case CB_DELETESTRING: return OnDelete(hwnd, wParam);
    case CB_RESETCONTENT: return OnReset(hwnd);
    case CB_SETCURSEL: return OnSetCurSel(hwnd, wParam);
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: return OnFind(hwnd, wParam, lParam, msg);
    case CB_GETCOUNT:
    case CB_GETCURSEL:
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN:
    case CB_GETITEMDATA:
    case CB_SETITEMDATA:
    case CB_GETDROPPEDSTATE: return OnQuery(hwnd, msg, wParam, lParam);
    case CB_SHOWDROPDOWN: return OnShowDropDown(hwnd, wParam);
    case WM_LBUTTONDOWN: return OnLButtonDown(hwnd, lParam);
    case WM_KEYDOWN: return OnKeyDown(hwnd, wParam);
    case WM_SETFOCUS: UiNotifyCommand(hwnd, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: UiNotifyCommand(hwnd, CBN_KILLFOCUS); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_NCDESTROY: g_combos.Destroy(hwnd); break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK UiComboBoxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = Dispatch(hwnd, msg, wParam, lParam);
  switch (msg) {
    case CB_SETCURSEL:
    case CB_SELECTSTRING:
    case CB_DELETESTRING:
    case CB_RESETCONTENT:
    case CB_INSERTSTRING:
    case CB_ADDSTRING: SyncText(hwnd); break;
  }
  return r;
}

bool UiComboBoxDescribe(HWND hwnd, std::vector<std::u16string>* pLines) {
  auto lock = g_combos.Lock();
  ComboState* s = g_combos.Get(hwnd);
  if (s == nullptr) return false;
  std::u16string line = u"combo box: ";
  line += s->nCurSel == CB_ERR ? u"(no selection)" : u"\"" + s->items[static_cast<size_t>(s->nCurSel)].text + u"\"";
  line += u", " + UiNum(static_cast<long long>(s->items.size())) + u" entries";
  if (s->fDropped) line += u", dropped down";
  pLines->push_back(line);
  if (s->fDropped)
    for (size_t i = 0; i < s->items.size(); ++i)
      pLines->push_back((static_cast<int>(i) == s->nCurSel ? u"  > " : u"    ") + s->items[i].text);
  return true;
}
