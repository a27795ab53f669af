// List view and tree view statements: the focused item's text, finding an item by text or by
// item data, setting item states, and the selected tree item as a path of texts. List views are
// reached through the window hook (the control's own thread carries out the message).
#include "interp.h"

// Hooks the control for the statement's forwarded calls; TRUE when this statement hooked it.
static BOOL HookAround(HWND hwnd) { return !IsWindowHooked(hwnd) && HookWindow(hwnd); }
static void UnhookAround(HWND hwnd, BOOL fHooked) {
  if (fHooked) UnhookWindow(hwnd);
}

// A forwarded list view call: wParam by value, the record as a copied buffer.
static LRESULT ForwardListCall(HWND hwnd, UINT uMsg, DWORD dwWParam, void* pRecord, UINT cbRecord) {
  HookRequest r;
  r.uMsg = uMsg;
  r.pWParam = &dwWParam;
  r.cbWParam = 0;
  r.pLParam = pRecord;
  r.cbLParam = cbRecord;
  return ForwardHookRequest(hwnd, &r);
}

// The texts of the columns a selector names (low 16 bits: count, 0 counts as 1; high 16 bits:
// first column) of item i, joined with "$", into the statement's buffer (cut to its size).
static void ReadItemText(HWND hwnd, int i, LONG_PTR lSelector, LPWSTR pszBuffer) {
  int nColumns = (int)(lSelector & 0xFFFF);
  int nFirst = (int)((lSelector >> 16) & 0xFFFF);
  if (nColumns == 0) nColumns = 1;
  pszBuffer[0] = 0;
  int cch = 0;
  for (int k = 0; k < nColumns && !g_fScriptError; k++) {  // a list that does not answer ends it
    if (k > 0 && cch < STATEMENT_TEXT_CCH - 1) {
      pszBuffer[cch++] = '$';
      pszBuffer[cch] = 0;
    }
    LVITEMW item;
    memset(&item, 0, sizeof(item));
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.iSubItem = nFirst + k;
    item.pszText = pszBuffer + cch;
    item.cchTextMax = STATEMENT_TEXT_CCH - cch;
    ForwardListCall(hwnd, LVM_GETITEMTEXTW, (DWORD)i, &item, sizeof(item));
    if (!pszBuffer[cch] && nFirst == 0) {
      // Lists that keep their texts behind the item data: the forwarder copies that text.
      item.mask = LVIF_PARAM;
      ForwardListCall(hwnd, LVM_GETITEMW, (DWORD)i, &item, sizeof(item));
    }
    pszBuffer[STATEMENT_TEXT_CCH - 1] = 0;
    cch = (int)wcslen(pszBuffer);
  }
}

void ExecListGetFocusedItem(ScriptContext* c) {
  Statement* s = c->pStatement;
  LONG_PTR lv, f, sel;
  if (!ArgEval(c, s->pArg1, &lv)) return;
  if (!lv) {
    c->nStatus = 0;
    return;
  }
  if (!ArgEval(c, s->pArg2, &f) || !ArgEval(c, s->pArg3, &sel)) return;
  HWND hwnd = (HWND)lv;
  LPARAM lFlags = ((f & 1) ? LVNI_FOCUSED : 0) | ((f & 2) ? LVNI_SELECTED : 0);
  int nItem = (int)SendMessageW(hwnd, LVM_GETNEXTITEM, (WPARAM)-1, lFlags);
  if (nItem < 0) {
    SetTextResult(c);
    return;
  }
  BOOL fHooked = HookAround(hwnd);
  ReadItemText(hwnd, nItem, sel, c->pszText);
  UnhookAround(hwnd, fHooked);
  if (!c->pszText[0]) {
    c->nStatus = 0;
    return;
  }
  SetTextResult(c);
}

// LVM_FINDITEMW by text, from the start; -1 when nothing matches.
static LRESULT FindByText(HWND hwnd, UINT uFlags, LPCWSTR pszText) {
  LVFINDINFOW info;
  memset(&info, 0, sizeof(info));
  info.flags = uFlags;
  info.psz = pszText;
  return ForwardListCall(hwnd, LVM_FINDITEMW, (DWORD)-1, &info, sizeof(info));
}

void ExecListFindItem(ScriptContext* c) {
  Statement* s = c->pStatement;
  LONG_PTR lv, t;
  if (!ArgEval(c, s->pArg1, &lv)) return;
  if (!lv) {
    c->nStatus = 0;
    return;
  }
  if (!ArgEval(c, s->pArg3, &t)) return;
  HWND hwnd = (HWND)lv;
  LPCWSTR pszWanted = t ? (LPCWSTR)t : TEXT("");
  if (s->pArg2) {
    LONG_PTR sel;
    if (!ArgEval(c, s->pArg2, &sel)) return;
    BOOL fFirstColumn = sel == -1;
    if (fFirstColumn) sel = 1;
    int nCount = (int)SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0);
    BOOL fHooked = HookAround(hwnd);
    BOOL fFound = FALSE;
    s->lResult = 0;
    for (int i = 0; i < nCount && !fFound && !g_fScriptError; i++) {
      ReadItemText(hwnd, i, sel, c->pszText);
      if (c->pszText[0] && wcscmp(c->pszText, pszWanted) == 0) {
        s->lResult = i;
        fFound = TRUE;
      }
    }
    UnhookAround(hwnd, fHooked);
    c->pszText[0] = 0;
    if (!fFound && !fFirstColumn) c->nStatus = 0;
    return;
  }
  // Whole text, then its start, then (for a file name) the name without its extension. The
  // search works on a copy, so the operand's text is never changed.
  WCHAR szWanted[HOOK_TEXT_CCH];
  CopyTextCut(szWanted, HOOK_TEXT_CCH, pszWanted);
  BOOL fHooked = HookAround(hwnd);
  s->lResult = FindByText(hwnd, LVFI_STRING, szWanted);
  if (s->lResult == -1) s->lResult = FindByText(hwnd, LVFI_PARTIAL, szWanted);
  LPWSTR pDot = wcsrchr(szWanted, '.');
  if (s->lResult == -1 && pDot) {
    *pDot = 0;
    s->lResult = FindByText(hwnd, LVFI_PARTIAL, szWanted);
  }
  UnhookAround(hwnd, fHooked);
}

// A forwarded LVM_SETITEMW of the item's focus and selection state.
static LRESULT SetItemState(HWND hwnd, int i, UINT uState, UINT uMask) {
  LVITEMW item;
  memset(&item, 0, sizeof(item));
  item.mask = LVIF_STATE;
  item.iItem = i;
  item.state = uState;
  item.stateMask = uMask;
  return ForwardListCall(hwnd, LVM_SETITEMW, 0, &item, sizeof(item));
}

void ExecListSetItem(ScriptContext* c) {
  Statement* s = c->pStatement;
  LONG_PTR lv, idx, lFlags;
  if (!ArgEval(c, s->pArg1, &lv)) return;
  if (!lv) {
    c->nStatus = 0;
    return;
  }
  if (!ArgEval(c, s->pArg2, &idx) || !ArgEval(c, s->pArg3, &lFlags)) return;
  HWND hwnd = (HWND)lv;
  BYTE f = (BYTE)lFlags;
  UINT uState = ((f & 1) ? LVIS_FOCUSED : 0) | ((f & 2) ? LVIS_SELECTED : 0);
  BOOL fHooked = HookAround(hwnd);
  if (f & 4) {
    int nCount = (int)SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < nCount; i++) SetItemState(hwnd, i, 0, LVIS_FOCUSED | LVIS_SELECTED);
  }
  if (idx >= 0) {
    s->lResult = SetItemState(hwnd, (int)idx, uState, uState);
    SendMessageW(hwnd, LVM_ENSUREVISIBLE, (WPARAM)idx, FALSE);
  }
  UnhookAround(hwnd, fHooked);
}

// The item data of item i as the selector picks it (0: the data value itself).
static LONG_PTR ReadItemData(HWND hwnd, int i, LONG_PTR lSelector) {
  LVITEMW item;
  memset(&item, 0, sizeof(item));
  item.mask = LVIF_PARAM;
  item.iItem = i;
  item.cchTextMax = (int)lSelector;
  ForwardListCall(hwnd, LVM_GETITEMW, (DWORD)i, &item, sizeof(item));
  return item.lParam;
}

void ExecGetObsId(ScriptContext* c) {
  Statement* s = c->pStatement;
  LONG_PTR lv, sel;
  if (!ArgEval(c, s->pArg1, &lv)) return;
  if (!lv) {
    c->nStatus = 0;
    return;
  }
  if (!ArgEval(c, s->pArg2, &sel)) return;
  HWND hwnd = (HWND)lv;
  int nItem = (int)SendMessageW(hwnd, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_FOCUSED);
  if (nItem < 0) {
    c->nStatus = 0;
    return;
  }
  BOOL fHooked = HookAround(hwnd);
  s->lResult = ReadItemData(hwnd, nItem, sel);
  UnhookAround(hwnd, fHooked);
}

void ExecSetObsId(ScriptContext* c) {
  Statement* s = c->pStatement;
  LONG_PTR lv, sel, want;
  if (!ArgEval(c, s->pArg1, &lv)) return;
  if (!lv) {
    c->nStatus = 0;
    return;
  }
  if (!ArgEval(c, s->pArg2, &sel) || !ArgEval(c, s->pArg3, &want)) return;
  if (want == 0) {
    s->lResult = -1;
    return;
  }
  HWND hwnd = (HWND)lv;
  int nCount = (int)SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0);
  BOOL fHooked = HookAround(hwnd);
  BOOL fFound = FALSE;
  for (int i = 0; i < nCount && !fFound; i++) {
    if (ReadItemData(hwnd, i, sel) == want) {
      s->lResult = i;
      fFound = TRUE;
    }
  }
  UnhookAround(hwnd, fHooked);
  if (!fFound) c->nStatus = 0;
}

// ---- Tree views ------------------------------------------------------------------------------------

#define TREE_DEPTH_MAX 64  // levels a path is read through (a safeguard against a broken tree)

static HTREEITEM TreeNext(HWND hwnd, UINT uCode, HTREEITEM hItem) {
  return (HTREEITEM)SendMessageW(hwnd, TVM_GETNEXTITEM, uCode, (LPARAM)hItem);
}

// The item's text (cut to cch characters with the terminator); FALSE when it cannot be read.
static BOOL TreeItemText(HWND hwnd, HTREEITEM hItem, LPWSTR pszText, int cch) {
  TVITEMW item;
  memset(&item, 0, sizeof(item));
  item.mask = TVIF_TEXT;
  item.hItem = hItem;
  item.pszText = pszText;
  item.cchTextMax = cch;
  pszText[0] = 0;
  BOOL fOk = SendMessageW(hwnd, TVM_GETITEMW, 0, (LPARAM)&item) != 0;
  pszText[cch - 1] = 0;
  return fOk;
}

void ExecTreeGetFocusedItem(ScriptContext* c) {
  Statement* s = c->pStatement;
  LONG_PTR tv;
  if (!ArgEval(c, s->pArg1, &tv)) return;
  if (!tv) {
    c->nStatus = 0;
    return;
  }
  HWND hwnd = (HWND)tv;
  HTREEITEM hSelected = TreeNext(hwnd, TVGN_CARET, NULL);
  HTREEITEM hRoot = TreeNext(hwnd, TVGN_ROOT, NULL);
  if (!hSelected) {
    c->nStatus = 0;
    return;
  }
  // Texts are put in front of the path read so far; a path too long for the buffer loses its
  // deepest characters.
  WCHAR szItem[STATEMENT_TEXT_CCH];
  WCHAR szPath[STATEMENT_TEXT_CCH];
  HTREEITEM hItem = hSelected;
  for (int nDepth = 0; nDepth < TREE_DEPTH_MAX; nDepth++) {
    HTREEITEM hParent = TreeNext(hwnd, TVGN_PARENT, hItem);
    if (TreeItemText(hwnd, hItem, szItem, STATEMENT_TEXT_CCH)) {
      wcscpy(szPath, c->pszText);
      int cch = 0;
      for (LPCWSTR p = szItem; *p && cch < STATEMENT_TEXT_CCH - 1; p++) c->pszText[cch++] = *p;
      if (cch < STATEMENT_TEXT_CCH - 1) c->pszText[cch++] = '$';
      for (LPCWSTR p = szPath; *p && cch < STATEMENT_TEXT_CCH - 1; p++) c->pszText[cch++] = *p;
      c->pszText[cch] = 0;
    }
    if (hParent == hRoot || hParent == hItem) break;
    hItem = hParent;
  }
  size_t cch = wcslen(c->pszText);
  if (cch == 0) {
    c->nStatus = 0;
    return;
  }
  if (c->pszText[cch - 1] == '$') c->pszText[cch - 1] = 0;
  SetTextResult(c);
}

// The child of hParent (NULL: the top level) whose text is pszText exactly; NULL when none.
static HTREEITEM FindTreeChild(HWND hwnd, HTREEITEM hParent, LPCWSTR pszText) {
  WCHAR szItem[STATEMENT_TEXT_CCH];
  for (HTREEITEM hItem = TreeNext(hwnd, TVGN_CHILD, hParent); hItem;) {
    if (TreeItemText(hwnd, hItem, szItem, STATEMENT_TEXT_CCH) && wcscmp(szItem, pszText) == 0)
      return hItem;
    hItem = TreeNext(hwnd, TVGN_NEXT, hItem);
    if (hItem && TreeNext(hwnd, TVGN_PARENT, hItem) != hParent) hItem = NULL;
  }
  return NULL;
}

void ExecTreeSetFocusedItem(ScriptContext* c) {
  Statement* s = c->pStatement;
  LONG_PTR tv, t;
  if (!ArgEval(c, s->pArg1, &tv)) return;
  if (!tv) {
    c->nStatus = 0;
    return;
  }
  if (!ArgEval(c, s->pArg3, &t)) return;
  HWND hwnd = (HWND)tv;
  // The path is split on a copy, so the operand's text is never changed.
  LPWSTR pszPath = StringDuplicate(t ? (LPCWSTR)t : TEXT(""), -1);
  if (!pszPath) {
    c->nStatus = 0;
    return;
  }
  HTREEITEM hRoot = TreeNext(hwnd, TVGN_ROOT, NULL);
  HTREEITEM hParent = TreeNext(hwnd, TVGN_CHILD, hRoot) ? hRoot : NULL;
  HTREEITEM hFound = NULL;
  for (LPWSTR pszPart = pszPath; pszPart;) {
    LPWSTR pSep = wcschr(pszPart, '$');
    if (pSep) *pSep = 0;
    hFound = FindTreeChild(hwnd, hParent, pszPart);
    if (!hFound) break;
    hParent = hFound;
    pszPart = pSep ? pSep + 1 : NULL;
  }
  LocalFree(pszPath);
  SendMessageW(hwnd, TVM_SELECTITEM, TVGN_CARET, (LPARAM)hFound);
}
