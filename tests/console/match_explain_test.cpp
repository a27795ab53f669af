// Tests of the explanation of a match on small trees: descriptions written as an application
// file is written, live trees in a short notation, and the notes the explanation gives, for a
// match that binds and for each reason a node stays without a window (no window of its class,
// id or ordinal, a required child missing, a window no description takes, a description bound
// already or taken before, the foreground rule, the tab-page rule). Every case also checks that
// the explanation's verdict is the matcher's own. No device is needed.
#include <gtest/gtest.h>

#include <string>

#include "database.h"
#include "match_explain.h"

namespace {

std::u16string W(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string A(LPCWSTR psz) {
  std::string s;
  for (; psz && *psz; ++psz) s += (char)*psz;
  return s;
}

// An applications tree from the text of an application file (lines ended by \n).
Node* LoadDescriptions(const std::string& text) {
  std::u16string wide;
  for (char c : text) {
    if (c == '\n') wide += u'\r';
    wide += (char16_t)c;
  }
  Node* pTemplates = NodeCreate();
  pTemplates->pszName = StringDuplicate(TEMPLATES_ROOT_NAME, -1);
  Node* pRoot = LoadTreeFromData((const BYTE*)wide.data(), (DWORD)(wide.size() * sizeof(WCHAR)), FALSE, u"test.amx",
                                 APPLICATIONS_ROOT_NAME, &pTemplates, FALSE);
  NodeFree(pTemplates);
  return pRoot;
}

// A live tree: Class or Class:id, children in parentheses, e.g. Pad(Edit:10,Button:20),Pad(Edit:10)
// for the top-level windows under a root "RootNode##" (any name). Windows get hwnd = their
// pre-order position from 1 (the root not counted), and ordinals by position among siblings.
Node* ParseLive(const char*& p, Node* pParent, LONG nOrdinal, int* pnCounter) {
  Node* pNode = NodeCreate();
  pNode->pParent = pParent;
  pNode->nOrdinal = nOrdinal;
  std::string name;
  while (*p && *p != '(' && *p != ')' && *p != ',' && *p != ':') name += *p++;
  if (*p == ':') {
    ++p;
    while (*p >= '0' && *p <= '9') pNode->nCtrlId = pNode->nCtrlId * 10 + (DWORD)(*p++ - '0');
  }
  pNode->pszName = StringDuplicate(W(name).c_str(), -1);
  pNode->hwnd = (HWND)(LONG_PTR)++*pnCounter;
  pNode->dwProcessId = 7;
  if (*p == '(') {
    ++p;
    Node* pLast = NULL;
    for (LONG n = 0; *p && *p != ')'; ++n) {
      Node* pChild = ParseLive(p, pNode, n, pnCounter);
      if (pLast) pLast->pNext = pChild; else pNode->pChild = pChild;
      pLast = pChild;
      if (*p == ',') ++p;
    }
    if (*p == ')') ++p;
  }
  return pNode;
}

// The live root bound to the window in front (hwndFront), as BuildLiveTree binds it.
Node* LiveTree(const std::string& notation, HWND hwndFront) {
  Node* pRoot = NodeCreate();
  pRoot->pszName = StringDuplicate(ROOT_MARKER, -1);
  pRoot->fAnyName = TRUE;
  pRoot->dwProcessId = 7;
  const char* p = notation.c_str();
  int nCounter = 0;
  Node* pLast = NULL;
  for (LONG n = 0; *p; ++n) {
    Node* pChild = ParseLive(p, pRoot, n, &nCounter);
    if (pLast) pLast->pNext = pChild; else pRoot->pChild = pChild;
    pLast = pChild;
    if (*p == ',') ++p;
  }
  pRoot->hwnd = hwndFront;
  return pRoot;
}

// "Name" of a description; "Class[ordinal]" of a live window, "root" for the live root.
std::string LiveName(const Node* p) {
  if (!p) return "-";
  if (IsRootMarker(p)) return "root";
  return A(p->pszName) + "[" + std::to_string(p->nOrdinal) + "]";
}

const char* KindName(int nKind) {
  switch (nKind) {
    case MATCHNOTE_BOUND: return "BOUND";
    case MATCHNOTE_ABSORBED: return "ABSORBED";
    case MATCHNOTE_UNBOUND: return "UNBOUND";
    case MATCHNOTE_NOT_COMPARED: return "NOT_COMPARED";
    case MATCHNOTE_FAILS: return "FAILS";
    case MATCHNOTE_NAME: return "NAME";
    case MATCHNOTE_ORDINAL: return "ORDINAL";
    case MATCHNOTE_CTRLID: return "CTRLID";
    case MATCHNOTE_NO_WINDOW: return "NO_WINDOW";
    case MATCHNOTE_TAKEN: return "TAKEN";
    case MATCHNOTE_ALREADY_BOUND: return "ALREADY_BOUND";
    case MATCHNOTE_UNDESCRIBED: return "UNDESCRIBED";
    case MATCHNOTE_REQUIRED: return "REQUIRED";
    case MATCHNOTE_FOREGROUND: return "FOREGROUND";
    case MATCHNOTE_TAB_PAGE: return "TAB_PAGE";
    default: return "UNEXPLAINED";
  }
}

// One line per note: indentation by depth, the kind, the description, the window, and the other
// node (the focus record's window for the foreground rule, the description that took the window,
// the window a description is bound to).
void Record(void* pContext, const MatchNote* pNote) {
  std::string* pOut = (std::string*)pContext;
  *pOut += std::string(2 * (size_t)pNote->nDepth, ' ') + KindName(pNote->nKind) + " " +
           (pNote->pDesc ? A(pNote->pDesc->pszName) : "-") + " " + LiveName(pNote->pLive);
  if (pNote->pOther && pNote->nKind == MATCHNOTE_FOREGROUND)
    *pOut += " focus=" + std::to_string((long long)(LONG_PTR)pNote->pOther->hwnd);
  else if (pNote->pOther && pNote->nKind == MATCHNOTE_TAKEN)
    *pOut += " " + A(pNote->pOther->pszName);
  else if (pNote->pOther)
    *pOut += " " + LiveName(pNote->pOther);
  *pOut += "\n";
}

struct ExplainCase {
  const char* pszName;
  const char* pszDescriptions;  // one application, as its file is written
  const char* pszLive;          // the top-level windows (see LiveTree)
  int nFocus;                   // hwnd of the window in front (pre-order position), 0: none
  bool fBinds;                  // what the matcher answers
  const char* pszNotes;         // the notes, one per line
};

// Node lines: level "name" ordinal required foreground template match-children has-text
//             compare-id id compare-ordinal close-flags statement-count
const ExplainCase kCases[] = {
    {"WindowWithAnotherId",
     "0 \"App\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t1 \"Main\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t\t2 \"Edit\" 1 1 0 0 1 0 1 1 0 0 0\n"
     "\t\t2 \"Button\" 2 0 0 0 1 0 1 2 0 0 0\n",
     "Main(Edit:1,Button:5)", 1, false,
     "FAILS App root\n"
     "  UNDESCRIBED App Main[0]\n"
     "    FAILS Main Main[0]\n"
     "      UNDESCRIBED Main Button[1]\n"
     "        ALREADY_BOUND Edit Button[1] Edit[0]\n"
     "        CTRLID Button Button[1]\n"},
    {"OptionalChildWithoutWindow",
     "0 \"App\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t1 \"Main\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t\t2 \"Edit\" 1 1 0 0 1 0 1 1 0 0 0\n"
     "\t\t2 \"Button\" 2 0 0 0 1 0 1 2 0 0 0\n",
     "Main(Edit:1)", 1, true,
     "BOUND App root\n"
     "  BOUND Main Main[0]\n"
     "    BOUND Edit Edit[0]\n"
     "    UNBOUND Button Main[0]\n"
     "      NO_WINDOW Button Main[0]\n"},
    {"RequiredChildMissing",
     "0 \"App\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t1 \"Main\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t\t2 \"Edit\" 1 1 0 0 1 0 1 1 0 0 0\n"
     "\t\t2 \"Button\" 2 1 0 0 1 0 1 2 0 0 0\n",
     "Main(Edit:1)", 1, false,
     "FAILS App root\n"
     "  UNDESCRIBED App Main[0]\n"
     "    FAILS Main Main[0]\n"
     "      REQUIRED Button Main[0]\n"
     "        NO_WINDOW Button Main[0]\n"},
    {"RequiredTopLevelWindowMissing",
     "0 \"App\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t1 \"Main\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t1 \"Tool\" 2 1 0 0 1 0 0 0 0 0 0\n",
     "Main", 1, false,
     "FAILS App root\n"
     "  REQUIRED Tool root\n"
     "    NO_WINDOW Tool root\n"},
    {"WindowOfAnUndescribedClass",
     "0 \"App\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t1 \"Main\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t\t2 \"Static\" 1 1 0 0 1 0 0 0 1 0 0\n",
     "Main(Edit,Static)", 1, false,
     "FAILS App root\n"
     "  UNDESCRIBED App Main[0]\n"
     "    FAILS Main Main[0]\n"
     "      UNDESCRIBED Main Edit[0]\n"
     "        NAME Static Edit[0]\n"},
    {"StaticAtTheWrongOrdinal",
     "0 \"App\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t1 \"Main\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t\t2 \"Static\" 1 1 0 0 1 0 0 0 1 0 0\n"
     "\t\t2 \"Edit\" 1 0 0 0 1 0 0 0 0 0 0\n",
     "Main(Edit,Static)", 1, false,
     "FAILS App root\n"
     "  UNDESCRIBED App Main[0]\n"
     "    FAILS Main Main[0]\n"
     "      UNDESCRIBED Main Static[1]\n"
     "        ORDINAL Static Static[1]\n"
     "        ALREADY_BOUND Edit Static[1] Edit[0]\n"},
    {"ADescriptionThatIsNotForegroundBindsOneWindow",
     "0 \"App\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t1 \"Main\" 1 1 0 0 1 0 0 0 0 0 0\n",
     "Main,Main", 1, false,
     "FAILS App root\n"
     "  UNDESCRIBED App Main[1]\n"
     "    ALREADY_BOUND Main Main[1] Main[0]\n"},
    {"AForegroundDescriptionTakesTheOtherWindowsOfItsClass",
     "0 \"App\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t1 \"Main\" 1 1 1 0 1 0 0 0 0 0 0\n",
     "Main,Main", 2, true,
     "BOUND App root\n"
     "  BOUND Main Main[1]\n"
     "  ABSORBED Main Main[0]\n"},
    {"TakenByAnEarlierDescription",
     "0 \"App\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t1 \"Main\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t\t2 \"*\" 1 0 0 0 0 0 0 0 0 0 0\n"
     "\t\t2 \"Edit\" 2 0 0 0 1 0 0 0 0 0 0\n",
     "Main(Edit)", 1, true,
     "BOUND App root\n"
     "  BOUND Main Main[0]\n"
     "    BOUND * Edit[0]\n"
     "    UNBOUND Edit Main[0]\n"
     "      TAKEN Edit Edit[0] *\n"},
    {"ChildrenNotCompared",
     "0 \"App\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t1 \"Main\" 1 1 0 0 0 0 0 0 0 0 0\n"
     "\t\t2 \"Edit\" 1 1 0 0 1 0 0 0 0 0 0\n",
     "Main(Static)", 1, true,
     "BOUND App root\n"
     "  BOUND Main Main[0]\n"
     "    NOT_COMPARED Edit Main[0]\n"},
    // The pad with a Send button must be the one in front; the pad in front has none.
    {"ForegroundRule",
     "0 \"App\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t1 \"Pad\" 1 1 1 0 1 0 0 0 0 0 0\n"
     "\t\t2 \"Edit\" 1 1 0 0 1 0 1 10 0 0 0\n"
     "\t\t2 \"Button\" 2 1 0 0 1 0 1 20 0 0 0\n"
     "\t1 \"*\" 2 0 0 0 0 0 0 0 0 0 0\n",
     "Pad(Edit:10),Pad(Edit:10,Button:20)", 1, false,
     "FAILS App root\n"
     "  REQUIRED Pad root\n"
     "    FOREGROUND Pad Pad[1] focus=1\n"
     "      FAILS Pad Pad[0]\n"
     "        REQUIRED Button Pad[0]\n"
     "          NO_WINDOW Button Pad[0]\n"},
    {"ForegroundRuleKeepsThePadInFront",
     "0 \"App\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t1 \"Pad\" 1 1 1 0 1 0 0 0 0 0 0\n"
     "\t\t2 \"Edit\" 1 1 0 0 1 0 1 10 0 0 0\n"
     "\t\t2 \"Button\" 2 1 0 0 1 0 1 20 0 0 0\n"
     "\t1 \"*\" 2 0 0 0 0 0 0 0 0 0 0\n",
     "Pad(Edit:10,Button:20),Pad(Edit:10)", 1, true,
     "BOUND App root\n"
     "  BOUND Pad Pad[0]\n"
     "    BOUND Edit Edit[0]\n"
     "    BOUND Button Button[1]\n"
     "  UNBOUND * root\n"
     "    TAKEN * Pad[0] Pad\n"
     "    TAKEN * Pad[1] Pad\n"
     "  ABSORBED Pad Pad[1]\n"},
    // A tab control described without pages is accepted only with a bound dialog page beside it.
    {"TabPageRule",
     "0 \"App\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t1 \"Card\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t\t2 \"SysTabControl32\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t\t2 \"#32770\" 2 0 0 0 1 0 0 0 0 0 0\n"
     "\t\t2 \"Button\" 3 1 0 0 1 0 0 0 0 0 0\n",
     "Card(SysTabControl32,Button)", 1, false,
     "FAILS App root\n"
     "  UNDESCRIBED App Card[0]\n"
     "    TAB_PAGE Card Card[0]\n"},
    {"TabPageRuleWithAPage",
     "0 \"App\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t1 \"Card\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t\t2 \"SysTabControl32\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t\t2 \"#32770\" 2 0 0 0 1 0 0 0 0 0 0\n"
     "\t\t2 \"Button\" 3 1 0 0 1 0 0 0 0 0 0\n",
     "Card(SysTabControl32,#32770,Button)", 1, true,
     "BOUND App root\n"
     "  BOUND Card Card[0]\n"
     "    BOUND SysTabControl32 SysTabControl32[0]\n"
     "    BOUND #32770 #32770[1]\n"
     "    BOUND Button Button[2]\n"},
    {"NoChildDescriptions",
     "0 \"App\" 1 1 0 0 1 0 0 0 0 0 0\n"
     "\t1 \"Main\" 1 1 0 0 1 0 0 0 0 0 0\n",
     "Main(Edit)", 1, false,
     "FAILS App root\n"
     "  UNDESCRIBED App Main[0]\n"
     "    FAILS Main Main[0]\n"
     "      UNDESCRIBED Main Edit[0]\n"},
};

class ExplainTest : public ::testing::TestWithParam<ExplainCase> {};

TEST_P(ExplainTest, NotesAndTheMatchersVerdict) {
  const ExplainCase& c = GetParam();
  Node* pApps = LoadDescriptions(c.pszDescriptions);
  ASSERT_NE(pApps, nullptr);
  Node* pApp = pApps->pChild;
  ASSERT_NE(pApp, nullptr);
  Node* pLive = LiveTree(c.pszLive, (HWND)(LONG_PTR)c.nFocus);
  Node focus;
  memset(&focus, 0, sizeof(focus));
  NodeInit(&focus);
  const Node* pFocusWindow =
      c.nFocus ? FindDescendant(pLive, (LONG_PTR)c.nFocus, FIND_BY_WINDOW, TRUE, FALSE) : NULL;
  if (pFocusWindow) {
    focus.hwnd = pFocusWindow->hwnd;
    focus.pszName = pFocusWindow->pszName;  // borrowed: the record is not freed
  }

  // The matcher alone, as MatchApplication runs it for one application.
  ClearMatchMarks(pApp);
  pApp->fAnyName = TRUE;
  bool fMatcher = MatchTree(pApp, pLive, &focus) != NULL;
  EXPECT_EQ(fMatcher, c.fBinds) << c.pszName;

  std::string notes;
  BOOL fAgrees = FALSE;
  Node* pResult = ExplainMatchTree(pApp, pLive, &focus, Record, &notes, &fAgrees);
  EXPECT_EQ(pResult != NULL, fMatcher) << c.pszName;
  EXPECT_TRUE(fAgrees) << notes;
  EXPECT_EQ(notes, c.pszNotes) << c.pszName;

  NodeFree(pLive);
  NodeFree(pApps);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExplainTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ExplainCase>& info) { return std::string(info.param.pszName); });

// A successful explanation leaves the bindings of the match, as the matcher makes them.
TEST(ExplainMatchTree, LeavesTheMatchersBindings) {
  Node* pApps = LoadDescriptions(
      "0 \"App\" 1 1 0 0 1 0 0 0 0 0 0\n"
      "\t1 \"Main\" 1 1 0 0 1 0 0 0 0 0 0\n"
      "\t\t2 \"Edit\" 1 1 0 0 1 0 1 1 0 0 0\n");
  Node* pLive = LiveTree("Main(Edit:1)", (HWND)1);
  Node* pApp = pApps->pChild;
  pApp->fAnyName = TRUE;
  std::string notes;
  ASSERT_NE(ExplainMatchTree(pApp, pLive, NULL, Record, &notes, NULL), nullptr);
  EXPECT_TRUE(pApp->pChild->fMatched);
  EXPECT_EQ(pApp->pChild->hwnd, (HWND)1);
  EXPECT_EQ(pApp->pChild->pChild->hwnd, (HWND)2);
  NodeFree(pLive);
  NodeFree(pApps);
}

TEST(ExplainMatchTree, NullTreesGiveNothing) {
  std::string notes;
  BOOL fAgrees = FALSE;
  EXPECT_EQ(ExplainMatchTree(NULL, NULL, NULL, Record, &notes, &fAgrees), nullptr);
  EXPECT_TRUE(fAgrees);
  EXPECT_EQ(notes, "");
}

}  // namespace
