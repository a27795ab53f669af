// Program, window and text statements: starting or calling the application, bringing a window to
// the front, giving a control the focus, visibility, the identifier of a floating window's
// parent, and cutting or emptying texts.
#include "interp.h"

// A wait on the started process. Without a handle (a start the shell reported without one)
// there is nothing to wait on: the time passes as a pause and the process counts as running.
// The wait goes in steps of at most 100 ms and ends early when the error flag is set (the agent
// told the worker to stop), like every other wait of the interpreter.
static DWORD WaitStarted(HANDLE hProcess, DWORD dwMs) {
  const DWORD kStepMs = 100;
  for (;;) {
    DWORD dwStep = dwMs < kStepMs ? dwMs : kStepMs;
    if (hProcess) {
      DWORD dwResult = WaitForSingleObject(hProcess, dwStep);
      if (dwResult != WAIT_TIMEOUT) return dwResult;
    } else {
      Sleep(dwStep);
    }
    dwMs -= dwStep;
    if (dwMs == 0 || g_fScriptError) return WAIT_TIMEOUT;
  }
}

// The poll after a start: waits 100 ms at a time for the process until the foreground window
// has the class, the process ends, the error flag is set, or SCRIPT_IDLE_TRIES polls (10 s) pass.
static void PollForClass(HANDLE hProcess, LPCWSTR pszClass) {
  WCHAR szClass[100];
  for (int i = 0; i < SCRIPT_IDLE_TRIES && !g_fScriptError; i++) {
    HWND hwnd = GetForegroundWindow();
    if (hwnd && GetClassNameW(hwnd, szClass, 100) && pszClass && _wcsicmp(szClass, pszClass) == 0)
      return;
    if (WaitStarted(hProcess, 100) != WAIT_TIMEOUT) return;
  }
}

// Starts the program (or opens the document through the shell); FALSE when nothing was started.
static BOOL StartProgram(LPCWSTR pszProgram, LPCWSTR pszCommand, HANDLE* phProcess,
                         DWORD* pdwProcessId) {
  if (pszProgram && pszProgram[0]) {
    PROCESS_INFORMATION pi;
    memset(&pi, 0, sizeof(pi));
    if (!CreateProcessW(pszProgram, (LPWSTR)pszCommand, NULL, NULL, FALSE, 0, NULL, NULL, NULL,
                        &pi))
      return FALSE;
    CloseHandle(pi.hThread);
    *phProcess = pi.hProcess;
    *pdwProcessId = pi.dwProcessId;
    return TRUE;
  }
  if (!pszCommand) return FALSE;
  SHELLEXECUTEINFOW info;
  memset(&info, 0, sizeof(info));
  info.cbSize = sizeof(info);
  // The process handle is asked for, so that the wait below has something to wait on; a start
  // that succeeds without one (the shell started no process of its own) is still a start.
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = TEXT("open");
  info.lpFile = pszCommand;
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) return FALSE;
  *phProcess = info.hProcess;
  *pdwProcessId = (DWORD)(ULONG_PTR)info.hProcess;  // a process handle is its identifier
  return TRUE;
}

// Binds the root to the window in front after a start, and to its process.
static void BindRootToFront(Node* pRoot) {
  HWND hwnd = ResolveExploreWindow(pRoot, GetForegroundTopWindow());
  DWORD dwProcessId = 0;
  if (hwnd) GetWindowThreadProcessId(hwnd, &dwProcessId);
  if (pRoot) {
    pRoot->hwnd = hwnd;
    pRoot->dwProcessId = dwProcessId;
  }
}

void ExecExecute(ScriptContext* c) {
  Statement* s = c->pStatement;
  LONG_PTR lProgram, lCommand;
  if (!ArgEval(c, s->pArg2, &lProgram) || !ArgEval(c, s->pArg3, &lCommand)) return;
  s->lResult = 0;
  DWORD dwTimeout = 1000;
  Node* pClassNode = NULL;
  HWND hwndFound = NULL;
  if (s->pArg1 && s->pArg1->nKind == OPERAND_NODEREF) {
    pClassNode = ResolveNodeOperand(s->pArg1, c->pNode);
    if (pClassNode && pClassNode->pszName) hwndFound = FindWindowW(pClassNode->pszName, NULL);
    if (hwndFound) dwTimeout = 10000;
  } else if (s->pArg1 && s->pArg1->nKind == OPERAND_IMMEDIATE) {
    dwTimeout = (DWORD)s->pArg1->nValue;
  }
  if (s->uMsg == WM_CALL && hwndFound) {
    SetForegroundWindow(hwndFound);
    if (c->pRoot) {
      DWORD dwProcessId = 0;
      GetWindowThreadProcessId(hwndFound, &dwProcessId);
      c->pRoot->hwnd = hwndFound;
      c->pRoot->dwProcessId = dwProcessId;
    }
    s->lResult = 1;
    return;
  }
  HANDLE hProcess = NULL;
  DWORD dwProcessId = 0;
  if (!StartProgram((LPCWSTR)lProgram, (LPCWSTR)lCommand, &hProcess, &dwProcessId)) return;
  if (c->pRoot) c->pRoot->dwProcessId = dwProcessId;
  FollowProgramStart(c, hProcess, dwTimeout, pClassNode, hwndFound);
  if (hProcess) CloseHandle(hProcess);
}

void FollowProgramStart(ScriptContext* c, HANDLE hProcess, DWORD dwTimeout, Node* pClassNode,
                        HWND hwndFound) {
  Statement* s = c->pStatement;
  if (WaitStarted(hProcess, dwTimeout) == WAIT_OBJECT_0) {
    s->lResult = 1;
  } else if (pClassNode) {
    if (!hwndFound)
      PollForClass(hProcess, pClassNode->pszName);
    else if (hProcess)
      g_fScriptError = 1;  // the program did not end although its window was open already
  }
  BindRootToFront(c->pRoot);
  Sleep(100);
}

void ExecMyActivate(ScriptContext* c) {
  LONG_PTR w;
  if (!ArgEval(c, c->pStatement->pArg1, &w)) return;
  HWND hwnd = (HWND)w;
  SetForegroundWindow(hwnd);
  if (IsWindow(hwnd) && !IsWindowEnabled(hwnd)) EnableWindow(hwnd, TRUE);
}

void ExecMySetFocus(ScriptContext* c) {
  Statement* s = c->pStatement;
  LONG_PTR v, w;
  if (!ArgEval(c, s->pArg2, &v)) return;
  if (v) {
    Node* pNode = ArgNodeOrSelf(c, s->pArg1);
    if (!pNode || pNode->nCtrlId == 0) return;
  }
  if (s->pArg1) {
    if (!ArgEval(c, s->pArg1, &w)) return;
  } else {
    w = (LONG_PTR)c->pNode->hwnd;
  }
  SetRemoteFocus((HWND)w);
}

void ExecVisible(ScriptContext* c) {
  Statement* s = c->pStatement;
  Node* pNode = ArgNodeOrSelf(c, s->pArg1);
  s->lResult = 0;
  if (!pNode) return;
  RefreshBindings(c->pRoot);
  if (pNode->hwnd) s->lResult = IsWindow(pNode->hwnd) && IsWindowVisible(pNode->hwnd) ? 1 : 0;
}

static LPCWSTR s_pszFocusClass;  // class of the running "WM_SETFOCUSBYIDANDCLASS" (worker only)
static LONG_PTR s_lFocusId;      // its control identifier

static BOOL FocusFound(ScriptContext*, Node* pNode) {
  return FocusByIdAndClass(pNode, s_pszFocusClass, s_lFocusId);
}

void ExecSetFocusByIdAndClass(ScriptContext* c) {
  Statement* s = c->pStatement;
  Node* pNode = ArgNodeOrSelf(c, s->pArg1);
  if (!pNode) {
    c->nStatus = 0;
    return;
  }
  RefreshBindings(c->pRoot);
  LONG_PTR lClass, lId;
  if (!ArgEvalNoRoot(c, s->pArg2, &lClass) || !ArgEvalNoRoot(c, s->pArg3, &lId)) return;
  s_pszFocusClass = (LPCWSTR)lClass;
  s_lFocusId = lId;
  WaitRefreshed(c, pNode, FocusFound);
}

void ExecGetIdFirstVisibleFloatChild(ScriptContext* c) {
  Statement* s = c->pStatement;
  Node* pNode = ArgNodeOrSelf(c, s->pArg1);
  if (!pNode) {
    c->nStatus = 0;
    return;
  }
  LONG_PTR lParentClass, lClass;
  if (!ArgEvalNoRoot(c, s->pArg2, &lParentClass) || !ArgEvalNoRoot(c, s->pArg3, &lClass)) return;
  Node* pParent = FindFloatChild(pNode, (LPCWSTR)lParentClass, (LPCWSTR)lClass);
  if (!pParent) {
    c->nStatus = 0;
    return;
  }
  s->lResult = (LONG_PTR)pParent->nCtrlId;
}

// Position of the first character of psz that belongs to pszSet (the length when none does).
static size_t FindFirstOf(LPCWSTR psz, LPCWSTR pszSet) {
  size_t i = 0;
  for (; psz[i]; i++)
    if (wcschr(pszSet, psz[i])) break;
  return i;
}

void ExecEraseString(ScriptContext* c) {
  Statement* s = c->pStatement;
  LONG_PTR ls, lSet;
  if (!ArgEval(c, s->pArg1, &ls)) return;
  if (!ls) {
    c->nStatus = 0;
    return;
  }
  if (!ArgEval(c, s->pArg2, &lSet)) return;
  LPCWSTR psz = (LPCWSTR)ls;
  LPCWSTR pszSet = (LPCWSTR)lSet;
  size_t nAt = pszSet ? FindFirstOf(psz, pszSet) : wcslen(psz);
  if (pszSet && psz[nAt]) {
    LONG_PTR lFlags;
    if (!ArgEval(c, s->pArg3, &lFlags)) return;
    BYTE f = (BYTE)lFlags;
    if (f & 1) {
      int cch = nAt < STATEMENT_TEXT_CCH ? (int)nAt + 1 : STATEMENT_TEXT_CCH;
      CopyTextCut(c->pszText, cch, psz);
    } else if (f & 2) {
      CopyTextCut(c->pszText, STATEMENT_TEXT_CCH, psz + nAt + 1);
    } else {
      CopyTextCut(c->pszText, STATEMENT_TEXT_CCH, psz);
    }
  } else {
    CopyTextCut(c->pszText, STATEMENT_TEXT_CCH, psz);
  }
  if (!c->pszText[0]) {
    c->nStatus = 0;
    return;
  }
  SetTextResult(c);
}

void ExecNullString(ScriptContext* c) {
  LONG_PTR p;
  if (!ArgEval(c, c->pStatement->pArg1, &p)) return;
  c->pStatement->lResult = p;
  if (p) *(LPWSTR)p = 0;
}
