// Tests of template matching: class-name patterns, required / optional / foreground / ordinal /
// control-id children, bindings undone after a failed attempt, the tab-page rule, the choice of
// the application, and the refresh of bindings against the fixture programs.
#include <gtest/gtest.h>

#include "winmodel_fixture.h"

using treenote::Bindings;
using treenote::Narrow;
using treenote::ParseTree;

namespace {

TEST(MatchClassName, TableOfExamples) {
  struct Case {
    const char16_t* pszPattern;
    const char16_t* pszName;
    BOOL fMatch;
  };
  static const Case kCases[] = {
      {u"Edit", u"EDIT", TRUE},
      {u"Edit?", u"Edit7", TRUE},
      {u"Rich*", u"RichEdit20W", TRUE},
      {u"Rich*Edit", u"RICH20Edit", TRUE},
      {u"Rich*Edit", u"RICH20EDIT", FALSE},  // the text after the star is case-sensitive
      {u"Afx:??:*", u"Afx:42:0:5", TRUE},
      {u"Edit*Box", u"Ed", FALSE},           // shorter than the part before the star
      {u"Edit", u"Ed*", TRUE},               // the star of the second text
      {u"*", u"Anything", TRUE},
      {u"Edit??", u"Edit7", TRUE},           // a '?' beyond the name's end cuts the pattern
      {u"Ed?", u"Edit", FALSE},              // a '?' stands for one character only
      {u"Edit", u"Button", FALSE},
      {u"Ed?t", u"EDIT", TRUE},
      {u"A*b*c", u"Axb*c", TRUE},            // only the first star is special
      {u"A*b*c", u"Axbyc", FALSE},
      {nullptr, u"Edit", FALSE},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(MatchClassName(c.pszPattern, c.pszName), c.fMatch)
        << Narrow(c.pszPattern) << " / " << Narrow(c.pszName);
  }
}

TEST(NodeMatches, AnyNameWithOrdinalComparesOrdinalOnly) {
  Node* pDesc = ParseTree("{a}{n2}Whatever");
  Node* pLive = ParseTree("P(A,B,Static)");
  EXPECT_FALSE(NodeMatches(pDesc, NodeNthChild(pLive, 1)));
  EXPECT_TRUE(NodeMatches(pDesc, NodeNthChild(pLive, 2)));
  NodeFree(pDesc);
  NodeFree(pLive);
}

// Each case matches a description against a live tree whose nodes have hwnd = their pre-order
// position; the bindings of the description afterwards are compared (hwnd, + when matched).
struct TreeCase {
  const char* pszName;
  const char* pszDesc;
  const char* pszLive;
  bool fMatch;
  const char* pszBindings;
};

const TreeCase kTreeCases[] = {
    {"all children accounted", "Dialog(Edit,Button)", "Dialog(Edit,Button)", true,
     "Dialog:1+(Edit:2+,Button:3+)"},
    {"extra live child fails", "Dialog(Edit,Button)", "Dialog(Edit,Button,Static)", false,
     "Dialog:0(Edit:0,Button:0)"},
    {"star takes the extra child", "Dialog(Edit,Button,{o}*)", "Dialog(Edit,Button,Static)", true,
     "Dialog:1+(Edit:2+,Button:3+,*:4+)"},
    {"any-name takes the extra child", "Dialog(Edit,Button,{o}{a}X)",
     "Dialog(Edit,Button,Static)", true, "Dialog:1+(Edit:2+,Button:3+,X:4+)"},
    {"optional child missing", "Dialog(Edit,{o}Button)", "Dialog(Edit)", true,
     "Dialog:1+(Edit:2+,Button:0)"},
    {"required child missing", "Dialog(Edit,Button)", "Dialog(Edit)", false,
     "Dialog:0(Edit:0,Button:0)"},
    {"ordinal decides", "Dialog({n1}Edit,{o}Edit)", "Dialog(Edit,Edit)", true,
     "Dialog:1+(Edit:3+,Edit:2+)"},
    {"control id decides", "Dialog({i5}Button,{i6}Button)", "Dialog(Button{i6},Button{i5})",
     true, "Dialog:1+(Button:3+,Button:2+)"},
    {"children not compared", "{c}Dialog(Edit)", "Dialog(Static,Static)", true,
     "Dialog:1+(Edit:0)"},
    {"bindings undone below", "App(Dialog(Edit,Button),{o}List)", "App(Dialog(Edit,Static))",
     false, "App:0(Dialog:0(Edit:0,Button:0),List:0)"},
    {"class mismatch", "Dialog", "Window", false, "Dialog:0"},
};

class MatchTreeTest : public ::testing::TestWithParam<TreeCase> {};

TEST_P(MatchTreeTest, BindsOrUndoes) {
  const TreeCase& c = GetParam();
  Node* pDesc = ParseTree(c.pszDesc);
  Node* pLive = ParseTree(c.pszLive, true);
  Node* pResult = MatchTree(pDesc, pLive, nullptr);
  EXPECT_EQ(pResult != nullptr, c.fMatch);
  if (pResult) {
    EXPECT_EQ(pResult, pDesc);
  }
  EXPECT_EQ(Bindings(pDesc), c.pszBindings);
  NodeFree(pDesc);
  NodeFree(pLive);
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchTreeTest, ::testing::ValuesIn(kTreeCases),
                         [](const ::testing::TestParamInfo<TreeCase>& info) {
                           std::string s;
                           for (const char* p = info.param.pszName; *p; ++p)
                             s += isalnum((unsigned char)*p) ? *p : '_';
                           return s;
                         });

// Two top-level windows of class X (hwnd 2 and 3) under a live root; a foreground description X.
TEST(MatchTree, ForegroundDescriptionEndsOnTheWindowInFront) {
  struct Case {
    LONG_PTR hwndFocus;  // window in front (named X)
    bool fMatch;
    const char* pszBindings;
  };
  static const Case kCases[] = {
      {3, true, "App:1+(X:3+)"},  // the second one is in front
      {2, true, "App:1+(X:2+)"},  // the first one: the second is absorbed without rebinding
      {9, false, "App:0(X:0)"},   // none in front: X is not matched, App fails, nothing stays
  };
  for (const Case& c : kCases) {
    Node* pDesc = ParseTree("{a}App({f}X)");
    Node* pLive = ParseTree("{a}RootNode##(X,X)", true);
    Node focus{};
    NodeInit(&focus);
    focus.pszName = (LPWSTR)u"X";
    focus.hwnd = (HWND)c.hwndFocus;
    EXPECT_EQ(MatchTree(pDesc, pLive, &focus) != nullptr, c.fMatch) << c.hwndFocus;
    EXPECT_EQ(Bindings(pDesc), c.pszBindings) << c.hwndFocus;
    NodeFree(pDesc);
    NodeFree(pLive);
  }
}

// An attempt that fails, or a pairing that the tab-page rule rejects, leaves no binding behind in
// any node it bound (and only there), including a foreground description that its own rule left unmatched (bound
// to a window that is not in front) and everything below it. The window in front is named by
// its class and live window number.
TEST(MatchTree, FailedAttemptsLeaveNoBindings) {
  struct Case {
    const char* pszName;
    const char* pszDesc;
    const char* pszLive;
    const char* pszFocusClass;
    LONG_PTR hwndFocus;
    bool fMatch;
    const char* pszBindings;
  };
  static const Case kCases[] = {
      {"foreground child not in front, with a required child", "{a}App({f}X(Edit))",
       "{a}R(X(Edit))", "X", 9, false, "App:0(X:0(Edit:0))"},
      {"two foreground windows, neither in front", "{a}App({f}X(Edit))", "{a}R(X(Edit),X(Edit))",
       "X", 9, false, "App:0(X:0(Edit:0))"},
      {"foreground child in front, a sibling missing", "{a}App({f}X(Edit),Y)", "{a}R(X(Edit))",
       "X", 2, false, "App:0(X:0(Edit:0),Y:0)"},
      {"optional foreground tab page rejected, another description takes it",
       "{a}App({f}{o}Page(SysTabControl32(msctls_updown32),{o}#32770),{o}{c}*)",
       "{a}R(Page(SysTabControl32(msctls_updown32)))", "Page", 9, true,
       "App:1+(Page:0(SysTabControl32:0(msctls_updown32:0),#32770:0),*:2+)"},
      {"required foreground tab page rejected",
       "{a}App({f}Page(SysTabControl32(msctls_updown32),{o}#32770),{o}{c}*)",
       "{a}R(Page(SysTabControl32(msctls_updown32)))", "Page", 9, false,
       "App:0(Page:0(SysTabControl32:0(msctls_updown32:0),#32770:0),*:0)"},
      {"tab page rejected", "{a}App(Page(SysTabControl32(msctls_updown32),{o}#32770),{o}{c}*)",
       "{a}R(Page(SysTabControl32(msctls_updown32)))", "Page", 9, false,
       "App:0(Page:0(SysTabControl32:0(msctls_updown32:0),#32770:0),*:0)"},
      {"a window given before the attempt, not reached by it, stays", "{a}App(Edit,{o}List{h7})",
       "{a}R(Static)", "X", 9, false, "App:0(Edit:0,List:7)"},
      {"tab page with its dialog accepted",
       "{a}App({f}Page(SysTabControl32(msctls_updown32),{o}#32770))",
       "{a}R(Page(SysTabControl32(msctls_updown32),#32770))", "Page", 2, true,
       "App:1+(Page:2+(SysTabControl32:3+(msctls_updown32:4+),#32770:5+))"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszName);
    Node* pDesc = ParseTree(c.pszDesc);
    Node* pLive = ParseTree(c.pszLive, true);
    std::u16string focusClass = treenote::Widen(c.pszFocusClass);
    Node focus{};
    NodeInit(&focus);
    focus.pszName = (LPWSTR)focusClass.c_str();
    focus.hwnd = (HWND)c.hwndFocus;
    EXPECT_EQ(MatchTree(pDesc, pLive, &focus) != nullptr, c.fMatch);
    EXPECT_EQ(Bindings(pDesc), c.pszBindings);
    NodeFree(pDesc);
    NodeFree(pLive);
  }
}

// A page holding a tab control whose description has only an up-down child is accepted only
// with a bound dialog child. A page rejected by that rule does not count as matched, even when
// another description takes its window.
TEST(MatchTree, TabPageRule) {
  struct Case {
    const char* pszDesc;
    const char* pszLive;
    bool fMatch;
  };
  static const Case kCases[] = {
      {"{a}App(Page(SysTabControl32(msctls_updown32),{o}#32770))",
       "{a}R(Page(SysTabControl32(msctls_updown32)))", false},
      {"{a}App(Page(SysTabControl32(msctls_updown32),{o}#32770))",
       "{a}R(Page(SysTabControl32(msctls_updown32),#32770))", true},
      {"{a}App(Page(SysTabControl32(msctls_updown32),{o}#32770),{o}{c}*)",
       "{a}R(Page(SysTabControl32(msctls_updown32)))", false},
      {"{a}App(Page(SysTabControl32(Edit),{o}#32770))", "{a}R(Page(SysTabControl32(Edit)))",
       true},
  };
  for (const Case& c : kCases) {
    Node* pDesc = ParseTree(c.pszDesc);
    Node* pLive = ParseTree(c.pszLive, true);
    EXPECT_EQ(MatchTree(pDesc, pLive, nullptr) != nullptr, c.fMatch) << c.pszDesc << " / "
                                                                     << c.pszLive;
    NodeFree(pDesc);
    NodeFree(pLive);
  }
  Node* pPage = ParseTree("Page(SysTabControl32(msctls_updown32),#32770)");
  EXPECT_TRUE(CheckTabPage(pPage));  // tab control not bound
  pPage->pChild->fMatched = TRUE;
  EXPECT_FALSE(CheckTabPage(pPage));
  pPage->pChild->pNext->fMatched = TRUE;
  EXPECT_TRUE(CheckTabPage(pPage));
  NodeFree(pPage);
}

TEST(MatchTree, ClearMatchMarksStopsAtUnmatchedNodes) {
  Node* pDesc = ParseTree("A{h1}(B{h2}(C{h3}),D{h4})");
  pDesc->fMatched = pDesc->pChild->fMatched = TRUE;
  pDesc->pChild->pChild->fMatched = TRUE;
  pDesc->pChild->pNext->fMatched = FALSE;
  ClearMatchMarks(pDesc);
  EXPECT_EQ(Bindings(pDesc), "A:0(B:0(C:0),D:4)");
  pDesc->pChild->pChild->fMatched = TRUE;  // below an unmatched parent: untouched
  ClearMatchMarks(pDesc);
  EXPECT_EQ(Bindings(pDesc), "A:0(B:0(C:0+),D:4)");
  NodeFree(pDesc);
}

TEST(MatchApplication, FirstFittingApplicationWins) {
  Node* pApps = ParseTree("Apps(First(Other),Second(Main(Edit)),Third(Main))");
  Node* pLive = ParseTree("{a}{p77}RootNode##(Main(Edit))", true);
  Node* pApp = MatchApplication(pApps, pLive, nullptr);
  ASSERT_NE(pApp, nullptr);
  EXPECT_EQ(Narrow(pApp->pszName), "Second");
  EXPECT_EQ(pApp->hwnd, (HWND)1);
  EXPECT_EQ(pApp->dwProcessId, 77u);
  EXPECT_TRUE(pApp->fAnyName);
  EXPECT_TRUE(pApps->pChild->fAnyName);  // every application tried is marked
  EXPECT_FALSE(NodeNthChild(pApps, 2)->fAnyName);
  Node* pNone = ParseTree("Apps(First(Other))");
  EXPECT_EQ(MatchApplication(pNone, pLive, nullptr), nullptr);
  NodeFree(pNone);
  NodeFree(pApps);
  NodeFree(pLive);
}

TEST(FindFloatChild, SkipsRequiredAndUnboundNodes) {
  Node* pTree = ParseTree(
      "App(Form(Float{h0}{o}),Form(Float{h5}),Panel(Float{h6}{o}),Form{i42}(Float{h7}{o}))");
  Node* p = FindFloatChild(pTree, u"form", u"Float");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->nCtrlId, 42u);
  p = FindFloatChild(pTree, nullptr, u"Float");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Narrow(p->pszName), "Panel");
  EXPECT_EQ(FindFloatChild(pTree, u"Form", u"Missing"), nullptr);
  for (Node* c = pTree->pChild; c; c = c->pNext) EXPECT_FALSE(c->fVisited);
  NodeFree(pTree);
}

// ---- Against the fixture programs ----------------------------------------------------------------

class BindingTest : public FixtureDeviceTest {
 protected:
  void SetUp() override {
    FixtureDeviceTest::SetUp();
    m_hwndMain = FixtureStart(FX_MAIN_PATH, nullptr, FX_MAIN_CLASS, &m_pid);
    ASSERT_NE(m_hwndMain, nullptr);
    m_pApp = ParseTree(
        "App({o}FxPanel,FxMain(Edit{i101},Button,Static,#32770(Edit,Button)))");
    m_pApp->dwProcessId = m_pid;
  }
  void TearDown() override {
    NodeFree(m_pApp);
    FixtureDeviceTest::TearDown();
  }
  HWND m_hwndMain = nullptr;
  DWORD m_pid = 0;
  Node* m_pApp = nullptr;
};

TEST_F(BindingTest, RefreshBindsTheDescriptionsToTheProcessWindows) {
  struct Case {
    HWND hwndApp;  // the application node's window before the refresh
  };
  const Case kCases[] = {{m_hwndMain}, {nullptr}};
  for (const Case& c : kCases) {
    m_pApp->hwnd = c.hwndApp;
    m_pApp->fAnyName = TRUE;
    ASSERT_EQ(RefreshBindings(m_pApp), m_pApp);
    EXPECT_EQ(m_pApp->hwnd, c.hwndApp);
    Node* pMain = NodeNthChild(m_pApp, 1);
    EXPECT_EQ(pMain->hwnd, m_hwndMain);
    EXPECT_EQ(pMain->pChild->hwnd, GetDlgItem(m_hwndMain, FX_MAIN_EDIT));
    EXPECT_EQ(NodeNthChild(pMain, 3)->hwnd, FindWindowW(u"#32770", nullptr));
    EXPECT_EQ(g_fScriptError, 0);
  }
}

TEST_F(BindingTest, RefreshWhenTheApplicationWindowHasGoneSetsTheErrorFlag) {
  HWND hwndGone = SeqCreateWindow(1, WS_POPUP, nullptr);
  ASSERT_TRUE(DestroyWindow(hwndGone));
  m_pApp->hwnd = hwndGone;
  m_pApp->fAnyName = TRUE;
  EXPECT_EQ(RefreshBindings(m_pApp), nullptr);
  EXPECT_EQ(g_fScriptError, 1);
  g_fScriptError = 0;
  EXPECT_EQ(RefreshBindings(nullptr), nullptr);
  EXPECT_EQ(g_fScriptError, 0);
}

TEST_F(BindingTest, RefreshFailsWhenAWindowIsNotAccountedFor) {
  m_pApp->hwnd = m_hwndMain;
  m_pApp->fAnyName = TRUE;
  ASSERT_NE(SendMessageW(m_hwndMain, FXM_ADDCHILD, 104, (LPARAM)u"ComboBox"), 0);
  EXPECT_EQ(RefreshBindings(m_pApp), nullptr);
  EXPECT_EQ(NodeNthChild(m_pApp, 1)->hwnd, nullptr);  // no binding survives the failure
  EXPECT_EQ(g_fScriptError, 0);
}

TEST_F(BindingTest, RematchWindowRebindsOneDescription) {
  // The snapshot of one window holds no adoption: main's description that requires the dialog
  // fails, one where the dialog is optional matches.
  Node* pMain = NodeNthChild(m_pApp, 1);
  EXPECT_EQ(RematchWindow(pMain, m_hwndMain), nullptr);
  EXPECT_EQ(pMain->hwnd, nullptr);
  Node* pOptional = ParseTree("FxMain(Edit{i101},Button,Static,{o}#32770)");
  pOptional->pParent = m_pApp;
  EXPECT_EQ(RematchWindow(pOptional, m_hwndMain), pOptional);
  EXPECT_EQ(pOptional->hwnd, m_hwndMain);
  EXPECT_EQ(pOptional->dwProcessId, m_pid);
  EXPECT_EQ(pOptional->pChild->hwnd, GetDlgItem(m_hwndMain, FX_MAIN_EDIT));
  Node* pDialog = ParseTree("#32770(Edit,Button)");
  pDialog->pParent = m_pApp;
  EXPECT_EQ(RematchWindow(pDialog, FindWindowW(u"#32770", nullptr)), pDialog);
  EXPECT_EQ(RematchWindow(pDialog, m_hwndMain), nullptr);
  EXPECT_EQ(RematchWindow(m_pApp, m_hwndMain), nullptr);  // no parent
  NodeFree(pOptional);
  NodeFree(pDialog);
}

TEST_F(BindingTest, FocusByIdAndClassTakesTheFirstBoundNodeOfTheClass) {
  HWND hwndEdit = GetDlgItem(m_hwndMain, FX_MAIN_EDIT);
  HWND hwndButton = GetDlgItem(m_hwndMain, FX_MAIN_BUTTON);
  std::string layout = "P(Edit{i101},Button{i101}{h" + std::to_string((LONG_PTR)hwndButton) +
                     "},Edit{i101}{h" + std::to_string((LONG_PTR)hwndEdit) + "})";
  Node* pTree = ParseTree(layout.c_str());
  EXPECT_FALSE(FocusByIdAndClass(pTree, u"ComboBox", 101));
  ASSERT_TRUE(FocusByIdAndClass(pTree, u"edit", 101));
  EXPECT_EQ(GetRemoteFocus(m_hwndMain), hwndEdit);
  ASSERT_TRUE(FocusByIdAndClass(pTree, nullptr, 101));
  EXPECT_EQ(GetRemoteFocus(m_hwndMain), hwndButton);
  for (Node* c = pTree->pChild; c; c = c->pNext) EXPECT_FALSE(c->fVisited);
  EXPECT_EQ(g_pHookList, nullptr);  // every hook was for one exchange
  NodeFree(pTree);
}

}  // namespace
