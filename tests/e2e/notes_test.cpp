// Notes on the world device: its bookmarks of a scrolled document and of a selection restore from
// a closed program and from another document; opening a document records it in the MRU list and
// the recent shortcuts; an edit is saved and read back; a bookmark finds its document through the
// recent lists, also when the name is the start of another document's name, and when the MRU list
// is gone.
#include <string>
#include <vector>

#include "e2e.h"
#include "../../apps/notes/notes.h"

namespace {

// ---- Bookmarks ----------------------------------------------------------------------------------

TEST_F(WorldTest, NotesJournalRestoresAfterClose) { ExpectTourRestores("Notes journal", TOUR_CLOSE); }

TEST_F(WorldTest, NotesJournalRestoresFromAnotherDocument) {
  ExpectTourRestores("Notes journal", TOUR_ELSEWHERE);
}

// A selection comes back whole (start and end), not as a caret at its start.
TEST_F(WorldTest, NotesSelectionRestoresAfterClose) { ExpectTourRestores("Notes selection", TOUR_CLOSE); }

TEST_F(WorldTest, NotesSelectionRestoresFromAnotherDocument) {
  ExpectTourRestores("Notes selection", TOUR_ELSEWHERE);
}

// ---- Helpers ------------------------------------------------------------------------------------

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::u16string PathOf(LPCWSTR pszName) {
  WCHAR szPath[MAX_PATH];
  return NotesPathOfName(pszName, szPath) ? szPath : u"";
}

HWND EditOf(HWND hwnd) { return GetDlgItem(hwnd, IDC_NOTES_EDIT); }

std::u16string EditText(HWND hwnd) { return WindowTextWide(EditOf(hwnd)); }

// Starts Notes on a document (full path on the command line, quoted as the shell quotes it) and
// waits until its title names it.
HWND StartOn(LPCWSTR pszName) {
  std::u16string args = u"\"" + PathOf(pszName) + u"\"";
  HWND hwnd = WorldStartProgram(NOTES_PATH, args.c_str(), NOTES_CLASS);
  std::u16string title = std::u16string(NOTES_TITLE_PREFIX) + pszName;
  if (!hwnd || !WorldWaitFor([&] { return WindowTextWide(hwnd) == title; })) return NULL;
  return hwnd;
}

// Opens a document in the running Notes as the user does: "Documents", then a tap on its name.
bool PickDocument(HWND hwnd, LPCWSTR pszName) {
  DeviceBringToFront(hwnd);
  if (!DeviceTapToolbarButton(GetDlgItem(hwnd, IDC_NOTES_TOOLBAR), IDM_NOTES_DOCUMENTS)) return false;
  HWND hwndList = GetDlgItem(hwnd, IDC_NOTES_LIST);
  int iItem = ListViewFindItem(hwndList, pszName);
  if (iItem < 0 || !DeviceTapListItem(hwndList, iItem)) return false;
  std::u16string title = std::u16string(NOTES_TITLE_PREFIX) + pszName;
  return WorldWaitFor([&] { return WindowTextWide(hwnd) == title; });
}

std::u16string RegText(LPCWSTR pszValue) {
  HKEY hKey = NULL;
  if (RegOpenKeyExW(NOTES_MRU_ROOT, NOTES_MRU_KEY, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return u"<no key>";
  WCHAR sz[MAX_PATH] = u"";
  DWORD cb = sizeof(sz) - sizeof(WCHAR), dwType = 0;
  LONG lResult = RegQueryValueExW(hKey, pszValue, NULL, &dwType, (LPBYTE)sz, &cb);
  RegCloseKey(hKey);
  return lResult == ERROR_SUCCESS && dwType == REG_SZ ? sz : u"<none>";
}

// The MRU list as "path, path, ..." in the order of MRUList (most recent first).
std::string MruPaths(void) {
  std::string out;
  for (char16_t c : RegText(NOTES_MRU_LIST)) {
    WCHAR szName[2] = {c, 0};
    out += (out.empty() ? "" : ", ") + Narrow(RegText(szName));
  }
  return out;
}

std::string ShortcutTarget(LPCWSTR pszName) {
  std::u16string shortcut = std::u16string(NOTES_RECENT_FOLDER) + pszName + u".lnk";
  WCHAR szTarget[MAX_PATH] = u"";
  if (!SHGetShortcutTarget((LPWSTR)shortcut.c_str(), szTarget, MAX_PATH)) return "<no shortcut>";
  return Narrow(szTarget);
}

std::string FileText(LPCWSTR pszName) {
  std::u16string path = PathOf(pszName);
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return "<no file>";
  std::string bytes(GetFileSize(h, NULL), '\0');
  DWORD cb = 0;
  if (!bytes.empty()) ReadFile(h, &bytes[0], (DWORD)bytes.size(), &cb, NULL);
  CloseHandle(h);
  bytes.resize(cb);
  return bytes;
}

// ---- Recent documents ---------------------------------------------------------------------------

// Each open puts the document's full path at the front of the MRU list (a document opened again
// keeps its letter) and leaves a shortcut to the quoted path in \Windows\Recent\.
TEST_F(WorldTest, NotesOpenRecordsMruListAndRecentShortcut) {
  EXPECT_EQ(Narrow(RegText(NOTES_MRU_LIST)), "<no key>");
  EXPECT_EQ(ShortcutTarget(NOTES_DOC_PACKING), "<no shortcut>");
  HWND hwnd = StartOn(NOTES_DOC_PACKING);
  ASSERT_NE(hwnd, nullptr);
  const std::string packing = Narrow(PathOf(NOTES_DOC_PACKING)), recipes = Narrow(PathOf(NOTES_DOC_RECIPES)),
                    trip = Narrow(PathOf(NOTES_DOC_TRIP));
  EXPECT_EQ(MruPaths(), packing);
  EXPECT_EQ(Narrow(RegText(u"a")), packing);

  ASSERT_TRUE(PickDocument(hwnd, NOTES_DOC_RECIPES));
  ASSERT_TRUE(PickDocument(hwnd, NOTES_DOC_TRIP));
  EXPECT_EQ(MruPaths(), trip + ", " + recipes + ", " + packing);
  EXPECT_EQ(Narrow(RegText(NOTES_MRU_LIST)), "cba");

  ASSERT_TRUE(PickDocument(hwnd, NOTES_DOC_PACKING));
  EXPECT_EQ(MruPaths(), packing + ", " + trip + ", " + recipes);
  EXPECT_EQ(Narrow(RegText(NOTES_MRU_LIST)), "acb");
  EXPECT_EQ(Narrow(RegText(u"d")), "<none>");

  struct {
    LPCWSTR pszName;
    std::string target;
  } const shortcuts[] = {{NOTES_DOC_PACKING, "\"" + packing + "\""},
                         {NOTES_DOC_RECIPES, "\"" + recipes + "\""},
                         {NOTES_DOC_TRIP, "\"" + trip + "\""},
                         {NOTES_DOC_LONG, "<no shortcut>"}};
  for (const auto& c : shortcuts) EXPECT_EQ(ShortcutTarget(c.pszName), c.target) << Narrow(c.pszName);
  EXPECT_TRUE(WorldCloseWindow(hwnd));
}

// A second start with a document hands it to the running Notes, which saves what it shows first.
TEST_F(WorldTest, NotesSecondStartOpensInTheRunningNotes) {
  HWND hwnd = StartOn(NOTES_DOC_RECIPES);
  ASSERT_NE(hwnd, nullptr);
  DevicePressKey(VK_END);
  DeviceType(u"Lemon cake.");
  ASSERT_EQ(StartOn(NOTES_DOC_TRIP), hwnd);
  EXPECT_EQ(WindowTextWide(hwnd), std::u16string(NOTES_TITLE_PREFIX) + NOTES_DOC_TRIP);
  EXPECT_NE(FileText(NOTES_DOC_RECIPES).find("Lemon cake."), std::string::npos);
  EXPECT_EQ(TopLevelWindowCount(NOTES_CLASS), 1);
  EXPECT_TRUE(WorldCloseWindow(hwnd));
}

// ---- The document view --------------------------------------------------------------------------

// Page Down / Page Up move the view by a page and the caret with it; Down / Up move the caret by a
// line and the view follows it; the view stops at the document's end; the scroll bar follows, and
// scrolling with it leaves the caret where it is.
TEST_F(WorldTest, NotesViewMovesByLinesAndPages) {
  HWND hwnd = StartOn(NOTES_DOC_LONG);
  ASSERT_NE(hwnd, nullptr);
  HWND hwndEdit = EditOf(hwnd);
  const int cLines = (int)SendMessageW(hwndEdit, EM_GETLINECOUNT, 0, 0);
  SCROLLINFO si;
  memset(&si, 0, sizeof(si));
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(hwndEdit, SB_VERT, &si));
  const int P = (int)si.nPage;  // lines the view shows
  ASSERT_GT(P, 2);
  ASSERT_LT(3 * P, cLines);
  EXPECT_EQ(si.nMax, cLines - 1);

  struct {
    const char* pszKeys;  // N: Page Down, P: Page Up, D: Down, U: Up
    int nTop;             // first visible line afterwards
    int nCaretLine;       // the caret's line (its column stays 0)
  } const cases[] = {
      {"N", P, P},
      {"NNP", P, P},
      {"NNNNNNNNNN", cLines - P, cLines - 1},
      {"DD", 0, 2},
      {"NUU", P - 2, P - 2},
      {"NDDDDU", P, P + 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszKeys);
    ASSERT_TRUE(PickDocument(hwnd, NOTES_DOC_PACKING));  // the journal opens again at its top
    ASSERT_TRUE(PickDocument(hwnd, NOTES_DOC_LONG));
    for (const char* p = c.pszKeys; *p; ++p)
      DevicePressKey(*p == 'N' ? VK_NEXT : *p == 'P' ? VK_PRIOR : *p == 'D' ? VK_DOWN : VK_UP);
    DWORD dwStart = 0, dwEnd = 0;
    SendMessageW(hwndEdit, EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
    EXPECT_EQ(dwStart, dwEnd);
    EXPECT_EQ(SendMessageW(hwndEdit, EM_GETFIRSTVISIBLELINE, 0, 0), c.nTop);
    EXPECT_EQ(SendMessageW(hwndEdit, EM_LINEFROMCHAR, dwStart, 0), c.nCaretLine);
    EXPECT_EQ(SendMessageW(hwndEdit, EM_LINEINDEX, (WPARAM)c.nCaretLine, 0), (LRESULT)dwStart);
    ASSERT_TRUE(GetScrollInfo(hwndEdit, SB_VERT, &si));
    EXPECT_EQ(si.nPos, c.nTop);
  }

  // The control's own scroll bar (WM_VSCROLL, as its owner hears a tap on it) moves the view only.
  struct {
    WPARAM wParam;  // scroll code and position
    int nTop;       // first visible line afterwards
  } const scrolls[] = {
      {MAKEWPARAM(SB_THUMBPOSITION, 7), 7}, {SB_LINEDOWN, 8}, {SB_LINEUP, 7},
      {SB_PAGEDOWN, 7 + P},                 {SB_PAGEUP, 7},   {SB_BOTTOM, cLines - P},
      {SB_TOP, 0},
  };
  DWORD dwCaret = 0;
  SendMessageW(hwndEdit, EM_GETSEL, (WPARAM)&dwCaret, 0);
  for (const auto& c : scrolls) {
    SCOPED_TRACE(c.wParam);
    SendMessageW(hwndEdit, WM_VSCROLL, c.wParam, 0);
    EXPECT_EQ(SendMessageW(hwndEdit, EM_GETFIRSTVISIBLELINE, 0, 0), c.nTop);
    ASSERT_TRUE(GetScrollInfo(hwndEdit, SB_VERT, &si));
    EXPECT_EQ(si.nPos, c.nTop);
    DWORD dwNow = 0;
    SendMessageW(hwndEdit, EM_GETSEL, (WPARAM)&dwNow, 0);
    EXPECT_EQ(dwNow, dwCaret);
  }
  EXPECT_TRUE(WorldCloseWindow(hwnd));
}

// ---- Saving -------------------------------------------------------------------------------------

// Typed text is written back by Save and by closing, and shows again when the document opens.
TEST_F(WorldTest, NotesEditIsSavedAndReadBack) {
  HWND hwnd = StartOn(NOTES_DOC_PACKING);
  ASSERT_NE(hwnd, nullptr);
  DevicePressKey(VK_END);
  DeviceType(u"Sun hat\r");
  ASSERT_TRUE(DeviceTapToolbarButton(GetDlgItem(hwnd, IDC_NOTES_TOOLBAR), IDM_NOTES_SAVE));
  EXPECT_TRUE(EndsWith(FileText(NOTES_DOC_PACKING), "the train\r\nSun hat\r\n")) << FileText(NOTES_DOC_PACKING);
  DeviceType(u"Torch");
  EXPECT_EQ(FileText(NOTES_DOC_PACKING).find("Torch"), std::string::npos);  // not saved yet
  ASSERT_TRUE(WorldCloseWindow(hwnd));
  std::string saved = FileText(NOTES_DOC_PACKING);
  EXPECT_EQ(saved.substr(0, 14), "Walking boots\r");
  EXPECT_TRUE(EndsWith(saved, "the train\r\nSun hat\r\nTorch")) << saved;

  hwnd = StartOn(NOTES_DOC_PACKING);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_TRUE(EndsWith(Narrow(EditText(hwnd)), "the train\r\nSun hat\r\nTorch")) << Narrow(EditText(hwnd));
  EXPECT_TRUE(WorldCloseWindow(hwnd));
}

// ---- What the description does with the recent lists ----------------------------------------------

// A bookmark keeps the document's name (from the title); restoring looks the full path up in the
// MRU list, where the path with the name followed by its extension wins over a longer name that
// starts the same ("Trip" finds Trip.txt, not Trip journal.txt, whichever was opened last), or,
// when the MRU list is gone, in the recent shortcuts. The program is closed before restoring.
TEST_F(WorldTest, NotesBookmarkFindsItsDocumentThroughTheRecentLists) {
  struct {
    const char* pszCase;
    LPCWSTR pszSaved;      // the document the bookmark is saved on
    LPCWSTR pszOpenedLast; // opened after it, before saving (the MRU's front)
    bool fDeleteMru;       // the MRU key is removed before restoring
  } const cases[] = {
      {"Trip, Trip journal opened last", NOTES_DOC_TRIP, NOTES_DOC_LONG, false},
      {"Trip journal, Trip opened last", NOTES_DOC_LONG, NOTES_DOC_TRIP, false},
      {"Recipes, MRU list removed", NOTES_DOC_RECIPES, NOTES_DOC_PACKING, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszCase);
    HWND hwnd = StartOn(c.pszSaved);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(PickDocument(hwnd, c.pszOpenedLast));
    ASSERT_TRUE(PickDocument(hwnd, c.pszSaved));
    DevicePressKey(VK_DOWN);
    DevicePressKey(VK_RIGHT);
    DWORD dwCaret = 0;
    SendMessageW(EditOf(hwnd), EM_GETSEL, (WPARAM)&dwCaret, 0);
    std::string message, error;
    ASSERT_TRUE(AgentUserSave(c.pszCase, &message, &error)) << error;
    EXPECT_EQ(message, "");
    ASSERT_TRUE(PickDocument(hwnd, c.pszOpenedLast));  // the front of the MRU list again
    ASSERT_TRUE(WorldCloseWindow(hwnd));
    if (c.fDeleteMru) {
      ASSERT_EQ(RegDeleteKeyW(NOTES_MRU_ROOT, NOTES_MRU_KEY), ERROR_SUCCESS);
    }

    ASSERT_TRUE(AgentUserRestore(c.pszCase, &error)) << error;
    DeviceSettle(2000);
    hwnd = WorldFindWindow(NOTES_CLASS);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(Narrow(WindowTextWide(hwnd)), Narrow(std::u16string(NOTES_TITLE_PREFIX) + c.pszSaved));
    DWORD dwRestored = 0;
    SendMessageW(EditOf(hwnd), EM_GETSEL, (WPARAM)&dwRestored, 0);
    EXPECT_EQ(dwRestored, dwCaret);
    ASSERT_TRUE(WorldCloseWindow(hwnd));
  }
}

// A bookmark of the document list shows the list again; one of the "New document" dialog opens
// the dialog again over the document, with the name typed so far. Each is saved, left for another
// document (or, for the dialog, cancelled and the program closed) and restored.
TEST_F(WorldTest, NotesBookmarksOfTheListAndTheNewDialogRestore) {
  // The list.
  HWND hwnd = StartOn(NOTES_DOC_TRIP);
  ASSERT_NE(hwnd, nullptr);
  ASSERT_TRUE(DeviceTapToolbarButton(GetDlgItem(hwnd, IDC_NOTES_TOOLBAR), IDM_NOTES_DOCUMENTS));
  ASSERT_EQ(Narrow(WindowTextWide(hwnd)), "Notes");
  std::string message, error;
  ASSERT_TRUE(AgentUserSave("Notes list", &message, &error)) << error;
  ASSERT_TRUE(PickDocument(hwnd, NOTES_DOC_RECIPES));
  ASSERT_TRUE(AgentUserRestore("Notes list", &error)) << error;
  DeviceSettle(2000);
  EXPECT_EQ(Narrow(WindowTextWide(hwnd)), "Notes");
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(hwnd, IDC_NOTES_LIST)));
  EXPECT_FALSE(IsWindowVisible(EditOf(hwnd)));

  // The New dialog with a name typed.
  ASSERT_TRUE(PickDocument(hwnd, NOTES_DOC_TRIP));
  ASSERT_TRUE(DeviceTapToolbarButton(GetDlgItem(hwnd, IDC_NOTES_TOOLBAR), IDM_NOTES_NEW));
  HWND hDlg = NULL;
  ASSERT_TRUE(WorldWaitFor([&] { return (hDlg = WorldFindWindow(u"#32770", u"New document")) != NULL; }));
  ASSERT_TRUE(DeviceType(u"Ideas"));
  ASSERT_TRUE(AgentUserSave("Notes new", &message, &error)) << error;
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDCANCEL)));
  ASSERT_TRUE(WorldWaitFor([&] { return !IsWindow(hDlg); }));
  ASSERT_TRUE(WorldCloseWindow(hwnd));
  ASSERT_TRUE(AgentUserRestore("Notes new", &error)) << error;
  DeviceSettle(2000);
  hwnd = WorldFindWindow(NOTES_CLASS);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(Narrow(WindowTextWide(hwnd)), Narrow(std::u16string(NOTES_TITLE_PREFIX) + NOTES_DOC_TRIP));
  hDlg = WorldFindWindow(u"#32770", u"New document");
  ASSERT_NE(hDlg, nullptr);
  EXPECT_EQ(GetForegroundWindow(), hDlg);
  WCHAR szName[64] = u"";
  GetDlgItemTextW(hDlg, IDC_NOTES_NEWNAME, szName, 64);
  EXPECT_EQ(Narrow(szName), "Ideas");
  DWORD dwCaret = 0;
  SendMessageW(GetDlgItem(hDlg, IDC_NOTES_NEWNAME), EM_GETSEL, (WPARAM)&dwCaret, 0);
  EXPECT_EQ(dwCaret, 5u);
  // OK creates the document and opens it.
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDOK)));
  EXPECT_TRUE(WorldWaitFor([&] { return Narrow(WindowTextWide(hwnd)) == "Notes - Ideas"; })) << Narrow(WindowTextWide(hwnd));
  EXPECT_EQ(FileText(u"Ideas"), "");
  EXPECT_TRUE(WorldCloseWindow(hwnd));
}

}  // namespace
