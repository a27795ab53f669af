// Tests of the program, window and text statements (starting, calling, activating, focus,
// visibility, texts), the closing of node windows, and the system-state statements (Active
// Desktop record through the registry, registry lists and the recent-documents folder).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "interp.h"
#include "interp_fixture.h"

namespace {

class ProgramTest : public ScriptDeviceTest {
 protected:
  void TearDown() override {
    NodeFree(m_pRoot);
    NodeFree(m_pBm);
    ScriptDeviceTest::TearDown();
  }
  // Runs one statement line on the root (the application node) in the phase given.
  int Exec(const std::string& line, int nPhase = PHASE_RESTORE, Node* pNode = nullptr) {
    std::u16string text = Widen(line);
    m_pLast = StatementParse(&text[0]);
    EXPECT_NE(m_pLast, nullptr) << line;
    if (!m_pLast) return -99;
    m_pLast->nPhase = nPhase;
    m_pRoot->pScript = StatementAppend(m_pRoot->pScript, m_pLast);
    return StatementExec(m_pLast, pNode ? pNode : m_pRoot, m_pRoot, m_pBm, nPhase);
  }
  LONG_PTR Result() const { return m_pLast->lResult; }
  int CountWindows(LPCWSTR pszClass) {
    HWND ahwnd[256];
    int n = DeviceListWindows(ahwnd, 256), nFound = 0;
    for (int i = 0; i < n && i < 256; i++) {
      WCHAR sz[64];
      if (GetClassNameW(ahwnd[i], sz, 64) && wcscmp(sz, pszClass) == 0) nFound++;
    }
    return nFound;
  }
  Node* m_pRoot = AddNode(nullptr, "app");
  Node* m_pBm = AddNode(nullptr, "bm");
  Statement* m_pLast = nullptr;
};

TEST_F(ProgramTest, ExecuteWithTimeOut) {
  struct Case {
    const char* pszLine;
    LONG_PTR lResult;      // 1: the process ended within the time-out
    const char* pszBound;  // class of the window the root is bound to afterwards ("" none)
  };
  static const Case kCases[] = {
      {"WM_EXECUTE; 5000; \"\\Windows\\scquick.exe\"; null", 1, ""},
      {"WM_EXECUTE; 300; \"\\Windows\\scview.exe\"; null", 0, "ScView"},
      {"WM_EXECUTE; 300; \"\\Windows\\nothere.exe\"; null", 0, ""},  // not started: unchanged
      {"WM_EXECUTE; 300; \"\"; null", 0, ""},                       // nothing to start
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszLine);
    m_pRoot->hwnd = nullptr;
    m_pRoot->dwProcessId = 0;
    EXPECT_EQ(Exec(c.pszLine), 1);
    EXPECT_EQ(Result(), c.lResult);
    EXPECT_EQ(g_fScriptError, 0);
    if (c.pszBound[0]) {
      ASSERT_NE(m_pRoot->hwnd, nullptr);
      WCHAR sz[64];
      GetClassNameW(m_pRoot->hwnd, sz, 64);
      EXPECT_EQ(Narrow(sz), c.pszBound);
      DWORD dwProcessId = 0;
      GetWindowThreadProcessId(m_pRoot->hwnd, &dwProcessId);
      EXPECT_EQ(m_pRoot->dwProcessId, dwProcessId);
    } else if (c.lResult == 0) {
      EXPECT_EQ(m_pRoot->hwnd, nullptr);
    }
  }
}

// A document is opened with the program that the registry associates with its extension.
TEST_F(ProgramTest, ExecuteOpensDocumentThroughAssociation) {
  HKEY hKey;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u".scd", 0, nullptr, 0, 0, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  static const WCHAR szClass[] = u"scdfile";
  RegSetValueExW(hKey, nullptr, 0, REG_SZ, (const BYTE*)szClass, sizeof(szClass));
  RegCloseKey(hKey);
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"scdfile\\Shell\\Open\\Command", 0, nullptr, 0, 0,
                            nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  static const WCHAR szCommand[] = u"\\Windows\\scview.exe %1";
  RegSetValueExW(hKey, nullptr, 0, REG_SZ, (const BYTE*)szCommand, sizeof(szCommand));
  RegCloseKey(hKey);
  EXPECT_EQ(Exec("WM_EXECUTE; 300; \"\"; \"\\My Documents\\a.scd\""), 1);
  EXPECT_EQ(Result(), 0);
  EXPECT_NE(Narrow(g_szScViewCommand).find("\\My Documents\\a.scd"), std::string::npos)
      << Narrow(g_szScViewCommand);
  EXPECT_EQ(m_pRoot->hwnd, FindWindowW(SC_VIEW_CLASS, nullptr));
}

// A start that the shell reports without a process handle is still a start: nothing can be
// waited on, so the time-out (or the poll for the class) passes as pauses, and the root is bound
// to the program in front and to its process. Whether the program ended cannot be known, so a
// window of the class that was open before is no error.
TEST_F(ProgramTest, StartWithoutProcessHandleIsFollowed) {
  struct Case {
    const char* pszWhat;
    bool fClassNode;
    bool fWindowBefore;
  };
  static const Case kCases[] = {
      {"time-out", false, false},
      {"poll for the class", true, false},
      {"a window of the class open before", true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    HWND hwndBefore = nullptr;
    if (c.fWindowBefore) {
      hwndBefore = ScStart(SC_VIEW_PATH, SC_VIEW_CLASS, nullptr);
      ASSERT_NE(hwndBefore, nullptr);
    }
    Node* pClass = c.fClassNode ? AddNode(nullptr, "ScView") : nullptr;
    m_pRoot->hwnd = nullptr;
    m_pRoot->dwProcessId = 0;
    std::u16string line = u"WM_EXECUTE; 300; \"\"; \"\\My Documents\\a.scd\"";
    Statement* s = StatementParse(&line[0]);
    ASSERT_NE(s, nullptr);
    ScriptContext ctx;
    memset(&ctx, 0, sizeof(ctx));
    ctx.pStatement = s;
    ctx.pNode = m_pRoot;
    ctx.pRoot = m_pRoot;
    ctx.pBookmark = m_pBm;
    ctx.nPhase = PHASE_RESTORE;
    ctx.nStatus = 1;
    g_fScriptError = 0;
    DWORD pid = 0;
    HANDLE hStarted = DeviceRunProgram(SC_VIEW_PATH, u"a.scd", &pid);
    ASSERT_NE(hStarted, nullptr);
    CloseHandle(hStarted);  // the agent never sees it
    FollowProgramStart(&ctx, nullptr, 300, pClass, hwndBefore);
    EXPECT_EQ(g_fScriptError, 0);
    EXPECT_EQ(s->lResult, 0);
    EXPECT_EQ(m_pRoot->dwProcessId, pid);
    ASSERT_NE(m_pRoot->hwnd, nullptr);
    DWORD dwBoundPid = 0;
    GetWindowThreadProcessId(m_pRoot->hwnd, &dwBoundPid);
    EXPECT_EQ(dwBoundPid, pid);
    StatementFreeList(s);
    NodeFree(pClass);
    // Every viewer goes before the next case.
    for (HWND h; (h = FindWindowW(SC_VIEW_CLASS, nullptr)) != nullptr;) {
      PostMessageW(h, WM_CLOSE, 0, 0);
      for (int i = 0; i < 50 && IsWindow(h); i++) DeviceSettle(20);
      ASSERT_FALSE(IsWindow(h));
    }
  }
}

// "WM_CALL" on a running program brings it to the front without starting it again; with a class
// node "WM_EXECUTE" polls until the program's window is in front.
TEST_F(ProgramTest, CallOnRunningProgramAndExecuteWithClass) {
  AddNode(m_pRoot, "ScMain", 0);
  EXPECT_EQ(Exec("WM_EXECUTE; %P(1); \"\\Windows\\scmain.exe\"; null"), 1);
  HWND hwndMain = FindWindowW(SC_MAIN_CLASS, nullptr);
  ASSERT_NE(hwndMain, nullptr);
  EXPECT_EQ(m_pRoot->hwnd, hwndMain);
  EXPECT_EQ(Result(), 0);
  EXPECT_EQ(g_fScriptError, 0);
  DWORD dwProcessId = 0;
  GetWindowThreadProcessId(hwndMain, &dwProcessId);
  HWND hwndView = ScStart(SC_VIEW_PATH, SC_VIEW_CLASS, nullptr);
  ASSERT_NE(hwndView, nullptr);
  ASSERT_EQ(GetForegroundWindow(), hwndView);
  m_pRoot->hwnd = nullptr;
  m_pRoot->dwProcessId = 0;
  EXPECT_EQ(Exec("WM_CALL; %P(1); \"\\Windows\\scmain.exe\"; null"), 1);
  EXPECT_EQ(Result(), 1);
  EXPECT_EQ(m_pRoot->hwnd, hwndMain);
  EXPECT_EQ(m_pRoot->dwProcessId, dwProcessId);
  EXPECT_EQ(GetForegroundWindow(), hwndMain);
  EXPECT_EQ(CountWindows(SC_MAIN_CLASS), 1);
  // "WM_EXECUTE" starts it again; the new program does not end while a window of the class was
  // open before: the error flag is set.
  EXPECT_EQ(Exec("WM_EXECUTE; %P(1); \"\\Windows\\scmain.exe\"; null"), 0);
  EXPECT_EQ(g_fScriptError, 1);
  EXPECT_EQ(CountWindows(SC_MAIN_CLASS), 2);
}

TEST_F(ProgramTest, EraseAndNullString) {
  struct Case {
    const char* pszLine;
    int nStatus;
    const char* pszText;
  };
  static const Case kCases[] = {
      {"WM_ERASE_STRING; \"report.txt\"; \".\"; 1", 1, "report"},
      {"WM_ERASE_STRING; \"report.txt\"; \".\"; 2", 1, "txt"},
      {"WM_ERASE_STRING; \"report.txt\"; \".\"; 0", 1, "report.txt"},
      {"WM_ERASE_STRING; \"report.txt\"; \"#\"; 1", 1, "report.txt"},
      {"WM_ERASE_STRING; \"a-b.c\"; \".-\"; 2", 1, "b.c"},
      {"WM_ERASE_STRING; \".txt\"; \".\"; 1", 0, ""},
      {"WM_ERASE_STRING; 0; \".\"; 1", 0, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszLine);
    EXPECT_EQ(Exec(c.pszLine, PHASE_CAPTURE), c.nStatus);
    if (c.nStatus) {
      EXPECT_EQ(TextAt(Result()), c.pszText);
    }
  }
  NodeSetText(m_pBm, u"gone");
  EXPECT_EQ(Exec("WM_NULL_STRING; %T; null; null"), 1);
  EXPECT_EQ(Result(), (LONG_PTR)m_pBm->pszText);
  EXPECT_EQ(TextAt((LONG_PTR)m_pBm->pszText), "");
  EXPECT_EQ(Exec("WM_NULL_STRING; 0; null; null"), 1);
}

TEST_F(ProgramTest, WindowsAndFocus) {
  DWORD pid = 0;
  HWND hwndMain = ScStart(SC_MAIN_PATH, SC_MAIN_CLASS, &pid);
  ASSERT_NE(hwndMain, nullptr);
  HWND hwndEdit = GetDlgItem(hwndMain, SC_EDIT_ID);
  Node* pMain = AddNode(m_pRoot, "ScMain", 0, hwndMain);
  Node* pEdit = AddNode(pMain, "Edit", 0, hwndEdit);
  pEdit->nCtrlId = SC_EDIT_ID;
  Node* pButton = AddNode(pMain, "Button", 1, GetDlgItem(hwndMain, SC_BUTTON_ID));
  AddNode(pMain, "Gone", 2);
  // Visibility: bound and visible, unbound (0 and no failure), hidden. No root refresh here.
  Node* pRoot = m_pRoot;
  m_pRoot = AddNode(nullptr, "none");
  EXPECT_EQ(Exec("WM_VISIBLE; %P(1); null; null", PHASE_RESTORE, pMain), 1);
  EXPECT_EQ(Result(), 1);
  EXPECT_EQ(Exec("WM_VISIBLE; %P(3); null; null", PHASE_RESTORE, pMain), 1);
  EXPECT_EQ(Result(), 0);
  ShowWindow(hwndEdit, SW_HIDE);
  DeviceSettle(100);
  EXPECT_EQ(Exec("WM_VISIBLE; %P(1); null; null", PHASE_RESTORE, pMain), 1);
  EXPECT_EQ(Result(), 0);
  ShowWindow(hwndEdit, SW_SHOW);
  // Activation enables a disabled window.
  EnableWindow(hwndMain, FALSE);
  EXPECT_EQ(Exec("WM_MYACTIVATE; %P; null; null", PHASE_RESTORE, pMain), 1);
  EXPECT_TRUE(IsWindowEnabled(hwndMain));
  EXPECT_EQ(GetForegroundWindow(), hwndMain);
  // Focus: by window; refused for a node without identifier; by identifier and class.
  EXPECT_EQ(Exec("WM_MYSETFOCUS; %P(2); 0; null", PHASE_RESTORE, pMain), 1);
  EXPECT_EQ(GetRemoteFocus(hwndMain), pButton->hwnd);
  EXPECT_EQ(Exec("WM_MYSETFOCUS; %P(2); 1; null", PHASE_RESTORE, pMain), 1);  // nCtrlId 0
  EXPECT_EQ(Exec("WM_MYSETFOCUS; %P(1); 1; null", PHASE_RESTORE, pMain), 1);
  EXPECT_EQ(GetRemoteFocus(hwndMain), hwndEdit);
  SetRemoteFocus(pButton->hwnd);
  EXPECT_EQ(Exec("WM_SETFOCUSBYIDANDCLASS; null; \"Edit\"; 10", PHASE_RESTORE, pMain), 1);
  EXPECT_EQ(GetRemoteFocus(hwndMain), hwndEdit);
  EXPECT_EQ(g_fScriptError, 0);
  EXPECT_EQ(Exec("WM_SETFOCUSBYIDANDCLASS; null; \"Button\"; 10", PHASE_RESTORE, pMain), 0);
  EXPECT_EQ(g_fScriptError, 1);
  g_fScriptError = 0;
  EXPECT_EQ(Exec("WM_SETFOCUSBYIDANDCLASS; %P(9); 0; 10", PHASE_CAPTURE, pMain), 0);
  EXPECT_EQ(g_fScriptError, 0);
  NodeFree(m_pRoot);
  m_pRoot = pRoot;
}

TEST_F(ProgramTest, FloatChildIdentifier) {
  Node* pPanel = AddNode(m_pRoot, "Panel", 0, (HWND)10);
  pPanel->nCtrlId = 55;
  Node* pFloat = AddNode(pPanel, "Float", 0, (HWND)11);
  pFloat->fRequired = FALSE;
  EXPECT_EQ(Exec("%1 = WM_GETIDFIRSTVISIBLEFLOATCHILD; null; \"Panel\"; \"Float\""), 1);
  EXPECT_EQ(g_aVariables[0], 55);
  EXPECT_EQ(Exec("WM_GETIDFIRSTVISIBLEFLOATCHILD; null; \"Other\"; \"Float\"", PHASE_CAPTURE), 0);
  pFloat->hwnd = nullptr;  // only bound windows count
  EXPECT_EQ(Exec("WM_GETIDFIRSTVISIBLEFLOATCHILD; null; 0; \"Float\"", PHASE_CAPTURE), 0);
}

// ---- Closing node windows -------------------------------------------------------------------

TEST_F(ProgramTest, CloseFlagsAndCloseWait) {
  struct Case {
    DWORD dwCloseFlags;
    const char* pszName;   // the popup node's name
    const char* pszLine;   // the close statement on the main node
    bool fClosed;
    BYTE fError;
  };
  static const Case kCases[] = {
      {CLOSE_WINDOW, "ScPopup", "WM_CLOSEWINDOW; null; 5; null", true, 0},
      {CLOSE_DIALOG, "ScPopup", "WM_CLOSEWINDOW; null; 5; null", true, 0},  // no dialog: destroyed
      {CLOSE_WINDOW, "ScPopup", "WM_CLOSEWINDOW; null; 5; \"Other\"", false, 0},  // class differs
      {CLOSE_WINDOW, "ScPopup", "WM_CLOSEWINDOW; null; 5; \"scpopup\"", true, 0},
      {0, "ScPopup", "WM_CLOSEWINDOW; null; 5; null", false, 0},  // only flagged nodes
      {CLOSE_WINDOW, "ScPopup", "WM_CLOSEWINDOW; %P(1); 0; null", true, 0},
      {0, "ScPopup", "WM_CLOSEWINDOW; %P(1); 0; null", false, 1},  // waited for, never closed
      {CLOSE_WINDOW, "ScPopup", "WM_CLOSEWINDOW; null; 0; null", false, 1},  // children not visited
      // Without "only flagged" the parent, which has no close flags, is waited for in vain.
      {CLOSE_WINDOW, "ScPopup", "WM_CLOSEWINDOW; null; 1; null", true, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszLine + std::string(" flags ") + std::to_string(c.dwCloseFlags));
    DWORD pid = 0;
    HWND hwndMain = ScStart(SC_MAIN_PATH, SC_MAIN_CLASS, &pid);
    ASSERT_NE(hwndMain, nullptr);
    HWND hwndPopup = FindWindowW(SC_POPUP_CLASS, nullptr);
    ASSERT_NE(hwndPopup, nullptr);
    NodeFree(m_pRoot);
    m_pRoot = AddNode(nullptr, "app", 0, hwndMain);
    m_pRoot->dwProcessId = pid;
    Node* pPopup = AddNode(m_pRoot, c.pszName, 0, hwndPopup);
    pPopup->dwCloseFlags = c.dwCloseFlags;
    g_fScriptError = 0;
    Exec(c.pszLine);
    DeviceSettle(100);
    EXPECT_EQ(!IsWindow(hwndPopup), c.fClosed);
    EXPECT_EQ(g_fScriptError, c.fError);
    // The next case starts from a fresh program.
    PostMessageW(hwndMain, WM_CLOSE, 0, 0);
    for (int i = 0; i < 50 && IsWindow(hwndMain); i++) DeviceSettle(20);
  }
}

// In the restore phase a node with close flags has its window closed before its statements run.
TEST_F(ProgramTest, ScriptRunClosesFlaggedWindowFirst) {
  DWORD pid = 0;
  HWND hwndMain = ScStart(SC_MAIN_PATH, SC_MAIN_CLASS, &pid);
  ASSERT_NE(hwndMain, nullptr);
  HWND hwndPopup = FindWindowW(SC_POPUP_CLASS, nullptr);
  m_pRoot->hwnd = hwndMain;
  m_pRoot->dwProcessId = pid;
  Node* pPopup = AddNode(m_pRoot, "ScPopup", 0, hwndPopup);
  pPopup->dwCloseFlags = CLOSE_WINDOW;
  SetScript(pPopup, {"%1 = WM_VISIBLE; null; null; null"});
  EXPECT_TRUE(ScriptRun(pPopup, nullptr, m_pBm, 0, PHASE_CAPTURE));
  EXPECT_TRUE(IsWindow(hwndPopup));
  pPopup->hwnd = hwndPopup;
  EXPECT_TRUE(ScriptRun(pPopup, m_pRoot, m_pBm, 0, PHASE_RESTORE));
  EXPECT_FALSE(IsWindow(hwndPopup));
  EXPECT_EQ(g_aVariables[0], 0);  // the statement saw the window gone
}

// ---- System state ---------------------------------------------------------------------------------

TEST_F(ProgramTest, RegistryRootNames) {
  struct Case {
    const char16_t* pszName;
    HKEY hExpected;
  };
  static const Case kCases[] = {
      {u"HKLM", HKEY_LOCAL_MACHINE},       {u"hkey_local_machine", HKEY_LOCAL_MACHINE},
      {u"hkcu", HKEY_CURRENT_USER},        {u"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
      {u"HKCR", HKEY_LOCAL_MACHINE},       {nullptr, HKEY_LOCAL_MACHINE},
  };
  for (const Case& c : kCases) EXPECT_EQ(GetRegistryRoot(c.pszName), c.hExpected);
}

static HKEY CreateKey(HKEY hRoot, const std::u16string& key) {
  HKEY hKey = nullptr;
  RegCreateKeyExW(hRoot, key.c_str(), 0, nullptr, 0, 0, nullptr, &hKey, nullptr);
  return hKey;
}
static void SetDword(HKEY hKey, const char16_t* pszName, DWORD dw) {
  RegSetValueExW(hKey, pszName, 0, REG_DWORD, (const BYTE*)&dw, sizeof(dw));
}
static void SetText(HKEY hKey, const char16_t* pszName, const std::u16string& s) {
  RegSetValueExW(hKey, pszName, 0, REG_SZ, (const BYTE*)s.c_str(), (DWORD)(2 * s.size() + 2));
}
static DWORD GetDword(HKEY hRoot, const std::u16string& key, const char16_t* pszName) {
  HKEY hKey;
  DWORD dw = 0xDEAD, cb = 4;
  if (RegOpenKeyExW(hRoot, key.c_str(), 0, 0, &hKey) != ERROR_SUCCESS) return 0xBAD;
  RegQueryValueExW(hKey, pszName, nullptr, nullptr, (LPBYTE)&dw, &cb);
  RegCloseKey(hKey);
  return dw;
}
static std::string GetText(HKEY hRoot, const std::u16string& key, const char16_t* pszName) {
  HKEY hKey;
  WCHAR sz[300] = {0};
  DWORD cb = sizeof(sz) - 2;
  if (RegOpenKeyExW(hRoot, key.c_str(), 0, 0, &hKey) != ERROR_SUCCESS) return "(no key)";
  RegQueryValueExW(hKey, pszName, nullptr, nullptr, (LPBYTE)sz, &cb);
  RegCloseKey(hKey);
  return Narrow(sz);
}

static const std::u16string kDesk = u"Software\\Microsoft\\Active Desktop";

TEST_F(ProgramTest, ActiveDesktopRecordWithoutItems) {
  HKEY hKey = CreateKey(HKEY_LOCAL_MACHINE, kDesk);
  SetDword(hKey, u"DesktopEnabled", 1);
  SetDword(hKey, u"WndHeight1", 100);
  RegCloseKey(hKey);
  EXPECT_EQ(Exec("WM_SAVE_ACTIVEDESKTOP; null; null; null; IN", PHASE_CAPTURE), 1);
  ASSERT_NE(m_pBm->pValues, nullptr);
  ASSERT_EQ(m_pBm->pValues[0], 6);
  std::vector<BYTE> record((BYTE*)(m_pBm->pValues + 1), (BYTE*)(m_pBm->pValues + 1) + 22);
  std::vector<BYTE> expected(22, 0);
  expected[0] = 1;
  expected[1] = 100;
  EXPECT_EQ(record, expected);
}

TEST_F(ProgramTest, ActiveDesktopRoundTrip) {
  HKEY hKey = CreateKey(HKEY_LOCAL_MACHINE, kDesk);
  SetDword(hKey, u"DesktopEnabled", 1);
  SetDword(hKey, u"WndHeight3", 300);
  RegCloseKey(hKey);
  HKEY h1 = CreateKey(HKEY_LOCAL_MACHINE, kDesk + u"\\Item1");
  SetDword(h1, u"OnDesktop", 1);
  SetText(h1, u"URL", u"http://a");
  SetText(h1, u"Title", u"A");
  RegCloseKey(h1);
  HKEY h2 = CreateKey(HKEY_LOCAL_MACHINE, kDesk + u"\\Item2");
  SetText(h2, u"URL", std::u16string(200, u'u'));  // cut to 127 characters
  SetText(h2, u"Title", u"B");
  RegCloseKey(h2);
  EXPECT_EQ(Exec("WM_SAVE_ACTIVEDESKTOP; null; null; null; IN", PHASE_CAPTURE), 1);
  ASSERT_NE(m_pBm->pValues, nullptr);
  // The whole record, byte for byte: the header, then each item as its name, OnDesktop, URL and
  // Title, every text with its one-byte length and little-endian characters.
  std::vector<BYTE> expected = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0x2C, 0x01, 0, 0,
                                0, 0, 0, 0, 0, 0, 0, 0, 2};
  auto Text = [&expected](const std::u16string& text) {
    expected.push_back((BYTE)text.size());
    for (char16_t ch : text) {
      expected.push_back((BYTE)ch);
      expected.push_back((BYTE)(ch >> 8));
    }
  };
  Text(u"Item1");
  expected.push_back(1);
  Text(u"http://a");
  Text(u"A");
  Text(u"Item2");
  expected.push_back(0);
  Text(std::u16string(127, u'u'));
  Text(u"B");
  ASSERT_EQ(m_pBm->pValues[0], (LONG)((expected.size() + 3) / 4));
  std::vector<BYTE> record((BYTE*)(m_pBm->pValues + 1),
                           (BYTE*)(m_pBm->pValues + 1) + expected.size());
  EXPECT_EQ(record, expected);
  // The device changes; Item1 goes away.
  hKey = CreateKey(HKEY_LOCAL_MACHINE, kDesk);
  SetDword(hKey, u"DesktopEnabled", 0);
  SetDword(hKey, u"WndHeight3", 5);
  RegCloseKey(hKey);
  h2 = CreateKey(HKEY_LOCAL_MACHINE, kDesk + u"\\Item2");
  SetText(h2, u"Title", u"zz");
  SetDword(h2, u"OnDesktop", 1);
  RegCloseKey(h2);
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, (kDesk + u"\\Item1").c_str());
  EXPECT_EQ(Exec("WM_RESTORE_ACTIVEDESKTOP; null; null; null"), 1);
  EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, kDesk, u"DesktopEnabled"), 1u);
  EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, kDesk, u"WndHeight3"), 300u);
  EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, kDesk, u"WndHeight1"), 0u);
  EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, kDesk + u"\\Item1", u"URL"), "(no key)");  // not created
  EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, kDesk + u"\\Item2", u"Title"), "B");
  EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, kDesk + u"\\Item2", u"OnDesktop"), 0u);
  EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, kDesk + u"\\Item2", u"URL"), std::string(127, 'u'));
}

// A subkey name of 10 or more characters ends the enumeration; items that would overflow the
// 1000-byte record are left out; a record cut short is read only as far as it goes.
TEST_F(ProgramTest, ActiveDesktopLimits) {
  RegCloseKey(CreateKey(HKEY_LOCAL_MACHINE, kDesk + u"\\Item1"));
  RegCloseKey(CreateKey(HKEY_LOCAL_MACHINE, kDesk + u"\\ItemLongName"));
  RegCloseKey(CreateKey(HKEY_LOCAL_MACHINE, kDesk + u"\\ItemZ"));
  SaveActiveDesktop(&m_pBm->pValues);
  ASSERT_NE(m_pBm->pValues, nullptr);
  EXPECT_EQ(((BYTE*)(m_pBm->pValues + 1))[21], 1);
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kDesk.c_str());
  for (int i = 0; i < 6; i++) {
    HKEY h = CreateKey(HKEY_LOCAL_MACHINE, kDesk + u"\\I" + (char16_t)('0' + i));
    SetText(h, u"URL", std::u16string(127, u'x'));
    RegCloseKey(h);
  }
  SaveActiveDesktop(&m_pBm->pValues);
  const BYTE* pb = (const BYTE*)(m_pBm->pValues + 1);
  EXPECT_EQ(pb[21], 3);  // 22 + 3 x 262 bytes fit, a fourth item does not
  EXPECT_LE(m_pBm->pValues[0] * 4, 1000);
  // A record whose W says fewer words than its items need: only the complete part is written.
  HKEY h0 = CreateKey(HKEY_LOCAL_MACHINE, kDesk + u"\\I0");
  SetText(h0, u"URL", u"old");
  RegCloseKey(h0);
  m_pBm->pValues[0] = 10;  // 40 bytes: the header and a part of the first item
  RestoreActiveDesktop(m_pBm->pValues);
  EXPECT_EQ(GetText(HKEY_LOCAL_MACHINE, kDesk + u"\\I0", u"URL"), "old");
}

TEST_F(ProgramTest, MruAndRecentShortcutLookups) {
  HKEY hKey = CreateKey(HKEY_CURRENT_USER, u"Software\\Test\\MRU");
  SetText(hKey, u"a", u"\\My Documents\\report.doc");
  SetText(hKey, u"b", u"\\Old\\reportage.txt");
  SetText(hKey, u"c", u"\\Old\\memo-1.txt");
  SetText(hKey, u"d", u"\\New\\memo-2.txt");
  SetDword(hKey, u"e", 5);
  RegCloseKey(hKey);
  CreateDirectoryW(u"\\Windows", nullptr);
  CreateDirectoryW(u"\\Windows\\Recent", nullptr);
  WCHAR szLink[] = u"\\Windows\\Recent\\notes.lnk";
  WCHAR szTarget[] = u"\"\\My Documents\\notes.txt\"";
  ASSERT_TRUE(SHCreateShortcut(szLink, szTarget));
  HANDLE hFile = CreateFileW(u"\\Windows\\Recent\\plan.txt", GENERIC_WRITE, 0, nullptr,
                             CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
  CloseHandle(hFile);
  struct Case {
    const char* pszLine;
    int nStatus;
    const char* pszText;
  };
  static const Case kCases[] = {
      // The text followed by the extension wins and ends the search.
      {"WM_GETMRUREGISTRYTEXT; \"HKCU\"; \"Software\\Test\\MRU\"; \"report\"", 1,
       "\\My Documents\\report.doc"},
      // Neither followed by the extension: the last value that contains it.
      {"WM_GETMRUREGISTRYTEXT; \"hkcu\"; \"Software\\Test\\MRU\"; \"memo\"", 1, "\\New\\memo-2.txt"},
      // Not in the list: the recent-documents folder, a shortcut's quoted target ...
      {"WM_GETMRUREGISTRYTEXT; \"HKCU\"; \"Software\\Test\\MRU\"; \"notes\"", 1,
       "\\My Documents\\notes.txt"},
      // ... or a file that is no shortcut: its own path.
      {"WM_GETMRUREGISTRYTEXT; \"HKLM\"; \"Software\\Nothing\"; \"plan\"", 1,
       "\\Windows\\Recent\\plan.txt"},
      {"WM_GETMRUREGISTRYTEXT; \"HKCU\"; \"Software\\Test\\MRU\"; \"zzz\"", 0, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszLine);
    EXPECT_EQ(Exec(c.pszLine, PHASE_CAPTURE), c.nStatus);
    if (c.nStatus) {
      EXPECT_EQ(TextAt(Result()), c.pszText);
    }
  }
  // Long values are cut to the output's size.
  WCHAR szOut[8];
  EXPECT_TRUE(FindMruText(HKEY_CURRENT_USER, u"Software\\Test\\MRU", u"report", szOut, 8));
  EXPECT_EQ(Narrow(szOut), "\\My Doc");
}

// The search ends whatever the key does meanwhile: a value it cannot take (a name longer than
// its buffer) is passed over, and a key deleted while the search has it open ends the search at
// the first failure, instead of trying index after index for ever. Run on a thread of its own,
// so that a search that does not end fails the test after 10 s instead of hanging it.
TEST_F(ProgramTest, MruSearchEndsOnFailures) {
  HKEY hKey = CreateKey(HKEY_CURRENT_USER, u"Software\\Test\\MRU2");
  SetText(hKey, u"a-value-name-longer-than-sixteen", u"\\Old\\report-1.doc");
  SetText(hKey, u"b", u"\\New\\report-2.doc");
  WCHAR szOut[64] = {};
  EXPECT_TRUE(FindMruTextInKey(hKey, u"report", szOut, 64));
  EXPECT_EQ(Narrow(szOut), "\\New\\report-2.doc");

  ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Test\\MRU2"), ERROR_SUCCESS);
  struct Search {
    HKEY hKey;
    WCHAR szOut[64];
    std::atomic<int> nResult{-1};
  };
  auto* pSearch = new Search;  // left to the thread when it never ends
  pSearch->hKey = hKey;
  std::thread([pSearch] {
    pSearch->nResult = FindMruTextInKey(pSearch->hKey, u"report", pSearch->szOut, 64);
  }).detach();
  auto start = std::chrono::steady_clock::now();
  while (pSearch->nResult < 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(pSearch->nResult.load(), FALSE);
  delete pSearch;
  RegCloseKey(hKey);
}

}  // namespace

namespace {

// The capture of the text an HTML view reports to its parent: armed through the hook, ended by
// the view's end of text; the hooks this statement put in place are gone afterwards, and a
// capture that never ends gives up after 10 s without writing later.
TEST_F(ProgramTest, WaitNotifyMessageCapturesTheViewText) {
  DWORD pid = 0;
  HWND hwndParent = ScStart(SC_HTML_PATH, SC_HTMLPARENT_CLASS, &pid);
  ASSERT_NE(hwndParent, nullptr);
  HWND hwndView = GetDlgItem(hwndParent, SC_HTMLVIEW_ID);
  ASSERT_NE(hwndView, nullptr);
  g_aVariables[1] = (LONG_PTR)hwndView;
  struct Case {
    BOOL fFeed;         // the view reports and ends its text
    const char* pszLine;
    int nStatus;
    const char* pszText;
  };
  static const Case kCases[] = {
      {TRUE, "%1 = WM_WAIT_NOTIFY_MESSAGE; %2; 1; null", 1, "page.htm#anchor"},
      {TRUE, "WM_WAIT_NOTIFY_MESSAGE; %2; 0; null", 0, ""},   // the notification is not wanted
      {FALSE, "WM_WAIT_NOTIFY_MESSAGE; %2; 1; null", 0, ""},  // never ends: 10 s, then empty
      {TRUE, "WM_WAIT_NOTIFY_MESSAGE; 0; 1; null", 0, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszLine);
    g_fScHtmlFeed = c.fFeed;
    g_fScriptError = 0;
    EXPECT_EQ(Exec(c.pszLine, PHASE_CAPTURE), c.nStatus);
    if (c.nStatus) {
      EXPECT_EQ(TextAt(Result()), c.pszText);
    }
    EXPECT_FALSE(IsWindowHooked(hwndParent));
    EXPECT_FALSE(IsWindowHooked(hwndView));
    EXPECT_FALSE(g_fNotifyWait);
  }
  EXPECT_EQ(TextAt(g_aVariables[0]), "page.htm#anchor");
  g_fScHtmlFeed = FALSE;
}

}  // namespace

namespace {

// The poll for the class's window after a start is bounded: a program whose window never has
// the class is given up on after 10 s (device time) without an error; the root is bound to the
// window in front.
TEST_F(ProgramTest, ExecutePollIsBounded) {
  AddNode(m_pRoot, "NeverThisClass", 0);
  DWORD dwStart = GetTickCount();
  EXPECT_EQ(Exec("WM_EXECUTE; %P(1); \"\\Windows\\scview.exe\"; null"), 1);
  DWORD dwTook = GetTickCount() - dwStart;
  EXPECT_GE(dwTook, 10000u);
  EXPECT_LT(dwTook, 60000u);
  EXPECT_EQ(Result(), 0);
  EXPECT_EQ(g_fScriptError, 0);
  EXPECT_EQ(m_pRoot->hwnd, FindWindowW(SC_VIEW_CLASS, nullptr));
}

}  // namespace

namespace {

// After a start the shell's "Explore" window gives way to the started program's window, for
// applications whose description has an "Explore" node; others keep the given window.
TEST_F(ProgramTest, ExploreWindowGivesWay) {
  HWND hwndView = ScStart(SC_VIEW_PATH, SC_VIEW_CLASS, nullptr);
  ASSERT_NE(hwndView, nullptr);
  EXPECT_EQ(ResolveExploreWindow(m_pRoot, (HWND)123), (HWND)123);
  WNDCLASSW wc;
  memset(&wc, 0, sizeof(wc));
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"Explore";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND hwndExplore = CreateWindowExW(0, u"Explore", u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                     nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwndExplore, nullptr);
  EXPECT_EQ(ResolveExploreWindow(m_pRoot, hwndExplore), hwndExplore);  // no "Explore" node
  EXPECT_TRUE(IsWindow(hwndExplore));
  AddNode(AddNode(m_pRoot, "Main", 0), "Explore", 0);
  DeviceBringToFront(hwndView);
  EXPECT_EQ(ResolveExploreWindow(m_pRoot, hwndExplore), hwndView);
  EXPECT_FALSE(IsWindow(hwndExplore));
}

}  // namespace
