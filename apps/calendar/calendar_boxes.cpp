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

void BoxReset(BoxState* s) { memset(s, 0, sizeof(*s)); }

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

// A tap toggles the box under the stylus and tells the parent.
void BoxOnTap(HWND hwnd, BoxState* s, LPARAM lParam) {
  int i = BoxFromPoint(hwnd, s, (short)LOWORD(lParam), (short)HIWORD(lParam));
  SetFocus(hwnd);
  if (i < 0) return;
  s->afSelected[i] = !s->afSelected[i];
  NMHDR nmhdr;
  memset(&nmhdr, 0, sizeof(nmhdr));
  nmhdr.hwndFrom = hwnd;
  nmhdr.idFrom = (UINT_PTR)GetDlgCtrlID(hwnd);
  nmhdr.code = BXN_SELCHANGE;
  SendMessageW(GetParent(hwnd), WM_NOTIFY, nmhdr.idFrom, (LPARAM)&nmhdr);
}

LRESULT CALLBACK BoxWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_CREATE) return BoxOnCreate(hwnd);
  BoxState* s = BoxGetState(hwnd);
  if (!s) return DefWindowProcW(hwnd, uMsg, wParam, lParam);
  switch (uMsg) {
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
    case WM_LBUTTONDOWN: BoxOnTap(hwnd, s, lParam); return 0;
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
