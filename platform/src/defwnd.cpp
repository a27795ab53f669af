// DefWindowProcW: what a window does with the messages its own procedure passes on.
#define PLATFORM_CORE_PRIVATE
#include "internal_core.h"
#include "internal_ui.h"

#include <algorithm>

static LRESULT DefSetText(HWND hWnd, LPCWSTR psz) {
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hWnd);
  if (!w) return FALSE;
  w->text = CoreStr(psz);
  return TRUE;
}

static LRESULT DefGetText(HWND hWnd, size_t cch, WCHAR* out) {
  if (!out || cch == 0) return 0;
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hWnd);
  if (!w) {
    out[0] = 0;
    return 0;
  }
  size_t n = std::min(w->text.size(), cch - 1);
  w->text.copy(out, n);
  out[n] = 0;
  return (LRESULT)n;
}

static LRESULT DefIcon(HWND hWnd, UINT msg, WPARAM which, LPARAM hIcon) {
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hWnd);
  if (!w) return 0;
  HICON* slot = which == ICON_BIG ? &w->hIconBig : &w->hIconSmall;
  HICON old = *slot;
  if (msg == WM_SETICON) *slot = (HICON)hIcon;
  return (LRESULT)old;
}

// An activated window takes the focus, unless the focus is already inside it; the window that
// had the focus when the thread lost the foreground gets it back.
static LRESULT DefActivate(HWND hWnd, WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) return 0;
  HWND saved = CoreTakeSavedFocus(hWnd);
  HWND focus = GetFocus();
  if (focus == hWnd || IsChild(hWnd, focus)) return 0;
  SetFocus(saved ? saved : hWnd);
  return 0;
}

static LRESULT PassToParent(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND parent = nullptr;
  {
    CoreLockT lk(g_core.lock);
    WndRec* w = CoreWnd_L(hWnd);
    if (w && (w->dwStyle & WS_CHILD) && w->pParent != g_core.pDesktop) parent = w->pParent->hwnd;
  }
  return parent ? SendMessageW(parent, msg, wParam, lParam) : 0;
}

LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  switch (Msg) {
    case WM_NCCREATE: {
      const CREATESTRUCTW* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (cs && cs->lpszName) DefSetText(hWnd, cs->lpszName);
      return TRUE;
    }
    case WM_SETTEXT: return DefSetText(hWnd, (LPCWSTR)lParam);
    case WM_GETTEXT: return DefGetText(hWnd, (size_t)wParam, (WCHAR*)lParam);
    case WM_GETTEXTLENGTH: return (LRESULT)CoreGetWindowText(hWnd).size();
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(hWnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      const WINDOWPOS* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (wp) CoreSendMoveSize(hWnd, !(wp->flags & SWP_NOMOVE), !(wp->flags & SWP_NOSIZE));
      return 0;
    }
    case WM_ACTIVATE: return DefActivate(hWnd, wParam);
    case WM_SETICON:
    case WM_GETICON: return DefIcon(hWnd, Msg, wParam, lParam);
    case WM_MOUSEACTIVATE: return MA_ACTIVATE;
    case WM_CANCELMODE: UiCancelMenu(); return 0;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_NOTIFYFORMAT: return NFR_UNICODE;
    case WM_HELP:
    case WM_CONTEXTMENU: return PassToParent(hWnd, Msg, wParam, lParam);
  }
  return 0;
}
