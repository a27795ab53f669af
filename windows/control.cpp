// Control contents: the state of an edit, box-selection, form, scroll bar or tab control read
// into one 32-bit value when a bookmark is saved and written back when it is restored, and the
// reading of a window's text into a node.
#include "winmodel.h"
#include "hook.h"

// Control kinds by class name.
enum {
  CONTROL_NONE,
  CONTROL_EDIT,       // "Edit", "RichEdit", "RichEdit32": selection start
  CONTROL_BOXSELECT,  // "BOXSELECT": bit set of the selected boxes
  CONTROL_FORM,       // "ASForm": the window's own scroll bars
  CONTROL_SCROLLBAR,  // "ScrollBar": a scroll bar control, its parent scrolls
  CONTROL_TAB         // "SysTabControl32": selected tab
};

typedef struct ControlClass {
  LPCWSTR pszClass;  // class name, compared without regard to case
  int nKind;         // CONTROL_*
} ControlClass;

static const ControlClass s_aControlClasses[] = {
    {TEXT("Edit"), CONTROL_EDIT},           {TEXT("RichEdit"), CONTROL_EDIT},
    {TEXT("RichEdit32"), CONTROL_EDIT},     {TEXT("BOXSELECT"), CONTROL_BOXSELECT},
    {TEXT("ASForm"), CONTROL_FORM},         {TEXT("ScrollBar"), CONTROL_SCROLLBAR},
    {TEXT("SysTabControl32"), CONTROL_TAB},
};

static int ControlKind(LPCWSTR pszClass) {
  if (!pszClass) return CONTROL_NONE;
  for (const ControlClass& c : s_aControlClasses)
    if (_wcsicmp(pszClass, c.pszClass) == 0) return c.nKind;
  return CONTROL_NONE;
}

// ---- Scroll positions ----------------------------------------------------------------------------

static int ScrollPos(HWND hwnd, int nBar) {
  SCROLLINFO si;
  memset(&si, 0, sizeof(si));
  si.cbSize = sizeof(si);
  si.fMask = SIF_POS;
  return GetScrollInfo(hwnd, nBar, &si) ? si.nPos : 0;
}

DWORD GetScrollPositions(HWND hwnd) {
  DWORD dwHorz = (DWORD)ScrollPos(hwnd, SB_HORZ) & 0xFFFF;
  DWORD dwVert = (DWORD)ScrollPos(hwnd, SB_VERT) & 0xFFFF;
  return (dwVert << 16) | dwHorz;
}

// A scroll bar control keeps one position (SB_CTL); it is packed into the half of its
// orientation, so that restoring it scrolls the owner in the same direction. (The window's own
// bars, SB_HORZ and SB_VERT, which a form uses, do not exist on a scroll bar control.)
static DWORD GetScrollBarControlPosition(HWND hwnd) {
  DWORD dwPos = (DWORD)ScrollPos(hwnd, SB_CTL) & 0xFFFF;
  return (GetWindowLongW(hwnd, GWL_STYLE) & SBS_VERT) ? dwPos << 16 : dwPos;
}

static void SetScrollPos16(HWND hwnd, int nBar, DWORD dwPos) {
  SCROLLINFO si;
  memset(&si, 0, sizeof(si));
  si.cbSize = sizeof(si);
  si.fMask = SIF_POS;
  si.nPos = (int)dwPos;
  SetScrollInfo(hwnd, nBar, &si, TRUE);
}

void SetScrollPositions(HWND hwnd, DWORD dwValue, BOOL fWindow) {
  DWORD dwHorz = dwValue & 0xFFFF, dwVert = dwValue >> 16;
  if (fWindow) {
    SetScrollPos16(hwnd, SB_HORZ, dwHorz);
    SetScrollPos16(hwnd, SB_VERT, dwVert);
    // In each direction a move of one line, its reverse and the end of scrolling, so that the
    // window redraws itself at the new positions. A window that does not answer ends the rest.
    static const struct {
      UINT uMsg;
      WPARAM wCode;
    } s_aScrolls[] = {{WM_HSCROLL, SB_LINELEFT}, {WM_HSCROLL, SB_LINERIGHT},
                      {WM_HSCROLL, SB_ENDSCROLL}, {WM_VSCROLL, SB_LINEDOWN},
                      {WM_VSCROLL, SB_LINEUP},    {WM_VSCROLL, SB_ENDSCROLL}};
    for (const auto& scroll : s_aScrolls)
      if (!ExchangeMessage(hwnd, scroll.uMsg, scroll.wCode, 0, NULL)) return;
    return;
  }
  // A scroll bar control has one orientation: its owner hears exactly the message of that
  // orientation, with the position from that half of the value (0 is a position like any other).
  BOOL fVert = (GetWindowLongW(hwnd, GWL_STYLE) & SBS_VERT) != 0;
  DWORD dwPos = fVert ? dwVert : dwHorz;
  ExchangeMessage(GetParent(hwnd), fVert ? WM_VSCROLL : WM_HSCROLL,
                  (WPARAM)((dwPos << 16) | SB_THUMBPOSITION), (LPARAM)hwnd, NULL);
}

// ---- Notifications through the hook --------------------------------------------------------------

// Sends hwndParent a WM_NOTIFY {hwndFrom, idFrom = nCtrlId, code} from inside its own thread;
// the window must be hooked. FALSE when the parent did not answer.
static BOOL SendHookedNotify(HWND hwndParent, HWND hwndFrom, DWORD nCtrlId, UINT uCode) {
  NMHDR nmhdr;
  memset(&nmhdr, 0, sizeof(nmhdr));
  nmhdr.hwndFrom = hwndFrom;
  nmhdr.idFrom = nCtrlId;
  nmhdr.code = uCode;
  HookRequest request = {WM_NOTIFY, &nCtrlId, 0, &nmhdr, (UINT)sizeof(nmhdr)};
  return ExchangeHookRequest(hwndParent, &request, NULL);
}

// The answer of an exchange as a count (0 when none came).
static DWORD ExchangeCount(HWND hwnd, UINT uMsg) {
  LRESULT lResult = 0;
  ExchangeMessage(hwnd, uMsg, 0, 0, &lResult);
  return (DWORD)lResult;
}

// ---- Box selection -------------------------------------------------------------------------------

static BOOL CaptureBoxSelect(HWND hwnd, LONG_PTR* plValue) {
  LRESULT lCount = 0;
  if (!ExchangeMessage(hwnd, BSM_GETCOUNT, 0, 0, &lCount)) return FALSE;
  DWORD n = (DWORD)lCount;
  // The array goes through the hook's private lParam buffer: at most that many entries.
  DWORD nMax = HOOK_LPARAM_BUFFER / sizeof(DWORD);
  if (n > nMax) n = nMax;
  DWORD adwBoxes[HOOK_LPARAM_BUFFER / sizeof(DWORD)];
  DWORD dwValue = 0;
  BOOL fWasHooked = IsWindowHooked(hwnd);
  if (n > 0 && (fWasHooked || HookWindow(hwnd))) {
    HookRequest request = {BSM_GETSELECTION, &n, 0, adwBoxes, (UINT)(n * sizeof(DWORD))};
    LRESULT lStored = 0;
    BOOL fAnswered = ExchangeHookRequest(hwnd, &request, &lStored);
    if (!fWasHooked) UnhookWindow(hwnd);
    if (!fAnswered) return FALSE;
    DWORD k = (DWORD)lStored;
    if (k > n) k = n;
    for (DWORD i = 0; i < k; i++) dwValue |= 1u << (adwBoxes[i] % 32);
  }
  *plValue = (LONG_PTR)(LONG)dwValue;
  return TRUE;
}

// Waits for the control to be filled: asks at once, then every BOXSELECT_WAIT_STEP_MS, at most
// BOXSELECT_WAIT_TRIES times, and gives up at once when the script error flag is set. The count,
// 0 when the control stayed empty.
static DWORD WaitBoxCount(HWND hwnd) {
  DWORD n = ExchangeCount(hwnd, BSM_GETCOUNT);
  for (int i = 0; n == 0 && i < BOXSELECT_WAIT_TRIES && !g_fScriptError; i++) {
    Sleep(BOXSELECT_WAIT_STEP_MS);
    n = ExchangeCount(hwnd, BSM_GETCOUNT);
  }
  return n;
}

static BOOL RestoreBoxSelect(Node* pNode, DWORD dwValue) {
  HWND hwnd = pNode->hwnd;
  DWORD n = ExchangeCount(hwnd, BSM_GETCOUNT);
  if (dwValue != 0 && n == 0) n = WaitBoxCount(hwnd);
  DWORD i = 0;
  while (i < n && !(dwValue & (1u << (i % 32)))) i++;
  if (i >= n) return TRUE;
  if (!ExchangeMessage(hwnd, BSM_SELECTFIRST, i, 1, NULL)) return TRUE;
  for (DWORD j = i + 1; j < n; j++)
    if (!ExchangeMessage(hwnd, BSM_SETSELECT, j, (LPARAM)(dwValue & (1u << (j % 32))), NULL))
      return TRUE;
  HWND hwndParent = pNode->pParent ? pNode->pParent->hwnd : NULL;
  if (hwndParent) {
    BOOL fWasHooked = IsWindowHooked(hwndParent);
    if (fWasHooked || HookWindow(hwndParent)) {
      SendHookedNotify(hwndParent, hwnd, pNode->nCtrlId, BSN_SELCHANGED);
      if (!fWasHooked) UnhookWindow(hwndParent);
    }
  }
  return TRUE;
}

// ---- Tab control ---------------------------------------------------------------------------------

// The parent hears the tap (NM_CLICK), is asked (TCN_SELCHANGING), the tab changes, and the
// parent hears the change (TCN_SELCHANGE), each notification made on the parent's own thread.
// A program that does not answer ends the sequence.
static BOOL RestoreTab(Node* pNode, DWORD dwValue) {
  HWND hwnd = pNode->hwnd;
  HWND hwndParent = GetParent(hwnd);
  BOOL fWasHooked = IsWindowHooked(hwndParent);
  BOOL fHooked = fWasHooked || HookWindow(hwndParent);
  BOOL fAnswered = TRUE;
  if (fHooked)
    fAnswered = SendHookedNotify(hwndParent, hwnd, pNode->nCtrlId, NM_CLICK) &&
                SendHookedNotify(hwndParent, hwnd, pNode->nCtrlId, TCN_SELCHANGING);
  if (fAnswered) fAnswered = ExchangeMessage(hwnd, TCM_SETCURSEL, dwValue, 0, NULL);
  if (fHooked && fAnswered) SendHookedNotify(hwndParent, hwnd, pNode->nCtrlId, TCN_SELCHANGE);
  if (fHooked && !fWasHooked) UnhookWindow(hwndParent);
  return TRUE;
}

// ---- Capture and restore -------------------------------------------------------------------------

// The cells EM_GETSEL was given by exchanges that ended before the control answered: the
// control may still write into them, so they are kept (a few bytes, only after a time-out).
typedef struct AnswerCell {
  DWORD dwValue;              // what the control writes
  struct AnswerCell* pNext;   // next abandoned cell
} AnswerCell;
static AnswerCell* s_pAbandonedCells = NULL;  // worker thread only

// The edit control writes the selection start into a cell of its own, not into this frame.
static BOOL CaptureEditCaret(HWND hwnd, LONG_PTR* plValue) {
  AnswerCell* pCell = (AnswerCell*)LocalAlloc(LPTR, sizeof(AnswerCell));
  if (!pCell) return FALSE;
  if (!ExchangeMessage(hwnd, EM_GETSEL, (WPARAM)&pCell->dwValue, 0, NULL)) {
    pCell->pNext = s_pAbandonedCells;
    s_pAbandonedCells = pCell;
    return FALSE;
  }
  *plValue = (LONG_PTR)(LONG)pCell->dwValue;
  LocalFree(pCell);
  return TRUE;
}

// A capture whose exchange was not answered takes nothing (*plValue unchanged, FALSE).
static BOOL CaptureState(Node* pNode, int nKind, LONG_PTR* plValue) {
  HWND hwnd = pNode->hwnd;
  switch (nKind) {
    case CONTROL_EDIT:
      return CaptureEditCaret(hwnd, plValue);
    case CONTROL_BOXSELECT:
      return CaptureBoxSelect(hwnd, plValue);
    case CONTROL_FORM:
      *plValue = (LONG_PTR)(LONG)GetScrollPositions(hwnd);
      return TRUE;
    case CONTROL_SCROLLBAR:
      *plValue = (LONG_PTR)(LONG)GetScrollBarControlPosition(hwnd);
      return TRUE;
    case CONTROL_TAB: {
      LRESULT lSel = 0;
      if (!ExchangeMessage(hwnd, TCM_GETCURSEL, 0, 0, &lSel)) return FALSE;
      LONG nSel = (LONG)lSel;
      *plValue = nSel;
      return nSel != -1;
    }
  }
  return FALSE;
}

static BOOL RestoreState(Node* pNode, int nKind, DWORD dwValue) {
  HWND hwnd = pNode->hwnd;
  switch (nKind) {
    case CONTROL_EDIT:
      // The agent does not wait for the edit control to carry them out.
      SendNotifyMessageW(hwnd, EM_SETSEL, dwValue, (LPARAM)dwValue);
      SendNotifyMessageW(hwnd, EM_SCROLLCARET, 0, 0);
      return TRUE;
    case CONTROL_BOXSELECT:
      return RestoreBoxSelect(pNode, dwValue);
    case CONTROL_FORM:
      SetScrollPositions(hwnd, dwValue, TRUE);
      return TRUE;
    case CONTROL_SCROLLBAR:
      SetScrollPositions(hwnd, dwValue, FALSE);
      return TRUE;
    case CONTROL_TAB:
      return RestoreTab(pNode, dwValue);
  }
  return FALSE;
}

BOOL TransferControlState(Node* pNode, LONG_PTR* plValue, BOOL fCapture) {
  if (!pNode || !pNode->hwnd || !plValue) return FALSE;
  int nKind = ControlKind(pNode->pszName);
  if (nKind == CONTROL_NONE) return FALSE;
  if (fCapture) return CaptureState(pNode, nKind, plValue);
  return RestoreState(pNode, nKind, (DWORD)*plValue);
}

// ---- Window text ---------------------------------------------------------------------------------

LPWSTR ReadWindowText(Node* pNode) {
  if (!pNode) return NULL;
  LocalFree(pNode->pszText);
  pNode->pszText = NULL;
  int cch = GetWindowTextLengthW(pNode->hwnd);
  if (cch <= 0) return NULL;
  LPWSTR psz = (LPWSTR)LocalAlloc(LMEM_FIXED, ((size_t)cch + 1) * sizeof(WCHAR));
  if (!psz) return NULL;
  int cchGot = GetWindowTextW(pNode->hwnd, psz, cch + 1);
  if (cchGot < 0) cchGot = 0;
  if (cchGot > cch) cchGot = cch;
  psz[cchGot] = 0;
  pNode->pszText = psz;
  return psz;
}
