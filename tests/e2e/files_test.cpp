// The file explorer on the world device: its bookmarks restore from a closed program and from
// another folder; it shows the device's real folders and files; opening a file starts the
// program that the registry associates with the file's extension.
#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "e2e.h"
#include "files.h"
#include "notes.h"
#include "shell.h"

namespace {

// ---- Bookmarks ----------------------------------------------------------------------------------

TEST_F(WorldTest, FilesFolderAndFileRestoreAfterClose) { ExpectTourRestores("Files Tallinn", TOUR_CLOSE); }

TEST_F(WorldTest, FilesFolderAndFileRestoreFromAnotherFolder) {
  ExpectTourRestores("Files Tallinn", TOUR_ELSEWHERE);
}

TEST_F(WorldTest, FilesPropertiesDialogRestoresAfterClose) {
  ExpectTourRestores("Files Sunset properties", TOUR_CLOSE);
}

TEST_F(WorldTest, FilesPropertiesDialogRestoresFromAnotherFolder) {
  ExpectTourRestores("Files Sunset properties", TOUR_ELSEWHERE);
}

// The rename dialog comes back with the name typed so far and its selection (not a caret).
TEST_F(WorldTest, FilesRenameDialogRestoresAfterClose) {
  ExpectTourRestores("Files Tallinn rename", TOUR_CLOSE);
}

TEST_F(WorldTest, FilesRenameDialogRestoresFromAnotherFolder) {
  ExpectTourRestores("Files Tallinn rename", TOUR_ELSEWHERE);
}

// ---- Helpers ------------------------------------------------------------------------------------

// The selected tree item's path of texts from the top item, joined with " > ".
std::string SelectedFolder(HWND hwndTree) {
  std::u16string path;
  HTREEITEM h = (HTREEITEM)SendMessageW(hwndTree, TVM_GETNEXTITEM, TVGN_CARET, 0);
  for (; h; h = (HTREEITEM)SendMessageW(hwndTree, TVM_GETNEXTITEM, TVGN_PARENT, (LPARAM)h))
    path = TreeViewItemTextWide(hwndTree, h) + (path.empty() ? u"" : u" > " + path);
  return Narrow(path);
}

// The texts of the children of a tree item (NULL: the top items).
std::vector<std::string> TreeChildren(HWND hwndTree, HTREEITEM hParent) {
  std::vector<std::string> names;
  HTREEITEM h = (HTREEITEM)SendMessageW(hwndTree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)hParent);
  for (; h; h = (HTREEITEM)SendMessageW(hwndTree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)h))
    names.push_back(Narrow(TreeViewItemTextWide(hwndTree, h)));
  return names;
}

HTREEITEM TreeChild(HWND hwndTree, HTREEITEM hParent, const std::u16string& name) {
  HTREEITEM h = (HTREEITEM)SendMessageW(hwndTree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)hParent);
  while (h && TreeViewItemTextWide(hwndTree, h) != name)
    h = (HTREEITEM)SendMessageW(hwndTree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)h);
  return h;
}

// Every row of the list as "name|size".
std::vector<std::string> ListRows(HWND hwndList) {
  std::vector<std::string> rows;
  int n = (int)SendMessageW(hwndList, LVM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < n; i++) rows.push_back(ListViewItemText(hwndList, i, 0) + "|" + ListViewItemText(hwndList, i, 1));
  return rows;
}

std::string SelectedFile(HWND hwndList) {
  int i = (int)SendMessageW(hwndList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
  return i < 0 ? "" : ListViewItemText(hwndList, i, 0);
}

// A double tap of the stylus on a list item (made visible first).
bool DoubleTapListItem(HWND hwndList, int iItem) {
  SendMessageW(hwndList, LVM_ENSUREVISIBLE, (WPARAM)iItem, FALSE);
  RECT rc = {LVIR_BOUNDS, 0, 0, 0};
  if (!SendMessageW(hwndList, LVM_GETITEMRECT, (WPARAM)iItem, (LPARAM)&rc)) return false;
  return DeviceDoubleTap(hwndList, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

// The folders in a device folder, in name order (other programs seed folders of their own there).
std::vector<std::string> DeviceSubfolders(const std::u16string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((folder + u"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) names.push_back(Narrow(fd.cFileName));
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return names;
}

bool WriteDeviceText(LPCWSTR pszPath, const std::string& text) {
  HANDLE h = CreateFileW(pszPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD cb = 0;
  BOOL fOk = WriteFile(h, text.data(), (DWORD)text.size(), &cb, NULL);
  CloseHandle(h);
  return fOk && cb == text.size();
}

// The default value of HKEY_CLASSES_ROOT\key ("" when none).
std::u16string ClassText(const std::u16string& key) {
  HKEY hKey = NULL;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return u"";
  WCHAR sz[MAX_PATH] = u"";
  DWORD cb = sizeof(sz) - sizeof(WCHAR), dwType = 0;
  LONG r = RegQueryValueExW(hKey, NULL, NULL, &dwType, (LPBYTE)sz, &cb);
  RegCloseKey(hKey);
  return r == ERROR_SUCCESS && dwType == REG_SZ ? std::u16string(sz) : u"";
}

bool SetClassText(const std::u16string& key, const std::u16string& value) {
  HKEY hKey = NULL;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, NULL, 0, KEY_WRITE, NULL, &hKey, NULL) != ERROR_SUCCESS)
    return false;
  LONG r = RegSetValueExW(hKey, NULL, 0, REG_SZ, (const BYTE*)value.c_str(),
                          (DWORD)((value.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(hKey);
  return r == ERROR_SUCCESS;
}

// ---- The explorer shows the device's folders and files ------------------------------------------

// Started on a file, the explorer shows that file's folder (the folders above it expanded) and
// selects the file; the list holds the folder's files with their sizes, read from the device,
// including a file written after the seed, and the folders of the device make the tree.
TEST_F(WorldTest, FilesShowsTheDeviceFoldersAndFiles) {
  ASSERT_TRUE(WriteDeviceText(u"\\My Documents\\Photos\\Holiday 2026\\Captions.txt", "Harbour at dawn.\r\n"));
  ASSERT_TRUE(CreateDirectoryW(u"\\My Documents\\Photos\\Holiday 2026\\Day trips", NULL));
  HWND hwnd = WorldStartProgram(FILES_PATH, u"\"\\My Documents\\Photos\\Holiday 2026\\Sunset.jpg\"", FILES_CLASS);
  ASSERT_NE(hwnd, nullptr);
  HWND hwndTree = GetDlgItem(hwnd, FILES_IDC_TREE), hwndList = GetDlgItem(hwnd, FILES_IDC_LIST);
  EXPECT_EQ(WindowText(hwnd), "Holiday 2026");
  EXPECT_EQ(SelectedFolder(hwndTree), "My Device > My Documents > Photos > Holiday 2026");
  EXPECT_EQ(ListRows(hwndList), (std::vector<std::string>{"Captions.txt|18 bytes", "Harbour.jpg|61,022 bytes",
                                                          "Mountains.jpg|72,301 bytes", "Sunset.jpg|44,117 bytes"}));
  EXPECT_EQ(SelectedFile(hwndList), "Sunset.jpg");
  HTREEITEM hRoot = (HTREEITEM)SendMessageW(hwndTree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
  HTREEITEM hDocs = TreeChild(hwndTree, hRoot, u"My Documents");
  ASSERT_NE(hDocs, nullptr);
  std::vector<std::string> docs = TreeChildren(hwndTree, hDocs);
  EXPECT_EQ(docs, DeviceSubfolders(u"\\My Documents"));
  for (const char* pszSeeded : {"Photos", "Travel", "Work"})
    EXPECT_NE(std::find(docs.begin(), docs.end(), pszSeeded), docs.end()) << pszSeeded;
  HTREEITEM hPhotos = TreeChild(hwndTree, hDocs, u"Photos");
  HTREEITEM hHoliday = TreeChild(hwndTree, hPhotos, u"Holiday 2026");
  EXPECT_EQ(TreeChildren(hwndTree, hHoliday), (std::vector<std::string>{"Day trips"}));
  std::vector<std::string> top = TreeChildren(hwndTree, hRoot);
  EXPECT_NE(std::find(top.begin(), top.end(), "Windows"), top.end()) << ::testing::PrintToString(top);

  // A tap on another folder shows its files and names the window after it.
  ASSERT_TRUE(DeviceTapTreeItem(hwndTree, TreeChild(hwndTree, hDocs, u"Work")));
  EXPECT_EQ(WindowText(hwnd), "Work");
  EXPECT_EQ(ListRows(hwndList),
            (std::vector<std::string>{"Budget 2027.txt|43 bytes", "Meeting notes.txt|34 bytes",
                                      "Project plan.txt|36 bytes", "Report draft.txt|32 bytes",
                                      "Staff list.txt|33 bytes"}));
  EXPECT_EQ(SelectedFile(hwndList), "");

  // A second start with a file hands the path to the running explorer, which shows it.
  HANDLE hSecond = DeviceRunProgram(FILES_PATH, u"\"\\My Documents\\Travel\\Lisbon.txt\"", NULL);
  ASSERT_NE(hSecond, nullptr);
  EXPECT_EQ(WaitForSingleObject(hSecond, 5000), WAIT_OBJECT_0);
  CloseHandle(hSecond);
  EXPECT_EQ(WindowText(hwnd), "Travel");
  EXPECT_EQ(SelectedFolder(hwndTree), "My Device > My Documents > Travel");
  EXPECT_EQ(SelectedFile(hwndList), "Lisbon.txt");
  EXPECT_EQ(TopLevelWindowCount(FILES_CLASS), 1);
  EXPECT_TRUE(WorldCloseWindow(hwnd));
}

// The bookmark keeps the file by its name: after a file that sorts before it was added to the
// folder, restoring selects the same file at its new position, shown in the list.
TEST_F(WorldTest, FilesRestoreFindsTheFileByNameAfterTheFolderChanged) {
  const TourStep* pStep = TourFind("Files Tallinn");
  ASSERT_NE(pStep, nullptr);
  std::string error;
  ASSERT_TRUE(pStep->pfnGoToPlace(&error)) << error;
  std::string message;
  ASSERT_TRUE(AgentUserSave("Files Tallinn", &message, &error)) << error;
  EXPECT_EQ(message, "");
  ASSERT_TRUE(pStep->pfnClose(&error)) << error;
  ASSERT_TRUE(WriteDeviceText(u"\\My Documents\\Travel\\Aalborg.txt", "Harbour front.\r\n"));
  ASSERT_TRUE(WriteDeviceText(u"\\My Documents\\Travel\\Athens.txt", "Acropolis at eight.\r\n"));
  ASSERT_TRUE(AgentUserRestore("Files Tallinn", &error)) << error;
  HWND hwnd = WorldFindWindow(FILES_CLASS);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(GetForegroundWindow(), hwnd);
  HWND hwndList = GetDlgItem(hwnd, FILES_IDC_LIST);
  EXPECT_EQ(ListViewItemText(hwndList, 0, 0), "Aalborg.txt");
  int i = (int)SendMessageW(hwndList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
  EXPECT_EQ(i, 14);
  EXPECT_EQ(SelectedFile(hwndList), "Tallinn.txt");
  int iTop = (int)SendMessageW(hwndList, LVM_GETTOPINDEX, 0, 0);
  int cPage = (int)SendMessageW(hwndList, LVM_GETCOUNTPERPAGE, 0, 0);
  EXPECT_TRUE(i >= iTop && i < iTop + cPage) << "top " << iTop << ", " << cPage << " per page";
  EXPECT_EQ(WindowText(hwnd), "Travel");
}

// The top item's own text is not part of a folder path, so a bookmark of the top folder restores
// through the explorer's own fallback: a selection taken away selects the top folder again.
TEST_F(WorldTest, FilesTopFolderBookmarkRestores) {
  HWND hwnd = WorldStartProgram(FILES_PATH, NULL, FILES_CLASS);
  ASSERT_NE(hwnd, nullptr);
  HWND hwndTree = GetDlgItem(hwnd, FILES_IDC_TREE);
  ASSERT_TRUE(DeviceTapTreeItem(hwndTree, (HTREEITEM)SendMessageW(hwndTree, TVM_GETNEXTITEM, TVGN_ROOT, 0)));
  ASSERT_EQ(SelectedFolder(hwndTree), "My Device");
  std::string message, error;
  ASSERT_TRUE(AgentUserSave("Files top", &message, &error)) << error;
  const TourStep* pStep = TourFind("Files Tallinn");
  ASSERT_NE(pStep, nullptr);
  ASSERT_TRUE(pStep->pfnGoElsewhere(&error)) << error;
  ASSERT_EQ(SelectedFolder(hwndTree), "My Device > My Documents > Work");
  ASSERT_TRUE(AgentUserRestore("Files top", &error)) << error;
  EXPECT_EQ(SelectedFolder(hwndTree), "My Device");
  EXPECT_EQ(WindowText(hwnd), "My Device");
  EXPECT_EQ(SelectedFile(GetDlgItem(hwnd, FILES_IDC_LIST)), "");
}

// The Start menu lists the explorer (the seed's shortcut), and choosing it opens the explorer on
// the start folder.
TEST_F(WorldTest, FilesStartsFromTheStartMenu) {
  HWND hwndTaskbar = WorldFindWindow(SHELL_TASKBAR_CLASS);
  ASSERT_NE(hwndTaskbar, nullptr);
  DeviceQueueMenuChoice({u"Explorer"});
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hwndTaskbar, SHELL_START_ID)));
  ASSERT_TRUE(WorldWaitFor([] { return WorldFindWindow(FILES_CLASS) != NULL; }));
  HWND hwnd = WorldFindWindow(FILES_CLASS);
  EXPECT_EQ(WindowText(hwnd), "My Documents");
  EXPECT_EQ(SelectedFolder(GetDlgItem(hwnd, FILES_IDC_TREE)), "My Device > My Documents");
}

// ---- Opening files ------------------------------------------------------------------------------

// A stand-in for the program of an association: records how it was started.
std::mutex s_probeLock;
std::vector<std::u16string> s_probeCommandLines;

int FilesProbeMain(HINSTANCE, HINSTANCE, LPWSTR lpCmdLine, int) {
  std::lock_guard<std::mutex> lk(s_probeLock);
  s_probeCommandLines.push_back(lpCmdLine ? lpCmdLine : u"");
  return 0;
}

std::vector<std::u16string> ProbeRuns() {
  std::lock_guard<std::mutex> lk(s_probeLock);
  return s_probeCommandLines;
}

// Points the association of .txt files at the probe (in the program table) and forgets its
// earlier runs.
::testing::AssertionResult OpenTextFilesWithProbe() {
  if (!DeviceAddProgram(u"\\Windows\\filesprobe.exe", FilesProbeMain))
    return ::testing::AssertionFailure() << "the probe is not in the program table";
  std::u16string cls = ClassText(u".txt");
  if (cls.empty()) return ::testing::AssertionFailure() << ".txt names no class";
  if (!SetClassText(cls + u"\\Shell\\Open\\Command", u"\\Windows\\filesprobe.exe \"%1\""))
    return ::testing::AssertionFailure() << "cannot write the command";
  std::lock_guard<std::mutex> lk(s_probeLock);
  s_probeCommandLines.clear();
  return ::testing::AssertionSuccess();
}

// The seed associates text files with Notes through the registry.
TEST_F(WorldTest, FilesSeedAssociatesTextFilesWithNotes) {
  std::u16string cls = ClassText(u".txt");
  ASSERT_FALSE(cls.empty());
  std::u16string command = ClassText(cls + u"\\Shell\\Open\\Command");
  EXPECT_EQ(command.find(u"\\Windows\\notes.exe"), 0u) << Narrow(command);
  EXPECT_NE(command.find(u"%1"), std::u16string::npos) << Narrow(command);
}

// Enter, the "Open" button and a double tap each start the program that the .txt association
// names, with the selected file's full path; a file whose extension has no association only
// shows a message and starts nothing.
TEST_F(WorldTest, FilesOpeningAFileStartsTheProgramOfItsAssociation) {
  ASSERT_TRUE(OpenTextFilesWithProbe());
  const TourStep* pStep = TourFind("Files Tallinn");
  ASSERT_NE(pStep, nullptr);
  std::string error;
  ASSERT_TRUE(pStep->pfnGoToPlace(&error)) << error;  // Travel, Tallinn.txt selected
  HWND hwnd = WorldFindWindow(FILES_CLASS);
  ASSERT_NE(hwnd, nullptr);
  HWND hwndList = GetDlgItem(hwnd, FILES_IDC_LIST);
  int iTallinn = (int)SendMessageW(hwndList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
  ASSERT_GE(iTallinn, 0);

  struct Way {
    const char* name;
    std::function<bool()> open;
  };
  const Way ways[] = {
      {"Enter", [] { return DevicePressKey(VK_RETURN); }},
      {"Open button", [&] { return DeviceTapButton(GetDlgItem(hwnd, FILES_IDC_OPEN)); }},
      {"double tap", [&] { return DoubleTapListItem(hwndList, iTallinn); }},
  };
  size_t cRuns = 0;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    DeviceBringToFront(hwnd);
    ASSERT_TRUE(way.open());
    EXPECT_TRUE(WorldWaitFor([&] { return ProbeRuns().size() > cRuns; }));
    std::vector<std::u16string> runs = ProbeRuns();
    ASSERT_EQ(runs.size(), cRuns + 1);
    EXPECT_EQ(Narrow(runs.back()), "\"\\My Documents\\Travel\\Tallinn.txt\"");
    cRuns = runs.size();
  }

  // A picture: no association, a message, nothing started.
  DeviceClearUiRecords();
  DeviceQueueMessageBoxAnswer(IDOK);
  HWND hwndTree = GetDlgItem(hwnd, FILES_IDC_TREE);
  HTREEITEM hDocs = TreeChild(hwndTree, (HTREEITEM)SendMessageW(hwndTree, TVM_GETNEXTITEM, TVGN_ROOT, 0),
                              u"My Documents");
  ASSERT_TRUE(DeviceTapTreeItem(hwndTree, TreeChild(hwndTree, hDocs, u"Photos")));
  ASSERT_TRUE(DeviceTapListItem(hwndList, 0));
  EXPECT_EQ(SelectedFile(hwndList), "Beach.jpg");
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hwnd, FILES_IDC_OPEN)));
  std::vector<DeviceMessageBoxRecord> boxes = DeviceMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Narrow(boxes[0].text), "There is no program associated with Beach.jpg.");
  EXPECT_EQ(ProbeRuns().size(), cRuns);
  EXPECT_TRUE(WorldCloseWindow(hwnd));
}

// A bookmark saved with the focus in the file list gives the list the focus back: after the
// restore, Enter (which goes to the focused control) opens the restored file; before it, with
// the focus left in the tree by a tap on another folder, Enter opened nothing.
TEST_F(WorldTest, FilesRestoreGivesTheFocusBackToTheList) {
  ASSERT_TRUE(OpenTextFilesWithProbe());
  const TourStep* pStep = TourFind("Files Tallinn");
  ASSERT_NE(pStep, nullptr);
  std::string message, error;
  ASSERT_TRUE(pStep->pfnGoToPlace(&error)) << error;
  ASSERT_TRUE(AgentUserSave("Files Tallinn", &message, &error)) << error;
  HWND hwnd = WorldFindWindow(FILES_CLASS);
  ASSERT_NE(hwnd, nullptr);
  HWND hwndTree = GetDlgItem(hwnd, FILES_IDC_TREE);
  HTREEITEM hDocs = TreeChild(hwndTree, (HTREEITEM)SendMessageW(hwndTree, TVM_GETNEXTITEM, TVGN_ROOT, 0),
                              u"My Documents");
  ASSERT_TRUE(DeviceTapTreeItem(hwndTree, TreeChild(hwndTree, hDocs, u"Work")));
  ASSERT_TRUE(DevicePressKey(VK_RETURN));
  EXPECT_TRUE(ProbeRuns().empty());
  ASSERT_TRUE(AgentUserRestore("Files Tallinn", &error)) << error;
  ASSERT_EQ(GetForegroundWindow(), hwnd);
  ASSERT_TRUE(DevicePressKey(VK_RETURN));
  EXPECT_TRUE(WorldWaitFor([] { return !ProbeRuns().empty(); }));
  std::vector<std::u16string> runs = ProbeRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(Narrow(runs[0]), "\"\\My Documents\\Travel\\Tallinn.txt\"");
}

// With the seeded association, Enter on a text file opens it in Notes.
TEST_F(WorldTest, FilesOpensATextFileInNotes) {
  const TourStep* pStep = TourFind("Files Tallinn");
  ASSERT_NE(pStep, nullptr);
  std::string error;
  ASSERT_TRUE(pStep->pfnGoToPlace(&error)) << error;
  ASSERT_TRUE(DevicePressKey(VK_RETURN));
  ASSERT_TRUE(WorldWaitFor([] {
    HWND h = WorldFindWindow(NOTES_CLASS);
    return h && GetForegroundWindow() == h;
  }));
  HWND hwndNotes = WorldFindWindow(NOTES_CLASS);
  EXPECT_EQ(WindowText(hwndNotes), "Notes - Tallinn");
  EXPECT_EQ(WindowText(GetDlgItem(hwndNotes, IDC_NOTES_EDIT)), "Town wall and the harbour.\r\n");
}

// ---- Renaming -----------------------------------------------------------------------------------

// "Rename" opens the dialog with the file's name, the part before the extension selected; typing
// replaces that part and OK renames the file on the device and selects it under its new name. A
// name with a character file names may not hold is refused with a message and changes nothing;
// Cancel changes nothing.
TEST_F(WorldTest, FilesRenameRenamesTheSelectedFile) {
  const TourStep* pStep = TourFind("Files Tallinn");
  ASSERT_NE(pStep, nullptr);
  std::string error;
  ASSERT_TRUE(pStep->pfnGoToPlace(&error)) << error;  // Travel, Tallinn.txt selected
  HWND hwnd = WorldFindWindow(FILES_CLASS);
  HWND hwndList = GetDlgItem(hwnd, FILES_IDC_LIST);
  const std::u16string folder = FILES_SEED_TRAVEL;
  struct {
    const char* pszCase;
    LPCWSTR pszTyped;     // typed over the selected part of the name
    int nButton;          // IDOK or IDCANCEL
    bool fRefused;        // a message box says why
    const char* pszFile;  // the file selected afterwards; it exists, and Tallinn.txt only when it
  } const cases[] = {
      {"refused name", u"Tar/tu", IDOK, true, "Tallinn.txt"},
      {"cancelled", u"Tartu", IDCANCEL, false, "Tallinn.txt"},
      {"renamed", u"Tartu", IDOK, false, "Tartu.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszCase);
    DeviceClearUiRecords();
    if (c.fRefused) DeviceQueueMessageBoxAnswer(IDOK);  // the user answers the refusal
    ASSERT_TRUE(DeviceTapButton(GetDlgItem(hwnd, FILES_IDC_RENAME)));
    HWND hDlg = NULL;
    ASSERT_TRUE(WorldWaitFor([&] { return (hDlg = WorldFindWindow(u"#32770", u"Rename")) != NULL; }));
    HWND hwndName = GetDlgItem(hDlg, FILES_IDC_RENAME_NAME);
    EXPECT_EQ(WindowText(hwndName), "Tallinn.txt");
    DWORD dwStart = 9, dwEnd = 9;
    SendMessageW(hwndName, EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
    EXPECT_EQ(dwStart, 0u);
    EXPECT_EQ(dwEnd, 7u);
    ASSERT_TRUE(DeviceType(c.pszTyped));
    ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, c.nButton)));
    ASSERT_TRUE(WorldWaitFor([&] { return !IsWindow(hDlg); }));
    DeviceSettle(200);
    std::vector<DeviceMessageBoxRecord> boxes = DeviceMessageBoxes();
    EXPECT_EQ(boxes.size(), c.fRefused ? 1u : 0u);
    EXPECT_EQ(SelectedFile(hwndList), c.pszFile);
    std::u16string tallinn = folder + u"\\Tallinn.txt", selected = folder + u"\\";
    for (const char* p = c.pszFile; *p; ++p) selected += (char16_t)*p;
    EXPECT_NE(GetFileAttributesW(selected.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(tallinn.c_str()) != INVALID_FILE_ATTRIBUTES,
              std::string(c.pszFile) == "Tallinn.txt");
  }
  EXPECT_TRUE(WorldCloseWindow(hwnd));
}

}  // namespace
