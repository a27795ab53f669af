// The taskbar tray: Shell_NotifyIconW keeps the icons; the simulated user taps one, which posts
// its callback message to its window with WM_LBUTTONDOWN and then WM_LBUTTONUP.
#include <mutex>

#include "internal_core.h"
#include "internal_ui.h"

namespace {

const DWORD kSettleMs = 10000;   // real time a tap waits at most for the device to settle

std::mutex g_trayLock;                 // guards g_icons
std::vector<DeviceTrayIcon> g_icons;   // in the order they were added

void ResetTray() {
  std::lock_guard<std::mutex> lock(g_trayLock);
  g_icons.clear();
}

const bool g_fBootHook = CoreAddBootHook(ResetTray);

void Apply(DeviceTrayIcon* icon, const NOTIFYICONDATAW& data) {
  if (data.uFlags & NIF_MESSAGE) icon->uCallbackMessage = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON) icon->hIcon = data.hIcon;
  if (data.uFlags & NIF_TIP) {
    size_t n = 0;
    while (n < 64 && data.szTip[n] != 0) ++n;  // the tip need not be terminated within its field
    icon->tip.assign(data.szTip, n);
  }
}

}  // namespace

BOOL WINAPI Shell_NotifyIconW(DWORD dwMessage, PNOTIFYICONDATAW lpData) {
  if (lpData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(g_trayLock);
  auto it = g_icons.begin();
  for (; it != g_icons.end(); ++it)
    if (it->hWnd == lpData->hWnd && it->uID == lpData->uID) break;
  switch (dwMessage) {
    case NIM_ADD: {
      if (it != g_icons.end()) return FALSE;
      DeviceTrayIcon icon{lpData->hWnd, lpData->uID, 0, nullptr, u""};
      Apply(&icon, *lpData);
      g_icons.push_back(icon);
      return TRUE;
    }
    case NIM_MODIFY:
      if (it == g_icons.end()) return FALSE;
      Apply(&*it, *lpData);
      return TRUE;
    case NIM_DELETE:
      if (it == g_icons.end()) return FALSE;
      g_icons.erase(it);
      return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

std::vector<DeviceTrayIcon> DeviceTrayIcons() {
  std::lock_guard<std::mutex> lock(g_trayLock);
  return g_icons;
}

bool DeviceTapTrayIcon(UINT uID) {
  DeviceTrayIcon icon{};
  {
    std::lock_guard<std::mutex> lock(g_trayLock);
    auto it = g_icons.begin();
    while (it != g_icons.end() && it->uID != uID) ++it;
    if (it == g_icons.end()) return false;
    if (!IsWindow(it->hWnd)) {  // the shell drops the icon of a window that is gone
      g_icons.erase(it);
      return false;
    }
    icon = *it;
  }
  if (icon.uCallbackMessage == 0) return true;
  // An open popup menu has the stylus: the tap on the taskbar dismisses it and goes no further.
  HWND hwndMenu = UiMenuTakesTap(nullptr);
  if (hwndMenu != nullptr) {
    PostMessageW(hwndMenu, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-1, -1));
    PostMessageW(hwndMenu, WM_LBUTTONUP, 0, MAKELPARAM(-1, -1));
    DeviceSettle(kSettleMs);
    return true;
  }
  PostMessageW(icon.hWnd, icon.uCallbackMessage, icon.uID, WM_LBUTTONDOWN);
  PostMessageW(icon.hWnd, icon.uCallbackMessage, icon.uID, WM_LBUTTONUP);
  UiServePosted(icon.hWnd, icon.uCallbackMessage, icon.uCallbackMessage);
  DeviceSettle(kSettleMs);
  return true;
}
