// Tests of closing a node bound to a real modal dialog (the close flags, the dialog's result, what
// its procedure saw, the window in front afterwards) and of writing captured values back into
// real controls of that dialog ("WM_APPLYDATA" and the restore walk).
#include <gtest/gtest.h>

#include <vector>

#include "interp_fixture.h"
#include "scdialog.h"

namespace {

// The fixture programs of the interpreter tests plus scdialog.exe.
const DeviceProgram* CloseApplyPrograms(int* pcPrograms) {
  static std::vector<DeviceProgram> s_programs;
  if (s_programs.empty()) {
    int n = 0;
    const DeviceProgram* p = ScPrograms(&n);
    s_programs.assign(p, p + n);
    s_programs.push_back({SC_DIALOG_PATH, ScDialogProgram});
  }
  *pcPrograms = (int)s_programs.size();
  return s_programs.data();
}

class CloseApplyTest : public ScriptDeviceTest {
 protected:
  const DeviceProgram* Programs(int* pcPrograms) override {
    return CloseApplyPrograms(pcPrograms);
  }
  void SetUp() override {
    ScriptDeviceTest::SetUp();
    Start("#32770");
  }
  void TearDown() override {
    Stop();
    ScriptDeviceTest::TearDown();
  }
  // Starts scdialog.exe, waits for its dialog and describes the application: main window, the
  // dialog (a node named pszDlgName), its two controls. The dialog is window 1 in records.
  void Start(const char* pszDlgName) {
    SeqReset();
    g_nScDialogResult = SC_DIALOG_RUNNING;
    m_hwndDlg = nullptr;
    m_hwndMain = ScStart(SC_DIALOG_PATH, SC_DLGMAIN_CLASS, &m_pid);
    ASSERT_NE(m_hwndMain, nullptr);
    for (int i = 0; i < 100 && !m_hwndDlg; i++) {
      DeviceSettle(50);
      HWND hwnd = FindWindowW(u"#32770", nullptr);
      if (hwnd && GetWindow(hwnd, GW_OWNER) == m_hwndMain && IsWindowVisible(hwnd)) m_hwndDlg = hwnd;
    }
    ASSERT_NE(m_hwndDlg, nullptr);
    m_hwndEdit = GetDlgItem(m_hwndDlg, SC_DLG_EDIT_ID);
    m_hwndTab = GetDlgItem(m_hwndDlg, SC_DLG_TAB_ID);
    ASSERT_NE(m_hwndEdit, nullptr);
    ASSERT_NE(m_hwndTab, nullptr);
    SeqNameWindow(m_hwndDlg, 1);
    g_pfnScRecord = SeqRecord;
    m_pRoot = AddNode(nullptr, "ScDlgMain", 0, m_hwndMain);
    m_pRoot->dwProcessId = m_pid;
    m_pDlg = AddNode(m_pRoot, pszDlgName, 0, m_hwndDlg);
    m_pEdit = AddNode(m_pDlg, "Edit", 0, m_hwndEdit);
    m_pEdit->nCtrlId = SC_DLG_EDIT_ID;
    m_pTab = AddNode(m_pDlg, "SysTabControl32", 1, m_hwndTab);
    m_pTab->nCtrlId = SC_DLG_TAB_ID;
    m_pBm = AddNode(nullptr, "bm");
  }
  // Ends the dialog and the program (bounded waits) and releases the descriptions. The dialog
  // is ended first so that its loop has returned before the next program starts.
  void Stop() {
    g_pfnScRecord = nullptr;
    if (m_hwndDlg && IsWindow(m_hwndDlg)) EndDialog(m_hwndDlg, 0);
    if (m_hwndDlg) DialogResult();
    if (m_hwndMain && IsWindow(m_hwndMain)) {
      PostMessageW(m_hwndMain, WM_CLOSE, 0, 0);
      for (int i = 0; i < 50 && IsWindow(m_hwndMain); i++) DeviceSettle(20);
    }
    m_hwndMain = nullptr;
    NodeFree(m_pRoot);
    NodeFree(m_pBm);
    m_pRoot = m_pBm = nullptr;
  }
  // Runs one statement line of the given node's script in the restore phase, with the
  // application node as root; the statement stays in the node's script.
  int Exec(Node* pNode, const std::string& line) {
    std::u16string text = Widen(line);
    Statement* s = StatementParse(&text[0]);
    EXPECT_NE(s, nullptr) << line;
    if (!s) return -99;
    s->nPhase = PHASE_RESTORE;
    pNode->pScript = StatementAppend(pNode->pScript, s);
    pNode->nStatements++;
    return StatementExec(s, pNode, m_pRoot, m_pBm, PHASE_RESTORE);
  }
  // The dialog's modal loop has returned (bounded wait).
  INT_PTR DialogResult() {
    for (int i = 0; i < 100 && g_nScDialogResult == SC_DIALOG_RUNNING; i++) DeviceSettle(20);
    return g_nScDialogResult;
  }
  DWORD EditSelection() {
    DWORD dwStart = 0, dwEnd = 0;
    SendMessageW(m_hwndEdit, EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
    return MAKELONG(dwStart, dwEnd);
  }
  HWND m_hwndMain = nullptr, m_hwndDlg = nullptr, m_hwndEdit = nullptr, m_hwndTab = nullptr;
  DWORD m_pid = 0;
  Node* m_pRoot = nullptr;
  Node* m_pDlg = nullptr;
  Node* m_pEdit = nullptr;
  Node* m_pTab = nullptr;
  Node* m_pBm = nullptr;
};

// ---- Closing a modal dialog -------------------------------------------------------------------

// "WM_CLOSEWINDOW" on the dialog node: a dialog node with the dialog close flag has its modal
// loop ended with IDOK (its procedure sees no WM_CLOSE); the window close flag sends WM_CLOSE
// first (this dialog then ends itself with IDCANCEL). The window in front goes back to the
// parent's window only when the dialog was in front.
TEST_F(CloseApplyTest, CloseModalDialog) {
  struct Case {
    const char* pszName;   // the dialog node's name
    DWORD dwCloseFlags;
    bool fDialogInFront;   // else another program's window is in front
    INT_PTR nResult;       // what the dialog's modal loop returned
    bool fSawClose;        // the dialog procedure received WM_CLOSE
  };
  static const Case kCases[] = {
      {"#32770", CLOSE_DIALOG, true, IDOK, false},
      {"dialog", CLOSE_DIALOG, true, IDOK, false},  // the name is compared without case
      {"#32770", CLOSE_WINDOW, true, IDCANCEL, true},
      {"#32770", CLOSE_WINDOW | CLOSE_DIALOG, true, IDCANCEL, true},  // the window flag wins
      {"#32770", CLOSE_DIALOG, false, IDOK, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.pszName) + " flags " + std::to_string(c.dwCloseFlags) +
                 (c.fDialogInFront ? " in front" : " behind"));
    // A fresh program for every case.
    Stop();
    Start(c.pszName);
    if (HasFatalFailure()) return;
    m_pDlg->dwCloseFlags = c.dwCloseFlags;
    HWND hwndFront = m_hwndMain;  // the window in front afterwards
    if (!c.fDialogInFront) {
      hwndFront = ScStart(SC_VIEW_PATH, SC_VIEW_CLASS, nullptr);
      ASSERT_NE(hwndFront, nullptr);
    }
    ASSERT_EQ(GetForegroundWindow(), c.fDialogInFront ? m_hwndDlg : hwndFront);
    SeqTake();
    // Only flagged children of the application node, closed and waited for.
    EXPECT_EQ(Exec(m_pRoot, "WM_CLOSEWINDOW; null; 5; null"), 1);
    EXPECT_EQ(g_fScriptError, 0);
    EXPECT_FALSE(IsWindow(m_hwndDlg));
    EXPECT_EQ(DialogResult(), c.nResult);
    std::vector<UINT> seen;
    for (const SeqEntry& e : SeqTake()) seen.push_back(e.uMsg);
    std::vector<UINT> expected;
    if (c.fSawClose) expected.push_back(WM_CLOSE);
    expected.push_back(WM_DESTROY);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(GetForegroundWindow(), hwndFront);
    EXPECT_TRUE(IsWindow(m_hwndMain));
    if (hwndFront != m_hwndMain) {
      PostMessageW(hwndFront, WM_CLOSE, 0, 0);
      for (int i = 0; i < 50 && IsWindow(hwndFront); i++) DeviceSettle(20);
    }
  }
}

// A dialog node without close flags is closed by nothing: the close wait runs out and the
// restore stops; the dialog stays open and its procedure saw nothing.
TEST_F(CloseApplyTest, UnflaggedDialogIsWaitedForInVain) {
  SeqTake();
  EXPECT_EQ(Exec(m_pRoot, "WM_CLOSEWINDOW; %P(1); 0; null"), 0);
  EXPECT_EQ(g_fScriptError, 1);
  EXPECT_TRUE(IsWindow(m_hwndDlg));
  EXPECT_EQ(g_nScDialogResult, SC_DIALOG_RUNNING);
  EXPECT_TRUE(SeqTake().empty());
}

// ---- Writing values back into the dialog's controls --------------------------------------------

// A restore walk over the dialog: the dialog node's "WM_APPLYDATA" writes the tab index gathered
// while saving (element 1 of pValues) into the tab control, which tells the dialog NM_CLICK and
// TCN_SELCHANGING while the old tab is still selected and TCN_SELCHANGE after the change; then
// the edit's bookmark node writes its captured caret position back.
TEST_F(CloseApplyTest, RestoreWalkWritesTabAndCaret) {
  // Saving: the user is on tab 2 with the caret at 7.
  SendMessageW(m_hwndTab, TCM_SETCURSEL, 2, 0);
  SendMessageW(m_hwndEdit, EM_SETSEL, 7, 7);
  SetScript(m_pDlg, {"%1 = WM_APPLYDATA; %P(2); null; 1"});
  Node* pBmDlg = AddNode(m_pBm, "#32770", 0);
  Node* pBmEdit = AddNode(pBmDlg, "Edit", 0);
  EXPECT_EQ(CollectValues(pBmDlg, m_pDlg), 1);
  ASSERT_NE(pBmDlg->pValues, nullptr);
  EXPECT_EQ(pBmDlg->pValues[1], 2);
  LONG_PTR lCaret = -1;
  EXPECT_EQ(TransferControlState(m_pEdit, &lCaret, TRUE), 1);
  EXPECT_EQ(lCaret, 7);
  pBmEdit->lValue = (LONG)lCaret;
  pBmEdit->fHasValue = TRUE;
  // The user moves on: tab 0, everything in the edit selected.
  SendMessageW(m_hwndTab, TCM_SETCURSEL, 0, 0);
  SendMessageW(m_hwndEdit, EM_SETSEL, 0, -1);
  ASSERT_EQ(EditSelection(), (DWORD)MAKELONG(0, 10));
  SeqTake();
  // Restoring.
  EXPECT_TRUE(RestoreWalk(m_pBm, m_pRoot, m_pRoot));
  EXPECT_EQ(g_fScriptError, 0);
  DeviceSettle(200);  // the edit's selection is sent without waiting
  EXPECT_EQ(SendMessageW(m_hwndTab, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(EditSelection(), (DWORD)MAKELONG(7, 7));
  EXPECT_EQ(g_aVariables[0], 2);  // the value came from pValues: the statement's result
  static const SeqEntry kTab[] = {
      {1, WM_NOTIFY, (WPARAM)(UINT)NM_CLICK, 0, SEQ_SENT, SEQ_KIND_ANY},
      {1, WM_NOTIFY, (WPARAM)(UINT)TCN_SELCHANGING, 0, SEQ_SENT, SEQ_KIND_ANY},
      {1, WM_NOTIFY, (WPARAM)(UINT)TCN_SELCHANGE, 2, SEQ_SENT, SEQ_KIND_ANY},
  };
  SEQ_CHECK(kTab);
  EXPECT_TRUE(IsWindow(m_hwndDlg));
  EXPECT_EQ(g_nScDialogResult, SC_DIALOG_RUNNING);
}

// "WM_APPLYDATA" writes its own operand (or the bookmark's value) into a real control, by the
// control's class; a class the window model does not know changes nothing.
TEST_F(CloseApplyTest, ApplyDataIntoControls) {
  struct Case {
    const char* pszLine;   // on the dialog node
    LONG lBookmark;        // the bookmark's lValue
    LRESULT lTab;          // the tab selected afterwards
    DWORD dwSel;           // the edit's selection afterwards
  };
  static const Case kCases[] = {
      {"WM_APPLYDATA; %P(2); 1; null", 0, 1, MAKELONG(0, 0)},
      {"WM_APPLYDATA; %P(1); null; null", 4, 0, MAKELONG(4, 4)},   // the bookmark's value
      {"WM_APPLYDATA; %P(1); 25; null", 0, 0, MAKELONG(10, 10)},  // beyond the text: its end
      {"WM_APPLYDATA; %P(1); 3; 2", 0, 0, MAKELONG(3, 3)},        // no pValues: operand 2
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszLine);
    SendMessageW(m_hwndTab, TCM_SETCURSEL, 0, 0);
    SendMessageW(m_hwndEdit, EM_SETSEL, 0, 0);
    m_pBm->lValue = c.lBookmark;
    g_fScriptError = 0;
    EXPECT_EQ(Exec(m_pDlg, c.pszLine), 1);
    EXPECT_EQ(g_fScriptError, 0);
    DeviceSettle(200);
    EXPECT_EQ(SendMessageW(m_hwndTab, TCM_GETCURSEL, 0, 0), c.lTab);
    EXPECT_EQ(EditSelection(), c.dwSel);
  }
  // The dialog node itself is of no known class: nothing changes, and no error.
  SendMessageW(m_hwndEdit, EM_SETSEL, 2, 2);
  EXPECT_EQ(Exec(m_pDlg, "WM_APPLYDATA; null; 1; null"), 1);
  DeviceSettle(200);
  EXPECT_EQ(EditSelection(), (DWORD)MAKELONG(2, 2));
  EXPECT_EQ(SendMessageW(m_hwndTab, TCM_GETCURSEL, 0, 0), 0);
}

}  // namespace
