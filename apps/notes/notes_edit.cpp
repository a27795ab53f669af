// The document view of Notes: the device's multi-line Edit control, subclassed so that the user
// can move through a long document by lines and pages. The control itself moves the caret only by
// characters and scrolls only to keep the caret in view; Notes adds the Up, Down, Page Up and Page
// Down keys, the control's own vertical scroll bar (kept in step with the first visible line, and
// answering WM_VSCROLL as a scroll bar's owner does) and EM_LINESCROLL.
#include "notes_internal.h"

static WNDPROC s_pfnNotesEditBase;  // the Edit class's own procedure

static LRESULT NotesEditBase(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcW(s_pfnNotesEditBase, hwnd, uMsg, wParam, lParam);
}

static int NotesEditLineCount(HWND hwnd) { return (int)NotesEditBase(hwnd, EM_GETLINECOUNT, 0, 0); }

static int NotesEditLineIndex(HWND hwnd, int nLine) {
  return (int)NotesEditBase(hwnd, EM_LINEINDEX, (WPARAM)nLine, 0);
}

static int NotesEditLineLength(HWND hwnd, int nLine) {
  return (int)NotesEditBase(hwnd, EM_LINELENGTH, (WPARAM)NotesEditLineIndex(hwnd, nLine), 0);
}

int NotesEditTopLine(HWND hwnd) { return (int)NotesEditBase(hwnd, EM_GETFIRSTVISIBLELINE, 0, 0); }

// The selection as the control reports it: start and end (which of them holds the caret is not
// told).
static void NotesEditGetSel(HWND hwnd, DWORD* pdwStart, DWORD* pdwEnd) {
  *pdwStart = *pdwEnd = 0;
  NotesEditBase(hwnd, EM_GETSEL, (WPARAM)pdwStart, (LPARAM)pdwEnd);
}

// Puts the caret at the start of nLine and lets the control bring that line into view.
static void NotesEditShowLine(HWND hwnd, int nLine) {
  int nIndex = NotesEditLineIndex(hwnd, nLine);
  NotesEditBase(hwnd, EM_SETSEL, (WPARAM)nIndex, (LPARAM)nIndex);
  NotesEditBase(hwnd, EM_SCROLLCARET, 0, 0);
}

// Puts back a selection that the caret tricks below moved: (dwStart, dwEnd) with the caret at
// the end that it was on. The control reports the caret's line only, so a selection within one
// line comes back with the caret at its end.
static void NotesEditSetSel(HWND hwnd, DWORD dwStart, DWORD dwEnd, int nCaretLine) {
  int nStartLine = (int)NotesEditBase(hwnd, EM_LINEFROMCHAR, dwStart, 0);
  int nEndLine = (int)NotesEditBase(hwnd, EM_LINEFROMCHAR, dwEnd, 0);
  if (nCaretLine == nStartLine && nStartLine != nEndLine)
    NotesEditBase(hwnd, EM_SETSEL, dwEnd, dwStart);
  else
    NotesEditBase(hwnd, EM_SETSEL, dwStart, dwEnd);
}

// Makes nLine the first visible line (as far as the document allows) and keeps the selection.
// The control scrolls only towards the caret: showing the last line scrolls as far down as it
// goes (which also tells how many lines fit), then showing nLine scrolls back up to it. Returns
// the number of lines the view shows (the whole document when it fits).
static int NotesEditScrollTo(HWND hwnd, int nLine) {
  DWORD dwStart, dwEnd;
  NotesEditGetSel(hwnd, &dwStart, &dwEnd);
  int nCaretLine = (int)NotesEditBase(hwnd, EM_LINEFROMCHAR, (WPARAM)-1, 0);
  int cLines = NotesEditLineCount(hwnd);
  NotesEditShowLine(hwnd, cLines - 1);
  int nMaxTop = NotesEditTopLine(hwnd);
  if (nLine > nMaxTop) nLine = nMaxTop;
  if (nLine < 0) nLine = 0;
  NotesEditShowLine(hwnd, nLine);
  NotesEditSetSel(hwnd, dwStart, dwEnd, nCaretLine);
  // The control's user data keeps the measure: the number of lines the view shows, or, while
  // the whole document fits, minus the number of lines it has (the view holds at least those).
  int cPage = nMaxTop > 0 ? cLines - nMaxTop : cLines;
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, nMaxTop > 0 ? cPage : -cPage);
  return cPage;
}

// The number of lines the view shows, as last measured; measured again (view unchanged) when it
// is not known or the document has grown past what was known to fit.
static int NotesEditPageLines(HWND hwnd) {
  int nMeasure = (int)GetWindowLongPtrW(hwnd, GWLP_USERDATA);
  if (nMeasure > 0) return nMeasure;
  if (nMeasure < 0 && -nMeasure >= NotesEditLineCount(hwnd)) return -nMeasure;
  return NotesEditScrollTo(hwnd, NotesEditTopLine(hwnd));
}

// The vertical scroll bar of the control: range over the lines, page the visible lines,
// position the first visible line.
void NotesEditUpdateBar(HWND hwnd) {
  int cPage = NotesEditPageLines(hwnd);
  SCROLLINFO si;
  memset(&si, 0, sizeof(si));
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = NotesEditLineCount(hwnd) - 1;
  si.nPage = (UINT)cPage;
  si.nPos = NotesEditTopLine(hwnd);
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// A new text or a new size: the page is measured again.
static LRESULT NotesEditRemeasure(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lResult = NotesEditBase(hwnd, uMsg, wParam, lParam);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  NotesEditUpdateBar(hwnd);
  return lResult;
}

// Scrolls the view without moving the caret.
static void NotesEditScrollBy(HWND hwnd, int cLines) {
  NotesEditScrollTo(hwnd, NotesEditTopLine(hwnd) + cLines);
  NotesEditUpdateBar(hwnd);
}

// Moves the caret cLines lines up (negative) or down, keeping its column where the line is long
// enough, and brings it into view. The selection collapses to the caret.
static void NotesEditMoveCaretLines(HWND hwnd, int cLines) {
  DWORD dwStart, dwEnd;
  NotesEditGetSel(hwnd, &dwStart, &dwEnd);
  int nLine = (int)NotesEditBase(hwnd, EM_LINEFROMCHAR, dwEnd, 0);
  int nColumn = (int)dwEnd - NotesEditLineIndex(hwnd, nLine);
  int nTarget = nLine + cLines;
  int cCount = NotesEditLineCount(hwnd);
  if (nTarget < 0) nTarget = 0;
  if (nTarget > cCount - 1) nTarget = cCount - 1;
  int nLength = NotesEditLineLength(hwnd, nTarget);
  int nPos = NotesEditLineIndex(hwnd, nTarget) + (nColumn < nLength ? nColumn : nLength);
  NotesEditBase(hwnd, EM_SETSEL, (WPARAM)nPos, (LPARAM)nPos);
  NotesEditBase(hwnd, EM_SCROLLCARET, 0, 0);
}

// Page Up / Page Down: the view moves by a page and the caret with it, so that it keeps its row.
static void NotesEditPage(HWND hwnd, int nDirection) {
  int cPage = NotesEditPageLines(hwnd);
  int nTop = NotesEditTopLine(hwnd);
  NotesEditScrollTo(hwnd, nTop + nDirection * cPage);
  int nMoved = NotesEditTopLine(hwnd) - nTop;
  NotesEditMoveCaretLines(hwnd, nMoved != 0 ? nMoved : nDirection * cPage);
}

static LRESULT NotesEditOnKeyDown(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case VK_UP: NotesEditMoveCaretLines(hwnd, -1); break;
    case VK_DOWN: NotesEditMoveCaretLines(hwnd, 1); break;
    case VK_PRIOR: NotesEditPage(hwnd, -1); break;
    case VK_NEXT: NotesEditPage(hwnd, 1); break;
    default: {
      LRESULT lResult = NotesEditBase(hwnd, WM_KEYDOWN, wParam, lParam);
      NotesEditUpdateBar(hwnd);
      return lResult;
    }
  }
  NotesEditUpdateBar(hwnd);
  return 0;
}

// WM_VSCROLL from the control's own bar: lines, pages, the thumb, the ends.
static LRESULT NotesEditOnVScroll(HWND hwnd, WPARAM wParam) {
  int nTop = NotesEditTopLine(hwnd);
  switch (LOWORD(wParam)) {
    case SB_LINEUP: NotesEditScrollBy(hwnd, -1); break;
    case SB_LINEDOWN: NotesEditScrollBy(hwnd, 1); break;
    case SB_PAGEUP: NotesEditScrollBy(hwnd, -NotesEditPageLines(hwnd)); break;
    case SB_PAGEDOWN: NotesEditScrollBy(hwnd, NotesEditPageLines(hwnd)); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: NotesEditScrollBy(hwnd, (int)HIWORD(wParam) - nTop); break;
    case SB_TOP: NotesEditScrollBy(hwnd, -nTop); break;
    case SB_BOTTOM: NotesEditScrollBy(hwnd, NotesEditLineCount(hwnd)); break;
  }
  return 0;
}

// Messages after which the control may show other lines: the bar follows.
static LRESULT NotesEditPassAndFollow(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lResult = NotesEditBase(hwnd, uMsg, wParam, lParam);
  NotesEditUpdateBar(hwnd);
  return lResult;
}

static LRESULT CALLBACK NotesEditWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_KEYDOWN: return NotesEditOnKeyDown(hwnd, wParam, lParam);
    case WM_VSCROLL: return NotesEditOnVScroll(hwnd, wParam);
    case EM_LINESCROLL:
      NotesEditScrollBy(hwnd, (int)lParam);
      return TRUE;
    case WM_SETTEXT:
    case WM_SIZE:
      return NotesEditRemeasure(hwnd, uMsg, wParam, lParam);
    case WM_CHAR:
    case EM_SCROLLCARET:
    case EM_REPLACESEL:
      return NotesEditPassAndFollow(hwnd, uMsg, wParam, lParam);
  }
  return NotesEditBase(hwnd, uMsg, wParam, lParam);
}

BOOL NotesEditAttach(HWND hwndEdit) {
  WNDPROC pfnOld = (WNDPROC)SetWindowLongPtrW(hwndEdit, GWLP_WNDPROC, (LONG_PTR)NotesEditWndProc);
  if (!pfnOld) return FALSE;
  s_pfnNotesEditBase = pfnOld;
  NotesEditUpdateBar(hwndEdit);
  return TRUE;
}

void NotesEditScrollToLine(HWND hwnd, int nLine) {
  NotesEditScrollTo(hwnd, nLine);
  NotesEditUpdateBar(hwnd);
}
