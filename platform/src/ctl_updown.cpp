// The msctls_updown32 class: a position within a range, next to a buddy window.
// FIXME: the arrows do not react to taps; only the messages below are answered.
#include "internal_ui_ctl.h"

namespace {

struct UpDownState {
  int nLower = 100;     // range: the default runs from 100 down to 0
  int nUpper = 0;
  int nPos = 0;         // current position
  HWND hwndBuddy = nullptr;  // the buddy window
};

UiStateMap<UpDownState> g_updowns;

LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto lock = g_updowns.Lock();
  UpDownState* s = msg == WM_CREATE ? g_updowns.Create(hwnd) : g_updowns.Get(hwnd);
  if (s == nullptr) return 0;
  switch (msg) {
    case UDM_SETRANGE:
      s->nUpper = static_cast<short>(LOWORD(lParam));
      s->nLower = static_cast<short>(HIWORD(lParam));
      return 0;
    case UDM_GETRANGE: return MAKELRESULT(s->nUpper, s->nLower);
    case UDM_SETPOS: {
      int previous = s->nPos;
      s->nPos = static_cast<short>(LOWORD(lParam));
      return previous;
    }
    case UDM_GETPOS: return MAKELRESULT(s->nPos, 0);
    case UDM_SETBUDDY: {
      HWND previous = s->hwndBuddy;
      s->hwndBuddy = reinterpret_cast<HWND>(wParam);
      return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(s->hwndBuddy);
  }
  return 0;
}

}  // namespace

LRESULT CALLBACK UiUpDownWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      OnMessage(hwnd, msg, wParam, lParam);
      return 0;
    case UDM_SETRANGE:
    case UDM_GETRANGE:
    case UDM_SETPOS:
    case UDM_GETPOS:
    case UDM_SETBUDDY:
    case UDM_GETBUDDY: return OnMessage(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY: g_updowns.Destroy(hwnd); break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool UiUpDownDescribe(HWND hwnd, std::vector<std::u16string>* pLines) {
  auto lock = g_updowns.Lock();
  UpDownState* s = g_updowns.Get(hwnd);
  if (s == nullptr) return false;
  pLines->push_back(u"up-down at " + UiNum(s->nPos) + u" of " + UiNum(s->nLower) + u".." + UiNum(s->nUpper));
  return true;
}
