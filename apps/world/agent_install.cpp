// Installation of the agent on the emulated device: its program table entries, its folder, and
// the help viewer peghelp.exe (peghelp.cpp) with the help file Ostrel.htp.
#include "agent_install.h"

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
