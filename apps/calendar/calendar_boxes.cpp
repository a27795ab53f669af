// The "BOXSELECT" control of the calendar: a grid of boxes with texts, any of which the user
// selects or deselects by tapping it; the owner fills the grid and reads the selection.
#include "calendar.h"

#include <string.h>

namespace {

struct BoxState {
  int nColumns;                            // columns of the filled grid (0: not filled)
  int nRows;                               // rows of the filled grid
  WCHAR aszText[BOX_MAX][BOX_TEXT_MAX];    // text of each box
  BOOL afSelected[BOX_MAX];                // selection of each box
  BOOL fStroke;                            // the stylus is down on the control
  int nAnchor;                             // box where the stroke began, -1 outside every box
  BOOL fAnchorState;                       // the state the stroke gives its boxes
  BOOL afBefore[BOX_MAX];                  // the selection when the stroke began
};

BoxState* BoxGetState(HWND hwnd) { return (BoxState*)GetWindowLongPtrW(hwnd, GWLP_USERDATA); }

int BoxCount(const BoxState* s) { return s->nColumns * s->nRows; }

BOOL BoxValid(const BoxState* s, WPARAM i) { return i < (WPARAM)BoxCount(s); }

LRESULT BoxOnCreate(HWND hwnd) {
  BoxState* s = (BoxState*)LocalAlloc(LPTR, sizeof(BoxState));
  if (!s) return -1;
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, (LONG_PTR)s);
  return 0;
}

void BoxOnDestroy(HWND hwnd) {
  BoxState* s = BoxGetState(hwnd);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  if (s) LocalFree(s);
}

// No boxes left. A stroke under way goes on (its lifting still tells the parent), without boxes.
void BoxReset(BoxState* s) {
  BOOL fStroke = s->fStroke;
  memset(s, 0, sizeof(*s));
  s->fStroke = fStroke;
  s->nAnchor = -1;
}

LRESULT BoxSetGrid(BoxState* s, WPARAM nColumns, LPARAM nRows) {
  if (nColumns < 1 || nRows < 1 || (LPARAM)nColumns * nRows > BOX_MAX) return FALSE;
  BoxReset(s);
  s->nColumns = (int)nColumns;
  s->nRows = (int)nRows;
  return TRUE;
}

LRESULT BoxSelectFirst(BoxState* s, WPARAM i, LPARAM fSelect) {
  if (!BoxValid(s, i)) return FALSE;
  memset(s->afSelected, 0, sizeof(s->afSelected));
  s->afSelected[i] = fSelect != 0;
  return TRUE;
}

LRESULT BoxSetSelect(BoxState* s, WPARAM i, LPARAM fSelect) {
  if (!BoxValid(s, i)) return FALSE;
  s->afSelected[i] = fSelect != 0;
  return TRUE;
}

LRESULT BoxGetSelection(const BoxState* s, WPARAM nCapacity, DWORD* pdwOut) {
  if (!pdwOut) return 0;
  WPARAM k = 0;
  for (int i = 0; i < BoxCount(s) && k < nCapacity; i++)
    if (s->afSelected[i]) pdwOut[k++] = (DWORD)i;
  return (LRESULT)k;
}

LRESULT BoxSetText(BoxState* s, WPARAM i, LPCWSTR psz) {
  if (!BoxValid(s, i)) return FALSE;
  s->aszText[i][0] = 0;
  if (psz) {
    wcsncpy(s->aszText[i], psz, BOX_TEXT_MAX - 1);
    s->aszText[i][BOX_TEXT_MAX - 1] = 0;
  }
  return TRUE;
}

LRESULT BoxGetText(const BoxState* s, WPARAM i, WCHAR* pszOut) {
  if (!BoxValid(s, i) || !pszOut) return -1;
  wcscpy(pszOut, s->aszText[i]);
  return (LRESULT)wcslen(pszOut);
}

// The box's cell: the client area split evenly into the grid's columns and rows.
BOOL BoxRect(HWND hwnd, const BoxState* s, int i, RECT* prc) {
  if (!prc || i < 0 || i >= BoxCount(s)) return FALSE;
  RECT rc;
  GetClientRect(hwnd, &rc);
  int cx = (rc.right - rc.left) / s->nColumns, cy = (rc.bottom - rc.top) / s->nRows;
  int col = i / s->nRows, row = i % s->nRows;
  prc->left = col * cx;
  prc->top = row * cy;
  prc->right = prc->left + cx;
  prc->bottom = prc->top + cy;
  return TRUE;
}

int BoxFromPoint(HWND hwnd, const BoxState* s, int x, int y) {
  for (int i = 0; i < BoxCount(s); i++) {
    RECT rc;
    if (BoxRect(hwnd, s, i, &rc) && x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom)
      return i;
  }
  return -1;
}

void BoxNotifyParent(HWND hwnd) {
  NMHDR nmhdr;
  memset(&nmhdr, 0, sizeof(nmhdr));
  nmhdr.hwndFrom = hwnd;
  nmhdr.idFrom = (UINT_PTR)GetDlgCtrlID(hwnd);
  nmhdr.code = BXN_SELCHANGE;
  SendMessageW(GetParent(hwnd), WM_NOTIFY, nmhdr.idFrom, (LPARAM)&nmhdr);
}

// The stylus goes down: a tap toggles the box under it; a box-select press (fNew) first clears
// the selection and selects that box. The stroke remembers the selection it started from.
void BoxOnStylusDown(HWND hwnd, BoxState* s, LPARAM lParam, BOOL fNew) {
  SetFocus(hwnd);
  SetCapture(hwnd);
  if (fNew) memset(s->afSelected, 0, sizeof(s->afSelected));
  memcpy(s->afBefore, s->afSelected, sizeof(s->afBefore));
  s->fStroke = TRUE;
  s->nAnchor = BoxFromPoint(hwnd, s, (short)LOWORD(lParam), (short)HIWORD(lParam));
  if (s->nAnchor < 0) return;
  s->fAnchorState = !s->afSelected[s->nAnchor];
  s->afSelected[s->nAnchor] = s->fAnchorState;
}

// Dragging: the boxes of the rectangle from the anchor to the box under the stylus take the
// anchor's new state; every other box is as it was when the stroke began.
void BoxOnStylusMove(HWND hwnd, BoxState* s, WPARAM wParam, LPARAM lParam) {
  if (!s->fStroke || s->nAnchor < 0 || !(wParam & MK_LBUTTON)) return;
  int i = BoxFromPoint(hwnd, s, (short)LOWORD(lParam), (short)HIWORD(lParam));
  if (i < 0) return;
  int c0 = s->nAnchor / s->nRows, r0 = s->nAnchor % s->nRows, c1 = i / s->nRows, r1 = i % s->nRows;
  if (c0 > c1) { int t = c0; c0 = c1; c1 = t; }
  if (r0 > r1) { int t = r0; r0 = r1; r1 = t; }
  for (int k = 0; k < BoxCount(s); k++) {
    int c = k / s->nRows, r = k % s->nRows;
    s->afSelected[k] = c >= c0 && c <= c1 && r >= r0 && r <= r1 ? s->fAnchorState : s->afBefore[k];
  }
}

// The stylus is lifted: the stroke ends and the parent hears of the new selection.
void BoxOnStylusUp(HWND hwnd, BoxState* s) {
  if (!s->fStroke) return;
  s->fStroke = FALSE;
  ReleaseCapture();
  BoxNotifyParent(hwnd);
}

// Paints every box: its frame, its text, and a selected box filled in the highlight colour.
void BoxOnPaint(HWND hwnd, const BoxState* s) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (!hdc) return;
  RECT rcClient;
  GetClientRect(hwnd, &rcClient);
  FillRect(hdc, &rcClient, GetSysColorBrush(COLOR_WINDOW));
  SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(hdc, TRANSPARENT);
  for (int i = 0; i < BoxCount(s); i++) {
    RECT rc;
    if (!BoxRect(hwnd, s, i, &rc)) continue;
    FillRect(hdc, &rc, GetSysColorBrush(s->afSelected[i] ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    FrameRect(hdc, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
    SetTextColor(hdc, GetSysColor(s->afSelected[i] ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT rcText = {rc.left + 2, rc.top, rc.right - 2, rc.bottom};
    DrawTextW(hdc, s->aszText[i], -1, &rcText, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  EndPaint(hwnd, &ps);
}

// The messages after which the boxes look different.
BOOL BoxChangesLook(UINT uMsg) {
  switch (uMsg) {
    case BSM_SELECTFIRST: case BSM_SETSELECT: case BSM_RESETCONTENT: case BSM_SETGRID: case BSM_SETBOXTEXT:
    case WM_LBUTTONDOWN: case BSM_BOXSELECTDOWN: case WM_MOUSEMOVE: case WM_LBUTTONUP:
      return TRUE;
  }
  return FALSE;
}

LRESULT CALLBACK BoxWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_CREATE) return BoxOnCreate(hwnd);
  BoxState* s = BoxGetState(hwnd);
  if (!s) return DefWindowProcW(hwnd, uMsg, wParam, lParam);
  if (BoxChangesLook(uMsg)) InvalidateRect(hwnd, NULL, FALSE);  // painted once the change is made
  switch (uMsg) {
    case WM_PAINT: BoxOnPaint(hwnd, s); return 0;
    case BSM_GETCOUNT: return BoxCount(s);
    case BSM_GETSELECTION: return BoxGetSelection(s, wParam, (DWORD*)lParam);
    case BSM_SELECTFIRST: return BoxSelectFirst(s, wParam, lParam);
    case BSM_SETSELECT: return BoxSetSelect(s, wParam, lParam);
    case BSM_RESETCONTENT: BoxReset(s); return TRUE;
    case BSM_SETGRID: return BoxSetGrid(s, wParam, lParam);
    case BSM_SETBOXTEXT: return BoxSetText(s, wParam, (LPCWSTR)lParam);
    case BSM_GETBOXTEXT: return BoxGetText(s, wParam, (WCHAR*)lParam);
    case BSM_GETBOXRECT: return BoxRect(hwnd, s, (int)wParam, (RECT*)lParam);
    case BSM_GETGRID: return MAKELONG(s->nColumns, s->nRows);
    case WM_LBUTTONDOWN: BoxOnStylusDown(hwnd, s, lParam, FALSE); return 0;
    case BSM_BOXSELECTDOWN: BoxOnStylusDown(hwnd, s, lParam, TRUE); return 0;
    case WM_MOUSEMOVE: BoxOnStylusMove(hwnd, s, wParam, lParam); return 0;
    case WM_LBUTTONUP: BoxOnStylusUp(hwnd, s); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_NCDESTROY: BoxOnDestroy(hwnd); break;
  }
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

}  // namespace

BOOL CalendarRegisterBoxClass(HINSTANCE hInstance) {
  WNDCLASSW wc;
  memset(&wc, 0, sizeof(wc));
  wc.lpfnWndProc = BoxWndProc;
  wc.hInstance = hInstance;
  wc.lpszClassName = CALENDAR_BOX_CLASS;
  return RegisterClassW(&wc) != 0;
}
