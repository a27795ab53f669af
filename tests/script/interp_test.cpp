// Tests of operand evaluation and assignment (every kind and selector, with and without a path,
// with the bookmark, corresponding child or grandchild missing), the bounded waits, and the
// runner: phases, conditions, destinations, jumps, nested scripts, the restore walk, the
// collection of values and the closing of node windows.
#include <gtest/gtest.h>

#include <functional>

#include "interp_fixture.h"

namespace {

// The application description and the bookmark the evaluation tests read:
//   app (100) -- c0 #0 (200) -- g0 #0 (300)
//             -- c1 #1 (unbound)
//             -- c2 #2 (220) -- g1 #1 (320)
//   bm ("btext", lValue 42, "disp", slot 0 "s0", menu root) -- bc #2 (fHasText "ctext",
//       fHasValue 7) -- bg #1
struct EvalTrees {
  Node* pApp;
  Node* pC0;
  Node* pC1;
  Node* pC2;
  Node* pG1;
  Node* pBm;
  Node* pBc;
  EvalTrees() {
    pApp = AddNode(nullptr, "app", 0, (HWND)100);
    pC0 = AddNode(pApp, "c0", 0, (HWND)200);
    AddNode(pC0, "g0", 0, (HWND)300);
    pC1 = AddNode(pApp, "c1", 1);
    pC2 = AddNode(pApp, "c2", 2, (HWND)220);
    pG1 = AddNode(pC2, "g1", 1, (HWND)320);
    pBm = AddNode(nullptr, "bm");
    NodeSetText(pBm, u"btext");
    pBm->lValue = 42;
    NodeSetDisplayName(pBm, u"disp");
    NodeSetString(pBm, u"s0", 0);
    pBm->fMenuRoot = 1;
    pBm->pValues = (LONG*)HeapAlloc(GetProcessHeap(), 0, sizeof(LONG));
    pBm->pValues[0] = 0;
    pBc = AddNode(pBm, "bc", 2);
    NodeSetText(pBc, u"ctext");
    pBc->fHasText = TRUE;
    pBc->lValue = 7;
    pBc->fHasValue = TRUE;
    AddNode(pBc, "bg", 1);
  }
  ~EvalTrees() {
    NodeFree(pApp);
    NodeFree(pBm);
  }
};

enum BmKind { FULL, NONE, NO_MATCH, NO_GRANDCHILD };

class EvalTest : public ScriptDeviceTest {
 protected:
  // The bookmark of a case: the full one, none, one whose first child has no corresponding
  // child (ordinal 5), or one whose first child has no child.
  Node* BookmarkOf(BmKind k) {
    switch (k) {
      case FULL: return t.pBm;
      case NONE: return nullptr;
      case NO_MATCH:
        if (!m_pNoMatch) {
          m_pNoMatch = AddNode(nullptr, "nm");
          AddNode(m_pNoMatch, "x", 5);
        }
        return m_pNoMatch;
      case NO_GRANDCHILD:
        if (!m_pNoGrandchild) {
          m_pNoGrandchild = AddNode(nullptr, "ng");
          AddNode(m_pNoGrandchild, "x", 2);
        }
        return m_pNoGrandchild;
    }
    return nullptr;
  }
  void TearDown() override {
    NodeFree(m_pNoMatch);
    NodeFree(m_pNoGrandchild);
    ScriptDeviceTest::TearDown();
  }
  EvalTrees t;
  Node* m_pNoMatch = nullptr;
  Node* m_pNoGrandchild = nullptr;
};

TEST_F(EvalTest, EveryKindAndSelector) {
  g_aVariables[2] = 5;
  g_aVariables[9] = 77;
  struct Case {
    const char* pszOperand;
    BmKind k;
    LONG_PTR lExpected;
  };
  const Case kCases[] = {
      {"-7", FULL, -7},
      {"!-7", FULL, 0},
      {"!0", FULL, 1},
      {"%3", FULL, 5},
      {"&3", FULL, (LONG_PTR)&g_aVariables[2]},
      {"%15", FULL, 77},  // beyond the table: the last variable
      {"&15", FULL, (LONG_PTR)&g_aVariables[9]},
      {"%P", FULL, 100},
      {"%P()", FULL, 100},
      {"%P(1)", FULL, 200},
      {"%P(1,1)", FULL, 300},
      {"%P(2)", FULL, 0},  // unbound, no root: no wait
      {"%P(9)", FULL, 0},
      {"!%P(9)", FULL, 1},
      {"%P(3,-1)", FULL, 100},
      {"%P abc", FULL, 0},  // a path of zero steps designates nothing
      {"%T", FULL, (LONG_PTR)t.pBm->pszText},
      {"!%T", FULL, (LONG_PTR)t.pBm->pszText},  // handed over unchanged
      {"%T(3)", FULL, (LONG_PTR)t.pBc->pszText},
      {"%T(3,2)", FULL, 0},
      {"%T", NONE, 0},
      {"%N", FULL, 220},
      {"%N(2)", FULL, 320},
      {"%N(5)", FULL, 220},  // the path leads nowhere: the corresponding child's own window
      {"%N", NO_MATCH, 0},
      {"%N", NONE, 0},
      {"%M", FULL, 320},
      {"%M(1)", FULL, 0},
      {"%M", NO_GRANDCHILD, 0},
      {"%I", FULL, 2},
      {"%I(1)", FULL, 0},
      {"%I", NO_MATCH, 0},
      {"%D", FULL, 42},
      {"%D(3)", FULL, 7},
      {"%D", NONE, 0},
      {"%B", FULL, (LONG_PTR)t.pBm->pszDisplayName},
      {"%B(3)", FULL, 0},
      {"%S0", FULL, (LONG_PTR)t.pBm->pszStrings[0]},
      {"%S5", FULL, (LONG_PTR)t.pBm->pValues},
      {"%S6", FULL, 1},
      {"%S8", FULL, 42},
      {"%S9(3)", FULL, (LONG_PTR)t.pBc->pszText},
      {"%S0", NONE, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.pszOperand) + " bookmark " + std::to_string(c.k));
    OperandHolder h(c.pszOperand);
    EXPECT_EQ(OperandEval(&h.op, t.pApp, nullptr, BookmarkOf(c.k)), c.lExpected);
    EXPECT_EQ(g_fScriptError, 0);
  }
}

TEST_F(EvalTest, AssignmentEveryKindAndSelector) {
  static const WCHAR szNew[] = u"new";
  struct Case {
    const char* pszOperand;
    BmKind k;
    LONG_PTR lValue;
    BOOL fStored;
    std::function<bool(const Operand&)> check;  // what changed
  };
  const Case kCases[] = {
      {"5", FULL, 9, TRUE, [](const Operand& op) { return op.nValue == 9; }},
      {"%3", FULL, 4, TRUE, [](const Operand&) { return g_aVariables[2] == 4; }},
      {"&3", FULL, 9, TRUE, [](const Operand&) { return g_aVariables[2] == 9; }},
      {"&12", FULL, 8, TRUE, [](const Operand&) { return g_aVariables[9] == 8; }},
      {"\"old\"", FULL, (LONG_PTR)szNew, TRUE,
       [](const Operand& op) { return TextAt((LONG_PTR)op.pData) == "new" && op.pData != szNew; }},
      {"%P", FULL, 55, TRUE, [&](const Operand&) {
         return t.pBm->hwnd == (HWND)55 && t.pApp->hwnd == (HWND)100; }},
      {"%P(2)", FULL, 56, TRUE, [&](const Operand&) { return t.pC1->hwnd == (HWND)56; }},
      {"%P(9)", FULL, 57, FALSE, [](const Operand&) { return true; }},
      {"%P", NONE, 58, FALSE, [&](const Operand&) { return t.pApp->hwnd == (HWND)100; }},
      {"%T", FULL, (LONG_PTR)szNew, TRUE, [&](const Operand&) {
         return TextAt((LONG_PTR)t.pBm->pszText) == "new" && !t.pBm->fHasText; }},
      {"%T(2)", FULL, (LONG_PTR)szNew, FALSE, [](const Operand&) { return true; }},
      {"%N", FULL, 61, TRUE, [&](const Operand&) { return t.pC2->hwnd == (HWND)61; }},
      {"%N(2)", FULL, 62, TRUE, [&](const Operand&) { return t.pG1->hwnd == (HWND)62; }},
      {"%N(7)", FULL, 63, TRUE, [&](const Operand&) { return t.pC2->hwnd == (HWND)220; }},
      {"%N", NO_MATCH, 64, FALSE, [&](const Operand&) { return t.pC2->hwnd == (HWND)220; }},
      {"%M", FULL, 65, TRUE, [&](const Operand&) { return t.pG1->hwnd == (HWND)65; }},
      {"%M(1)", FULL, 66, FALSE, [&](const Operand&) { return t.pG1->hwnd == (HWND)320; }},
      {"%M", NO_GRANDCHILD, 67, FALSE, [](const Operand&) { return true; }},
      {"%I", FULL, 4, TRUE, [&](const Operand&) { return t.pC2->nOrdinal == 4; }},
      {"%I(1)", FULL, 4, FALSE, [&](const Operand&) { return t.pC2->nOrdinal == 2; }},
      {"%D", FULL, 99, TRUE, [&](const Operand&) { return t.pBm->lValue == 99 && t.pBm->fHasValue; }},
      {"%D(3)", FULL, 98, TRUE, [&](const Operand&) { return t.pBc->lValue == 98; }},
      {"%D", NONE, 97, FALSE, [](const Operand&) { return true; }},
      {"%B", FULL, (LONG_PTR)szNew, TRUE,
       [&](const Operand&) { return TextAt((LONG_PTR)t.pBm->pszDisplayName) == "new"; }},
      {"%S2(3)", FULL, (LONG_PTR)szNew, TRUE,
       [&](const Operand&) { return TextAt((LONG_PTR)t.pBc->pszStrings[2]) == "new"; }},
      {"%S7", FULL, (LONG_PTR)szNew, TRUE,
       [&](const Operand&) { return TextAt((LONG_PTR)t.pBm->pszDisplayName) == "disp"; }},
      {"%S0", NONE, (LONG_PTR)szNew, FALSE, [](const Operand&) { return true; }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.pszOperand) + " bookmark " + std::to_string(c.k));
    // Every case starts from the trees as built.
    t.~EvalTrees();
    new (&t) EvalTrees();
    OperandHolder h(c.pszOperand);
    EXPECT_EQ(OperandAssign(&h.op, t.pApp, nullptr, BookmarkOf(c.k), c.lValue), c.fStored);
    EXPECT_TRUE(c.check(h.op));
  }
}

TEST_F(EvalTest, AssignedTextIsACopy) {
  WCHAR szSource[] = u"abc";
  OperandHolder h("\"x\"");
  ASSERT_TRUE(OperandAssign(&h.op, t.pApp, nullptr, t.pBm, (LONG_PTR)szSource));
  szSource[0] = 'z';
  EXPECT_EQ(TextAt((LONG_PTR)h.op.pData), "abc");
  // Its own text assigned to it again stays whole.
  ASSERT_TRUE(OperandAssign(&h.op, t.pApp, nullptr, t.pBm, (LONG_PTR)h.op.pData));
  EXPECT_EQ(TextAt((LONG_PTR)h.op.pData), "abc");
}

// A root whose refresh never binds the target: the wait gives up after 1000 refreshes of 10 ms
// each (device time) with the flag set; with the flag set already it returns at once.
TEST_F(EvalTest, WaitOnNodeThatNeverBinds) {
  ASSERT_TRUE(SeqRegisterClass());
  HWND hwnd = SeqCreateWindow(1, WS_OVERLAPPED, nullptr);
  ASSERT_NE(hwnd, nullptr);
  Node* pRoot = AddNode(nullptr, "root", 0, hwnd);
  pRoot->dwProcessId = GetCurrentProcessId();
  Node* pTarget = AddNode(pRoot, "NeverThere", 0);
  OperandHolder h("%P(1)");
  DWORD dwStart = GetTickCount();
  EXPECT_EQ(OperandEval(&h.op, pRoot, pRoot, nullptr), 0);
  EXPECT_EQ(g_fScriptError, 1);
  EXPECT_GE(GetTickCount() - dwStart, 10000u);
  dwStart = GetTickCount();
  EXPECT_EQ(WaitNodeWindow(pTarget, pRoot), nullptr);
  EXPECT_LT(GetTickCount() - dwStart, 10u);  // not one 10 ms refresh
  EXPECT_EQ(g_fScriptError, 1);
  // A path that leads nowhere gives 0 without waiting, even with a root.
  g_fScriptError = 0;
  OperandHolder h9("%P(9)");
  dwStart = GetTickCount();
  EXPECT_EQ(OperandEval(&h9.op, pRoot, pRoot, nullptr), 0);
  EXPECT_LT(GetTickCount() - dwStart, 10u);
  EXPECT_EQ(g_fScriptError, 0);
  NodeFree(pRoot);
}

// ---- The runner -------------------------------------------------------------------------------

class RunnerTest : public ScriptDeviceTest {
 protected:
  void TearDown() override {
    NodeFree(m_pNode);
    NodeFree(m_pBm);
    ScriptDeviceTest::TearDown();
  }
  Node* m_pNode = AddNode(nullptr, "node", 0, (HWND)100);
  Node* m_pBm = AddNode(nullptr, "bm");
};

TEST_F(RunnerTest, PhasesConditionsAndDestinations) {
  SetScript(m_pNode, {
                         "%1 = WM_ERASE_STRING; \"cap\"; null; null; IN",
                         "%2 = WM_ERASE_STRING; \"res\"; null; null",
                         "%3 ? WM_ERASE_STRING; \"\"; null; null",
                         "%4 = WM_ERASE_STRING; \"\"; null; null; IN",
                         "%5 = WM_APPLYCOMMAND; null; -1; null",
                     });
  // Capture: only the capture statements (and "WM_APPLYCOMMAND"); a failure is silent and
  // stores nothing.
  g_aVariables[3] = 11;
  EXPECT_TRUE(ScriptRun(m_pNode, nullptr, m_pBm, 0, PHASE_CAPTURE));
  EXPECT_EQ(TextAt(g_aVariables[0]), "cap");
  EXPECT_EQ(g_aVariables[1], 0);
  EXPECT_EQ(g_aVariables[3], 11);
  EXPECT_EQ(g_fScriptError, 0);
  EXPECT_EQ(StatementExec(NthStatement(m_pNode, 1), m_pNode, nullptr, m_pBm, PHASE_CAPTURE), 0);
  // Restore: a false condition is no failure.
  EXPECT_TRUE(ScriptRun(m_pNode, nullptr, m_pBm, 0, PHASE_RESTORE));
  EXPECT_EQ(TextAt(g_aVariables[1]), "res");
  EXPECT_EQ(g_fScriptError, 0);
  // A true condition runs the statement, whose failure stops the restore.
  g_aVariables[2] = 1;
  EXPECT_FALSE(ScriptRun(m_pNode, nullptr, m_pBm, 0, PHASE_RESTORE));
  EXPECT_EQ(g_fScriptError, 1);
}

// A statement's text buffer goes with the statement: trees loaded, run and freed again and
// again (a database reloaded) hold no more buffers afterwards than before, and a variable that
// kept the address of a text that went holds 0 instead of a dangling address.
TEST_F(RunnerTest, StatementTextsGoWithTheirStatements) {
  int nBefore = StatementTextCount();
  static const char kOther[] = "other";
  for (int nCycle = 0; nCycle < 20; nCycle++) {
    SCOPED_TRACE(nCycle);
    Node* pTree = AddNode(nullptr, "app");
    Node* pChild = AddNode(pTree, "child");
    SetScript(pTree, {"%1 = WM_ERASE_STRING; \"one\"; null; null",
                      "%2 = WM_ERASE_STRING; \"two.txt\"; \".\"; 2"});
    SetScript(pChild, {"%3 = WM_ERASE_STRING; \"three\"; null; null"});
    ASSERT_TRUE(ScriptRun(pTree, nullptr, m_pBm, 0, PHASE_RESTORE));
    ASSERT_TRUE(ScriptRun(pChild, nullptr, m_pBm, 0, PHASE_RESTORE));
    EXPECT_EQ(TextAt(g_aVariables[1]), "txt");
    EXPECT_EQ(StatementTextCount(), nBefore + 3);
    g_aVariables[2] += 2 * sizeof(WCHAR);  // inside the text, not at its start
    g_aVariables[3] = (LONG_PTR)kOther;
    NodeFree(pTree);
    EXPECT_EQ(StatementTextCount(), nBefore);
    EXPECT_EQ(g_aVariables[0], 0);
    EXPECT_EQ(g_aVariables[1], 0);
    EXPECT_EQ(g_aVariables[2], 0);
    EXPECT_EQ(g_aVariables[3], (LONG_PTR)kOther);
  }
}

// The text a statement produced stays valid after it returned, until that statement runs again.
TEST_F(RunnerTest, StatementTextOutlivesTheExecution) {
  SetScript(m_pNode, {"%1 = WM_ERASE_STRING; \"first\"; null; null",
                      "%2 = WM_ERASE_STRING; \"second.txt\"; \".\"; 1"});
  ASSERT_TRUE(ScriptRun(m_pNode, nullptr, m_pBm, 0, PHASE_RESTORE));
  EXPECT_EQ(TextAt(g_aVariables[0]), "first");
  EXPECT_EQ(TextAt(g_aVariables[1]), "second");
  EXPECT_NE(g_aVariables[0], g_aVariables[1]);
  // A text longer than the buffer is cut to 99 characters.
  Node* pLong = AddNode(m_pNode, "long");
  std::string line = "%3 = WM_ERASE_STRING; \"" + std::string(150, 'x') + "\"; null; null";
  SetScript(pLong, {line});
  ASSERT_TRUE(ScriptRun(pLong, nullptr, m_pBm, 0, PHASE_RESTORE));
  EXPECT_EQ(TextAt(g_aVariables[2]), std::string(99, 'x'));
}

TEST_F(RunnerTest, GotoActionJumpsAndCounts) {
  struct Case {
    const char* pszJump;   // operand 2 of the first statement
    int nPhase;
    int nCount;
    BOOL fResult;
    const char* pszRan;    // which of statements 2 to 5 ran
    BYTE fError;
  };
  static const Case kCases[] = {
      {"3", PHASE_RESTORE, 0, TRUE, "--45", 0},
      {"1", PHASE_RESTORE, 0, TRUE, "2345", 0},
      {"-1", PHASE_RESTORE, 0, TRUE, "----", 0},
      {"0", PHASE_RESTORE, 0, FALSE, "----", 1},
      {"3", PHASE_RESTORE, 2, TRUE, "----", 0},   // the skipped positions count
      {"1", PHASE_RESTORE, 3, TRUE, "23--", 0},
      {"1", PHASE_RESTORE, -1, TRUE, "----", 0},  // a negative count stops after the first
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("jump ") + c.pszJump + " count " + std::to_string(c.nCount));
    NodeFree(m_pNode);
    m_pNode = AddNode(nullptr, "node");
    g_fScriptError = 0;
    for (LONG_PTR& v : g_aVariables) v = 0;
    SetScript(m_pNode, {std::string("%1 = WM_GOTOACTION; null; ") + c.pszJump + "; null",
                        "%2 = WM_ERASE_STRING; \"2\"; null; null",
                        "%3 = WM_ERASE_STRING; \"3\"; null; null",
                        "%4 = WM_ERASE_STRING; \"4\"; null; null",
                        "%5 = WM_ERASE_STRING; \"5\"; null; null"});
    EXPECT_EQ(ScriptRun(m_pNode, nullptr, m_pBm, c.nCount, c.nPhase), c.fResult);
    std::string ran;
    for (int i = 1; i <= 4; i++) ran += g_aVariables[i] ? TextAt(g_aVariables[i]) : "-";
    EXPECT_EQ(ran, c.pszRan);
    EXPECT_EQ(g_fScriptError, c.fError);
    // "WM_GOTOACTION" sets no result: its destination receives the previous one (0).
    EXPECT_EQ(g_aVariables[0], 0);
  }
}

TEST_F(RunnerTest, ApplyCommandRunsTheTargetScriptInEitherPhase) {
  Node* pChild = AddNode(m_pNode, "child", 0);
  SetScript(pChild, {"%2 = WM_ERASE_STRING; \"child-cap\"; null; null; IN",
                     "%3 = WM_ERASE_STRING; \"child-res\"; null; null"});
  SetScript(m_pNode, {"WM_APPLYCOMMAND; %P(1); 0; null; IN", "WM_APPLYCOMMAND; %P(7); 0; null"});
  EXPECT_TRUE(ScriptRun(m_pNode, nullptr, m_pBm, 0, PHASE_RESTORE));
  EXPECT_EQ(g_aVariables[1], 0);
  EXPECT_EQ(TextAt(g_aVariables[2]), "child-res");
  EXPECT_TRUE(ScriptRun(m_pNode, nullptr, m_pBm, 0, PHASE_CAPTURE));
  EXPECT_EQ(TextAt(g_aVariables[1]), "child-cap");
  // A script that applies itself stops at the nesting limit instead of overflowing the stack.
  Node* pSelf = AddNode(m_pNode, "self", 1);
  SetScript(pSelf, {"WM_APPLYCOMMAND; null; 0; null"});
  EXPECT_FALSE(ScriptRun(pSelf, nullptr, m_pBm, 0, PHASE_RESTORE));
  EXPECT_EQ(g_fScriptError, 1);
}

// "WM_APPLYDATA" takes element k of pValues only when the array holds k values.
TEST_F(RunnerTest, ApplyDataValueSource) {
  AddNode(m_pNode, "Plain", 0, (HWND)300);
  SetScript(m_pNode, {"%1 = WM_APPLYDATA; %P(1); null; 2"});
  m_pBm->lValue = 5;
  struct Case {
    std::vector<LONG> values;  // pValues of the bookmark
    LONG_PTR lExpected;        // what %1 receives: element 2, or the previous result 1234
  };
  const Case kCases[] = {{{2, 6, 9}, 9}, {{1, 7}, 1234}, {{0}, 1234}};
  for (const Case& c : kCases) {
    NthStatement(m_pNode, 0)->lResult = 1234;
    LONG* pValues = (LONG*)HeapAlloc(GetProcessHeap(), 0, sizeof(LONG) * c.values.size());
    for (size_t i = 0; i < c.values.size(); i++) pValues[i] = c.values[i];
    HeapFree(GetProcessHeap(), 0, m_pBm->pValues);
    m_pBm->pValues = pValues;
    EXPECT_TRUE(ScriptRun(m_pNode, nullptr, m_pBm, 0, PHASE_RESTORE));
    EXPECT_EQ(g_aVariables[0], c.lExpected);
    EXPECT_EQ(g_fScriptError, 0);
  }
  // An unbound target is waited for and, never bound, stops the restore.
  AddNode(m_pNode, "Plain", 1);
  SetScript(m_pNode, {"WM_APPLYDATA; %P(2); null; null"});
  EXPECT_FALSE(ScriptRun(m_pNode, nullptr, m_pBm, 0, PHASE_RESTORE));
  EXPECT_EQ(g_fScriptError, 1);
}

// Three "WM_APPLYDATA" with bound targets (one inside a nested "WM_APPLYCOMMAND") and one
// unbound: three values in the order met; the array held before is replaced.
TEST_F(RunnerTest, CollectValuesOverNestedApplyCommand) {
  Node* pA = AddNode(m_pNode, "Plain", 0, (HWND)301);
  Node* pB = AddNode(m_pNode, "Plain", 1, (HWND)302);
  AddNode(m_pNode, "Plain", 2);  // unbound
  (void)pA;
  SetScript(pB, {"WM_APPLYDATA; null; 22; null", "WM_APPLYDATA; null; 23; null"});
  SetScript(m_pNode, {"WM_APPLYDATA; %P(1); 11; null", "WM_APPLYCOMMAND; %P(2); 1; null",
                      "WM_APPLYDATA; %P(3); 33; null", "WM_PAUSE; null; 5; null",
                      "WM_APPLYDATA; null; %1; null; IN"});
  g_aVariables[0] = 44;
  m_pBm->pValues = (LONG*)HeapAlloc(GetProcessHeap(), 0, sizeof(LONG) * 2);
  m_pBm->pValues[0] = 1;
  m_pBm->pValues[1] = 99;
  EXPECT_EQ(CollectValues(m_pBm, m_pNode), 3);
  ASSERT_NE(m_pBm->pValues, nullptr);
  std::vector<LONG> got(m_pBm->pValues, m_pBm->pValues + 4);
  EXPECT_EQ(got, (std::vector<LONG>{3, 11, 22, 44}));
  // A node without a script leaves pValues alone.
  LONG* pBefore = m_pBm->pValues;
  EXPECT_EQ(CollectValues(m_pBm, pA), 0);
  EXPECT_EQ(m_pBm->pValues, pBefore);
}

// The restore walk: statements before children, a child without a match skipped, and a failing
// statement stopping the walk.
TEST_F(RunnerTest, RestoreWalk) {
  ASSERT_TRUE(SeqRegisterClass());
  HWND hwnd = SeqCreateWindow(1, WS_OVERLAPPED, nullptr);
  Node* pRoot = AddNode(nullptr, "root", 0, hwnd);
  pRoot->dwProcessId = GetCurrentProcessId();
  Node* pApp0 = AddNode(m_pNode, "a0", 0);
  Node* pApp1 = AddNode(m_pNode, "a1", 1);
  SetScript(m_pNode, {"%1 = WM_ERASE_STRING; \"top\"; null; null"});
  SetScript(pApp0, {"%2 = WM_ERASE_STRING; \"a0\"; null; null"});
  SetScript(pApp1, {"%3 = WM_ERASE_STRING; \"a1\"; null; null"});
  AddNode(m_pBm, "b0", 0);
  AddNode(m_pBm, "b5", 5);  // no application child with ordinal 5
  AddNode(m_pBm, "b1", 1);
  EXPECT_TRUE(RestoreWalk(m_pBm, m_pNode, pRoot));
  EXPECT_EQ(TextAt(g_aVariables[0]) + TextAt(g_aVariables[1]) + TextAt(g_aVariables[2]), "topa0a1");
  EXPECT_EQ(g_fScriptError, 0);
  // A failing statement in a0 stops the walk before a1.
  for (LONG_PTR& v : g_aVariables) v = 0;
  SetScript(pApp0, {"WM_ERASE_STRING; \"\"; null; null"});
  EXPECT_FALSE(RestoreWalk(m_pBm, m_pNode, pRoot));
  EXPECT_EQ(g_fScriptError, 1);
  EXPECT_EQ(g_aVariables[2], 0);
  // With the flag set, or without a root, nothing runs.
  for (LONG_PTR& v : g_aVariables) v = 0;
  EXPECT_FALSE(RestoreWalk(m_pBm, m_pNode, pRoot));
  g_fScriptError = 0;
  EXPECT_FALSE(RestoreWalk(m_pBm, m_pNode, nullptr));
  EXPECT_EQ(g_aVariables[0], 0);
  NodeFree(pRoot);
}

}  // namespace

namespace {

// "WM_WAIT_IDLE" waits while the first top-level window is a visible "static" window, at most
// 100 pauses of 100 ms; the error flag ends it at once. "WM_PAUSE" pauses on the device clock.
TEST_F(RunnerTest, WaitIdleIsBoundedAndPauseSleeps) {
  WNDCLASSW wc;
  memset(&wc, 0, sizeof(wc));
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"static";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND hwndSplash = CreateWindowExW(0, u"static", u"splash", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                    nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwndSplash, nullptr);
  SetForegroundWindow(hwndSplash);
  ASSERT_EQ(GetWindow(nullptr, GW_CHILD), hwndSplash);
  SetScript(m_pNode, {"WM_WAIT_IDLE; null; null; null", "WM_PAUSE; null; 500; null"});
  struct Case {
    bool fVisible;
    BYTE fError;        // flag set before the statement
    int nStatus;        // what "WM_WAIT_IDLE" returns
    DWORD dwMinMs;      // device time it took at least
    DWORD dwMaxMs;      // and at most
  };
  static const Case kCases[] = {
      {true, 0, 1, 10000, 60000},  // a splash that stays: 10 s, then the script goes on
      {false, 0, 1, 0, 99},        // nothing to wait for: not one 100 ms pause
      {true, 1, 0, 0, 99},         // the flag ends the wait at once
  };
  // The device clock runs at host speed while threads work, so a loaded host may add a few
  // milliseconds; the immediate cases must stay below the wait's first 100 ms pause.
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.fVisible) + " " + std::to_string(c.fError));
    ShowWindow(hwndSplash, c.fVisible ? SW_SHOW : SW_HIDE);
    g_fScriptError = c.fError;
    DWORD dwStart = GetTickCount();
    EXPECT_EQ(StatementExec(NthStatement(m_pNode, 0), m_pNode, nullptr, m_pBm, PHASE_RESTORE),
              c.nStatus);
    DWORD dwTook = GetTickCount() - dwStart;
    EXPECT_GE(dwTook, c.dwMinMs);
    EXPECT_LE(dwTook, c.dwMaxMs);
  }
  g_fScriptError = 0;
  DWORD dwStart = GetTickCount();
  EXPECT_EQ(StatementExec(NthStatement(m_pNode, 1), m_pNode, nullptr, m_pBm, PHASE_RESTORE), 1);
  EXPECT_GE(GetTickCount() - dwStart, 500u);
  DestroyWindow(hwndSplash);
}

}  // namespace
