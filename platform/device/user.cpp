// The simulated user: bringing windows to the front, stylus taps, typing and held keys.
#define PLATFORM_CORE_PRIVATE
#include "../src/internal_core.h"

HWND UiMenuKeyWindow(void);      // trackmenu.cpp
HWND UiMenuTakesTap(HWND hwnd);  // trackmenu.cpp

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
  {
    std::lock_guard<std::mutex> lk(s_posLock);
    s_ptCursor = screen;
  }
  // An open popup menu has the stylus: a tap elsewhere reaches the menu (and dismisses it).
  HWND hwndMenu = UiMenuTakesTap(hwnd);
  if (hwndMenu) {
    hwnd = hwndMenu;
    POINT pt = screen;
    ScreenToClient(hwnd, &pt);
    x = pt.x;
    y = pt.y;
  }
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
  LPARAM pt = MAKELPARAM(x, y);
  WPARAM keys = (GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0) |
                (GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0);
  if (!PostMessageW(hwnd, WM_LBUTTONDOWN, keys | MK_LBUTTON, pt)) return false;
  PostMessageW(hwnd, WM_LBUTTONUP, keys, pt);
  DeviceSettle(kSettleMs);
  return true;
}

bool DeviceTapScreen(int x, int y) {
  POINT pt = {x, y};
  HWND h = WindowFromPoint(pt);
  if (!h || !ScreenToClient(h, &pt)) return false;
  return DeviceTap(h, pt.x, pt.y);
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
