// explorer.exe: the folder tree and the file list of the device, read from the device's file
// system; opening a file starts the program its extension is associated with in the registry.
#include <cstring>

#include "files.h"

namespace {

const int kFilesButtonHeight = 22;      // the row of buttons above the tree and the list
const int kFilesButtonWidth = 80;
const int kFilesTreeWidth = 220;        // the tree's share of the width
const int kFilesMaxDepth = 12;          // deepest folder level put into the tree
const int kFilesSizeColumn = 1;         // sub-item of the size text

// The state of one main window (one per process; held in GWLP_USERDATA).
typedef struct FilesWindow {
  HINSTANCE hInstance;       // the program's resources
  HWND hwnd;                 // the main window
  HWND hwndTree;             // the folders
  HWND hwndList;             // the selected folder's files
  WCHAR szFolder[MAX_PATH];  // the folder the list shows ("\" for the top); "" when none
} FilesWindow;

// What the properties dialog shows.
typedef struct FilesProperties {
  LPCWSTR pszName;    // the file name
  LPCWSTR pszFolder;  // its folder
  DWORD dwSize;       // its size in bytes
} FilesProperties;

FilesWindow* FilesGet(HWND hwnd) { return (FilesWindow*)GetWindowLongPtrW(hwnd, GWLP_USERDATA); }

// ---- Paths -------------------------------------------------------------------------------------

// folder + "\" + name into psz (cch characters, cut when longer); the top folder "\" gives "\name".
void FilesJoinPath(LPCWSTR pszFolder, LPCWSTR pszName, LPWSTR psz, int cch) {
  size_t cchFolder = wcslen(pszFolder);
  BOOL fSlash = cchFolder > 0 && pszFolder[cchFolder - 1] == TEXT('\\');
  WCHAR sz[2 * MAX_PATH + 2];
  wcscpy(sz, pszFolder);
  if (!fSlash) wcscat(sz, TEXT("\\"));
  wcsncat(sz, pszName, MAX_PATH);
  wcsncpy(psz, sz, cch - 1);
  psz[cch - 1] = 0;
}

// The last part of a path ("Work" of "\My Documents\Work"); the top folder gives "My Device".
LPCWSTR FilesFolderTitle(LPCWSTR pszFolder) {
  LPCWSTR pszSlash = wcsrchr(pszFolder, TEXT('\\'));
  LPCWSTR pszName = pszSlash ? pszSlash + 1 : pszFolder;
  return *pszName ? pszName : FILES_ROOT_TEXT;
}

// The path of the folder a tree item stands for: the texts of the items below the top item,
// joined with "\"; the top item is "\".
void FilesItemPath(HWND hwndTree, HTREEITEM hItem, LPWSTR psz, int cch) {
  WCHAR szPath[MAX_PATH] = TEXT("");
  HTREEITEM hParent;
  while (hItem && (hParent = (HTREEITEM)SendMessageW(hwndTree, TVM_GETNEXTITEM, TVGN_PARENT,
                                                     (LPARAM)hItem)) != NULL) {
    WCHAR szText[MAX_PATH] = TEXT("");
    TVITEMW item;
    memset(&item, 0, sizeof(item));
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = szText;
    item.cchTextMax = MAX_PATH;
    SendMessageW(hwndTree, TVM_GETITEMW, 0, (LPARAM)&item);
    WCHAR szRest[MAX_PATH];
    wcscpy(szRest, szPath);
    wcscpy(szPath, TEXT("\\"));
    wcsncat(szPath, szText, MAX_PATH - 2);
    wcsncat(szPath, szRest, MAX_PATH - 1 - wcslen(szPath));
    hItem = hParent;
  }
  if (!szPath[0]) wcscpy(szPath, TEXT("\\"));
  wcsncpy(psz, szPath, cch - 1);
  psz[cch - 1] = 0;
}

// The child of hParent whose text is pszName (without regard to case), or NULL.
HTREEITEM FilesFindChild(HWND hwndTree, HTREEITEM hParent, LPCWSTR pszName) {
  HTREEITEM h = (HTREEITEM)SendMessageW(hwndTree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)hParent);
  for (; h; h = (HTREEITEM)SendMessageW(hwndTree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)h)) {
    WCHAR szText[MAX_PATH] = TEXT("");
    TVITEMW item;
    memset(&item, 0, sizeof(item));
    item.mask = TVIF_TEXT;
    item.hItem = h;
    item.pszText = szText;
    item.cchTextMax = MAX_PATH;
    if (SendMessageW(hwndTree, TVM_GETITEMW, 0, (LPARAM)&item) && _wcsicmp(szText, pszName) == 0)
      return h;
  }
  return NULL;
}

// The tree item of a folder path ("\A\B"), or the deepest item of it that exists (the top item
// when none below it does).
HTREEITEM FilesFindFolderItem(HWND hwndTree, LPCWSTR pszFolder) {
  HTREEITEM hItem = (HTREEITEM)SendMessageW(hwndTree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
  WCHAR szPath[MAX_PATH];
  wcsncpy(szPath, pszFolder, MAX_PATH - 1);
  szPath[MAX_PATH - 1] = 0;
  for (LPWSTR psz = szPath; hItem && *psz;) {
    while (*psz == TEXT('\\')) ++psz;
    LPWSTR pszEnd = psz;
    while (*pszEnd && *pszEnd != TEXT('\\')) ++pszEnd;
    WCHAR chEnd = *pszEnd;
    *pszEnd = 0;
    HTREEITEM hChild = *psz ? FilesFindChild(hwndTree, hItem, psz) : NULL;
    *pszEnd = chEnd;
    if (!hChild) break;
    hItem = hChild;
    psz = pszEnd;
  }
  return hItem;
}

// ---- The folder tree -----------------------------------------------------------------------------

HTREEITEM FilesInsertFolder(HWND hwndTree, HTREEITEM hParent, LPCWSTR pszName) {
  TVINSERTSTRUCTW insert;
  memset(&insert, 0, sizeof(insert));
  insert.hParent = hParent;
  insert.hInsertAfter = TVI_LAST;  // the search gives the names in order
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = (LPWSTR)pszName;
  return (HTREEITEM)SendMessageW(hwndTree, TVM_INSERTITEMW, 0, (LPARAM)&insert);
}

// Puts the subfolders of pszFolder under hParent, and theirs under them.
void FilesAddSubfolders(HWND hwndTree, HTREEITEM hParent, LPCWSTR pszFolder, int nDepth) {
  if (nDepth > kFilesMaxDepth) return;
  WCHAR szPattern[MAX_PATH];
  FilesJoinPath(pszFolder, TEXT("*"), szPattern, MAX_PATH);
  WIN32_FIND_DATAW fd;
  HANDLE hFind = FindFirstFileW(szPattern, &fd);
  if (hFind == INVALID_HANDLE_VALUE) return;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (wcscmp(fd.cFileName, TEXT(".")) == 0 || wcscmp(fd.cFileName, TEXT("..")) == 0) continue;
    HTREEITEM hItem = FilesInsertFolder(hwndTree, hParent, fd.cFileName);
    WCHAR szChild[MAX_PATH];
    FilesJoinPath(pszFolder, fd.cFileName, szChild, MAX_PATH);
    if (hItem) FilesAddSubfolders(hwndTree, hItem, szChild, nDepth + 1);
  } while (FindNextFileW(hFind, &fd));
  FindClose(hFind);
}

// The whole tree: "My Device" and every folder of the device below it, the top item expanded.
void FilesFillTree(HWND hwndTree) {
  SendMessageW(hwndTree, TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT);
  HTREEITEM hRoot = FilesInsertFolder(hwndTree, TVI_ROOT, FILES_ROOT_TEXT);
  if (!hRoot) return;
  FilesAddSubfolders(hwndTree, hRoot, TEXT("\\"), 1);
  SendMessageW(hwndTree, TVM_EXPAND, TVE_EXPAND, (LPARAM)hRoot);
}

// ---- The file list ----------------------------------------------------------------------------

// "0 bytes", "512 bytes", "1,234 bytes", "12,345,678 bytes".
void FilesSizeText(DWORD dwSize, LPWSTR psz) {
  WCHAR szDigits[16];
  wsprintfW(szDigits, TEXT("%u"), dwSize);
  int cDigits = (int)wcslen(szDigits), j = 0;
  for (int i = 0; i < cDigits; i++) {
    if (i > 0 && (cDigits - i) % 3 == 0) psz[j++] = TEXT(',');
    psz[j++] = szDigits[i];
  }
  psz[j] = 0;
  wcscat(psz, TEXT(" bytes"));
}

void FilesAddFileItem(HWND hwndList, int i, const WIN32_FIND_DATAW* pfd) {
  LVITEMW item;
  memset(&item, 0, sizeof(item));
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = i;
  item.pszText = (LPWSTR)pfd->cFileName;
  item.lParam = (LPARAM)pfd->nFileSizeLow;
  int iItem = (int)SendMessageW(hwndList, LVM_INSERTITEMW, 0, (LPARAM)&item);
  if (iItem < 0) return;
  WCHAR szSize[32];
  FilesSizeText(pfd->nFileSizeLow, szSize);
  memset(&item, 0, sizeof(item));
  item.iSubItem = kFilesSizeColumn;
  item.pszText = szSize;
  SendMessageW(hwndList, LVM_SETITEMTEXTW, (WPARAM)iItem, (LPARAM)&item);
}

// The list shows the files of pszFolder (in name order, as the search gives them).
void FilesFillList(FilesWindow* w, LPCWSTR pszFolder) {
  SendMessageW(w->hwndList, LVM_DELETEALLITEMS, 0, 0);
  WCHAR szPattern[MAX_PATH];
  FilesJoinPath(pszFolder, TEXT("*"), szPattern, MAX_PATH);
  WIN32_FIND_DATAW fd;
  HANDLE hFind = FindFirstFileW(szPattern, &fd);
  if (hFind == INVALID_HANDLE_VALUE) return;
  int i = 0;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    FilesAddFileItem(w->hwndList, i++, &fd);
  } while (FindNextFileW(hFind, &fd));
  FindClose(hFind);
}

// Shows a folder: the list of its files and its name as the title; NULL: no folder.
void FilesShowFolder(FilesWindow* w, LPCWSTR pszFolder) {
  wcsncpy(w->szFolder, pszFolder ? pszFolder : TEXT(""), MAX_PATH - 1);
  w->szFolder[MAX_PATH - 1] = 0;
  if (pszFolder) {
    FilesFillList(w, pszFolder);
  } else {
    SendMessageW(w->hwndList, LVM_DELETEALLITEMS, 0, 0);
  }
  SetWindowTextW(w->hwnd, pszFolder ? FilesFolderTitle(pszFolder) : FILES_ROOT_TEXT);
}

// The selected file's item, or -1.
int FilesSelectedItem(FilesWindow* w) {
  return (int)SendMessageW(w->hwndList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
}

// Selects and focuses a file of the list by its name (no change when no item has it).
void FilesSelectFile(FilesWindow* w, LPCWSTR pszName) {
  LVFINDINFOW find;
  memset(&find, 0, sizeof(find));
  find.flags = LVFI_STRING;
  find.psz = pszName;
  int i = (int)SendMessageW(w->hwndList, LVM_FINDITEMW, (WPARAM)-1, (LPARAM)&find);
  if (i < 0) return;
  LVITEMW item;
  memset(&item, 0, sizeof(item));
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(w->hwndList, LVM_SETITEMSTATE, (WPARAM)i, (LPARAM)&item);
  SendMessageW(w->hwndList, LVM_ENSUREVISIBLE, (WPARAM)i, FALSE);
}

// The name of list item i into psz (MAX_PATH characters).
void FilesItemName(FilesWindow* w, int i, LPWSTR psz) {
  psz[0] = 0;
  LVITEMW item;
  memset(&item, 0, sizeof(item));
  item.iSubItem = 0;
  item.pszText = psz;
  item.cchTextMax = MAX_PATH;
  SendMessageW(w->hwndList, LVM_GETITEMTEXTW, (WPARAM)i, (LPARAM)&item);
}

// ---- Commands ----------------------------------------------------------------------------------

// Opens the selected file with the program of its extension (HKEY_CLASSES_ROOT\.ext -> class ->
// Shell\Open\Command); a file without one gets a message.
void FilesOpenSelected(FilesWindow* w) {
  int i = FilesSelectedItem(w);
  if (i < 0 || !w->szFolder[0]) return;
  WCHAR szName[MAX_PATH], szPath[MAX_PATH];
  FilesItemName(w, i, szName);
  FilesJoinPath(w->szFolder, szName, szPath, MAX_PATH);
  SHELLEXECUTEINFOW sei;
  memset(&sei, 0, sizeof(sei));
  sei.cbSize = sizeof(sei);
  sei.hwnd = w->hwnd;
  sei.lpVerb = TEXT("open");
  sei.lpFile = szPath;
  sei.nShow = SW_SHOWNORMAL;
  if (ShellExecuteExW(&sei)) return;
  WCHAR szMessage[2 * MAX_PATH];
  if ((INT_PTR)sei.hInstApp == SE_ERR_NOASSOC)
    wsprintfW(szMessage, TEXT("There is no program associated with %s."), szName);
  else
    wsprintfW(szMessage, TEXT("Cannot open %s."), szName);
  MessageBoxW(w->hwnd, szMessage, FilesFolderTitle(w->szFolder), MB_OK | MB_ICONEXCLAMATION);
}

INT_PTR CALLBACK FilesPropertiesDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG: {
      const FilesProperties* p = (const FilesProperties*)lParam;
      WCHAR szSize[32];
      FilesSizeText(p->dwSize, szSize);
      SetDlgItemTextW(hDlg, FILES_IDC_PROP_NAME, p->pszName);
      SetDlgItemTextW(hDlg, FILES_IDC_PROP_FOLDER, p->pszFolder);
      SetDlgItemTextW(hDlg, FILES_IDC_PROP_SIZE, szSize);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(hDlg, LOWORD(wParam));
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// The properties dialog of the selected file (nothing when no file is selected).
void FilesShowProperties(FilesWindow* w) {
  int i = FilesSelectedItem(w);
  if (i < 0) return;
  WCHAR szName[MAX_PATH];
  FilesItemName(w, i, szName);
  LVITEMW item;
  memset(&item, 0, sizeof(item));
  item.mask = LVIF_PARAM;
  item.iItem = i;
  SendMessageW(w->hwndList, LVM_GETITEMW, 0, (LPARAM)&item);
  FilesProperties props = {szName, w->szFolder, (DWORD)item.lParam};
  DialogBoxParamW(w->hInstance, MAKEINTRESOURCEW(FILES_IDD_PROPERTIES), w->hwnd,
                  FilesPropertiesDlgProc, (LPARAM)&props);
}

// ---- Renaming ------------------------------------------------------------------------------------

// The rename dialog's name field (lParam of WM_INITDIALOG): the file's name on the way in, the
// new name on the way out (MAX_PATH characters).
INT_PTR CALLBACK FilesRenameDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG: {
      LPCWSTR pszName = (LPCWSTR)lParam;
      SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
      HWND hwndName = GetDlgItem(hDlg, FILES_IDC_RENAME_NAME);
      SetWindowTextW(hwndName, pszName);
      // The name without its extension is selected, so that typing replaces only that.
      LPCWSTR pszDot = wcsrchr(pszName, TEXT('.'));
      int cchBase = pszDot && pszDot != pszName ? (int)(pszDot - pszName) : (int)wcslen(pszName);
      SetFocus(hwndName);
      SendMessageW(hwndName, EM_SETSEL, 0, (LPARAM)cchBase);
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK)
        GetDlgItemTextW(hDlg, FILES_IDC_RENAME_NAME, (LPWSTR)GetWindowLongPtrW(hDlg, DWLP_USER), MAX_PATH);
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(hDlg, LOWORD(wParam));
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// A file name may not be empty nor hold the characters that file names may not hold.
BOOL FilesNameAllowed(LPCWSTR pszName) {
  if (!pszName[0]) return FALSE;
  for (LPCWSTR p = pszName; *p; ++p)
    if (*p < 0x20 || wcschr(TEXT("\\/:*?\"<>|"), *p)) return FALSE;
  return TRUE;
}

// Asks for a new name of the selected file and renames it; the list shows it under its new name,
// selected (nothing when no file is selected).
void FilesRenameSelected(FilesWindow* w) {
  int i = FilesSelectedItem(w);
  if (i < 0 || !w->szFolder[0]) return;
  WCHAR szOld[MAX_PATH], szNew[MAX_PATH];
  FilesItemName(w, i, szOld);
  wcscpy(szNew, szOld);
  if (DialogBoxParamW(w->hInstance, MAKEINTRESOURCEW(FILES_IDD_RENAME), w->hwnd, FilesRenameDlgProc,
                      (LPARAM)szNew) != IDOK ||
      wcscmp(szNew, szOld) == 0)
    return;
  WCHAR szMessage[2 * MAX_PATH];
  if (!FilesNameAllowed(szNew)) {
    MessageBoxW(w->hwnd, TEXT("A file name cannot be empty or contain \\ / : * ? \" < > |."),
                FilesFolderTitle(w->szFolder), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  WCHAR szOldPath[MAX_PATH], szNewPath[MAX_PATH];
  FilesJoinPath(w->szFolder, szOld, szOldPath, MAX_PATH);
  FilesJoinPath(w->szFolder, szNew, szNewPath, MAX_PATH);
  if (!MoveFileW(szOldPath, szNewPath)) {
    wsprintfW(szMessage, TEXT("Cannot rename %s."), szOld);
    MessageBoxW(w->hwnd, szMessage, FilesFolderTitle(w->szFolder), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  FilesFillList(w, w->szFolder);
  FilesSelectFile(w, szNew);
}

// ---- The main window ---------------------------------------------------------------------------

HWND FilesCreateChild(HWND hwnd, LPCWSTR pszClass, LPCWSTR pszText, DWORD dwStyle, int nId) {
  return CreateWindowExW(0, pszClass, pszText, WS_CHILD | WS_VISIBLE | dwStyle, 0, 0, 10, 10, hwnd,
                         (HMENU)(INT_PTR)nId, (HINSTANCE)GetWindowLongPtrW(hwnd, GWLP_HINSTANCE),
                         NULL);
}

void FilesAddColumn(HWND hwndList, int i, LPCWSTR pszText, int cx) {
  LVCOLUMNW column;
  memset(&column, 0, sizeof(column));
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = cx;
  column.pszText = (LPWSTR)pszText;
  SendMessageW(hwndList, LVM_INSERTCOLUMNW, (WPARAM)i, (LPARAM)&column);
}

void FilesLayout(FilesWindow* w, int cx, int cy) {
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

LRESULT FilesOnCreate(HWND hwnd, const CREATESTRUCTW* pcs) {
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
void FilesOnFolderSelected(FilesWindow* w, const NMTREEVIEWW* pnm) {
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

LRESULT FilesOnNotify(FilesWindow* w, const NMHDR* pnm) {
  if (!w || !pnm) return 0;
  if (pnm->idFrom == FILES_IDC_TREE && pnm->code == TVN_SELCHANGEDW)
    FilesOnFolderSelected(w, (const NMTREEVIEWW*)pnm);
  else if (pnm->idFrom == FILES_IDC_LIST && (pnm->code == NM_DBLCLK || pnm->code == NM_RETURN))
    FilesOpenSelected(w);
  return 0;
}

void FilesOnCommand(FilesWindow* w, int nId) {
  if (!w) return;
  if (nId == FILES_IDC_OPEN) FilesOpenSelected(w);
  else if (nId == FILES_IDC_PROPERTIES) FilesShowProperties(w);
  else if (nId == FILES_IDC_RENAME) FilesRenameSelected(w);
}

// The folder or file the command line names (quotes and blanks around it removed) into psz.
void FilesParseCommandLine(LPCWSTR pszCmdLine, LPWSTR psz) {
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
void FilesShowPath(FilesWindow* w, LPCWSTR pszCmdLine) {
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

LRESULT CALLBACK FilesWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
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

int FilesMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nShow) {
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

}  // namespace

// The program's entry point and seed are registered in files_seed.cpp.
int FilesProgramMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nShow) {
  return FilesMain(hInstance, hPrevInstance, lpCmdLine, nShow);
}
