// The explorer's view of the device: paths of the tree's items, the folder tree filled from the
// device's file system, and the file list of the selected folder.
#include <cstring>

#include "files_internal.h"

static const int kFilesMaxDepth = 12;          // deepest folder level put into the tree
static const int kFilesSizeColumn = 1;         // sub-item of the size text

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
static HTREEITEM FilesFindChild(HWND hwndTree, HTREEITEM hParent, LPCWSTR pszName) {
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

static HTREEITEM FilesInsertFolder(HWND hwndTree, HTREEITEM hParent, LPCWSTR pszName) {
  TVINSERTSTRUCTW insert;
  memset(&insert, 0, sizeof(insert));
  insert.hParent = hParent;
  insert.hInsertAfter = TVI_LAST;  // the search gives the names in order
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = (LPWSTR)pszName;
  return (HTREEITEM)SendMessageW(hwndTree, TVM_INSERTITEMW, 0, (LPARAM)&insert);
}

// Puts the subfolders of pszFolder under hParent, and theirs under them.
static void FilesAddSubfolders(HWND hwndTree, HTREEITEM hParent, LPCWSTR pszFolder, int nDepth) {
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

static void FilesAddFileItem(HWND hwndList, int i, const WIN32_FIND_DATAW* pfd) {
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
