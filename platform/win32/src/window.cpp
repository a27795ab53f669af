// Windows of the device on Windows: the device's window list (the top-level windows of its
// programs, GetWindow (NULL, GW_CHILD) as on Windows CE), the owner as the parent of an owned
// top-level window, the program that owns a window, DestroyWindow carried out on the window's
// own thread, the window list and information for the screen, and settling by polling.
#include "internal.h"

#include <algorithm>

namespace {

bool IsDeviceThread(DWORD dwThreadId) {
  DevLock lk;
  return Dev().threads.count(dwThreadId) != 0;
}

// A top-level window of a device program. Left out are the top-level windows that desktop
// Windows makes for itself and the device's programs do not show as theirs: the hidden
// input-method window of every thread with windows ("IME"), and the pop-up parts of controls
// (a tool tip, "tooltips_class32"; a combo box's drop-down list, "ComboLBox"), which belong to
// their control.
bool IsDeviceTopLevel(HWND hwnd) {
  if (!hwnd || !IsDeviceThread(::GetWindowThreadProcessId(hwnd, NULL))) return false;
  WCHAR szClass[32] = {0};
  GetClassNameW(hwnd, szClass, 32);
  return lstrcmpiW(szClass, L"IME") != 0 && lstrcmpiW(szClass, L"tooltips_class32") != 0 &&
         lstrcmpiW(szClass, L"ComboLBox") != 0;
}

bool IsTopLevel(HWND hwnd) { return hwnd && ::GetAncestor(hwnd, GA_PARENT) == GetDesktopWindow(); }

// From hwnd on in direction uCmd (GW_HWNDNEXT or GW_HWNDPREV), the first device window.
HWND SkipForeign(HWND hwnd, UINT uCmd) {
  while (hwnd && !IsDeviceTopLevel(hwnd)) hwnd = ::GetWindow(hwnd, uCmd);
  return hwnd;
}

// The parts of a desktop control that are windows of their own where the device's control draws
// them itself: a list view's column header ("SysHeader32" child of "SysListView32"). They are not
// in the device's window tree (the agent takes an unknown child for an unknown window).
bool IsControlPart(HWND hwnd) {
  WCHAR szClass[32] = {0}, szParent[32] = {0};
  GetClassNameW(hwnd, szClass, 32);
  if (lstrcmpiW(szClass, L"SysHeader32") != 0) return false;
  GetClassNameW(::GetParent(hwnd), szParent, 32);
  return lstrcmpiW(szParent, L"SysListView32") == 0;
}

HWND SkipParts(HWND hwnd, UINT uCmd) {
  while (hwnd && IsControlPart(hwnd)) hwnd = ::GetWindow(hwnd, uCmd);
  return hwnd;
}

void AddWithChildren(HWND hwnd, std::vector<HWND>* pList) {
  pList->push_back(hwnd);
  for (HWND h = DevGetWindow(hwnd, GW_CHILD); h; h = DevGetWindow(h, GW_HWNDNEXT)) AddWithChildren(h, pList);
}

}  // namespace

HWND DevGetWindow(HWND hwnd, UINT uCmd) {
  HWND hwndDesktop = GetDesktopWindow();
  if ((!hwnd || hwnd == hwndDesktop) && uCmd == GW_CHILD)
    return SkipForeign(::GetWindow(hwndDesktop, GW_CHILD), GW_HWNDNEXT);
  if (!IsTopLevel(hwnd) || uCmd == GW_CHILD) {
    switch (uCmd) {
      case GW_CHILD: return SkipParts(::GetWindow(hwnd, GW_CHILD), GW_HWNDNEXT);
      case GW_HWNDNEXT: return SkipParts(::GetWindow(hwnd, GW_HWNDNEXT), GW_HWNDNEXT);
      case GW_HWNDPREV: return SkipParts(::GetWindow(hwnd, GW_HWNDPREV), GW_HWNDPREV);
      case GW_HWNDFIRST: return SkipParts(::GetWindow(hwnd, GW_HWNDFIRST), GW_HWNDNEXT);
      case GW_HWNDLAST: return SkipParts(::GetWindow(hwnd, GW_HWNDLAST), GW_HWNDPREV);
    }
    return ::GetWindow(hwnd, uCmd);
  }
  switch (uCmd) {
    case GW_HWNDNEXT: return SkipForeign(::GetWindow(hwnd, GW_HWNDNEXT), GW_HWNDNEXT);
    case GW_HWNDPREV: return SkipForeign(::GetWindow(hwnd, GW_HWNDPREV), GW_HWNDPREV);
    case GW_HWNDFIRST: return SkipForeign(::GetWindow(hwnd, GW_HWNDFIRST), GW_HWNDNEXT);
    case GW_HWNDLAST: return SkipForeign(::GetWindow(hwnd, GW_HWNDLAST), GW_HWNDPREV);
  }
  return ::GetWindow(hwnd, uCmd);
}

HWND DevGetParent(HWND hwnd) {
  if (!IsWindow(hwnd)) return ::GetParent(hwnd);
  if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) return ::GetParent(hwnd);
  return ::GetWindow(hwnd, GW_OWNER);  // Windows CE: the owner, whatever the style
}

DWORD DevGetWindowThreadProcessId(HWND hwnd, LPDWORD pdwProcessId) {
  DWORD dwRealPid = 0;
  DWORD dwThreadId = ::GetWindowThreadProcessId(hwnd, &dwRealPid);
  if (pdwProcessId) {
    DevProcess* p = dwThreadId ? DevProcessOfThread(dwThreadId) : nullptr;
    *pdwProcessId = p ? p->dwId : dwRealPid;
  }
  return dwThreadId;
}

BOOL DevDestroyWindow(HWND hwnd) {
  DWORD dwThreadId = ::GetWindowThreadProcessId(hwnd, NULL);
  if (!dwThreadId || dwThreadId == GetCurrentThreadId()) return ::DestroyWindow(hwnd);
  HWND hProbe = NULL;
  {
    DevLock lk;
    auto it = Dev().threads.find(dwThreadId);
    if (it != Dev().threads.end()) hProbe = it->second.hProbe;
  }
  if (!hProbe) return ::DestroyWindow(hwnd);  // fails as on Windows
  // Carried out on the owning thread, as the device does.
  return (BOOL)SendMessageW(hProbe, DEV_WM_DESTROY, (WPARAM)hwnd, 0);
}

int DeviceListWindows(HWND* phwnd, int cMax) {
  std::vector<HWND> all;
  for (HWND h = DevGetWindow(NULL, GW_CHILD); h; h = DevGetWindow(h, GW_HWNDNEXT)) AddWithChildren(h, &all);
  for (int i = 0; i < cMax && i < (int)all.size(); ++i) phwnd[i] = all[i];
  return (int)all.size();
}

bool DeviceGetWindowInfo(HWND hwnd, DeviceWindowInfo* pInfo) {
  if (!IsWindow(hwnd) || !pInfo) return false;
  memset(pInfo, 0, sizeof *pInfo);
  pInfo->hwnd = hwnd;
  LONG lStyle = GetWindowLongW(hwnd, GWL_STYLE);
  pInfo->hwndParent = (lStyle & WS_CHILD) ? ::GetParent(hwnd) : NULL;
  pInfo->hwndOwner = (lStyle & WS_CHILD) ? NULL : ::GetWindow(hwnd, GW_OWNER);
  GetClassNameW(hwnd, pInfo->szClass, 64);
  InternalGetWindowText(hwnd, pInfo->szText, 256);
  GetWindowRect(hwnd, &pInfo->rcWindow);
  pInfo->dwStyle = (DWORD)lStyle;
  pInfo->dwExStyle = (DWORD)GetWindowLongW(hwnd, GWL_EXSTYLE);
  pInfo->nId = (lStyle & WS_CHILD) ? GetDlgCtrlID(hwnd) : 0;
  pInfo->dwThreadId = DevGetWindowThreadProcessId(hwnd, &pInfo->dwProcessId);
  int nDepth = 0;
  for (HWND h = hwnd; GetWindowLongW(h, GWL_STYLE) & WS_CHILD; h = ::GetParent(h)) ++nDepth;
  pInfo->nDepth = nDepth;
  return true;
}

// Settling: every thread of the device's programs that is not sleeping, waiting for an object or
// suspended (DevWaitMark) is asked, through its probe window, whether anything waits in its queue
// (posted messages, input, painting, sends). The device has settled once two rounds in a row find
// every queue empty; a thread that does not answer within the bound (it computes) keeps it from
// settling.
bool DevSettleFor(DWORD dwMaxRealMs) {
  DWORD dwStart = GetTickCount();
  int nQuiet = 0;
  for (;;) {
    std::vector<HWND> probes;
    {
      DevLock lk;
      for (auto& t : Dev().threads)
        if (t.second.hProbe && !t.second.nWaiting && t.first != GetCurrentThreadId()) probes.push_back(t.second.hProbe);
    }
    bool fBusy = DevCourierBusy();
    for (HWND hProbe : probes) {
      DWORD dwSpent = GetTickCount() - dwStart;
      if (dwSpent >= dwMaxRealMs) return false;
      DWORD_PTR r = 0;
      if (!SendMessageTimeoutW(hProbe, DEV_WM_PROBE, 0, 0, SMTO_NORMAL, dwMaxRealMs - dwSpent, &r)) {
        if (IsWindow(hProbe)) fBusy = true;
      } else if (r) {
        fBusy = true;
      }
    }
    nQuiet = fBusy ? 0 : nQuiet + 1;
    if (nQuiet >= 2) return true;
    if (GetTickCount() - dwStart >= dwMaxRealMs) return false;
    ::Sleep(fBusy ? 5 : 2);
  }
}

bool DeviceSettle(DWORD dwMaxRealMs) { return DevSettleFor(dwMaxRealMs); }

// ---- window classes of the device's programs ----

namespace {

DevClass* FindClass(HINSTANCE hInstance, const WStr& name) {
  for (DevClass& c : Dev().classes)
    if (c.hInstance == hInstance && c.name == name) return &c;
  return nullptr;
}

bool Holds(const DevClass& c, DWORD dwProcessId) {
  return std::find(c.holders.begin(), c.holders.end(), dwProcessId) != c.holders.end();
}

}  // namespace

ATOM DevRegisterClassW(const WNDCLASSW* pwc) {
  if (!pwc || IS_INTRESOURCE(pwc->lpszClassName)) return ::RegisterClassW(pwc);
  DWORD dwProcessId = DevGetCurrentProcessId();
  WStr name = DevLower(pwc->lpszClassName);
  DevLock lk;
  DevClass* pClass = FindClass(pwc->hInstance, name);
  if (pClass && !pClass->holders.empty()) {
    // Registered by a program of the same module that still runs: on the device each process
    // has a class of its own; here they share it. The same program registering twice fails.
    WNDCLASSW wc;
    ATOM atom = (ATOM)GetClassInfoW(pwc->hInstance, pwc->lpszClassName, &wc);
    if (!atom || Holds(*pClass, dwProcessId)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
    pClass->holders.push_back(dwProcessId);
    return atom;
  }
  // A class left from an ended program (its windows outlived it) goes first.
  if (pClass) ::UnregisterClassW(pwc->lpszClassName, pwc->hInstance);
  ATOM atom = ::RegisterClassW(pwc);
  if (!atom) return 0;
  if (!pClass) {
    Dev().classes.push_back({pwc->hInstance, name, {}});
    pClass = &Dev().classes.back();
  }
  pClass->holders.push_back(dwProcessId);
  return atom;
}

BOOL DevUnregisterClassW(LPCWSTR pszClass, HINSTANCE hInstance) {
  if (IS_INTRESOURCE(pszClass)) return ::UnregisterClassW(pszClass, hInstance);
  DWORD dwProcessId = DevGetCurrentProcessId();
  DevLock lk;
  DevClass* pClass = FindClass(hInstance, DevLower(pszClass));
  if (pClass && pClass->holders.size() > 1 && Holds(*pClass, dwProcessId)) {
    // Another program still uses it: gone for this one only.
    pClass->holders.erase(std::find(pClass->holders.begin(), pClass->holders.end(), dwProcessId));
    return TRUE;
  }
  if (!::UnregisterClassW(pszClass, hInstance)) return FALSE;
  if (pClass) pClass->holders.clear();
  return TRUE;
}

void DevReleaseClasses(DevProcess* p) {
  // The program's windows go with it (as when its process ends), then its classes.
  EnumThreadWindows(GetCurrentThreadId(), [](HWND hwnd, LPARAM) -> BOOL {
    ::DestroyWindow(hwnd);
    return TRUE;
  }, 0);
  DevLock lk;
  for (DevClass& c : Dev().classes) {
    if (!Holds(c, p->dwId)) continue;
    c.holders.erase(std::find(c.holders.begin(), c.holders.end(), p->dwId));
    if (c.holders.empty()) ::UnregisterClassW(c.name.c_str(), c.hInstance);
  }
}
