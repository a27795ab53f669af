// Notes (\Windows\notes.exe): edits the text documents in \My Documents\. With a document on its
// command line it opens it; without one it shows the list of documents, and a tap on one opens it.
// The main window shows either the list or the document in a multi-line Edit control; its title
// names the document. Every opened document is recorded in the recent-document lists; the
// document is written back on Save, before another document or the list is shown, and on close.
// Only one Notes runs: a second start hands its document to the running one and ends.
#include <vector>

#include "notes_internal.h"
#include "world.h"

namespace {

// The program's state (one main window per process).
struct NotesState {
  HINSTANCE hInstance = NULL;
  HWND hwndMain = NULL;
  HWND hwndEdit = NULL;                // the document
  HWND hwndList = NULL;                // the document list
  HWND hwndToolbar = NULL;
  WCHAR szPath[MAX_PATH] = {0};        // the open document; empty while the list shows
  std::vector<std::u16string> paths;   // the documents of the list, by item index
};

NotesState g_notes;

const int kNotesWidth = 640;          // the main window fills the screen above the taskbar
const int kNotesHeight = 214;
const int kNotesToolbarHeight = 26;  // the toolbar; the document and the list fill the rest

// ---- Commands on the document ----------------------------------------------------------------

BOOL NotesHasDocument(void) { return g_notes.szPath[0] != 0; }

void NotesSetTitle(void) {
  std::u16string title = NOTES_TITLE;
  if (NotesHasDocument()) title = NOTES_TITLE_PREFIX + NotesNameOfPath(g_notes.szPath);
  SetWindowTextW(g_notes.hwndMain, title.c_str());
}

std::u16string NotesEditText(void) {
  int cch = GetWindowTextLengthW(g_notes.hwndEdit);
  std::u16string text((size_t)cch + 1, u'\0');
  cch = GetWindowTextW(g_notes.hwndEdit, &text[0], cch + 1);
  text.resize(cch > 0 ? (size_t)cch : 0);
  return text;
}

// Writes the open document back; fAlways: also when the user changed nothing (the Save command).
BOOL NotesSave(BOOL fAlways) {
  if (!NotesHasDocument()) return TRUE;
  if (!fAlways && !SendMessageW(g_notes.hwndEdit, EM_GETMODIFY, 0, 0)) return TRUE;
  if (!NotesWriteDocument(g_notes.szPath, NotesEditText())) {
    MessageBoxW(g_notes.hwndMain, TEXT("The document could not be saved."), NOTES_TITLE,
                MB_OK | MB_ICONERROR);
    return FALSE;
  }
  SendMessageW(g_notes.hwndEdit, EM_SETMODIFY, FALSE, 0);
  return TRUE;
}

void NotesShowView(BOOL fDocument) {
  ShowWindow(g_notes.hwndEdit, fDocument ? SW_SHOW : SW_HIDE);
  ShowWindow(g_notes.hwndList, fDocument ? SW_HIDE : SW_SHOW);
  SetFocus(fDocument ? g_notes.hwndEdit : g_notes.hwndList);
}

// Opens a document: the one open before is written back first. Opening the document that is
// already open keeps it as it is.
BOOL NotesOpen(LPCWSTR pszPath) {
  if (NotesHasDocument() && _wcsicmp(pszPath, g_notes.szPath) == 0) {
    NotesShowView(TRUE);
    return TRUE;
  }
  std::u16string text;
  if (wcslen(pszPath) >= MAX_PATH || !NotesReadDocument(pszPath, &text)) {
    std::u16string message = u"Cannot open " + std::u16string(pszPath) + u".";
    MessageBoxW(g_notes.hwndMain, message.c_str(), NOTES_TITLE, MB_OK | MB_ICONERROR);
    return FALSE;
  }
  if (!NotesSave(FALSE)) return FALSE;
  wcscpy(g_notes.szPath, pszPath);
  SetWindowTextW(g_notes.hwndEdit, text.c_str());
  SendMessageW(g_notes.hwndEdit, EM_SETMODIFY, FALSE, 0);
  NotesSetTitle();
  NotesShowView(TRUE);
  NotesRecordRecent(pszPath);
  return TRUE;
}

// The list of documents, by name, in the order of their names.
void NotesFillList(void) {
  SendMessageW(g_notes.hwndList, LVM_DELETEALLITEMS, 0, 0);
  g_notes.paths.clear();
  std::u16string pattern = std::u16string(NOTES_FOLDER) + u"*" + NOTES_EXTENSION;
  WIN32_FIND_DATAW fd;
  HANDLE hFind = FindFirstFileW(pattern.c_str(), &fd);
  if (hFind == INVALID_HANDLE_VALUE) return;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::u16string path = std::u16string(NOTES_FOLDER) + fd.cFileName;
    std::u16string name = NotesNameOfPath(path.c_str());
    LVITEMW item;
    memset(&item, 0, sizeof(item));
    item.mask = LVIF_TEXT;
    item.iItem = (int)g_notes.paths.size();
    item.pszText = (LPWSTR)name.c_str();
    SendMessageW(g_notes.hwndList, LVM_INSERTITEMW, 0, (LPARAM)&item);
    g_notes.paths.push_back(path);
  } while (FindNextFileW(hFind, &fd));
  FindClose(hFind);
}

// Shows the document list; the open document is written back and closed.
void NotesShowList(void) {
  if (!NotesSave(FALSE)) return;
  g_notes.szPath[0] = 0;
  SetWindowTextW(g_notes.hwndEdit, TEXT(""));
  NotesFillList();
  NotesSetTitle();
  NotesShowView(FALSE);
}

// ---- The New dialog ------------------------------------------------------------------------------

INT_PTR CALLBACK NotesNewDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
      SetFocus(GetDlgItem(hDlg, IDC_NOTES_NEWNAME));
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK)
        GetDlgItemTextW(hDlg, IDC_NOTES_NEWNAME, (LPWSTR)GetWindowLongPtrW(hDlg, DWLP_USER), 64);
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(hDlg, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

// A document name may not hold the characters that file names may not hold, nor a folder.
BOOL NotesNameAllowed(LPCWSTR pszName) {
  for (LPCWSTR p = pszName; *p; ++p)
    if (*p < 0x20 || wcschr(TEXT("\\/:*?\"<>|"), *p)) return FALSE;
  return TRUE;
}

// Names a new document and opens it (an existing document of that name is opened as it is).
void NotesNew(void) {
  WCHAR szName[64] = {0};
  if (DialogBoxParamW(g_notes.hInstance, MAKEINTRESOURCEW(IDD_NOTES_NEW), g_notes.hwndMain,
                      NotesNewDlgProc, (LPARAM)szName) != IDOK)
    return;
  WCHAR szPath[MAX_PATH];
  if (!szName[0] || !NotesNameAllowed(szName) || !NotesPathOfName(szName, szPath)) {
    MessageBoxW(g_notes.hwndMain, TEXT("Please give the document a name without \\ / : * ? \" < > |."),
                NOTES_TITLE, MB_OK | MB_ICONERROR);
    return;
  }
  if (GetFileAttributesW(szPath) == INVALID_FILE_ATTRIBUTES && !NotesWriteDocument(szPath, u"")) {
    MessageBoxW(g_notes.hwndMain, TEXT("The document could not be created."), NOTES_TITLE,
                MB_OK | MB_ICONERROR);
    return;
  }
  NotesOpen(szPath);
}

// ---- The main window -----------------------------------------------------------------------------

BOOL NotesCreateToolbar(HWND hwnd) {
  g_notes.hwndToolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, TEXT(""), WS_CHILD | WS_VISIBLE, 0, 0,
                                        10, 10, hwnd,
                                        (HMENU)(INT_PTR)IDC_NOTES_TOOLBAR, g_notes.hInstance, NULL);
  if (!g_notes.hwndToolbar) return FALSE;
  static const struct {
    int idCommand;
    LPCWSTR pszText;
  } s_aButtons[] = {{IDM_NOTES_DOCUMENTS, TEXT("Documents")},
                    {IDM_NOTES_NEW, TEXT("New")},
                    {IDM_NOTES_SAVE, TEXT("Save")}};
  for (const auto& b : s_aButtons) {
    TBBUTTON button;
    memset(&button, 0, sizeof(button));
    button.idCommand = b.idCommand;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = TBSTYLE_BUTTON;
    button.iString = (INT_PTR)b.pszText;
    SendMessageW(g_notes.hwndToolbar, TB_ADDBUTTONSW, 1, (LPARAM)&button);
  }
  return TRUE;
}

BOOL NotesCreateViews(HWND hwnd) {
  g_notes.hwndEdit = CreateWindowExW(
      0, WC_EDITW, TEXT(""), WS_CHILD | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, 0,
      0, 10, 10, hwnd, (HMENU)(INT_PTR)IDC_NOTES_EDIT, g_notes.hInstance, NULL);
  g_notes.hwndList = CreateWindowExW(
      0, WC_LISTVIEWW, TEXT(""), WS_CHILD | LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER, 0, 0, 10,
      10, hwnd, (HMENU)(INT_PTR)IDC_NOTES_LIST, g_notes.hInstance, NULL);
  if (!g_notes.hwndEdit || !g_notes.hwndList) return FALSE;
  LVCOLUMNW column;
  memset(&column, 0, sizeof(column));
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = kNotesWidth - 8;
  column.pszText = (LPWSTR)TEXT("Document");
  SendMessageW(g_notes.hwndList, LVM_INSERTCOLUMNW, 0, (LPARAM)&column);
  return TRUE;
}

// The toolbar across the top; the document and the list fill the client area below it.
void NotesLayout(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int cx = rc.right - rc.left, cyView = rc.bottom - rc.top - kNotesToolbarHeight;
  if (cyView < 0) cyView = 0;
  MoveWindow(g_notes.hwndToolbar, 0, 0, cx, kNotesToolbarHeight, TRUE);
  MoveWindow(g_notes.hwndEdit, 0, kNotesToolbarHeight, cx, cyView, TRUE);
  MoveWindow(g_notes.hwndList, 0, kNotesToolbarHeight, cx, cyView, TRUE);
}

LRESULT NotesOnCreate(HWND hwnd) {
  g_notes.hwndMain = hwnd;
  if (!NotesCreateToolbar(hwnd) || !NotesCreateViews(hwnd)) return -1;
  NotesLayout(hwnd);
  return 0;
}

LRESULT NotesOnCommand(WPARAM wParam) {
  switch (LOWORD(wParam)) {
    case IDM_NOTES_DOCUMENTS: NotesShowList(); return 0;
    case IDM_NOTES_NEW: NotesNew(); return 0;
    case IDM_NOTES_SAVE: NotesSave(TRUE); return 0;
    case IDM_NOTES_TOPLINE:
      return NotesHasDocument() ? SendMessageW(g_notes.hwndEdit, EM_GETFIRSTVISIBLELINE, 0, 0) : 0;
  }
  return 0;
}

// A tap on a document of the list opens it.
LRESULT NotesOnNotify(LPARAM lParam) {
  const NMHDR* pHeader = (const NMHDR*)lParam;
  if (!pHeader || pHeader->idFrom != IDC_NOTES_LIST || pHeader->code != (UINT)NM_CLICK) return 0;
  int iItem = ((const NMLISTVIEW*)lParam)->iItem;
  if (iItem >= 0 && iItem < (int)g_notes.paths.size()) NotesOpen(g_notes.paths[(size_t)iItem].c_str());
  return 0;
}

// Another start of notes.exe hands over its document.
LRESULT NotesOnOpenRequest(LPARAM lParam) {
  LPCWSTR pszPath = (LPCWSTR)lParam;
  SetForegroundWindow(g_notes.hwndMain);
  return pszPath && pszPath[0] ? NotesOpen(pszPath) : TRUE;
}

LRESULT NotesOnClose(HWND hwnd) {
  if (!NotesSave(FALSE) &&
      MessageBoxW(hwnd, TEXT("Close without saving?"), NOTES_TITLE, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  DestroyWindow(hwnd);
  return 0;
}

LRESULT CALLBACK NotesWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE: return NotesOnCreate(hwnd);
    case WM_SIZE:
      if (g_notes.hwndEdit) NotesLayout(hwnd);
      return 0;
    case WM_COMMAND: return NotesOnCommand(wParam);
    case WM_NOTIFY: return NotesOnNotify(lParam);
    case NOTESM_OPEN: return NotesOnOpenRequest(lParam);
    case WM_CLOSE: return NotesOnClose(hwnd);
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

// The document the command line names: a full path (quotes around it are taken off) or a
// document name. Empty when there is none.
void NotesPathFromCommandLine(LPCWSTR pszCmdLine, LPWSTR pszPath) {
  pszPath[0] = 0;
  std::u16string arg = pszCmdLine ? pszCmdLine : u"";
  size_t nFirst = arg.find_first_not_of(u" \t");
  if (nFirst == std::u16string::npos) return;
  arg = arg.substr(nFirst, arg.find_last_not_of(u" \t") - nFirst + 1);
  if (arg.size() >= 2 && arg.front() == u'"' && arg.back() == u'"') arg = arg.substr(1, arg.size() - 2);
  if (arg.empty() || arg.size() >= MAX_PATH) return;
  if (arg.find(u'\\') == std::u16string::npos) {
    NotesPathOfName(arg.c_str(), pszPath);
    return;
  }
  wcscpy(pszPath, arg.c_str());
}

int NotesMain(HINSTANCE hInstance, HINSTANCE, LPWSTR pszCmdLine, int nShow) {
  WCHAR szPath[MAX_PATH];
  NotesPathFromCommandLine(pszCmdLine, szPath);
  HWND hwndRunning = FindWindowW(NOTES_CLASS, NULL);
  if (hwndRunning) {
    SetForegroundWindow(hwndRunning);
    SendMessageW(hwndRunning, NOTESM_OPEN, 0, (LPARAM)szPath);
    return 0;
  }
  g_notes = NotesState();
  g_notes.hInstance = hInstance;
  WNDCLASSW wc;
  memset(&wc, 0, sizeof(wc));
  wc.lpfnWndProc = NotesWndProc;
  wc.hInstance = hInstance;
  wc.lpszClassName = NOTES_CLASS;
  if (!RegisterClassW(&wc)) return 1;
  HWND hwnd = CreateWindowExW(0, NOTES_CLASS, NOTES_TITLE, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0,
                              0, kNotesWidth, kNotesHeight, NULL, NULL, hInstance, NULL);
  if (!hwnd) return 1;
  if (!szPath[0] || !NotesOpen(szPath)) NotesShowList();
  ShowWindow(hwnd, nShow);
  SetForegroundWindow(hwnd);
  SetFocus(NotesHasDocument() ? g_notes.hwndEdit : g_notes.hwndList);
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  g_notes = NotesState();
  return (int)msg.wParam;
}

const bool s_fNotesRegistered = WorldRegisterApp({NOTES_PATH, NotesMain, NotesSeed, FALSE, 300});

}  // namespace
