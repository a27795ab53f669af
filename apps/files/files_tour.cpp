// The file explorer's bookmark tour: a folder opened in the tree and a file chosen in the list, as
// the user does it with the stylus, with the file's properties or rename dialog open; read back
// as the screen shows it.
#include <cstring>
#include <string>

#include "files.h"
#include "screen_text.h"
#include "tour.h"

namespace {

// The explorer window: the one in front when it is the explorer's, else any.
HWND FilesTourWindow(void) {
  HWND hwnd = GetForegroundWindow();
  while (hwnd && GetParent(hwnd)) hwnd = GetParent(hwnd);
  WCHAR szClass[64] = TEXT("");
  if (hwnd) GetClassNameW(hwnd, szClass, 64);
  if (hwnd && _wcsicmp(szClass, FILES_CLASS) == 0) return hwnd;
  return WorldFindWindow(FILES_CLASS);
}

// True when the tree shows the item (every item above it expanded).
bool FilesTourTreeItemShown(HWND hwndTree, HTREEITEM hItem) {
  RECT rc;
  memset(&rc, 0, sizeof(rc));
  memcpy(&rc, &hItem, sizeof(hItem));
  return SendMessageW(hwndTree, TVM_GETITEMRECT, TRUE, (LPARAM)&rc) != 0;
}

// Taps the folders of a path one after another, from the top item's children down, each as the
// tree shows it after the tap before (a folder that is not shown cannot be tapped).
bool FilesTourTapFolders(HWND hwndTree, const std::vector<std::basic_string<WCHAR>>& names, std::string* pError) {
  HTREEITEM hParent = (HTREEITEM)SendMessageW(hwndTree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
  for (const std::basic_string<WCHAR>& name : names) {
    HTREEITEM h = (HTREEITEM)SendMessageW(hwndTree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)hParent);
    while (h && TreeViewItemTextWide(hwndTree, h) != name)
      h = (HTREEITEM)SendMessageW(hwndTree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)h);
    if (!h) {
      *pError = "the tree has no folder " + Narrow(name.c_str());
      return false;
    }
    if (!FilesTourTreeItemShown(hwndTree, h)) {
      *pError = "the tree does not show the folder " + Narrow(name.c_str());
      return false;
    }
    if (!DeviceTapTreeItem(hwndTree, h)) {
      *pError = "cannot tap the folder " + Narrow(name.c_str());
      return false;
    }
    hParent = h;
  }
  return true;
}

// Taps a file of the list (scrolled to it first, as the user scrolls).
bool FilesTourTapFile(HWND hwndList, LPCWSTR pszName, std::string* pError) {
  int i = ListViewFindItem(hwndList, pszName);
  if (i < 0 || !DeviceTapListItem(hwndList, i)) {
    *pError = "cannot tap the file " + Narrow(pszName);
    return false;
  }
  return true;
}

// Starts the explorer (or brings it to the front), then opens the folder and taps the file.
bool FilesTourGoTo(const std::vector<std::basic_string<WCHAR>>& folders, LPCWSTR pszFile, std::string* pError) {
  HWND hwnd = WorldFindWindow(FILES_CLASS);
  if (hwnd) DeviceBringToFront(hwnd);
  else hwnd = WorldStartProgram(FILES_PATH, NULL, FILES_CLASS);
  if (!hwnd) {
    *pError = "the explorer window did not come";
    return false;
  }
  return FilesTourTapFolders(GetDlgItem(hwnd, FILES_IDC_TREE), folders, pError) &&
         FilesTourTapFile(GetDlgItem(hwnd, FILES_IDC_LIST), pszFile, pError);
}

std::string FilesTourListText(HWND hwndList, int i) { return i < 0 ? std::string() : ListViewItemText(hwndList, i); }

bool FilesTourListItemShown(HWND hwndList, int i) {
  int iTop = (int)SendMessageW(hwndList, LVM_GETTOPINDEX, 0, 0);
  int cPage = (int)SendMessageW(hwndList, LVM_GETCOUNTPERPAGE, 0, 0);
  return i >= iTop && i < iTop + cPage;
}

TourFields FilesTourRead(void) {
  TourFields fields;
  HWND hwnd = FilesTourWindow();
  fields.push_back({"window title", WindowText(hwnd)});
  HWND hwndTree = hwnd ? GetDlgItem(hwnd, FILES_IDC_TREE) : NULL;
  HTREEITEM hSel = hwndTree ? (HTREEITEM)SendMessageW(hwndTree, TVM_GETNEXTITEM, TVGN_CARET, 0) : NULL;
  std::basic_string<WCHAR> path;
  for (HTREEITEM h = hSel; h; h = (HTREEITEM)SendMessageW(hwndTree, TVM_GETNEXTITEM, TVGN_PARENT, (LPARAM)h))
    path = TreeViewItemTextWide(hwndTree, h) + (path.empty() ? TEXT("") : TEXT(" > ") + path);
  fields.push_back({"selected folder", Narrow(path.c_str())});
  fields.push_back({"folder shown", hSel && FilesTourTreeItemShown(hwndTree, hSel) ? "yes" : "no"});
  HWND hwndList = hwnd ? GetDlgItem(hwnd, FILES_IDC_LIST) : NULL;
  int iSel = hwndList ? (int)SendMessageW(hwndList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED) : -1;
  int iFocus = hwndList ? (int)SendMessageW(hwndList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_FOCUSED) : -1;
  fields.push_back({"selected file", FilesTourListText(hwndList, iSel)});
  fields.push_back({"focused file", FilesTourListText(hwndList, iFocus)});
  fields.push_back({"file shown", iSel >= 0 && FilesTourListItemShown(hwndList, iSel) ? "yes" : "no"});
  return fields;
}

bool FilesTourGoToTravel(std::string* pError) {
  return FilesTourGoTo({TEXT("My Documents"), TEXT("Travel")}, TEXT("Tallinn.txt"), pError);
}

bool FilesTourElsewhere(std::string* pError) {
  return FilesTourGoTo({TEXT("My Documents"), TEXT("Work")}, TEXT("Project plan.txt"), pError);
}

bool FilesTourClose(std::string* pError) {
  HWND hwnd = WorldFindWindow(FILES_CLASS);
  if (hwnd && !WorldCloseWindow(hwnd)) {
    *pError = "the explorer window stayed open";
    return false;
  }
  return true;
}

// ---- The properties dialog ----------------------------------------------------------------------

HWND FilesTourDialog(void) { return WorldFindWindow(TEXT("#32770"), TEXT("Properties")); }

std::string FilesTourDialogText(HWND hDlg, int nId) { return hDlg ? WindowText(GetDlgItem(hDlg, nId)) : std::string(); }

// The main window's fields, then what the properties dialog shows ("" when it is not open).
TourFields FilesTourReadProperties(void) {
  TourFields fields = FilesTourRead();
  HWND hDlg = FilesTourDialog();
  fields.push_back({"dialog", hDlg ? "Properties" : ""});
  fields.push_back({"dialog name", FilesTourDialogText(hDlg, FILES_IDC_PROP_NAME)});
  fields.push_back({"dialog folder", FilesTourDialogText(hDlg, FILES_IDC_PROP_FOLDER)});
  fields.push_back({"dialog size", FilesTourDialogText(hDlg, FILES_IDC_PROP_SIZE)});
  return fields;
}

bool FilesTourGoToProperties(std::string* pError) {
  if (!FilesTourGoTo({TEXT("My Documents"), TEXT("Photos"), TEXT("Holiday 2026")}, TEXT("Sunset.jpg"), pError)) return false;
  HWND hwnd = WorldFindWindow(FILES_CLASS);
  if (!DeviceTapButton(GetDlgItem(hwnd, FILES_IDC_PROPERTIES)) || !WorldWaitFor([] { return FilesTourDialog() != NULL; })) {
    *pError = "the properties dialog did not open";
    return false;
  }
  return true;
}

// Closes the properties dialog with its OK button, when it is open.
bool FilesTourCloseDialog(std::string* pError) {
  HWND hDlg = FilesTourDialog();
  if (!hDlg) return true;
  if (!DeviceTapButton(GetDlgItem(hDlg, IDOK)) || !WorldWaitFor([] { return FilesTourDialog() == NULL; })) {
    *pError = "the properties dialog stayed open";
    return false;
  }
  return true;
}

bool FilesTourPropertiesElsewhere(std::string* pError) {
  return FilesTourCloseDialog(pError) && FilesTourElsewhere(pError);
}

bool FilesTourPropertiesClose(std::string* pError) {
  return FilesTourCloseDialog(pError) && FilesTourClose(pError);
}

// ---- The rename dialog ----------------------------------------------------------------------------

HWND FilesTourRenameDialog(void) { return WorldFindWindow(TEXT("#32770"), TEXT("Rename")); }

// The main window's fields, then the rename dialog's name field: its text and its selection
// ("" when the dialog is not open).
TourFields FilesTourReadRename(void) {
  TourFields fields = FilesTourRead();
  HWND hDlg = FilesTourRenameDialog();
  HWND hwndName = hDlg ? GetDlgItem(hDlg, FILES_IDC_RENAME_NAME) : NULL;
  DWORD dwStart = 0, dwEnd = 0;
  if (hwndName) SendMessageW(hwndName, EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
  fields.push_back({"dialog", hDlg ? "Rename" : ""});
  fields.push_back({"new name", FilesTourDialogText(hDlg, FILES_IDC_RENAME_NAME)});
  fields.push_back({"selection", hwndName ? std::to_string(dwStart) + "-" + std::to_string(dwEnd) : ""});
  return fields;
}

// Tallinn.txt's rename dialog: "Tartu" typed over the selected "Tallinn", then its last three
// letters selected with Shift and the Left key.
bool FilesTourGoToRename(std::string* pError) {
  if (!FilesTourGoToTravel(pError)) return false;
  HWND hwnd = WorldFindWindow(FILES_CLASS);
  if (!DeviceTapButton(GetDlgItem(hwnd, FILES_IDC_RENAME)) ||
      !WorldWaitFor([] { return FilesTourRenameDialog() != NULL; })) {
    *pError = "the rename dialog did not open";
    return false;
  }
  bool fKeys = DeviceType(TEXT("Tartu"));
  DeviceSetShift(true);
  for (int i = 0; i < 3 && fKeys; ++i) fKeys = DevicePressKey(VK_LEFT);
  DeviceSetShift(false);
  if (!fKeys || FilesTourDialogText(FilesTourRenameDialog(), FILES_IDC_RENAME_NAME) != "Tartu.txt") {
    *pError = "the name did not reach the rename dialog";
    return false;
  }
  return true;
}

// Cancels the rename dialog, when it is open.
bool FilesTourCancelRename(std::string* pError) {
  HWND hDlg = FilesTourRenameDialog();
  if (!hDlg) return true;
  if (!DeviceTapButton(GetDlgItem(hDlg, IDCANCEL)) ||
      !WorldWaitFor([] { return FilesTourRenameDialog() == NULL; })) {
    *pError = "the rename dialog stayed open";
    return false;
  }
  return true;
}

bool FilesTourRenameElsewhere(std::string* pError) {
  return FilesTourCancelRename(pError) && FilesTourElsewhere(pError);
}

bool FilesTourRenameClose(std::string* pError) {
  return FilesTourCancelRename(pError) && FilesTourClose(pError);
}

const bool s_fFilesTourTravel = TourRegister({
    400, "Files", "Travel folder opened, Tallinn.txt (below the first page) selected",
    "Files Tallinn", false, NULL, FilesTourGoToTravel, FilesTourRead, FilesTourElsewhere,
    FilesTourClose});

const bool s_fFilesTourProperties = TourRegister({
    401, "Files", "Holiday 2026 folder (three levels down) opened, Sunset.jpg selected, its properties open",
    "Files Sunset properties", false, NULL, FilesTourGoToProperties, FilesTourReadProperties,
    FilesTourPropertiesElsewhere, FilesTourPropertiesClose});

const bool s_fFilesTourRename = TourRegister({
    402, "Files", "Tallinn.txt's rename dialog, \"Tartu\" typed over the name, its last three letters selected",
    "Files Tallinn rename", false, NULL, FilesTourGoToRename, FilesTourReadRename, FilesTourRenameElsewhere,
    FilesTourRenameClose});

}  // namespace
