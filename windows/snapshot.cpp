// Live snapshots of windows into Node trees (live trees, window subtrees, window chains) and the
// searches over any Node tree by name, control identifier or window, with visit marks.
#include "winmodel.h"

// ---- Recording one window ------------------------------------------------------------------------

BOOL RecordWindow(Node* pNode, HWND hwnd) {
  WCHAR szClass[LIVE_CLASS_NAME_CCH];
  szClass[0] = 0;
  int cch = GetClassNameW(hwnd, szClass, LIVE_CLASS_NAME_CCH);
  if (cch < 0) cch = 0;
  if (cch > LIVE_CLASS_NAME_CCH - 1) cch = LIVE_CLASS_NAME_CCH - 1;
  szClass[cch] = 0;
  DWORD dwProcessId = 0;
  GetWindowThreadProcessId(hwnd, &dwProcessId);
  pNode->hwnd = hwnd;
  pNode->nCtrlId = (DWORD)GetDlgCtrlID(hwnd);
  pNode->dwProcessId = dwProcessId;
  LocalFree(pNode->pszName);
  pNode->pszName = StringDuplicate(szClass, cch);
  return pNode->pszName != NULL;
}

// A basic node recorded from hwnd, its parent pointer set but not linked; NULL when no memory.
static Node* NewLiveNode(Node* pParent, HWND hwnd) {
  Node* pNode = NodeCreate();
  if (!pNode) return NULL;
  pNode->pParent = pParent;
  if (!RecordWindow(pNode, hwnd)) {
    NodeFree(pNode);
    return NULL;
  }
  return pNode;
}

// ---- Snapshots -----------------------------------------------------------------------------------

Node* SnapshotWindow(Node* pParent, HWND hwnd) {
  Node* pNode = NewLiveNode(pParent, hwnd);
  if (!pNode) return NULL;
  Node* pLast = NULL;
  for (HWND hwndChild = GetWindow(hwnd, GW_CHILD); hwndChild;
       hwndChild = GetWindow(hwndChild, GW_HWNDNEXT)) {
    Node* pChild = SnapshotWindow(pNode, hwndChild);
    if (!pChild) break;  // out of memory: the list ends with the last complete child
    if (pLast) {
      pChild->nOrdinal = pLast->nOrdinal + 1;
      pLast->pNext = pChild;
    } else {
      pChild->nOrdinal = 0;
      pNode->pChild = pChild;
    }
    pLast = pChild;
  }
  return pNode;
}

BOOL WindowInProcess(HWND hwnd, DWORD dwProcessId) {
  while (hwnd) {
    DWORD dwOwner = 0;
    GetWindowThreadProcessId(hwnd, &dwOwner);
    if (dwOwner == dwProcessId) return TRUE;
    hwnd = GetParent(hwnd);
  }
  return FALSE;
}

Node* SnapshotProcess(DWORD dwProcessId) {
  Node* pRoot = NodeCreate();
  if (!pRoot) return NULL;
  pRoot->pszName = StringDuplicate(ROOT_MARKER, -1);
  if (!pRoot->pszName) {
    NodeFree(pRoot);
    return NULL;
  }
  pRoot->fAnyName = TRUE;
  pRoot->dwProcessId = dwProcessId;
  Node* pLast = NULL;
  for (HWND hwnd = GetWindow(NULL, GW_CHILD); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
    if (!WindowInProcess(hwnd, dwProcessId)) continue;
    Node* pTop = SnapshotWindow(pRoot, hwnd);
    if (!pTop) break;
    if (pLast) {
      pTop->nOrdinal = pLast->nOrdinal + 1;
      pLast->pNext = pTop;
    } else {
      pTop->nOrdinal = 0;
      pRoot->pChild = pTop;
    }
    pLast = pTop;
  }
  return pRoot;
}

Node* AdoptOwnedWindows(Node* pRoot) {
  if (!pRoot) return NULL;
  LONG nCounter = 0;
  Node* pChild = pRoot->pChild;
  while (pChild) {
    Node* pNext = pChild->pNext;
    pChild->nOrdinal = nCounter;
    HWND hwndOwner = pChild->hwnd ? GetParent(pChild->hwnd) : NULL;
    Node* pOwner = hwndOwner ? FindWindowNode(pRoot, hwndOwner, TRUE, FALSE) : NULL;
    if (pOwner && pOwner != pChild) {
      NodeUnlinkChild(pRoot, pChild);
      NodeAppendChild(pOwner, pChild, TRUE);
    } else {
      nCounter++;
    }
    pChild = pNext;
  }
  return pRoot;
}

Node* BuildLiveTree(DWORD dwProcessId, HWND hwndFront) {
  Node* pRoot = SnapshotProcess(dwProcessId);
  if (!pRoot) return NULL;
  AdoptOwnedWindows(pRoot);
  pRoot->fAnyName = TRUE;
  pRoot->hwnd = hwndFront;
  return pRoot;
}

// ---- Window chains -------------------------------------------------------------------------------

Node* NodeInitFromWindow(Node* pNode, HWND hwnd) {
  NodeInitExtended(pNode, NULL);
  RecordWindow(pNode, hwnd);
  return pNode;
}

// hwnd's position among the windows of dwProcessId in its sibling list (from the first child of
// hwndParent, or the first top-level window), counted from 0; the node's old value when hwnd is
// not found in the list.
static LONG SiblingOrdinal(HWND hwndParent, HWND hwnd, DWORD dwProcessId, LONG nDefault) {
  LONG nCount = 0;
  for (HWND h = GetWindow(hwndParent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    DWORD dwOwner = 0;
    GetWindowThreadProcessId(h, &dwOwner);
    if (dwOwner != dwProcessId) continue;
    if (h == hwnd) return nCount;
    nCount++;
  }
  return nDefault;
}

Node* BuildAncestorChain(HWND hwnd, Node* pNode) {
  HWND hwndParent = GetParent(hwnd);
  Node* pUp = NodeCreateExtended(hwndParent ? NULL : ROOT_MARKER);
  if (!pUp) return NULL;
  if (hwndParent) {
    if (!RecordWindow(pUp, hwndParent)) {
      NodeFree(pUp);
      return NULL;
    }
  } else {
    if (!pUp->pszName) {
      NodeFree(pUp);
      return NULL;
    }
    pUp->hwnd = hwnd;
  }
  pUp->dwProcessId = pNode->dwProcessId;
  if (hwndParent) {
    Node* pAbove = BuildAncestorChain(hwndParent, pUp);
    if (!pAbove) {
      NodeFree(pUp);
      return NULL;
    }
    pUp->pParent = pAbove;
  }
  pNode->nOrdinal = SiblingOrdinal(hwndParent, hwnd, pNode->dwProcessId, pNode->nOrdinal);
  pUp->pChild = pNode;
  return pUp;
}

Node* BuildWindowChain(HWND hwnd) {
  if (!hwnd) return NULL;
  Node* pNode = NodeCreateExtended(NULL);
  if (!pNode) return NULL;
  if (!RecordWindow(pNode, hwnd)) {
    NodeFree(pNode);
    return NULL;
  }
  Node* pUp = BuildAncestorChain(hwnd, pNode);
  if (!pUp) {
    NodeFree(pNode);
    return NULL;
  }
  pNode->pParent = pUp;
  Node* pTop = pNode;
  while (pTop->pParent) pTop = pTop->pParent;
  pTop->fAnyName = TRUE;
  return pTop;
}

HWND GetForegroundTopWindow(void) {
  HWND hwnd = GetForegroundWindow();
  HWND hwndUp;
  while (hwnd && (hwndUp = GetParent(hwnd)) != NULL) hwnd = hwndUp;
  return hwnd;
}

// ---- Searches ------------------------------------------------------------------------------------

BOOL IsDialogClass(const Node* pNode) {
  if (!pNode || !pNode->pszName) return FALSE;
  return EqualNoCase(pNode->pszName, TEXT("#32770")) || EqualNoCase(pNode->pszName, TEXT("Dialog"));
}

void ClearVisitMarks(Node* pNode) {
  if (!pNode) return;
  pNode->fVisited = FALSE;
  for (Node* pChild = pNode->pChild; pChild; pChild = pChild->pNext) ClearVisitMarks(pChild);
}

static BOOL KeyMatches(const Node* pNode, LONG_PTR lKey, int nMode) {
  switch (nMode) {
    case FIND_BY_NAME:
      return lKey && EqualNoCase((LPCWSTR)lKey, pNode->pszName);
    case FIND_BY_CTRLID:
      return (DWORD)lKey == pNode->nCtrlId || (HWND)lKey == pNode->hwnd;
    case FIND_BY_WINDOW:
      return (HWND)lKey == pNode->hwnd;
  }
  return FALSE;
}

Node* FindDescendant(Node* pNode, LONG_PTR lKey, int nMode, BOOL fDeep, BOOL fSkipVisited) {
  if (!pNode) return NULL;
  for (Node* pChild = pNode->pChild; pChild; pChild = pChild->pNext) {
    if (fSkipVisited && pChild->fVisited) continue;
    pChild->fVisited = TRUE;
    if (KeyMatches(pChild, lKey, nMode)) return pChild;
  }
  if (!fDeep) return NULL;
  for (Node* pChild = pNode->pChild; pChild; pChild = pChild->pNext) {
    Node* pFound = FindDescendant(pChild, lKey, nMode, fDeep, fSkipVisited);
    if (pFound) return pFound;
  }
  return NULL;
}

Node* FindWindowNode(Node* pNode, HWND hwnd, BOOL fDeep, BOOL fSkipVisited) {
  if (!hwnd || !pNode) return NULL;
  if (pNode->hwnd == hwnd) return pNode;
  return FindDescendant(pNode, (LONG_PTR)hwnd, FIND_BY_WINDOW, fDeep, fSkipVisited);
}

Node* FindByNamePath(Node* pNode, const LPCWSTR* apszNames, int nNames, BOOL fDeep,
                     BOOL fSkipVisited) {
  for (int i = 0; i < nNames && pNode; i++)
    pNode = FindDescendant(pNode, (LONG_PTR)apszNames[i], FIND_BY_NAME, fDeep, fSkipVisited);
  return pNode;
}
