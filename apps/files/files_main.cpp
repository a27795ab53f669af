// explorer.exe: the folder tree and the file list of the device, read from the device's file
// system; opening a file starts the program its extension is associated with in the registry.
// This file holds the main window and the entry point; the view is in files_browse.cpp, the
// commands on the selected file in files_commands.cpp.
#include <cstring>

#include "files_internal.h"

static const int kFilesButtonHeight = 22;      // the row of buttons above the tree and the list
static const int kFilesButtonWidth = 80;
static const int kFilesTreeWidth = 220;        // the tree's share of the width

static FilesWindow* FilesGet(HWND hwnd) { return (FilesWindow*)GetWindowLongPtrW(hwnd, GWLP_USERDATA); }

// ---- The main window ---------------------------------------------------------------------------

static HWND FilesCreateChild(HWND hwnd, LPCWSTR pszClass, LPCWSTR pszText, DWORD dwStyle, int nId) {
  return CreateWindowExW(0, pszClass, pszText, WS_CHILD | WS_VISIBLE | dwStyle, 0, 0, 10, 10, hwnd,
                         (HMENU)(INT_PTR)nId, (HINSTANCE)GetWindowLongPtrW(hwnd, GWLP_HINSTANCE),
                         NULL);
}

static void FilesAddColumn(HWND hwndList, int i, LPCWSTR pszText, int cx) {
  LVCOLUMNW column;
  memset(&column, 0, sizeof(column));
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = cx;
  column.pszText = (LPWSTR)pszText;
  SendMessageW(hwndList, LVM_INSERTCOLUMNW, (WPARAM)i, (LPARAM)&column);
}

static void FilesLayout(FilesWindow* w, int cx, int cy) {
  MoveWindow(GetDlgItem(w->hwnd, FILES_IDC_OPEN), 2, 0, kFilesButtonWidth, kFilesButtonHeight, TRUE);
  MoveWindow(GetDlgItem(w->hwnd, FILES_IDC_PROPERTIES), 4 + kFilesButtonWidth, 0, kFilesButtonWidth,
             kFilesButtonHeight, TRUE);
  MoveWindow(GetDlgItem(w->hwnd, FILES_IDC_RENAME), 6 + 2 * kFilesButtonWidth, 0, kFilesButtonWidth,
             kFilesButtonHeight, TRUE);
  int cyPane = cy - kFilesButtonHeight;
  if (cyPane < 0) cyPane = 0;
  MoveWindow(w->hwndTree, 0, kFilesButtonHeight, kFilesTreeWidth, cyPane, TRUE);
  MoveWindow(w->hwndList, kFilesTreeWidth, kFilesButtonHeight, cx > kFilesTreeWidth ? cx - kFilesTreeWidth : 0,
             cyPane, TRUE);
}

static LRESULT FilesOnCreate(HWND hwnd, const CREATESTRUCTW* pcs) {
  FilesWindow* w = (FilesWindow*)pcs->lpCreateParams;
  w->hwnd = hwnd;
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, (LONG_PTR)w);
  w->hwndTree = FilesCreateChild(hwnd, WC_TREEVIEWW, TEXT(""),
                                 WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                                     TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                                 FILES_IDC_TREE);
  w->hwndList = FilesCreateChild(hwnd, WC_LISTVIEWW, TEXT(""),
                                 WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                                 FILES_IDC_LIST);
  HWND hwndOpen = FilesCreateChild(hwnd, TEXT("Button"), TEXT("Open"), BS_PUSHBUTTON, FILES_IDC_OPEN);
  HWND hwndProps = FilesCreateChild(hwnd, TEXT("Button"), TEXT("Properties"), BS_PUSHBUTTON,
                                    FILES_IDC_PROPERTIES);
  HWND hwndRename = FilesCreateChild(hwnd, TEXT("Button"), TEXT("Rename"), BS_PUSHBUTTON, FILES_IDC_RENAME);
  if (!w->hwndTree || !w->hwndList || !hwndOpen || !hwndProps || !hwndRename) return -1;
  FilesAddColumn(w->hwndList, 0, TEXT("Name"), 250);
  FilesAddColumn(w->hwndList, 1, TEXT("Size"), 120);
  RECT rc;
  GetClientRect(hwnd, &rc);
  FilesLayout(w, rc.right - rc.left, rc.bottom - rc.top);
  FilesFillTree(w->hwndTree);
  return 0;
}

// A folder chosen in the tree opens: its subfolders show, its files fill the list. The explorer
// always shows a folder: when the selection is taken away (a caller selected no item, or an item
// that was not found), the top folder is selected instead.
static void FilesOnFolderSelected(FilesWindow* w, const NMTREEVIEWW* pnm) {
  HTREEITEM hItem = pnm->itemNew.hItem;
  if (!hItem) {
    HTREEITEM hRoot = (HTREEITEM)SendMessageW(w->hwndTree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    if (!hRoot || !SendMessageW(w->hwndTree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)hRoot))
      FilesShowFolder(w, NULL);
    return;
  }
  WCHAR szFolder[MAX_PATH];
  FilesItemPath(w->hwndTree, hItem, szFolder, MAX_PATH);
  FilesShowFolder(w, szFolder);
  SendMessageW(w->hwndTree, TVM_EXPAND, TVE_EXPAND, (LPARAM)hItem);
}

static LRESULT FilesOnNotify(FilesWindow* w, const NMHDR* pnm) {
  if (!w || !pnm) return 0;
  if (pnm->idFrom == FILES_IDC_TREE && pnm->code == TVN_SELCHANGEDW)
    FilesOnFolderSelected(w, (const NMTREEVIEWW*)pnm);
  else if (pnm->idFrom == FILES_IDC_LIST && (pnm->code == NM_DBLCLK || pnm->code == NM_RETURN))
    FilesOpenSelected(w);
  return 0;
}

static void FilesOnCommand(FilesWindow* w, int nId) {
  if (!w) return;
  if (nId == FILES_IDC_OPEN) FilesOpenSelected(w);
  else if (nId == FILES_IDC_PROPERTIES) FilesShowProperties(w);
  else if (nId == FILES_IDC_RENAME) FilesRenameSelected(w);
}

// The folder or file the command line names (quotes and blanks around it removed) into psz.
static void FilesParseCommandLine(LPCWSTR pszCmdLine, LPWSTR psz) {
  psz[0] = 0;
  if (!pszCmdLine) return;
  while (*pszCmdLine == TEXT(' ') || *pszCmdLine == TEXT('"')) ++pszCmdLine;
  wcsncpy(psz, pszCmdLine, MAX_PATH - 1);
  psz[MAX_PATH - 1] = 0;
  for (int n = (int)wcslen(psz); n > 0 && (psz[n - 1] == TEXT(' ') || psz[n - 1] == TEXT('"'));)
    psz[--n] = 0;
}

// Selects the folder a command line names, or the folder of the file it names and that file;
// the start folder when it names nothing.
static void FilesShowPath(FilesWindow* w, LPCWSTR pszCmdLine) {
  WCHAR szPath[MAX_PATH];
  FilesParseCommandLine(pszCmdLine, szPath);
  if (!szPath[0]) wcscpy(szPath, FILES_START_FOLDER);
  WCHAR szFile[MAX_PATH] = TEXT("");
  DWORD dwAttributes = GetFileAttributesW(szPath);
  if (dwAttributes != INVALID_FILE_ATTRIBUTES && !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    LPWSTR pszSlash = wcsrchr(szPath, TEXT('\\'));
    if (pszSlash) {
      wcscpy(szFile, pszSlash + 1);
      *pszSlash = 0;
    }
  }
  HTREEITEM hItem = FilesFindFolderItem(w->hwndTree, szPath);
  if (hItem) SendMessageW(w->hwndTree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)hItem);
  if (szFile[0]) FilesSelectFile(w, szFile);
}

static LRESULT CALLBACK FilesWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE:
      return FilesOnCreate(hwnd, (const CREATESTRUCTW*)lParam);
    case WM_SIZE:
      if (FilesGet(hwnd)) FilesLayout(FilesGet(hwnd), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_NOTIFY:
      return FilesOnNotify(FilesGet(hwnd), (const NMHDR*)lParam);
    case WM_COMMAND:
      FilesOnCommand(FilesGet(hwnd), LOWORD(wParam));
      return 0;
    case FILESM_SHOW:
      if (FilesGet(hwnd)) FilesShowPath(FilesGet(hwnd), (LPCWSTR)lParam);
      return TRUE;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

static int FilesMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nShow) {
  HWND hwndOld = FindWindowW(FILES_CLASS, NULL);
  if (hwndOld) {  // one explorer: the running one comes to the front and shows the path
    SetForegroundWindow(hwndOld);
    if (lpCmdLine && *lpCmdLine) SendMessageW(hwndOld, FILESM_SHOW, 0, (LPARAM)lpCmdLine);
    return 0;
  }
  WNDCLASSW wc;
  memset(&wc, 0, sizeof(wc));
  wc.lpfnWndProc = FilesWndProc;
  wc.hInstance = hInstance;
  wc.lpszClassName = FILES_CLASS;
  if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return 1;
  FilesWindow w;
  memset(&w, 0, sizeof(w));
  w.hInstance = hInstance;
  // Created with the start folder's name, so that the window never shows an empty title.
  HWND hwnd = CreateWindowExW(0, FILES_CLASS, FilesFolderTitle(FILES_START_FOLDER), WS_OVERLAPPED,
                              0, 0, 640, 214, NULL, NULL, hInstance, &w);
  if (!hwnd) return 1;
  FilesShowPath(&w, lpCmdLine);
  ShowWindow(hwnd, nShow ? nShow : SW_SHOW);
  SetForegroundWindow(hwnd);
  SetFocus(w.hwndTree);
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return (int)msg.wParam;
}

// The program's entry point and seed are registered in files_seed.cpp.
int FilesProgramMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nShow) {
  return FilesMain(hInstance, hPrevInstance, lpCmdLine, nShow);
}
