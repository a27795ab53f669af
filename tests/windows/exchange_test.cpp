// Tests that every exchange of the window hook and of the control-state code with another
// program ends within its bound when that program has stopped answering (fxhang.exe), sets the
// script error flag so that the script ends, leaves no window hooked, and that a program that
// answers too late never writes into the agent's buffers afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "winmodel_fixture.h"

namespace {

class ExchangeTest : public FixtureDeviceTest {
 protected:
  void TearDown() override {
    FixtureHangRelease();  // the program answers again and can be ended
    NodeFree(m_pParent);
    FixtureDeviceTest::TearDown();
  }
  // Starts fxhang (with "hang": it never answers) and finds its windows.
  void Start(LPCWSTR pszArgs) {
    m_hwndMain = FixtureStart(FX_HANG_PATH, pszArgs, FX_HANG_CLASS, nullptr);
    ASSERT_NE(m_hwndMain, nullptr);
    m_hwndEdit = GetDlgItem(m_hwndMain, FX_HANG_EDIT);
    m_hwndTab = GetDlgItem(m_hwndMain, FX_HANG_TAB);
    m_hwndList = GetDlgItem(m_hwndMain, FX_HANG_LIST);
    ASSERT_TRUE(m_hwndEdit && m_hwndTab && m_hwndList);
  }
  // A node of the class bound to hwnd, below a parent node bound to the main window.
  Node* ControlNode(HWND hwnd, LPCWSTR pszClass) {
    NodeFree(m_pParent);
    m_pParent = NodeCreateExtended(u"FxHang");
    m_pParent->hwnd = m_hwndMain;
    Node* pNode = NodeCreateExtended(pszClass);
    pNode->hwnd = hwnd;
    pNode->nCtrlId = (DWORD)GetDlgCtrlID(hwnd);
    NodeAppendChild(m_pParent, pNode, TRUE);
    return pNode;
  }
  HWND m_hwndMain = nullptr, m_hwndEdit = nullptr, m_hwndTab = nullptr, m_hwndList = nullptr;
  Node* m_pParent = nullptr;
};

// Each exchange with a program that never answers gives up within the exchange time-out
// (emulator time), sets the error flag and leaves no hook behind; what it would have read is
// not taken.
TEST_F(ExchangeTest, ExchangesWithAProgramThatNeverAnswersEnd) {
  Start(u"hang");
  struct Case {
    const char* pszWhat;
    std::function<void()> exchange;
  };
  LONG_PTR lCaptured = -7;
  BOOL fCaptured = TRUE;
  const Case kCases[] = {
      {"edit caret capture",
       [&] { fCaptured = TransferControlState(ControlNode(m_hwndEdit, u"Edit"), &lCaptured, TRUE); }},
      {"tab capture",
       [&] {
         fCaptured = TransferControlState(ControlNode(m_hwndTab, u"SysTabControl32"), &lCaptured,
                                          TRUE);
       }},
      {"tab restore",
       [&] {
         LONG_PTR lValue = 1;
         TransferControlState(ControlNode(m_hwndTab, u"SysTabControl32"), &lValue, FALSE);
       }},
      {"list text through the hook",
       [&] {
         WCHAR buf[50] = {};
         LVITEMW item{};
         item.mask = LVIF_TEXT;
         item.pszText = buf;
         item.cchTextMax = 50;
         DWORD dwItem = 0;
         HookRequest request = {LVM_GETITEMTEXTW, &dwItem, 0, &item, (UINT)sizeof(item)};
         EXPECT_EQ(ForwardHookRequest(m_hwndList, &request), 0);
         EXPECT_EQ(buf[0], 0);
       }},
      {"focus asked", [&] { EXPECT_EQ(GetRemoteFocus(m_hwndMain), nullptr); }},
      {"focus given", [&] { SetRemoteFocus(m_hwndEdit); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    g_fScriptError = 0;
    lCaptured = -7;
    fCaptured = TRUE;
    DWORD dwStart = GetTickCount();
    c.exchange();
    DWORD dwTook = GetTickCount() - dwStart;
    EXPECT_LE(dwTook, (DWORD)HOOK_EXCHANGE_TIMEOUT_MS + 500);
    EXPECT_EQ(g_fScriptError, 1);
    EXPECT_EQ(g_pHookList, nullptr);
  }
  // The captures took nothing.
  g_fScriptError = 0;
  EXPECT_FALSE(TransferControlState(ControlNode(m_hwndEdit, u"Edit"), &lCaptured, TRUE));
  EXPECT_EQ(lCaptured, -7);
}

// A program that takes a forwarded request and answers only after the agent has given up: the
// agent's exchange ends at its time-out, and the request's buffers, which the agent owns, are
// not written when the program answers at last.
TEST_F(ExchangeTest, LateAnswerDoesNotWriteIntoTheAgentsBuffers) {
  Start(nullptr);
  std::vector<BYTE> buffer(64, 0x11);
  DWORD dwSize = (DWORD)buffer.size();
  HookRequest request = {FXM_HANG_INSIDE, &dwSize, 0, buffer.data(), (UINT)buffer.size()};
  g_fScriptError = 0;
  DWORD dwStart = GetTickCount();
  EXPECT_EQ(ForwardHookRequest(m_hwndMain, &request), 0);
  DWORD dwTook = GetTickCount() - dwStart;
  EXPECT_EQ(g_nFxHangInside, 1);  // it did take the request
  EXPECT_GE(dwTook + 50, (DWORD)HOOK_EXCHANGE_TIMEOUT_MS);
  EXPECT_LE(dwTook, (DWORD)HOOK_EXCHANGE_TIMEOUT_MS + 500);
  EXPECT_EQ(g_fScriptError, 1);
  FixtureHangRelease();
  // The program finishes the request and answers again.
  g_fScriptError = 0;
  for (int i = 0; i < 100 && !IsWindowHooked(m_hwndMain) && g_fScriptError == 0; i++) {
    DeviceSettle(50);
    if (SendMessageW(m_hwndMain, WM_GETTEXTLENGTH, 0, 0) > 0) break;
  }
  DeviceSettle(100);
  EXPECT_EQ(buffer, std::vector<BYTE>(64, 0x11));
  EXPECT_EQ(request.pLParam, buffer.data());
}

}  // namespace
