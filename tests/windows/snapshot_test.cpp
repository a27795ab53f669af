// Tests of the live snapshots (shape, z-order, adoption of owned windows across processes), the
// window chains and their ordinals, and the tree searches with visit marks.
#include <gtest/gtest.h>

#include "winmodel_fixture.h"

using treenote::Narrow;
using treenote::ParseTree;
using treenote::Shape;

namespace {

class SnapshotTest : public FixtureDeviceTest {
 protected:
  void SetUp() override {
    FixtureDeviceTest::SetUp();
    m_hwndMain = FixtureStart(FX_MAIN_PATH, nullptr, FX_MAIN_CLASS, &m_pid);
    ASSERT_NE(m_hwndMain, nullptr);
  }
  HWND m_hwndMain = nullptr;
  DWORD m_pid = 0;
};

// The fixture's windows: dialog (owned by main), panel and main in z-order. After adoption the
// dialog hangs under main after main's own children, and the top level is renumbered 0, 1. A
// window of another process owned by main is taken into the snapshot and adopted too.
TEST_F(SnapshotTest, LiveTreeShapeAdoptionAndForeignOwnedWindows) {
  static const char kFixture[] =
      "RootNode##:0[FxPanel:0,FxMain:1[Edit:0#101,Button:1#102,Static:2#103,"
      "#32770:3[Edit:0#201,Button:1#1]]]";
  static const char kWithForeign[] =
      "RootNode##:0[FxPanel:0,FxMain:1[Edit:0#101,Button:1#102,Static:2#103,SeqWnd:3,"
      "#32770:4[Edit:0#201,Button:1#1]]]";
  struct Case {
    bool fForeign;         // a window of the test's process owned by main exists
    const char* pszShape;  // expected tree
  };
  static const Case kCases[] = {{false, kFixture}, {true, kWithForeign}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fForeign ? "with a foreign owned window" : "fixture only");
    if (c.fForeign) {
      ASSERT_NE(SeqCreateWindow(1, WS_POPUP, m_hwndMain), nullptr);
    }
    Node* pLive = BuildLiveTree(m_pid, m_hwndMain);
    ASSERT_NE(pLive, nullptr);
    EXPECT_EQ(Shape(pLive), c.pszShape);
    EXPECT_TRUE(pLive->fAnyName);
    EXPECT_EQ(pLive->hwnd, m_hwndMain);
    EXPECT_EQ(pLive->dwProcessId, m_pid);
    Node* pMain = NodeNthChild(pLive, 1);
    ASSERT_NE(pMain, nullptr);
    EXPECT_EQ(pMain->hwnd, m_hwndMain);
    EXPECT_EQ(pMain->dwProcessId, m_pid);
    EXPECT_EQ(pMain->pChild->pParent, pMain);
    NodeFree(pLive);
  }
}

// Before adoption the top level is in z-order with every window numbered.
TEST_F(SnapshotTest, SnapshotProcessKeepsZOrderBeforeAdoption) {
  Node* pRoot = SnapshotProcess(m_pid);
  ASSERT_NE(pRoot, nullptr);
  EXPECT_EQ(Shape(pRoot),
            "RootNode##:0[#32770:0[Edit:0#201,Button:1#1],FxPanel:1,"
            "FxMain:2[Edit:0#101,Button:1#102,Static:2#103]]");
  EXPECT_EQ(pRoot->hwnd, nullptr);
  NodeFree(pRoot);
}

TEST_F(SnapshotTest, ProcessWithoutWindowsGivesBareRootBoundToFront) {
  Node* pLive = BuildLiveTree(GetCurrentProcessId(), m_hwndMain);
  ASSERT_NE(pLive, nullptr);
  EXPECT_EQ(pLive->pChild, nullptr);
  EXPECT_EQ(pLive->hwnd, m_hwndMain);
  EXPECT_TRUE(IsRootMarker(pLive));
  NodeFree(pLive);
}

TEST_F(SnapshotTest, WindowInProcessFollowsParentsAndOwners) {
  HWND hwndForeign = SeqCreateWindow(1, WS_POPUP, m_hwndMain);
  HWND hwndLoose = SeqCreateWindow(2, WS_POPUP, nullptr);
  EXPECT_TRUE(WindowInProcess(GetDlgItem(m_hwndMain, FX_MAIN_EDIT), m_pid));
  EXPECT_TRUE(WindowInProcess(hwndForeign, m_pid));
  EXPECT_FALSE(WindowInProcess(hwndLoose, m_pid));
  EXPECT_FALSE(WindowInProcess(nullptr, m_pid));
}

TEST_F(SnapshotTest, LongClassNameIsCutTo99Characters) {
  std::u16string name(120, u'k');
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = name.c_str();
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND hwnd = CreateWindowExW(0, name.c_str(), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  Node node{};
  NodeInit(&node);
  ASSERT_TRUE(RecordWindow(&node, hwnd));
  EXPECT_EQ(std::u16string(node.pszName), name.substr(0, 99));
  EXPECT_EQ(node.hwnd, hwnd);
  EXPECT_EQ(node.dwProcessId, GetCurrentProcessId());
  LocalFree(node.pszName);
}

// Four windows of the fixture's process and two of another process lie above the target among
// main's children: the chain node of the target gets ordinal 4. Main itself is the third
// top-level window of its process (after the dialog and the panel).
TEST_F(SnapshotTest, ChainOrdinalsSkipWindowsOfOtherProcesses) {
  ASSERT_NE(SeqCreateWindow(1, WS_CHILD, m_hwndMain, 900), nullptr);
  ASSERT_NE(SendMessageW(m_hwndMain, FXM_ADDCHILD, 104, 0), 0);
  ASSERT_NE(SeqCreateWindow(2, WS_CHILD, m_hwndMain, 901), nullptr);
  HWND hwndTarget = (HWND)SendMessageW(m_hwndMain, FXM_ADDCHILD, 105, (LPARAM)WC_BUTTONW);
  ASSERT_NE(hwndTarget, nullptr);

  Node* pTop = BuildWindowChain(hwndTarget);
  ASSERT_NE(pTop, nullptr);
  EXPECT_EQ(Shape(pTop), "RootNode##:0[FxMain:2[Button:4#105]]");
  EXPECT_TRUE(pTop->fAnyName);
  EXPECT_EQ(pTop->hwnd, m_hwndMain);
  for (Node* p = pTop; p; p = p->pChild) {
    EXPECT_EQ(p->dwProcessId, m_pid);
    if (p->pChild) {
      EXPECT_EQ(p->pChild->pParent, p);
    }
  }
  EXPECT_EQ(pTop->pChild->pChild->hwnd, hwndTarget);
  NodeFree(pTop);
}

TEST_F(SnapshotTest, ChainOfTopLevelWindowHasTwoNodes) {
  HWND hwndPanel = FindWindowW(FX_PANEL_CLASS, nullptr);
  ASSERT_NE(hwndPanel, nullptr);
  Node* pTop = BuildWindowChain(hwndPanel);
  ASSERT_NE(pTop, nullptr);
  EXPECT_EQ(Shape(pTop), "RootNode##:0[FxPanel:1]");
  EXPECT_EQ(pTop->hwnd, hwndPanel);
  EXPECT_EQ(pTop->pChild->hwnd, hwndPanel);
  EXPECT_EQ(BuildWindowChain(nullptr), nullptr);
  NodeFree(pTop);
}

TEST_F(SnapshotTest, ForegroundTopWindowClimbsParentsAndOwners) {
  HWND hwndDialog = FindWindowW(u"#32770", nullptr);
  ASSERT_NE(hwndDialog, nullptr);
  ASSERT_TRUE(DeviceBringToFront(hwndDialog));
  ASSERT_EQ(GetForegroundWindow(), hwndDialog);
  EXPECT_EQ(GetForegroundTopWindow(), m_hwndMain);  // the dialog's owner
}

// ---- Searches on plain trees ---------------------------------------------------------------------

TEST(TreeSearch, DirectChildrenBeforeGrandchildren) {
  Node* pTree = ParseTree("Root(A(Target{i7}),B,Target{i8})");
  Node* pFound = FindDescendant(pTree, (LONG_PTR)u"target", FIND_BY_NAME, TRUE, FALSE);
  ASSERT_NE(pFound, nullptr);
  EXPECT_EQ(pFound->nCtrlId, 8u);
  EXPECT_EQ(FindDescendant(pTree, (LONG_PTR)u"Missing", FIND_BY_NAME, TRUE, FALSE), nullptr);
  EXPECT_EQ(FindDescendant(pTree->pChild, (LONG_PTR)u"B", FIND_BY_NAME, FALSE, FALSE), nullptr);
  NodeFree(pTree);
}

TEST(TreeSearch, SkipVisitedEnumeratesMatchesOnce) {
  Node* pTree = ParseTree("Root(A(Edit{i1}),Edit{i2},B)");
  struct Step {
    DWORD nExpected;  // control identifier of the match, 0 for none
  };
  static const Step kSteps[] = {{2}, {1}, {0}};
  for (const Step& s : kSteps) {
    Node* p = FindDescendant(pTree, (LONG_PTR)u"Edit", FIND_BY_NAME, TRUE, TRUE);
    EXPECT_EQ(p ? p->nCtrlId : 0u, s.nExpected);
  }
  ClearVisitMarks(pTree);
  Node* p = FindDescendant(pTree, (LONG_PTR)u"Edit", FIND_BY_NAME, TRUE, TRUE);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->nCtrlId, 2u);
  ClearVisitMarks(pTree);
  NodeFree(pTree);
}

TEST(TreeSearch, ByControlIdentifierAndByWindow) {
  Node* pTree = ParseTree("Root(A{i5}{h300}(B{i6}{h400}),C{i7}{h500})");
  struct Case {
    LONG_PTR lKey;
    int nMode;
    const char* pszFound;  // name of the node found, "" for none
  };
  static const Case kCases[] = {
      {6, FIND_BY_CTRLID, "B"},   {400, FIND_BY_CTRLID, "B"},  // a handle works as identifier
      {500, FIND_BY_WINDOW, "C"}, {7, FIND_BY_WINDOW, ""},     {9, FIND_BY_CTRLID, ""},
  };
  for (const Case& c : kCases) {
    Node* p = FindDescendant(pTree, c.lKey, c.nMode, TRUE, FALSE);
    EXPECT_EQ(p ? Narrow(p->pszName) : "", c.pszFound) << c.lKey;
  }
  EXPECT_EQ(FindWindowNode(pTree, (HWND)300, TRUE, FALSE), pTree->pChild);
  EXPECT_EQ(FindWindowNode(pTree->pChild, (HWND)300, FALSE, FALSE), pTree->pChild);  // itself
  EXPECT_EQ(FindWindowNode(pTree, nullptr, TRUE, FALSE), nullptr);
  NodeFree(pTree);
}

TEST(TreeSearch, NamePath) {
  Node* pTree = ParseTree("Root(Other(Dialog),Contacts(Edit,Dialog{i3}))");
  static const LPCWSTR kPath[] = {u"Contacts", u"Dialog"};
  static const LPCWSTR kMissing[] = {u"Nobody", u"Dialog"};
  Node* p = FindByNamePath(pTree, kPath, 2, FALSE, FALSE);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->nCtrlId, 3u);
  EXPECT_EQ(FindByNamePath(pTree, kMissing, 2, FALSE, FALSE), nullptr);
  EXPECT_EQ(FindByNamePath(pTree, kPath, 0, FALSE, FALSE), pTree);
  NodeFree(pTree);
}

TEST(TreeSearch, IsDialogClass) {
  struct Case {
    const char16_t* pszName;
    BOOL fDialog;
  };
  static const Case kCases[] = {
      {u"#32770", TRUE}, {u"dialog", TRUE}, {u"DIALOG", TRUE}, {u"Dialogs", FALSE}, {nullptr, FALSE}};
  for (const Case& c : kCases) {
    Node node{};
    NodeInit(&node);
    node.pszName = (LPWSTR)c.pszName;
    EXPECT_EQ(IsDialogClass(&node), c.fDialog);
  }
  EXPECT_FALSE(IsDialogClass(nullptr));
}

}  // namespace
