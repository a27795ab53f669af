// The Tasks program's main window: the list of tasks (one row per task, its number as item data)
// with the buttons Open, New and Delete. Opening a task shows its form and disables the list until
// the form closes. The program registers itself with the world here.
#include <string.h>

#include "tasks_internal.h"
#include "world.h"

// The list takes the client height less this row and 4 pixels: the buttons sit 2 pixels below the
// list, leaving 2 pixels under them.
#define TASKS_BUTTON_CY 22   // height of the button row
#define TASKS_BUTTON_CX 70   // width of each button

HINSTANCE g_hTasksInstance;
static HWND s_hwndTasksMain;  // the main window
static HWND s_hwndTasksList;  // its list
// Set only by TasksOpenTask once a form has opened, and cleared by TasksMainFormClosed from the
// form's WM_DESTROY; while it is set, the message loop routes keys through the form first.
static HWND s_hwndTasksForm;  // the open form, NULL when none

// ---- The list ------------------------------------------------------------------------------------

static void TasksSetCell(int iItem, int iSubItem, LPCWSTR pszText) {
  LVITEMW item;
  memset(&item, 0, sizeof(item));
  item.iSubItem = iSubItem;
  item.pszText = (LPWSTR)pszText;
  SendMessageW(s_hwndTasksList, LVM_SETITEMTEXTW, (WPARAM)iItem, (LPARAM)&item);
}

// Fills the four columns in the order TasksFillList creates them: subject, priority name, due,
// category.
static void TasksShowRow(int iItem, const TasksRecord* pTask) {
  TasksSetCell(iItem, 0, pTask->szSubject);
  TasksSetCell(iItem, 1, TasksPriorityName(pTask->dwPriority));
  TasksSetCell(iItem, 2, pTask->szDue);
  TasksSetCell(iItem, 3, pTask->szCategory);
}

// Appends a row for the task; its index.
static int TasksAddRow(const TasksRecord* pTask) {
  LVITEMW item;
  memset(&item, 0, sizeof(item));
  item.mask = LVIF_TEXT | LVIF_PARAM;
  // Inserting at the current item count appends the row; its item data, the task's number, is what
  // TasksRowTask and TasksFindRow read back.
  item.iItem = (int)SendMessageW(s_hwndTasksList, LVM_GETITEMCOUNT, 0, 0);
  item.pszText = (LPWSTR)pTask->szSubject;
  item.lParam = pTask->nId;
  int iItem = (int)SendMessageW(s_hwndTasksList, LVM_INSERTITEMW, 0, (LPARAM)&item);
  // The columns are filled only when the insert succeeded; otherwise -1 goes back to the caller.
  if (iItem >= 0) TasksShowRow(iItem, pTask);
  return iItem;
}

static int TasksRowTask(int iItem) {
  LVITEMW item;
  memset(&item, 0, sizeof(item));
  item.mask = LVIF_PARAM;
  item.iItem = iItem;
  // A row that cannot be read gives 0, which callers treat as no task (TasksOnOpen checks for a
  // number above 0).
  if (!SendMessageW(s_hwndTasksList, LVM_GETITEMW, 0, (LPARAM)&item)) return 0;
  return (int)item.lParam;
}

// The row of the task, -1 when it has none.
static int TasksFindRow(int nId) {
  // A linear scan that reads each row's item data; rows are not sorted by number.
  int cItems = (int)SendMessageW(s_hwndTasksList, LVM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < cItems; i++)
    if (TasksRowTask(i) == nId) return i;
  return -1;
}

static int TasksSelectedRow(void) {
  // Starting from -1 searches from the first row; with LVS_SINGLESEL at most one row is selected.
  return (int)SendMessageW(s_hwndTasksList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
}

static void TasksSelectRow(int iItem) {
  LVITEMW item;
  memset(&item, 0, sizeof(item));
  // Selected and focused together, so that the keyboard continues from the new row.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(s_hwndTasksList, LVM_SETITEMSTATE, (WPARAM)iItem, (LPARAM)&item);
  SendMessageW(s_hwndTasksList, LVM_ENSUREVISIBLE, (WPARAM)iItem, FALSE);
}

static void TasksFillList(void) {
  static const LPCWSTR apszColumns[] = {TEXT("Subject"), TEXT("Priority"), TEXT("Due"),
                                        TEXT("Category")};
  static const int acxColumns[] = {280, 80, 110, 110};
  for (int i = 0; i < 4; i++) {
    LVCOLUMNW col;
    memset(&col, 0, sizeof(col));
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.cx = acxColumns[i];
    col.pszText = (LPWSTR)apszColumns[i];
    col.iSubItem = i;
    SendMessageW(s_hwndTasksList, LVM_INSERTCOLUMNW, (WPARAM)i, (LPARAM)&col);
  }
  // TasksListIds reports how many tasks exist, which may exceed 256, so the loop is also bounded
  // by the buffer; tasks past it and tasks that fail to load get no row.
  int anIds[256];
  int cIds = TasksListIds(anIds, 256);
  for (int i = 0; i < cIds && i < 256; i++) {
    TasksRecord task;
    if (TasksLoad(anIds[i], &task)) TasksAddRow(&task);
  }
}

// ---- The form ------------------------------------------------------------------------------------

void TasksMainTaskSaved(const TasksRecord* pTask) {
  // A saved task without a row is appended at the end, otherwise its existing row is rewritten in
  // place.
  int iItem = TasksFindRow(pTask->nId);
  if (iItem < 0) iItem = TasksAddRow(pTask);
  else TasksShowRow(iItem, pTask);
}

// The main window comes to the front again once a closed form is gone (when no other form was
// opened meanwhile).
#define TASKS_WM_FORMGONE (WM_APP + 1)

void TasksMainFormClosed(HWND hwndForm) {
  // Only the form recorded as open resets the state; any other form's closing is ignored.
  if (hwndForm != s_hwndTasksForm) return;
  s_hwndTasksForm = NULL;
  // The main window may already be gone while the program shuts down, and then there is nothing to
  // enable or bring forward.
  if (!IsWindow(s_hwndTasksMain)) return;
  EnableWindow(s_hwndTasksMain, TRUE);
  // Posted rather than handled here. Example: TasksOpenTask destroys task 3's form, this clears
  // the record and posts; task 5's form is then recorded, so TasksOnFormGone finds a form open and
  // leaves the focus alone.
  PostMessageW(s_hwndTasksMain, TASKS_WM_FORMGONE, 0, 0);
}

static void TasksOnFormGone(void) {
  if (s_hwndTasksForm) return;
  SetForegroundWindow(s_hwndTasksMain);
  SetFocus(s_hwndTasksList);
}

// Shows the task's form. A form of another task that is still open is closed first, without
// saving; the same task's form only comes to the front.
static void TasksOpenTask(int nId) {
  if (s_hwndTasksForm) {
    // The same task's form is only brought forward; its unsaved edits stay.
    if (TasksFormTaskId(s_hwndTasksForm) == nId) {
      SetForegroundWindow(s_hwndTasksForm);
      return;
    }
    // Destroying the old form runs TasksMainFormClosed, which clears the record and re-enables
    // this window before the new form opens.
    DestroyWindow(s_hwndTasksForm);
  }
  HWND hwndForm = TasksFormOpen(s_hwndTasksMain, nId);
  if (!hwndForm) return;
  s_hwndTasksForm = hwndForm;
  // Disabled only after a form really opened, so a failed open leaves the list usable.
  EnableWindow(s_hwndTasksMain, FALSE);
}

// ---- Commands ------------------------------------------------------------------------------------

static void TasksOnOpen(void) {
  int iItem = TasksSelectedRow();
  if (iItem < 0) return;
  int nId = TasksRowTask(iItem);
  if (nId > 0) TasksOpenTask(nId);
}

static INT_PTR CALLBACK TasksNewDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG:
      // lParam is the caller's buffer of TASKS_TEXT_MAX characters, kept here for the IDOK branch.
      SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
      SetFocus(GetDlgItem(hDlg, IDC_TASKS_NEWSUBJECT));
      // FALSE because the focus was already given to the subject field.
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        WCHAR* pszSubject = (WCHAR*)GetWindowLongPtrW(hDlg, DWLP_USER);
        GetDlgItemTextW(hDlg, IDC_TASKS_NEWSUBJECT, pszSubject, TASKS_TEXT_MAX);
        // An empty subject ends the dialog as a cancel, so no task is created without a name.
        EndDialog(hDlg, pszSubject[0] ? IDOK : IDCANCEL);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(hDlg, IDCANCEL);
      }
      return TRUE;
  }
  return FALSE;
}

// New: the user names the task; it is stored, listed, selected and its form opens.
static void TasksOnNew(void) {
  WCHAR szSubject[TASKS_TEXT_MAX] = {0};
  if (DialogBoxParamW(g_hTasksInstance, MAKEINTRESOURCEW(IDD_TASKS_NEW), s_hwndTasksMain,
                      TasksNewDlgProc, (LPARAM)szSubject) != IDOK)
    return;
  TasksRecord task;
  // TasksNextId gives one more than the highest stored number: with tasks 1 to 10 stored, the new
  // task is 11.
  TasksInitRecord(&task, TasksNextId(), szSubject);
  if (!TasksSave(&task)) {
    MessageBoxW(s_hwndTasksMain, TEXT("The task could not be saved."), TASKS_MAIN_TITLE,
                MB_OK | MB_ICONERROR);
    return;
  }
  // The task is stored before its row is added; if its form then fails to open, the task stays
  // listed.
  int iItem = TasksAddRow(&task);
  if (iItem >= 0) TasksSelectRow(iItem);
  TasksOpenTask(task.nId);
}

// Delete: after the user agrees, the selected task leaves the store and the list.
static void TasksOnDelete(void) {
  int iItem = TasksSelectedRow();
  if (iItem < 0) return;
  TasksRecord task;
  // The task is reloaded for its subject; a task that cannot be loaded is neither asked about nor
  // deleted.
  if (!TasksLoad(TasksRowTask(iItem), &task)) return;
  // Room for a full subject (up to 255 characters) plus the surrounding question text and
  // terminator.
  WCHAR szQuestion[TASKS_TEXT_MAX + 32];
  wsprintfW(szQuestion, TEXT("Delete the task \"%s\"?"), task.szSubject);
  if (MessageBoxW(s_hwndTasksMain, szQuestion, TASKS_MAIN_TITLE, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // The row goes only when the store removed the key, so the list never loses a task that is still
  // stored.
  if (TasksDelete(task.nId)) SendMessageW(s_hwndTasksList, LVM_DELETEITEM, (WPARAM)iItem, 0);
}

// ---- The window procedure --------------------------------------------------------------------------

static HWND TasksCreateButton(HWND hwnd, LPCWSTR pszText, int nId, int x, int y) {
  return CreateWindowExW(0, WC_BUTTONW, pszText, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                         x, y, TASKS_BUTTON_CX, TASKS_BUTTON_CY, hwnd, (HMENU)(INT_PTR)nId,
                         g_hTasksInstance, NULL);
}

static LRESULT TasksOnCreate(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int cyList = rc.bottom - TASKS_BUTTON_CY - 4;
  s_hwndTasksList = CreateWindowExW(0, WC_LISTVIEWW, TEXT(""),
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                                        LVS_SHOWSELALWAYS,
                                    0, 0, rc.right, cyList, hwnd, (HMENU)IDC_TASKS_LIST,
                                    g_hTasksInstance, NULL);
  // Returning -1 from WM_CREATE makes CreateWindowExW fail, and TasksProgramMain then returns 1.
  if (!s_hwndTasksList) return -1;
  int y = cyList + 2;
  // Buttons at x 4, 78 and 152: each 70 pixels wide with 4-pixel gaps.
  if (!TasksCreateButton(hwnd, TEXT("Open"), IDC_TASKS_OPEN, 4, y) ||
      !TasksCreateButton(hwnd, TEXT("New"), IDC_TASKS_NEW, 8 + TASKS_BUTTON_CX, y) ||
      !TasksCreateButton(hwnd, TEXT("Delete"), IDC_TASKS_DELETE, 12 + 2 * TASKS_BUTTON_CX, y))
    return -1;
  TasksFillList();
  return 0;
}

static void TasksOnCommand(WPARAM wParam) {
  switch (LOWORD(wParam)) {
    case IDC_TASKS_OPEN: TasksOnOpen(); break;
    case IDC_TASKS_NEW: TasksOnNew(); break;
    case IDC_TASKS_DELETE: TasksOnDelete(); break;
  }
}

// Closing the program closes an open form first (without saving).
static void TasksOnClose(HWND hwnd) {
  // The form is destroyed, so its edits are discarded; its WM_DESTROY clears the record before the
  // main window goes.
  if (s_hwndTasksForm) DestroyWindow(s_hwndTasksForm);
  DestroyWindow(hwnd);
}

static LRESULT CALLBACK TasksMainWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE:
      s_hwndTasksMain = hwnd;
      return TasksOnCreate(hwnd);
    case WM_COMMAND:
      TasksOnCommand(wParam);
      return 0;
    case TASKS_WM_FORMGONE:
      TasksOnFormGone();
      return 0;
    case TASKS_FM_FOCUSFIELD: {
      HWND hwndFocus = GetFocus();
      // Answers the same query as the form, for this window's controls: IDC_TASKS_LIST when the
      // list has the focus.
      return hwndFocus && IsChild(hwnd, hwndFocus) ? GetDlgCtrlID(hwndFocus) : 0;
    }
    case WM_SETFOCUS:
      // Focus given to the main window always passes on to the list.
      SetFocus(s_hwndTasksList);
      return 0;
    case WM_CLOSE:
      TasksOnClose(hwnd);
      return 0;
    case WM_DESTROY:
      s_hwndTasksMain = NULL;
      // Ends the message loop in TasksProgramMain.
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

// ---- The program ---------------------------------------------------------------------------------

static int TasksProgramMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int nShowCmd) {
  // A second start brings the running program to the front.
  HWND hwndRunning = FindWindowW(TASKS_MAIN_CLASS, NULL);
  // A main window of this class already exists, so no second copy starts.
  if (hwndRunning) {
    SetForegroundWindow(hwndRunning);
    return 0;
  }
  g_hTasksInstance = hInstance;
  s_hwndTasksForm = NULL;
  WNDCLASSW wc;
  memset(&wc, 0, sizeof(wc));
  wc.lpfnWndProc = TasksMainWndProc;
  wc.hInstance = hInstance;
  wc.lpszClassName = TASKS_MAIN_CLASS;
  // Both classes must be registered before the main window is created and before any form can
  // open.
  if (!RegisterClassW(&wc) || !TasksFormRegister(hInstance)) return 1;
  RECT rcScreen;
  GetWindowRect(GetDesktopWindow(), &rcScreen);
  // Sized like the form: the whole screen less the taskbar at the bottom.
  HWND hwnd = CreateWindowExW(0, TASKS_MAIN_CLASS, TASKS_MAIN_TITLE, WS_CAPTION | WS_SYSMENU,
                              rcScreen.left, rcScreen.top, rcScreen.right - rcScreen.left,
                              rcScreen.bottom - rcScreen.top - TASKS_TASKBAR_CY, NULL, NULL,
                              hInstance, NULL);
  if (!hwnd) return 1;
  ShowWindow(hwnd, nShowCmd);
  SetForegroundWindow(hwnd);
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0) > 0) {
    // Paging keys scroll the form before IsDialogMessageW can use them; both steps apply only
    // while a form is recorded as open.
    if (s_hwndTasksForm && TasksFormPreTranslate(s_hwndTasksForm, &msg)) continue;
    if (s_hwndTasksForm && IsDialogMessageW(s_hwndTasksForm, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The window statics are cleared once the loop has ended.
  s_hwndTasksMain = s_hwndTasksList = s_hwndTasksForm = NULL;
  return (int)msg.wParam;
}

// Runs at static initialization, registering the program's path, its entry point and TasksSeed
// with the world.
static const bool s_fTasksRegistered =
    WorldRegisterApp({TASKS_PATH, TasksProgramMain, TasksSeed, FALSE, 800});
