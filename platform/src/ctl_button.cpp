// The Button class: push buttons, default push buttons, check boxes (also automatic and
// three-state), radio buttons (also automatic) and group boxes.
#include "internal_ui_ctl.h"

namespace {

struct ButtonState {
  UINT uCheck = BST_UNCHECKED;   // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE
  bool fPushed = false;          // the stylus is down on the button
  bool fFocus = false;           // the button has the keyboard focus
};

UiStateMap<ButtonState> g_buttons;

LONG ButtonType(HWND hwnd) { return GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK; }

bool IsCheckable(LONG type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE ||
         type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

LRESULT OnCreate(HWND hwnd) {
  auto lock = g_buttons.Lock();
  g_buttons.Create(hwnd);
  return 0;
}

LRESULT OnGetCheck(HWND hwnd) {
  auto lock = g_buttons.Lock();
  ButtonState* s = g_buttons.Get(hwnd);
  return s ? s->uCheck : 0;
}

LRESULT OnSetCheck(HWND hwnd, WPARAM wParam) {
  LONG type = ButtonType(hwnd);
  if (!IsCheckable(type)) return 0;
  auto lock = g_buttons.Lock();
  ButtonState* s = g_buttons.Get(hwnd);
  if (s == nullptr) return 0;
  UINT check = static_cast<UINT>(wParam);
  if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
  s->uCheck = check > BST_INDETERMINATE ? BST_CHECKED : check;
  return 0;
}

LRESULT OnGetState(HWND hwnd) {
  auto lock = g_buttons.Lock();
  ButtonState* s = g_buttons.Get(hwnd);
  if (s == nullptr) return 0;
  return s->uCheck | (s->fPushed ? BST_PUSHED : 0) | (s->fFocus ? BST_FOCUS : 0);
}

LRESULT OnSetState(HWND hwnd, WPARAM wParam) {
  auto lock = g_buttons.Lock();
  ButtonState* s = g_buttons.Get(hwnd);
  if (s != nullptr) s->fPushed = wParam != 0;
  return 0;
}

LRESULT OnSetStyle(HWND hwnd, WPARAM wParam) {
  LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  SetWindowLongW(hwnd, GWL_STYLE, (style & ~0xFFFF) | static_cast<LONG>(wParam & 0xFFFF));
  return 0;
}

// Unchecks the other automatic radio buttons of hwnd's group (siblings between WS_GROUP marks).
void UncheckGroup(HWND hwnd) {
  HWND first = hwnd;
  while (!(GetWindowLongW(first, GWL_STYLE) & WS_GROUP)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (prev == nullptr) break;
    first = prev;
  }
  for (HWND w = first; w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w != first && (GetWindowLongW(w, GWL_STYLE) & WS_GROUP)) break;
    if (w != hwnd && ButtonType(w) == BS_AUTORADIOBUTTON) {
      WCHAR cls[16];
      if (GetClassNameW(w, cls, 16) > 0 && UiIEqual(cls, u"Button")) SendMessageW(w, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

LRESULT OnLButtonDown(HWND hwnd) {
  {
    auto lock = g_buttons.Lock();
    ButtonState* s = g_buttons.Get(hwnd);
    if (s != nullptr) s->fPushed = true;
  }
  if (GetFocus() != hwnd) SetFocus(hwnd);
  return 0;
}

// Releasing the stylus on a pushed button clicks it: automatic kinds change their check, then
// the parent gets BN_CLICKED.
LRESULT OnLButtonUp(HWND hwnd) {
  LONG type = ButtonType(hwnd);
  bool fClicked = false;
  {
    auto lock = g_buttons.Lock();
    ButtonState* s = g_buttons.Get(hwnd);
    if (s == nullptr || !s->fPushed) return 0;
    s->fPushed = false;
    fClicked = true;
    if (type == BS_AUTOCHECKBOX) s->uCheck = s->uCheck == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (type == BS_AUTO3STATE) s->uCheck = (s->uCheck + 1) % 3;
    if (type == BS_AUTORADIOBUTTON) s->uCheck = BST_CHECKED;
  }
  if (type == BS_AUTORADIOBUTTON) UncheckGroup(hwnd);
  if (fClicked) UiNotifyCommand(hwnd, BN_CLICKED);
  return 0;
}

LRESULT OnClick(HWND hwnd) {
  if (!IsWindowEnabled(hwnd)) return 0;
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
  return 0;
}

LRESULT OnFocus(HWND hwnd, bool fFocus) {
  auto lock = g_buttons.Lock();
  ButtonState* s = g_buttons.Get(hwnd);
  if (s != nullptr) s->fFocus = fFocus;
  return 0;
}

LRESULT OnGetDlgCode(HWND hwnd) {
  LONG type = ButtonType(hwnd);
  if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  if (type == BS_GROUPBOX) return DLGC_STATIC;
  return DLGC_BUTTON;
}

}  // namespace

LRESULT CALLBACK UiButtonWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case BM_GETCHECK: return OnGetCheck(hwnd);
    case BM_SETCHECK: return OnSetCheck(hwnd, wParam);
    case BM_GETSTATE: return OnGetState(hwnd);
    case BM_SETSTATE: return OnSetState(hwnd, wParam);
    case BM_SETSTYLE: return OnSetStyle(hwnd, wParam);
    case BM_CLICK: return OnClick(hwnd);
    case WM_LBUTTONDOWN: return OnLButtonDown(hwnd);
    case WM_LBUTTONUP: return OnLButtonUp(hwnd);
    case WM_SETFOCUS: return OnFocus(hwnd, true);
    case WM_KILLFOCUS: return OnFocus(hwnd, false);
    case WM_GETDLGCODE: return OnGetDlgCode(hwnd);
    case WM_NCDESTROY: g_buttons.Destroy(hwnd); break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool UiButtonDescribe(HWND hwnd, std::vector<std::u16string>* pLines) {
  LONG type = ButtonType(hwnd);
  auto lock = g_buttons.Lock();
  ButtonState* s = g_buttons.Get(hwnd);
  if (s == nullptr) return false;
  std::u16string line;
  if (type == BS_DEFPUSHBUTTON) line = u"default push button";
  else if (type == BS_PUSHBUTTON) line = u"push button";
  else if (type == BS_GROUPBOX) line = u"group box";
  else if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) line = s->uCheck ? u"(o) radio" : u"( ) radio";
  else line = s->uCheck == BST_CHECKED ? u"[x] check box" : s->uCheck == BST_INDETERMINATE ? u"[-] check box" : u"[ ] check box";
  if (s->fPushed) line += u", pushed";
  pLines->push_back(line);
  return true;
}
