// Tests that every statement that exchanges messages with another program ends within the
// exchange bound when that program has stopped answering (fxhang.exe), and sets the script error
// flag so that the script ends instead of the agent waiting for ever.
#include <gtest/gtest.h>

#include <string>

#include "device_fixture.h"
#include "fixtures.h"
#include "hook.h"
#include "node.h"
#include "script.h"
#include "winmodel.h"

namespace {

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// One statement run on a thread of its own, so that the test can give up on it.
struct StatementRun {
  Statement* pStatement;
  Node* pNode;
  int nResult;
};

DWORD WINAPI RunStatement(LPVOID pParam) {
  StatementRun* r = (StatementRun*)pParam;
  r->nResult = StatementExec(r->pStatement, r->pNode, nullptr, nullptr, PHASE_RESTORE);
  return 0;
}

// Runs pfn(pParam) on a thread of its own and waits for it for six exchange bounds (device time).
// A run still waiting then counts as hung: the program is let go so that the thread ends. The
// device time the run took goes to *pdwTook; true when it ended within the six bounds.
bool RunWithWatchdog(LPTHREAD_START_ROUTINE pfn, LPVOID pParam, DWORD* pdwTook) {
  DWORD dwStart = GetTickCount();
  HANDLE hThread = CreateThread(nullptr, 0, pfn, pParam, 0, nullptr);
  if (!hThread) return false;
  bool fEnded = WaitForSingleObject(hThread, 6 * HOOK_EXCHANGE_TIMEOUT_MS) == WAIT_OBJECT_0;
  *pdwTook = GetTickCount() - dwStart;
  if (!fEnded) {
    FixtureHangRelease();
    WaitForSingleObject(hThread, INFINITE);
  }
  CloseHandle(hThread);
  return fEnded;
}

class HangTest : public DeviceTest {
 protected:
  const DeviceProgram* Programs(int* pcPrograms) override { return FixturePrograms(pcPrograms); }
  // Ten times slower than the default: a host that is busy elsewhere for a moment does not
  // stretch the device time of a case much beyond its bound.
  double TimeScale() override { return 0.1; }
  void SetUp() override {
    DeviceTest::SetUp();
    g_fScriptError = 0;
    for (LONG_PTR& v : g_aVariables) v = 0;
  }
  void TearDown() override {
    FixtureHangRelease();  // the program answers again and can be ended
    NodeFree(m_pNode);
    UnhookAllWindows();
    DisarmNotifyCapture();
    g_fScriptError = 0;
    for (LONG_PTR& v : g_aVariables) v = 0;
    DeviceTest::TearDown();
  }
  Node* m_pNode = nullptr;
};

// Each statement shape that sends to a window of another program: the program never answers
// (its only thread is blocked), and the statement gives up within the exchange bound (device
// time, with a generous margin), fails and sets the error flag. A statement still running after
// six bounds counts as hung: the program is then let go so that the test can go on.
TEST_F(HangTest, StatementsThatSendToAProgramThatNeverAnswersEnd) {
  struct Case {
    const char* pszLine;  // %1 the program's main window, %2 its list view
    DWORD dwCloseFlags;   // of the statement's node (bound to the main window)
  };
  static const Case kCases[] = {
      {"WM_SETTEXT; %1; null; \"x\"", 0},
      {"WM_GETTEXT; %1; null; null", 0},
      {"WM_COMMANDWAIT; %1; 5; 0", 0},
      {"TB_CHECKBUTTON; %1; 5; 1", 0},
      {"TB_ISBUTTONCHECKED; %1; 5; null", 0},
      {"WM_GETIDFROMRANGE; %1; 1; 100", 0},
      {"LVM_GETFOCUSEDITEM; %2; 1; 0", 0},
      {"LVM_FINDITEM; %2; 1; \"Alpha\"", 0},
      {"LVM_SETITEM; %2; 0; 7", 0},
      {"WM_GETOBSID; %2; 0; null", 0},
      {"WM_SETOBSID; %2; 0; 5", 0},
      {"TVM_GETFOCUSEDITEM; %2; null; null", 0},
      {"TVM_SETFOCUSEDITEM; %2; null; \"a$b\"", 0},
      {"WM_CLOSEWINDOW; null; 0; null", CLOSE_WINDOW},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszLine);
    // A fresh program for each case, so that each shows its own hang.
    HWND hwndMain = FixtureStart(FX_HANG_PATH, u"hang", FX_HANG_CLASS, nullptr);
    ASSERT_NE(hwndMain, nullptr);
    HWND hwndList = GetDlgItem(hwndMain, FX_HANG_LIST);
    ASSERT_NE(hwndList, nullptr);
    NodeFree(m_pNode);
    m_pNode = NodeCreateExtended(u"FxHang");
    m_pNode->hwnd = hwndMain;
    m_pNode->dwCloseFlags = c.dwCloseFlags;
    std::u16string text = Widen(c.pszLine);
    Statement* s = StatementParse(&text[0]);
    ASSERT_NE(s, nullptr);
    s->nPhase = PHASE_RESTORE;
    m_pNode->pScript = StatementAppend(m_pNode->pScript, s);
    g_aVariables[0] = (LONG_PTR)hwndMain;
    g_aVariables[1] = (LONG_PTR)hwndList;
    g_fScriptError = 0;
    StatementRun run = {s, m_pNode, -99};
    DWORD dwTook = 0;
    bool fEnded = RunWithWatchdog(RunStatement, &run, &dwTook);
    EXPECT_TRUE(fEnded) << "the statement still waited for the program after " << dwTook << " ms";
    EXPECT_LE(dwTook, (DWORD)HOOK_EXCHANGE_TIMEOUT_MS + 2000);
    EXPECT_EQ(g_fScriptError, 1);
    EXPECT_EQ(run.nResult, 0);
    EXPECT_EQ(g_pHookList, nullptr);
    // The program's window was neither closed nor destroyed meanwhile.
    EXPECT_TRUE(IsWindow(hwndMain));
    // The program answers again and ends before the next case.
    FixtureHangRelease();
    PostMessageW(hwndMain, WM_CLOSE, 0, 0);
    for (int i = 0; i < 200 && IsWindow(hwndMain); i++) DeviceSettle(50);
    ASSERT_FALSE(IsWindow(hwndMain));
  }
}

struct ExploreRun {
  Node* pApp;
  HWND hwnd;
  HWND hwndResult;
};

DWORD WINAPI RunResolveExplore(LPVOID pParam) {
  ExploreRun* r = (ExploreRun*)pParam;
  r->hwndResult = ResolveExploreWindow(r->pApp, r->hwnd);
  return 0;
}

// A restore takes the shell's Explore window out of the way when the description names one. When
// the program that holds that window has stopped answering, the restore gives up within the
// exchange bound, sets the error flag and leaves the window alone.
TEST_F(HangTest, ExploreWindowOfAProgramThatNeverAnswersIsLeftWithinTheBound) {
  HWND hwndMain = FixtureStart(FX_HANG_PATH, u"explore hang", FX_HANG_CLASS, nullptr);
  ASSERT_NE(hwndMain, nullptr);
  HWND hwndExplore = FindWindowW(u"Explore", u"");
  ASSERT_NE(hwndExplore, nullptr);
  m_pNode = NodeCreateExtended(u"FxHang App");
  Node* pExplore = NodeCreateExtended(u"Explore");
  NodeAppendChild(m_pNode, pExplore, FALSE);
  ExploreRun run = {m_pNode, hwndMain, nullptr};
  DWORD dwTook = 0;
  bool fEnded = RunWithWatchdog(RunResolveExplore, &run, &dwTook);
  EXPECT_TRUE(fEnded) << "still waited for the program after " << dwTook << " ms";
  EXPECT_LE(dwTook, (DWORD)HOOK_EXCHANGE_TIMEOUT_MS + 2000);
  EXPECT_EQ(g_fScriptError, 1);
  EXPECT_TRUE(IsWindow(hwndExplore));
  FixtureHangRelease();
}

}  // namespace
