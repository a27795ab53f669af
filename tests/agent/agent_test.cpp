// End-to-end tests of the agent itself: start-up and shutdown, the tray menu, "&Update
// database", Exit while the worker is busy (dialogs, message boxes, waits, a program that stopped
// answering), the agent never bookmarking itself, the menu built while the worker appends, help,
// the path helpers and the About box. The fixture is in agent_fixture.h; the bookmarks' own tests
// (save, restore, delete, what survives a restart) are in bookmarks_test.cpp.
#include "agent_fixture.h"

namespace {

// ---- Start-up and shutdown ---------------------------------------------------------------------

TEST_F(AgentTest, StartAddsTrayIconToHiddenWindowAndExitRemovesIt) {
  WriteDatabase(true);
  StartAgent();
  ASSERT_TRUE(AgentRunning());
  std::vector<DeviceTrayIcon> icons = DeviceTrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].uCallbackMessage, 0x8064u);
  EXPECT_NE(icons[0].hIcon, nullptr);
  HWND hwnd = FindWindowW(u"Brenvik Ostrel", NULL);
  EXPECT_EQ(icons[0].hWnd, hwnd);
  EXPECT_EQ(WindowText(hwnd), "Brenvik Ostrel Support");
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_TRUE(DeviceMessageBoxes().empty());

  // No BookMark.bmx: the menu is the resource menu with one separator before "E&xit".
  Choose({});
  ASSERT_EQ(DeviceMenus().size(), 1u);
  EXPECT_EQ(Flatten(DeviceMenus()[0].items),
            "About Ost&rel:40006|&Help:40012|-|&Options:40013~|&Update database:40007|-|&Save BookMark:40010|-|"
            "E&xit:40014");
  EXPECT_EQ(DeviceMenus()[0].uFlags, (UINT)(TPM_RETURNCMD | TPM_NONOTIFY | TPM_BOTTOMALIGN | TPM_RIGHTALIGN));
  EXPECT_TRUE(AgentRunning());

  Choose({u"E&xit"});
  EXPECT_EQ(WaitAgentExit(), 0);
  EXPECT_EQ(AgentIconCount(), 0);
  EXPECT_EQ(FindWindowW(u"Brenvik Ostrel", NULL), nullptr);
  EXPECT_TRUE(DeviceMessageBoxes().empty());
}

// The emulated device may boot many times in one host process, and the hook keeps its
// notification event handle across boots: a handle of an earlier boot may name another
// program's event in this one, which the hook would then reset and signal. The agent forgets it
// as it starts, before any window of this boot is hooked.
TEST_F(AgentTest, StartForgetsTheNotifyEventOfAnEarlierBoot) {
  WriteDatabase(true);
  HANDLE hOther = CreateEventW(NULL, TRUE, FALSE, NULL);  // another program's event in this boot
  ASSERT_NE(hOther, nullptr);
  g_hNotifyEvent = hOther;  // as an earlier boot left the handle
  StartAgent();
  ASSERT_TRUE(AgentRunning());
  EXPECT_NE(g_hNotifyEvent, hOther);
  EXPECT_EQ(WaitForSingleObject(hOther, 0), (DWORD)WAIT_TIMEOUT);
  CloseHandle(hOther);
}

TEST_F(AgentTest, StartWithoutApplicationFilesReportsOnceAndEnds) {
  WriteDatabase(false);
  DeviceQueueMessageBoxAnswer(IDOK);  // the user answers the agent's message
  m_hAgent = DeviceRunProgram(AGENT_PROGRAM_PATH, NULL, NULL);
  ASSERT_NE(m_hAgent, nullptr);
  EXPECT_EQ(WaitAgentExit(), 0);
  std::vector<DeviceMessageBoxRecord> boxes = DeviceMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Narrow(boxes[0].text), "Application database not found. Please contact to your dealer.");
  EXPECT_EQ(Narrow(boxes[0].caption), "Brenvik Ostrel");
  EXPECT_EQ(boxes[0].uType, kErrorFlags);
  EXPECT_EQ(boxes[0].hwndOwner, nullptr);
  EXPECT_EQ(AgentIconCount(), 0);
}

TEST_F(AgentTest, SecondStartEndsWithOneAndLeavesTheFirstAlone) {
  WriteDatabase(true);
  StartAgent();
  ASSERT_TRUE(AgentRunning());
  HANDLE hSecond = DeviceRunProgram(AGENT_PROGRAM_PATH, NULL, NULL);
  ASSERT_NE(hSecond, nullptr);
  ASSERT_TRUE(WaitFor([&] { return WaitForSingleObject(hSecond, 0) == WAIT_OBJECT_0; }));
  DWORD dwCode = 0;
  GetExitCodeProcess(hSecond, &dwCode);
  CloseHandle(hSecond);
  EXPECT_EQ(dwCode, 1u);
  EXPECT_TRUE(AgentRunning());
  EXPECT_EQ(AgentIconCount(), 1);
  EXPECT_TRUE(DeviceMessageBoxes().empty());
}

// ---- The menu ------------------------------------------------------------------------------------

TEST_F(AgentTest, MenuListsRootBookmarksAndOneSubmenuPerApplication) {
  WriteDatabase(true);
  WriteBookmarks([](Node* pRoot) {
    AddBookmark(pRoot, u"Notes", u"A", 0, TRUE);
    AddBookmark(pRoot, u"Notes", u"B", 0, FALSE);
    // No display name: labelled by the chain of first children; the name differs only in case.
    Node* c = AddBookmark(pRoot, u"notes", NULL, 0, FALSE);
    Node* d = NodeCreateExtended(u"Dialog");
    NodeAppendChild(c, d, FALSE);
    NodeAppendChild(d, NodeCreateExtended(u"Edit"), FALSE);
  });
  StartAgent();
  Choose({});
  ASSERT_EQ(DeviceMenus().size(), 1u);
  EXPECT_EQ(Flatten(DeviceMenus()[0].items),
            "About Ost&rel:40006|&Help:40012|-|&Options:40013~|&Update database:40007|-|&Save BookMark:40010|-|"
            "A:1|&More BookMarks...(&Notes(B:2|notes -> Dialog -> Edit:3))|-|E&xit:40014");
  EXPECT_TRUE(AgentRunning());
}

// ---- Update database -----------------------------------------------------------------------------

TEST_F(AgentTest, UpdateDatabaseReloadsAndKeepsRunning) {
  WriteDatabase(true);
  StartAgent();
  Choose({u"&Update database"});
  DeviceSettle(2000);
  EXPECT_TRUE(AgentRunning());
  EXPECT_TRUE(DeviceMessageBoxes().empty());
  // The reloaded applications still identify programs: "Lists" by its program.
  ASSERT_NE(ShowProgram(FX_LIST_PATH, FX_LIST_CLASS), nullptr);
  DeviceQueueMessageBoxAnswer(IDOK);
  Choose({u"&Save BookMark"});
  HWND hDlg = NULL;
  ASSERT_TRUE((hDlg = WaitForSaveDialog()) != NULL);
  ASSERT_EQ(DeviceMessageBoxes().size(), 1u);
  EXPECT_EQ(Narrow(DeviceMessageBoxes()[0].text).rfind("Lists - there are unknown dialog boxes or windows!", 0), 0u);
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDCANCEL)));
  ASSERT_TRUE(AgentUserWaitIdle());
}

// A description added to the database while the agent runs is used after "&Update database":
// every *.amx file is read again, while the bookmarks in memory stay as they were.
TEST_F(AgentTest, UpdateDatabaseReadsANewApplicationFileAndKeepsTheBookmarks) {
  static const char kTabs[] =
      "; fxtab, described after the agent started\n"
      "0 \"Tabs App\" 5 1 0 0 1 0 0 0 0 0 0\n"
      "1 \"FxTab\" 1 1 0 0 0 0 0 0 0 0 0\n";
  WriteDatabase(true);
  WriteBookmarks([](Node* pRoot) { AddBookmark(pRoot, u"fxlist App", u"L", -1, TRUE, FX_LIST_PATH); });
  StartAgent();
  ASSERT_TRUE(DeleteFileW(m_bookmarksPath.c_str()));
  ASSERT_NE(ShowProgram(FX_TAB_PATH, FX_TAB_CLASS), nullptr);
  // Before the update fxtab is unknown.
  DeviceQueueMessageBoxAnswer(IDOK);
  Choose({u"&Save BookMark"});
  HWND hDlg = NULL;
  ASSERT_TRUE((hDlg = WaitForSaveDialog()) != NULL);
  EXPECT_EQ(WindowText(GetDlgItem(hDlg, IDC_APPNAME)), "fxtab App");
  EXPECT_EQ(DeviceMessageBoxes().size(), 1u);
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDCANCEL)));
  ASSERT_TRUE(AgentUserWaitIdle());

  ASSERT_TRUE(WriteDeviceFile(Dev("tabs.amx"), DbBytes(kTabs)));
  DeviceClearUiRecords();
  Choose({u"&Update database"});
  EXPECT_TRUE(AgentRunning());
  EXPECT_TRUE(DeviceMessageBoxes().empty());
  // The old bookmark is still offered although its file is gone.
  ASSERT_EQ(DeviceMenus().size(), 1u);
  EXPECT_NE(Flatten(DeviceMenus()[0].items).find("|L:1|"), std::string::npos) << Flatten(DeviceMenus()[0].items);

  Choose({u"&Save BookMark"});
  ASSERT_TRUE((hDlg = WaitForSaveDialog()) != NULL);
  EXPECT_TRUE(DeviceMessageBoxes().empty()) << Narrow(DeviceMessageBoxes()[0].text);
  EXPECT_EQ(WindowText(GetDlgItem(hDlg, IDC_APPNAME)), "Tabs App");
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDOK)));
  ASSERT_TRUE(AgentUserWaitIdle());
  // The file written now holds the kept bookmark and the new one of the described application.
  EXPECT_EQ(DescribeBookmarks(m_bookmarksPath),
            "fxlist App/L/-1/1/" + Narrow(std::u16string(FX_LIST_PATH)) + "|Tabs App/Fixture tabs/4/0/(null)");
}

TEST_F(AgentTest, UpdateDatabaseWithoutApplicationFilesReportsAndEnds) {
  WriteDatabase(true);
  StartAgent();
  ASSERT_TRUE(DeleteFileW(Dev("test.amx").c_str()));
  DeviceQueueMessageBoxAnswer(IDOK);  // the user answers the agent's message
  Choose({u"&Update database"});
  EXPECT_EQ(WaitAgentExit(), 0);
  std::vector<DeviceMessageBoxRecord> boxes = DeviceMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Narrow(boxes[0].text), "Application database not found. Please contact to your dealer.");
  EXPECT_EQ(boxes[0].uType, kErrorFlags);
  EXPECT_EQ(AgentIconCount(), 0);
}

// ---- Exit and the worker -------------------------------------------------------------------------

TEST_F(AgentTest, ExitAfterARequestEndsTheSuspendedWorker) {
  WriteDatabase(true);
  WriteBookmarks([](Node* pRoot) { AddBookmark(pRoot, u"fxlist App", u"L", -1, TRUE, FX_LIST_PATH); });
  StartAgent();
  Choose({u"L"});
  ASSERT_TRUE(WaitFor([] { return CountWindows(FX_LIST_CLASS) == 1; }));
  ASSERT_TRUE(AgentUserWaitIdle());
  Choose({u"E&xit"});
  EXPECT_EQ(WaitAgentExit(), 0);
  EXPECT_EQ(AgentIconCount(), 0);
}

// Exit while the naming dialog is open: the dialog ends as if "&No" had been tapped, nothing is
// saved, and the agent ends at once instead of waiting for the user to answer a dialog of a
// program that is closing.
TEST_F(AgentTest, ExitWhileTheNamingDialogIsOpenEndsItAsNoAndEnds) {
  WriteDatabase(true);
  WriteBookmarks([](Node* pRoot) { AddBookmark(pRoot, u"fxlist App", u"L", -1, TRUE, FX_LIST_PATH); });
  std::vector<BYTE> before = ReadDeviceFile(m_bookmarksPath);
  StartAgent();
  ASSERT_NE(ShowProgram(FX_TAB_PATH, FX_TAB_CLASS), nullptr);
  DeviceQueueMessageBoxAnswer(IDOK);
  Choose({u"&Save BookMark"});
  HWND hDlg = WaitSaveDialog();
  ASSERT_NE(hDlg, nullptr);
  ASSERT_TRUE(DeviceType(u"Never"));
  // While the worker is busy the save, the reload and the bookmarks are greyed; exit is not.
  DeviceClearUiRecords();
  double msChosen = (double)GetTickCount();
  Choose({u"E&xit"});
  ASSERT_EQ(DeviceMenus().size(), 1u);
  EXPECT_EQ(Flatten(DeviceMenus()[0].items),
            "About Ost&rel:40006|&Help:40012|-|&Options:40013~|&Update database:40007~|-|&Save BookMark:40010~|-|"
            "L:1~|-|E&xit:40014");
  EXPECT_EQ(DeviceMenus()[0].nCommand, (UINT)IDM_EXIT);
  EXPECT_EQ(WaitAgentExit(), 0);
  // Within the agent's bound for the worker, in device time.
  EXPECT_LT((double)GetTickCount() - msChosen, (double)AGENT_CLOSE_WAIT_MS);
  EXPECT_EQ(FindWindowW(u"#32770", kSaveCaption), nullptr);
  EXPECT_EQ(AgentIconCount(), 0);
  EXPECT_TRUE(DeviceMessageBoxes().empty()) << Narrow(DeviceMessageBoxes()[0].text);
  EXPECT_EQ(ReadDeviceFile(m_bookmarksPath), before);
}

// Where the worker waits inside a restore script when the user chooses Exit.
enum ExitWait {
  WAIT_PROGRAM_START,  // the WM_CALL poll for a program that shows its window only after 8 s
  WAIT_CONTROL,        // the restore walk's wait for a control the program never makes
  WAIT_APPLICATION,    // the walk's wait for an application window that no statement brings
};

struct ExitInScriptCase {
  const char* pszWhere;
  ExitWait nWait;
};

// The bookmark the exit cases restore ("S", a menu root item).
void FillExitBookmark(Node* pRoot, ExitWait nWait) {
  if (nWait == WAIT_APPLICATION) {
    // "Lists" has no statement of its own: its window is never bound, and the value recorded at
    // the top waits for it.
    Node* b = AddBookmark(pRoot, u"Lists", u"S", 1, TRUE);
    b->fHasValue = TRUE;
    return;
  }
  // "FxApp Slow" -> FxApp (the tab collected: 2) -> the scroll bar it never makes, then the tab
  // page -> edit (caret 4): the restore stops at the scroll bar when it cannot wait any longer.
  AddFxAppSlowBookmark(pRoot, true);
}

// Exit while the worker runs a restore script that waits. The clock runs in real time here, so
// each wait (10 s) outlasts the exit: the agent tells the worker to give up, waits for it to
// finish its request, and ends cleanly well before the wait's bound, without an error message,
// without restoring anything after the exit, and without freeing a tree under the worker.
TEST_F(AgentTest, ExitWhileARestoreScriptWaitsEndsTheWaitAndTheAgent) {
  static const ExitInScriptCase cases[] = {
      {"program slow to start", WAIT_PROGRAM_START},
      {"control never comes", WAIT_CONTROL},
      {"application never bound", WAIT_APPLICATION},
  };
  for (const ExitInScriptCase& c : cases) {
    SCOPED_TRACE(c.pszWhere);
    DeviceSetTimeScale(0.01);
    WriteDatabase(true);
    WriteBookmarks([&](Node* pRoot) { FillExitBookmark(pRoot, c.nWait); });
    HANDLE hProcess = NULL;
    HWND hApp = NULL;
    if (c.nWait == WAIT_CONTROL) {
      // The program runs on tab 1 with the caret at 0; another program is in front.
      hApp = StartApp(NULL, true, &hProcess);
      ASSERT_NE(hApp, nullptr);
      ASSERT_NO_FATAL_FAILURE(SetAppStateAsUser(hApp, 1, 0));
      ASSERT_NE(ShowProgram(FX_LIST_PATH, FX_LIST_CLASS), nullptr);
    }
    StartAgent();
    DeviceClearUiRecords();

    DeviceSetTimeScale(1.0);
    Choose({u"S"});
    // The worker is inside the script: the program started but not shown yet, or the tab
    // written by the main window's script while the walk waits for the scroll bar.
    ASSERT_TRUE(WaitFor([&] {
      if (!IsWorkerBusy()) return false;
      if (c.nWait == WAIT_APPLICATION) return true;
      HWND hwnd = FindWindowW(FX_APP_CLASS, NULL);
      if (!hwnd) return false;
      hApp = hwnd;
      return c.nWait == WAIT_CONTROL ? AppTab(hwnd) == 2 : !IsWindowVisible(hwnd);
    }));
    DeviceSettle(200);
    ASSERT_TRUE(IsWorkerBusy());
    DWORD dwExitChosen = GetTickCount();
    Choose({u"E&xit"});
    int nExitCode = WaitAgentExit();
    DWORD dwElapsed = GetTickCount() - dwExitChosen;
    // The wait gave up when the agent closed instead of running out its 10 s.
    EXPECT_LT(dwElapsed, 5000u);
    ASSERT_EQ(nExitCode, 0);
    EXPECT_EQ(AgentIconCount(), 0);
    EXPECT_EQ(FindWindowW(u"Brenvik Ostrel", NULL), nullptr);
    EXPECT_TRUE(DeviceMessageBoxes().empty()) << Narrow(DeviceMessageBoxes()[0].text);
    // Nothing was restored after the exit: the slow program is still coming up, and the caret of
    // the edit after the scroll bar was never written.
    if (hApp) {
      EXPECT_EQ(AppCaret(hApp), 0u);
      if (c.nWait == WAIT_PROGRAM_START) {
        EXPECT_FALSE(IsWindowVisible(hApp));
      }
    }

    DeviceSetTimeScale(0.01);
    CloseHandle(m_hAgent);
    m_hAgent = nullptr;
    if (hApp) {
      PostMessageW(hApp, WM_CLOSE, 0, 0);
      ASSERT_TRUE(WaitFor([] { return CountWindows(FX_APP_CLASS) == 0; }));
    }
    if (hProcess) CloseHandle(hProcess);
  }
}

struct ExitBoxCase {
  const char* pszWhat;
  bool fSave;           // the box of a save (else of a restore)
  const char* pszText;  // the start of the box's text
};

// Exit while the worker's message box waits for the user: the box ends (as OK, its only button),
// the request ends without a naming dialog or anything saved, and the agent ends within its bound
// for the worker, in device time.
TEST_F(AgentTest, ExitWhileAMessageBoxOfTheWorkerIsOpenEndsItAndTheAgent) {
  static const ExitBoxCase cases[] = {
      {"save of a program the database does not describe", true, "fxtab App - application is unknown!"},
      {"restore of an application missing from the database", false, "Error in bookmark restoring."},
  };
  WriteDatabase(true);
  WriteBookmarks([](Node* pRoot) { AddBookmark(pRoot, u"Gone App", u"G", 7, TRUE); });
  std::vector<BYTE> before = ReadDeviceFile(m_bookmarksPath);
  for (const ExitBoxCase& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    StartAgent();
    DeviceClearUiRecords();
    if (c.fSave) {
      ASSERT_NE(ShowProgram(FX_TAB_PATH, FX_TAB_CLASS), nullptr);
      Choose({u"&Save BookMark"});
    } else {
      Choose({u"G"});
    }
    std::u16string text(c.pszText, c.pszText + strlen(c.pszText));
    HWND hBox = DeviceWaitMessageBox(text.c_str(), 10000);
    ASSERT_NE(hBox, nullptr) << AgentUserMessages();
    ASSERT_TRUE(IsWorkerBusy());
    DWORD dwChosen = GetTickCount();
    Choose({u"E&xit"});
    bool fDialog = false;
    EXPECT_TRUE(WaitFor([&] {
      fDialog = fDialog || FindWindowW(u"#32770", kSaveCaption) != NULL;
      return !AgentRunning();
    }));
    DWORD dwElapsed = GetTickCount() - dwChosen;
    EXPECT_EQ(WaitAgentExit(), 0);
    EXPECT_LT(dwElapsed, (DWORD)AGENT_CLOSE_WAIT_MS);
    EXPECT_FALSE(fDialog);
    EXPECT_EQ(DeviceFindMessageBox(NULL), nullptr);
    std::vector<DeviceMessageBoxRecord> boxes = DeviceMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << AgentUserMessages();
    EXPECT_EQ(Narrow(boxes[0].text).rfind(c.pszText, 0), 0u) << AgentUserMessages();
    EXPECT_EQ(boxes[0].nAnswer, IDOK);
    EXPECT_EQ(AgentIconCount(), 0);
    EXPECT_EQ(ReadDeviceFile(m_bookmarksPath), before);
    CloseHandle(m_hAgent);
    m_hAgent = nullptr;
  }
}

// fxhang.exe described as an application: once the program is found, its main window's script
// sends it the command on which it stops answering.
const char kHangApplication[] =
    "; a program that stops answering\n"
    "0 \"FxHang App\" 5 1 0 0 1 0 0 0 0 0 1\n"
    "WM_CALL; %P(1); \"\\Windows\\fxhang.exe\"; null\n"
    "1 \"FxHang\" 1 1 0 0 0 0 0 0 0 0 1\n"
    "WM_COMMANDWAIT; %P; 904; 0\n";

// Exit while the worker waits inside a restore script for the answer of a program that has
// stopped answering (inside the command the script sent): the worker's exchange gives up at its
// time-out (HOOK_EXCHANGE_TIMEOUT_MS), inside the agent's bound for the worker when the user
// chooses Exit late enough, so the worker ends its request and the agent ends cleanly (its trees
// freed) within that bound (device time), showing nothing more. A send without a bound would hold
// the worker for ever.
TEST_F(AgentTest, ExitWhileTheWorkerWaitsForAProgramThatStoppedAnsweringEnds) {
  static_assert(FX_HANG_COMMAND == 904, "the script above sends this command");
  WriteDatabase(true);
  ASSERT_TRUE(WriteDeviceFile(Dev("hang.amx"), DbBytes(kHangApplication)));
  WriteBookmarks([](Node* pRoot) {
    Node* b = AddBookmark(pRoot, u"FxHang App", u"H", 4, TRUE);
    NodeAppendChild(b, NodeCreateExtended(u"FxHang"), FALSE);
  });
  ASSERT_NE(ShowProgram(FX_HANG_PATH, FX_HANG_CLASS), nullptr);
  StartAgent();
  DeviceClearUiRecords();
  // Real time: the worker waits for the program (5 s at most, until the program counts as hung)
  // while the user chooses Exit.
  DeviceSetTimeScale(1.0);
  Choose({u"H"});
  ASSERT_TRUE(WaitFor([] { return g_nFxHangInside == 1; })) << AgentUserMessages();
  LONG nRequests = WorkerRequestsDone();
  // The user chooses Exit 2.5 s before the exchange's time-out: the worker still waits then.
  Sleep(HOOK_EXCHANGE_TIMEOUT_MS - 2500);
  ASSERT_TRUE(IsWorkerBusy());
  DWORD dwChosen = GetTickCount();
  Choose({u"E&xit"});
  int nExitCode = WaitAgentExit();
  DWORD dwElapsed = GetTickCount() - dwChosen;
  DeviceSetTimeScale(0.01);
  EXPECT_EQ(nExitCode, 0);
  EXPECT_LT(dwElapsed, (DWORD)AGENT_CLOSE_WAIT_MS + 1000);
  EXPECT_EQ(WorkerRequestsDone(), nRequests + 1);  // the worker gave up and ended its request
  EXPECT_EQ(AgentIconCount(), 0);
  EXPECT_TRUE(DeviceMessageBoxes().empty()) << AgentUserMessages();
  FixtureHangRelease();
  if (nExitCode >= 0) {
    CloseHandle(m_hAgent);
    m_hAgent = nullptr;
  }
}

// ---- The agent never bookmarks itself -----------------------------------------------------------

// How a window of the agent comes in front of the program the user wants to bookmark.
enum SelfInFront {
  EXIT_DURING_THE_PAUSE,        // "E&xit" chosen while the worker waits before its capture
  SECOND_TAP_DURING_THE_PAUSE,  // the tray tapped again (menu dismissed) in that time
  SAVE_WHILE_THE_ABOUT_BOX_IS_UP,  // "&Save BookMark" from a menu opened over the About box
  TARGET_CLOSED_DURING_THE_PAUSE,  // the program closes before the capture
};

struct SelfCaptureCase {
  const char* pszWhat;
  SelfInFront nWhat;
};

// A save is always of the program the user worked in, never of a window of the agent: the
// capture finds that program again when the agent has come in front of it; when the program has
// gone, or the agent is closing, nothing is stored and no naming dialog comes.
TEST_F(AgentTest, ASaveNeverCapturesAWindowOfTheAgent) {
  static const SelfCaptureCase cases[] = {
      {"second tap during the pause", SECOND_TAP_DURING_THE_PAUSE},
      {"save while the About box is up", SAVE_WHILE_THE_ABOUT_BOX_IS_UP},
      {"target closed during the pause", TARGET_CLOSED_DURING_THE_PAUSE},
      {"exit during the pause", EXIT_DURING_THE_PAUSE},  // last: the agent ends
  };
  WriteDatabase(true);
  WriteBookmarks([](Node* pRoot) { AddBookmark(pRoot, u"fxlist App", u"L", -1, TRUE, FX_LIST_PATH); });
  std::vector<BYTE> before = ReadDeviceFile(m_bookmarksPath);
  for (const SelfCaptureCase& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    if (!m_hAgent) StartAgent();
    HWND hMain = ShowProgram(FX_MAIN_PATH, FX_MAIN_CLASS);
    ASSERT_NE(hMain, nullptr);
    DeviceClearUiRecords();
    HWND hAbout = NULL;
    if (c.nWhat == SAVE_WHILE_THE_ABOUT_BOX_IS_UP) {
      Choose({u"About Ost&rel"});
      ASSERT_TRUE(WaitFor([&] { return (hAbout = FindWindowW(u"#32770", u"About Brenvik Ostrel")) != NULL; }));
      Choose({u"&Save BookMark"});
    } else {
      // Device time runs fifty times slower than real time: the worker's pause before the
      // capture (300 ms) lasts 15 s, in which the user acts.
      DeviceSetTimeScale(50.0);
      Choose({u"&Save BookMark"});
      ASSERT_TRUE(IsWorkerBusy());
      ASSERT_TRUE(DeviceMessageBoxes().empty());
      if (c.nWhat == EXIT_DURING_THE_PAUSE) Choose({u"E&xit"});
      if (c.nWhat == SECOND_TAP_DURING_THE_PAUSE) Choose({});
      if (c.nWhat == TARGET_CLOSED_DURING_THE_PAUSE) {
        PostMessageW(hMain, WM_CLOSE, 0, 0);
        ASSERT_TRUE(WaitFor([] { return CountWindows(FX_MAIN_CLASS) == 0; }));
      }
      // All of it within the pause: nothing captured yet.
      ASSERT_TRUE(IsWorkerBusy());
      ASSERT_TRUE(DeviceMessageBoxes().empty()) << AgentUserMessages();
      ASSERT_EQ(FindWindowW(u"#32770", kSaveCaption), nullptr);
      DeviceSetTimeScale(0.01);
    }

    if (c.nWhat == EXIT_DURING_THE_PAUSE || c.nWhat == TARGET_CLOSED_DURING_THE_PAUSE) {
      // Nothing is captured: no dialog comes up while the request ends.
      bool fDialog = false;
      if (c.nWhat == EXIT_DURING_THE_PAUSE) {
        ASSERT_TRUE(WaitFor([&] {
          fDialog = fDialog || FindWindowW(u"#32770", kSaveCaption) != NULL;
          return !AgentRunning();
        })) << AgentUserMessages();
        EXPECT_TRUE(DeviceMessageBoxes().empty()) << Narrow(DeviceMessageBoxes()[0].text);
        EXPECT_EQ(WaitAgentExit(), 0);
        CloseHandle(m_hAgent);
        m_hAgent = nullptr;
      } else {
        DeviceQueueMessageBoxAnswer(IDOK);  // the user dismisses the error
        ASSERT_TRUE(WaitFor([&] {
          fDialog = fDialog || FindWindowW(u"#32770", kSaveCaption) != NULL;
          return !IsWorkerBusy();
        })) << AgentUserMessages();
        std::vector<DeviceMessageBoxRecord> boxes = DeviceMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(Narrow(boxes[0].text),
                  "Error in bookmark saving. Please contact the vendor to update your Ostrel database.");
      }
      EXPECT_FALSE(fDialog);
    } else {
      // The program the user worked in is captured: a described one, so no message at all.
      HWND hDlg = WaitSaveDialog();
      ASSERT_NE(hDlg, nullptr) << AgentUserMessages();
      EXPECT_TRUE(DeviceMessageBoxes().empty()) << AgentUserMessages();
      EXPECT_EQ(WindowText(GetDlgItem(hDlg, IDC_APPNAME)), "FxMain App");
      EXPECT_EQ(WindowText(GetDlgItem(hDlg, IDC_BOOKMARKNAME)), "Fixture main");
      ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDCANCEL)));
      ASSERT_TRUE(AgentUserWaitIdle());
    }
    if (hAbout) {
      ASSERT_TRUE(DeviceTapCaptionOk(hAbout));
      ASSERT_TRUE(WaitFor([] { return FindWindowW(u"#32770", u"About Brenvik Ostrel") == NULL; }));
    }
    EXPECT_EQ(ReadDeviceFile(m_bookmarksPath), before);
    if (CountWindows(FX_MAIN_CLASS)) {
      PostMessageW(FindWindowW(FX_MAIN_CLASS, NULL), WM_CLOSE, 0, 0);
      ASSERT_TRUE(WaitFor([] { return CountWindows(FX_MAIN_CLASS) == 0; }));
    }
  }
}

// ---- The menu while the worker appends --------------------------------------------------------------

// The menu is built while the worker appends the bookmark just confirmed: the bookmark list the
// menu is made from must not grow under it. The user taps the tray and "&Yes" of the naming
// dialog at the same moment (the simulated user settles after each tap, so the two taps are
// posted as the device delivers them). Many bookmarks make the menu slow to build, so the append
// falls inside the building most of the time; the sanitizer build reports any write past the
// menu's arrays.
TEST_F(AgentTest, MenuBuiltWhileTheWorkerAppendsABookmark) {
  const int kBookmarks = 302;
  const int kRounds = 12;
  WriteDatabase(true);
  WriteBookmarks([](Node* pRoot) {
    for (int i = 0; i < kBookmarks; ++i) {
      std::u16string name = u"App" + std::u16string(1, (char16_t)('A' + i % 26)) + std::u16string(1, (char16_t)('a' + i / 26));
      AddBookmark(pRoot, name.c_str(), u"B", -1, FALSE, FX_LIST_PATH);
    }
  });
  StartAgent();
  ASSERT_NE(ShowProgram(FX_MAIN_PATH, FX_MAIN_CLASS), nullptr);
  HWND hAgent = FindWindowW(AGENT_CLASS_NAME, NULL);
  ASSERT_NE(hAgent, nullptr);
  for (int nRound = 0; nRound < kRounds; ++nRound) {
    SCOPED_TRACE(nRound);
    Choose({u"&Save BookMark"});
    HWND hDlg = WaitSaveDialog();
    ASSERT_NE(hDlg, nullptr);
    DeviceQueueMenuChoice({});
    PostMessageW(hAgent, WM_TRAYNOTIFY, IDI_AGENT, WM_LBUTTONDOWN);
    // A varying head start for the menu, from none to about a millisecond.
    for (volatile int i = 0; i < nRound * 20000; ++i) {
    }
    PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(hDlg, IDOK));
    ASSERT_TRUE(AgentUserWaitIdle());
    DeviceSettle(2000);
    ASSERT_TRUE(AgentRunning());
  }
  // Every bookmark is in the menu once, with its own identifier.
  std::vector<std::string> items = BookmarkItems();
  ASSERT_EQ(items.size(), (size_t)(kBookmarks + kRounds));
  for (int i = 0; i < kBookmarks + kRounds; ++i) {
    const std::string& item = items[i];
    EXPECT_EQ(item.substr(item.rfind(':') + 1), std::to_string(i + 1)) << item;
  }
}

// ---- Help ----------------------------------------------------------------------------------------

TEST_F(AgentTest, HelpShowsTheHelpFileInTheViewer) {
  WriteDatabase(true);
  StartAgent();
  Choose({u"&Help"});
  HWND hHelp = NULL;
  ASSERT_TRUE(WaitFor([&] { return (hHelp = FindWindowW(PEGHELP_CLASS, NULL)) != NULL; }));
  ASSERT_TRUE(WaitFor([&] { return GetWindowTextLengthW(GetDlgItem(hHelp, 100)) > 0; }));
  std::string help = WindowText(GetDlgItem(hHelp, 100));
  for (const char* psz : {"To save a bookmark", "To restore a bookmark", "To delete a bookmark", "The database"})
    EXPECT_NE(help.find(psz), std::string::npos) << psz;
  PostMessageW(hHelp, WM_CLOSE, 0, 0);
}

// ---- Path helpers --------------------------------------------------------------------------------

TEST(AgentPaths, DirectoriesAndFileTitles) {
  struct DirCase {
    const char16_t* pszPath;
    const char16_t* pszName;  // appended, or NULL
    const char* pszExpected;
  };
  static const DirCase dirs[] = {
      {u"\\Program Files\\Ostrel\\ostrel.exe", NULL, "\\Program Files\\Ostrel\\"},
      {u"A:name", NULL, "A:\\"},
      {u"bare", NULL, "\\"},
      {u"\\x\\y.amx", u"\\z", "\\x\\z"},
      {u"\\ostrel.exe", NULL, "\\"},
  };
  for (const DirCase& c : dirs) {
    WCHAR szOut[MAX_PATH];
    EXPECT_EQ(Narrow(GetPathDirectory(c.pszPath, szOut, c.pszName)), c.pszExpected) << Narrow(c.pszPath);
  }
  struct JoinCase {
    const char16_t* pszDir;
    const char* pszExpected;
  };
  static const JoinCase joins[] = {{u"\\", "\\0.tmx"}, {u"\\Program Files\\Ostrel", "\\Program Files\\Ostrel\\0.tmx"}};
  for (const JoinCase& c : joins) {
    WCHAR szOut[MAX_PATH] = u"0.tmx";  // the bare name is replaced in place, as at start-up
    EXPECT_EQ(Narrow(BuildDataPath(szOut, c.pszDir, szOut)), c.pszExpected);
  }
  struct TitleCase {
    const char16_t* pszPath;
    const char* pszExpected;
  };
  static const TitleCase titles[] = {
      {u"\\Windows\\calc.exe", "calc"}, {u"\\Windows\\tool", "tool"}, {u"\\a.b\\tool", "tool"},
      {u"A:pword.exe", "pword"},        {u"x.y.z", "x.y"},
  };
  for (const TitleCase& c : titles) {
    WCHAR szOut[MAX_PATH];
    EXPECT_EQ(Narrow(GetFileTitleNoExt(c.pszPath, szOut)), c.pszExpected) << Narrow(c.pszPath);
  }
}

// ---- About box ---------------------------------------------------------------------------------

// The animation frame shown (0, 1, 2 for controls 1004, 1005, 1006), -1 when not exactly one is.
int AboutFrame(HWND hDlg) {
  int nFrame = -1, nVisible = 0;
  for (int i = 0; i < 3; ++i)
    if (IsWindowVisible(GetDlgItem(hDlg, IDC_ANIM0 + i))) {
      nFrame = i;
      ++nVisible;
    }
  return nVisible == 1 ? nFrame : -1;
}

TEST_F(AgentTest, AboutBoxAnimatesForwardAndBackFromTheFirstIconEachTime) {
  WriteDatabase(true);
  StartAgent();
  for (int nOpening = 0; nOpening < 2; ++nOpening) {
    SCOPED_TRACE(nOpening);
    Choose({u"About Ost&rel"});
    HWND hDlg = NULL;
    ASSERT_TRUE(WaitFor([&] { return (hDlg = FindWindowW(u"#32770", u"About Brenvik Ostrel")) != NULL; }));
    // The frames as they change, sampled far more often than the 500 ms of a tick.
    std::vector<int> frames = {AboutFrame(hDlg)};
    for (int i = 0; i < 2000 && frames.size() < 7; ++i) {
      Sleep(25);
      int nFrame = AboutFrame(hDlg);
      if (nFrame != frames.back()) frames.push_back(nFrame);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 1, 0, 1, 2}));
    ASSERT_TRUE(DeviceTapCaptionOk(hDlg));
    ASSERT_TRUE(WaitFor([] { return FindWindowW(u"#32770", u"About Brenvik Ostrel") == NULL; }));
  }
}

}  // namespace
