// Template matching: class-name patterns, the comparison of a description with a live tree and
// the bindings it makes, the identification of the application in front, the refresh of the
// bindings that scripts call before they address a window, and two searches of script commands.
#include "winmodel.h"
#include "hook.h"

#include <vector>

#define MATCH_NAME_CCH 260  // work copies of MatchClassName (names are at most 111 characters)

// ---- Class names ---------------------------------------------------------------------------------

// Copies psz into the buffer, cut to MATCH_NAME_CCH - 1 characters; returns the length.
static size_t CopyName(WCHAR* pszDest, LPCWSTR psz) {
  size_t n = 0;
  while (psz[n] && n < MATCH_NAME_CCH - 1) {
    pszDest[n] = psz[n];
    n++;
  }
  pszDest[n] = 0;
  return n;
}

// Each '?' of pszFill takes the character at its position in pszFrom; a '?' at or beyond the end
// of pszFrom ends pszFill there. Returns the new length of pszFill.
static size_t FillWildcards(WCHAR* pszFill, size_t cchFill, const WCHAR* pszFrom, size_t cchFrom) {
  for (size_t i = 0; i < cchFill; i++) {
    if (pszFill[i] != '?') continue;
    if (i >= cchFrom) {
      pszFill[i] = 0;
      return i;
    }
    pszFill[i] = pszFrom[i];
  }
  return cchFill;
}

// Step of the star: pszStar holds '*' at position i; pszOther matches when it has at least i
// characters, begins with the same i characters (without regard to case) and contains the text
// after the star (case-sensitively) from position i on.
static BOOL MatchStar(const WCHAR* pszStar, size_t i, const WCHAR* pszOther, size_t cchOther) {
  if (cchOther < i) return FALSE;
  if (_wcsnicmp(pszStar, pszOther, i) != 0) return FALSE;
  return wcsstr(pszOther + i, pszStar + i + 1) != NULL;
}

BOOL EqualNoCase(LPCWSTR psz1, LPCWSTR psz2) {
  if (!psz1 || !psz2) return FALSE;
  for (size_t i = 0;; i++) {
    WCHAR c1 = psz1[i], c2 = psz2[i];
    if (c1 >= 0x80 || c2 >= 0x80) return _wcsicmp(psz1 + i, psz2 + i) == 0;
    if (c1 >= 'a' && c1 <= 'z') c1 = (WCHAR)(c1 - 'a' + 'A');
    if (c2 >= 'a' && c2 <= 'z') c2 = (WCHAR)(c2 - 'a' + 'A');
    if (c1 != c2) return FALSE;
    if (!c1) return TRUE;
  }
}

static BOOL HasWildcard(LPCWSTR psz) {
  for (; *psz; psz++)
    if (*psz == '?' || *psz == '*') return TRUE;
  return FALSE;
}

BOOL MatchClassName(LPCWSTR pszPattern, LPCWSTR pszName) {
  if (!pszPattern || !pszName) return FALSE;
  if (EqualNoCase(pszPattern, pszName)) return TRUE;
  if (!HasWildcard(pszPattern) && !HasWildcard(pszName)) return FALSE;
  WCHAR a[MATCH_NAME_CCH], b[MATCH_NAME_CCH];
  size_t cchA = CopyName(a, pszPattern);
  size_t cchB = CopyName(b, pszName);
  cchA = FillWildcards(a, cchA, b, cchB);
  cchB = FillWildcards(b, cchB, a, cchA);
  const WCHAR* pStar = wcschr(a, '*');
  if (pStar) return MatchStar(a, (size_t)(pStar - a), b, cchB);
  pStar = wcschr(b, '*');
  if (pStar) return MatchStar(b, (size_t)(pStar - b), a, cchA);
  return _wcsicmp(a, b) == 0;
}

// ---- Matching ------------------------------------------------------------------------------------

BOOL NodeMatches(const Node* pDesc, const Node* pLive) {
  BOOL fMatch = MatchClassName(pDesc->pszName, pLive->pszName);
  if (!fMatch) fMatch = pDesc->fAnyName || pLive->fAnyName;
  if (fMatch && pDesc->fCompareOrdinal) fMatch = pLive->nOrdinal == pDesc->nOrdinal;
  if (fMatch && pDesc->fCompareCtrlId) fMatch = pLive->nCtrlId == pDesc->nCtrlId;
  return fMatch;
}

void ClearMatchMarks(Node* pDesc) {
  if (!pDesc || !pDesc->fMatched) return;
  pDesc->fMatched = FALSE;
  pDesc->hwnd = NULL;
  for (Node* pChild = pDesc->pChild; pChild; pChild = pChild->pNext) ClearMatchMarks(pChild);
}

// The description nodes bound by the match now running, in the order they were bound (worker
// thread only). Undoing an attempt clears the bindings made since it began: also those of a
// foreground description that its own rule left with fMatched clear (bound to a window that is
// not in front) and of the nodes below it, where ClearMatchMarks would stop. Bindings the attempt
// did not make (a window a script gave a node, a node not reached) stay.
static std::vector<Node*> s_boundLog;
static int s_nMatchDepth = 0;  // MatchTree calls now running; the log is emptied at 0

static void UndoBindingsSince(size_t nMark) {
  while (s_boundLog.size() > nMark) {
    Node* pNode = s_boundLog.back();
    s_boundLog.pop_back();
    pNode->fMatched = FALSE;
    pNode->hwnd = NULL;
  }
}

// Pairs one live child with the first description child that takes it (a child not matched yet,
// or one with fForeground, whose match passes the tab-page rule). A description child whose
// match is rejected by the tab-page rule loses every binding that attempt made, so it does not
// count as matched for the required test. FALSE when no description child takes it.
static BOOL PairLiveChild(Node* pDesc, const Node* pLiveChild, const Node* pFocus) {
  for (Node* pDescChild = pDesc->pChild; pDescChild; pDescChild = pDescChild->pNext) {
    if (pDescChild->fMatched && !pDescChild->fForeground) continue;
    size_t nMark = s_boundLog.size();
    Node* pResult = MatchTree(pDescChild, pLiveChild, pFocus);
    if (!pResult) continue;
    if (CheckTabPage(pResult)) return TRUE;
    UndoBindingsSince(nMark);
  }
  return FALSE;
}

// Step of the children: every live child is paired and every required description child bound.
// On failure every binding made below pDesc in this attempt is undone.
static BOOL MatchChildren(Node* pDesc, const Node* pLive, const Node* pFocus) {
  size_t nMark = s_boundLog.size();
  for (Node* pDescChild = pDesc->pChild; pDescChild; pDescChild = pDescChild->pNext)
    pDescChild->fMatched = FALSE;
  BOOL fOk = TRUE;
  for (const Node* pLiveChild = pLive->pChild; pLiveChild && fOk; pLiveChild = pLiveChild->pNext)
    fOk = PairLiveChild(pDesc, pLiveChild, pFocus);
  for (Node* pDescChild = pDesc->pChild; pDescChild && fOk; pDescChild = pDescChild->pNext)
    if (pDescChild->fRequired && !pDescChild->fMatched) fOk = FALSE;
  if (!fOk) UndoBindingsSince(nMark);
  return fOk;
}

static Node* MatchTreeStep(Node* pDesc, const Node* pLive, const Node* pFocus) {
  if (!NodeMatches(pDesc, pLive)) return NULL;
  if (pDesc->fMatched) return pDesc;
  if (pDesc->fMatchChildren && !MatchChildren(pDesc, pLive, pFocus)) return NULL;
  if (pLive->hwnd) pDesc->hwnd = pLive->hwnd;
  if (pLive->dwProcessId) pDesc->dwProcessId = pLive->dwProcessId;
  pDesc->fMatched = TRUE;
  s_boundLog.push_back(pDesc);
  // Among top-level windows of one class only the one in front keeps the description matched.
  if (pDesc->fForeground && pFocus && pFocus->hwnd && pDesc->pParent && pLive->pParent &&
      pDesc->pParent->fAnyName && pLive->pParent->fAnyName &&
      MatchClassName(pFocus->pszName, pLive->pszName))
    pDesc->fMatched = pFocus->hwnd == pLive->hwnd;
  return pDesc;
}

Node* MatchTree(Node* pDesc, const Node* pLive, const Node* pFocus) {
  if (!pDesc || !pLive) return NULL;
  s_nMatchDepth++;
  Node* pResult = MatchTreeStep(pDesc, pLive, pFocus);
  if (--s_nMatchDepth == 0) s_boundLog.clear();
  return pResult;
}

BOOL CheckTabPage(Node* pMatched) {
  Node* pTab = FindDescendant(pMatched, (LONG_PTR)TEXT("SysTabControl32"), FIND_BY_NAME, FALSE,
                              FALSE);
  if (!pTab || !pTab->fMatched) return TRUE;
  if (pTab->pChild && (pTab->pChild->pNext || !pTab->pChild->pszName ||
                       wcscmp(pTab->pChild->pszName, TEXT("msctls_updown32")) != 0))
    return TRUE;
  for (Node* pChild = pMatched->pChild; pChild; pChild = pChild->pNext)
    if (IsDialogClass(pChild) && pChild->fMatched) return TRUE;
  return FALSE;
}

// A focus record: a basic node on the stack recording hwnd; release its name with
// ReleaseFocusRecord.
static void MakeFocusRecord(Node* pFocus, HWND hwnd) {
  NodeInit(pFocus);
  pFocus->pszName = NULL;
  if (hwnd) RecordWindow(pFocus, hwnd);
}

static void ReleaseFocusRecord(Node* pFocus) {
  LocalFree(pFocus->pszName);
  pFocus->pszName = NULL;
}

Node* MatchApplication(Node* pAppsRoot, const Node* pLiveRoot, HWND hwndFront) {
  if (!pAppsRoot || !pLiveRoot) return NULL;
  Node focus;
  memset(&focus, 0, sizeof(focus));
  MakeFocusRecord(&focus, hwndFront);
  Node* pResult = NULL;
  for (Node* pApp = pAppsRoot->pChild; pApp && !pResult; pApp = pApp->pNext) {
    ClearMatchMarks(pApp);
    pApp->fAnyName = TRUE;
    pResult = MatchTree(pApp, pLiveRoot, &focus);
  }
  ReleaseFocusRecord(&focus);
  return pResult;
}

Node* RematchWindow(Node* pDesc, HWND hwnd) {
  if (!pDesc || !pDesc->pParent) return NULL;
  Node* pSnap = SnapshotWindow(pDesc->pParent, hwnd);
  if (!pSnap) return NULL;
  ClearMatchMarks(pDesc);
  Node* pResult = MatchTree(pDesc, pSnap, NULL);
  NodeFree(pSnap);
  return pResult;
}

// RefreshBindings after its pause: snapshot, clear, match.
static Node* RefreshFromSnapshot(Node* pDesc, HWND hwnd) {
  Node* pLive = BuildLiveTree(pDesc->dwProcessId, hwnd);
  if (!pLive) return NULL;
  ClearMatchMarks(pDesc);
  pDesc->hwnd = hwnd;
  Node focus;
  memset(&focus, 0, sizeof(focus));
  MakeFocusRecord(&focus, hwnd);
  Node* pResult = MatchTree(pDesc, pLive, &focus);
  NodeFree(pLive);
  ReleaseFocusRecord(&focus);
  return pResult;
}

// The application's window is gone for good: not a window, and its handle names no process.
static BOOL WindowGone(HWND hwnd) {
  if (!hwnd || IsWindow(hwnd)) return FALSE;
  DWORD dwProcessId = 0;
  return GetWindowThreadProcessId(hwnd, &dwProcessId) == 0 || dwProcessId == 0;
}

Node* RefreshBindings(Node* pDesc) {
  if (!pDesc) return NULL;
  HWND hwnd = pDesc->hwnd;
  if (WindowGone(hwnd)) {
    g_fScriptError = 1;
    return NULL;
  }
  Sleep(10);
  return RefreshFromSnapshot(pDesc, hwnd);
}

Node* RefreshBindingsNoPause(Node* pDesc) {
  if (!pDesc) return NULL;
  HWND hwnd = pDesc->hwnd;
  if (WindowGone(hwnd)) {
    g_fScriptError = 1;
    return NULL;
  }
  return RefreshFromSnapshot(pDesc, hwnd);
}

// ---- Searches of script commands -----------------------------------------------------------------

BOOL FocusByIdAndClass(Node* pNode, LPCWSTR pszClass, LONG_PTR lCtrlId) {
  if (!pNode) return FALSE;
  ClearVisitMarks(pNode);
  Node* pFound;
  while ((pFound = FindDescendant(pNode, lCtrlId, FIND_BY_CTRLID, TRUE, TRUE)) != NULL) {
    if (pFound->hwnd &&
        (!pszClass || (pFound->pszName && _wcsicmp(pFound->pszName, pszClass) == 0)))
      break;
  }
  ClearVisitMarks(pNode);
  if (!pFound) return FALSE;
  SetRemoteFocus(pFound->hwnd);
  return TRUE;
}

Node* FindFloatChild(Node* pNode, LPCWSTR pszParentClass, LPCWSTR pszClass) {
  if (!pNode || !pszClass) return NULL;
  ClearVisitMarks(pNode);
  Node* pFound;
  while ((pFound = FindDescendant(pNode, (LONG_PTR)pszClass, FIND_BY_NAME, TRUE, TRUE)) != NULL) {
    if (pFound->hwnd && !pFound->fRequired &&
        (!pszParentClass || !pFound->pParent ||
         (pFound->pParent->pszName && _wcsicmp(pFound->pParent->pszName, pszParentClass) == 0)))
      break;
  }
  ClearVisitMarks(pNode);
  return pFound ? pFound->pParent : NULL;
}
