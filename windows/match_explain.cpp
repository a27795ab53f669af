// Explanation of a match for description authors: the bindings a match made, and for every
// description node without a window the reason, found by replaying the matcher's pairing with
// the matcher's own functions.
#include "match_explain.h"

typedef struct Explainer {
  const Node* pFocus;     // the focus record of the match (may be NULL)
  MATCHNOTEPROC pfnNote;  // receives the notes
  void* pContext;         // passed to pfnNote
  BOOL fAgrees;           // no MATCHNOTE_UNEXPLAINED note given
} Explainer;

static void Note(Explainer* x, int nKind, int nDepth, const Node* pDesc, const Node* pLive,
                 const Node* pOther) {
  if (nKind == MATCHNOTE_UNEXPLAINED) x->fAgrees = FALSE;
  MatchNote note;
  note.nKind = nKind;
  note.nDepth = nDepth;
  note.pDesc = pDesc;
  note.pLive = pLive;
  note.pOther = pOther;
  x->pfnNote(x->pContext, &note);
}

// The child of pLive bound to hwnd, or NULL.
static const Node* FindLiveChild(const Node* pLive, HWND hwnd) {
  for (const Node* p = pLive->pChild; p; p = p->pNext)
    if (p->hwnd == hwnd) return p;
  return NULL;
}

// Nonzero when pFirst comes before pSecond among their siblings.
static BOOL ComesBefore(const Node* pFirst, const Node* pSecond) {
  for (const Node* p = pFirst->pNext; p; p = p->pNext)
    if (p == pSecond) return TRUE;
  return FALSE;
}

// The child of pDesc that accounts for the live node in the pairing that has run: the one bound
// to its window, or else a bound foreground child that MatchTree lets absorb it (a matched node
// is returned at once by MatchTree, without any new binding). NULL when none.
static Node* FindTaker(Explainer* x, Node* pDesc, const Node* pLive) {
  for (Node* pChild = pDesc->pChild; pChild; pChild = pChild->pNext)
    if (pChild->fMatched && pChild->hwnd == pLive->hwnd) return pChild;
  for (Node* pChild = pDesc->pChild; pChild; pChild = pChild->pNext)
    if (pChild->fMatched && pChild->fForeground && MatchTree(pChild, pLive, x->pFocus) == pChild &&
        CheckTabPage(pChild))
      return pChild;
  return NULL;
}

// Which test of NodeMatches refuses the live node: each is asked alone of NodeMatches on a copy
// of the description that compares less (the copy shares the description's texts; it is never
// freed or linked).
static void NoteMismatch(Explainer* x, const Node* pDesc, const Node* pLive, int nDepth) {
  Node probe = *pDesc;
  probe.fCompareOrdinal = FALSE;
  probe.fCompareCtrlId = FALSE;
  int nKind = MATCHNOTE_CTRLID;
  if (!NodeMatches(&probe, pLive)) {
    nKind = MATCHNOTE_NAME;
  } else {
    probe.fCompareOrdinal = pDesc->fCompareOrdinal;
    if (!NodeMatches(&probe, pLive)) nKind = MATCHNOTE_ORDINAL;
  }
  Note(x, nKind, nDepth, pDesc, pLive, NULL);
}

static void ExplainFailure(Explainer* x, Node* pDesc, Node* pLive, int nDepth);

// pDesc (not bound) fits pLive by NodeMatches: why the pairing left them apart. A description
// tried before it that took the window is the reason; otherwise pDesc is tried on the window
// with MatchTree, and the outcome says why (its own subtree, the foreground rule, the tab-page
// rule). The trial's bindings are undone.
static void ExplainRefusal(Explainer* x, Node* pDesc, Node* pParentDesc, Node* pLive, int nDepth) {
  Node* pTaker = FindTaker(x, pParentDesc, pLive);
  if (pTaker && pTaker != pDesc && ComesBefore(pTaker, pDesc)) {
    Note(x, MATCHNOTE_TAKEN, nDepth, pDesc, pLive, pTaker);
    return;
  }
  Node* pResult = MatchTree(pDesc, pLive, x->pFocus);
  if (!pResult) {
    Note(x, MATCHNOTE_FAILS, nDepth, pDesc, pLive, NULL);
    ExplainFailure(x, pDesc, pLive, nDepth + 1);
  } else if (!pDesc->fMatched) {
    Note(x, MATCHNOTE_FOREGROUND, nDepth, pDesc, pLive, x->pFocus);
  } else if (!CheckTabPage(pResult)) {
    Note(x, MATCHNOTE_TAB_PAGE, nDepth, pDesc, pLive, NULL);
  } else {
    Note(x, MATCHNOTE_UNEXPLAINED, nDepth, pDesc, pLive, NULL);
  }
  ClearMatchMarks(pDesc);
}

// Why pDesc (a child of pParentDesc, not bound) has no window among the children of pLive.
static void ExplainNoWindow(Explainer* x, Node* pDesc, Node* pParentDesc, Node* pLive, int nDepth) {
  BOOL fAny = FALSE;
  for (Node* pChild = pLive->pChild; pChild; pChild = pChild->pNext) {
    if (!NodeMatches(pDesc, pChild)) continue;
    fAny = TRUE;
    ExplainRefusal(x, pDesc, pParentDesc, pChild, nDepth);
  }
  if (!fAny) Note(x, MATCHNOTE_NO_WINDOW, nDepth, pDesc, pLive, NULL);
}

// The foreground rule left pDesc unmatched after it bound pLast: says so, then why the window in
// front (when it is a child of pLive) is not the one pDesc kept.
static void ExplainForeground(Explainer* x, Node* pDesc, Node* pParentDesc, Node* pLive,
                              const Node* pLast, int nDepth) {
  Note(x, MATCHNOTE_FOREGROUND, nDepth, pDesc, pLast, x->pFocus);
  if (!x->pFocus || !x->pFocus->hwnd) return;
  Node* pFront = (Node*)FindLiveChild(pLive, x->pFocus->hwnd);
  if (!pFront) return;
  if (NodeMatches(pDesc, pFront))
    ExplainRefusal(x, pDesc, pParentDesc, pFront, nDepth + 1);
  else
    NoteMismatch(x, pDesc, pFront, nDepth + 1);
}

// Why pDesc did not take pLive (a window the pairing could give to none of pDesc's siblings).
static void ExplainNotTaken(Explainer* x, Node* pDesc, Node* pParentLive, Node* pLive, int nDepth) {
  if (pDesc->fMatched && !pDesc->fForeground) {
    Note(x, MATCHNOTE_ALREADY_BOUND, nDepth, pDesc, pLive, FindLiveChild(pParentLive, pDesc->hwnd));
    return;
  }
  if (!NodeMatches(pDesc, pLive)) {
    NoteMismatch(x, pDesc, pLive, nDepth);
    return;
  }
  BOOL fWasMatched = pDesc->fMatched;
  Node* pResult = MatchTree(pDesc, pLive, x->pFocus);
  if (!pResult) {
    Note(x, MATCHNOTE_FAILS, nDepth, pDesc, pLive, NULL);
    ExplainFailure(x, pDesc, pLive, nDepth + 1);
  } else if (!CheckTabPage(pResult)) {
    Note(x, MATCHNOTE_TAB_PAGE, nDepth, pDesc, pLive, NULL);
    if (!fWasMatched) ClearMatchMarks(pDesc);
  } else {
    Note(x, MATCHNOTE_UNEXPLAINED, nDepth, pDesc, pLive, NULL);
  }
}

static void ClearChildMarks(Node* pDesc) {
  for (Node* pChild = pDesc->pChild; pChild; pChild = pChild->pNext) ClearMatchMarks(pChild);
}

// MatchTree (pDesc, pLive) has just failed: the reasons. The children are paired again as the
// matcher pairs them (each live child, in order, with the first candidate description that
// MatchTree binds and CheckTabPage accepts), so the state evolves as in the matcher's attempt;
// the first live child without a description, or else every required child left unbound, is
// explained. The children's marks are cleared at the end, as the matcher clears them.
static void ExplainFailure(Explainer* x, Node* pDesc, Node* pLive, int nDepth) {
  if (!NodeMatches(pDesc, pLive)) {
    NoteMismatch(x, pDesc, pLive, nDepth);
    return;
  }
  if (!pDesc->fMatchChildren) {
    Note(x, MATCHNOTE_UNEXPLAINED, nDepth, pDesc, pLive, NULL);
    return;
  }
  int cChildren = 0;
  for (Node* pChild = pDesc->pChild; pChild; pChild = pChild->pNext) {
    pChild->fMatched = FALSE;
    cChildren++;
  }
  // The live child each description child was last paired with (the foreground rule may leave
  // a paired child unmatched). Without memory the rule is simply not named.
  const Node** apPaired = NULL;
  if (cChildren) apPaired = (const Node**)LocalAlloc(LPTR, cChildren * sizeof(const Node*));
  for (Node* pLiveChild = pLive->pChild; pLiveChild; pLiveChild = pLiveChild->pNext) {
    Node* pTaken = NULL;
    int i = 0;
    for (Node* pChild = pDesc->pChild; pChild; pChild = pChild->pNext, i++) {
      if (pChild->fMatched && !pChild->fForeground) continue;
      BOOL fWasMatched = pChild->fMatched;
      Node* pResult = MatchTree(pChild, pLiveChild, x->pFocus);
      if (!pResult) continue;
      if (CheckTabPage(pResult)) {
        pTaken = pChild;
        if (apPaired) apPaired[i] = pLiveChild;
        break;
      }
      if (!fWasMatched) ClearMatchMarks(pChild);
    }
    if (!pTaken) {
      Note(x, MATCHNOTE_UNDESCRIBED, nDepth, pDesc, pLiveChild, NULL);
      for (Node* pChild = pDesc->pChild; pChild; pChild = pChild->pNext)
        ExplainNotTaken(x, pChild, pLive, pLiveChild, nDepth + 1);
      ClearChildMarks(pDesc);
      LocalFree(apPaired);
      return;
    }
  }
  BOOL fMissing = FALSE;
  int i = 0;
  for (Node* pChild = pDesc->pChild; pChild; pChild = pChild->pNext, i++) {
    if (!pChild->fRequired || pChild->fMatched) continue;
    fMissing = TRUE;
    Note(x, MATCHNOTE_REQUIRED, nDepth, pChild, pLive, NULL);
    if (apPaired && apPaired[i] && pChild->fForeground)
      ExplainForeground(x, pChild, pDesc, pLive, apPaired[i], nDepth + 1);
    else
      ExplainNoWindow(x, pChild, pDesc, pLive, nDepth + 1);
  }
  if (!fMissing) Note(x, MATCHNOTE_UNEXPLAINED, nDepth, pDesc, pLive, NULL);
  ClearChildMarks(pDesc);
  LocalFree(apPaired);
}

// pDesc is bound to pLive by a match: the node, its children (bound or not, with the reason),
// and the windows of pLive that a foreground description absorbed.
static void ReportBound(Explainer* x, Node* pDesc, Node* pLive, int nDepth) {
  Note(x, MATCHNOTE_BOUND, nDepth, pDesc, pLive, NULL);
  if (!pDesc->pChild) return;
  if (!pDesc->fMatchChildren) {
    for (Node* pChild = pDesc->pChild; pChild; pChild = pChild->pNext)
      Note(x, MATCHNOTE_NOT_COMPARED, nDepth + 1, pChild, pLive, NULL);
    return;
  }
  for (Node* pChild = pDesc->pChild; pChild; pChild = pChild->pNext) {
    if (pChild->fMatched) {
      Node* pLiveChild = (Node*)FindLiveChild(pLive, pChild->hwnd);
      if (pLiveChild)
        ReportBound(x, pChild, pLiveChild, nDepth + 1);
      else
        Note(x, MATCHNOTE_UNEXPLAINED, nDepth + 1, pChild, pLive, NULL);
      continue;
    }
    Note(x, MATCHNOTE_UNBOUND, nDepth + 1, pChild, pLive, NULL);
    ExplainNoWindow(x, pChild, pDesc, pLive, nDepth + 2);
  }
  for (Node* pLiveChild = pLive->pChild; pLiveChild; pLiveChild = pLiveChild->pNext) {
    BOOL fBound = FALSE;
    for (Node* pChild = pDesc->pChild; pChild && !fBound; pChild = pChild->pNext)
      fBound = pChild->fMatched && pChild->hwnd == pLiveChild->hwnd;
    if (fBound) continue;
    Node* pTaker = FindTaker(x, pDesc, pLiveChild);
    Note(x, pTaker ? MATCHNOTE_ABSORBED : MATCHNOTE_UNEXPLAINED, nDepth + 1, pTaker, pLiveChild, NULL);
  }
}

Node* ExplainMatchTree(Node* pDesc, Node* pLive, const Node* pFocus, MATCHNOTEPROC pfnNote,
                       void* pContext, BOOL* pfAgrees) {
  Explainer x;
  x.pFocus = pFocus;
  x.pfnNote = pfnNote;
  x.pContext = pContext;
  x.fAgrees = TRUE;
  Node* pResult = NULL;
  if (pDesc && pLive) {
    ClearMatchMarks(pDesc);
    pResult = MatchTree(pDesc, pLive, pFocus);
    if (pResult && pDesc->fMatched) {
      ReportBound(&x, pDesc, pLive, 0);
    } else if (pResult) {
      Note(&x, MATCHNOTE_FOREGROUND, 0, pDesc, pLive, pFocus);
    } else {
      Note(&x, MATCHNOTE_FAILS, 0, pDesc, pLive, NULL);
      ExplainFailure(&x, pDesc, pLive, 1);
    }
  }
  if (pfAgrees) *pfAgrees = x.fAgrees;
  return pResult;
}
