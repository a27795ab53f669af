// Tests of the bookmark capture: the pairing of a window chain with the application's description
// (order of the candidates, bound windows, any-name nodes, the foreground rematch), the bottom-up
// order of the capture steps, the window text, the control state by exact class name, and the
// refusal of a contact card that has not been saved yet.
#include <gtest/gtest.h>

#include <string>

#include "bookmarks.h"
#include "winmodel_fixture.h"

namespace {

using treenote::Narrow;
using treenote::Widen;

const UINT kOrderMsg = WM_USER + 1;  // sent by the capture scripts to window 1: wParam says who

class CaptureTest : public FixtureDeviceTest {
 protected:
  void SetUp() override {
    FixtureDeviceTest::SetUp();
    for (LONG_PTR& v : g_aVariables) v = 0;
    SeqIgnore(WM_GETTEXT);
    SeqIgnore(WM_GETTEXTLENGTH);
    DeviceClearUiRecords();
  }
  void TearDown() override {
    for (Node* p : m_trees) NodeFree(p);
    for (LONG_PTR& v : g_aVariables) v = 0;
    FixtureDeviceTest::TearDown();
  }
  // A description node (basic) named pszName, appended to pParent, matched and bound to hwnd.
  Node* Desc(Node* pParent, const char* pszName, HWND hwnd) {
    Node* pNode = NodeCreate();
    pNode->pszName = StringDuplicate(Widen(pszName).c_str(), -1);
    pNode->hwnd = hwnd;
    pNode->fMatched = TRUE;
    if (pParent) {
      NodeAppendChild(pParent, pNode, TRUE);
      pNode->pParent = pParent;
    } else {
      m_trees.push_back(pNode);
    }
    return pNode;
  }
  // A chain node (extended) named pszName bound to hwnd, below pParent.
  Node* Chain(Node* pParent, const char* pszName, HWND hwnd) {
    Node* pNode = NodeCreateExtended(Widen(pszName).c_str());
    pNode->fAnyName = FALSE;
    pNode->hwnd = hwnd;
    if (pParent) {
      NodeAppendChild(pParent, pNode, TRUE);
      pNode->pParent = pParent;
    } else {
      m_trees.push_back(pNode);
    }
    return pNode;
  }
  Node* Own(Node* pTree) {
    m_trees.push_back(pTree);
    return pTree;
  }
  // A capture statement that tells window 1 (variable %9) it ran, with wParam nWho.
  static void AddOrderScript(Node* pDesc, int nWho) {
    std::u16string line = Widen("WM_USER+1; %9; " + std::to_string(nWho) + "; 0; IN");
    Statement* s = StatementParse(&line[0]);
    ASSERT_NE(s, nullptr);
    pDesc->pScript = StatementAppend(pDesc->pScript, s);
    pDesc->nStatements++;
  }
  static HWND MakeEdit(HWND hwndParent, int nId, LPCWSTR pszText) {
    return CreateWindowExW(0, WC_EDITW, pszText, WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, hwndParent,
                           (HMENU)(INT_PTR)nId, nullptr, nullptr);
  }
  std::vector<Node*> m_trees;
};

// The chain top -> main window -> focused edit paired with an application whose main-window
// description has two "Edit" children: the first is bound to another edit (and names no
// any-name), so the second is taken. The capture steps run bottom-up: edit, main window, top;
// each chain node carries its description's name and ordinal afterwards.
TEST_F(CaptureTest, PairingOrderAndBottomUpCapture) {
  HWND hwndMain = SeqCreateWindow(1, WS_OVERLAPPED, nullptr);
  HWND hwndEdit = MakeEdit(hwndMain, 11, u"focused");
  HWND hwndOtherEdit = MakeEdit(hwndMain, 12, u"other");
  ASSERT_TRUE(hwndEdit && hwndOtherEdit);
  g_aVariables[8] = (LONG_PTR)hwndMain;

  Node* pApp = Desc(nullptr, "App", hwndMain);
  pApp->fAnyName = TRUE;
  pApp->nOrdinal = 4;
  Node* pMain = Desc(pApp, "SeqWnd", hwndMain);
  Node* pFirst = Desc(pMain, "Edit", hwndOtherEdit);
  Node* pSecond = Desc(pMain, "Edit", hwndEdit);
  AddOrderScript(pApp, 1);
  AddOrderScript(pMain, 2);
  AddOrderScript(pFirst, 9);  // never runs: the first candidate does not fit
  AddOrderScript(pSecond, 3);

  Node* pTop = Own(BuildWindowChain(hwndEdit));
  ASSERT_NE(pTop, nullptr);
  ASSERT_NE(pTop->pChild, nullptr);
  ASSERT_NE(pTop->pChild->pChild, nullptr);
  SeqTake();
  EXPECT_TRUE(FillBookmark(pApp, pTop, pApp));
  static const SeqEntry kOrder[] = {
      {1, kOrderMsg, 3, 0, SEQ_SENT, SEQ_KIND_ANY},
      {1, kOrderMsg, 2, 0, SEQ_SENT, SEQ_KIND_ANY},
      {1, kOrderMsg, 1, 0, SEQ_SENT, SEQ_KIND_ANY},
  };
  SEQ_CHECK(kOrder);
  Node* pChainMain = pTop->pChild;
  Node* pChainEdit = pChainMain->pChild;
  EXPECT_EQ(Narrow(pTop->pszName), "App");
  EXPECT_EQ(pTop->nOrdinal, 4);
  EXPECT_EQ(Narrow(pChainMain->pszName), "SeqWnd");
  EXPECT_EQ(Narrow(pChainEdit->pszName), "Edit");
  EXPECT_EQ(pChainEdit->nOrdinal, pSecond->nOrdinal);
  EXPECT_EQ(pChainEdit->hwnd, hwndEdit);
}

// Pairing one chain node with one description: the bound windows must agree unless either side
// names any class (fAnyName); a description that is not matched never pairs.
TEST_F(CaptureTest, PairingByWindowAndAnyName) {
  HWND hwndA = SeqCreateWindow(1, WS_OVERLAPPED, nullptr);
  HWND hwndB = SeqCreateWindow(2, WS_OVERLAPPED, nullptr);
  struct Case {
    const char* pszWhat;
    bool fSameWindow;
    BOOL fDescAnyName;
    BOOL fChainAnyName;
    BOOL fDescMatched;
    BOOL fResult;
  };
  static const Case kCases[] = {
      {"same window", true, FALSE, FALSE, TRUE, TRUE},
      {"another window", false, FALSE, FALSE, TRUE, FALSE},
      {"another window, any-name description", false, TRUE, FALSE, TRUE, TRUE},
      {"another window, any-name chain node", false, FALSE, TRUE, TRUE, TRUE},
      {"description not matched", true, FALSE, FALSE, FALSE, FALSE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    Node* pDesc = Desc(nullptr, "SeqWnd", hwndA);
    pDesc->fAnyName = c.fDescAnyName;
    pDesc->fMatched = c.fDescMatched;
    Node* pChain = Chain(nullptr, "SeqWnd", c.fSameWindow ? hwndA : hwndB);
    pChain->fAnyName = c.fChainAnyName;
    EXPECT_EQ(FillBookmark(pDesc, pChain, pDesc), c.fResult);
  }
}

// A foreground description bound to another window of the class is matched again against the
// chain's window; the pairing holds only when that window fits the description.
TEST_F(CaptureTest, ForegroundDescriptionIsRematchedToTheChainWindow) {
  HWND hwndMain = SeqCreateWindow(1, WS_OVERLAPPED, nullptr);
  HWND hwndEdit = MakeEdit(hwndMain, 11, u"text");
  HWND hwndOther = SeqCreateWindow(2, WS_OVERLAPPED, nullptr);
  struct Case {
    const char* pszWhat;
    bool fRequireList;  // the description also requires a child the window does not have
    BOOL fResult;
  };
  static const Case kCases[] = {{"the window fits", false, TRUE},
                                {"the window lacks a required child", true, FALSE}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    Node* pApp = Desc(nullptr, "App", hwndOther);
    pApp->fAnyName = TRUE;
    Node* pMain = Desc(pApp, "SeqWnd", hwndOther);
    pMain->fForeground = TRUE;
    Desc(pMain, "Edit", nullptr)->fMatched = FALSE;
    if (c.fRequireList) Desc(pMain, "Listbox", nullptr)->fMatched = FALSE;
    Node* pTop = Own(BuildWindowChain(hwndEdit));
    ASSERT_NE(pTop, nullptr);
    EXPECT_EQ(FillBookmark(pApp, pTop, pApp), c.fResult);
    if (c.fResult) {
      EXPECT_EQ(pMain->hwnd, hwndMain);
      EXPECT_EQ(pMain->pChild->hwnd, hwndEdit);
    }
  }
}

// The window text is read when the description asks for it (fHasText), unless the node names
// any class after the copy, or has no window.
TEST_F(CaptureTest, WindowTextWithAndWithoutAnyName) {
  HWND hwnd = SeqCreateWindow(1, WS_OVERLAPPED, nullptr, 0, u"The title");
  struct Case {
    BOOL fHasText;
    BOOL fAnyName;
    bool fWindow;
    const char* pszText;  // nullptr: none
  };
  static const Case kCases[] = {
      {TRUE, FALSE, true, "The title"},
      {TRUE, TRUE, true, nullptr},
      {FALSE, FALSE, true, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.fHasText << c.fAnyName);
    Node* pDesc = Desc(nullptr, "SeqWnd", hwnd);
    pDesc->fHasText = c.fHasText;
    pDesc->fAnyName = c.fAnyName;
    Node* pChain = Chain(nullptr, "SeqWnd", c.fWindow ? hwnd : nullptr);
    EXPECT_TRUE(FillBookmark(pDesc, pChain, pDesc));
    if (c.pszText) {
      EXPECT_EQ(Narrow(pChain->pszText), c.pszText);
    } else {
      EXPECT_EQ(pChain->pszText, nullptr);
    }
  }
}

// The control state is captured by the description's name after the copy: "Edit" captures the
// caret, the pattern "Edit*" (which pairs with the edit just as well) captures nothing.
TEST_F(CaptureTest, ControlStateByExactClassName) {
  HWND hwndMain = SeqCreateWindow(1, WS_OVERLAPPED, nullptr);
  HWND hwndEdit = MakeEdit(hwndMain, 11, u"0123456789");
  SendMessageW(hwndEdit, EM_SETSEL, 4, 4);
  struct Case {
    const char* pszDescName;
    BOOL fHasValue;
    LONG_PTR lValue;
  };
  static const Case kCases[] = {{"Edit", TRUE, 4}, {"Edit*", FALSE, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszDescName);
    Node* pDesc = Desc(nullptr, c.pszDescName, hwndEdit);
    Node* pChain = Chain(nullptr, "Edit", hwndEdit);
    EXPECT_TRUE(FillBookmark(pDesc, pChain, pDesc));
    EXPECT_EQ(pChain->fHasValue, c.fHasValue);
    EXPECT_EQ(pChain->lValue, c.lValue);
    EXPECT_EQ(Narrow(pChain->pszName), c.pszDescName);
  }
}

// A contact card that has not been saved yet (its card window, at ordinal 2 under "Contacts",
// shows the placeholder title) is refused with a message, after the wait cursor has gone; any
// other card is captured and the cursor stays.
TEST_F(CaptureTest, NewContactIsRefused) {
  HWND hwndCard = SeqCreateWindow(1, WS_OVERLAPPED, nullptr, 0, u"< Name >");
  struct Case {
    const char* pszWhat;
    const char* pszText;  // the card's captured text; nullptr: read from its window
    LONG nOrdinal;
    BOOL fAppAnyName;
    BOOL fResult;
  };
  static const Case kCases[] = {
      {"placeholder", "< Name >", 2, TRUE, FALSE},
      {"placeholder in another case", "< nAME >", 2, TRUE, FALSE},
      {"placeholder read from the window", nullptr, 2, TRUE, FALSE},
      {"a saved contact", "Anna Berg", 2, TRUE, TRUE},
      {"another ordinal", "< Name >", 1, TRUE, TRUE},
      {"application node bound to its window", "< Name >", 2, FALSE, TRUE},
  };
  HCURSOR hWait = LoadCursorW(nullptr, IDC_WAIT);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    DeviceClearUiRecords();
    SetCursor(hWait);
    Node* pDesc = Desc(nullptr, "Contacts App", nullptr);
    Node* pChain = Chain(nullptr, "Contacts App", c.fAppAnyName ? nullptr : hwndCard);
    pChain->fAnyName = c.fAppAnyName;
    Node* pCard = Chain(Chain(pChain, "Contacts", nullptr), "Dialog", hwndCard);
    pCard->nOrdinal = c.nOrdinal;
    if (c.pszText) NodeSetText(pCard, Widen(c.pszText).c_str());
    if (!c.fResult) DeviceQueueMessageBoxAnswer(IDOK);  // the user dismisses the refusal
    EXPECT_EQ(CaptureNode(pChain, pDesc, pDesc), c.fResult);
    std::vector<DeviceMessageBoxRecord> boxes = DeviceMessageBoxes();
    if (c.fResult) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(GetCursor(), hWait);
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text,
                u"The Contact is new. Please save it and continue with the bookmark.");
      EXPECT_EQ(boxes[0].uType, (UINT)(MB_SETFOREGROUND | MB_ICONERROR));
      EXPECT_EQ(GetCursor(), nullptr);
    }
  }
  SetCursor(nullptr);
}

}  // namespace
