// Tests of control state capture and restore per class, in both directions, with the messages
// the controls and their parents receive checked against message-sequence tables; and of
// ReadWindowText.
#include <gtest/gtest.h>

#include <vector>

#include "winmodel_fixture.h"

namespace {

// The notification codes are negative constants; casting them through UINT gives the unsigned
// 32-bit form that the restore tables below hold in the wParam column of their WM_NOTIFY entries.
const WPARAM kClick = (UINT)NM_CLICK, kChanging = (UINT)TCN_SELCHANGING,
             kChange = (UINT)TCN_SELCHANGE;

class ControlTest : public FixtureDeviceTest {
 protected:
  void TearDown() override {
    NodeFree(m_pParent);
    FixtureDeviceTest::TearDown();
  }
  // A description pair: a parent node bound to hwnd's parent and a child node of the given class
  // bound to hwnd (with its control identifier). Returns the child.
  Node* ControlNode(HWND hwnd, LPCWSTR pszClass) {
    // Each call frees the previous pair, so only the latest parent and child are alive; TearDown
    // frees the last one.
    NodeFree(m_pParent);
    m_pParent = NodeCreateExtended(u"Parent");
    m_pParent->hwnd = GetParent(hwnd);
    Node* pNode = NodeCreateExtended(pszClass);
    pNode->hwnd = hwnd;
    // The restore notifications reach the parent with this identifier, which is why the tab table
    // expects FX_TAB_ID in the lParam column.
    pNode->nCtrlId = (DWORD)GetDlgCtrlID(hwnd);
    NodeAppendChild(m_pParent, pNode, TRUE);
    return pNode;
  }
  Node* m_pParent = nullptr;
};

// ---- Edit ----------------------------------------------------------------------------------------

TEST_F(ControlTest, EditCaretBothWays) {
  HWND hwndTab = FixtureStart(FX_TAB_PATH, nullptr, FX_TAB_CLASS, nullptr);
  ASSERT_NE(hwndTab, nullptr);
  HWND hwndEdit = GetDlgItem(hwndTab, FX_TAB_EDIT_ID);
  SeqNameWindow(hwndEdit, 1);
  // Equal start and end leave an empty selection, so the caret sits at 17, the value every class
  // name below must capture.
  SendMessageW(hwndEdit, EM_SETSEL, 17, 17);
  static const LPCWSTR kClasses[] = {u"Edit", u"RichEdit", u"richedit32"};
  for (LPCWSTR pszClass : kClasses) {
    // Starting at -5 makes a capture that writes nothing fail the check against 17.
    LONG_PTR lValue = -5;
    EXPECT_TRUE(TransferControlState(ControlNode(hwndEdit, pszClass), &lValue, TRUE));
    EXPECT_EQ(lValue, 17);
  }
  // The caret is moved to 0 so that the restore has to move it back, and SeqTake drops the records
  // so far so that only the restore's messages are compared.
  SendMessageW(hwndEdit, EM_SETSEL, 0, 0);
  SeqTake();
  LONG_PTR lValue = 17;
  EXPECT_TRUE(TransferControlState(ControlNode(hwndEdit, u"Edit"), &lValue, FALSE));
  // Gives the emulator time to deliver the edit's messages before the sequence is checked.
  DeviceSettle(1000);
  static const SeqEntry kRestore[] = {
      {1, EM_SETSEL, 17, 17, SEQ_NOTIFY, 0},
      {1, EM_SCROLLCARET, 0, 0, SEQ_NOTIFY, 0},
  };
  SEQ_CHECK(kRestore);
  DWORD dwStart = 0;
  // EM_GETSEL writes the selection start through the wParam pointer; 17 shows the restore took
  // effect, not just that it sent the messages.
  SendMessageW(hwndEdit, EM_GETSEL, (WPARAM)&dwStart, 0);
  EXPECT_EQ(dwStart, 17u);
}

// ---- Tab control ---------------------------------------------------------------------------------

TEST_F(ControlTest, TabSelectionBothWaysWithParentNotifications) {
  HWND hwndParent = FixtureStart(FX_TAB_PATH, nullptr, FX_TAB_CLASS, nullptr);
  ASSERT_NE(hwndParent, nullptr);
  HWND hwndTab = GetDlgItem(hwndParent, FX_TAB_ID);
  SeqNameWindow(hwndParent, 1);
  SeqNameWindow(hwndTab, 2);
  Node* pNode = ControlNode(hwndTab, u"SysTabControl32");

  SendMessageW(hwndTab, TCM_SETCURSEL, 2, 0);
  LONG_PTR lValue = 0;
  EXPECT_TRUE(TransferControlState(pNode, &lValue, TRUE));
  EXPECT_EQ(lValue, 2);

  SendMessageW(hwndTab, TCM_SETCURSEL, 0, 0);
  SeqTake();
  // The parent sees NM_CLICK and TCN_SELCHANGING before the tab gets TCM_SETCURSEL 2, and
  // TCN_SELCHANGE after it; the table checks this exact order.
  EXPECT_TRUE(TransferControlState(pNode, &lValue, FALSE));
  static const SeqEntry kRestore[] = {
      {1, WM_NOTIFY, kClick, FX_TAB_ID, SEQ_SENT, 0},
      {1, WM_NOTIFY, kChanging, FX_TAB_ID, SEQ_SENT, 0},
      {2, TCM_SETCURSEL, 2, 0, SEQ_SENT, 0},
      {1, WM_NOTIFY, kChange, FX_TAB_ID, SEQ_SENT, 0},
  };
  SEQ_CHECK(kRestore);
  EXPECT_EQ(SendMessageW(hwndTab, TCM_GETCURSEL, 0, 0), 2);
  // The restore leaves the parent unhooked when it was not hooked before.
  EXPECT_FALSE(IsWindowHooked(hwndParent));

  // A parent that was hooked already stays hooked.
  ASSERT_TRUE(HookWindow(hwndParent));
  EXPECT_TRUE(TransferControlState(pNode, &lValue, FALSE));
  EXPECT_TRUE(IsWindowHooked(hwndParent));
  UnhookWindow(hwndParent);

  // Without a selection the capture fails and keeps no value.
  SendMessageW(hwndTab, TCM_DELETEALLITEMS, 0, 0);
  // With no items TCM_GETCURSEL answers -1, so the capture fails and lValue ends as -1 rather than
  // keeping the 2 from before.
  EXPECT_FALSE(TransferControlState(pNode, &lValue, TRUE));
  EXPECT_EQ(lValue, -1);
}

// ---- Scroll positions ----------------------------------------------------------------------------

TEST_F(ControlTest, FormScrollPositionsBothWays) {
  HWND hwndForm = FixtureStart(FX_SCROLL_PATH, nullptr, FX_FORM_CLASS, nullptr);
  ASSERT_NE(hwndForm, nullptr);
  SeqNameWindow(hwndForm, 1);
  Node* pNode = ControlNode(hwndForm, u"ASForm");
  // The vertical position is in the high half and the horizontal in the low half: 250 down and 3
  // across give (250 << 16) | 3 = 16384003.
  SetScrollPositions(hwndForm, (250u << 16) | 3, TRUE);
  LONG_PTR lValue = 0;
  EXPECT_TRUE(TransferControlState(pNode, &lValue, TRUE));
  EXPECT_EQ(lValue, (250 << 16) | 3);

  SetScrollPositions(hwndForm, 0, TRUE);
  EXPECT_EQ(GetScrollPositions(hwndForm), 0u);
  SeqTake();
  // The table expects horizontal line scrolls ending with SB_ENDSCROLL, then the vertical ones
  // ending the same way.
  EXPECT_TRUE(TransferControlState(pNode, &lValue, FALSE));
  static const SeqEntry kRestore[] = {
      {1, WM_HSCROLL, SB_LINELEFT, 0, SEQ_SENT, 0},   {1, WM_HSCROLL, SB_LINERIGHT, 0, SEQ_SENT, 0},
      {1, WM_HSCROLL, SB_ENDSCROLL, 0, SEQ_SENT, 0},  {1, WM_VSCROLL, SB_LINEDOWN, 0, SEQ_SENT, 0},
      {1, WM_VSCROLL, SB_LINEUP, 0, SEQ_SENT, 0},     {1, WM_VSCROLL, SB_ENDSCROLL, 0, SEQ_SENT, 0},
  };
  SEQ_CHECK(kRestore);
  EXPECT_EQ(GetScrollPositions(hwndForm), (250u << 16) | 3);
}

TEST_F(ControlTest, ScrollBarRestoreScrollsItsParent) {
  HWND hwndHost = FixtureStart(FX_SCROLL_PATH, nullptr, FX_SCROLLHOST_CLASS, nullptr);
  ASSERT_NE(hwndHost, nullptr);
  HWND hwndBar = GetDlgItem(hwndHost, FX_SCROLLBAR_ID);
  SeqNameWindow(hwndHost, 1);
  SeqNameWindow(hwndBar, 2);
  Node* pNode = ControlNode(hwndBar, u"ScrollBar");
  // Restore sends exactly the message of the bar's own orientation, with the position from its
  // half of the value: 0 is a position like any other (a bar saved at its start comes back).
  struct Case {
    DWORD dwStyle;  // SBS_HORZ or SBS_VERT
    DWORD dwValue;
    std::vector<SeqEntry> expected;
  };
  // For a vertical bar, value 5 << 16 gives position 5 from the high half and WM_VSCROLL with
  // wParam (5 << 16) | SB_THUMBPOSITION; a horizontal bar takes 7 from the low half. The lParam
  // column names window 2, the bar.
  const Case kCases[] = {
      {SBS_VERT, 5u << 16, {{1, WM_VSCROLL, (5u << 16) | SB_THUMBPOSITION, 2, SEQ_SENT, SEQ_LP_WND}}},
      {SBS_HORZ, 7, {{1, WM_HSCROLL, (7u << 16) | SB_THUMBPOSITION, 2, SEQ_SENT, SEQ_LP_WND}}},
      {SBS_HORZ, 0, {{1, WM_HSCROLL, SB_THUMBPOSITION, 2, SEQ_SENT, SEQ_LP_WND}}},
      {SBS_VERT, 0, {{1, WM_VSCROLL, SB_THUMBPOSITION, 2, SEQ_SENT, SEQ_LP_WND}}},
  };
  for (const Case& c : kCases) {
    SetWindowLongW(hwndBar, GWL_STYLE, WS_CHILD | WS_VISIBLE | c.dwStyle);
    SeqTake();
    LONG_PTR lValue = (LONG_PTR)c.dwValue;
    EXPECT_TRUE(TransferControlState(pNode, &lValue, FALSE));
    EXPECT_TRUE(SeqCompare(c.expected.data(), c.expected.size(), "scroll bar restore"))
        << c.dwStyle << " " << c.dwValue;
  }
  // Capture reads the control's own position, in the half of its orientation.
  struct CaptureCase {
    DWORD dwStyle;    // SBS_HORZ or SBS_VERT
    int nPos;         // the control's position
    LONG_PTR lValue;  // captured
  };
  // A vertical bar at 40 is stored in the high half, 40 << 16 = 2621440; a horizontal one at 40
  // stays 40.
  static const CaptureCase kCaptures[] = {{SBS_HORZ, 40, 40}, {SBS_VERT, 40, 40 << 16}, {SBS_HORZ, 0, 0}};
  for (const CaptureCase& c : kCaptures) {
    SetWindowLongW(hwndBar, GWL_STYLE, WS_CHILD | WS_VISIBLE | c.dwStyle);
    SCROLLINFO si;
    memset(&si, 0, sizeof(si));
    si.cbSize = sizeof(si);
    si.fMask = SIF_POS;
    si.nPos = c.nPos;
    // SB_CTL sets the bar control's own position, the one the capture reads; FALSE skips the
    // redraw.
    SetScrollInfo(hwndBar, SB_CTL, &si, FALSE);
    LONG_PTR lValue = -1;
    EXPECT_TRUE(TransferControlState(pNode, &lValue, TRUE));
    EXPECT_EQ(lValue, c.lValue) << c.dwStyle << " " << c.nPos;
  }
}

// ---- Box selection -------------------------------------------------------------------------------

class BoxTest : public ControlTest {
 protected:
  void Start(LPCWSTR pszArgs) {
    m_hwndParent = FixtureStart(FX_BOX_PATH, pszArgs, FX_BOXPARENT_CLASS, nullptr);
    ASSERT_NE(m_hwndParent, nullptr);
    m_hwndBox = GetDlgItem(m_hwndParent, FX_BOX_ID);
    SeqNameWindow(m_hwndParent, 1);
    SeqNameWindow(m_hwndBox, 2);
    m_pNode = ControlNode(m_hwndBox, u"BOXSELECT");
  }
  void Select(std::initializer_list<int> boxes) {
    // g_aFxBoxSelected is the fixture's selection state, which the test both sets and checks.
    for (BOOL& f : g_aFxBoxSelected) f = FALSE;
    for (int i : boxes) g_aFxBoxSelected[i] = TRUE;
  }
  HWND m_hwndParent = nullptr, m_hwndBox = nullptr;
  Node* m_pNode = nullptr;
};

TEST_F(BoxTest, CaptureAndRestoreSixBoxes) {
  Start(u"6");
  Select({1, 4});
  SeqTake();
  LONG_PTR lValue = 0;
  EXPECT_TRUE(TransferControlState(m_pNode, &lValue, TRUE));
  // Boxes 1 and 4 set bits 1 and 4: 0x2 | 0x10 = 0x12.
  EXPECT_EQ(lValue, 0x12);
  // The capture first asks for the count, then for the selection with that count, 6, as wParam.
  static const SeqEntry kCapture[] = {
      {2, FX_BSM_GETCOUNT, 0, 0, SEQ_SENT, 0},
      {2, FX_BSM_GETSELECTION, 6, 0, SEQ_SENT, 0},
  };
  SEQ_CHECK(kCapture);
  EXPECT_FALSE(IsWindowHooked(m_hwndBox));

  Select({0});
  SeqTake();
  EXPECT_TRUE(TransferControlState(m_pNode, &lValue, FALSE));
  // Restoring 0x12 starts with box 1 through FX_BSM_SELECTFIRST, then sends FX_BSM_SETSELECT for
  // boxes 2 to 5 with each box's bit (0x10 for box 4), and finally notifies the parent.
  static const SeqEntry kRestore[] = {
      {2, FX_BSM_GETCOUNT, 0, 0, SEQ_SENT, 0},   {2, FX_BSM_SELECTFIRST, 1, 1, SEQ_SENT, 0},
      {2, FX_BSM_SETSELECT, 2, 0, SEQ_SENT, 0},  {2, FX_BSM_SETSELECT, 3, 0, SEQ_SENT, 0},
      {2, FX_BSM_SETSELECT, 4, 0x10, SEQ_SENT, 0}, {2, FX_BSM_SETSELECT, 5, 0, SEQ_SENT, 0},
      {1, WM_NOTIFY, 1, FX_BOX_ID, SEQ_SENT, 0},
  };
  SEQ_CHECK(kRestore);
  // Box 0 gets no message, so its earlier selection stays.
  static const BOOL kAfter[6] = {TRUE, TRUE, FALSE, FALSE, TRUE, FALSE};  // box 0 kept
  for (int i = 0; i < 6; ++i) EXPECT_EQ(g_aFxBoxSelected[i], kAfter[i]) << i;
  EXPECT_FALSE(IsWindowHooked(m_hwndParent));
}

TEST_F(BoxTest, BoxesThirtyTwoApartShareABit) {
  Start(u"40");
  Select({33});
  LONG_PTR lValue = 0;
  EXPECT_TRUE(TransferControlState(m_pNode, &lValue, TRUE));
  // Box 33 falls on bit 33 mod 32 = 1, giving 0x2.
  EXPECT_EQ(lValue, 0x2);
  Select({});
  EXPECT_TRUE(TransferControlState(m_pNode, &lValue, FALSE));
  // Restoring 0x2 selects every box on bit 1, so boxes 1 and 33 both end up selected.
  EXPECT_TRUE(g_aFxBoxSelected[1]);
  EXPECT_TRUE(g_aFxBoxSelected[33]);
}

TEST_F(BoxTest, RestoreWaitsForTheControlToBeFilled) {
  // Per the test's name, the second argument makes the control fill only later; the restore still
  // selects boxes 1 and 4 from 0x12.
  Start(u"6 300");
  Select({});
  LONG_PTR lValue = 0x12;
  EXPECT_TRUE(TransferControlState(m_pNode, &lValue, FALSE));
  EXPECT_TRUE(g_aFxBoxSelected[1]);
  EXPECT_TRUE(g_aFxBoxSelected[4]);
}

// A control that never fills: the wait is bounded, and it ends at once while the script error
// flag is set. Nothing is selected either way.
TEST_F(BoxTest, RestoreWaitIsBoundedAndHonoursTheErrorFlag) {
  Start(u"6 100000000");
  struct Case {
    BYTE fError;
    size_t nCountQuestions;  // BSM_GETCOUNT messages sent
  };
  // With the error flag set only two FX_BSM_GETCOUNT messages go out; without it the wait adds
  // BOXSELECT_WAIT_TRIES more before giving up.
  static const Case kCases[] = {{1, 2}, {0, 2 + BOXSELECT_WAIT_TRIES}};
  for (const Case& c : kCases) {
    g_fScriptError = c.fError;
    SeqTake();
    LONG_PTR lValue = 0x12;
    EXPECT_TRUE(TransferControlState(m_pNode, &lValue, FALSE));
    std::vector<SeqEntry> records = SeqTake();
    EXPECT_EQ(records.size(), c.nCountQuestions);
    for (const SeqEntry& e : records) EXPECT_EQ(e.uMsg, (UINT)FX_BSM_GETCOUNT);
  }
  // The flag is global, so it is cleared for the tests that follow.
  g_fScriptError = 0;
}

// ---- Other classes and texts ---------------------------------------------------------------------

TEST_F(ControlTest, UnknownClassOrNoWindowGivesZero) {
  HWND hwndMain = FixtureStart(FX_MAIN_PATH, nullptr, FX_MAIN_CLASS, nullptr);
  ASSERT_NE(hwndMain, nullptr);
  Node* pButton = ControlNode(GetDlgItem(hwndMain, FX_MAIN_BUTTON), u"Button");
  // The test expects no state for the Button class in either direction: both calls fail and lValue
  // keeps 99.
  for (BOOL fCapture : {TRUE, FALSE}) {
    LONG_PTR lValue = 99;
    EXPECT_FALSE(TransferControlState(pButton, &lValue, fCapture));
    EXPECT_EQ(lValue, 99);
  }
  Node* pEdit = ControlNode(GetDlgItem(hwndMain, FX_MAIN_EDIT), u"Edit");
  // A node without a window and a null node both fail the capture without touching lValue.
  pEdit->hwnd = nullptr;
  LONG_PTR lValue = 99;
  EXPECT_FALSE(TransferControlState(pEdit, &lValue, TRUE));
  EXPECT_FALSE(TransferControlState(nullptr, &lValue, TRUE));
  EXPECT_EQ(lValue, 99);
}

TEST_F(ControlTest, ReadWindowText) {
  HWND hwndMain = FixtureStart(FX_MAIN_PATH, nullptr, FX_MAIN_CLASS, nullptr);
  ASSERT_NE(hwndMain, nullptr);
  Node* pNode = ControlNode(GetDlgItem(hwndMain, FX_MAIN_EDIT), u"Edit");
  // On success the text is stored in the node's pszText, here the fixture edit's "hello world".
  ASSERT_NE(ReadWindowText(pNode), nullptr);
  EXPECT_EQ(std::u16string(pNode->pszText), u"hello world");
  // An edit with empty text gives null, and pszText is left null instead of holding an empty
  // string.
  pNode->hwnd = GetDlgItem(FindWindowW(u"#32770", nullptr), FX_DIALOG_EDIT);  // empty text
  EXPECT_EQ(ReadWindowText(pNode), nullptr);
  EXPECT_EQ(pNode->pszText, nullptr);
}

}  // namespace
