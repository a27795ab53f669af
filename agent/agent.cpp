// The agent's spine: WinMain, the hidden agent window, loading the databases beside the
// executable, the path helpers, and the shutdown sequence.
#include "agent.h"

#include "database.h"
#include "hook.h"
#include "script.h"
#include "winmodel.h"

HINSTANCE g_hInstance = NULL;
HWND g_hAgentWnd = NULL;
HANDLE g_hWorkerThread = NULL;
DWORD g_dwWorkerThreadId = 0;
WCHAR g_szAgentDir[MAX_PATH];
WCHAR g_szTemplatesPath[MAX_PATH] = TEXT("0.tmx");
WCHAR g_szApplicationsPattern[MAX_PATH] = TEXT("*.amx");
WCHAR g_szBookmarksPath[MAX_PATH] = TEXT("BookMark.bmx");
Node* g_pTemplatesRoot = NULL;
Node* g_pApplicationsRoot = NULL;
Node* g_pBookmarksRoot = NULL;
BYTE g_fWorkerRun = 0;
BYTE g_fSaveRequest = 1;
LONG g_nRestoreIndex = 0;
BYTE g_fWorkerBusy = 0;
volatile LONG g_nWorkerRequests = 0;
LONG g_nRequestsStarted = 0;
HWND g_hSaveTarget = NULL;
DWORD g_dwSaveTargetProcess = 0;
BYTE g_fMenuOpen = 0;
BYTE g_fDeleteQuestionOpen = 0;
BYTE g_fBookmarksLeftToQuestion = 0;
NOTIFYICONDATA g_nidTray;

static const WCHAR s_szTemplatesFile[] = TEXT("0.tmx");
static const WCHAR s_szApplicationsFile[] = TEXT("*.amx");
static const WCHAR s_szBookmarksFile[] = TEXT("BookMark.bmx");

LPWSTR BuildDataPath(LPWSTR pszOut, LPCWSTR pszDir, LPCWSTR pszName) {
  WCHAR szTemp[MAX_PATH];  // pszOut may be the buffer that holds pszName
  size_t cchDir = wcslen(pszDir);
  CopyTextCut(szTemp, MAX_PATH, pszDir);
  if (cchDir == 0 || pszDir[cchDir - 1] != '\\') AppendTextCut(szTemp, MAX_PATH, TEXT("\\"));
  AppendTextCut(szTemp, MAX_PATH, pszName);
  CopyTextCut(pszOut, MAX_PATH, szTemp);
  return pszOut;
}

LPWSTR GetPathDirectory(LPCWSTR pszPath, LPWSTR pszOut, LPCWSTR pszName) {
  WCHAR szTemp[MAX_PATH];
  const WCHAR* pBackslash = wcsrchr(pszPath, '\\');
  const WCHAR* pColon = wcsrchr(pszPath, ':');
  if (pBackslash) {
    int cch = (int)(pBackslash - pszPath) + 1;
    if (cch > MAX_PATH - 1) cch = MAX_PATH - 1;
    memcpy(szTemp, pszPath, cch * sizeof(WCHAR));
    szTemp[cch] = 0;
  } else if (pColon) {
    int cch = (int)(pColon - pszPath) + 1;
    if (cch > MAX_PATH - 2) cch = MAX_PATH - 2;
    memcpy(szTemp, pszPath, cch * sizeof(WCHAR));
    szTemp[cch] = '\\';
    szTemp[cch + 1] = 0;
  } else {
    szTemp[0] = '\\';
    szTemp[1] = 0;
  }
  if (pszName) {
    if (pszName[0] == '\\') ++pszName;
    AppendTextCut(szTemp, MAX_PATH, pszName);
  }
  CopyTextCut(pszOut, MAX_PATH, szTemp);
  return pszOut;
}

LPWSTR GetAgentDirectory(LPWSTR pszOut) {
  WCHAR szModule[MAX_PATH];
  DWORD cch = GetModuleFileNameW(NULL, szModule, MAX_PATH);
  if (cch >= MAX_PATH) cch = MAX_PATH - 1;
  szModule[cch] = 0;
  return GetPathDirectory(szModule, pszOut, NULL);
}

BOOL LoadAppDatabase(void) {
  g_pTemplatesRoot = LoadTree(g_szTemplatesPath, TEXT("Win32 templates tree"), &g_pTemplatesRoot, FALSE);
  if (!g_pTemplatesRoot) {
    Node* pRoot = NodeCreate();
    if (pRoot) {
      NodeInit(pRoot);
      pRoot->pszName = StringDuplicate(g_szTemplatesPath, -1);
      pRoot->fAnyName = IsRootMarker(pRoot);
      g_pTemplatesRoot = pRoot;
    }
  }
  g_pApplicationsRoot = LoadTree(g_szApplicationsPattern, TEXT("Win32 applications tree"), &g_pTemplatesRoot, FALSE);
  return g_pApplicationsRoot != NULL;
}

void ReportMissingDatabase(HWND hwnd) {
  MessageBoxW(NULL, TEXT("Application database not found. Please contact to your dealer."), AGENT_CLASS_NAME,
              MB_SETFOREGROUND | MB_ICONERROR);
  PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

BOOL IsAgentWindow(HWND hwnd) {
  DWORD dwProcessId = 0;
  if (!hwnd || !GetWindowThreadProcessId(hwnd, &dwProcessId)) return FALSE;
  return dwProcessId == GetCurrentProcessId();
}

void LoadBookmarks(void) {
  // A save cut short by a power loss may have left BookMark.bmx missing with its bookmarks in
  // the copies beside it: they are put back first.
  WCHAR szLoad[MAX_PATH];
  if (!RecoverTreeFile(g_szBookmarksPath, szLoad)) memcpy(szLoad, g_szBookmarksPath, sizeof szLoad);
  g_pBookmarksRoot = LoadTree(szLoad, TEXT("Win32 bookmarks tree"), NULL, TRUE);
  if (!g_pBookmarksRoot) g_pBookmarksRoot = NodeCreateExtended(TEXT("Win32 bookmarks tree"));
}

// Ends every dialog and message box the worker shows (the "#32770" windows of its thread) as the
// user would by tapping a button: the naming dialog as "&No" (IDCANCEL); a message box by its
// Cancel or No button, or, when it only informs, by OK (a message box's buttons have the
// identifiers of the answers they give).
static void EndWorkerDialogs(void) {
  if (!g_dwWorkerThreadId) return;
  for (HWND w = GetWindow(NULL, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (GetWindowThreadProcessId(w, NULL) != g_dwWorkerThreadId) continue;
    WCHAR szClass[8];
    szClass[0] = 0;
    GetClassNameW(w, szClass, 8);
    if (wcscmp(szClass, TEXT("#32770")) != 0) continue;
    int nId = IDCANCEL;
    if (!GetDlgItem(w, IDC_BOOKMARKNAME) && !GetDlgItem(w, IDCANCEL)) {
      if (GetDlgItem(w, IDNO)) nId = IDNO;
      else if (GetDlgItem(w, IDOK)) nId = IDOK;
    }
    PostMessageW(w, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), (LPARAM)GetDlgItem(w, nId));
  }
}

// Waits until the worker thread has ended, at most AGENT_CLOSE_WAIT_MS; FALSE when it has not.
// A worker that is running a request finishes it and suspends itself; it is then resumed again,
// sees g_fWorkerRun cleared and ends. Meanwhile it is told to give up: every wait of the
// interpreter ends as soon as g_fScriptError is set (set again on every pass because a restore
// clears it when it starts), and its dialogs and message boxes are ended, so the agent sits out
// neither a wait for a window nor a question that are no longer wanted.
static BOOL WaitForWorkerEnd(void) {
  if (!g_hWorkerThread) return TRUE;
  DWORD dwStart = GetTickCount();
  for (;;) {
    g_fScriptError = 1;
    EndWorkerDialogs();
    // Messages that the worker sends to this thread meanwhile (activation changes of its dialog)
    // are answered here, so the worker never waits for a thread that waits for it.
    MSG msg;
    PeekMessageW(&msg, NULL, 0, 0, PM_NOREMOVE);
    if (WaitForSingleObject(g_hWorkerThread, 50) != WAIT_TIMEOUT) return TRUE;
    ResumeThread(g_hWorkerThread);
    if (GetTickCount() - dwStart >= AGENT_CLOSE_WAIT_MS) return FALSE;
  }
}

void CloseAgent(HWND hwnd) {
  g_fWorkerRun = 0;
  ResumeThread(g_hWorkerThread);
  BOOL fEnded = WaitForWorkerEnd();
  UnhookAllWindows();
  Shell_NotifyIcon(NIM_DELETE, &g_nidTray);
  if (fEnded) {
    // A deletion question still open (the user may already have answered it: a box opened over
    // it, such as About, holds its frame until that box ends) returns as the loops unwind after
    // this window is gone. It keeps the bookmarks to carry out its answer and frees them itself.
    if (g_fDeleteQuestionOpen)
      g_fBookmarksLeftToQuestion = 1;
    else if (g_pBookmarksRoot)
      NodeFree(g_pBookmarksRoot);
    if (g_pApplicationsRoot) NodeFree(g_pApplicationsRoot);
    if (g_pTemplatesRoot) NodeFree(g_pTemplatesRoot);
  }
  // A worker still running keeps the trees (it may read them until the process ends), but
  // nothing of the window thread reaches them any more.
  g_pBookmarksRoot = NULL;
  g_pApplicationsRoot = NULL;
  g_pTemplatesRoot = NULL;
  DestroyWindow(hwnd);
}

// WM_CREATE: forms the database paths beside the executable and loads the trees.
static void OnCreate(HWND hwnd) {
  HCURSOR hPrevious = SetCursor(LoadCursorW(NULL, IDC_WAIT));
  BuildDataPath(g_szApplicationsPattern, g_szAgentDir, g_szApplicationsPattern);
  BuildDataPath(g_szTemplatesPath, g_szAgentDir, g_szTemplatesPath);
  BuildDataPath(g_szBookmarksPath, g_szAgentDir, g_szBookmarksPath);
  if (LoadAppDatabase()) {
    LoadBookmarks();
    SetCursor(hPrevious);
  } else {
    SetCursor(hPrevious);
    ReportMissingDatabase(hwnd);
  }
}

LRESULT CALLBACK AgentWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE:
      OnCreate(hwnd);
      return 1;
    case WM_CLOSE:
      CloseAgent(hwnd);
      return 1;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 1;
    case WM_TRAYNOTIFY:
      if (lParam == WM_LBUTTONDOWN && !g_fMenuOpen) ShowTrayMenu(hwnd);
      return 1;
  }
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

// Puts the globals back to their values at load: one host process may run the agent many times
// (every boot of the emulated device), and the path buffers must start from their bare names.
static void ResetAgentGlobals(void) {
  g_hAgentWnd = NULL;
  g_hWorkerThread = NULL;
  g_dwWorkerThreadId = 0;
  g_hSaveTarget = NULL;
  g_dwSaveTargetProcess = 0;
  g_szAgentDir[0] = 0;
  CopyTextCut(g_szTemplatesPath, MAX_PATH, s_szTemplatesFile);
  CopyTextCut(g_szApplicationsPattern, MAX_PATH, s_szApplicationsFile);
  CopyTextCut(g_szBookmarksPath, MAX_PATH, s_szBookmarksFile);
  g_pTemplatesRoot = NULL;
  g_pApplicationsRoot = NULL;
  g_pBookmarksRoot = NULL;
  g_fWorkerRun = 0;
  g_nRestoreIndex = 0;
  memset(&g_nidTray, 0, sizeof g_nidTray);
  ForgetHookEntries();  // entries of an agent a power cut ended name windows of the old boot
  ForgetNotifyEvent();  // and its event handle an object of the old boot
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int) {
  if (FindWindowW(AGENT_CLASS_NAME, NULL)) return 1;
  ResetAgentGlobals();

  WNDCLASSW wc;
  memset(&wc, 0, sizeof wc);
  wc.style = 0;
  wc.lpfnWndProc = AgentWndProc;
  wc.hInstance = hInstance;
  wc.hIcon = LoadIconW(hInstance, MAKEINTRESOURCEW(IDI_AGENT));
  wc.hCursor = NULL;
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  wc.lpszClassName = AGENT_CLASS_NAME;
  if (!RegisterClassW(&wc)) return 0;

  g_hInstance = hInstance;
  GetAgentDirectory(g_szAgentDir);

  HWND hwnd = CreateWindowExW(0, AGENT_CLASS_NAME, AGENT_WINDOW_TITLE, WS_BORDER, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, NULL, NULL, hInstance, NULL);
  if (!hwnd) return 0;
  g_hAgentWnd = hwnd;
  ShowWindow(hwnd, SW_HIDE);
  UpdateWindow(hwnd);

  g_fSaveRequest = 1;
  g_fMenuOpen = 0;
  g_fDeleteQuestionOpen = 0;
  g_fBookmarksLeftToQuestion = 0;
  SetWorkerBusy(0);
  g_nRequestsStarted = g_nWorkerRequests;  // a worker of an earlier run may have been cut short

  g_nidTray.cbSize = sizeof g_nidTray;
  g_nidTray.hWnd = hwnd;
  g_nidTray.uID = IDI_AGENT;
  g_nidTray.uFlags = NIF_MESSAGE | NIF_ICON;
  g_nidTray.uCallbackMessage = WM_TRAYNOTIFY;
  g_nidTray.hIcon = (HICON)LoadImageW(hInstance, MAKEINTRESOURCEW(IDI_AGENT), IMAGE_ICON, 16, 16, 0);
  Shell_NotifyIcon(NIM_ADD, &g_nidTray);

  g_fWorkerRun = 1;
  g_hWorkerThread = CreateThread(NULL, 0, WorkerThreadProc, NULL, CREATE_SUSPENDED, &g_dwWorkerThreadId);

  MSG msg;
  memset(&msg, 0, sizeof msg);
  while (GetMessageW(&msg, NULL, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return (int)msg.wParam;
}
