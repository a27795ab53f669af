// The simulated user's menu walk on the Windows build (platform/win32), under Wine: a menu choice
// queued beforehand must end the menu with that item, also when the menu is slow to take each
// key (a loaded host). The menu's thread is slowed by a message filter hook that pauses before
// the menu handles each key; a walk that sends the next key before the menu has taken the last
// one carries the highlight past the item and chooses the one after it. Each walk must also keep
// to its own menu: a walk that is refused, or whose menu ends before the walk is through (the
// owner ends it), must leave the next menu of the thread to that menu's own walk.
//
//   menu_walk_test.exe   prints a line per case and "N passed, M failed"; exit code 1 on a failure
#include <cstdio>
#include <string>
#include <vector>

#include "device_ui.h"

namespace {

DWORD g_dwKeyPauseMs = 0;  // how long the menu's thread pauses before it handles a key
DWORD g_dwSelectPauseMs = 0;  // how long the owner takes for WM_MENUSELECT

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_MENUSELECT && g_dwSelectPauseMs) ::SleepEx(g_dwSelectPauseMs, FALSE);
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

int g_nEndAtKey = 0;     // when not 0: the owner ends the menu (EndMenu) instead of its key number N
int g_nKeysTaken = 0;

LRESULT CALLBACK SlowMenuKeys(int nCode, WPARAM wParam, LPARAM lParam) {
  const MSG* pMsg = (const MSG*)lParam;
  if (nCode == MSGF_MENU && pMsg->message == WM_KEYDOWN) {
    if (g_nEndAtKey && ++g_nKeysTaken == g_nEndAtKey) {
      EndMenu();
      return TRUE;  // the key is not the menu's
    }
    if (g_dwKeyPauseMs) ::SleepEx(g_dwKeyPauseMs, FALSE);
  }
  return CallNextHookEx(NULL, nCode, wParam, lParam);
}

struct Case {
  bool fLong;            // the long menu
  DWORD dwKeyPauseMs;
  const WCHAR* pszItem;  // the item the user chooses
  UINT idExpected;       // the command the menu must end with
  int nEndAtKey;         // when not 0: the owner ends the menu when the walk sends key number N
};

const WCHAR* const kItems[] = {L"&One", L"&Two", L"T&hree", L"E&xit"};

}  // namespace

int main() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = OwnerProc;
  wc.hInstance = GetModuleHandleW(NULL);
  wc.lpszClassName = L"MenuWalkOwner";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, L"MenuWalkOwner", L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, NULL, NULL,
                              GetModuleHandleW(NULL), NULL);
  HMENU hMenu = CreatePopupMenu();
  for (UINT i = 0; i < 4; ++i) AppendMenuW(hMenu, MF_STRING, 101 + i, kItems[i]);
  // A menu taller than the screen (it scrolls as the highlight moves), with separators and a
  // greyed item, as the agent's tray menu with many bookmarks.
  HMENU hLong = CreatePopupMenu();
  for (UINT i = 0; i < 40; ++i) {
    WCHAR sz[32];
    wsprintfW(sz, L"Item %u", i + 1);
    if (i % 5 == 4) AppendMenuW(hLong, MF_SEPARATOR, 0, NULL);
    AppendMenuW(hLong, MF_STRING | (i == 2 ? MF_GRAYED : 0), 201 + i, sz);
  }
  HHOOK hHook = SetWindowsHookExW(WH_MSGFILTER, SlowMenuKeys, NULL, GetCurrentThreadId());
  if (!hwnd || !hMenu || !hHook) {
    printf("FAIL: setting up (window %p, menu %p, hook %p)\n", (void*)hwnd, (void*)hMenu, (void*)hHook);
    return 1;
  }
  SetForegroundWindow(hwnd);
  // Each item of the menu chosen with a quick menu, then with one that takes 1.5 s for each key
  // (longer than the walk once waited for a key).
  static const Case cases[] = {
      {false, 0, L"One", 101, 0},    {false, 0, L"Two", 102, 0},    {false, 0, L"Three", 103, 0},
      {false, 1500, L"One", 101, 0}, {false, 1500, L"Two", 102, 0}, {false, 1500, L"Three", 103, 0},
      {true, 0, L"Item 14", 214, 0}, {true, 0, L"Item 27", 227, 0}, {true, 0, L"Item 36", 236, 0},
      // A greyed item: the walk closes the menu, then the next choice.
      {true, 0, L"Item 3", 0, 0},    {true, 0, L"Item 4", 204, 0},  {true, 200, L"Item 3", 0, 0},
      {true, 0, L"Item 9", 209, 0},
      // The owner ends the menu while the walk, slowed by the menu, is on its way down; the next
      // menus are walked at once, and quickly.
      {true, 300, L"Item 36", 0, 5}, {true, 0, L"Item 14", 214, 0}, {true, 0, L"Item 30", 230, 0},
      {true, 300, L"Item 36", 0, 5}, {true, 300, L"Item 14", 214, 0},
      {false, 300, L"Three", 0, 2},  {false, 0, L"One", 101, 0},
  };
  // The owner takes long over WM_MENUSELECT (the menu tells it of each move of the highlight):
  static const Case slowOwner[] = {
      {false, 0, L"Three", 103, 0}, {false, 0, L"Two", 102, 0}, {true, 0, L"Item 14", 214, 0},
  };
  int nPassed = 0, nFailed = 0;
  for (const Case& c : cases) {
    g_dwKeyPauseMs = c.dwKeyPauseMs;
    DeviceQueueMenuChoice({c.pszItem});
    g_nEndAtKey = c.nEndAtKey;
    g_nKeysTaken = 0;
    UINT id = (UINT)TrackPopupMenuEx(c.fLong ? hLong : hMenu, TPM_RETURNCMD | TPM_NONOTIFY, 20, 20, hwnd, NULL);
    bool fOk = id == c.idExpected;
    (fOk ? nPassed : nFailed)++;
    printf("%s: \"%ls\" (%s menu) with %lu ms a key: the menu ended with %u (expected %u)\n", fOk ? "ok  " : "FAIL",
           c.pszItem, c.fLong ? "long" : "short", (unsigned long)c.dwKeyPauseMs, id, c.idExpected);
  }
  g_dwKeyPauseMs = 0;
  g_nEndAtKey = 0;
  g_dwSelectPauseMs = 400;
  for (const Case& c : slowOwner) {
    DeviceQueueMenuChoice({c.pszItem});
    UINT id = (UINT)TrackPopupMenuEx(c.fLong ? hLong : hMenu, TPM_RETURNCMD, 20, 20, hwnd, NULL);
    bool fOk = id == c.idExpected;
    (fOk ? nPassed : nFailed)++;
    printf("%s: \"%ls\" (%s menu) with a slow owner: the menu ended with %u (expected %u)\n", fOk ? "ok  " : "FAIL",
           c.pszItem, c.fLong ? "long" : "short", id, c.idExpected);
  }
  UnhookWindowsHookEx(hHook);
  DestroyMenu(hMenu);
  DestroyMenu(hLong);
  DestroyWindow(hwnd);
  printf("%d passed, %d failed\n", nPassed, nFailed);
  return nFailed ? 1 : 0;
}
