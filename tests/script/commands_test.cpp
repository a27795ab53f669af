// Tests of the statements against the fixture program scmain.exe: what the program shows
// afterwards (text, selected item, tree path, tab, toolbar and combo state) and, where the order
// matters, the messages its main window received.
#include <gtest/gtest.h>

#include <atomic>

#include "interp_fixture.h"

namespace {

class CommandTest : public ScriptDeviceTest {
 protected:
  void SetUp() override {
    ScriptDeviceTest::SetUp();
    m_hwndMain = ScStart(SC_MAIN_PATH, SC_MAIN_CLASS, &m_pid);
    ASSERT_NE(m_hwndMain, nullptr);
    m_hwndList = GetDlgItem(m_hwndMain, SC_LIST_ID);
    m_hwndTree = GetDlgItem(m_hwndMain, SC_TREE_ID);
    m_hwndTab = GetDlgItem(m_hwndMain, SC_TAB_ID);
    m_hwndToolbar = GetDlgItem(m_hwndMain, SC_TOOLBAR_ID);
    m_hwndCombo = GetDlgItem(m_hwndMain, SC_COMBO_ID);
    m_hwndEdit = GetDlgItem(m_hwndMain, SC_EDIT_ID);
    m_hwndButton = GetDlgItem(m_hwndMain, SC_BUTTON_ID);
    SeqNameWindow(m_hwndMain, 1);
    SeqNameWindow(m_hwndButton, 2);
    SeqNameWindow(m_hwndEdit, 3);
    g_pfnScRecord = SeqRecord;
    m_pNode = AddNode(nullptr, "ScMain", 0, m_hwndMain);
    m_pNode->dwProcessId = m_pid;
    AddNode(m_pNode, "Edit", 0, m_hwndEdit)->nCtrlId = SC_EDIT_ID;
    m_pBm = AddNode(nullptr, "bm");
  }
  void TearDown() override {
    NodeFree(m_pNode);
    NodeFree(m_pBm);
    ScriptDeviceTest::TearDown();
  }
  // Runs one statement line (its variables: %2 list, %3 main, %4 combo, %5 tab, %6 toolbar,
  // %7 tree, %8 edit, %9 button) in the phase given (restore by default); returns the advance
  // count.
  // The statement stays in the node's script, so its text stays valid for the test.
  int Exec(const std::string& line, int nPhase = PHASE_RESTORE) {
    g_aVariables[1] = (LONG_PTR)m_hwndList;
    g_aVariables[2] = (LONG_PTR)m_hwndMain;
    g_aVariables[3] = (LONG_PTR)m_hwndCombo;
    g_aVariables[4] = (LONG_PTR)m_hwndTab;
    g_aVariables[5] = (LONG_PTR)m_hwndToolbar;
    g_aVariables[6] = (LONG_PTR)m_hwndTree;
    g_aVariables[7] = (LONG_PTR)m_hwndEdit;
    g_aVariables[8] = (LONG_PTR)m_hwndButton;
    g_fScriptError = 0;
    std::u16string text = Widen(line);
    m_pLast = StatementParse(&text[0]);
    EXPECT_NE(m_pLast, nullptr) << line;
    if (!m_pLast) return -99;
    m_pLast->nPhase = nPhase;  // the line is written without its phase
    m_pNode->pScript = StatementAppend(m_pNode->pScript, m_pLast);
    return StatementExec(m_pLast, m_pNode, nullptr, m_pBm, nPhase);
  }
  LONG_PTR Result() const { return m_pLast->lResult; }
  std::string TextResult() const { return TextAt(m_pLast->lResult); }
  void SetListState(int i, UINT uState) {
    LVITEMW item;
    memset(&item, 0, sizeof(item));
    item.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    item.state = uState;
    SendMessageW(m_hwndList, LVM_SETITEMSTATE, (WPARAM)i, (LPARAM)&item);
  }
  UINT ListState(int i) {
    return (UINT)SendMessageW(m_hwndList, LVM_GETITEMSTATE, (WPARAM)i, LVIS_FOCUSED | LVIS_SELECTED);
  }
  std::string SelectedTreeText() {
    HTREEITEM h = (HTREEITEM)SendMessageW(m_hwndTree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    if (!h) return "(none)";
    WCHAR sz[64];
    TVITEMW item;
    memset(&item, 0, sizeof(item));
    item.mask = TVIF_TEXT;
    item.hItem = h;
    item.pszText = sz;
    item.cchTextMax = 64;
    SendMessageW(m_hwndTree, TVM_GETITEMW, 0, (LPARAM)&item);
    return Narrow(sz);
  }
  HWND m_hwndMain = nullptr, m_hwndList = nullptr, m_hwndTree = nullptr, m_hwndTab = nullptr;
  HWND m_hwndToolbar = nullptr, m_hwndCombo = nullptr, m_hwndEdit = nullptr, m_hwndButton = nullptr;
  DWORD m_pid = 0;
  Node* m_pNode = nullptr;
  Node* m_pBm = nullptr;
  Statement* m_pLast = nullptr;
};

// ---- Window texts, commands, notifications, plain sends ---------------------------------------

TEST_F(CommandTest, SetTextAndGetText) {
  EXPECT_EQ(Exec("WM_SETTEXT; %8; null; \"changed\""), 1);
  WCHAR sz[32];
  GetWindowTextW(m_hwndEdit, sz, 32);
  EXPECT_EQ(Narrow(sz), "changed");
  EXPECT_EQ(Exec("%1 = WM_GETTEXT; %P(1); null; null"), 1);
  EXPECT_EQ(TextAt(g_aVariables[0]), "changed");
  struct Case {
    const char* pszLine;
    int nStatus;
    const char* pszText;
  };
  static const Case kCases[] = {
      {"WM_GETTEXT; 0; \"abc\"; null", 1, "abc"},
      {"WM_GETTEXT; 0; 0; null", 0, ""},
      {"WM_GETTEXT; %6; 0; null", 1, ""},  // a window without text
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszLine);
    EXPECT_EQ(Exec(c.pszLine, PHASE_CAPTURE), c.nStatus);
    if (c.nStatus) {
      EXPECT_EQ(TextResult(), c.pszText);
    }
  }
  // A window text longer than the statement's buffer is cut.
  SetWindowTextW(m_hwndEdit, Widen(std::string(150, 'w')).c_str());
  EXPECT_EQ(Exec("WM_GETTEXT; %8; null; null"), 1);
  EXPECT_EQ(TextResult(), std::string(99, 'w'));
}

TEST_F(CommandTest, CommandNotifyAndPlainSendsReachTheWindow) {
  SeqTake();
  EXPECT_EQ(Exec("WM_COMMAND; %3; 11; null"), 1);
  EXPECT_EQ(Exec("WM_COMMANDWAIT; %3; %P(1); 5"), 1);
  EXPECT_EQ(Exec("WM_COMMAND; %3; 11; %P(1)"), 1);
  EXPECT_EQ(Exec("WM_NOTIFY; %3; %P(1); 7"), 1);
  EXPECT_EQ(Exec("WM_USER+5; %3; 7; 8"), 1);
  EXPECT_EQ(Exec("WM_COMMAND; 0; 11; null"), 1);  // no window: nothing, no failure
  EXPECT_EQ(Exec("WM_COMMAND; %3; null; 1"), 1);  // no control: nothing
  static const SeqEntry kExpected[] = {
      {1, WM_COMMAND, SC_BUTTON_ID, 2, SEQ_NOTIFY, SEQ_LP_WND},
      {1, WM_COMMAND, (5 << 16) | SC_EDIT_ID, 3, SEQ_SENT, SEQ_LP_WND},
      {1, WM_COMMAND, SC_BUTTON_ID, 3, SEQ_NOTIFY, SEQ_LP_WND},
      {1, WM_NOTIFY, 7, SC_EDIT_ID, SEQ_NOTIFY, 0},
      {1, WM_USER + 5, 7, 8, SEQ_NOTIFY, 0},
  };
  SEQ_CHECK(kExpected);
}

TEST_F(CommandTest, ButtonClickAndTabSelection) {
  SeqTake();
  EXPECT_EQ(Exec("BM_CLICK; %9; 0; 0"), 1);
  static const SeqEntry kClick[] = {
      {1, WM_COMMAND, (BN_CLICKED << 16) | SC_BUTTON_ID, 2, SEQ_SENT, SEQ_LP_WND | SEQ_KIND_ANY}};
  SEQ_CHECK(kClick);
  EXPECT_EQ(Exec("TCM_SETCURSEL; %5; 2; 0"), 1);
  EXPECT_EQ(SendMessageW(m_hwndTab, TCM_GETCURSEL, 0, 0), 2);
}

TEST_F(CommandTest, ComboAndToolbar) {
  EXPECT_EQ(Exec("CB_SELECTSTRING; %4; -1; \"gr\""), 1);
  EXPECT_EQ(Result(), 1);
  EXPECT_EQ(SendMessageW(m_hwndCombo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Exec("CB_SELECTSTRING; 0; -1; \"gr\""), 0);
  EXPECT_FALSE(IsWindowHooked(m_hwndCombo));
  struct Case {
    const char* pszLine;
    int nStatus;
    LONG_PTR lResult;  // -1: a text, see pszText
    const char* pszText;
    BOOL fChecked101;  // state of button 101 afterwards
  };
  static const Case kCases[] = {
      {"TB_CHECKBUTTON; %6; 100; 1", 1, 0, "", FALSE},  // already checked: nothing changes
      {"TB_ISBUTTONCHECKED; %6; 100; 0", 1, 1, "", FALSE},
      {"TB_ISBUTTONCHECKED; %6; 100; 1", 1, 0, "", FALSE},
      {"TB_ISBUTTONCHECKED; %6; 101; null", 1, 0, "", FALSE},
      {"WM_GETIDFROMRANGE; %6; 101; 102", 0, 0, "", FALSE},
      {"TB_CHECKBUTTON; %6; 101; 1", 1, 1, "", TRUE},
      {"1034; %6; 101; null", 1, 1, "", TRUE},  // the code written as a number
      {"WM_GETIDFROMRANGE; %6; 101; 102", 1, 101, "", TRUE},
      {"WM_GETIDFROMRANGE; %6; 100; 0", 1, 100, "", TRUE},
      {"WM_GETIDFROMRANGE; %6; 105; 100", 0, 0, "", TRUE},
      {"TB_CHECKBUTTON; %6; 101; 0", 1, 1, "", FALSE},
      {"TB_GETBUTTONTEXT; %6; 101; null", 1, -1, "Italic", FALSE},
      // 100 bytes come back: 49 characters and the terminator.
      {"TB_GETBUTTONTEXT; %6; 102; null", 1, -1,
       "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvw", FALSE},
      {"TB_GETBUTTONTEXT; %6; 999; null", 0, 0, "", FALSE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszLine);
    EXPECT_EQ(Exec(c.pszLine, PHASE_CAPTURE), c.nStatus);
    if (c.nStatus && c.lResult == -1) {
      EXPECT_EQ(TextResult(), c.pszText);
    }
    if (c.nStatus && c.lResult != -1) {
      EXPECT_EQ(Result(), c.lResult);
    }
    EXPECT_EQ(SendMessageW(m_hwndToolbar, TB_ISBUTTONCHECKED, 101, 0), c.fChecked101);
  }
}

// ---- A statement that reads its own earlier result -----------------------------------------------

// The destination keeps the address of the statement's own text, and the statement reads it
// again when it runs again: it sees its earlier text, not an emptied buffer.
TEST_F(CommandTest, StatementReadsItsOwnEarlierText) {
  struct Case {
    const char* pszLine;
    const char* pszStart;     // the text %1 holds before the first run
    const char* apszRuns[3];  // the text after each run
  };
  static const Case kCases[] = {
      {"%1 = WM_ERASE_STRING; %1; \".\"; 3", "a.b", {"a", "a", "a"}},
      {"%1 = WM_ERASE_STRING; %1; \".\"; 2", "a.b.c", {"b.c", "c", "c"}},
      {"%1 = WM_GETTEXT; 0; %1; null", "same", {"same", "same", "same"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszLine);
    std::u16string start = Widen(c.pszStart);
    g_aVariables[0] = (LONG_PTR)start.c_str();
    EXPECT_EQ(Exec(c.pszLine), 1);
    EXPECT_EQ(TextAt(g_aVariables[0]), c.apszRuns[0]);
    for (int i = 1; i < 3; i++) {
      EXPECT_EQ(StatementExec(m_pLast, m_pNode, nullptr, m_pBm, PHASE_RESTORE), 1) << i;
      EXPECT_EQ(g_fScriptError, 0) << i;
      EXPECT_EQ(TextAt(g_aVariables[0]), c.apszRuns[i]) << i;
      EXPECT_EQ(g_aVariables[0], Result());  // the statement's own text
    }
  }
}

// ---- WM_GETIDFROMRANGE over large ranges -----------------------------------------------------------

std::atomic<long> s_nAsked{0};     // TB_ISBUTTONCHECKED questions the toolbar received
std::atomic<long> s_nErrorAt{-1};  // after this many, the script error flag is set (-1: never)
WNDPROC s_pfnToolbarPrev = nullptr;

// A toolbar with no button checked, whatever the identifier, that counts the questions.
LRESULT CALLBACK CountingToolbarProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == TB_ISBUTTONCHECKED) {
    if (++s_nAsked == s_nErrorAt) g_fScriptError = 1;
    return 0;
  }
  return CallWindowProcW(s_pfnToolbarPrev, hwnd, uMsg, wParam, lParam);
}

// The identifiers asked are those a command can carry (up to 65535), whatever the range says,
// and the search stops as soon as the script error flag is set.
TEST_F(CommandTest, IdRangeIsBoundedAndStopsOnTheErrorFlag) {
  s_pfnToolbarPrev =
      (WNDPROC)SetWindowLongPtrW(m_hwndToolbar, GWLP_WNDPROC, (LONG_PTR)CountingToolbarProc);
  ASSERT_NE(s_pfnToolbarPrev, nullptr);
  struct Case {
    const char* pszLine;
    long nErrorAt;
    long nAsked;  // questions asked in all
  };
  static const Case kCases[] = {
      {"WM_GETIDFROMRANGE; %6; 1; -1", -1, 65535},
      {"WM_GETIDFROMRANGE; %6; 65530; 70000", -1, 6},
      {"WM_GETIDFROMRANGE; %6; 1; 5000", 10, 10},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszLine);
    s_nAsked = 0;
    s_nErrorAt = c.nErrorAt;
    std::u16string text = Widen(c.pszLine);
    m_pLast = StatementParse(&text[0]);
    ASSERT_NE(m_pLast, nullptr);
    m_pLast->nPhase = PHASE_CAPTURE;
    m_pNode->pScript = StatementAppend(m_pNode->pScript, m_pLast);
    g_aVariables[5] = (LONG_PTR)m_hwndToolbar;
    g_fScriptError = 0;
    EXPECT_EQ(StatementExec(m_pLast, m_pNode, nullptr, m_pBm, PHASE_CAPTURE), 0);
    EXPECT_EQ(s_nAsked.load(), c.nAsked);
  }
  g_fScriptError = 0;
  SetWindowLongPtrW(m_hwndToolbar, GWLP_WNDPROC, (LONG_PTR)s_pfnToolbarPrev);
}

// A button text longer than every buffer on its way (the statement's 100 bytes, the hook's private
// copy) comes back cut to the statement's buffer, whatever its length.
TEST_F(CommandTest, LongButtonTextIsCut) {
  struct Case {
    int nId;
    size_t cchText;
  };
  static const Case kCases[] = {{500, 49}, {501, 199}, {502, 200}, {503, 400}, {504, 700},
                                {505, 5000}};
  std::vector<std::u16string> texts;
  for (const Case& c : kCases) {
    std::u16string text;
    for (size_t i = 0; i < c.cchText; i++) text += (char16_t)(u'a' + i % 26);
    texts.push_back(text);
  }
  for (size_t k = 0; k < texts.size(); k++) {
    TBBUTTON button;
    memset(&button, 0, sizeof(button));
    button.idCommand = kCases[k].nId;
    button.fsState = TBSTATE_ENABLED;
    button.iString = (INT_PTR)texts[k].c_str();
    ASSERT_TRUE(SendMessageW(m_hwndToolbar, TB_ADDBUTTONSW, 1, (LPARAM)&button));
  }
  for (size_t k = 0; k < texts.size(); k++) {
    SCOPED_TRACE(kCases[k].cchText);
    std::string line = "TB_GETBUTTONTEXT; %6; " + std::to_string(kCases[k].nId) + "; null";
    EXPECT_EQ(Exec(line, PHASE_CAPTURE), 1);
    EXPECT_EQ(TextResult(), Narrow(texts[k].substr(0, 49).c_str()));
    EXPECT_FALSE(IsWindowHooked(m_hwndToolbar));
  }
}

// ---- List views and tree views ------------------------------------------------------------------

TEST_F(CommandTest, ListFocusedItemText) {
  struct Case {
    int nItem;           // item given focus and selection, -1: none
    const char* pszLine;
    int nStatus;
    const char* pszText;
  };
  static const Case kCases[] = {
      {1, "LVM_GETFOCUSEDITEM; %2; 1; 0", 1, "Beta"},
      {1, "LVM_GETFOCUSEDITEM; %2; 2; 65537", 1, "22"},   // column 1 only
      {1, "LVM_GETFOCUSEDITEM; %2; 3; 2", 1, "Beta$22"},  // columns 0 and 1
      {3, "LVM_GETFOCUSEDITEM; %2; 1; 2", 1, "hidden$4"}, // the text behind the item data
      {-1, "LVM_GETFOCUSEDITEM; %2; 1; 0", 1, ""},        // no focused item: empty, no failure
      {1, "LVM_GETFOCUSEDITEM; 0; 1; 0", 0, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszLine + std::string(" item ") + std::to_string(c.nItem));
    for (int i = 0; i < 5; i++) SetListState(i, i == c.nItem ? LVIS_FOCUSED | LVIS_SELECTED : 0);
    EXPECT_EQ(Exec(c.pszLine), c.nStatus);
    if (c.nStatus) {
      EXPECT_EQ(TextResult(), c.pszText);
    }
    EXPECT_FALSE(IsWindowHooked(m_hwndList));
  }
}

TEST_F(CommandTest, ListFindItem) {
  struct Case {
    const char* pszLine;
    int nStatus;
    LONG_PTR lResult;
  };
  static const Case kCases[] = {
      {"LVM_FINDITEM; %2; -1; \"memo\"", 1, 2},
      {"LVM_FINDITEM; %2; -1; \"nothing\"", 1, 0},  // item 0 stands in
      {"LVM_FINDITEM; %2; 1; \"nothing\"", 0, 0},
      {"LVM_FINDITEM; %2; 65537; \"22\"", 1, 1},
      {"LVM_FINDITEM; %2; 2; \"hidden$4\"", 1, 3},
      {"LVM_FINDITEM; %2; null; \"Beta\"", 1, 1},
      {"LVM_FINDITEM; %2; null; \"Del\"", 1, 4},        // the start of a text
      {"LVM_FINDITEM; %2; null; \"memo.txt\"", 1, 2},   // the name without its extension
      {"LVM_FINDITEM; %2; null; \"zzz\"", 1, -1},
      {"LVM_FINDITEM; 0; null; \"Beta\"", 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszLine);
    EXPECT_EQ(Exec(c.pszLine, PHASE_CAPTURE), c.nStatus);
    if (c.nStatus) {
      EXPECT_EQ(Result(), c.lResult);
    }
  }
}

// An item whose first column is empty and whose item data is a number: its data is not taken
// for the address of its text (that would read from address 0x1234), it has no text.
TEST_F(CommandTest, ListItemDataThatIsANumberCountsAsNoText) {
  LVITEMW add;
  memset(&add, 0, sizeof(add));
  add.mask = LVIF_TEXT | LVIF_PARAM;
  add.iItem = 5;
  add.pszText = (LPWSTR)u"";
  add.lParam = 0x1234;
  ASSERT_EQ(SendMessageW(m_hwndList, LVM_INSERTITEMW, 0, (LPARAM)&add), 5);
  for (int i = 0; i < 6; i++) SetListState(i, i == 5 ? LVIS_FOCUSED | LVIS_SELECTED : 0);
  struct Case {
    const char* pszLine;
    int nStatus;
    LONG_PTR lResult;  // -1: not compared
  };
  static const Case kCases[] = {
      {"LVM_GETFOCUSEDITEM; %2; 1; 0", 0, -1},    // no text: the statement fails
      {"LVM_FINDITEM; %2; -1; \"zzz\"", 1, 0},  // every item read, item 0 stands in
      {"LVM_FINDITEM; %2; 1; \"Beta\"", 1, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszLine);
    EXPECT_EQ(Exec(c.pszLine, PHASE_CAPTURE), c.nStatus);
    if (c.lResult != -1) {
      EXPECT_EQ(Result(), c.lResult);
    }
    EXPECT_FALSE(IsWindowHooked(m_hwndList));
  }
}

TEST_F(CommandTest, ListSetItemAndItemData) {
  SetListState(0, LVIS_SELECTED);
  SetListState(1, LVIS_FOCUSED);
  EXPECT_EQ(Exec("LVM_SETITEM; %2; 3; 7"), 1);
  for (int i = 0; i < 5; i++)
    EXPECT_EQ(ListState(i), i == 3 ? (UINT)(LVIS_FOCUSED | LVIS_SELECTED) : 0u) << i;
  EXPECT_EQ(Exec("WM_GETOBSID; %2; 0; null"), 1);
  EXPECT_EQ(Result(), (LONG_PTR)g_szScHidden);
  g_aVariables[0] = (LONG_PTR)g_szScHidden;
  EXPECT_EQ(Exec("WM_SETOBSID; %2; 0; %1"), 1);
  EXPECT_EQ(Result(), 3);
  EXPECT_EQ(Exec("WM_SETOBSID; %2; 0; 0"), 1);
  EXPECT_EQ(Result(), -1);
  EXPECT_EQ(Exec("WM_SETOBSID; %2; 0; 12345"), 0);
  EXPECT_EQ(g_fScriptError, 1);
  EXPECT_EQ(Exec("LVM_SETITEM; %2; -1; 4"), 1);
  for (int i = 0; i < 5; i++) EXPECT_EQ(ListState(i), 0u) << i;
  EXPECT_EQ(Exec("WM_GETOBSID; %2; 0; null", PHASE_CAPTURE), 0);  // no focused item
  EXPECT_FALSE(IsWindowHooked(m_hwndList));
}

TEST_F(CommandTest, TreePathReadAndSelected) {
  // Reading: select by path, read back.
  struct Case {
    const char* pszPath;   // operand 3 of "TVM_SETFOCUSEDITEM"
    const char* pszShown;  // the selected item afterwards
    const char* pszRead;   // what "TVM_GETFOCUSEDITEM" reads then ("" when it fails)
  };
  static const Case kCases[] = {
      {"\"A$B\"", "B", "A$B"},
      {"\"A$C\"", "C", "A$C"},
      {"\"D\"", "D", "D"},
      {"\"A$X\"", "(none)", ""},
      {"\"Other$E\"", "(none)", ""},  // below another top-level item: not reachable
      {"null", "(none)", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszPath);
    EXPECT_EQ(Exec(std::string("TVM_SETFOCUSEDITEM; %7; null; ") + c.pszPath), 1);
    EXPECT_EQ(SelectedTreeText(), c.pszShown);
    int nStatus = Exec("TVM_GETFOCUSEDITEM; %7; null; null", PHASE_CAPTURE);
    EXPECT_EQ(nStatus, c.pszRead[0] ? 1 : 0);
    if (nStatus) {
      EXPECT_EQ(TextResult(), c.pszRead);
    }
  }
  // A selection below the other top-level item includes that item's text; the first top-level
  // item's text only when it is itself selected.
  HTREEITEM hOther = (HTREEITEM)SendMessageW(m_hwndTree, TVM_GETNEXTITEM, TVGN_NEXT,
      SendMessageW(m_hwndTree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  HTREEITEM hE = (HTREEITEM)SendMessageW(m_hwndTree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)hOther);
  SendMessageW(m_hwndTree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)hE);
  EXPECT_EQ(Exec("TVM_GETFOCUSEDITEM; %7; null; null"), 1);
  EXPECT_EQ(TextResult(), "Other$E");
  SendMessageW(m_hwndTree, TVM_SELECTITEM, TVGN_CARET,
               SendMessageW(m_hwndTree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  EXPECT_EQ(Exec("TVM_GETFOCUSEDITEM; %7; null; null"), 1);
  EXPECT_EQ(TextResult(), "Top");
  EXPECT_EQ(Exec("TVM_GETFOCUSEDITEM; 0; null; null"), 0);
}

}  // namespace
