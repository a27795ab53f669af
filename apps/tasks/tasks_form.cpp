// The task form: a modeless dialog of the program's own window class "ASForm", sized to the
// screen, whose fields (laid out by the template IDD_TASKS_FORM) reach beyond it to the right and
// below. Its own horizontal and vertical scroll bars move every field by TASKS_SCROLL_UNIT pixels
// per position. OK in the caption saves the task; closing the form discards the changes.
#include <stddef.h>
#include <string.h>

#include "tasks_internal.h"

#define TASKS_FORM_MAX_CHILDREN 48
#define TASKS_FORM_MARGIN 6       // pixels of empty page after the last field
#define TASKS_COMBO_FIELD_CY 14   // height of a drop-down list's field, without its list
#define TASKS_BAR_CX 13           // width of a window's own scroll bar
#define TASKS_BAR_ARROW 13        // length of each arrow button of a window's own scroll bar

typedef struct TasksFormChild {
  HWND hwnd;    // a field or label of the form
  RECT rcPage;  // where it lies on the page (client coordinates at positions 0, 0)
} TasksFormChild;

// A run of scroll commands from one bar, ended by SB_ENDSCROLL: a held arrow, a tap on the track.
// Its steps count from where it began, and only the sum is kept within the range, so a step
// towards an end that is already reached and the step back cancel each other. A caller that sets
// the positions itself and then sends one step and its reverse, so that the form redraws (as a
// bookmark's restore does), thus leaves the form where it put it, also at an end of a range.
typedef struct TasksFormGesture {
  BOOL fActive;  // commands came since the last SB_ENDSCROLL
  int nBase;     // the position when the run began (or the one it jumped to)
  int nSteps;    // positions moved since then, before the range is applied
} TasksFormGesture;

typedef struct TasksFormState {
  int nId;                                             // the task shown
  int cChildren;                                       // entries of aChildren in use
  TasksFormChild aChildren[TASKS_FORM_MAX_CHILDREN];   // the fields and labels
  SIZE sizePage;                                       // extent of the page in pixels
  int anShown[2];                                      // positions the fields are placed for,
                                                       // by SB_HORZ and SB_VERT
  TasksFormGesture aGesture[2];                        // by SB_HORZ and SB_VERT
} TasksFormState;

static TasksFormState* TasksFormGetState(HWND hDlg) {
  return (TasksFormState*)GetWindowLongPtrW(hDlg, DWLP_USER);
}

// ---- Layout and scrolling ------------------------------------------------------------------------

// Remembers where every child lies on the page and how large the page is.
static void TasksFormRecordPage(HWND hDlg, TasksFormState* pState) {
  pState->cChildren = 0;
  pState->sizePage.cx = pState->sizePage.cy = 0;
  for (HWND hwnd = GetWindow(hDlg, GW_CHILD); hwnd && pState->cChildren < TASKS_FORM_MAX_CHILDREN;
       hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
    TasksFormChild* pChild = &pState->aChildren[pState->cChildren++];
    pChild->hwnd = hwnd;
    GetWindowRect(hwnd, &pChild->rcPage);
    MapWindowPoints(NULL, hDlg, (LPPOINT)&pChild->rcPage, 2);
    // A drop-down list's window includes its list; the page ends at the field.
    WCHAR szClass[16];
    int cyField = pChild->rcPage.bottom;
    if (GetClassNameW(hwnd, szClass, 16) && _wcsicmp(szClass, WC_COMBOBOXW) == 0)
      cyField = pChild->rcPage.top + TASKS_COMBO_FIELD_CY;
    if (pChild->rcPage.right > pState->sizePage.cx) pState->sizePage.cx = pChild->rcPage.right;
    if (cyField > pState->sizePage.cy) pState->sizePage.cy = cyField;
  }
  pState->sizePage.cx += TASKS_FORM_MARGIN;
  pState->sizePage.cy += TASKS_FORM_MARGIN;
}

// The scroll ranges: one position per TASKS_SCROLL_UNIT pixels of the page, a page per client area.
static void TasksFormSetRanges(HWND hDlg, const TasksFormState* pState) {
  RECT rc;
  GetClientRect(hDlg, &rc);
  const int anExtent[2] = {pState->sizePage.cx, pState->sizePage.cy};
  const int anClient[2] = {rc.right - rc.left, rc.bottom - rc.top};
  for (int nBar = SB_HORZ; nBar <= SB_VERT; nBar++) {
    SCROLLINFO si;
    memset(&si, 0, sizeof(si));
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    si.nMax = (anExtent[nBar] + TASKS_SCROLL_UNIT - 1) / TASKS_SCROLL_UNIT - 1;
    si.nPage = (UINT)(anClient[nBar] / TASKS_SCROLL_UNIT);
    SetScrollInfo(hDlg, nBar, &si, TRUE);
  }
}

// Places the fields for the positions the scroll bars show now.
static void TasksFormPlaceFields(HWND hDlg, TasksFormState* pState) {
  int nHorz = GetScrollPos(hDlg, SB_HORZ), nVert = GetScrollPos(hDlg, SB_VERT);
  if (nHorz == pState->anShown[SB_HORZ] && nVert == pState->anShown[SB_VERT]) return;
  int dx = nHorz * TASKS_SCROLL_UNIT, dy = nVert * TASKS_SCROLL_UNIT;
  for (int i = 0; i < pState->cChildren; i++) {
    const RECT& rc = pState->aChildren[i].rcPage;
    MoveWindow(pState->aChildren[i].hwnd, rc.left - dx, rc.top - dy, rc.right - rc.left,
               rc.bottom - rc.top, TRUE);
  }
  pState->anShown[SB_HORZ] = nHorz;
  pState->anShown[SB_VERT] = nVert;
}

static void TasksFormSetPos(HWND hDlg, int nBar, int nPos) {
  SCROLLINFO si;
  memset(&si, 0, sizeof(si));
  si.cbSize = sizeof(si);
  si.fMask = SIF_POS;
  si.nPos = nPos;
  SetScrollInfo(hDlg, nBar, &si, TRUE);  // keeps the position within the range
}

// WM_HSCROLL / WM_VSCROLL: the bar's command moves the position, then the fields follow it.
static void TasksFormOnScroll(HWND hDlg, int nBar, WPARAM wParam) {
  TasksFormState* pState = TasksFormGetState(hDlg);
  if (!pState) return;
  TasksFormGesture* pGesture = &pState->aGesture[nBar];
  int nCode = LOWORD(wParam);
  if (nCode == SB_ENDSCROLL) {
    pGesture->fActive = FALSE;
    TasksFormPlaceFields(hDlg, pState);
    return;
  }
  SCROLLINFO si;
  memset(&si, 0, sizeof(si));
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  GetScrollInfo(hDlg, nBar, &si);
  if (!pGesture->fActive) {
    pGesture->fActive = TRUE;
    pGesture->nBase = si.nPos;
    pGesture->nSteps = 0;
  }
  int nPage = si.nPage > 1 ? (int)si.nPage : 1;
  switch (nCode) {
    case SB_LINEUP: pGesture->nSteps--; break;
    case SB_LINEDOWN: pGesture->nSteps++; break;
    case SB_PAGEUP: pGesture->nSteps -= nPage; break;
    case SB_PAGEDOWN: pGesture->nSteps += nPage; break;
    case SB_TOP: pGesture->nBase = si.nMin; pGesture->nSteps = 0; break;
    case SB_BOTTOM: pGesture->nBase = si.nMax; pGesture->nSteps = 0; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pGesture->nBase = (int)HIWORD(wParam); pGesture->nSteps = 0; break;
    default: return;
  }
  TasksFormSetPos(hDlg, nBar, pGesture->nBase + pGesture->nSteps);
  TasksFormPlaceFields(hDlg, pState);
}

// ---- The "Complete" bar --------------------------------------------------------------------------

// Puts the bar's thumb at the percentage and shows it as text beside the bar.
static void TasksFormShowComplete(HWND hDlg, int nPercent) {
  SetScrollPos(GetDlgItem(hDlg, IDC_TASKS_COMPLETE), SB_CTL, nPercent, TRUE);
  WCHAR sz[16];
  wsprintfW(sz, TEXT("%d%%"), nPercent);
  SetDlgItemTextW(hDlg, IDC_TASKS_PERCENT, sz);
}

// WM_HSCROLL from the bar: it does not move itself, the form moves its thumb. A tap on an arrow
// or the track also gives the bar the focus; a thumb position (dragged, or set by another
// program) is taken as it is, within 0 to 100.
static void TasksFormOnCompleteBar(HWND hDlg, HWND hwndBar, WPARAM wParam) {
  int nPos = GetScrollPos(hwndBar, SB_CTL);
  BOOL fTap = FALSE;
  switch (LOWORD(wParam)) {
    case SB_LINELEFT: nPos -= TASKS_COMPLETE_LINE; fTap = TRUE; break;
    case SB_LINERIGHT: nPos += TASKS_COMPLETE_LINE; fTap = TRUE; break;
    case SB_PAGELEFT: nPos -= TASKS_COMPLETE_PAGE; fTap = TRUE; break;
    case SB_PAGERIGHT: nPos += TASKS_COMPLETE_PAGE; fTap = TRUE; break;
    case SB_LEFT: nPos = 0; break;
    case SB_RIGHT: nPos = 100; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: nPos = (int)HIWORD(wParam); break;
    default: return;  // SB_ENDSCROLL
  }
  if (nPos < 0) nPos = 0;
  if (nPos > 100) nPos = 100;
  TasksFormShowComplete(hDlg, nPos);
  if (fTap) SetFocus(hwndBar);
}

// A command from a bar and the end of the run, as a tap on the bar gives them.
static void TasksFormScrollCommand(HWND hDlg, int nBar, int nCode) {
  UINT uMsg = nBar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  SendMessageW(hDlg, uMsg, MAKEWPARAM(nCode, 0), 0);
  SendMessageW(hDlg, uMsg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

// The emulator delivers a tap on a window's own scroll bar as a button message at a point outside
// the client area (right of it: the vertical bar; below it: the horizontal one). The form turns it
// into the command the bar stands for there: an arrow scrolls a position, the track a page towards
// the tap.
static void TasksFormOnButtonDown(HWND hDlg, LPARAM lParam) {
  RECT rc;
  GetClientRect(hDlg, &rc);
  int x = (short)LOWORD(lParam), y = (short)HIWORD(lParam);
  int nBar, nAt, nLength;
  if (x >= rc.right && x < rc.right + TASKS_BAR_CX && y >= 0 && y < rc.bottom) {
    nBar = SB_VERT;
    nAt = y;
    nLength = rc.bottom;
  } else if (y >= rc.bottom && y < rc.bottom + TASKS_BAR_CX && x >= 0 && x < rc.right) {
    nBar = SB_HORZ;
    nAt = x;
    nLength = rc.right;
  } else {
    return;
  }
  int nCode;
  if (nAt < TASKS_BAR_ARROW) {
    nCode = SB_LINEUP;
  } else if (nAt >= nLength - TASKS_BAR_ARROW) {
    nCode = SB_LINEDOWN;
  } else {
    SCROLLINFO si;
    memset(&si, 0, sizeof(si));
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    GetScrollInfo(hDlg, nBar, &si);
    int nTrack = nLength - 2 * TASKS_BAR_ARROW;
    int nSpan = si.nMax - (si.nPage > 0 ? (int)si.nPage - 1 : 0) - si.nMin;
    int nThumb = TASKS_BAR_ARROW;
    if (nSpan > 0 && nTrack > 1) nThumb += (si.nPos - si.nMin) * (nTrack - 1) / nSpan;
    nCode = nAt < nThumb ? SB_PAGEUP : SB_PAGEDOWN;
  }
  TasksFormScrollCommand(hDlg, nBar, nCode);
}

// A field that got the focus while lying wholly outside the visible part of the page is scrolled
// into view (on the axes where it lies outside). A field that shows at least in part stays put.
static void TasksFormShowField(HWND hDlg, HWND hwndField) {
  TasksFormState* pState = TasksFormGetState(hDlg);
  if (!pState) return;
  const RECT* prcField = NULL;
  for (int i = 0; i < pState->cChildren; i++)
    if (pState->aChildren[i].hwnd == hwndField) prcField = &pState->aChildren[i].rcPage;
  if (!prcField) return;
  RECT rc;
  GetClientRect(hDlg, &rc);
  const int anStart[2] = {prcField->left, prcField->top};
  const int anEnd[2] = {prcField->right, prcField->bottom};
  const int anClient[2] = {rc.right, rc.bottom};
  BOOL afOutside[2];
  for (int nBar = SB_HORZ; nBar <= SB_VERT; nBar++) {
    int nFrom = GetScrollPos(hDlg, nBar) * TASKS_SCROLL_UNIT;
    afOutside[nBar] = anEnd[nBar] <= nFrom || anStart[nBar] >= nFrom + anClient[nBar];
  }
  if (!afOutside[SB_HORZ] && !afOutside[SB_VERT]) return;
  for (int nBar = SB_HORZ; nBar <= SB_VERT; nBar++) {
    if (!afOutside[nBar]) continue;
    // The first screen when the field fits on it (its label shows too), else the field's start.
    int nPos = anEnd[nBar] <= anClient[nBar] ? 0 : (anStart[nBar] - TASKS_FORM_MARGIN) / TASKS_SCROLL_UNIT;
    TasksFormSetPos(hDlg, nBar, nPos);
  }
  TasksFormPlaceFields(hDlg, pState);
}

BOOL TasksFormPreTranslate(HWND hwndForm, const MSG* pMsg) {
  if (!hwndForm || pMsg->message != WM_KEYDOWN) return FALSE;
  if (pMsg->hwnd != hwndForm && !IsChild(hwndForm, pMsg->hwnd)) return FALSE;
  if (pMsg->wParam == VK_NEXT) {
    TasksFormScrollCommand(hwndForm, SB_VERT, SB_PAGEDOWN);
    return TRUE;
  }
  if (pMsg->wParam == VK_PRIOR) {
    TasksFormScrollCommand(hwndForm, SB_VERT, SB_PAGEUP);
    return TRUE;
  }
  return FALSE;
}

// ---- Fields --------------------------------------------------------------------------------------

typedef struct TasksFormText {
  int nCtrlId;                    // the field
  size_t cbOffset;                // its text in TasksRecord
  int cchMax;                     // size of that text
} TasksFormText;

#define TASKS_TEXT_FIELD(id, member) \
  { id, offsetof(TasksRecord, member), (int)(sizeof(((TasksRecord*)0)->member) / sizeof(WCHAR)) }

static const TasksFormText s_aTasksFormTexts[] = {
    TASKS_TEXT_FIELD(IDC_TASKS_SUBJECT, szSubject), TASKS_TEXT_FIELD(IDC_TASKS_STARTS, szStarts),
    TASKS_TEXT_FIELD(IDC_TASKS_DUE, szDue),         TASKS_TEXT_FIELD(IDC_TASKS_REMIND, szRemind),
    TASKS_TEXT_FIELD(IDC_TASKS_NOTES, szNotes),     TASKS_TEXT_FIELD(IDC_TASKS_CONTACT, szContact),
    TASKS_TEXT_FIELD(IDC_TASKS_PHONE, szPhone),     TASKS_TEXT_FIELD(IDC_TASKS_PLACE, szPlace),
    TASKS_TEXT_FIELD(IDC_TASKS_PROJECT, szProject), TASKS_TEXT_FIELD(IDC_TASKS_OWNER, szOwner),
    TASKS_TEXT_FIELD(IDC_TASKS_BUDGET, szBudget),
};

static void TasksFormFill(HWND hDlg, const TasksRecord* pTask) {
  for (const TasksFormText& f : s_aTasksFormTexts)
    SetDlgItemTextW(hDlg, f.nCtrlId, (LPCWSTR)((const BYTE*)pTask + f.cbOffset));
  for (DWORD i = 0; i < TASKS_PRIORITY_COUNT; i++)
    SendDlgItemMessageW(hDlg, IDC_TASKS_PRIORITY, CB_ADDSTRING, 0, (LPARAM)TasksPriorityName(i));
  SendDlgItemMessageW(hDlg, IDC_TASKS_PRIORITY, CB_SETCURSEL, pTask->dwPriority, 0);
  for (int i = 0; g_apszTasksCategories[i]; i++)
    SendDlgItemMessageW(hDlg, IDC_TASKS_CATEGORY, CB_ADDSTRING, 0, (LPARAM)g_apszTasksCategories[i]);
  LRESULT nCategory =
      SendDlgItemMessageW(hDlg, IDC_TASKS_CATEGORY, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)pTask->szCategory);
  SendDlgItemMessageW(hDlg, IDC_TASKS_CATEGORY, CB_SETCURSEL, nCategory == CB_ERR ? 0 : nCategory, 0);
  CheckDlgButton(hDlg, IDC_TASKS_DONE, pTask->dwDone ? BST_CHECKED : BST_UNCHECKED);
  SetScrollRange(GetDlgItem(hDlg, IDC_TASKS_COMPLETE), SB_CTL, 0, 100, FALSE);
  TasksFormShowComplete(hDlg, (int)pTask->dwComplete);
  SetWindowTextW(hDlg, pTask->szSubject[0] ? pTask->szSubject : TEXT("Task"));
}

static void TasksFormRead(HWND hDlg, TasksRecord* pTask) {
  for (const TasksFormText& f : s_aTasksFormTexts)
    GetDlgItemTextW(hDlg, f.nCtrlId, (LPWSTR)((BYTE*)pTask + f.cbOffset), f.cchMax);
  LRESULT nPriority = SendDlgItemMessageW(hDlg, IDC_TASKS_PRIORITY, CB_GETCURSEL, 0, 0);
  pTask->dwPriority = nPriority >= 0 && nPriority < TASKS_PRIORITY_COUNT ? (DWORD)nPriority : 1;
  GetDlgItemTextW(hDlg, IDC_TASKS_CATEGORY, pTask->szCategory, TASKS_TEXT_MAX);
  pTask->dwDone = IsDlgButtonChecked(hDlg, IDC_TASKS_DONE) == BST_CHECKED;
  pTask->dwComplete = (DWORD)GetScrollPos(GetDlgItem(hDlg, IDC_TASKS_COMPLETE), SB_CTL);
}

// OK: the task is stored and its row updated; the form closes. A failed write keeps it open.
static void TasksFormOnOk(HWND hDlg) {
  TasksFormState* pState = TasksFormGetState(hDlg);
  if (!pState) return;
  TasksRecord task;
  if (!TasksLoad(pState->nId, &task)) TasksInitRecord(&task, pState->nId, TEXT(""));
  TasksFormRead(hDlg, &task);
  if (!TasksSave(&task)) {
    MessageBoxW(hDlg, TEXT("The task could not be saved."), TASKS_MAIN_TITLE, MB_OK | MB_ICONERROR);
    return;
  }
  TasksMainTaskSaved(&task);
  DestroyWindow(hDlg);
}

// ---- The dialog procedure ----------------------------------------------------------------------------

static BOOL TasksFormOnInit(HWND hDlg, int nId) {
  TasksRecord task;
  TasksFormState* pState = (TasksFormState*)LocalAlloc(LPTR, sizeof(TasksFormState));
  if (!pState || !TasksLoad(nId, &task)) {
    LocalFree(pState);
    return FALSE;
  }
  pState->nId = nId;
  SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)pState);
  // The form covers the screen above the taskbar.
  RECT rcScreen;
  GetWindowRect(GetDesktopWindow(), &rcScreen);
  MoveWindow(hDlg, rcScreen.left, rcScreen.top, rcScreen.right - rcScreen.left,
             rcScreen.bottom - rcScreen.top - TASKS_TASKBAR_CY, FALSE);
  TasksFormRecordPage(hDlg, pState);
  TasksFormSetRanges(hDlg, pState);
  TasksFormFill(hDlg, &task);
  return TRUE;
}

// WM_COMMAND: OK and Cancel from the caption, the dialog manager or the keyboard; fields that
// get the focus are scrolled into view.
static void TasksFormOnCommand(HWND hDlg, WPARAM wParam, LPARAM lParam) {
  int nId = LOWORD(wParam), nCode = HIWORD(wParam);
  if (nId == IDOK && nCode == BN_CLICKED) {
    TasksFormOnOk(hDlg);
  } else if (nId == IDCANCEL && nCode == BN_CLICKED) {
    DestroyWindow(hDlg);
  } else if (lParam) {
    BOOL fCombo = nId == IDC_TASKS_PRIORITY || nId == IDC_TASKS_CATEGORY;
    if (nCode == (fCombo ? CBN_SETFOCUS : EN_SETFOCUS)) TasksFormShowField(hDlg, (HWND)lParam);
  }
}

// The field with the focus, for TASKS_FM_FOCUSFIELD.
static int TasksFormFocusField(HWND hDlg) {
  HWND hwndFocus = GetFocus();
  return hwndFocus && IsChild(hDlg, hwndFocus) ? GetDlgCtrlID(hwndFocus) : 0;
}

static void TasksFormOnDestroy(HWND hDlg) {
  TasksFormState* pState = TasksFormGetState(hDlg);
  SetWindowLongPtrW(hDlg, DWLP_USER, 0);
  LocalFree(pState);
  TasksMainFormClosed(hDlg);
}

static INT_PTR CALLBACK TasksFormDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG:
      if (!TasksFormOnInit(hDlg, (int)lParam)) DestroyWindow(hDlg);
      return FALSE;  // the opener gives the focus once the form shows
    case WM_COMMAND:
      TasksFormOnCommand(hDlg, wParam, lParam);
      return TRUE;
    case WM_HSCROLL:
      // From the "Complete" bar (lParam: the control) or the form's own bar (lParam 0).
      if (lParam)
        TasksFormOnCompleteBar(hDlg, (HWND)lParam, wParam);
      else
        TasksFormOnScroll(hDlg, SB_HORZ, wParam);
      return TRUE;
    case WM_VSCROLL:
      TasksFormOnScroll(hDlg, SB_VERT, wParam);
      return TRUE;
    case WM_LBUTTONDOWN:
      TasksFormOnButtonDown(hDlg, lParam);
      return TRUE;
    case TASKS_FM_FOCUSFIELD:
      SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, TasksFormFocusField(hDlg));
      return TRUE;
    case WM_DESTROY:
      TasksFormOnDestroy(hDlg);
      return TRUE;
  }
  return FALSE;
}

// ---- Creation ----------------------------------------------------------------------------------------

BOOL TasksFormRegister(HINSTANCE hInstance) {
  WNDCLASSW wc;
  memset(&wc, 0, sizeof(wc));
  wc.lpfnWndProc = DefDlgProcW;
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hInstance = hInstance;
  wc.lpszClassName = TASKS_FORM_CLASS;
  return RegisterClassW(&wc) != 0;
}

HWND TasksFormOpen(HWND hwndOwner, int nId) {
  HWND hDlg = CreateDialogParamW(g_hTasksInstance, MAKEINTRESOURCEW(IDD_TASKS_FORM), hwndOwner,
                                 TasksFormDlgProc, (LPARAM)nId);
  if (!hDlg || !IsWindow(hDlg)) return NULL;
  ShowWindow(hDlg, SW_SHOW);
  SetForegroundWindow(hDlg);
  SetFocus(GetDlgItem(hDlg, IDC_TASKS_SUBJECT));
  return hDlg;
}

int TasksFormTaskId(HWND hwndForm) {
  TasksFormState* pState = hwndForm ? TasksFormGetState(hwndForm) : NULL;
  return pState ? pState->nId : 0;
}
