// End-to-end tests of the agent: ostrel.exe runs on the emulated device from the program table
// with a small test database beside it, and the tests act as the user does: tap the tray icon,
// choose menu items by their text, hold Shift, type a bookmark's name, tap dialog buttons and
// answer message boxes. A small "taskbar" program stands in for the shell: tapping the tray makes
// it the foreground window, as tapping the real taskbar does.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "agent.h"
#include "agent_install.h"
#include "bookmarks.h"
#include "database.h"
#include "device_fixture.h"
#include "fixtures.h"
#include "hook.h"

namespace {

const WCHAR kDir[] = u"\\Program Files\\Ostrel\\";
const WCHAR kTaskbarPath[] = u"\\Windows\\taskbar.exe";
const WCHAR kTaskbarClass[] = u"HHTaskBar";
const WCHAR kSaveCaption[] = u"Do you want save bookmark ?";
const UINT kErrorFlags = MB_SETFOREGROUND | MB_ICONERROR;

// The applications database: "FxMain App" describes every window of fxmain.exe (started or found
// with WM_CALL); "Lists" starts fxlist.exe but describes a window class that fxlist never shows.
// "FxApp App" describes fxapp.exe: WM_CALL finds or starts it, and its main window's script
// writes the tab back from the value it collected when the bookmark was saved; the edit sits on
// the tab page. "FxApp Slow" starts the same program with a delay of 8 s before its main window
// comes up, and knows a scroll bar (not required) that the program never makes.
const char kApplications[] =
    "; test applications\n"
    "0 \"FxMain App\" 1 1 0 0 1 0 0 0 0 0 1\n"
    "WM_CALL; %P(2); \"\\Windows\\fxmain.exe\"; null\n"
    "1 \"FxPanel\" 1 0 0 0 1 0 0 0 0 0 0\n"
    "1 \"FxMain\" 2 1 0 0 1 0 0 0 0 0 0\n"
    "2 \"Edit\" 1 1 0 0 1 1 1 101 0 0 0\n"
    "2 \"Button\" 2 1 0 0 1 0 0 0 0 0 0\n"
    "2 \"Static\" 3 1 0 0 1 0 0 0 0 0 0\n"
    "2 \"#32770\" 4 1 0 0 1 0 0 0 0 0 0\n"
    "3 \"Edit\" 1 1 0 0 1 0 0 0 0 0 0\n"
    "3 \"Button\" 2 1 0 0 1 0 0 0 0 0 0\n"
    "0 \"Lists\" 2 1 0 0 1 0 0 0 0 0 0\n"
    "1 \"NoSuchWindow\" 1 1 0 0 1 0 0 0 0 0 1\n"
    "WM_EXECUTE; 1000; \"\\Windows\\fxlist.exe\"; null\n"
    "0 \"FxApp App\" 3 1 0 0 1 0 0 0 0 0 1\n"
    "WM_CALL; %P(1); \"\\Windows\\fxapp.exe\"; null\n"
    "1 \"FxApp\" 1 1 0 0 1 0 0 0 0 0 1\n"
    "WM_APPLYDATA; %P(1); null; 1\n"
    "2 \"SysTabControl32\" 1 1 0 0 1 0 1 802 0 0 0\n"
    "2 \"#32770\" 2 1 0 0 1 0 1 803 0 0 0\n"
    "3 \"Edit\" 1 1 0 0 1 0 1 801 0 0 0\n"
    "0 \"FxApp Slow\" 4 1 0 0 1 0 0 0 0 0 1\n"
    "WM_CALL; %P(1); \"\\Windows\\fxapp.exe\"; \"8000\"\n"
    "1 \"FxApp\" 1 1 0 0 1 0 0 0 0 0 1\n"
    "WM_APPLYDATA; %P(1); null; 1\n"
    "2 \"SysTabControl32\" 1 1 0 0 1 0 1 802 0 0 0\n"
    "2 \"#32770\" 2 1 0 0 1 0 1 803 0 0 0\n"
    "3 \"Edit\" 1 1 0 0 1 0 1 801 0 0 0\n"
    "2 \"ScrollBar\" 3 0 0 0 1 0 1 804 0 0 0\n";
const char kTemplates[] = "; no templates\n";

std::u16string Dev(const char* pszName) {
  std::u16string s = kDir;
  for (const char* p = pszName; *p; ++p) s += (char16_t)*p;
  return s;
}

// The text as a stored database file: UTF-16LE, CR LF line ends, scrambled.
std::vector<BYTE> DbBytes(const std::string& text) {
  std::vector<BYTE> plain;
  for (char c : text) {
    if (c == '\n') {
      plain.push_back('\r');
      plain.push_back(0);
    }
    plain.push_back((BYTE)c);
    plain.push_back(0);
  }
  std::vector<BYTE> stored(plain.size());
  ScrambleData(stored.data(), plain.data(), (DWORD)plain.size(), SCRAMBLE_WRITE);
  return stored;
}

bool WriteDeviceFile(const std::u16string& path, const std::vector<BYTE>& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD cb = 0;
  BOOL fOk = WriteFile(h, bytes.data(), (DWORD)bytes.size(), &cb, NULL);
  CloseHandle(h);
  return fOk && cb == bytes.size();
}

std::vector<BYTE> ReadDeviceFile(const std::u16string& path) {
  std::vector<BYTE> bytes;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return bytes;
  bytes.resize(GetFileSize(h, NULL));
  DWORD cb = 0;
  if (!bytes.empty()) ReadFile(h, bytes.data(), (DWORD)bytes.size(), &cb, NULL);
  CloseHandle(h);
  bytes.resize(cb);
  return bytes;
}

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }
std::string Narrow(LPCWSTR psz) { return psz ? Narrow(std::u16string(psz)) : std::string("(null)"); }

// The texts of the message boxes shown since the last DeviceClearUiRecords, joined by " | ".
std::string Messages() {
  std::string s;
  for (const DeviceMessageBoxRecord& box : DeviceMessageBoxes()) s += (s.empty() ? "" : " | ") + Narrow(box.text);
  return s;
}

// A menu as one line: "text:id" items, "-" separators, "~" after greyed items, submenus in ().
std::string Flatten(const std::vector<DeviceMenuItem>& items) {
  std::string s;
  for (const DeviceMenuItem& item : items) {
    if (!s.empty()) s += "|";
    if (item.fSeparator) {
      s += "-";
      continue;
    }
    s += Narrow(item.text);
    if (item.fPopup)
      s += "(" + Flatten(item.items) + ")";
    else
      s += ":" + std::to_string(item.id);
    if (item.fGrayed) s += "~";
  }
  return s;
}

// The bookmarks of a tree written by the agent: "name/display/ordinal/menuroot/text" each.
std::string DescribeBookmarks(const std::u16string& path) {
  Node* pRoot = LoadTree(path.c_str(), u"R", NULL, TRUE);
  if (!pRoot) return "(no file)";
  std::string s;
  for (Node* b = pRoot->pChild; b; b = b->pNext) {
    if (!s.empty()) s += "|";
    s += Narrow(b->pszName) + "/" + Narrow(b->pszDisplayName) + "/" + std::to_string(b->nOrdinal) + "/" +
         std::to_string((int)b->fMenuRoot) + "/" + Narrow(b->pszText);
  }
  NodeFree(pRoot);
  return s;
}

// A bookmark top node for a test bookmarks file.
Node* AddBookmark(Node* pRoot, LPCWSTR pszName, LPCWSTR pszDisplay, LONG nOrdinal, BOOL fMenuRoot,
                  LPCWSTR pszText = NULL) {
  Node* b = NodeCreateExtended(pszName);
  if (pszDisplay) NodeSetDisplayName(b, pszDisplay);
  if (pszText) {
    b->fHasText = TRUE;
    NodeSetText(b, pszText);
  }
  b->nOrdinal = nOrdinal;
  b->fMenuRoot = fMenuRoot;
  NodeAppendChild(pRoot, b, FALSE);
  return b;
}

LRESULT CALLBACK TaskbarWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

// The shell's stand-in: one visible window that tapping the tray brings to the front.
int WINAPI TaskbarMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int) {
  WNDCLASSW wc;
  memset(&wc, 0, sizeof wc);
  wc.lpfnWndProc = TaskbarWndProc;
  wc.hInstance = hInstance;
  wc.lpszClassName = kTaskbarClass;
  RegisterClassW(&wc);
  CreateWindowExW(0, kTaskbarClass, u"", WS_VISIBLE, 0, 220, 480, 20, NULL, NULL, hInstance, NULL);
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0)) DispatchMessageW(&msg);
  return 0;
}

// Polls a condition, letting the device settle between looks; bounded.
bool WaitFor(const std::function<bool()>& fnDone) {
  for (int i = 0; i < 600; ++i) {
    if (fnDone()) return true;
    DeviceSettle(100);
    Sleep(10);
  }
  return fnDone();
}

class AgentTest : public DeviceTest {
 protected:
  const DeviceProgram* Programs(int* pcPrograms) override { return FixturePrograms(pcPrograms); }

  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_TRUE(AgentInstall());
    ASSERT_TRUE(DeviceAddProgram(kTaskbarPath, TaskbarMain));
    HANDLE h = DeviceRunProgram(kTaskbarPath, NULL, NULL);
    ASSERT_NE(h, nullptr);
    CloseHandle(h);
    ASSERT_TRUE(WaitFor([&] { return (m_hTaskbar = FindWindowW(kTaskbarClass, NULL)) != NULL; }));
    m_bookmarksPath = Dev("BookMark.bmx");
  }

  void TearDown() override {
    if (m_hAgent) {
      if (WaitForSingleObject(m_hAgent, 0) == WAIT_TIMEOUT) {
        DeviceClearUiRecords();
        Choose({u"E&xit"});
        WaitAgentExit();
      }
      CloseHandle(m_hAgent);
    }
    g_hNotifyEvent = nullptr;  // the next device has a handle table of its own
    DeviceTest::TearDown();
  }

  void WriteDatabase(bool fApplications) {
    ASSERT_TRUE(WriteDeviceFile(Dev("0.tmx"), DbBytes(kTemplates)));
    if (fApplications) {
      ASSERT_TRUE(WriteDeviceFile(Dev("test.amx"), DbBytes(kApplications)));
    }
  }

  // Writes BookMark.bmx with the agent's writer from a tree that fill () builds.
  void WriteBookmarks(const std::function<void(Node*)>& fill) {
    Node* pRoot = NodeCreateExtended(u"Win32 bookmarks tree");
    fill(pRoot);
    ASSERT_EQ(WriteTree(m_bookmarksPath.c_str(), pRoot, TRUE), 1);
    NodeFree(pRoot);
  }

  // Starts ostrel.exe and waits until its tray icon is there or the process has ended.
  void StartAgent() {
    m_hAgent = DeviceRunProgram(AGENT_PROGRAM_PATH, NULL, &m_dwAgentPid);
    ASSERT_NE(m_hAgent, nullptr);
    ASSERT_TRUE(WaitFor([&] { return AgentIconCount() == 1 || WaitForSingleObject(m_hAgent, 0) == WAIT_OBJECT_0; }));
    DeviceSettle(1000);
  }

  // The exit code of the agent once it has ended; -1 when it does not end.
  int WaitAgentExit() {
    if (!WaitFor([&] { return WaitForSingleObject(m_hAgent, 0) == WAIT_OBJECT_0; })) return -1;
    DWORD dwCode = 0;
    GetExitCodeProcess(m_hAgent, &dwCode);
    return (int)dwCode;
  }
  bool AgentRunning() { return m_hAgent && WaitForSingleObject(m_hAgent, 0) == WAIT_TIMEOUT; }

  static int AgentIconCount() {
    int n = 0;
    for (const DeviceTrayIcon& icon : DeviceTrayIcons()) n += icon.uID == IDI_AGENT;
    return n;
  }

  // A tap on the tray icon with a menu choice queued: the taskbar comes to the front first.
  void Choose(const std::vector<std::u16string>& path) {
    DeviceQueueMenuChoice(path);
    DeviceBringToFront(m_hTaskbar);
    ASSERT_TRUE(DeviceTapTrayIcon(IDI_AGENT));
    DeviceSettle(2000);
  }

  // Waits until the worker has no request (the agent's globals live in this host process).
  bool WaitWorkerIdle() {
    return WaitFor([] { return g_fWorkerBusy == 0 && FindWindowW(u"#32770", kSaveCaption) == NULL; });
  }

  // Shows a fixture program's window and makes it the window the user works in.
  HWND ShowProgram(LPCWSTR pszPath, LPCWSTR pszClass) {
    HWND hwnd = FixtureStart(pszPath, NULL, pszClass, NULL);
    if (!hwnd) return NULL;
    ShowWindow(hwnd, SW_SHOW);
    DeviceBringToFront(hwnd);
    return hwnd;
  }

  // Starts fxapp.exe with its arguments (may be NULL) as the user does. With fShown, waits until
  // its main window is visible and in front; else until it exists. The window, or NULL;
  // *phProcess receives the process (closed by the caller).
  HWND StartApp(LPCWSTR pszArgs, bool fShown, HANDLE* phProcess) {
    DWORD dwProcessId = 0;
    *phProcess = DeviceRunProgram(FX_APP_PATH, pszArgs, &dwProcessId);
    if (!*phProcess) return NULL;
    HWND hwnd = NULL;
    bool fUp = WaitFor([&] {
      hwnd = FindWindowW(FX_APP_CLASS, NULL);
      return hwnd && (!fShown || (IsWindowVisible(hwnd) && GetForegroundWindow() == hwnd));
    });
    return fUp ? hwnd : NULL;
  }

  // Closes the program's window as the user does and waits until its process has ended.
  static bool CloseProgram(HWND hwnd, HANDLE hProcess) {
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    return WaitFor([&] { return WaitForSingleObject(hProcess, 0) == WAIT_OBJECT_0; });
  }

  static int CountWindows(LPCWSTR pszClass) {
    HWND ahwnd[512];
    int n = DeviceListWindows(ahwnd, 512), c = 0;
    for (int i = 0; i < n && i < 512; ++i) {
      DeviceWindowInfo info;
      if (DeviceGetWindowInfo(ahwnd[i], &info) && info.nDepth == 0 && std::u16string(info.szClass) == pszClass) ++c;
    }
    return c;
  }

  // Chooses "E&xit" and waits until the agent has ended; its exit code, -1 when it stays.
  int ExitAgent() {
    Choose({u"E&xit"});
    int nCode = WaitAgentExit();
    if (nCode >= 0) {
      CloseHandle(m_hAgent);
      m_hAgent = nullptr;
    }
    return nCode;
  }

  // Boots the device again on the same folder (after a power cut): what is on disk stays; the
  // agent is installed again and the taskbar started, as at the test's start.
  void Reboot() {
    if (m_hAgent) CloseHandle(m_hAgent);
    m_hAgent = nullptr;
    g_hNotifyEvent = nullptr;
    DeviceShutdown();
    int n = 0;
    const DeviceProgram* p = Programs(&n);
    ASSERT_TRUE(DeviceBoot(m_folder.c_str(), p, n, TimeScale())) << DeviceLastError();
    ASSERT_TRUE(AgentInstall());
    ASSERT_TRUE(DeviceAddProgram(kTaskbarPath, TaskbarMain));
    HANDLE h = DeviceRunProgram(kTaskbarPath, NULL, NULL);
    ASSERT_NE(h, nullptr);
    CloseHandle(h);
    ASSERT_TRUE(WaitFor([&] { return (m_hTaskbar = FindWindowW(kTaskbarClass, NULL)) != NULL; }));
  }

  // The naming dialog once it is up, or NULL.
  HWND WaitSaveDialog() {
    HWND hDlg = NULL;
    WaitFor([&] { return (hDlg = FindWindowW(u"#32770", kSaveCaption)) != NULL; });
    return hDlg;
  }

  // The labels of the bookmark items of the tray menu as it is shown now, in menu order:
  // "text:id" each, root items as they are, items of the "&More BookMarks..." submenus after
  // "submenu/".
  std::vector<std::string> BookmarkItems() {
    DeviceClearUiRecords();
    Choose({});
    std::vector<std::string> items;
    std::vector<DeviceMenuRecord> menus = DeviceMenus();
    if (menus.empty()) return items;
    for (const DeviceMenuItem& item : menus.back().items) {
      if (item.fPopup && item.text == u"&More BookMarks...") {
        for (const DeviceMenuItem& sub : item.items)
          for (const DeviceMenuItem& b : sub.items) items.push_back(Narrow(sub.text) + "/" + Narrow(b.text) + ":" + std::to_string(b.id));
      } else if (!item.fSeparator && !item.fPopup && item.id < IDM_ABOUT) {
        items.push_back(Narrow(item.text) + ":" + std::to_string(item.id));
      }
    }
    return items;
  }

  HANDLE m_hAgent = nullptr;
  DWORD m_dwAgentPid = 0;
  HWND m_hTaskbar = nullptr;
  std::u16string m_bookmarksPath;
};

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
  WCHAR szTitle[64] = {0};
  GetWindowTextW(hwnd, szTitle, 64);
  EXPECT_EQ(Narrow(szTitle), "Brenvik Ostrel Support");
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

// ---- Saving --------------------------------------------------------------------------------------

struct UnknownSaveCase {
  LPCWSTR pszPath;        // the program in front
  LPCWSTR pszClass;       // its window class
  const char* pszName;    // the bookmark's application name
  const char* pszSuffix;  // the message after the name
  const char* pszTitle;   // the proposed bookmark name
};

TEST_F(AgentTest, SaveOfProgramsTheDatabaseDoesNotDescribe) {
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
    ASSERT_TRUE(WaitFor([&] { return (hDlg = FindWindowW(u"#32770", kSaveCaption)) != NULL; }));
    std::vector<DeviceMessageBoxRecord> boxes = DeviceMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Narrow(boxes[0].text), std::string(c.pszName) + c.pszSuffix);
    EXPECT_EQ(Narrow(boxes[0].caption), "Brenvik Ostrel");
    EXPECT_EQ(boxes[0].uType, kErrorFlags);
    WCHAR szText[128] = {0};
    GetDlgItemTextW(hDlg, IDC_APPNAME, szText, 128);
    EXPECT_EQ(Narrow(szText), c.pszName);
    GetDlgItemTextW(hDlg, IDC_BOOKMARKNAME, szText, 128);
    EXPECT_EQ(Narrow(szText), c.pszTitle);
    // The proposal is selected: typing replaces it.
    ASSERT_TRUE(DeviceType(u"Mine"));
    ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDOK)));
    ASSERT_TRUE(WaitWorkerIdle());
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

TEST_F(AgentTest, SaveAnsweredNoLeavesTheBookmarksFileUnchanged) {
  WriteDatabase(true);
  WriteBookmarks([](Node* pRoot) { AddBookmark(pRoot, u"fxtab App", u"Old", -1, TRUE, FX_TAB_PATH); });
  std::vector<BYTE> before = ReadDeviceFile(m_bookmarksPath);
  ASSERT_FALSE(before.empty());
  StartAgent();
  ASSERT_NE(ShowProgram(FX_TAB_PATH, FX_TAB_CLASS), nullptr);
  DeviceQueueMessageBoxAnswer(IDOK);
  Choose({u"&Save BookMark"});
  HWND hDlg = NULL;
  ASSERT_TRUE(WaitFor([&] { return (hDlg = FindWindowW(u"#32770", kSaveCaption)) != NULL; }));
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDCANCEL)));
  ASSERT_TRUE(WaitWorkerIdle());
  EXPECT_EQ(ReadDeviceFile(m_bookmarksPath), before);
  DeviceClearUiRecords();
  Choose({});
  ASSERT_EQ(DeviceMenus().size(), 1u);
  EXPECT_EQ(Flatten(DeviceMenus()[0].items),
            "About Ost&rel:40006|&Help:40012|-|&Options:40013~|&Update database:40007|-|&Save BookMark:40010|-|"
            "Old:1|-|E&xit:40014");
}

// ---- Restoring -----------------------------------------------------------------------------------

TEST_F(AgentTest, ProgramOnlyBookmarkStartsTheProgramWhenItDoesNotRun) {
  WriteDatabase(true);
  WriteBookmarks([](Node* pRoot) { AddBookmark(pRoot, u"fxlist App", u"L", -1, TRUE, FX_LIST_PATH); });
  StartAgent();
  ASSERT_EQ(CountWindows(FX_LIST_CLASS), 0);
  Choose({u"L"});
  ASSERT_TRUE(WaitFor([] { return CountWindows(FX_LIST_CLASS) == 1; }));
  ASSERT_TRUE(WaitWorkerIdle());
  EXPECT_TRUE(DeviceMessageBoxes().empty());
}

TEST_F(AgentTest, ProgramOnlyBookmarkActivatesTheRunningProgram) {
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
  ASSERT_TRUE(WaitWorkerIdle());
  EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == hList; }));
  EXPECT_EQ(CountWindows(FX_LIST_CLASS), 1);
  EXPECT_TRUE(DeviceMessageBoxes().empty());
}

TEST_F(AgentTest, BookmarkOfAnApplicationMissingFromTheDatabaseRestoresNothing) {
  WriteDatabase(true);
  WriteBookmarks([](Node* pRoot) { AddBookmark(pRoot, u"Gone App", u"G", 7, TRUE); });
  StartAgent();
  DeviceQueueMessageBoxAnswer(IDOK);
  Choose({u"G"});
  ASSERT_TRUE(WaitFor([] { return !DeviceMessageBoxes().empty(); }));
  ASSERT_TRUE(WaitWorkerIdle());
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

TEST_F(AgentTest, SaveOfADescribedApplicationRecordsItsNodesAndOrdinals) {
  WriteDatabase(true);
  StartAgent();
  HWND hMain = ShowProgram(FX_MAIN_PATH, FX_MAIN_CLASS);
  ASSERT_NE(hMain, nullptr);
  Choose({u"&Save BookMark"});
  HWND hDlg = NULL;
  ASSERT_TRUE(WaitFor([&] { return (hDlg = FindWindowW(u"#32770", kSaveCaption)) != NULL; }))
      << (DeviceMessageBoxes().empty() ? "" : Narrow(DeviceMessageBoxes()[0].text));
  EXPECT_TRUE(DeviceMessageBoxes().empty());
  WCHAR szText[128] = {0};
  GetDlgItemTextW(hDlg, IDC_APPNAME, szText, 128);
  EXPECT_EQ(Narrow(szText), "FxMain App");
  GetDlgItemTextW(hDlg, IDC_BOOKMARKNAME, szText, 128);
  EXPECT_EQ(Narrow(szText), "Fixture main");  // the title of the window in front
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDC_MENUROOT)));
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDOK)));
  ASSERT_TRUE(WaitWorkerIdle());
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

TEST_F(AgentTest, SaveWithTheFocusInAControlCapturesItsTextAndCaret) {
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
  ASSERT_TRUE(WaitFor([&] { return (hDlg = FindWindowW(u"#32770", kSaveCaption)) != NULL; }));
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDOK)));
  ASSERT_TRUE(WaitWorkerIdle());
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

TEST_F(AgentTest, RestoreOfADescribedApplicationThatRunsWritesTheStateBack) {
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
  ASSERT_TRUE(WaitWorkerIdle());
  EXPECT_TRUE(DeviceMessageBoxes().empty()) << Narrow(DeviceMessageBoxes()[0].text);
  EXPECT_EQ(CountWindows(FX_MAIN_CLASS), 1);  // activated, not started again
  EXPECT_EQ(GetForegroundWindow(), hMain);
  EXPECT_EQ(EditCaret(hMain), 6u);
}

// fxapp's controls as the user sees them: the selected tab and the caret.
HWND AppEdit(HWND hApp) { return GetDlgItem(GetDlgItem(hApp, FX_APP_PAGE), FX_APP_EDIT); }
int AppTab(HWND hApp) { return (int)SendMessageW(GetDlgItem(hApp, FX_APP_TAB), TCM_GETCURSEL, 0, 0); }
DWORD AppCaret(HWND hApp) {
  DWORD dwStart = 0;
  SendMessageW(AppEdit(hApp), EM_GETSEL, (WPARAM)&dwStart, 0);
  return dwStart;
}

// The user picks a tab, taps the edit and moves the caret there with End and Left.
void SetAppStateAsUser(HWND hApp, int nTab, DWORD dwCaret) {
  HWND hEdit = AppEdit(hApp);
  ASSERT_TRUE(DeviceTapTab(GetDlgItem(hApp, FX_APP_TAB), nTab));
  ASSERT_TRUE(DeviceTap(hEdit, 2, 2));
  ASSERT_TRUE(DevicePressKey(VK_END));
  for (DWORD i = (DWORD)GetWindowTextLengthW(hEdit); i > dwCaret; --i) ASSERT_TRUE(DevicePressKey(VK_LEFT));
  ASSERT_EQ(AppTab(hApp), nTab);
  ASSERT_EQ(AppCaret(hApp), dwCaret);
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
TEST_F(AgentTest, SavedBookmarkRestoresTheProgramClosedOrLeftElsewhere) {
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
    ASSERT_TRUE(WaitFor([&] { return (hDlg = FindWindowW(u"#32770", kSaveCaption)) != NULL; }))
        << (DeviceMessageBoxes().empty() ? "" : Narrow(DeviceMessageBoxes()[0].text));
    WCHAR szText[128] = {0};
    GetDlgItemTextW(hDlg, IDC_APPNAME, szText, 128);
    EXPECT_EQ(Narrow(szText), "FxApp App");
    GetDlgItemTextW(hDlg, IDC_BOOKMARKNAME, szText, 128);
    EXPECT_EQ(Narrow(szText), "Fixture app");
    std::u16string name(c.pszName, c.pszName + strlen(c.pszName));
    ASSERT_TRUE(DeviceType(name.c_str()));
    ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDOK)));
    ASSERT_TRUE(WaitWorkerIdle());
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
    ASSERT_TRUE(WaitWorkerIdle());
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

TEST_F(AgentTest, ShiftChoiceDeletesABookmarkAfterTheQuestion) {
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
  ASSERT_TRUE(WaitFor([&] { return (hDlg = FindWindowW(u"#32770", kSaveCaption)) != NULL; }));
  ASSERT_EQ(DeviceMessageBoxes().size(), 1u);
  EXPECT_EQ(Narrow(DeviceMessageBoxes()[0].text).rfind("Lists - there are unknown dialog boxes or windows!", 0), 0u);
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDCANCEL)));
  ASSERT_TRUE(WaitWorkerIdle());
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
  ASSERT_TRUE(WaitFor([&] { return (hDlg = FindWindowW(u"#32770", kSaveCaption)) != NULL; }));
  WCHAR szText[128] = {0};
  GetDlgItemTextW(hDlg, IDC_APPNAME, szText, 128);
  EXPECT_EQ(Narrow(szText), "fxtab App");
  EXPECT_EQ(DeviceMessageBoxes().size(), 1u);
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDCANCEL)));
  ASSERT_TRUE(WaitWorkerIdle());

  ASSERT_TRUE(WriteDeviceFile(Dev("tabs.amx"), DbBytes(kTabs)));
  DeviceClearUiRecords();
  Choose({u"&Update database"});
  EXPECT_TRUE(AgentRunning());
  EXPECT_TRUE(DeviceMessageBoxes().empty());
  // The old bookmark is still offered although its file is gone.
  ASSERT_EQ(DeviceMenus().size(), 1u);
  EXPECT_NE(Flatten(DeviceMenus()[0].items).find("|L:1|"), std::string::npos) << Flatten(DeviceMenus()[0].items);

  Choose({u"&Save BookMark"});
  ASSERT_TRUE(WaitFor([&] { return (hDlg = FindWindowW(u"#32770", kSaveCaption)) != NULL; }));
  EXPECT_TRUE(DeviceMessageBoxes().empty()) << Narrow(DeviceMessageBoxes()[0].text);
  GetDlgItemTextW(hDlg, IDC_APPNAME, szText, 128);
  EXPECT_EQ(Narrow(szText), "Tabs App");
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDOK)));
  ASSERT_TRUE(WaitWorkerIdle());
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
  ASSERT_TRUE(WaitWorkerIdle());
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
  Node* b = AddBookmark(pRoot, u"FxApp Slow", u"S", 3, TRUE);
  Node* m = NodeCreateExtended(u"FxApp");
  NodeAppendChild(b, m, FALSE);
  m->pValues = (LONG*)HeapAlloc(GetProcessHeap(), 0, 2 * sizeof(LONG));
  m->pValues[0] = 1;
  m->pValues[1] = 2;
  Node* sb = NodeCreateExtended(u"ScrollBar");
  sb->nOrdinal = 2;
  sb->fHasValue = TRUE;
  NodeAppendChild(m, sb, FALSE);
  Node* p = NodeCreateExtended(u"#32770");
  p->nOrdinal = 1;
  NodeAppendChild(m, p, FALSE);
  Node* e = NodeCreateExtended(u"Edit");
  e->fHasValue = TRUE;
  e->lValue = 4;
  NodeAppendChild(p, e, FALSE);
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
      if (!g_fWorkerBusy) return false;
      if (c.nWait == WAIT_APPLICATION) return true;
      HWND hwnd = FindWindowW(FX_APP_CLASS, NULL);
      if (!hwnd) return false;
      hApp = hwnd;
      return c.nWait == WAIT_CONTROL ? AppTab(hwnd) == 2 : !IsWindowVisible(hwnd);
    }));
    DeviceSettle(200);
    ASSERT_TRUE(g_fWorkerBusy);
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
      ASSERT_TRUE(g_fWorkerBusy);
      ASSERT_TRUE(DeviceMessageBoxes().empty());
      if (c.nWhat == EXIT_DURING_THE_PAUSE) Choose({u"E&xit"});
      if (c.nWhat == SECOND_TAP_DURING_THE_PAUSE) Choose({});
      if (c.nWhat == TARGET_CLOSED_DURING_THE_PAUSE) {
        PostMessageW(hMain, WM_CLOSE, 0, 0);
        ASSERT_TRUE(WaitFor([] { return CountWindows(FX_MAIN_CLASS) == 0; }));
      }
      // All of it within the pause: nothing captured yet.
      ASSERT_TRUE(g_fWorkerBusy);
      ASSERT_TRUE(DeviceMessageBoxes().empty()) << Messages();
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
        })) << Messages();
        EXPECT_TRUE(DeviceMessageBoxes().empty()) << Narrow(DeviceMessageBoxes()[0].text);
        EXPECT_EQ(WaitAgentExit(), 0);
        CloseHandle(m_hAgent);
        m_hAgent = nullptr;
      } else {
        DeviceQueueMessageBoxAnswer(IDOK);  // the user dismisses the error
        ASSERT_TRUE(WaitFor([&] {
          fDialog = fDialog || FindWindowW(u"#32770", kSaveCaption) != NULL;
          return g_fWorkerBusy == 0;
        })) << Messages();
        std::vector<DeviceMessageBoxRecord> boxes = DeviceMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(Narrow(boxes[0].text),
                  "Error in bookmark saving. Please contact the vendor to update your Ostrel database.");
      }
      EXPECT_FALSE(fDialog);
    } else {
      // The program the user worked in is captured: a described one, so no message at all.
      HWND hDlg = WaitSaveDialog();
      ASSERT_NE(hDlg, nullptr) << Messages();
      EXPECT_TRUE(DeviceMessageBoxes().empty()) << Messages();
      WCHAR szText[128] = {0};
      GetDlgItemTextW(hDlg, IDC_APPNAME, szText, 128);
      EXPECT_EQ(Narrow(szText), "FxMain App");
      GetDlgItemTextW(hDlg, IDC_BOOKMARKNAME, szText, 128);
      EXPECT_EQ(Narrow(szText), "Fixture main");
      ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDCANCEL)));
      ASSERT_TRUE(WaitWorkerIdle());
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
    ASSERT_TRUE(WaitWorkerIdle());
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

// ---- Bookmarks that come back after a restart ----------------------------------------------------

struct EmptiedNameCase {
  bool fRoot;            // "&Add to the root of menu" ticked
  const char* pszItem;  // the menu item it gets, before and after the restart
};

// A bookmark whose proposed name the user emptied is labelled by its chain of names, and comes
// back after a restart at the same place in the menu with the same label.
TEST_F(AgentTest, BookmarkWithAnEmptiedNameKeepsItsPlaceAndLabelAfterARestart) {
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
    ASSERT_TRUE(WaitWorkerIdle());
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
TEST_F(AgentTest, BookmarksConfirmedBeforeASaveSurviveAFaultAtEachFileOperationOfIt) {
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
  ASSERT_TRUE(WaitWorkerIdle());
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
        ASSERT_TRUE(WaitWorkerIdle());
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
      ASSERT_TRUE(WaitWorkerIdle());
      ASSERT_EQ(ExitAgent(), 0);
      StartAgent();
      items = BookmarkItems();
      EXPECT_TRUE(has(items, "A") && has(items, "B") && has(items, "Next")) << ::testing::PrintToString(items);
      ASSERT_EQ(ExitAgent(), 0);
    }
  }
}

// ---- Long names and help -------------------------------------------------------------------------

TEST_F(AgentTest, TypedBookmarkNameIsCutTo99Characters) {
  WriteDatabase(true);
  StartAgent();
  ASSERT_NE(ShowProgram(FX_TAB_PATH, FX_TAB_CLASS), nullptr);
  DeviceQueueMessageBoxAnswer(IDOK);
  Choose({u"&Save BookMark"});
  HWND hDlg = NULL;
  ASSERT_TRUE(WaitFor([&] { return (hDlg = FindWindowW(u"#32770", kSaveCaption)) != NULL; }));
  std::u16string typed;
  for (int i = 0; i < 150; ++i) typed += (char16_t)('a' + i % 26);
  ASSERT_TRUE(DeviceType(typed.c_str()));
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDOK)));
  ASSERT_TRUE(WaitWorkerIdle());
  Node* pRoot = LoadTree(m_bookmarksPath.c_str(), u"R", NULL, TRUE);
  ASSERT_NE(pRoot, nullptr);
  ASSERT_NE(pRoot->pChild, nullptr);
  EXPECT_EQ(Narrow(pRoot->pChild->pszDisplayName), Narrow(typed.substr(0, 99)));
  NodeFree(pRoot);
}

TEST_F(AgentTest, HelpShowsTheHelpFileInTheViewer) {
  WriteDatabase(true);
  StartAgent();
  Choose({u"&Help"});
  HWND hHelp = NULL;
  ASSERT_TRUE(WaitFor([&] { return (hHelp = FindWindowW(PEGHELP_CLASS, NULL)) != NULL; }));
  ASSERT_TRUE(WaitFor([&] { return GetWindowTextLengthW(GetDlgItem(hHelp, 100)) > 0; }));
  std::vector<WCHAR> text(8192);
  GetWindowTextW(GetDlgItem(hHelp, 100), text.data(), (int)text.size());
  std::string help = Narrow(text.data());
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
