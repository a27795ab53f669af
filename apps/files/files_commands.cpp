// The explorer's commands on the selected file: opening it with the program of its extension,
// its properties dialog and its rename dialog.
#include <cstring>

#include "files_internal.h"

// What the properties dialog shows.
typedef struct FilesProperties {
  LPCWSTR pszName;    // the file name
  LPCWSTR pszFolder;  // its folder
  DWORD dwSize;       // its size in bytes
} FilesProperties;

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

static INT_PTR CALLBACK FilesPropertiesDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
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
static INT_PTR CALLBACK FilesRenameDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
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
static BOOL FilesNameAllowed(LPCWSTR pszName) {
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
