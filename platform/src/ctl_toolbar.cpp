// The ToolbarWindow32 class: a row of buttons with command ids, states, styles and texts (from
// the toolbar's string list or given directly). A tap on an enabled button toggles a check
// button (a check group keeps one checked) and sends WM_COMMAND with its id to the parent.
#include <algorithm>

#include "internal_ui_ctl.h"

namespace {

const int kButtonWidth = 24;      // pixels of a button
const int kButtonHeight = 22;     // pixels of a button
const int kSeparatorWidth = 8;    // pixels of a separator
const int kTopMargin = 2;         // pixels above the buttons

struct ToolButton {
  int iBitmap = 0;          // image index
  int idCommand = 0;        // command id
  BYTE fsState = 0;         // TBSTATE_*
  BYTE fsStyle = 0;         // TBSTYLE_*
  DWORD_PTR dwData = 0;     // application data
  INT_PTR iString = -1;     // index into the string list, or -1
  std::u16string text;      // text given directly instead of an index
};

struct ToolbarState {
  std::vector<ToolButton> buttons;      // in display order
  std::vector<std::u16string> strings;  // TB_ADDSTRINGW list
  int nPressed = -1;                    // button under the stylus
};

UiStateMap<ToolbarState> g_toolbars;

int IndexOf(const ToolbarState& s, int id) {
  for (size_t i = 0; i < s.buttons.size(); ++i)
    if (s.buttons[i].idCommand == id && !(s.buttons[i].fsStyle & TBSTYLE_SEP)) return static_cast<int>(i);
  return -1;
}

std::u16string TextOf(const ToolbarState& s, const ToolButton& b) {
  if (!b.text.empty()) return b.text;
  if (b.iString >= 0 && static_cast<size_t>(b.iString) < s.strings.size()) return s.strings[static_cast<size_t>(b.iString)];
  return u"";
}

ToolButton FromRecord(const TBBUTTON& tb) {
  ToolButton b;
  b.iBitmap = tb.iBitmap;
  b.idCommand = tb.idCommand;
  b.fsState = tb.fsState;
  b.fsStyle = tb.fsStyle;
  b.dwData = tb.dwData;
  // Small values index the string list; anything else is the address of a text.
  if (tb.iString >= 0 && tb.iString < 0x10000) b.iString = tb.iString;
  else if (tb.iString != -1) b.text = UiStr(reinterpret_cast<LPCWSTR>(tb.iString));
  return b;
}

LRESULT OnCreate(HWND hwnd) {
  auto lock = g_toolbars.Lock();
  g_toolbars.Create(hwnd);
  return 0;
}

LRESULT OnAddButtons(HWND hwnd, WPARAM wParam, const TBBUTTON* pButtons, int nAt) {
  if (pButtons == nullptr) return FALSE;
  auto lock = g_toolbars.Lock();
  ToolbarState* s = g_toolbars.Get(hwnd);
  if (s == nullptr) return FALSE;
  size_t at = nAt < 0 ? s->buttons.size() : std::min(static_cast<size_t>(nAt), s->buttons.size());
  for (WPARAM i = 0; i < wParam; ++i) s->buttons.insert(s->buttons.begin() + static_cast<ptrdiff_t>(at + i), FromRecord(pButtons[i]));
  return TRUE;
}

// TB_ADDSTRINGW: hInst NULL: lParam is a list of texts, each ended by a NUL, the list by a
// second NUL; otherwise lParam is a string resource of hInst. Returns the index of the first.
LRESULT OnAddString(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  std::vector<std::u16string> added;
  if (wParam != 0) {
    WCHAR buf[256];
    if (LoadStringW(reinterpret_cast<HINSTANCE>(wParam), static_cast<UINT>(lParam), buf, 256) <= 0) return -1;
    added.push_back(buf);
  } else {
    LPCWSTR p = reinterpret_cast<LPCWSTR>(lParam);
    if (p == nullptr) return -1;
    while (*p != 0) {
      added.push_back(UiStr(p));
      p += UiLen(p) + 1;
    }
  }
  auto lock = g_toolbars.Lock();
  ToolbarState* s = g_toolbars.Get(hwnd);
  if (s == nullptr) return -1;
  LRESULT first = static_cast<LRESULT>(s->strings.size());
  s->strings.insert(s->strings.end(), added.begin(), added.end());
  return first;
}

// Changes the state bits of button id: bit set when fSet. False for an unknown id.
bool ChangeState(HWND hwnd, int id, BYTE bit, bool fSet) {
  auto lock = g_toolbars.Lock();
  ToolbarState* s = g_toolbars.Get(hwnd);
  int i = s ? IndexOf(*s, id) : -1;
  if (i < 0) return false;
  BYTE& state = s->buttons[static_cast<size_t>(i)].fsState;
  state = static_cast<BYTE>(fSet ? (state | bit) : (state & ~bit));
  return true;
}

LRESULT OnQueryState(HWND hwnd, int id, BYTE bit) {
  auto lock = g_toolbars.Lock();
  ToolbarState* s = g_toolbars.Get(hwnd);
  int i = s ? IndexOf(*s, id) : -1;
  if (i < 0) return -1;
  return (s->buttons[static_cast<size_t>(i)].fsState & bit) ? TRUE : FALSE;
}

LRESULT OnGetButtonText(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  auto lock = g_toolbars.Lock();
  ToolbarState* s = g_toolbars.Get(hwnd);
  int i = s ? IndexOf(*s, static_cast<int>(wParam)) : -1;
  if (i < 0) return -1;
  std::u16string text = TextOf(*s, s->buttons[static_cast<size_t>(i)]);
  // The caller's buffer must hold the text and its NUL, as documented.
  if (lParam != 0) UiCopyOut(text, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(text.size() + 1));
  return static_cast<LRESULT>(text.size());
}

LRESULT OnGetButton(HWND hwnd, WPARAM wParam, TBBUTTON* pButton) {
  auto lock = g_toolbars.Lock();
  ToolbarState* s = g_toolbars.Get(hwnd);
  if (s == nullptr || pButton == nullptr || wParam >= s->buttons.size()) return FALSE;
  const ToolButton& b = s->buttons[wParam];
  *pButton = TBBUTTON{};
  pButton->iBitmap = b.iBitmap;
  pButton->idCommand = b.idCommand;
  pButton->fsState = b.fsState;
  pButton->fsStyle = b.fsStyle;
  pButton->dwData = b.dwData;
  pButton->iString = b.iString;
  return TRUE;
}

LRESULT OnIndexQuery(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto lock = g_toolbars.Lock();
  ToolbarState* s = g_toolbars.Get(hwnd);
  if (s == nullptr) return msg == TB_BUTTONCOUNT ? 0 : -1;
  switch (msg) {
    case TB_BUTTONCOUNT: return static_cast<LRESULT>(s->buttons.size());
    case TB_COMMANDTOINDEX: return IndexOf(*s, static_cast<int>(wParam));
    case TB_GETSTATE: {
      int i = IndexOf(*s, static_cast<int>(wParam));
      return i < 0 ? -1 : s->buttons[static_cast<size_t>(i)].fsState;
    }
    case TB_SETSTATE: {
      int i = IndexOf(*s, static_cast<int>(wParam));
      if (i < 0) return FALSE;
      s->buttons[static_cast<size_t>(i)].fsState = static_cast<BYTE>(LOWORD(lParam));
      return TRUE;
    }
    case TB_DELETEBUTTON:
      if (wParam >= s->buttons.size()) return FALSE;
      s->buttons.erase(s->buttons.begin() + static_cast<ptrdiff_t>(wParam));
      return TRUE;
  }
  return 0;
}

bool ButtonRect(HWND hwnd, int index, RECT* prc) {
  auto lock = g_toolbars.Lock();
  ToolbarState* s = g_toolbars.Get(hwnd);
  if (s == nullptr || index < 0 || index >= static_cast<int>(s->buttons.size())) return false;
  int x = 0;
  for (int k = 0; k < index; ++k) {
    const ToolButton& b = s->buttons[static_cast<size_t>(k)];
    if (b.fsState & TBSTATE_HIDDEN) continue;
    x += (b.fsStyle & TBSTYLE_SEP) ? kSeparatorWidth : kButtonWidth;
  }
  const ToolButton& b = s->buttons[static_cast<size_t>(index)];
  int w = (b.fsState & TBSTATE_HIDDEN) ? 0 : (b.fsStyle & TBSTYLE_SEP) ? kSeparatorWidth : kButtonWidth;
  *prc = RECT{x, kTopMargin, x + w, kTopMargin + kButtonHeight};
  return true;
}

int HitTest(HWND hwnd, LPARAM lParam) {
  POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  for (int i = 0;; ++i) {
    RECT rc;
    if (!ButtonRect(hwnd, i, &rc)) return -1;
    if (pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom) return i;
  }
}

LRESULT OnLButtonDown(HWND hwnd, LPARAM lParam) {
  int i = HitTest(hwnd, lParam);
  auto lock = g_toolbars.Lock();
  ToolbarState* s = g_toolbars.Get(hwnd);
  if (s == nullptr) return 0;
  s->nPressed = -1;
  if (i < 0) return 0;
  ToolButton& b = s->buttons[static_cast<size_t>(i)];
  if ((b.fsStyle & TBSTYLE_SEP) || !(b.fsState & TBSTATE_ENABLED)) return 0;
  b.fsState |= TBSTATE_PRESSED;
  s->nPressed = i;
  return 0;
}

// Releasing on the pressed button clicks it.
LRESULT OnLButtonUp(HWND hwnd, LPARAM lParam) {
  int i = HitTest(hwnd, lParam);
  int id;
  {
    auto lock = g_toolbars.Lock();
    ToolbarState* s = g_toolbars.Get(hwnd);
    if (s == nullptr || s->nPressed < 0) return 0;
    int pressed = s->nPressed;
    s->nPressed = -1;
    ToolButton& b = s->buttons[static_cast<size_t>(pressed)];
    b.fsState &= static_cast<BYTE>(~TBSTATE_PRESSED);
    if (i != pressed) return 0;
    if ((b.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) {
      // The neighbours of the same group give up their check.
      int first = pressed, last = pressed;
      while (first > 0 && (s->buttons[static_cast<size_t>(first - 1)].fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) --first;
      while (last + 1 < static_cast<int>(s->buttons.size()) &&
             (s->buttons[static_cast<size_t>(last + 1)].fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP)
        ++last;
      for (int k = first; k <= last; ++k) s->buttons[static_cast<size_t>(k)].fsState &= static_cast<BYTE>(~TBSTATE_CHECKED);
      b.fsState |= TBSTATE_CHECKED;
    } else if (b.fsStyle & TBSTYLE_CHECK) {
      b.fsState ^= TBSTATE_CHECKED;
    }
    id = b.idCommand;
  }
  HWND parent = GetParent(hwnd);
  if (parent != nullptr) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
  return 0;
}

}  // namespace

LRESULT CALLBACK UiToolbarWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case TB_ADDBUTTONSW: return OnAddButtons(hwnd, wParam, reinterpret_cast<const TBBUTTON*>(lParam), -1);
    case TB_INSERTBUTTONW: return OnAddButtons(hwnd, 1, reinterpret_cast<const TBBUTTON*>(lParam), static_cast<int>(wParam));
    case TB_ADDSTRINGW: return OnAddString(hwnd, wParam, lParam);
    case TB_CHECKBUTTON: return ChangeState(hwnd, static_cast<int>(wParam), TBSTATE_CHECKED, LOWORD(lParam) != 0);
    case TB_ENABLEBUTTON: return ChangeState(hwnd, static_cast<int>(wParam), TBSTATE_ENABLED, LOWORD(lParam) != 0);
    case TB_PRESSBUTTON: return ChangeState(hwnd, static_cast<int>(wParam), TBSTATE_PRESSED, LOWORD(lParam) != 0);
    case TB_HIDEBUTTON: return ChangeState(hwnd, static_cast<int>(wParam), TBSTATE_HIDDEN, LOWORD(lParam) != 0);
    case TB_ISBUTTONCHECKED: return OnQueryState(hwnd, static_cast<int>(wParam), TBSTATE_CHECKED);
    case TB_ISBUTTONENABLED: return OnQueryState(hwnd, static_cast<int>(wParam), TBSTATE_ENABLED);
    case TB_ISBUTTONPRESSED: return OnQueryState(hwnd, static_cast<int>(wParam), TBSTATE_PRESSED);
    case TB_ISBUTTONHIDDEN: return OnQueryState(hwnd, static_cast<int>(wParam), TBSTATE_HIDDEN);
    case TB_GETBUTTONTEXTW: return OnGetButtonText(hwnd, wParam, lParam);
    case TB_GETBUTTON: return OnGetButton(hwnd, wParam, reinterpret_cast<TBBUTTON*>(lParam));
    case TB_BUTTONCOUNT:
    case TB_COMMANDTOINDEX:
    case TB_GETSTATE:
    case TB_SETSTATE:
    case TB_DELETEBUTTON: return OnIndexQuery(hwnd, msg, wParam, lParam);
    case TB_GETITEMRECT: return lParam ? ButtonRect(hwnd, static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam)) : FALSE;
    case TB_BUTTONSTRUCTSIZE:
    case TB_AUTOSIZE: return 0;
    case WM_LBUTTONDOWN: return OnLButtonDown(hwnd, lParam);
    case WM_LBUTTONUP: return OnLButtonUp(hwnd, lParam);
    case WM_NCDESTROY: g_toolbars.Destroy(hwnd); break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// One line: each button as [id text] with its marks: '*' checked, '~' disabled, '_' pressed.
bool UiToolbarDescribe(HWND hwnd, std::vector<std::u16string>* pLines) {
  auto lock = g_toolbars.Lock();
  ToolbarState* s = g_toolbars.Get(hwnd);
  if (s == nullptr) return false;
  std::u16string line = u"buttons:";
  for (const auto& b : s->buttons) {
    if (b.fsState & TBSTATE_HIDDEN) continue;
    if (b.fsStyle & TBSTYLE_SEP) {
      line += u" |";
      continue;
    }
    line += u" [" + UiNum(b.idCommand);
    std::u16string text = TextOf(*s, b);
    if (!text.empty()) line += u' ' + text;
    if (b.fsState & TBSTATE_CHECKED) line += u'*';
    if (!(b.fsState & TBSTATE_ENABLED)) line += u'~';
    if (b.fsState & TBSTATE_PRESSED) line += u'_';
    line += u']';
  }
  pLines->push_back(line);
  return true;
}
