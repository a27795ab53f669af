// peghelp.exe, the device's help viewer: shows a help file in a read-only window.
#include <string.h>

#include "agent_install.h"

// Child window id of the edit control that shows the help text.
#define IDC_HELPTEXT 100

// Reads a UTF-16 text file (with or without a byte order mark) into a new local block; NULL when
// it cannot be read. The caller frees it with LocalFree.
static LPWSTR ReadTextFile(LPCWSTR pszPath) {
  HANDLE hFile = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (hFile == INVALID_HANDLE_VALUE) return NULL;
  DWORD cb = GetFileSize(hFile, NULL);
  // GetFileSize returns 0xFFFFFFFF on failure, so no buffer is made then. The two extra WCHARs
  // leave room for the terminating NUL even when the whole file is read.
  LPWSTR pszText = (cb != 0xFFFFFFFF) ? (LPWSTR)LocalAlloc(LMEM_FIXED, cb + 2 * sizeof(WCHAR)) : NULL;
  DWORD cbRead = 0;
  // A failed read sets cbRead to 0, so the caller gets an empty text instead of NULL.
  if (pszText && !ReadFile(hFile, pszText, cb, &cbRead, NULL)) cbRead = 0;
  CloseHandle(hFile);
  if (!pszText) return NULL;
  // For example, a 10-byte file read whole gets its NUL at index 5, inside the 7-WCHAR buffer.
  pszText[cbRead / sizeof(WCHAR)] = 0;
  // Moving cbRead bytes from one character on shifts the text and its NUL down by one character,
  // dropping the byte order mark.
  if (pszText[0] == 0xFEFF) memmove(pszText, pszText + 1, cbRead);
  return pszText;
}

static LRESULT CALLBACK PegHelpWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_DESTROY:
      // Ends the message loop in PegHelpMain when the window is closed.
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

int WINAPI PegHelpMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nShowCmd) {
  WCHAR szPath[MAX_PATH] = TEXT("\\Windows\\");
  LPCWSTR pszName = (lpCmdLine && *lpCmdLine) ? lpCmdLine : TEXT("Ostrel.htp");
  // A name with a backslash is used as the whole path; any other name is appended to \Windows\.
  // The length check below keeps the joined path and its NUL within MAX_PATH.
  if (wcschr(pszName, '\\')) szPath[0] = 0;
  if (wcslen(szPath) + wcslen(pszName) >= MAX_PATH) return 1;
  wcscat(szPath, pszName);
  LPWSTR pszText = ReadTextFile(szPath);
  if (!pszText) return 1;

  WNDCLASSW wc;
  memset(&wc, 0, sizeof wc);
  wc.lpfnWndProc = PegHelpWndProc;
  wc.hInstance = hInstance;
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  wc.lpszClassName = PEGHELP_CLASS;
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, PEGHELP_CLASS, TEXT("Help"), WS_CAPTION | WS_SYSMENU, 0, 0, 480, 240, NULL, NULL,
                              hInstance, NULL);
  if (!hwnd) {
    LocalFree(pszText);
    return 1;
  }
  CreateWindowExW(0, TEXT("Edit"), pszText, WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 0, 0,
                  470, 210, hwnd, (HMENU)IDC_HELPTEXT, hInstance, NULL);
  LocalFree(pszText);
  ShowWindow(hwnd, nShowCmd);
  UpdateWindow(hwnd);
  MSG msg;
  memset(&msg, 0, sizeof msg);
  while (GetMessageW(&msg, NULL, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The value passed to PostQuitMessage (0), or the initial 0 if the loop ends at once.
  return (int)msg.wParam;
}
