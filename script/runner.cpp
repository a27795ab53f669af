// The script runner: statement execution with phases, conditions and destinations, scripts with
// jumps, the restore walk, the collection of values while saving, closing of node windows, and
// the control statements ("WM_GOTOACTION", "WM_APPLYCOMMAND", "WM_APPLYDATA", "WM_PAUSE",
// "WM_WAIT_IDLE", "WM_CLOSEWINDOW").
#include "interp.h"

// ---- Statement text buffers ---------------------------------------------------------------------

// Each statement that produced a text keeps its own buffer here, keyed by the statement's
// address, so the text outlives the execution (a destination may keep its address). The buffer
// goes with its statement (StatementFreeList), so trees loaded and freed again and again leave
// nothing behind.
typedef struct StatementTextEntry {
  const Statement* pStatement;         // owner
  WCHAR szText[STATEMENT_TEXT_CCH];    // the text
  struct StatementTextEntry* pNext;    // next entry of the bucket
} StatementTextEntry;

#define STATEMENT_TEXT_BUCKETS 64
static StatementTextEntry* s_apTextBuckets[STATEMENT_TEXT_BUCKETS];

static size_t TextBucket(const Statement* pStatement) {
  return ((size_t)pStatement / sizeof(void*)) % STATEMENT_TEXT_BUCKETS;
}

// Frees an entry. A variable that still holds an address inside its text gets 0, so that it
// never reads freed memory (the variables live as long as the agent, the texts do not).
static void FreeTextEntry(StatementTextEntry* e) {
  LONG_PTR lStart = (LONG_PTR)e->szText, lEnd = (LONG_PTR)(e->szText + STATEMENT_TEXT_CCH);
  for (LONG_PTR& v : g_aVariables)
    if (v >= lStart && v < lEnd) v = 0;
  LocalFree(e);
}

void StatementTextRelease(const Statement* pStatement) {
  for (StatementTextEntry** pp = &s_apTextBuckets[TextBucket(pStatement)]; *pp;
       pp = &(*pp)->pNext) {
    if ((*pp)->pStatement != pStatement) continue;
    StatementTextEntry* e = *pp;
    *pp = e->pNext;
    FreeTextEntry(e);
    return;
  }
}

LPWSTR StatementText(const Statement* pStatement) {
  size_t nBucket = TextBucket(pStatement);
  for (StatementTextEntry* e = s_apTextBuckets[nBucket]; e; e = e->pNext)
    if (e->pStatement == pStatement) return e->szText;
  StatementTextEntry* e = (StatementTextEntry*)LocalAlloc(LPTR, sizeof(StatementTextEntry));
  if (!e) return NULL;
  e->pStatement = pStatement;
  e->pNext = s_apTextBuckets[nBucket];
  s_apTextBuckets[nBucket] = e;
  return e->szText;
}

int StatementTextCount(void) {
  int n = 0;
  for (int i = 0; i < STATEMENT_TEXT_BUCKETS; i++)
    for (StatementTextEntry* e = s_apTextBuckets[i]; e; e = e->pNext) n++;
  return n;
}

// ---- Statements ----------------------------------------------------------------------------------

static int s_nNesting = 0;  // "WM_APPLYCOMMAND" levels now running or collecting

int StatementExec(Statement* pStatement, Node* pNode, Node* pRoot, Node* pBookmark, int nPhase) {
  if (!pStatement) return 0;
  if (pStatement->nPhase != nPhase && pStatement->uMsg != WM_APPLYCOMMAND) return 0;
  if (pStatement->fCondition && pStatement->pDest) {
    LONG_PTR lCondition = OperandEval(pStatement->pDest, pNode, pRoot, pBookmark);
    if (g_fScriptError || lCondition == 0) return 0;
  }
  ScriptContext c;
  c.pStatement = pStatement;
  c.pNode = pNode;
  c.pRoot = pRoot;
  c.pBookmark = pBookmark;
  c.nPhase = nPhase;
  c.nStatus = 1;
  // The handler writes its text into a buffer of this run; the statement's own buffer takes it
  // only when the handler is done. Its operands may read the statement's earlier text (a
  // variable keeps that buffer's address), so the buffer must not be emptied while they do.
  WCHAR szWork[STATEMENT_TEXT_CCH];
  LPWSTR pszOwn = StatementText(pStatement);
  if (pszOwn) {
    memset(szWork, 0, sizeof(szWork));
    c.pszText = szWork;
    StatementDispatch(&c);
    memcpy(pszOwn, szWork, sizeof(szWork));
    if (pStatement->lResult == (LONG_PTR)szWork) pStatement->lResult = (LONG_PTR)pszOwn;
  } else {
    c.nStatus = 0;  // no memory for the text buffer
  }
  if (c.nStatus == 0 && nPhase == PHASE_RESTORE) g_fScriptError = 1;
  if (g_fScriptError) return 0;
  if (pStatement->pDest && c.nStatus != 0 && !pStatement->fCondition)
    OperandAssign(pStatement->pDest, pNode, pRoot, pBookmark, pStatement->lResult);
  return c.nStatus;
}

BOOL ScriptRun(Node* pNode, Node* pRoot, Node* pBookmark, int nCount, int nPhase) {
  if (!pNode) return !g_fScriptError;
  if (nPhase == PHASE_RESTORE && pNode->dwCloseFlags) {
    RefreshBindings(pRoot);
    CloseNodeWindows(pNode, pRoot, FALSE, FALSE, FALSE, NULL);
    if (g_fScriptError) return FALSE;
  }
  int i = 0;
  for (Statement* s = pNode->pScript; s;) {
    int r = StatementExec(s, pNode, pRoot, pBookmark, nPhase);
    if (g_fScriptError) return FALSE;
    if (r < 0) return TRUE;  // a negative advance ends the script
    if (r == 0) r = 1;
    for (int k = 0; k < r && s; k++, i++) s = s->pNext;
    if (nCount != 0 && i >= nCount) return TRUE;
  }
  return TRUE;
}

// ---- Waits ---------------------------------------------------------------------------------------

BOOL WaitRefreshed(ScriptContext* c, Node* pTarget, WaitTest pfnTest) {
  for (int i = 0; i < SCRIPT_WAIT_TRIES; i++) {
    if (g_fScriptError) return FALSE;
    RefreshBindings(c->pRoot);
    if (g_fScriptError) return FALSE;
    if (pfnTest(c, pTarget)) return TRUE;
  }
  g_fScriptError = 1;
  return FALSE;
}

BOOL IsNodeBound(ScriptContext*, Node* pTarget) { return pTarget->hwnd != NULL; }

// ---- The restore walk ------------------------------------------------------------------------------

BOOL RestoreWalk(Node* pBookmark, Node* pApp, Node* pRoot) {
  if (g_fScriptError || !pApp || !pRoot || !pBookmark) return FALSE;
  ScriptRun(pApp, pRoot, pBookmark, 0, PHASE_RESTORE);
  if (g_fScriptError) return FALSE;
  if (pBookmark->fHasValue) {
    ScriptContext c;
    memset(&c, 0, sizeof(c));
    c.pRoot = pRoot;
    if (WaitRefreshed(&c, pApp, IsNodeBound)) {
      LONG_PTR lValue = pBookmark->lValue;
      TransferControlState(pApp, &lValue, FALSE);
    }
  }
  for (Node* pChild = pBookmark->pChild; pChild; pChild = pChild->pNext) {
    if (pChild->nOrdinal < 0) continue;
    Node* pAppChild = NodeFindByOrdinal(pApp, pChild->nOrdinal + 1);
    if (!pAppChild) continue;
    RestoreWalk(pChild, pAppChild, pRoot);
    if (g_fScriptError) return FALSE;
  }
  return TRUE;
}

// ---- Collecting values while saving ----------------------------------------------------------------

// Appends one value to the bookmark's pValues; the array stays as it was when it cannot grow.
static void AppendValue(Node* pBookmark, LONG lValue) {
  LONG nCount = pBookmark->pValues[0];
  LONG* pGrown = (LONG*)HeapReAlloc(GetProcessHeap(), 0, pBookmark->pValues,
                                    sizeof(LONG) * (size_t)(nCount + 2));
  if (!pGrown) return;
  pGrown[nCount + 1] = lValue;
  pGrown[0] = nCount + 1;
  pBookmark->pValues = pGrown;
}

static void CollectScript(Node* pBookmark, Node* pNode, LONG_PTR nCount);

static void CollectStatement(Statement* s, Node* pNode, Node* pBookmark) {
  if (s->uMsg == WM_APPLYDATA) {
    Node* pTarget = s->pArg1 ? ResolveNodeOperand(s->pArg1, pNode) : pNode;
    if (!pTarget || !pTarget->hwnd) return;
    LONG_PTR lValue = 0;
    TransferControlState(pTarget, &lValue, TRUE);
    if (s->pArg2) lValue = OperandEval(s->pArg2, pNode, NULL, pBookmark);
    AppendValue(pBookmark, (LONG)lValue);
  } else if (s->uMsg == WM_APPLYCOMMAND) {
    Node* pTarget = s->pArg1 ? ResolveNodeOperand(s->pArg1, pNode) : pNode;
    if (!pTarget || s_nNesting >= SCRIPT_NEST_MAX) return;
    LONG_PTR nCount = OperandEval(s->pArg2, pNode, NULL, pBookmark);
    s_nNesting++;
    CollectScript(pBookmark, pTarget, nCount);
    s_nNesting--;
  }
}

static void CollectScript(Node* pBookmark, Node* pNode, LONG_PTR nCount) {
  LONG_PTR i = 0;
  for (Statement* s = pNode->pScript; s; s = s->pNext) {
    CollectStatement(s, pNode, pBookmark);
    i++;
    if (nCount != 0 && i >= nCount) break;
  }
}

LONG CollectValues(Node* pBookmark, Node* pApp) {
  if (!pBookmark || !pApp || !pApp->pScript) return 0;
  LONG* pValues = (LONG*)HeapAlloc(GetProcessHeap(), 0, sizeof(LONG));
  if (!pValues) return 0;
  pValues[0] = 0;
  if (pBookmark->pValues) HeapFree(GetProcessHeap(), 0, pBookmark->pValues);
  pBookmark->pValues = pValues;
  CollectScript(pBookmark, pApp, 0);
  return pBookmark->pValues[0];
}

// ---- Closing windows ---------------------------------------------------------------------------------

static BOOL IsClosed(ScriptContext*, Node* pTarget) {
  return !pTarget->hwnd || !IsWindow(pTarget->hwnd);
}

void CloseNodeWindows(Node* pNode, Node* pRoot, BOOL fRecurse, BOOL fDeeper, BOOL fOnlyFlagged,
                      LPCWSTR pszClass) {
  if (!pNode) return;
  if (fRecurse)
    for (Node* pChild = pNode->pChild; pChild; pChild = pChild->pNext)
      CloseNodeWindows(pChild, pRoot, fDeeper, fDeeper, fOnlyFlagged, pszClass);
  HWND hwnd = pNode->hwnd;
  if (!hwnd || !IsWindow(hwnd)) return;
  if (fOnlyFlagged && pNode->dwCloseFlags == 0) return;
  if (pszClass && (!pNode->pszName || _wcsicmp(pNode->pszName, pszClass) != 0)) return;
  BOOL fGiveBack = hwnd == GetForegroundWindow() && pNode->pParent && pNode->pParent->hwnd;
  // DestroyWindow of another program's window is carried out by that program's thread: it is
  // asked only of a program that has just answered, so that one that stopped answering ends the
  // script (the exchange sets g_fScriptError) instead of holding it.
  if (pNode->dwCloseFlags & CLOSE_WINDOW) {
    ExchangeMessage(hwnd, WM_CLOSE, 0, 0, NULL);
    if (g_fScriptError) return;
    Sleep(100);
    if (IsWindow(hwnd) && ExchangeMessage(hwnd, WM_NULL, 0, 0, NULL)) DestroyWindow(hwnd);
    if (g_fScriptError) return;
    Sleep(100);
  } else if (pNode->dwCloseFlags & CLOSE_DIALOG) {
    if (IsDialogClass(pNode))
      EndDialog(hwnd, IDOK);
    else if (ExchangeMessage(hwnd, WM_NULL, 0, 0, NULL))
      DestroyWindow(hwnd);
    if (g_fScriptError) return;
    Sleep(100);
  }
  if (fGiveBack) SetForegroundWindow(pNode->pParent->hwnd);
  if (pRoot) {
    ScriptContext c;
    memset(&c, 0, sizeof(c));
    c.pRoot = pRoot;
    WaitRefreshed(&c, pNode, IsClosed);
  }
}

// ---- Control statements --------------------------------------------------------------------------------

void ExecGotoAction(ScriptContext* c) {
  LONG_PTR n;
  if (!ArgEval(c, c->pStatement->pArg2, &n)) return;
  c->nStatus = (int)n;
}

void ExecApplyCommand(ScriptContext* c) {
  Statement* s = c->pStatement;
  Node* pTarget = ArgNodeOrSelf(c, s->pArg1);
  if (!pTarget) return;
  LONG_PTR nCount;
  if (!ArgEval(c, s->pArg2, &nCount)) return;
  if (s_nNesting >= SCRIPT_NEST_MAX) {
    c->nStatus = 0;  // a script that keeps calling itself
    return;
  }
  s_nNesting++;
  ScriptRun(pTarget, c->pRoot, c->pBookmark, (int)nCount, c->nPhase);
  s_nNesting--;
}

// The target of "WM_APPLYDATA" is ready: bound, and its parent (when it has one) bound too.
static BOOL IsReadyForData(ScriptContext*, Node* pTarget) {
  return pTarget->hwnd && (!pTarget->pParent || pTarget->pParent->hwnd);
}

void ExecApplyData(ScriptContext* c) {
  Statement* s = c->pStatement;
  Node* pTarget = ArgNodeOrSelf(c, s->pArg1);
  if (!pTarget) return;  // a path that leads nowhere: nothing to write into
  if (!WaitRefreshed(c, pTarget, IsReadyForData)) return;
  LONG_PTR lValue = c->pBookmark ? c->pBookmark->lValue : 0;
  if (s->pArg2 && !ArgEval(c, s->pArg2, &lValue)) return;
  LONG_PTR k;
  if (!ArgEval(c, s->pArg3, &k)) return;
  const LONG* pValues = c->pBookmark ? c->pBookmark->pValues : NULL;
  if (k > 0 && pValues && pValues[0] >= k) {
    lValue = pValues[k];
    s->lResult = lValue;
  }
  TransferControlState(pTarget, &lValue, FALSE);
}

void ExecPause(ScriptContext* c) {
  LONG_PTR ms;
  if (!ArgEval(c, c->pStatement->pArg2, &ms)) return;
  if (ms > 0) Sleep((DWORD)ms);
}

// Waits while the first top-level window is a visible "static" window (a splash screen), at most
// SCRIPT_IDLE_TRIES pauses of 100 ms; a splash still showing then is no error.
void ExecWaitIdle(ScriptContext*) {
  HWND hwnd = GetWindow(NULL, GW_CHILD);
  if (!hwnd) return;
  WCHAR szClass[100];
  if (!GetClassNameW(hwnd, szClass, 100) || wcscmp(szClass, TEXT("static")) != 0) return;
  for (int i = 0; i < SCRIPT_IDLE_TRIES && !g_fScriptError && IsWindowVisible(hwnd); i++)
    Sleep(100);
}

void ExecCloseWindow(ScriptContext* c) {
  Statement* s = c->pStatement;
  Node* pTarget = ArgNodeOrSelf(c, s->pArg1);
  LONG_PTR lFlags, lClass;
  if (!ArgEval(c, s->pArg2, &lFlags)) return;
  if (!ArgEval(c, s->pArg3, &lClass)) return;
  if (!pTarget) return;
  RefreshBindings(c->pRoot);
  if (g_fScriptError) return;
  BYTE f = (BYTE)lFlags;
  CloseNodeWindows(pTarget, c->pRoot, f & 1, (f >> 1) & 1, (f >> 2) & 1, (LPCWSTR)lClass);
}

// ---- Dispatch ----------------------------------------------------------------------------------------

void StatementDispatch(ScriptContext* c) {
  switch (c->pStatement->uMsg) {
    case WM_GOTOACTION: ExecGotoAction(c); break;
    case WM_APPLYCOMMAND: ExecApplyCommand(c); break;
    case WM_APPLYDATA: ExecApplyData(c); break;
    case WM_PAUSE: ExecPause(c); break;
    case WM_WAIT_IDLE: ExecWaitIdle(c); break;
    case WM_CLOSEWINDOW: ExecCloseWindow(c); break;
    case LVM_SETITEMW: ExecListSetItem(c); break;
    case LVM_FINDITEMW: ExecListFindItem(c); break;
    case LVM_GETFOCUSEDITEM: ExecListGetFocusedItem(c); break;
    case WM_SETOBSID: ExecSetObsId(c); break;
    case WM_GETOBSID: ExecGetObsId(c); break;
    case TVM_SETFOCUSEDITEM: ExecTreeSetFocusedItem(c); break;
    case TVM_GETFOCUSEDITEM: ExecTreeGetFocusedItem(c); break;
    case WM_SAVE_ACTIVEDESKTOP: ExecSaveActiveDesktop(c); break;
    case WM_RESTORE_ACTIVEDESKTOP: ExecRestoreActiveDesktop(c); break;
    case WM_GETMRUREGISTRYTEXT: ExecGetMruRegistryText(c); break;
    case WM_EXECUTE:
    case WM_CALL: ExecExecute(c); break;
    case WM_MYACTIVATE: ExecMyActivate(c); break;
    case WM_MYSETFOCUS: ExecMySetFocus(c); break;
    case WM_VISIBLE: ExecVisible(c); break;
    case WM_SETFOCUSBYIDANDCLASS: ExecSetFocusByIdAndClass(c); break;
    case WM_GETIDFIRSTVISIBLEFLOATCHILD: ExecGetIdFirstVisibleFloatChild(c); break;
    case WM_ERASE_STRING: ExecEraseString(c); break;
    case WM_NULL_STRING: ExecNullString(c); break;
    case WM_SETTEXT: ExecSetText(c); break;
    case WM_GETTEXT: ExecGetText(c); break;
    case WM_NOTIFY: ExecNotify(c); break;
    case WM_COMMAND:
    case WM_COMMANDWAIT: ExecCommand(c); break;
    case CB_SELECTSTRING: ExecComboSelectString(c); break;
    case TB_CHECKBUTTON: ExecToolbarCheckButton(c); break;
    case TB_ISBUTTONCHECKED: ExecToolbarIsButtonChecked(c); break;
    case TB_GETBUTTONTEXTW: ExecToolbarGetButtonText(c); break;
    case WM_GETIDFROMRANGE: ExecGetIdFromRange(c); break;
    case WM_WAIT_NOTIFY_MESSAGE: ExecWaitNotifyMessage(c); break;
    case BM_CLICK: ExecButtonClick(c); break;
    default: ExecPlainSend(c); break;
  }
}
