// Installation of the agent on the emulated device: its program table entries, its folder, and
// the help viewer peghelp.exe with the help file Ostrel.htp.
#include "agent.h"

#include "device.h"

// The help file: how to save, restore and delete a bookmark, and what the database is.
static const WCHAR s_szHelpText[] =
    TEXT("Brenvik Ostrel Help\r\n")
    TEXT("\r\n")
    TEXT("Ostrel keeps bookmarks of the places you work at in your programs: which program runs, ")
    TEXT("which of its windows and dialog boxes are open, which list or tree item, tab or entry is ")
    TEXT("selected and what a field holds. Tap the Ostrel icon in the taskbar to open its menu.\r\n")
    TEXT("\r\n")
    TEXT("To save a bookmark\r\n")
    TEXT("Bring the program you work in to the front, tap the Ostrel icon and choose Save BookMark. ")
    TEXT("Ostrel reads where you are and asks for the bookmark's name. Type a name, tick \"Add to the ")
    TEXT("root of menu\" to list the bookmark directly in the menu, and tap Yes. Tap No to save nothing. ")
    TEXT("A program that the database does not describe gives a bookmark that only starts it.\r\n")
    TEXT("\r\n")
    TEXT("To restore a bookmark\r\n")
    TEXT("Tap the Ostrel icon and choose the bookmark: in the menu itself, or under More BookMarks in ")
    TEXT("the submenu of its program. Ostrel starts or brings up the program and opens its windows, ")
    TEXT("items and fields as they were when you saved the bookmark.\r\n")
    TEXT("\r\n")
    TEXT("To delete a bookmark\r\n")
    TEXT("Hold down Shift while you choose the bookmark in the menu, and answer Yes to the question.\r\n")
    TEXT("\r\n")
    TEXT("The database\r\n")
    TEXT("What Ostrel knows about programs comes from its database, the files beside Ostrel: the ")
    TEXT("templates (0.tmx), one file for each group of programs (*.amx) and your bookmarks ")
    TEXT("(BookMark.bmx). Ostrel writes only the bookmarks file. When your dealer gives you new ")
    TEXT("database files, copy them beside Ostrel and choose Update database in the menu.\r\n");

// Writes the text as a UTF-16 file with a byte order mark; FALSE on failure.
static BOOL WriteTextFile(LPCWSTR pszPath, LPCWSTR pszText) {
  HANDLE hFile = CreateFileW(pszPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (hFile == INVALID_HANDLE_VALUE) return FALSE;
  static const WCHAR s_chBom = 0xFEFF;
  DWORD cbWritten = 0;
  DWORD cbText = (DWORD)(wcslen(pszText) * sizeof(WCHAR));
  BOOL fOk = WriteFile(hFile, &s_chBom, sizeof s_chBom, &cbWritten, NULL) &&
             WriteFile(hFile, pszText, cbText, &cbWritten, NULL) && cbWritten == cbText;
  CloseHandle(hFile);
  return fOk;
}

BOOL AgentInstall(void) {
  CreateDirectoryW(TEXT("\\Windows"), NULL);
  CreateDirectoryW(TEXT("\\Program Files"), NULL);
  CreateDirectoryW(AGENT_FOLDER, NULL);
  if (!DeviceAddProgram(AGENT_PROGRAM_PATH, WinMain)) return FALSE;
  if (!DeviceAddProgram(HELP_PROGRAM_PATH, PegHelpMain)) return FALSE;
  return WriteTextFile(HELP_FILE_PATH, s_szHelpText);
}

// ---- peghelp.exe -------------------------------------------------------------------------------

#define IDC_HELPTEXT 100

// Reads a UTF-16 text file (with or without a byte order mark) into a new local block; NULL when
// it cannot be read. The caller frees it with LocalFree.
static LPWSTR ReadTextFile(LPCWSTR pszPath) {
  HANDLE hFile = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (hFile == INVALID_HANDLE_VALUE) return NULL;
  DWORD cb = GetFileSize(hFile, NULL);
  LPWSTR pszText = (cb != 0xFFFFFFFF) ? (LPWSTR)LocalAlloc(LMEM_FIXED, cb + 2 * sizeof(WCHAR)) : NULL;
  DWORD cbRead = 0;
  if (pszText && !ReadFile(hFile, pszText, cb, &cbRead, NULL)) cbRead = 0;
  CloseHandle(hFile);
  if (!pszText) return NULL;
  pszText[cbRead / sizeof(WCHAR)] = 0;
  if (pszText[0] == 0xFEFF) memmove(pszText, pszText + 1, cbRead);
  return pszText;
}

static LRESULT CALLBACK PegHelpWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

int WINAPI PegHelpMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nShowCmd) {
  WCHAR szPath[MAX_PATH] = TEXT("\\Windows\\");
  LPCWSTR pszName = (lpCmdLine && *lpCmdLine) ? lpCmdLine : TEXT("Ostrel.htp");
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
  return (int)msg.wParam;
}
