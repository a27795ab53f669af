// Restoring a bookmark: replays a bookmark of a described application through the restore walk,
// or brings up (or starts) the program of a program-only bookmark.
#include "bookmarks.h"

#include "agent.h"
#include "hook.h"
#include "winmodel.h"

static void ReportRestoreError(void) {
  SetCursor(NULL);
  MessageBoxW(NULL, TEXT("Error in bookmark restoring. Please contact the vendor to update your Ostrel database."),
              AGENT_CLASS_NAME, MB_SETFOREGROUND | MB_ICONERROR);
}

DWORD GetWindowProgramPath(HWND hwnd, LPWSTR pszOut, DWORD cchOut) {
  DWORD dwProcessId = 0;
  pszOut[0] = 0;
  GetWindowThreadProcessId(hwnd, &dwProcessId);
  DWORD cch = GetModuleFileNameW((HMODULE)(ULONG_PTR)dwProcessId, pszOut, cchOut);
  if (cch >= cchOut) cch = cchOut - 1;
  pszOut[cch] = 0;
  return cch;
}

void StartOrActivateProgram(LPCWSTR pszPath) {
  if (!pszPath || !*pszPath) return;
  for (HWND w = GetWindow(NULL, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    WCHAR szProgram[MAX_PATH];
    GetWindowProgramPath(w, szProgram, MAX_PATH);
    if (_wcsicmp(szProgram, pszPath) == 0) {
      SetForegroundWindow(w);
      SetRemoteFocus(GetRemoteFocus(w));
      return;
    }
  }
  PROCESS_INFORMATION pi;
  memset(&pi, 0, sizeof pi);
  if (CreateProcessW(pszPath, NULL, NULL, NULL, FALSE, 0, NULL, NULL, NULL, &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

BOOL RestoreBookmark(void) {
  if (g_nRestoreIndex == 0 || !g_pBookmarksRoot) return FALSE;
  Node* pBookmark = NodeNthChild(g_pBookmarksRoot, g_nRestoreIndex - 1);
  if (!pBookmark) return FALSE;
  if (pBookmark->nOrdinal < 0) {
    StartOrActivateProgram(pBookmark->pszText);
    return TRUE;
  }
  Node* pApp = NodeFindByOrdinal(g_pApplicationsRoot, pBookmark->nOrdinal + 1);
  if (!pApp) {
    // The database no longer has the bookmark's application: nothing is restored.
    ReportRestoreError();
    return TRUE;
  }
  NodeResetBindings(pApp);
  pApp->fAnyName = TRUE;
  g_fScriptError = 0;
  // A walk that the closing agent cut short is no fault of the database: nothing is reported.
  if (RestoreWalk(pBookmark, pApp, pApp) && g_fScriptError && g_fWorkerRun) {
    ReportRestoreError();
    g_fScriptError = 0;
  }
  return TRUE;
}
