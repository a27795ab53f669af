// Node records and the tree operations shared by the loader, the writer, the matcher, the
// interpreter and the bookmark procedures.
#include "node.h"

void NodeInit(Node* pNode) {
  pNode->pParent = NULL;
  pNode->pChild = NULL;
  pNode->pNext = NULL;
  pNode->pszName = NULL;
  pNode->hwnd = NULL;
  pNode->dwProcessId = 0;
  pNode->fRequired = TRUE;
  pNode->fForeground = FALSE;
  pNode->nStatements = 0;
  pNode->fMatched = FALSE;
  pNode->fTemplate = FALSE;
  pNode->fMatchChildren = TRUE;
  pNode->fHasText = FALSE;
  pNode->fAnyName = FALSE;
  pNode->fCompareOrdinal = FALSE;
  pNode->fCompareCtrlId = FALSE;
  pNode->fHasValue = FALSE;
  pNode->dwCloseFlags = 0;
  pNode->fVisited = FALSE;
  pNode->nCtrlId = 0;
  pNode->nOrdinal = 0;
  pNode->pScript = NULL;
}

Node* NodeInitExtended(Node* pNode, LPCWSTR pszName) {
  NodeInit(pNode);
  pNode->pszName = StringDuplicate(pszName, -1);
  pNode->fAnyName = IsRootMarker(pNode);
  pNode->nStrings = 0;
  for (int i = 0; i < NODE_SLOT_COUNT; i++) pNode->aSlots[i] = 0;
  return pNode;
}

Node* NodeCreate(void) {
  Node* pNode = (Node*)LocalAlloc(LPTR, sizeof(Node));
  if (pNode) NodeInit(pNode);
  return pNode;
}

Node* NodeCreateExtended(LPCWSTR pszName) {
  Node* pNode = (Node*)LocalAlloc(LPTR, sizeof(Node));
  if (pNode) NodeInitExtended(pNode, pszName);
  return pNode;
}

// Releases what one node owns, then the node; its children must be gone already.
static void NodeFreeOne(Node* pNode) {
  StatementFreeList(pNode->pScript);
  LocalFree(pNode->pszName);
  for (int i = 0; i < NODE_STRING_COUNT; i++) LocalFree(pNode->pszStrings[i]);
  LocalFree(pNode->pszDisplayName);
  LocalFree(pNode->pszText);
  if (pNode->pValues) HeapFree(GetProcessHeap(), 0, pNode->pValues);
  LocalFree(pNode);
}

void NodeFree(Node* pNode) {
  // Post-order walk without recursion, so that a deep tree cannot exhaust the stack: each child
  // subtree in list order, then the node itself.
  if (!pNode) return;
  Node* pTop = pNode;
  Node* p = pNode;
  for (;;) {
    while (p->pChild) p = p->pChild;
    // p has no children left: release it and continue with its next sibling or its parent.
    if (p == pTop) {
      NodeFreeOne(p);
      return;
    }
    Node* pParent = p->pParent;
    Node* pNext = p->pNext;
    pParent->pChild = pNext;  // p is always its parent's first remaining child here
    NodeFreeOne(p);
    p = pNext ? pNext : pParent;
  }
}

BOOL IsRootMarker(const Node* pNode) {
  return pNode && pNode->pszName && _wcsicmp(pNode->pszName, ROOT_MARKER) == 0;
}

void NodeAppendChild(Node* pParent, Node* pChild, BOOL fNumber) {
  if (!pParent || !pChild) return;
  pChild->pParent = pParent;
  pChild->pNext = NULL;
  // The child is complete before it is linked, and the link is a release store: the agent's window
  // thread walks the bookmark list (acquiring each link) while its worker appends a bookmark.
  if (!pParent->pChild) {
    if (fNumber) pChild->nOrdinal = 0;
    __atomic_store_n(&pParent->pChild, pChild, __ATOMIC_RELEASE);
    return;
  }
  Node* pLast = pParent->pChild;
  while (pLast->pNext) pLast = pLast->pNext;
  if (fNumber) pChild->nOrdinal = (LONG)((DWORD)pLast->nOrdinal + 1u);
  __atomic_store_n(&pLast->pNext, pChild, __ATOMIC_RELEASE);
}

Node* NodeNthChild(const Node* pParent, int n) {
  if (!pParent || n < 0) return NULL;
  Node* p = pParent->pChild;
  while (p && n-- > 0) p = p->pNext;
  return p;
}

Node* NodeFindByOrdinal(const Node* pNode, LONG k) {
  if (!pNode) return NULL;
  if (k == 0) return (Node*)pNode;
  if (k > 0) {
    for (Node* p = pNode->pChild; p; p = p->pNext) {
      if (p->nOrdinal == k - 1) return p;
    }
    return NULL;
  }
  const Node* p = pNode;
  for (LONG i = 0; i > k && p; i--) p = p->pParent;
  return (Node*)p;
}

Node* NodeUnlinkChild(Node* pParent, Node* pChild) {
  if (!pParent || !pChild) return NULL;
  Node** ppLink = &pParent->pChild;
  while (*ppLink && *ppLink != pChild) ppLink = &(*ppLink)->pNext;
  if (!*ppLink) return NULL;
  *ppLink = pChild->pNext;
  pChild->pNext = NULL;
  pChild->pParent = NULL;
  return pChild;
}

void NodeResetBindings(Node* pNode) {
  // Pre-order walk without recursion, bounded by pNode's subtree.
  Node* p = pNode;
  while (p) {
    p->fMatched = FALSE;
    p->hwnd = NULL;
    if (p->pChild) {
      p = p->pChild;
      continue;
    }
    while (p != pNode && !p->pNext) p = p->pParent;
    if (p == pNode) break;
    p = p->pNext;
  }
}

Node* NodeCopyDescription(Node* pDest, const Node* pSource) {
  pDest->fAnyName = pSource->fAnyName;
  pDest->fRequired = pSource->fRequired;
  pDest->fForeground = pSource->fForeground;
  pDest->fTemplate = pSource->fTemplate;
  pDest->fMatchChildren = pSource->fMatchChildren;
  pDest->fHasText = pSource->fHasText;
  pDest->fCompareCtrlId = pSource->fCompareCtrlId;
  pDest->nCtrlId = pSource->nCtrlId;
  pDest->fCompareOrdinal = pSource->fCompareOrdinal;
  pDest->dwCloseFlags = pSource->dwCloseFlags;
  pDest->nOrdinal = pSource->nOrdinal;
  if (pSource->pszName) {
    LPWSTR pszCopy = StringDuplicate(pSource->pszName, -1);
    if (pszCopy) {
      LocalFree(pDest->pszName);
      pDest->pszName = pszCopy;
    }
  }
  return pDest;
}

// Copies one node's description and script (the part of cloning that is not the children).
static void CloneOne(const Node* pSource, Node* pDest) {
  NodeCopyDescription(pDest, pSource);
  pDest->nStatements = pSource->nStatements;
  pDest->pScript = StatementCopyList(pSource->pScript);
  if (!pDest->pScript) pDest->nStatements = 0;
}

Node* NodeCloneSubtree(const Node* pSource, Node* pDest) {
  // Pre-order walk of the source without recursion, so that deep templates cannot exhaust the
  // stack; pCopy follows pFrom in the destination. Each copy is linked after the previously
  // created sibling, so the children keep their order.
  CloneOne(pSource, pDest);
  Node* pLast = pDest;
  const Node* pFrom = pSource;
  Node* pCopy = pDest;
  for (;;) {
    if (pFrom->pChild) {
      Node* pNew = NodeCreate();
      if (pNew) {
        pNew->pParent = pCopy;
        pCopy->pChild = pNew;
        pFrom = pFrom->pChild;
        pCopy = pNew;
        CloneOne(pFrom, pCopy);
        pLast = pCopy;
        continue;
      }
    }
    // No (more) children: go on with the next sibling, climbing as far as needed.
    while (pFrom != pSource && !pFrom->pNext) {
      pFrom = pFrom->pParent;
      pCopy = pCopy->pParent;
    }
    if (pFrom == pSource) return pLast;
    Node* pNew = NodeCreate();
    if (!pNew) return pLast;
    pNew->pParent = pCopy->pParent;
    pCopy->pNext = pNew;
    pFrom = pFrom->pNext;
    pCopy = pNew;
    CloneOne(pFrom, pCopy);
    pLast = pCopy;
  }
}

Node* NodeCloneTemplate(LPCWSTR pszTemplate, const Node* pTemplatesRoot, Node* pDest) {
  if (!pszTemplate || !pTemplatesRoot) return NULL;
  for (const Node* p = pTemplatesRoot->pChild; p; p = p->pNext) {
    if (p->pszName && _wcsicmp(p->pszName, pszTemplate) == 0) return NodeCloneSubtree(p, pDest);
  }
  return NULL;
}

int NodeLastChainDepth(const Node* pNode) {
  int nDepth = 0;
  for (const Node* p = pNode ? pNode->pChild : NULL; p; p = p->pChild) {
    while (p->pNext) p = p->pNext;
    nDepth++;
  }
  return nDepth;
}

// Replaces *ppsz with a copy of pszText (NULL clears it); returns the new value.
static LPWSTR ReplaceString(LPWSTR* ppsz, LPCWSTR pszText) {
  LPWSTR pszCopy = StringDuplicate(pszText, -1);
  LocalFree(*ppsz);
  *ppsz = pszCopy;
  return pszCopy;
}

LPWSTR NodeSetDisplayName(Node* pNode, LPCWSTR pszText) { return ReplaceString(&pNode->pszDisplayName, pszText); }

LPWSTR NodeSetText(Node* pNode, LPCWSTR pszText) { return ReplaceString(&pNode->pszText, pszText); }

LPWSTR NodeSetString(Node* pNode, LPCWSTR pszText, int nIndex) {
  if (nIndex < 0 || nIndex >= NODE_STRING_COUNT) return NULL;
  LPWSTR pszCopy = ReplaceString(&pNode->pszStrings[nIndex], pszText);
  if (pNode->nStrings < nIndex + 1) pNode->nStrings = nIndex + 1;
  return pszCopy;
}

LPWSTR NodeAddString(Node* pNode, LPCWSTR pszText) {
  if (pNode->nStrings < 0 || pNode->nStrings >= NODE_STRING_COUNT) return NULL;
  return NodeSetString(pNode, pszText, pNode->nStrings);
}

Statement* StatementAppend(Statement* pFirst, Statement* pStatement) {
  if (!pStatement) return pFirst;
  pStatement->pNext = NULL;
  if (!pFirst) {
    pStatement->pPrev = NULL;
    return pStatement;
  }
  Statement* pLast = pFirst;
  while (pLast->pNext) pLast = pLast->pNext;
  pLast->pNext = pStatement;
  pStatement->pPrev = pLast;
  return pFirst;
}

Statement* StatementInsertAt(Statement* pFirst, Statement* pStatement, int k) {
  if (!pStatement) return pFirst;
  if (k < 0 || !pFirst) return StatementAppend(pFirst, pStatement);
  if (k == 0) {
    pStatement->pPrev = NULL;
    pStatement->pNext = pFirst;
    pFirst->pPrev = pStatement;
    return pStatement;
  }
  Statement* pBefore = pFirst;  // becomes element k - 1
  while (--k > 0 && pBefore->pNext) pBefore = pBefore->pNext;
  pStatement->pPrev = pBefore;
  pStatement->pNext = pBefore->pNext;
  if (pBefore->pNext) pBefore->pNext->pPrev = pStatement;
  pBefore->pNext = pStatement;
  return pFirst;
}

LPWSTR NodeFormatLabel(const Node* pNode, LPWSTR pszOut, int cchOut) {
  pszOut[0] = 0;
  AppendTextCut(pszOut, cchOut, pNode->pszName);
  for (const Node* p = pNode->pChild; p; p = p->pChild) {
    AppendTextCut(pszOut, cchOut, TEXT(" -> "));
    AppendTextCut(pszOut, cchOut, p->pszName);
  }
  return pszOut;
}
