// End-to-end tests of the bookmarks through the agent: saving programs the database describes
// or not, restoring them (running, closed or left elsewhere), deleting with Shift held, what comes
// back after a restart or a fault of the device's storage during a save, and long names. The
// fixture is in agent_fixture.h.
#include "agent_fixture.h"

namespace {

// The agent's fixture under the name of what these tests are about.
class BookmarksTest : public AgentTest {};

// ---- Saving --------------------------------------------------------------------------------------

struct UnknownSaveCase {
  LPCWSTR pszPath;        // the program in front
  LPCWSTR pszClass;       // its window class
  const char* pszName;    // the bookmark's application name
  const char* pszSuffix;  // the message after the name
  const char* pszTitle;   // the proposed bookmark name
};

TEST_F(BookmarksTest, SaveOfProgramsTheDatabaseDoesNotDescribe) {
  static const UnknownSaveCase cases[] = {
      {FX_TAB_PATH, FX_TAB_CLASS, "fxtab App",
       " - application is unknown! You can only run the application.\nTo get advanced features please contact the "
       "vendor and update your Ostrel database.",
       "fxtab"},
      {FX_LIST_PATH, FX_LIST_CLASS, "Lists",
       " - there are unknown dialog boxes or windows! You can save the bookmark, it will not restore the state, but "
       "only run the application.\nTo get advanced features please contact the vendor and update your Ostrel "
       "database.",
       "fxlist"},
  };
  WriteDatabase(true);
  StartAgent();
  std::string expected;
  for (const UnknownSaveCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    DeviceClearUiRecords();
    ASSERT_NE(ShowProgram(c.pszPath, c.pszClass), nullptr);
    DeviceQueueMessageBoxAnswer(IDOK);
    Choose({u"&Save BookMark"});
    HWND hDlg = NULL;
    ASSERT_TRUE((hDlg = WaitForSaveDialog()) != NULL);
    std::vector<DeviceMessageBoxRecord> boxes = DeviceMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Narrow(boxes[0].text), std::string(c.pszName) + c.pszSuffix);
    EXPECT_EQ(Narrow(boxes[0].caption), "Brenvik Ostrel");
    EXPECT_EQ(boxes[0].uType, kErrorFlags);
    EXPECT_EQ(WindowText(GetDlgItem(hDlg, IDC_APPNAME)), c.pszName);
    EXPECT_EQ(WindowText(GetDlgItem(hDlg, IDC_BOOKMARKNAME)), c.pszTitle);
    // The proposal is selected: typing replaces it.
    ASSERT_TRUE(DeviceType(u"Mine"));
    ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDOK)));
    ASSERT_TRUE(AgentUserWaitIdle());
    if (!expected.empty()) expected += "|";
    expected += std::string(c.pszName) + "/Mine/-1/0/" + Narrow(std::u16string(c.pszPath));
    EXPECT_EQ(DescribeBookmarks(m_bookmarksPath), expected);
  }
  // The saved bookmarks are in the menu at once, grouped by application.
  DeviceClearUiRecords();
  Choose({});
  ASSERT_EQ(DeviceMenus().size(), 1u);
  EXPECT_EQ(Flatten(DeviceMenus()[0].items),
            "About Ost&rel:40006|&Help:40012|-|&Options:40013~|&Update database:40007|-|&Save BookMark:40010|"
            "&More BookMarks...(&fxtab App(Mine:1)|&Lists(Mine:2))|-|E&xit:40014");
}

TEST_F(BookmarksTest, SaveAnsweredNoLeavesTheBookmarksFileUnchanged) {
  WriteDatabase(true);
  WriteBookmarks([](Node* pRoot) { AddBookmark(pRoot, u"fxtab App", u"Old", -1, TRUE, FX_TAB_PATH); });
  std::vector<BYTE> before = ReadDeviceFile(m_bookmarksPath);
  ASSERT_FALSE(before.empty());
  StartAgent();
  ASSERT_NE(ShowProgram(FX_TAB_PATH, FX_TAB_CLASS), nullptr);
  DeviceQueueMessageBoxAnswer(IDOK);
  Choose({u"&Save BookMark"});
  HWND hDlg = NULL;
  ASSERT_TRUE((hDlg = WaitForSaveDialog()) != NULL);
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDCANCEL)));
  ASSERT_TRUE(AgentUserWaitIdle());
  EXPECT_EQ(ReadDeviceFile(m_bookmarksPath), before);
  DeviceClearUiRecords();
  Choose({});
  ASSERT_EQ(DeviceMenus().size(), 1u);
  EXPECT_EQ(Flatten(DeviceMenus()[0].items),
            "About Ost&rel:40006|&Help:40012|-|&Options:40013~|&Update database:40007|-|&Save BookMark:40010|-|"
            "Old:1|-|E&xit:40014");
}

// ---- Restoring -----------------------------------------------------------------------------------

TEST_F(BookmarksTest, ProgramOnlyBookmarkStartsTheProgramWhenItDoesNotRun) {
  WriteDatabase(true);
  WriteBookmarks([](Node* pRoot) { AddBookmark(pRoot, u"fxlist App", u"L", -1, TRUE, FX_LIST_PATH); });
  StartAgent();
  ASSERT_EQ(CountWindows(FX_LIST_CLASS), 0);
  Choose({u"L"});
  ASSERT_TRUE(WaitFor([] { return CountWindows(FX_LIST_CLASS) == 1; }));
  ASSERT_TRUE(AgentUserWaitIdle());
  EXPECT_TRUE(DeviceMessageBoxes().empty());
}

TEST_F(BookmarksTest, ProgramOnlyBookmarkActivatesTheRunningProgram) {
  WriteDatabase(true);
  // The stored path differs in case from the program table's: paths compare without case.
  WriteBookmarks([](Node* pRoot) { AddBookmark(pRoot, u"fxlist App", u"L", -1, TRUE, u"\\WINDOWS\\FXLIST.EXE"); });
  StartAgent();
  HWND hList = ShowProgram(FX_LIST_PATH, FX_LIST_CLASS);
  ASSERT_NE(hList, nullptr);
  HWND hMain = ShowProgram(FX_MAIN_PATH, FX_MAIN_CLASS);  // now in front of the list
  ASSERT_NE(hMain, nullptr);
  ASSERT_NE(GetForegroundWindow(), hList);
  Choose({u"L"});
  ASSERT_TRUE(AgentUserWaitIdle());
  EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == hList; }));
  EXPECT_EQ(CountWindows(FX_LIST_CLASS), 1);
  EXPECT_TRUE(DeviceMessageBoxes().empty());
}

TEST_F(BookmarksTest, BookmarkOfAnApplicationMissingFromTheDatabaseRestoresNothing) {
  WriteDatabase(true);
  WriteBookmarks([](Node* pRoot) { AddBookmark(pRoot, u"Gone App", u"G", 7, TRUE); });
  StartAgent();
  DeviceQueueMessageBoxAnswer(IDOK);
  Choose({u"G"});
  ASSERT_TRUE(WaitFor([] { return !DeviceMessageBoxes().empty(); }));
  ASSERT_TRUE(AgentUserWaitIdle());
  std::vector<DeviceMessageBoxRecord> boxes = DeviceMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Narrow(boxes[0].text),
            "Error in bookmark restoring. Please contact the vendor to update your Ostrel database.");
  EXPECT_EQ(boxes[0].uType, kErrorFlags);
  EXPECT_EQ(CountWindows(FX_MAIN_CLASS), 0);
}

// ---- A described application -------------------------------------------------------------------

// The caret position of fxmain's edit control.
DWORD EditCaret(HWND hMain) {
  DWORD dwStart = 0;
  SendMessageW(GetDlgItem(hMain, FX_MAIN_EDIT), EM_GETSEL, (WPARAM)&dwStart, 0);
  return dwStart;
}

TEST_F(BookmarksTest, SaveOfADescribedApplicationRecordsItsNodesAndOrdinals) {
  WriteDatabase(true);
  StartAgent();
  HWND hMain = ShowProgram(FX_MAIN_PATH, FX_MAIN_CLASS);
  ASSERT_NE(hMain, nullptr);
  Choose({u"&Save BookMark"});
  HWND hDlg = NULL;
  ASSERT_TRUE((hDlg = WaitForSaveDialog()) != NULL)
      << (DeviceMessageBoxes().empty() ? "" : Narrow(DeviceMessageBoxes()[0].text));
  EXPECT_TRUE(DeviceMessageBoxes().empty());
  EXPECT_EQ(WindowText(GetDlgItem(hDlg, IDC_APPNAME)), "FxMain App");
  EXPECT_EQ(WindowText(GetDlgItem(hDlg, IDC_BOOKMARKNAME)), "Fixture main");  // the title of the window in front
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDC_MENUROOT)));
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDOK)));
  ASSERT_TRUE(AgentUserWaitIdle());
  Node* pRoot = LoadTree(m_bookmarksPath.c_str(), u"R", NULL, TRUE);
  ASSERT_NE(pRoot, nullptr);
  Node* b = pRoot->pChild;
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Narrow(b->pszName), "FxMain App");
  EXPECT_EQ(Narrow(b->pszDisplayName), "Fixture main");
  EXPECT_EQ(b->nOrdinal, 0);
  EXPECT_EQ(b->fMenuRoot, 1);
  ASSERT_NE(b->pChild, nullptr);
  EXPECT_EQ(Narrow(b->pChild->pszName), "FxMain");
  EXPECT_EQ(b->pChild->nOrdinal, 1);
  // The activation by the tray command leaves the focus on the main window: the chain ends there.
  EXPECT_EQ(b->pChild->pChild, nullptr);
  NodeFree(pRoot);
}

TEST_F(BookmarksTest, SaveWithTheFocusInAControlCapturesItsTextAndCaret) {
  WriteDatabase(true);
  StartAgent();
  HWND hMain = ShowProgram(FX_MAIN_PATH, FX_MAIN_CLASS);
  ASSERT_NE(hMain, nullptr);
  HWND hEdit = GetDlgItem(hMain, FX_MAIN_EDIT);
  ASSERT_TRUE(DeviceTap(hEdit, 2, 2));
  ASSERT_TRUE(DevicePressKey(VK_END));
  DWORD dwCaret = 0;
  SendMessageW(hEdit, EM_GETSEL, (WPARAM)&dwCaret, 0);
  ASSERT_EQ(dwCaret, 11u);  // after "hello world"
  Choose({u"&Save BookMark"});
  HWND hDlg = NULL;
  ASSERT_TRUE((hDlg = WaitForSaveDialog()) != NULL);
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDOK)));
  ASSERT_TRUE(AgentUserWaitIdle());
  Node* pRoot = LoadTree(m_bookmarksPath.c_str(), u"R", NULL, TRUE);
  ASSERT_NE(pRoot, nullptr);
  ASSERT_NE(pRoot->pChild, nullptr);
  ASSERT_NE(pRoot->pChild->pChild, nullptr);
  Node* e = pRoot->pChild->pChild->pChild;
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(Narrow(e->pszName), "Edit");
  EXPECT_EQ(e->nOrdinal, 0);
  EXPECT_EQ(Narrow(e->pszText), "hello world");
  EXPECT_TRUE(e->fHasValue);
  EXPECT_EQ(e->lValue, (LONG_PTR)dwCaret);
  NodeFree(pRoot);
}

TEST_F(BookmarksTest, RestoreOfADescribedApplicationThatRunsWritesTheStateBack) {
  WriteDatabase(true);
  WriteBookmarks([](Node* pRoot) {
    Node* b = AddBookmark(pRoot, u"FxMain App", u"M", 0, TRUE);
    Node* m = NodeCreateExtended(u"FxMain");
    m->nOrdinal = 1;  // the ordinals of the descriptions
    NodeAppendChild(b, m, FALSE);
    Node* e = NodeCreateExtended(u"Edit");
    NodeAppendChild(m, e, FALSE);
    e->fHasValue = TRUE;
    e->lValue = 6;
  });
  StartAgent();
  HWND hMain = ShowProgram(FX_MAIN_PATH, FX_MAIN_CLASS);
  ASSERT_NE(hMain, nullptr);
  HWND hList = ShowProgram(FX_LIST_PATH, FX_LIST_CLASS);  // in front of fxmain
  ASSERT_NE(hList, nullptr);
  SendMessageW(GetDlgItem(hMain, FX_MAIN_EDIT), EM_SETSEL, 0, 0);
  Choose({u"M"});
  ASSERT_TRUE(AgentUserWaitIdle());
  EXPECT_TRUE(DeviceMessageBoxes().empty()) << Narrow(DeviceMessageBoxes()[0].text);
  EXPECT_EQ(CountWindows(FX_MAIN_CLASS), 1);  // activated, not started again
  EXPECT_EQ(GetForegroundWindow(), hMain);
  EXPECT_EQ(EditCaret(hMain), 6u);
}

struct SavedRestoreCase {
  const char* pszName;  // the bookmark's name, typed in the save dialog
  bool fClose;          // the program is closed before the restore, else left elsewhere
  int nTab;             // the state saved
  DWORD dwCaret;
};

// A bookmark saved through the tray menu brings fxapp back with the saved tab and caret: the
// description's WM_CALL starts the closed program (once) or finds the running one, the main
// window's script writes the tab it collected, and the edit gets its caret.
TEST_F(BookmarksTest, SavedBookmarkRestoresTheProgramClosedOrLeftElsewhere) {
  static const SavedRestoreCase cases[] = {
      {"Closed", true, 2, 15},     // after "the quick brown"
      {"Elsewhere", false, 1, 4},  // after "the "
  };
  WriteDatabase(true);
  StartAgent();
  int nSaved = 0;
  for (const SavedRestoreCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    DeviceClearUiRecords();
    HANDLE hProcess = NULL;
    HWND hApp = StartApp(NULL, true, &hProcess);
    ASSERT_NE(hApp, nullptr);
    ASSERT_NO_FATAL_FAILURE(SetAppStateAsUser(hApp, c.nTab, c.dwCaret));

    Choose({u"&Save BookMark"});
    HWND hDlg = NULL;
    ASSERT_TRUE((hDlg = WaitForSaveDialog()) != NULL)
        << (DeviceMessageBoxes().empty() ? "" : Narrow(DeviceMessageBoxes()[0].text));
    EXPECT_EQ(WindowText(GetDlgItem(hDlg, IDC_APPNAME)), "FxApp App");
    EXPECT_EQ(WindowText(GetDlgItem(hDlg, IDC_BOOKMARKNAME)), "Fixture app");
    std::u16string name(c.pszName, c.pszName + strlen(c.pszName));
    ASSERT_TRUE(DeviceType(name.c_str()));
    ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDOK)));
    ASSERT_TRUE(AgentUserWaitIdle());
    ++nSaved;

    // The file holds the chain application -> main window (the tab collected by its script) ->
    // tab page -> edit (its caret), with the descriptions' ordinals.
    Node* pRoot = LoadTree(m_bookmarksPath.c_str(), u"R", NULL, TRUE);
    ASSERT_NE(pRoot, nullptr);
    Node* b = NodeNthChild(pRoot, nSaved - 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Narrow(b->pszName), "FxApp App");
    EXPECT_EQ(Narrow(b->pszDisplayName), c.pszName);
    EXPECT_EQ(b->nOrdinal, 2);
    Node* m = b->pChild;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Narrow(m->pszName), "FxApp");
    ASSERT_NE(m->pValues, nullptr);
    EXPECT_EQ(m->pValues[0], 1);
    EXPECT_EQ(m->pValues[1], c.nTab);
    Node* p = m->pChild;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Narrow(p->pszName), "#32770");
    EXPECT_EQ(p->nOrdinal, 1);
    Node* e = p->pChild;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Narrow(e->pszName), "Edit");
    EXPECT_TRUE(e->fHasValue);
    EXPECT_EQ(e->lValue, (LONG_PTR)c.dwCaret);
    NodeFree(pRoot);

    DWORD dwOldProcess = 0;
    GetWindowThreadProcessId(hApp, &dwOldProcess);
    if (c.fClose) {
      ASSERT_TRUE(CloseProgram(hApp, hProcess));
      ASSERT_EQ(CountWindows(FX_APP_CLASS), 0);
    } else {
      // The user goes on elsewhere in the program, then to another program.
      ASSERT_TRUE(DeviceTapTab(GetDlgItem(hApp, FX_APP_TAB), 0));
      ASSERT_TRUE(DeviceTap(AppEdit(hApp), 2, 2));
      ASSERT_TRUE(DevicePressKey(VK_HOME));
      ASSERT_NE(ShowProgram(FX_LIST_PATH, FX_LIST_CLASS), nullptr);
      ASSERT_EQ(AppTab(hApp), 0);
      ASSERT_EQ(AppCaret(hApp), 0u);
      ASSERT_NE(GetForegroundWindow(), hApp);
    }

    Choose({u"&More BookMarks...", u"&FxApp App", name});
    ASSERT_TRUE(AgentUserWaitIdle());
    EXPECT_TRUE(DeviceMessageBoxes().empty()) << Narrow(DeviceMessageBoxes()[0].text);
    ASSERT_EQ(CountWindows(FX_APP_CLASS), 1);  // started once, or found: never a second instance
    HWND hNow = FindWindowW(FX_APP_CLASS, NULL);
    DWORD dwNowProcess = 0;
    GetWindowThreadProcessId(hNow, &dwNowProcess);
    if (c.fClose)
      EXPECT_NE(dwNowProcess, dwOldProcess);
    else
      EXPECT_EQ(hNow, hApp);
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == hNow; }));
    EXPECT_TRUE(WaitFor([&] { return AppTab(hNow) == c.nTab && AppCaret(hNow) == c.dwCaret; }))
        << "tab " << AppTab(hNow) << " caret " << AppCaret(hNow);
    CloseHandle(hProcess);

    // The program ends again before the next case.
    PostMessageW(hNow, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([] { return CountWindows(FX_APP_CLASS) == 0; }));
  }
}

// ---- Deleting ------------------------------------------------------------------------------------

struct DeleteCase {
  std::vector<std::u16string> choice;  // the menu path chosen with Shift held
  int nAnswer;              // the answer to the question
  const char* pszQuestion;  // the question shown
  const char* pszLeft;      // display names left in the file afterwards ("" unchanged)
};

TEST_F(BookmarksTest, ShiftChoiceDeletesABookmarkAfterTheQuestion) {
  static const DeleteCase cases[] = {
      {{u"B"}, IDYES, "Delete '\"B\"' bookmark. Are you sure?", "A|(null)"},
      {{u"B"}, IDNO, "Delete '\"B\"' bookmark. Are you sure?", ""},
      // Without a display name the question names the bookmark by its label.
      {{u"&More BookMarks...", u"&fxtab App", u"fxtab App -> Edit"}, IDYES,
       "Delete '\"fxtab App -> Edit\"' bookmark. Are you sure?", "A|B"},
  };
  WriteDatabase(true);
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(Narrow(c.choice.back()) + " " + std::to_string(c.nAnswer));
    WriteBookmarks([](Node* pRoot) {
      AddBookmark(pRoot, u"fxtab App", u"A", -1, TRUE, FX_TAB_PATH);
      AddBookmark(pRoot, u"fxtab App", u"B", -1, TRUE, FX_TAB_PATH);
      Node* b = AddBookmark(pRoot, u"fxtab App", NULL, -1, FALSE, FX_TAB_PATH);
      NodeAppendChild(b, NodeCreateExtended(u"Edit"), FALSE);
    });
    std::vector<BYTE> before = ReadDeviceFile(m_bookmarksPath);
    StartAgent();
    DeviceClearUiRecords();
    DeviceQueueMessageBoxAnswer(c.nAnswer);
    DeviceSetShift(true);
    Choose(c.choice);
    DeviceSetShift(false);
    ASSERT_TRUE(WaitFor([] { return !DeviceMessageBoxes().empty(); }))
        << (DeviceMenus().empty() ? "no menu" : Flatten(DeviceMenus().back().items));
    std::vector<DeviceMessageBoxRecord> boxes = DeviceMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Narrow(boxes[0].text), c.pszQuestion);
    EXPECT_EQ(boxes[0].uType, (UINT)(MB_SETFOREGROUND | MB_ICONWARNING | MB_YESNO));
    DeviceSettle(2000);
    if (*c.pszLeft) {
      Node* pRoot = LoadTree(m_bookmarksPath.c_str(), u"R", NULL, TRUE);
      ASSERT_NE(pRoot, nullptr);
      std::string left;
      for (Node* b = pRoot->pChild; b; b = b->pNext) left += (left.empty() ? "" : "|") + Narrow(b->pszDisplayName);
      NodeFree(pRoot);
      EXPECT_EQ(left, c.pszLeft);
    } else {
      EXPECT_EQ(ReadDeviceFile(m_bookmarksPath), before);
    }
    // No restore was started: the program is not running.
    EXPECT_EQ(CountWindows(FX_TAB_CLASS), 0);
    Choose({u"E&xit"});
    ASSERT_EQ(WaitAgentExit(), 0);
    CloseHandle(m_hAgent);
    m_hAgent = nullptr;
  }
}

// The deletion question is a modal message box: while it is open the user taps the tray again
// and restores the very bookmark the question is about, then answers "Yes" while the restore
// runs. The bookmark is not freed under the worker: the deletion is refused with a message, the
// bookmark stays in the menu and in the file, and the restore completes.
TEST_F(BookmarksTest, DeleteAnsweredYesWhileTheSameBookmarkIsRestoredIsRefused) {
  WriteDatabase(true);
  // fxapp.exe comes up 8 s after its start, then gets tab 2 and the caret after "the " in its edit.
  WriteBookmarks([](Node* pRoot) { AddFxAppSlowBookmark(pRoot, false); });
  std::vector<BYTE> before = ReadDeviceFile(m_bookmarksPath);
  StartAgent();
  DeviceClearUiRecords();
  DeviceSetShift(true);
  Choose({u"S"});
  DeviceSetShift(false);
  HWND hQuestion = DeviceWaitMessageBox(u"Are you sure?", 10000);
  ASSERT_NE(hQuestion, nullptr) << AgentUserMessages();

  // Real time from here: the program takes 8 s to come up, and the restore waits for it.
  DeviceSetTimeScale(1.0);
  Choose({u"S"});
  ASSERT_TRUE(WaitFor([] { return IsWorkerBusy() != 0; }));
  EXPECT_EQ(DeviceFindMessageBox(u"Are you sure?"), hQuestion);  // still open
  DeviceQueueMessageBoxAnswer(IDOK);  // the user dismisses the refusal
  ASSERT_TRUE(DeviceAnswerMessageBox(hQuestion, u"Yes"));
  // The answer came while the worker was restoring the bookmark.
  ASSERT_TRUE(IsWorkerBusy());
  HWND hApp = FindWindowW(FX_APP_CLASS, NULL);
  ASSERT_TRUE(hApp == NULL || !IsWindowVisible(hApp));

  DeviceSetTimeScale(0.01);
  ASSERT_TRUE(AgentUserWaitIdle());
  std::vector<DeviceMessageBoxRecord> boxes = DeviceMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u) << AgentUserMessages();
  EXPECT_EQ(Narrow(boxes[0].text), "Delete '\"S\"' bookmark. Are you sure?");
  EXPECT_EQ(boxes[0].nAnswer, IDYES);
  EXPECT_EQ(Narrow(boxes[1].text),
            "'\"S\"' bookmark cannot be deleted while a bookmark is being saved or restored. Please try again "
            "later.");
  EXPECT_EQ(boxes[1].uType, kErrorFlags);
  EXPECT_EQ(ReadDeviceFile(m_bookmarksPath), before);
  EXPECT_EQ(BookmarkItems(), std::vector<std::string>({"S:1"}));
  // The restore completed: the program is up with the bookmark's tab and caret.
  hApp = FindWindowW(FX_APP_CLASS, NULL);
  ASSERT_NE(hApp, nullptr);
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(hApp) && AppTab(hApp) == 2 && AppCaret(hApp) == 4; }))
      << "tab " << AppTab(hApp) << " caret " << AppCaret(hApp);
  PostMessageW(hApp, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([] { return CountWindows(FX_APP_CLASS) == 0; }));
}

// ---- Bookmarks that come back after a restart ----------------------------------------------------

struct EmptiedNameCase {
  bool fRoot;            // "&Add to the root of menu" ticked
  const char* pszItem;  // the menu item it gets, before and after the restart
};

// A bookmark whose proposed name the user emptied is labelled by its chain of names, and comes
// back after a restart at the same place in the menu with the same label.
TEST_F(BookmarksTest, BookmarkWithAnEmptiedNameKeepsItsPlaceAndLabelAfterARestart) {
  static const EmptiedNameCase cases[] = {
      {true, "FxMain App -> FxMain:1"},
      {false, "&FxMain App/FxMain App -> FxMain:1"},
  };
  WriteDatabase(true);
  for (const EmptiedNameCase& c : cases) {
    SCOPED_TRACE(c.fRoot ? "root" : "grouped");
    DeleteFileW(m_bookmarksPath.c_str());
    StartAgent();
    HWND hMain = ShowProgram(FX_MAIN_PATH, FX_MAIN_CLASS);
    ASSERT_NE(hMain, nullptr);
    Choose({u"&Save BookMark"});
    HWND hDlg = WaitSaveDialog();
    ASSERT_NE(hDlg, nullptr);
    ASSERT_TRUE(DevicePressKey(VK_DELETE));  // the proposal is selected: it goes
    WCHAR szText[16] = {'x', 0};
    GetDlgItemTextW(hDlg, IDC_BOOKMARKNAME, szText, 16);
    ASSERT_EQ(szText[0], 0);
    if (c.fRoot) {
      ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDC_MENUROOT)));
    }
    ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDOK)));
    ASSERT_TRUE(AgentUserWaitIdle());
    EXPECT_EQ(BookmarkItems(), std::vector<std::string>{c.pszItem});
    ASSERT_EQ(ExitAgent(), 0);
    StartAgent();
    EXPECT_EQ(BookmarkItems(), std::vector<std::string>{c.pszItem});
    ASSERT_EQ(ExitAgent(), 0);
    PostMessageW(hMain, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([] { return CountWindows(FX_MAIN_CLASS) == 0; }));
  }
}

// ---- Faults of the device's storage during a save ----------------------------------------------------

enum StorageFault { FAULT_DISK_FULL, FAULT_ACCESS_DENIED, FAULT_POWER_CUT };

// A save fails, or the power goes, at each file operation the save makes in turn. Every bookmark
// confirmed before that save is there afterwards: after a restart of the agent (or a boot of the
// device from what is on its disk), and after the next save.
TEST_F(BookmarksTest, BookmarksConfirmedBeforeASaveSurviveAFaultAtEachFileOperationOfIt) {
  WriteDatabase(true);
  auto fixture = [&] {
    for (const char* psz : {"BookMark.bmx", "BookMark.bmx.bak", "BookMark.bmx.tmp"}) DeleteFileW(Dev(psz).c_str());
    WriteBookmarks([](Node* pRoot) {
      AddBookmark(pRoot, u"fxlist App", u"A", -1, TRUE, FX_LIST_PATH);
      AddBookmark(pRoot, u"fxlist App", u"B", -1, TRUE, FX_LIST_PATH);
    });
  };
  auto save = [&](const char* pszName, const std::function<void()>& arm) {
    DeviceQueueMessageBoxAnswer(IDOK);
    Choose({u"&Save BookMark"});
    HWND hDlg = WaitSaveDialog();
    ASSERT_NE(hDlg, nullptr);
    std::u16string name(pszName, pszName + strlen(pszName));
    ASSERT_TRUE(DeviceType(name.c_str()));
    ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDC_MENUROOT)));
    arm();
    ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDOK)));
  };
  auto has = [](const std::vector<std::string>& items, const char* psz) {
    for (const std::string& item : items)
      if (item.rfind(std::string(psz) + ":", 0) == 0) return true;
    return false;
  };

  // The operations of one save, counted once.
  fixture();
  StartAgent();
  ASSERT_NE(ShowProgram(FX_TAB_PATH, FX_TAB_CLASS), nullptr);
  DWORD nFirst = 0;
  ASSERT_NO_FATAL_FAILURE(save("New", [&] { nFirst = DeviceFileOpCount(m_dwAgentPid); }));
  ASSERT_TRUE(AgentUserWaitIdle());
  DWORD nOps = DeviceFileOpCount(m_dwAgentPid) - nFirst;
  std::string ops;
  for (DWORD n = DeviceFileOpCount(0) - nOps + 1; n <= DeviceFileOpCount(0); ++n) {
    DeviceFileOp op;
    if (DeviceGetFileOp(n, &op)) ops += " " + std::to_string(op.nKind) + ":" + Narrow(op.szPath);
  }
  EXPECT_GE(nOps, 6u) << ops;
  ASSERT_EQ(ExitAgent(), 0);

  static const char* const kFaultNames[] = {"disk full", "access denied", "power cut"};
  for (DWORD k = 1; k <= nOps; ++k) {
    for (int nFault = FAULT_DISK_FULL; nFault <= FAULT_POWER_CUT; ++nFault) {
      SCOPED_TRACE(std::string(kFaultNames[nFault]) + " at operation " + std::to_string(k) + " of" + ops);
      fixture();
      StartAgent();
      if (!CountWindows(FX_TAB_CLASS)) {
        ASSERT_NE(ShowProgram(FX_TAB_PATH, FX_TAB_CLASS), nullptr);
      }
      DeviceBringToFront(FindWindowW(FX_TAB_CLASS, NULL));
      ASSERT_NO_FATAL_FAILURE(save("New", [&] {
        if (nFault == FAULT_POWER_CUT) {
          ASSERT_TRUE(DeviceCutPowerAtFileOp(m_dwAgentPid, DEVFILE_ANY, k));
        } else {
          ASSERT_TRUE(DeviceFailFileOp(m_dwAgentPid, DEVFILE_ANY, k,
                                       nFault == FAULT_DISK_FULL ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED));
        }
      }));
      if (nFault == FAULT_POWER_CUT) {
        ASSERT_TRUE(WaitFor([&] { return DevicePowerIsOff() && !AgentRunning(); }));
        ASSERT_NO_FATAL_FAILURE(Reboot());
      } else {
        ASSERT_TRUE(AgentUserWaitIdle());
        ASSERT_EQ(ExitAgent(), 0);
      }
      DeviceClearFileFaults();
      StartAgent();
      std::vector<std::string> items = BookmarkItems();
      EXPECT_TRUE(has(items, "A") && has(items, "B")) << ::testing::PrintToString(items);
      // The next save keeps them too.
      if (!CountWindows(FX_TAB_CLASS)) {
        ASSERT_NE(ShowProgram(FX_TAB_PATH, FX_TAB_CLASS), nullptr);
      }
      DeviceBringToFront(FindWindowW(FX_TAB_CLASS, NULL));
      ASSERT_NO_FATAL_FAILURE(save("Next", [] {}));
      ASSERT_TRUE(AgentUserWaitIdle());
      ASSERT_EQ(ExitAgent(), 0);
      StartAgent();
      items = BookmarkItems();
      EXPECT_TRUE(has(items, "A") && has(items, "B") && has(items, "Next")) << ::testing::PrintToString(items);
      ASSERT_EQ(ExitAgent(), 0);
    }
  }
}

// ---- Long names ----------------------------------------------------------------------------------

TEST_F(BookmarksTest, TypedBookmarkNameIsCutTo99Characters) {
  WriteDatabase(true);
  StartAgent();
  ASSERT_NE(ShowProgram(FX_TAB_PATH, FX_TAB_CLASS), nullptr);
  DeviceQueueMessageBoxAnswer(IDOK);
  Choose({u"&Save BookMark"});
  HWND hDlg = NULL;
  ASSERT_TRUE((hDlg = WaitForSaveDialog()) != NULL);
  std::u16string typed;
  for (int i = 0; i < 150; ++i) typed += (char16_t)('a' + i % 26);
  ASSERT_TRUE(DeviceType(typed.c_str()));
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDOK)));
  ASSERT_TRUE(AgentUserWaitIdle());
  Node* pRoot = LoadTree(m_bookmarksPath.c_str(), u"R", NULL, TRUE);
  ASSERT_NE(pRoot, nullptr);
  ASSERT_NE(pRoot->pChild, nullptr);
  EXPECT_EQ(Narrow(pRoot->pChild->pszDisplayName), Narrow(typed.substr(0, 99)));
  NodeFree(pRoot);
}

}  // namespace
