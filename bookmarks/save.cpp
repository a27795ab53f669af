// Saving a bookmark: captures the program in front (or, for a program the database does not
// describe, a bookmark that only starts it), lets the user name it in dialog IDD_SAVEBOOKMARK, appends it to
// the bookmarks tree and rewrites BookMark.bmx.
#include "bookmarks.h"

#include "agent.h"
#include "database.h"
#include "hook.h"
#include "winmodel.h"

#define RUN_PROGRAM_CCH 264       // the program text of a "WM_EXECUTE" statement as compared
#define TITLE_NAME_CCH 1000       // a window title that becomes a bookmark's name (longer: cut)
#define SAVE_START_PAUSE_MS 300   // before the capture: the tray menu that was chosen closes
#define SAVE_SETTLE_MS 100        // after the target came to the front: its windows settle
#define CAPTURE_PRIORITY 0        // the worker's priority while it captures (time-critical)
#define WORKER_PRIORITY 3         // the worker's priority otherwise (normal)
#define PLATFORM_WIN32_NT 2       // OSVERSIONINFO.dwPlatformId of Windows NT, whose releases
#define NT_ICON_MESSAGE_MAJOR 4   // before 4 and 3.52 take the dialog's icon from its class
#define NT_ICON_MESSAGE_MINOR 52  // instead of WM_SETICON

static Node* s_pSaveNode = NULL;  // the node dialog IDD_SAVEBOOKMARK names (worker thread only)

LPWSTR GetFileTitleNoExt(LPCWSTR pszPath, LPWSTR pszOut) {
  LPCWSTR pStart = wcsrchr(pszPath, '\\');
  if (!pStart) pStart = wcsrchr(pszPath, ':');
  pStart = pStart ? pStart + 1 : pszPath;
  LPCWSTR pDot = wcsrchr(pszPath, '.');
  LPCWSTR pEnd = (pDot && pDot >= pStart) ? pDot : pStart + wcslen(pStart);
  int cch = (int)(pEnd - pStart);
  if (cch > MAX_PATH - 1) cch = MAX_PATH - 1;
  memcpy(pszOut, pStart, cch * sizeof(WCHAR));
  pszOut[cch] = 0;
  return pszOut;
}

BOOL StatementRunsProgram(const Statement* pStatement, LPCWSTR pszName) {
  if (pStatement->uMsg != WM_EXECUTE || !pStatement->pArg2 || !pszName) return FALSE;
  LPCWSTR pszProgram = (LPCWSTR)OperandEval(pStatement->pArg2, NULL, NULL, NULL);
  if (!pszProgram) return FALSE;
  // Upper-case copies in fixed buffers; longer texts are cut, never overrun.
  WCHAR szProgram[RUN_PROGRAM_CCH], szName[MAX_PATH];
  CopyTextCut(szProgram, RUN_PROGRAM_CCH, pszProgram);
  CopyTextCut(szName, MAX_PATH, pszName);
  _wcsupr(szProgram);
  _wcsupr(szName);
  return wcsstr(szProgram, szName) != NULL;
}

BOOL ScriptRunsProgram(const Node* pNode, LPCWSTR pszName) {
  for (const Statement* s = pNode->pScript; s; s = s->pNext)
    if (StatementRunsProgram(s, pszName)) return TRUE;
  return FALSE;
}

Node* FindApplicationByProgram(Node* pNode, LPCWSTR pszName) {
  if (!pNode) return NULL;
  if (ScriptRunsProgram(pNode, pszName)) return pNode;
  for (Node* c = pNode->pChild; c; c = c->pNext)
    if (FindApplicationByProgram(c, pszName)) return c;
  return NULL;
}

HWND GetForegroundFocusWindow(void) { return GetRemoteFocus(GetForegroundWindow()); }

// The bookmark of a program the database does not describe (or whose current windows it does
// not describe): after the message, a single node that only starts the program. NULL when the
// program path cannot be read.
static Node* MakeProgramBookmark(DWORD dwProcessId) {
  WCHAR szPath[MAX_PATH];
  DWORD cch = GetModuleFileNameW((HMODULE)(ULONG_PTR)dwProcessId, szPath, MAX_PATH);
  if (cch >= MAX_PATH) cch = MAX_PATH - 1;
  szPath[cch] = 0;
  if (!szPath[0]) return NULL;
  WCHAR szTitle[MAX_PATH];
  GetFileTitleNoExt(szPath, szTitle);
  Node* pKnown = FindApplicationByProgram(g_pApplicationsRoot, szTitle);
  WCHAR szName[UNKNOWN_APP_NAME_CCH];
  WCHAR szText[SAVE_MESSAGE_CCH];
  szName[0] = szText[0] = 0;
  if (pKnown) {
    AppendTextCut(szName, UNKNOWN_APP_NAME_CCH, pKnown->pszName);
    AppendTextCut(szText, SAVE_MESSAGE_CCH, szName);
    AppendTextCut(szText, SAVE_MESSAGE_CCH,
              TEXT(" - there are unknown dialog boxes or windows! You can save the bookmark, it will not restore ")
              TEXT("the state, but only run the application.\nTo get advanced features please contact the vendor ")
              TEXT("and update your Ostrel database."));
  } else {
    AppendTextCut(szName, UNKNOWN_APP_NAME_CCH, szTitle);
    // The name keeps its " App" ending even when the title must be cut to fit.
    int cchRoom = UNKNOWN_APP_NAME_CCH - 1 - 4;
    if ((int)wcslen(szName) > cchRoom) szName[cchRoom] = 0;
    AppendTextCut(szName, UNKNOWN_APP_NAME_CCH, TEXT(" App"));
    AppendTextCut(szText, SAVE_MESSAGE_CCH, szName);
    AppendTextCut(szText, SAVE_MESSAGE_CCH,
              TEXT(" - application is unknown! You can only run the application.\nTo get advanced features ")
              TEXT("please contact the vendor and update your Ostrel database."));
  }
  if (!g_fWorkerRun) return NULL;  // the agent is closing: no message, nothing saved
  SetCursor(NULL);
  MessageBoxW(NULL, szText, AGENT_CLASS_NAME, MB_SETFOREGROUND | MB_ICONERROR);
  Node* pNode = NodeCreateExtended(szName);
  if (!pNode) return NULL;
  pNode->fHasText = TRUE;
  NodeSetText(pNode, szPath);
  NodeSetDisplayName(pNode, szTitle);
  pNode->fAnyName = TRUE;
  pNode->nOrdinal = -1;
  return pNode;
}

// Makes sure that the program the save is for is in front. The tray command put the window the
// user worked in there (g_hSaveTarget), but a window of the agent may have come in front of it
// since (the menu opened again, the About box), or the user another program: that window is then
// brought back. FALSE when the save has nothing to capture: the window has gone and its program
// is not in front, or only the agent could be captured.
static BOOL BringSaveTargetToFront(void) {
  HWND hwndTarget = g_hSaveTarget;
  HWND hwndTop = GetForegroundTopWindow();
  DWORD dwTopProcess = 0;
  if (hwndTop) GetWindowThreadProcessId(hwndTop, &dwTopProcess);
  if (hwndTop && !IsAgentWindow(hwndTop) && (!hwndTarget || dwTopProcess == g_dwSaveTargetProcess)) return TRUE;
  if (!hwndTarget || !IsWindow(hwndTarget) || IsAgentWindow(hwndTarget)) return FALSE;
  SetForegroundWindow(hwndTarget);
  return TRUE;
}

Node* CaptureBookmark(void) {
  if (!BringSaveTargetToFront()) return NULL;
  HWND hwndFront = GetForegroundWindow();
  Sleep(SAVE_SETTLE_MS);
  HWND hwndTop = GetForegroundTopWindow();
  // No window of the agent's own process is ever captured.
  if (!hwndTop || IsAgentWindow(hwndTop) || !g_fWorkerRun) return NULL;
  DWORD dwProcessId = 0;
  GetWindowThreadProcessId(hwndTop, &dwProcessId);
  Node* pLive = BuildLiveTree(dwProcessId, hwndTop);
  if (!pLive) return NULL;
  Node* pResult = NULL;
  Node* pApp = MatchApplication(g_pApplicationsRoot, pLive, hwndTop);
  if (pApp) {
    Node* pChain = BuildWindowChain(GetForegroundFocusWindow());
    if (pChain) {
      pChain->hwnd = hwndTop;
      g_fScriptError = 0;
      if (FillBookmark(pApp, pChain, pApp)) {
        pChain->hwnd = hwndFront;
        pResult = pChain;
      } else {
        NodeFree(pChain);
      }
    }
  } else {
    pResult = MakeProgramBookmark(dwProcessId);
  }
  NodeFree(pLive);
  return pResult;
}

LPWSTR GetDefaultBookmarkName(Node* pNode) {
  if (pNode->pszDisplayName) return pNode->pszDisplayName;
  HWND w = pNode->hwnd;
  if (!w) return NodeSetDisplayName(pNode, pNode->pszName);
  pNode->hwnd = NULL;
  Node* p = FindWindowNode(pNode, w, TRUE, FALSE);
  pNode->hwnd = w;
  if (p && p->pszDisplayName) return NodeSetDisplayName(pNode, p->pszDisplayName);
  if (GetWindowTextLengthW(w)) {
    WCHAR szTitle[TITLE_NAME_CCH];  // longer titles are cut
    szTitle[0] = 0;
    GetWindowTextW(w, szTitle, TITLE_NAME_CCH);
    return NodeSetDisplayName(pNode, szTitle);
  }
  if (p && p->fHasText && p->pszText) return NodeSetDisplayName(pNode, p->pszText);
  return NodeSetDisplayName(pNode, pNode->pszName);
}

static void OnSaveDialogInit(HWND hDlg, Node* pNode) {
  s_pSaveNode = pNode;
  SendDlgItemMessageW(hDlg, IDC_APPNAME, WM_SETTEXT, 0, (LPARAM)pNode->pszName);
  SendDlgItemMessageW(hDlg, IDC_BOOKMARKNAME, WM_SETTEXT, 0, (LPARAM)GetDefaultBookmarkName(pNode));
  OSVERSIONINFO vi;
  memset(&vi, 0, sizeof vi);
  vi.dwOSVersionInfoSize = sizeof vi;
  GetVersionEx(&vi);
  HICON hIcon = LoadIconW(g_hInstance, MAKEINTRESOURCEW(IDI_AGENT));
  if (vi.dwPlatformId == PLATFORM_WIN32_NT && vi.dwMajorVersion < NT_ICON_MESSAGE_MAJOR &&
      vi.dwMinorVersion < NT_ICON_MESSAGE_MINOR) {
    SetClassLongPtrW(hDlg, GCLP_HICON, (LONG_PTR)hIcon);
  } else {
    SendMessageW(hDlg, WM_SETICON, ICON_BIG, (LPARAM)hIcon);
    SendMessageW(hDlg, WM_SETICON, ICON_SMALL, (LPARAM)hIcon);
  }
  SetActiveWindow(hDlg);
  SetForegroundWindow(hDlg);
  HWND hName = GetDlgItem(hDlg, IDC_BOOKMARKNAME);
  SetFocus(hName);
  SendMessageW(hName, EM_SETSEL, 0, -1);
}

static void OnSaveDialogOk(HWND hDlg) {
  if (s_pSaveNode) {
    s_pSaveNode->fMenuRoot = SendDlgItemMessageW(hDlg, IDC_MENUROOT, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    WCHAR szName[BOOKMARK_NAME_CCH];
    szName[0] = 0;
    SendDlgItemMessageW(hDlg, IDC_BOOKMARKNAME, WM_GETTEXT, BOOKMARK_NAME_CCH, (LPARAM)szName);
    szName[BOOKMARK_NAME_CCH - 1] = 0;
    NodeSetDisplayName(s_pSaveNode, szName);
  }
  EndDialog(hDlg, IDOK);
}

INT_PTR CALLBACK SaveBookmarkDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG:
      if (lParam) OnSaveDialogInit(hDlg, (Node*)lParam);
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK)
        OnSaveDialogOk(hDlg);
      else if (LOWORD(wParam) == IDCANCEL)
        EndDialog(hDlg, IDCANCEL);
      break;
  }
  return FALSE;
}

void SaveBookmark(void) {
  HCURSOR hPrevious = SetCursor(LoadCursorW(NULL, IDC_WAIT));
  Sleep(SAVE_START_PAUSE_MS);
  // Exit chosen meanwhile: nothing is captured, nothing is shown.
  Node* pNode = NULL;
  if (g_fWorkerRun) {
    SetThreadPriority(g_hWorkerThread, CAPTURE_PRIORITY);
    pNode = CaptureBookmark();
    SetThreadPriority(g_hWorkerThread, WORKER_PRIORITY);
  }
  SetCursor(hPrevious);
  if (!g_fWorkerRun) {
    NodeFree(pNode);
    return;
  }
  if (!pNode) {
    MessageBoxW(NULL, TEXT("Error in bookmark saving. Please contact the vendor to update your Ostrel database."),
                AGENT_CLASS_NAME, MB_SETFOREGROUND | MB_ICONERROR);
    return;
  }
  // The dialog is not shown once the agent is closing (and CloseAgent ends one that is).
  INT_PTR nResult = IDCANCEL;
  HRSRC hResource = FindResourceW(g_hInstance, MAKEINTRESOURCEW(IDD_SAVEBOOKMARK), RT_DIALOG);
  HGLOBAL hTemplate = hResource ? LoadResource(g_hInstance, hResource) : NULL;
  if (hTemplate && g_fWorkerRun)
    nResult = DialogBoxIndirectParamW(g_hInstance, (LPCDLGTEMPLATEW)hTemplate, NULL, SaveBookmarkDlgProc,
                                      (LPARAM)pNode);
  s_pSaveNode = NULL;
  if (nResult == IDOK && g_pBookmarksRoot) {
    NodeAppendChild(g_pBookmarksRoot, pNode, FALSE);
    WriteTree(g_szBookmarksPath, g_pBookmarksRoot, TRUE);
  } else {
    NodeFree(pNode);
  }
}
