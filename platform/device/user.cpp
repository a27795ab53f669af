// The simulated user: bringing windows to the front, stylus taps, double taps and strokes, typing
// and held keys.
#define PLATFORM_CORE_PRIVATE
#include "../src/internal_core.h"
#include "../src/internal_ui.h"

namespace {

std::mutex s_posLock;
POINT s_ptCursor = {0, 0};  // where the stylus last touched (screen)

const DWORD kSettleMs = 2000;  // real-time bound of the settling after each action

// The window that gets typed characters: an open popup menu (which has the keyboard), else the
// focus of the foreground window's thread.
HWND KeyTarget() {
  HWND hwndMenu = UiMenuKeyWindow();
  if (hwndMenu) return hwndMenu;
  CoreLockT lk(g_core.lock);
  WndRec* fg = CoreWnd_L(g_core.hwndForeground);
  if (!fg || !fg->pThread) return nullptr;
  HWND focus = fg->pThread->hwndFocus;
  return CoreWnd_L(focus) ? focus : fg->hwnd;
}

void SetCursorAt(POINT screen) {
  std::lock_guard<std::mutex> lk(s_posLock);
  s_ptCursor = screen;
}

// Brings the top-level window of hwnd to the front, as the touch of the stylus does.
void ActivateTopLevel(HWND hwnd) {
  HWND top = nullptr;
  {
    CoreLockT lk(g_core.lock);
    WndRec* t = CoreTopLevel_L(CoreWnd_L(hwnd));
    if (t) top = t->hwnd;
  }
  // A window made not to activate (a popup menu) does not come to the front when tapped.
  bool fActivates = top && !(GetWindowLongW(top, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
  if (fActivates && GetForegroundWindow() != top) {
    SetForegroundWindow(top);
    DeviceSettle(kSettleMs);
  }
}

// MK_SHIFT and MK_CONTROL as the keys are held now.
WPARAM HeldKeys() {
  return (GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0) | (GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0);
}

// Posts one stylus message at client point pt of hwnd and lets it take effect before the next:
// a window of the calling thread handles it at once (so that a capture it takes on the press
// holds the rest of the stroke); other threads are let settle.
bool PostStylus(HWND hwnd, UINT uMsg, WPARAM wParam, POINT pt) {
  POINT screen = pt;
  if (!ClientToScreen(hwnd, &screen)) return false;
  SetCursorAt(screen);
  if (!PostMessageW(hwnd, uMsg, wParam, MAKELPARAM(pt.x, pt.y))) return false;
  if (CoreIsOwnWindow(hwnd)) {
    MSG msg;
    while (PeekMessageW(&msg, hwnd, WM_MOUSEMOVE, WM_LBUTTONDBLCLK, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  } else {
    DeviceSettle(kSettleMs);
  }
  return true;
}

// Where the stylus at screen point pt goes while it is down after pressing on hwndPressed: the
// window that holds the capture on hwndPressed's thread, else the window under the stylus
// (hwndPressed when there is none), and pt in that window's client coordinates.
HWND StylusTarget(HWND hwndPressed, POINT screen, POINT* pClient) {
  HWND target = nullptr;
  {
    CoreLockT lk(g_core.lock);
    WndRec* w = CoreWnd_L(hwndPressed);
    if (w && w->pThread && CoreWnd_L(w->pThread->hwndCapture)) target = w->pThread->hwndCapture;
  }
  if (!target) target = WindowFromPoint(screen);
  if (!target) target = hwndPressed;
  *pClient = screen;
  ScreenToClient(target, pClient);
  return target;
}

}  // namespace

POINT CoreCursorPos(void) {
  std::lock_guard<std::mutex> lk(s_posLock);
  return s_ptCursor;
}

bool DeviceBringToFront(HWND hwnd) {
  if (!SetForegroundWindow(hwnd)) return false;
  DeviceSettle(kSettleMs);
  return true;
}

bool DeviceTap(HWND hwnd, int x, int y) {
  POINT screen = {x, y};
  if (!ClientToScreen(hwnd, &screen)) return false;
  SetCursorAt(screen);
  // An open popup menu has the stylus: a tap elsewhere reaches the menu (and dismisses it).
  HWND hwndMenu = UiMenuTakesTap(hwnd);
  if (hwndMenu) {
    hwnd = hwndMenu;
    POINT pt = screen;
    ScreenToClient(hwnd, &pt);
    x = pt.x;
    y = pt.y;
  }
  ActivateTopLevel(hwnd);
  LPARAM pt = MAKELPARAM(x, y);
  WPARAM keys = HeldKeys();
  if (!PostMessageW(hwnd, WM_LBUTTONDOWN, keys | MK_LBUTTON, pt)) return false;
  PostMessageW(hwnd, WM_LBUTTONUP, keys, pt);
  DeviceSettle(kSettleMs);
  return true;
}

bool DeviceDoubleTap(HWND hwnd, int x, int y) {
  if (!IsWindow(hwnd)) return false;
  ActivateTopLevel(hwnd);
  POINT pt = {x, y};
  WPARAM keys = HeldKeys();
  UINT uSecond = (GetClassLongW(hwnd, GCL_STYLE) & CS_DBLCLKS) ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
  return PostStylus(hwnd, WM_LBUTTONDOWN, keys | MK_LBUTTON, pt) && PostStylus(hwnd, WM_LBUTTONUP, keys, pt) &&
         PostStylus(hwnd, uSecond, keys | MK_LBUTTON, pt) && PostStylus(hwnd, WM_LBUTTONUP, keys, pt);
}

bool DeviceDrag(HWND hwnd, const POINT* pPath, int cPoints) {
  if (!pPath || cPoints < 1 || !IsWindow(hwnd)) return false;
  ActivateTopLevel(hwnd);
  WPARAM keys = HeldKeys();
  if (!PostStylus(hwnd, WM_LBUTTONDOWN, keys | MK_LBUTTON, pPath[0])) return false;
  HWND target = hwnd;
  POINT client = pPath[0];
  for (int i = 1; i < cPoints; ++i) {
    POINT screen = pPath[i];
    ClientToScreen(hwnd, &screen);
    target = StylusTarget(hwnd, screen, &client);
    PostStylus(target, WM_MOUSEMOVE, keys | MK_LBUTTON, client);
  }
  return PostStylus(target, WM_LBUTTONUP, keys, client);
}

bool DeviceType(LPCWSTR pszText) {
  HWND target = KeyTarget();
  if (!target || !pszText) return false;
  for (const WCHAR* p = pszText; *p; ++p) PostMessageW(target, WM_CHAR, *p, 1);
  DeviceSettle(kSettleMs);
  return true;
}

bool DevicePressKey(int vk) {
  HWND target = KeyTarget();
  if (!target) return false;
  PostMessageW(target, WM_KEYDOWN, (WPARAM)vk, 1);
  PostMessageW(target, WM_KEYUP, (WPARAM)vk, (LPARAM)0xC0000001u);
  DeviceSettle(kSettleMs);
  return true;
}
