// Bookmark capture: pairs the window chain of a new bookmark with the application's description
// nodes, copies the descriptions into the chain and captures what restoring will need.
#include "bookmarks.h"

#include "winmodel.h"

BOOL CaptureNode(Node* pChain, Node* pDesc, Node* pApp) {
  BOOL fResult = TRUE;
  if (pChain->fAnyName || !pChain->hwnd) {
    if (pChain->pszName && _wcsicmp(pChain->pszName, TEXT("Contacts App")) == 0) {
      static const LPCWSTR s_apszCard[] = {TEXT("Contacts"), TEXT("Dialog")};
      Node* pCard = FindByNamePath(pChain, s_apszCard, 2, FALSE, FALSE);
      if (pCard) {
        if (!pCard->pszText) ReadWindowText(pCard);
        if (pCard->pszText && pCard->nOrdinal == 2 && _wcsicmp(pCard->pszText, TEXT("< Name >")) == 0) {
          SetCursor(NULL);  // the wait cursor goes before a message that interrupts the save
          MessageBoxW(NULL, TEXT("The Contact is new. Please save it and continue with the bookmark."),
                      AGENT_CAPTION, MB_SETFOREGROUND | MB_ICONERROR);
          fResult = FALSE;
        }
      }
    }
  } else if (pChain->fHasText) {
    ReadWindowText(pChain);
  }
  CollectValues(pChain, pDesc);
  if (TransferControlState(pChain, &pChain->lValue, TRUE)) pChain->fHasValue = TRUE;
  ScriptRun(pDesc, pApp, pChain, 0, PHASE_CAPTURE);
  return fResult;
}

BOOL FillBookmark(Node* pDesc, Node* pChain, Node* pApp) {
  if (!pDesc->fMatched || !NodeMatches(pDesc, pChain)) return FALSE;
  if (pDesc->hwnd != pChain->hwnd) {
    if (pDesc->fForeground) {
      if (!RematchWindow(pDesc, pChain->hwnd)) return FALSE;
    } else if (!pDesc->fAnyName && !pChain->fAnyName) {
      return FALSE;
    }
  }
  if (pChain->pChild) {
    Node* pDescChild = pDesc->pChild;
    for (; pDescChild; pDescChild = pDescChild->pNext)
      if (FillBookmark(pDescChild, pChain->pChild, pApp)) break;
    if (!pDescChild) return FALSE;
  }
  NodeCopyDescription(pChain, pDesc);
  return CaptureNode(pChain, pDesc, pApp);
}
