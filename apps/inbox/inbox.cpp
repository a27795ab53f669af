// Inbox's main window: the folder choice, the sort choice (kept in the registry), the message
// list whose item data are the message records, and the commands that open the selected message
// in the reader and scan the folders for new mail.
#include "inbox_internal.h"
#include "world.h"

HINSTANCE g_hInboxInstance = NULL;

static HWND s_hwndMain = NULL;
static int s_nFolder = INBOX_FOLDER_INBOX;  // folder shown
static int s_nSort = INBOX_SORT_DATE;       // order of the list
static WCHAR s_szFind[64];                  // quick-find text ("" lists the whole folder)
static HWND s_hwndSplash = NULL;            // the splash while the mail is read at start
static BOOL s_fReading = FALSE;             // the first reading goes on; the list waits for it
static WNDPROC s_pfnFindEditProc = NULL;    // the quick-find field's own procedure
static LONG_PTR s_lFindKeepId = 0;          // the message selected before the quick find hid it

#define INBOX_READ_TIMER 1

// ---- Registry ---------------------------------------------------------------------------------

static int ReadSortSetting(void) {
  HKEY hKey;
  DWORD dwValue = INBOX_SORT_DATE, cb = sizeof(dwValue), dwType = 0;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, INBOX_REG_KEY, 0, 0, &hKey) != ERROR_SUCCESS) return INBOX_SORT_DATE;
  if (RegQueryValueExW(hKey, INBOX_REG_SORT, NULL, &dwType, (LPBYTE)&dwValue, &cb) != ERROR_SUCCESS ||
      dwType != REG_DWORD || dwValue >= INBOX_SORT_COUNT)
    dwValue = INBOX_SORT_DATE;
  RegCloseKey(hKey);
  return (int)dwValue;
}

static void WriteSortSetting(int nSort) {
  HKEY hKey;
  DWORD dwDisposition;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, INBOX_REG_KEY, 0, NULL, 0, 0, NULL, &hKey, &dwDisposition) != ERROR_SUCCESS)
    return;
  DWORD dwValue = (DWORD)nSort;
  RegSetValueExW(hKey, INBOX_REG_SORT, 0, REG_DWORD, (const BYTE*)&dwValue, sizeof(dwValue));
  RegCloseKey(hKey);
}

// ---- The message list ----------------------------------------------------------------------------

static HWND ListWindow(void) { return GetDlgItem(s_hwndMain, IDC_INBOX_LIST); }

// Order of two records under the current sort: newest first by date; by sender or subject
// alphabetically, then newest first.
static int CompareMessages(const void* pA, const void* pB) {
  const InboxMessage* a = *(InboxMessage* const*)pA;
  const InboxMessage* b = *(InboxMessage* const*)pB;
  int n = 0;
  if (s_nSort == INBOX_SORT_SENDER) n = _wcsicmp(a->szFrom, b->szFrom);
  if (s_nSort == INBOX_SORT_SUBJECT) n = _wcsicmp(a->szSubject, b->szSubject);
  if (n != 0) return n;
  if (a->lSortDate != b->lSortDate) return a->lSortDate > b->lSortDate ? -1 : 1;
  return a->lObjectId > b->lObjectId ? -1 : (a->lObjectId < b->lObjectId ? 1 : 0);
}

// The record of the selected item, or NULL.
static InboxMessage* SelectedMessage(void) {
  HWND hwndList = ListWindow();
  int iItem = (int)SendMessageW(hwndList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
  if (iItem < 0) return NULL;
  LVITEMW item;
  memset(&item, 0, sizeof(item));
  item.mask = LVIF_PARAM;
  item.iItem = iItem;
  if (!SendMessageW(hwndList, LVM_GETITEMW, 0, (LPARAM)&item)) return NULL;
  return (InboxMessage*)item.lParam;
}

static void InsertItem(HWND hwndList, int iItem, InboxMessage* pMessage) {
  LVITEMW item;
  memset(&item, 0, sizeof(item));
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = iItem;
  item.pszText = pMessage->szFrom;
  item.lParam = (LPARAM)pMessage;
  iItem = (int)SendMessageW(hwndList, LVM_INSERTITEMW, 0, (LPARAM)&item);
  item.mask = LVIF_TEXT;
  item.iSubItem = 1;
  item.pszText = pMessage->szSubject;
  SendMessageW(hwndList, LVM_SETITEMTEXTW, iItem, (LPARAM)&item);
  item.iSubItem = 2;
  item.pszText = pMessage->szDate;
  SendMessageW(hwndList, LVM_SETITEMTEXTW, iItem, (LPARAM)&item);
}

static void SelectItem(HWND hwndList, int iItem) {
  LVITEMW item;
  memset(&item, 0, sizeof(item));
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(hwndList, LVM_SETITEMSTATE, iItem, (LPARAM)&item);
  SendMessageW(hwndList, LVM_ENSUREVISIBLE, iItem, FALSE);
}

// Whether the text holds the quick-find text, without regard to case.
static BOOL HoldsFindText(LPCWSTR pszText) {
  size_t cchFind = wcslen(s_szFind);
  for (; *pszText; pszText++)
    if (!_wcsnicmp(pszText, s_szFind, cchFind)) return TRUE;
  return cchFind == 0;
}

// The records of the current folder that the quick find lets through; how many.
static int ShownMessages(InboxMessage** apOut) {
  InboxMessage* apAll[INBOX_MAX_MESSAGES];
  int cAll = InboxMessagesOf(s_nFolder, apAll, INBOX_MAX_MESSAGES), c = 0;
  for (int i = 0; i < cAll; i++)
    if (HoldsFindText(apAll[i]->szFrom) || HoldsFindText(apAll[i]->szSubject)) apOut[c++] = apAll[i];
  return c;
}

// Fills the list with the current folder in the current order (empty while the mail is still
// being read). The message with object id lKeepId (0: none) is selected again when the list
// still shows it.
static void FillList(LONG_PTR lKeepId) {
  HWND hwndList = ListWindow();
  SendMessageW(hwndList, LVM_DELETEALLITEMS, 0, 0);
  if (s_fReading) return;
  InboxDropUnseen();
  InboxMessage* apMessages[INBOX_MAX_MESSAGES];
  int c = ShownMessages(apMessages);
  qsort(apMessages, (size_t)c, sizeof(apMessages[0]), CompareMessages);
  int iKeep = -1;
  for (int i = 0; i < c; i++) {
    InsertItem(hwndList, i, apMessages[i]);
    if (lKeepId && apMessages[i]->lObjectId == lKeepId) iKeep = i;
  }
  if (iKeep >= 0) SelectItem(hwndList, iKeep);
}

static LONG_PTR SelectedId(void) {
  InboxMessage* pMessage = SelectedMessage();
  return pMessage ? pMessage->lObjectId : 0;
}

// ---- Commands ---------------------------------------------------------------------------------

static void OnFolderChosen(HWND hwndCombo) {
  int nFolder = (int)SendMessageW(hwndCombo, CB_GETCURSEL, 0, 0);
  if (nFolder < 0 || nFolder >= INBOX_FOLDER_COUNT || nFolder == s_nFolder) return;
  s_nFolder = nFolder;
  s_lFindKeepId = 0;
  FillList(0);
}

static void OnSortChosen(HWND hwndCombo) {
  int nSort = (int)SendMessageW(hwndCombo, CB_GETCURSEL, 0, 0);
  if (nSort < 0 || nSort >= INBOX_SORT_COUNT || nSort == s_nSort) return;
  s_nSort = nSort;
  WriteSortSetting(nSort);
  FillList(SelectedId());
}

static void OnOpen(HWND hwnd) {
  InboxMessage* pMessage = SelectedMessage();
  if (pMessage) InboxReaderShow(hwnd, pMessage);
}

// The quick-find text changed (typed, or emptied with Escape): the list shows what it lets
// through, the selected message stays selected when it is still shown.
// A message that the quick find hid is selected again when it is shown again.
static void OnFindChanged(HWND hwndEdit) {
  GetWindowTextW(hwndEdit, s_szFind, sizeof(s_szFind) / sizeof(s_szFind[0]));
  LONG_PTR lSelectedId = SelectedId();
  if (lSelectedId) s_lFindKeepId = lSelectedId;
  FillList(s_lFindKeepId);
}

static void OnGetMail(void) {
  if (s_fReading) return;  // the first reading is still going on
  LONG_PTR lKeepId = SelectedId();
  InboxScanFolders();
  FillList(lKeepId);
}

static void OnCommand(HWND hwnd, int nId, int nCode, HWND hwndControl) {
  switch (nId) {
    case IDC_INBOX_FOLDER:
      if (nCode == CBN_SELCHANGE) OnFolderChosen(hwndControl ? hwndControl : GetDlgItem(hwnd, nId));
      break;
    case IDC_INBOX_SORT:
      if (nCode == CBN_SELCHANGE) OnSortChosen(hwndControl ? hwndControl : GetDlgItem(hwnd, nId));
      break;
    case IDC_INBOX_OPEN:
      if (nCode == BN_CLICKED) OnOpen(hwnd);
      break;
    case IDC_INBOX_GETMAIL:
      if (nCode == BN_CLICKED) OnGetMail();
      break;
    case IDC_INBOX_FIND:
      if (nCode == EN_CHANGE) OnFindChanged(hwndControl ? hwndControl : GetDlgItem(hwnd, nId));
      break;
  }
}

// ---- Window ---------------------------------------------------------------------------------------

static HWND CreateChild(HWND hwndParent, LPCWSTR pszClass, LPCWSTR pszText, DWORD dwStyle, int x, int y,
                        int cx, int cy, int nId) {
  return CreateWindowExW(0, pszClass, pszText, WS_CHILD | WS_VISIBLE | dwStyle, x, y, cx, cy, hwndParent,
                         (HMENU)(INT_PTR)nId, g_hInboxInstance, NULL);
}

static void AddColumn(HWND hwndList, int iColumn, LPCWSTR pszText, int cx) {
  LVCOLUMNW column;
  memset(&column, 0, sizeof(column));
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = cx;
  column.pszText = (LPWSTR)pszText;
  SendMessageW(hwndList, LVM_INSERTCOLUMNW, iColumn, (LPARAM)&column);
}

static HWND CreateChoice(HWND hwnd, int nId, int x, LPCWSTR (*pfnName)(int), int nCount, int nSelected) {
  HWND hwndCombo = CreateChild(hwnd, TEXT("ComboBox"), TEXT(""), CBS_DROPDOWNLIST | WS_TABSTOP, x, 4, 110,
                               120, nId);
  for (int i = 0; i < nCount; i++) SendMessageW(hwndCombo, CB_ADDSTRING, 0, (LPARAM)pfnName(i));
  SendMessageW(hwndCombo, CB_SETCURSEL, nSelected, 0);
  return hwndCombo;
}

// ---- Quick find -----------------------------------------------------------------------------------

// The quick-find field: Escape empties it (the field then reports the change, and the whole
// folder is listed again); everything else is the edit control's.
static LRESULT CALLBACK FindEditProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_CHAR && wParam == VK_ESCAPE) {
    if (GetWindowTextLengthW(hwnd) > 0) SetWindowTextW(hwnd, TEXT(""));
    return 0;
  }
  return CallWindowProcW(s_pfnFindEditProc, hwnd, uMsg, wParam, lParam);
}

// ---- Reading the mail at start ----------------------------------------------------------------------

// The splash is a window of the program's own class "static" (registered only while the splash
// lives, since class names are compared without case and the reader's label is a "Static"
// control). It stays in front of every window without taking the activation.
static HWND ShowSplash(void) {
  WNDCLASSW wc;
  memset(&wc, 0, sizeof(wc));
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = g_hInboxInstance;
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  wc.lpszClassName = INBOX_SPLASH_CLASS;
  if (!RegisterClassW(&wc)) return NULL;
  HWND hwndSplash = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, INBOX_SPLASH_CLASS, INBOX_SPLASH_TITLE,
                                    WS_POPUP | WS_BORDER, 140, 70, 200, 60, NULL, NULL, g_hInboxInstance, NULL);
  if (!hwndSplash) {
    UnregisterClassW(INBOX_SPLASH_CLASS, g_hInboxInstance);
    return NULL;
  }
  ShowWindow(hwndSplash, SW_SHOWNOACTIVATE);
  return hwndSplash;
}

static void HideSplash(void) {
  if (!s_hwndSplash) return;
  DestroyWindow(s_hwndSplash);
  s_hwndSplash = NULL;
  UnregisterClassW(INBOX_SPLASH_CLASS, g_hInboxInstance);
}

// Starts reading the mail: one message file per tick of the read timer, behind the splash.
static void BeginReading(HWND hwnd) {
  s_fReading = TRUE;
  InboxBeginReading();
  s_hwndSplash = ShowSplash();
  SetTimer(hwnd, INBOX_READ_TIMER, INBOX_READ_STEP_MS, NULL);
}

// One tick: the next message file is read; once none is left the list is filled and the splash
// goes.
static void OnReadTimer(HWND hwnd) {
  if (!s_fReading || InboxReadNextMessage()) return;
  KillTimer(hwnd, INBOX_READ_TIMER);
  s_fReading = FALSE;
  FillList(0);
  HideSplash();
}

// ---- Creation -------------------------------------------------------------------------------------

static LRESULT OnCreate(HWND hwnd) {
  s_hwndMain = hwnd;
  s_nSort = ReadSortSetting();
  if (!CreateChoice(hwnd, IDC_INBOX_FOLDER, 4, InboxFolderName, INBOX_FOLDER_COUNT, s_nFolder) ||
      !CreateChoice(hwnd, IDC_INBOX_SORT, 120, InboxSortName, INBOX_SORT_COUNT, s_nSort))
    return -1;
  HWND hwndList = CreateChild(hwnd, TEXT("SysListView32"), TEXT(""),
                              LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 4, 26,
                              468, 150, IDC_INBOX_LIST);
  if (!hwndList) return -1;
  AddColumn(hwndList, 0, TEXT("From"), 120);
  AddColumn(hwndList, 1, TEXT("Subject"), 230);
  AddColumn(hwndList, 2, TEXT("Date"), 110);
  if (!CreateChild(hwnd, TEXT("Button"), TEXT("Open"), BS_PUSHBUTTON | WS_TABSTOP, 240, 4, 60, 18,
                   IDC_INBOX_OPEN) ||
      !CreateChild(hwnd, TEXT("Button"), TEXT("Get mail"), BS_PUSHBUTTON | WS_TABSTOP, 306, 4, 70, 18,
                   IDC_INBOX_GETMAIL))
    return -1;
  HWND hwndFind = CreateChild(hwnd, TEXT("Edit"), TEXT(""), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 382, 4, 90,
                              18, IDC_INBOX_FIND);
  if (!hwndFind) return -1;
  s_pfnFindEditProc = (WNDPROC)SetWindowLongPtrW(hwndFind, GWLP_WNDPROC, (LONG_PTR)FindEditProc);
  BeginReading(hwnd);
  return 0;
}

// The records go with the window (also when the device ends the program without a return from
// its message loop); the list lets go of them first.
static void OnDestroy(HWND hwnd) {
  KillTimer(hwnd, INBOX_READ_TIMER);
  HideSplash();
  SendMessageW(ListWindow(), LVM_DELETEALLITEMS, 0, 0);
  InboxFreeAll();
  s_hwndMain = NULL;
  PostQuitMessage(0);
}

static LRESULT CALLBACK InboxMainWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE:
      return OnCreate(hwnd);
    case WM_COMMAND:
      OnCommand(hwnd, LOWORD(wParam), HIWORD(wParam), (HWND)lParam);
      return 0;
    case WM_SETFOCUS:
      SetFocus(ListWindow());
      return 0;
    case WM_TIMER:
      if (wParam == INBOX_READ_TIMER) OnReadTimer(hwnd);
      return 0;
    case WM_DESTROY:
      OnDestroy(hwnd);
      return 0;
  }
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

static BOOL RegisterMainClass(HINSTANCE hInstance) {
  WNDCLASSW wc;
  memset(&wc, 0, sizeof(wc));
  wc.lpfnWndProc = InboxMainWndProc;
  wc.hInstance = hInstance;
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  wc.lpszClassName = INBOX_MAIN_CLASS;
  return RegisterClassW(&wc) != 0;
}

int InboxMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int nShowCmd) {
  HWND hwndRunning = FindWindowW(INBOX_MAIN_CLASS, NULL);
  if (hwndRunning) {  // one Inbox at a time: the running one comes to the front
    SetForegroundWindow(hwndRunning);
    return 0;
  }
  g_hInboxInstance = hInstance;
  if (!RegisterMainClass(hInstance) || !InboxRegisterReaderClass(hInstance) || !InboxRegisterViewClass(hInstance))
    return 1;
  s_nFolder = INBOX_FOLDER_INBOX;
  s_szFind[0] = 0;
  s_lFindKeepId = 0;
  HWND hwnd = CreateWindowExW(0, INBOX_MAIN_CLASS, INBOX_MAIN_TITLE, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0,
                              0, 480, 210, NULL, NULL, hInstance, NULL);
  if (!hwnd) {
    InboxFreeAll();
    return 1;
  }
  ShowWindow(hwnd, nShowCmd);
  SetForegroundWindow(hwnd);
  SetFocus(ListWindow());
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  InboxFreeAll();
  return (int)msg.wParam;
}

static const bool s_fInboxRegistered = WorldRegisterApp({INBOX_PATH, InboxMain, InboxSeed, FALSE, 640});
