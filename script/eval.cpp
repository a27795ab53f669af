// Operand evaluation and assignment: immediates, variables, texts and node references with their
// selectors, node paths, and the bounded wait for a node's window.
#include "interp.h"

// Set when a wait for a node's window runs out, and read by ArgEval and ArgEvalNoRoot, which make
// handlers stop as long as it is set; each loop of WaitStarted and WaitNodeWindow also ends on it.
BYTE g_fScriptError = 0;

// The variable an index names; indices outside the table name the last variable.
static LONG_PTR* VariableAt(LONG_PTR nIndex) {
  // A negative index names the first variable, and an index at or past VARIABLE_COUNT names the
  // last: -3 gives slot 0, VARIABLE_COUNT + 2 gives slot VARIABLE_COUNT - 1.
  if (nIndex < 0) nIndex = 0;
  if (nIndex >= VARIABLE_COUNT) nIndex = VARIABLE_COUNT - 1;
  return &g_aVariables[nIndex];
}

static const NodePath* OperandPath(const Operand* pOperand) {
  return (const NodePath*)pOperand->pData;
}

Node* NodePathWalk(const NodePath* pPath, Node* pStart) {
  if (!pPath || !pStart) return NULL;
  // A negative step count means the start node itself and zero means no node. A larger count is
  // capped at NODEPATH_MAX_STEPS, and the walk stops with NULL at the first ordinal that finds
  // nothing.
  if (pPath->nSteps < 0) return pStart;
  if (pPath->nSteps == 0) return NULL;
  Node* p = pStart;
  int nSteps = pPath->nSteps < NODEPATH_MAX_STEPS ? pPath->nSteps : NODEPATH_MAX_STEPS;
  for (int i = 0; i < nSteps && p; i++) p = NodeFindByOrdinal(p, pPath->aSteps[i]);
  return p;
}

Node* ResolveNodeOperand(const Operand* pOperand, Node* pNode) {
  if (!pOperand || pOperand->nKind != OPERAND_NODEREF) return NULL;
  // A node reference without path data stands for the current node.
  if (!pOperand->pData) return pNode;
  return NodePathWalk(OperandPath(pOperand), pNode);
}

// One step down by the ordinal of a bookmark child. A negative ordinal names no child (the step
// would otherwise stay on the node or climb).
static Node* ChildByOrdinal(Node* pNode, const Node* pBookmarkChild) {
  if (!pNode || !pBookmarkChild || pBookmarkChild->nOrdinal < 0) return NULL;
  // The bookmark child's ordinal is shifted by one before the lookup, so a stored ordinal of 0
  // looks up ordinal 1.
  return NodeFindByOrdinal(pNode, pBookmarkChild->nOrdinal + 1);
}

Node* CorrespondingChild(Node* pNode, const Node* pBookmark) {
  if (!pBookmark) return NULL;
  return ChildByOrdinal(pNode, pBookmark->pChild);
}

Node* CorrespondingGrandchild(Node* pNode, const Node* pBookmark) {
  Node* pChild = CorrespondingChild(pNode, pBookmark);
  if (!pChild) return NULL;
  // pBookmark->pChild can be dereferenced here: CorrespondingChild returns NULL whenever it is
  // NULL.
  return ChildByOrdinal(pChild, pBookmark->pChild->pChild);
}

HWND WaitNodeWindow(Node* pTarget, Node* pRoot) {
  if (!pTarget) return NULL;
  // Without a root there is no refresh and no waiting. The recorded window, possibly NULL, is
  // returned and the flag stays clear.
  if (!pRoot) return pTarget->hwnd;
  // Each try refreshes the bindings from the root; the flag is checked again after the refresh
  // because the refresh can set it. After SCRIPT_WAIT_TRIES tries without a window the flag is
  // set, so the calling statement's ArgEval fails.
  for (int i = 0; i < SCRIPT_WAIT_TRIES; i++) {
    if (g_fScriptError) return NULL;
    RefreshBindings(pRoot);
    if (g_fScriptError) return NULL;
    if (pTarget->hwnd) return pTarget->hwnd;
  }
  g_fScriptError = 1;
  return NULL;
}

HWND WaitBoundWindow(const NodePath* pPath, Node* pStart, Node* pRoot) {
  Node* pTarget = NodePathWalk(pPath, pStart);
  if (!pTarget) return NULL;
  return WaitNodeWindow(pTarget, pRoot);
}

// The bookmark node a selector with a path reads or writes: the path walked from the bookmark.
static Node* BookmarkTarget(const Operand* pOperand, Node* pBookmark) {
  if (!pBookmark) return NULL;
  if (!pOperand->pData) return pBookmark;
  return NodePathWalk(OperandPath(pOperand), pBookmark);
}

static LONG_PTR SlotValue(const Node* pTarget, int nSlot) {
  if (!pTarget || nSlot < 0 || nSlot >= NODE_SLOT_COUNT) return 0;
  return pTarget->aSlots[nSlot];
}

// Value of a node reference, before "!" is applied.
static LONG_PTR EvalNodeRef(const Operand* pOperand, Node* pNode, Node* pRoot, Node* pBookmark) {
  const NodePath* pPath = OperandPath(pOperand);
  BOOL fPath = pPath != NULL;
  switch (pOperand->nValue) {
    case SELECTOR_P:
      // A path is walked from the current node. Called through ArgEvalNoRoot, pRoot is NULL and
      // the recorded window is read without waiting.
      return (LONG_PTR)(fPath ? WaitBoundWindow(pPath, pNode, pRoot) : WaitNodeWindow(pNode, pRoot));
    case SELECTOR_T: {
      Node* pTarget = BookmarkTarget(pOperand, pBookmark);
      if (!pTarget) return 0;
      // With a path, the text counts only once a path assignment has marked it (fHasText); without
      // a path, pszText is returned as it is.
      if (fPath && !pTarget->fHasText) return 0;
      return (LONG_PTR)pTarget->pszText;
    }
    case SELECTOR_N: {
      Node* pChild = CorrespondingChild(pNode, pBookmark);
      if (!pChild) return 0;
      HWND hwnd = NULL;
      // If the walk finds no node or no window, the child's own window is waited for instead. Once
      // a timed-out wait has set the flag, that second wait returns NULL at once.
      if (fPath) hwnd = WaitBoundWindow(pPath, pChild, pRoot);
      if (!hwnd) hwnd = WaitNodeWindow(pChild, pRoot);
      return (LONG_PTR)hwnd;
    }
    case SELECTOR_M:
      if (fPath) return 0;
      return (LONG_PTR)WaitNodeWindow(CorrespondingGrandchild(pNode, pBookmark), pRoot);
    case SELECTOR_I: {
      if (fPath) return 0;
      Node* pChild = CorrespondingChild(pNode, pBookmark);
      // The stored ordinal is returned without the shift by one that ChildByOrdinal adds.
      return pChild ? pChild->nOrdinal : 0;
    }
    case SELECTOR_D: {
      Node* pTarget = BookmarkTarget(pOperand, pBookmark);
      if (!pTarget) return 0;
      if (fPath && !pTarget->fHasValue) return 0;
      return pTarget->lValue;
    }
    case SELECTOR_B: {
      Node* pTarget = BookmarkTarget(pOperand, pBookmark);
      return pTarget ? (LONG_PTR)pTarget->pszDisplayName : 0;
    }
    case SELECTOR_S:
      // A slot number outside 0 to NODE_SLOT_COUNT - 1, or no target, reads as 0.
      return SlotValue(BookmarkTarget(pOperand, pBookmark), pOperand->nSlot);
  }
  return 0;
}

LONG_PTR OperandEval(const Operand* pOperand, Node* pNode, Node* pRoot, Node* pBookmark) {
  if (!pOperand) return 0;
  LONG_PTR lValue = 0;
  switch (pOperand->nKind) {
    case OPERAND_IMMEDIATE: lValue = pOperand->nValue; break;
    case OPERAND_VARIABLE: lValue = *VariableAt(pOperand->nValue); break;
    case OPERAND_STRING: lValue = (LONG_PTR)pOperand->pData; break;
    case OPERAND_VARADDR: lValue = (LONG_PTR)VariableAt(pOperand->nValue); break;
    case OPERAND_NODEREF:
      lValue = EvalNodeRef(pOperand, pNode, pRoot, pBookmark);
      // The bookmark's text without a path is handed over as it is, "!" or not.
      if (pOperand->nValue == SELECTOR_T && !pOperand->pData) return lValue;
      break;
  }
  // Any nonzero value, such as a window handle or a text pointer, becomes 0, and 0 becomes 1.
  if (pOperand->fNot) lValue = lValue == 0 ? 1 : 0;
  return lValue;
}

// Assignment through a node reference.
static BOOL AssignNodeRef(Operand* pOperand, Node* pNode, Node* pBookmark, LONG_PTR lValue) {
  const NodePath* pPath = OperandPath(pOperand);
  BOOL fPath = pPath != NULL;
  LPCWSTR pszValue = (LPCWSTR)lValue;
  switch (pOperand->nValue) {
    case SELECTOR_P: {
      // Without a path the bookmark's window is written, not the current node's. With a path, the
      // node walked from the current node is written.
      Node* pTarget = fPath ? NodePathWalk(pPath, pNode) : pBookmark;
      if (!pTarget) return FALSE;
      pTarget->hwnd = (HWND)lValue;
      return TRUE;
    }
    case SELECTOR_T: {
      Node* pTarget = BookmarkTarget(pOperand, pBookmark);
      if (!pTarget) return FALSE;
      NodeSetText(pTarget, pszValue);
      if (fPath) pTarget->fHasText = TRUE;
      return TRUE;
    }
    case SELECTOR_N: {
      Node* pChild = CorrespondingChild(pNode, pBookmark);
      if (!pChild) return FALSE;
      Node* pTarget = fPath ? NodePathWalk(pPath, pChild) : pChild;
      // A path that finds no node still counts as a successful assignment, with nothing written.
      if (pTarget) pTarget->hwnd = (HWND)lValue;
      return TRUE;
    }
    case SELECTOR_M: {
      if (fPath) return FALSE;
      Node* pGrandchild = CorrespondingGrandchild(pNode, pBookmark);
      if (!pGrandchild) return FALSE;
      pGrandchild->hwnd = (HWND)lValue;
      return TRUE;
    }
    case SELECTOR_I: {
      if (fPath) return FALSE;
      Node* pChild = CorrespondingChild(pNode, pBookmark);
      if (!pChild) return FALSE;
      // The ordinal written here is the one ChildByOrdinal later shifts by one, so writing 2 makes
      // later lookups use ordinal 3.
      pChild->nOrdinal = (LONG)lValue;
      return TRUE;
    }
    case SELECTOR_D: {
      Node* pTarget = BookmarkTarget(pOperand, pBookmark);
      if (!pTarget) return FALSE;
      pTarget->lValue = lValue;
      pTarget->fHasValue = TRUE;
      return TRUE;
    }
    case SELECTOR_B: {
      Node* pTarget = BookmarkTarget(pOperand, pBookmark);
      if (!pTarget) return FALSE;
      NodeSetDisplayName(pTarget, pszValue);
      return TRUE;
    }
    case SELECTOR_S: {
      Node* pTarget = BookmarkTarget(pOperand, pBookmark);
      if (!pTarget) return FALSE;
      NodeSetString(pTarget, pszValue, pOperand->nSlot);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL OperandAssign(Operand* pOperand, Node* pNode, Node* pRoot, Node* pBookmark, LONG_PTR lValue) {
  (void)pRoot;  // assignments never wait
  if (!pOperand) return FALSE;
  switch (pOperand->nKind) {
    case OPERAND_IMMEDIATE:
      // The operand's own constant is overwritten, so later evaluations of this operand read the
      // new value.
      pOperand->nValue = lValue;
      return TRUE;
    case OPERAND_VARIABLE:
    case OPERAND_VARADDR:
      *VariableAt(pOperand->nValue) = lValue;
      return TRUE;
    case OPERAND_STRING: {
      // Copied before the old text goes: the value may be the operand's own text.
      LPWSTR pszCopy = lValue ? StringDuplicate((LPCWSTR)lValue, -1) : NULL;
      LocalFree(pOperand->pData);
      pOperand->pData = pszCopy;
      return TRUE;
    }
    case OPERAND_NODEREF:
      return AssignNodeRef(pOperand, pNode, pBookmark, lValue);
  }
  return FALSE;
}

// ---- Helpers of the handlers --------------------------------------------------------------------

BOOL ArgEval(ScriptContext* c, const Operand* pOperand, LONG_PTR* plValue) {
  *plValue = pOperand ? OperandEval(pOperand, c->pNode, c->pRoot, c->pBookmark) : 0;
  // Fails also when the flag was already set before the call. The handlers then return at once and
  // leave lResult as it was.
  return !g_fScriptError;
}

BOOL ArgEvalNoRoot(ScriptContext* c, const Operand* pOperand, LONG_PTR* plValue) {
  *plValue = pOperand ? OperandEval(pOperand, c->pNode, NULL, c->pBookmark) : 0;
  return !g_fScriptError;
}

Node* ArgNodeOrSelf(ScriptContext* c, const Operand* pOperand) {
  // An absent operand means the current node. An operand that is not a node reference yields NULL.
  return pOperand ? ResolveNodeOperand(pOperand, c->pNode) : c->pNode;
}

BOOL IsWindowOperand(const Operand* pOperand) {
  // Only the window selector counts.
  return pOperand && pOperand->nKind == OPERAND_NODEREF && pOperand->nValue == SELECTOR_P;
}

// The result is the address of the context's text buffer, not a copy, so it shows whatever the
// buffer holds when it is read.
void SetTextResult(ScriptContext* c) { c->pStatement->lResult = (LONG_PTR)c->pszText; }
