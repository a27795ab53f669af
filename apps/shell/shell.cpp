// The desktop shell (\Windows\shell.exe): its entry point and seed, the desktop window that shows
// the Active Desktop items, the taskbar with the Start menu of the world's programs, and the
// input panel button. One thread runs all of them; the settings dialog is in shell_settings.cpp.
#include <algorithm>
#include <string>
#include <vector>

#include "shell_internal.h"
#include "world.h"

HINSTANCE g_hShellInstance = NULL;

namespace {

const int kPaneIdFirst = 1001;   // the desktop's panes: 1001, 1002, ... from the top
const int kPaneMargin = 8;       // left, right and top margin of the panes, and the gap between
const int kSipCx = 32;           // the input panel button
const int kStartCx = 50;         // the Start button
const UINT kProgramIdFirst = 1;  // Start menu commands of the programs: 1, 2, ...

ShellActiveDesktop s_adShown;    // what the desktop shows now

RECT ScreenRect(void) {
  RECT rc = {0, 0, 640, 240};
  GetWindowRect(GetDesktopWindow(), &rc);
  return rc;
}

// ---- The desktop window --------------------------------------------------------------------------

void DesktopDestroyPanes(HWND hwnd) {
  for (int id = kPaneIdFirst;; id++) {
    HWND hPane = GetDlgItem(hwnd, id);
    if (!hPane) break;
    DestroyWindow(hPane);
  }
}

// One "Static" pane per item shown, stacked from the top with the heights of the settings.
void DesktopCreatePanes(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  std::vector<ShellDesktopItem> shown = ShellShownItems(s_adShown);
  int y = kPaneMargin;
  for (size_t i = 0; i < shown.size(); i++) {
    const ShellDesktopItem& item = shown[i];
    int cy = ShellPaneHeight(s_adShown, (int)i);
    LPCWSTR pszText = item.title.empty() ? item.name.c_str() : item.title.c_str();
    CreateWindowExW(0, WC_STATICW, pszText, WS_CHILD | WS_VISIBLE | WS_BORDER | SS_LEFT, kPaneMargin,
                    y, rc.right - 2 * kPaneMargin, cy, hwnd, (HMENU)(INT_PTR)(kPaneIdFirst + (int)i),
                    g_hShellInstance, NULL);
    y += cy + kPaneMargin;
  }
}

LRESULT DesktopOnCreate(HWND hwnd) {
  ShellReadActiveDesktop(&s_adShown);
  DesktopCreatePanes(hwnd);
  return 0;
}

// A tap on the desktop while its settings dialog is open brings the dialog up, as a modal dialog
// keeps its owner behind it.
void DesktopOnActivate(HWND hwnd, WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) return;
  ShellDesktopReload(hwnd);
  if (ShellSettingsDialog()) PostMessageW(hwnd, SHELL_WM_FRONTDIALOG, 0, 0);
}

void DesktopOnFrontDialog(HWND hwnd) {
  HWND hDlg = ShellSettingsDialog();
  if (hDlg && GetForegroundWindow() == hwnd) SetForegroundWindow(hDlg);
}

LRESULT DesktopOnCommand(HWND hwnd, WPARAM wParam) {
  if (LOWORD(wParam) == SHELL_IDM_SETTINGS) ShellOpenSettings(hwnd);
  return 0;
}

LRESULT CALLBACK DesktopWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE:
      return DesktopOnCreate(hwnd);
    case WM_ACTIVATE:
      DesktopOnActivate(hwnd, wParam);
      break;
    case WM_SETTINGCHANGE:  // someone changed system settings: show the key as it is now
      ShellDesktopReload(hwnd);
      return 0;
    case WM_COMMAND:
      return DesktopOnCommand(hwnd, wParam);
    case SHELL_WM_FRONTDIALOG:
      DesktopOnFrontDialog(hwnd);
      return 0;
    case WM_CLOSE:  // the desktop stays as long as the device runs
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

// ---- The Start menu ------------------------------------------------------------------------------

struct StartProgram {
  std::basic_string<WCHAR> label;   // the shortcut's file name without ".lnk"
  std::basic_string<WCHAR> target;  // what the shortcut points at
};

std::vector<StartProgram> ListStartPrograms(void) {
  std::vector<StartProgram> programs;
  std::basic_string<WCHAR> folder = SHELL_PROGRAMS_FOLDER;
  WIN32_FIND_DATAW fd;
  HANDLE hFind = FindFirstFileW((folder + TEXT("\\*.lnk")).c_str(), &fd);
  if (hFind == INVALID_HANDLE_VALUE) return programs;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::basic_string<WCHAR> path = folder + TEXT("\\") + fd.cFileName;
    WCHAR szTarget[MAX_PATH];
    if (!SHGetShortcutTarget(&path[0], szTarget, MAX_PATH)) continue;
    std::basic_string<WCHAR> label = fd.cFileName;
    label.resize(label.size() - 4);  // ".lnk"
    programs.push_back({label, szTarget});
  } while (FindNextFileW(hFind, &fd));
  FindClose(hFind);
  return programs;
}

// Starts a shortcut's target: a program path, quoted or not, followed by its arguments.
void StartTarget(const std::basic_string<WCHAR>& target) {
  std::basic_string<WCHAR> program, args;
  if (!target.empty() && target[0] == TEXT('"')) {
    size_t end = target.find(TEXT('"'), 1);
    program = target.substr(1, end == std::basic_string<WCHAR>::npos ? std::basic_string<WCHAR>::npos : end - 1);
    if (end != std::basic_string<WCHAR>::npos) args = target.substr(end + 1);
  } else {
    size_t blank = target.find(TEXT(' '));
    program = target.substr(0, blank);
    if (blank != std::basic_string<WCHAR>::npos) args = target.substr(blank + 1);
  }
  while (!args.empty() && args[0] == TEXT(' ')) args.erase(0, 1);
  PROCESS_INFORMATION pi;
  memset(&pi, 0, sizeof(pi));
  if (CreateProcessW(program.c_str(), args.empty() ? NULL : &args[0], NULL, NULL, FALSE, 0, NULL,
                     NULL, NULL, &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

void TaskbarShowStartMenu(HWND hwnd) {
  std::vector<StartProgram> programs = ListStartPrograms();
  HMENU hMenu = CreatePopupMenu();
  if (!hMenu) return;
  for (size_t i = 0; i < programs.size(); i++)
    AppendMenuW(hMenu, MF_STRING, kProgramIdFirst + i, programs[i].label.c_str());
  if (!programs.empty()) AppendMenuW(hMenu, MF_SEPARATOR, 0, NULL);
  AppendMenuW(hMenu, MF_STRING, SHELL_IDM_SETTINGS, SHELL_START_SETTINGS_TEXT);
  RECT rc;
  GetWindowRect(hwnd, &rc);
  UINT cmd = (UINT)TrackPopupMenuEx(hMenu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_BOTTOMALIGN, rc.left,
                                    rc.top, hwnd, NULL);
  DestroyMenu(hMenu);
  if (cmd == SHELL_IDM_SETTINGS) {
    HWND hwndDesktop = FindWindowW(SHELL_DESKTOP_CLASS, NULL);
    if (hwndDesktop) PostMessageW(hwndDesktop, WM_COMMAND, SHELL_IDM_SETTINGS, 0);
  } else if (cmd >= kProgramIdFirst && cmd < kProgramIdFirst + programs.size()) {
    StartTarget(programs[cmd - kProgramIdFirst].target);
  }
}

// ---- The taskbar ---------------------------------------------------------------------------------

LRESULT TaskbarOnCreate(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HWND hStart = CreateWindowExW(0, WC_BUTTONW, TEXT("Start"), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                0, 0, kStartCx, rc.bottom, hwnd, (HMENU)(INT_PTR)SHELL_START_ID,
                                g_hShellInstance, NULL);
  return hStart ? 0 : -1;
}

LRESULT TaskbarOnCommand(HWND hwnd, WPARAM wParam) {
  if (LOWORD(wParam) == SHELL_START_ID && HIWORD(wParam) == BN_CLICKED) TaskbarShowStartMenu(hwnd);
  return 0;
}

LRESULT CALLBACK TaskbarWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE:
      return TaskbarOnCreate(hwnd);
    case WM_COMMAND:
      return TaskbarOnCommand(hwnd, wParam);
    case WM_CLOSE:  // part of the device: not closed by the user
      return 0;
  }
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

// The input panel: only its button is shown; the panel itself is not part of this world.
LRESULT CALLBACK SipWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_CLOSE) return 0;
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

// ---- Program -------------------------------------------------------------------------------------

BOOL RegisterShellClass(LPCWSTR pszClass, WNDPROC pfnProc) {
  WNDCLASSW wc;
  memset(&wc, 0, sizeof(wc));
  wc.lpfnWndProc = pfnProc;
  wc.hInstance = g_hShellInstance;
  wc.lpszClassName = pszClass;
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  return RegisterClassW(&wc) != 0;
}

// The desktop first (at the bottom, in front until a program starts), then the taskbar and the
// input panel, both top-most tool windows that are shown without taking the foreground.
BOOL CreateShellWindows(void) {
  RECT rcScreen = ScreenRect();
  int cx = rcScreen.right - rcScreen.left, cy = rcScreen.bottom - rcScreen.top;
  HWND hwndDesktop = CreateWindowExW(0, SHELL_DESKTOP_CLASS, SHELL_DESKTOP_TITLE, WS_POPUP | WS_VISIBLE,
                                     0, 0, cx, cy - SHELL_TASKBAR_CY, NULL, NULL, g_hShellInstance, NULL);
  if (!hwndDesktop) return FALSE;
  DWORD dwExBar = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
  HWND hwndTaskbar = CreateWindowExW(dwExBar, SHELL_TASKBAR_CLASS, TEXT(""), WS_POPUP | WS_VISIBLE, 0,
                                     cy - SHELL_TASKBAR_CY, cx, SHELL_TASKBAR_CY, NULL, NULL,
                                     g_hShellInstance, NULL);
  if (!hwndTaskbar) return FALSE;
  HWND hwndSip = CreateWindowExW(dwExBar, SHELL_SIP_CLASS, TEXT("Input Panel"), WS_POPUP | WS_VISIBLE,
                                 cx - kSipCx - 2, cy - SHELL_TASKBAR_CY + 2, kSipCx,
                                 SHELL_TASKBAR_CY - 4, NULL, NULL, g_hShellInstance, NULL);
  return hwndSip != NULL;
}

int ShellMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int) {
  // One shell per device: a second start brings the desktop up and ends.
  HWND hwndRunning = FindWindowW(SHELL_DESKTOP_CLASS, NULL);
  if (hwndRunning) {
    SetForegroundWindow(hwndRunning);
    return 0;
  }
  g_hShellInstance = hInstance;
  if (!RegisterShellClass(SHELL_DESKTOP_CLASS, DesktopWndProc) ||
      !RegisterShellClass(SHELL_TASKBAR_CLASS, TaskbarWndProc) ||
      !RegisterShellClass(SHELL_SIP_CLASS, SipWndProc) || !CreateShellWindows())
    return 1;
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return (int)msg.wParam;
}

// A fresh device: the sample Active Desktop settings and the (empty) folder of the Start menu.
BOOL ShellSeed(void) {
  CreateDirectoryW(TEXT("\\Windows"), NULL);
  CreateDirectoryW(TEXT("\\Windows\\Start Menu"), NULL);
  CreateDirectoryW(SHELL_PROGRAMS_FOLDER, NULL);
  return ShellWriteActiveDesktop(ShellSampleActiveDesktop());
}

const bool s_fShellRegistered =
    WorldRegisterApp({SHELL_PATH, ShellMain, ShellSeed, TRUE, 0});

}  // namespace

void ShellDesktopReload(HWND hwndDesktop) {
  ShellActiveDesktop ad;
  ShellReadActiveDesktop(&ad);
  if (ad == s_adShown) return;
  s_adShown = ad;
  DesktopDestroyPanes(hwndDesktop);
  DesktopCreatePanes(hwndDesktop);
  HWND hDlg = ShellSettingsDialog();
  if (hDlg) SendMessageW(hDlg, SHELL_WM_REFRESH, 0, 0);
}
