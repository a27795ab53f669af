// The fixture of the agent's end-to-end tests: ostrel.exe runs on the emulated device from the
// program table with a small test database beside it, and the tests act as the user does: tap the
// tray icon, choose menu items by their text and wait for the worker (the agent's user helpers,
// agent_user.h), hold Shift, type a bookmark's name, tap dialog buttons and answer message boxes.
// A small "taskbar" program stands in for the shell: tapping the tray makes it the foreground
// window, as tapping the real taskbar does.
#ifndef TESTS_AGENT_AGENT_FIXTURE_H
#define TESTS_AGENT_AGENT_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "agent.h"
#include "agent_install.h"
#include "agent_user.h"
#include "bookmarks.h"
#include "database.h"
#include "device_fixture.h"
#include "fixtures.h"
#include "hook.h"
#include "screen_text.h"

extern const WCHAR kDir[];           // the agent's folder on the device
extern const WCHAR kTaskbarPath[];   // the shell's stand-in
extern const WCHAR kTaskbarClass[];
extern const WCHAR kSaveCaption[];   // the naming dialog's caption
extern const UINT kErrorFlags;       // the flags of the agent's error messages
// The applications database: "FxMain App" describes every window of fxmain.exe (started or found
// with WM_CALL); "Lists" starts fxlist.exe but describes a window class that fxlist never shows.
// "FxApp App" describes fxapp.exe: WM_CALL finds or starts it, and its main window's script
// writes the tab back from the value it collected when the bookmark was saved; the edit sits on
// the tab page. "FxApp Slow" starts the same program with a delay of 8 s before its main window
// comes up, and knows a scroll bar (not required) that the program never makes.
extern const char kApplications[];
extern const char kTemplates[];

// The device path of a file in the agent's folder.
std::u16string Dev(const char* pszName);
// The text as a stored database file: UTF-16LE, CR LF line ends, scrambled.
std::vector<BYTE> DbBytes(const std::string& text);
bool WriteDeviceFile(const std::u16string& path, const std::vector<BYTE>& bytes);
std::vector<BYTE> ReadDeviceFile(const std::u16string& path);
// A menu as one line: "text:id" items, "-" separators, "~" after greyed items, submenus in ().
std::string Flatten(const std::vector<DeviceMenuItem>& items);
// The bookmarks of a tree written by the agent: "name/display/ordinal/menuroot/text" each.
std::string DescribeBookmarks(const std::u16string& path);
// A bookmark top node for a test bookmarks file.
Node* AddBookmark(Node* pRoot, LPCWSTR pszName, LPCWSTR pszDisplay, LONG nOrdinal, BOOL fMenuRoot,
                  LPCWSTR pszText = NULL);
// The bookmark "S" of "FxApp Slow" (a menu root item): FxApp with the tab collected (2), its tab
// page's edit with the caret after "the " (4); with fScrollBar also a scroll bar before the page
// that the program never makes, where a restore stops when it cannot wait any longer.
void AddFxAppSlowBookmark(Node* pRoot, bool fScrollBar);
// The shell's stand-in: one visible window that tapping the tray brings to the front.
int WINAPI TaskbarMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int);
// Polls a condition, letting the device settle between looks; bounded.
bool WaitFor(const std::function<bool()>& fnDone);

// The naming dialog once it is ready, or NULL: a dialog is found before its controls are made and
// filled by WM_INITDIALOG, so after it appears the device settles (the worker waits in the
// dialog's loop then).
HWND WaitForSaveDialog();

// fxapp's controls as the user sees them: the selected tab and the caret.
HWND AppEdit(HWND hApp);
int AppTab(HWND hApp);
DWORD AppCaret(HWND hApp);
// The user picks a tab, taps the edit and moves the caret there with End and Left.
void SetAppStateAsUser(HWND hApp, int nTab, DWORD dwCaret);

class AgentTest : public DeviceTest {
 protected:
  const DeviceProgram* Programs(int* pcPrograms) override { return FixturePrograms(pcPrograms); }

  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(InstallAgentAndStartTaskbar());
    m_bookmarksPath = Dev("BookMark.bmx");
  }

  // What every boot of the test device holds: the agent installed and the taskbar running.
  void InstallAgentAndStartTaskbar() {
    ASSERT_TRUE(AgentInstall());
    ASSERT_TRUE(DeviceAddProgram(kTaskbarPath, TaskbarMain));
    HANDLE h = DeviceRunProgram(kTaskbarPath, NULL, NULL);
    ASSERT_NE(h, nullptr);
    CloseHandle(h);
    ASSERT_TRUE(WaitFor([&] { return (m_hTaskbar = FindWindowW(kTaskbarClass, NULL)) != NULL; }));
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

  // A tap on the tray icon with a menu choice queued, as the agent's user does (the taskbar comes
  // to the front first).
  void Choose(const std::vector<std::u16string>& path) { ASSERT_TRUE(AgentUserChoose(path)); }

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
    DeviceShutdown();
    int n = 0;
    const DeviceProgram* p = Programs(&n);
    ASSERT_TRUE(DeviceBoot(m_folder.c_str(), p, n, TimeScale())) << DeviceLastError();
    ASSERT_NO_FATAL_FAILURE(InstallAgentAndStartTaskbar());
  }

  // The naming dialog once it is up and settled, or NULL.
  HWND WaitSaveDialog() { return WaitForSaveDialog(); }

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

#endif
