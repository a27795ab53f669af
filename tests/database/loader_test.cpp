// Tests of the loader: tree building, script lines, bookmark fields and values blocks, template
// expansion (from the templates tree and from files), files and patterns, and malformed input.
#include <gtest/gtest.h>

#include "dbtest.h"

namespace {

// A basic node line: level, name, 1-based ordinal, statement count; other fields plain.
std::string NL(int nLevel, const std::string& name, int nOrdinal = 1, int nStatements = 0) {
  return std::string(nLevel > 0 ? nLevel : 0, '\t') + std::to_string(nLevel) + " \"" + name + "\" " +
         std::to_string(nOrdinal) + " 1 0 0 1 0 0 0 0 0 " + std::to_string(nStatements) + "\n";
}

// A node line that names a template.
std::string TL(int nLevel, const std::string& name, const std::string& tpl, int nOrdinal = 1, int nStatements = 0) {
  return std::string(nLevel, '\t') + std::to_string(nLevel) + " \"" + name + "\" " + std::to_string(nOrdinal) +
         " 1 0 1 \"" + tpl + "\" 1 0 0 0 0 0 " + std::to_string(nStatements) + "\n";
}

// A bookmark line: fields 1 to 13 plain, then the given bookmark fields.
std::string BL(int nLevel, const std::string& name, const std::string& rest) {
  return std::to_string(nLevel) + " \"" + name + "\" 1 1 0 0 1 0 0 0 0 0 0 " + rest + "\n";
}

std::string LoadShape(const std::string& text, BOOL fBookmarks = FALSE) {
  Node* pTemplates = NULL;
  Node* pRoot = LoadText(text, TEXT("R"), fBookmarks ? NULL : &pTemplates, fBookmarks);
  std::string s = Shape(pRoot);
  NodeFree(pRoot);
  return s;
}

struct ShapeCase {
  std::string text;
  const char* pszShape;
};

TEST(Loader, TreeBuilding) {
  const ShapeCase cases[] = {
      {NL(0, "A", 3) + NL(1, "B") + NL(1, "C", 5) + NL(2, "D") + NL(0, "E"), "R:0{A:2{B:0,C:4{D:0}},E:0}"},
      // The first line's level need not be 0.
      {NL(2, "A") + NL(3, "B") + NL(2, "C"), "R:0{A:0{B:0},C:0}"},
      // A jump of more than one level is one level.
      {NL(0, "A") + NL(3, "B") + NL(3, "C") + NL(1, "D"), "R:0{A:0{B:0,C:0},D:0}"},
      // Comments and blank lines, also indented.
      {"; header\n\n   \n" + NL(0, "A") + "\t; comment\n \t \n" + NL(1, "B"), "R:0{A:0{B:0}}"},
      // A token without digits reads as 0; a text may hold blanks and tabs.
      {"0 \"My App\tX\" x 1 0 0 1 0 0 0 0 0 0\n", "R:0{My App\tX:-1}"},
      // Field 13 missing: no node; the script line under it is then a (bad) node line.
      {"0 \"A\" 1 1 0 0 1 0 0 0 0 0\nWM_PAUSE; null; 1; null\n" + NL(0, "B"), "R:0{B:0}"},
      // A template name missing.
      {"0 \"A\" 1 1 0 1 1 0 0 0 0 0 0\n" + NL(0, "B"), "R:0{B:0}"},
      // Negative levels are dropped.
      {"-1 \"A\" 1 1 0 0 1 0 0 0 0 0 0\n" + NL(0, "B"), "R:0{B:0}"},
      // Only comments: a root without children.
      {"; nothing\n;\n", "R:0"},
      // A last line without CR LF is read whole.
      {NL(0, "A") + "0 \"B\" 1 1 0 0 1 0 0 0 0 0 0", "R:0{A:0,B:0}"},
  };
  for (const ShapeCase& c : cases) EXPECT_EQ(LoadShape(c.text), c.pszShape) << c.text;
}

TEST(Loader, EmptyDataGivesNull) {
  Node* pTemplates = NULL;
  EXPECT_EQ(LoadTreeFromData(NULL, 0, FALSE, TEXT("x"), TEXT("R"), &pTemplates, FALSE), nullptr);
  EXPECT_EQ(pTemplates, nullptr);
}

TEST(Loader, WithoutRootNameTheFirstNodeIsTheRoot) {
  Node* pTemplates = NULL;
  Node* pRoot = LoadText(NL(1, "A") + NL(2, "B") + NL(1, "Sibling") + NL(2, "C"), NULL, &pTemplates, FALSE);
  EXPECT_EQ(Shape(pRoot), "A:0{B:0}");
  EXPECT_EQ(pRoot->pParent, nullptr);
  EXPECT_EQ(pTemplates, pRoot);  // the templates variable was empty: it receives the first node
  NodeFree(pRoot);
}

TEST(Loader, ScriptLines) {
  std::string text = NL(0, "A", 1, 2) +
                     "; comment\n"
                     "\n"
                     "this line does not parse\n"
                     "  WM_PAUSE; null; 500; null\n"
                     "%1 = WM_GETTEXT; %P(1); null; null; IN\n" +
                     NL(1, "B", 1, 3) + "WM_CLOSE; null; 0; null\n" + std::string(601, 'x') + ";;;\n" +
                     "WM_USER; 0; 0; 0\n"
                     "WM_GETTEXT; 0; 0; 0; IN";  // last line, no CR LF: "IN" read whole
  Node* pTemplates = NULL;
  Node* pRoot = LoadText(text, TEXT("R"), &pTemplates, FALSE);
  ASSERT_EQ(Shape(pRoot), "R:0{A:0{B:0}}");
  Node* a = pRoot->pChild;
  EXPECT_EQ(ScriptCodes(a), "80CA,D");
  EXPECT_EQ(a->nStatements, 2);
  EXPECT_EQ(a->pScript->pNext->nPhase, PHASE_CAPTURE);
  Node* b = a->pChild;
  EXPECT_EQ(ScriptCodes(b), "10,400,D");  // the over-long line is dropped and not counted
  EXPECT_EQ(b->nStatements, 3);
  EXPECT_EQ(b->pScript->pNext->pNext->nPhase, PHASE_CAPTURE);
  NodeFree(pRoot);

  // The data ends before the count is reached.
  pRoot = LoadText(NL(0, "A", 1, 5) + "WM_PAUSE; null; 1; null\n", TEXT("R"), &pTemplates, FALSE);
  EXPECT_EQ(pRoot->pChild->nStatements, 1);
  NodeFree(pRoot);
}

TEST(Loader, TextLimits) {
  std::string name(150, 'n'), text(150, 't');
  Node* pRoot = LoadText(BL(0, name, "0 0 1 \"" + text + "\" 0 \"" + text + "\""), TEXT("R"),
                         NULL, TRUE);
  ASSERT_NE(pRoot, nullptr);
  Node* p = pRoot->pChild;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(A(p->pszName), std::string(DB_NAME_MAX, 'n'));
  EXPECT_EQ(p->pszText, nullptr);  // has-text is 0 in BL: no text field
  EXPECT_EQ(A(p->pszStrings[0]), std::string(DB_TEXT_MAX, 't'));
  EXPECT_EQ(A(p->pszDisplayName), std::string(DB_TEXT_MAX, 't'));
  NodeFree(pRoot);

  // A node line over its limit is dropped and loading goes on.
  EXPECT_EQ(LoadShape(BL(0, std::string(DB_NODE_LINE_MAX, 'z'), "0 0 0") + BL(0, "B", "0 0 0"), TRUE), "R:0{B:0}");
}

// ---- Bookmark fields ----

struct BookmarkCase {
  std::string line;
  const char* pszExpected;  // the bookmark fields as Describe gives them, or "dropped"
};

std::string DescribeBookmark(const Node* p) {
  std::string s = "text=" + (p->pszText ? "\"" + A(p->pszText) + "\"" : std::string("none"));
  s += " hasvalue=" + std::to_string(p->fHasValue) + " value=" + std::to_string(p->lValue) + " values=";
  if (p->pValues) {
    for (LONG i = 0; i <= p->pValues[0]; i++) s += (i ? "," : "") + std::to_string(p->pValues[i]);
  } else {
    s += "none";
  }
  s += " strings=" + std::to_string(p->nStrings);
  for (int i = 0; i < p->nStrings; i++) s += p->pszStrings[i] ? " \"" + A(p->pszStrings[i]) + "\"" : " none";
  s += " menuroot=" + std::to_string(p->fMenuRoot) +
       " display=" + (p->pszDisplayName ? "\"" + A(p->pszDisplayName) + "\"" : std::string("none"));
  return s;
}

TEST(Loader, BookmarkFields) {
  const BookmarkCase cases[] = {
      {"0 \"A\" 5 1 0 0 1 1 1 4294967295 1 2 0 \"the text\" 1 -7 3 10 -20 30 3 \"s0\" \"\" \"s 2\" 1 \"Display\"\n",
       "text=\"the text\" hasvalue=1 value=-7 values=3,10,-20,30 strings=3 \"s0\" none \"s 2\" menuroot=1 display=\"Display\""},
      {BL(0, "A", "0 0 0"), "text=none hasvalue=0 value=0 values=none strings=0 menuroot=0 display=none"},
      {BL(0, "A", "0 0 0 1"), "text=none hasvalue=0 value=0 values=none strings=0 menuroot=0 display=none"},
      {BL(0, "A", "0 0 0 1 \"\""), "text=none hasvalue=0 value=0 values=none strings=0 menuroot=0 display=none"},
      {BL(0, "A", "1 5 1 8 0"), "text=none hasvalue=1 value=5 values=1,8 strings=0 menuroot=0 display=none"},
      {BL(0, "A", "0 0 2 \"\" \"b\" 0 \"D\""),
       "text=none hasvalue=0 value=0 values=none strings=2 none \"b\" menuroot=0 display=\"D\""},
      // Has text set but no text field: no text, the line goes on.
      {"0 \"A\" 1 1 0 0 1 1 0 0 0 0 0 0 0 0\n", "text=none hasvalue=0 value=0 values=none strings=0 menuroot=0 display=none"},
      // Empty text with has text set: no text.
      {"0 \"A\" 1 1 0 0 1 1 0 0 0 0 0 \"\" 0 0 0\n", "text=none hasvalue=0 value=0 values=none strings=0 menuroot=0 display=none"},
      // Dropped lines.
      {BL(0, "A", "0"), "dropped"},                      // no value count
      {BL(0, "A", "0 2 1"), "dropped"},                  // a value missing
      {BL(0, "A", "0 0"), "dropped"},                    // no string count
      {BL(0, "A", "0 0 2 \"one\""), "dropped"},          // string count 2, one text
      {BL(0, "A", "0 0 6 \"1\" \"2\" \"3\" \"4\" \"5\" \"6\""), "dropped"},  // more than 5 strings
      {BL(0, "A", "0 0 -1"), "dropped"},                 // negative string count
      {BL(0, "A", "0 -3 0"), "dropped"},                 // negative value count
      {BL(0, "A", "0 2147483647 0"), "dropped"},         // a values block far past the end
  };
  for (const BookmarkCase& c : cases) {
    Node* pRoot = LoadText(c.line + BL(0, "Next", "0 0 0"), TEXT("R"), NULL, TRUE);
    ASSERT_NE(pRoot, nullptr) << c.line;
    Node* p = pRoot->pChild;
    ASSERT_NE(p, nullptr) << c.line;
    if (std::string(c.pszExpected) == "dropped") {
      EXPECT_EQ(A(p->pszName), "Next") << c.line;
    } else {
      EXPECT_EQ(DescribeBookmark(p), c.pszExpected) << c.line;
      ASSERT_NE(p->pNext, nullptr) << c.line;
      EXPECT_EQ(A(p->pNext->pszName), "Next") << c.line;
    }
    NodeFree(pRoot);
  }
  // The numbers of the first case.
  Node* pRoot = LoadText(cases[0].line, TEXT("R"), NULL, TRUE);
  Node* p = pRoot->pChild;
  EXPECT_EQ(p->nOrdinal, 4);
  EXPECT_EQ(p->nCtrlId, 0xFFFFFFFFu);
  EXPECT_TRUE(p->fCompareCtrlId && p->fCompareOrdinal && p->fHasText);
  EXPECT_EQ(p->dwCloseFlags, 2u);
  NodeFree(pRoot);
}

// The bytes of a values block: the count, the values, CR LF.
std::vector<BYTE> ValuesBlock(const std::vector<LONG>& words) {
  std::vector<BYTE> bytes((const BYTE*)words.data(), (const BYTE*)(words.data() + words.size()));
  bytes.insert(bytes.end(), {'\r', 0, '\n', 0});
  return bytes;
}

std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts) {
  std::vector<BYTE> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(Loader, ValuesBlocks) {
  // Count 5: a 24-byte block and CR LF follow the line; the block may hold CR, LF and NUL.
  std::vector<BYTE> data = Concat({FileBytes(BL(0, "A", "0 5 0")), ValuesBlock({5, 0x000A000D, 0, -1, 7, 0x0D0A}),
                                   FileBytes(BL(0, "B", "0 4 0")), ValuesBlock({4, 1, 2, 3, 4}),
                                   FileBytes(BL(1, "C", "0 0 0"))});
  Node* pRoot = LoadTreeFromData(data.data(), (DWORD)data.size(), FALSE, TEXT("t"), TEXT("R"), NULL, TRUE);
  ASSERT_EQ(Shape(pRoot), "R:0{A:0,B:0{C:0}}");
  EXPECT_EQ(DescribeBookmark(pRoot->pChild),
            "text=none hasvalue=0 value=0 values=5,655373,0,-1,7,3338 strings=0 menuroot=0 display=none");
  EXPECT_EQ(pRoot->pChild->pNext->pValues[4], 4);
  NodeFree(pRoot);

  struct {
    std::vector<BYTE> data;
    const char* pszShape;
  } cases[] = {
      // The block's first word differs from the count: the line is dropped, reading goes on.
      {Concat({FileBytes(BL(0, "A", "0 4 0")), ValuesBlock({9, 1, 2, 3, 4}), FileBytes(BL(0, "B", "0 0 0"))}),
       "R:0{B:0}"},
      // The block runs past the end of the data.
      {Concat({FileBytes(BL(0, "B", "0 0 0")), FileBytes(BL(0, "A", "0 6 0")), std::vector<BYTE>{6, 0, 0, 0, 1}}),
       "R:0{B:0}"},
  };
  for (const auto& c : cases) {
    pRoot = LoadTreeFromData(c.data.data(), (DWORD)c.data.size(), FALSE, TEXT("t"), TEXT("R"), NULL, TRUE);
    EXPECT_EQ(Shape(pRoot), c.pszShape);
    NodeFree(pRoot);
  }
}

// ---- Templates ----

const std::string kTemplates = NL(0, "Dialog", 1, 1) + "WM_PAUSE; null; 1; null\n" + NL(1, "Button") +
                               NL(1, "Pane", 2) + NL(2, "Inner") + NL(0, "Empty");

TEST(Loader, TemplateExpansion) {
  Node* pTemplates = NULL;
  Node* pTemplatesRoot = LoadText(kTemplates, TEMPLATES_ROOT_NAME, &pTemplates, FALSE);
  ASSERT_EQ(pTemplates, pTemplatesRoot);
  std::string apps = NL(0, "App") + TL(1, "", "dialog", 3, 1) + "WM_CLOSE; null; 0; null\n" + NL(2, "Extra") +
                     TL(1, "Own", "Dialog") + NL(2, "Child") + TL(1, "", "Empty") + NL(1, "After") +
                     TL(1, "", "Missing") + NL(2, "UnderMissing");
  Node* pApps = LoadText(apps, TEXT("R"), &pTemplates, FALSE);
  EXPECT_EQ(Shape(pApps),
            "R:0{App:0{Dialog:2{Button:0,Pane:1{Inner:0},Extra:0},Own:0{Button:0,Pane:1{Inner:0},Child:0},"
            "Empty:0,After:0,-:0{UnderMissing:0}}}");
  Node* pDialog = pApps->pChild->pChild;
  EXPECT_EQ(ScriptCodes(pDialog), "10,80CA");  // the line's own Statements first
  EXPECT_EQ(pDialog->nStatements, 2);
  EXPECT_FALSE(pDialog->fTemplate);
  Node* pOwn = pDialog->pNext;
  EXPECT_EQ(ScriptCodes(pOwn), "80CA");
  EXPECT_EQ(pOwn->nStatements, 1);
  Node* pMissing = pOwn->pNext->pNext->pNext;
  EXPECT_TRUE(pMissing->fTemplate);  // not expanded
  EXPECT_EQ(pMissing->nStatements, 0);
  // The templates tree is unchanged by the expansions.
  EXPECT_EQ(Shape(pTemplatesRoot), "Win32 templates tree:0{Dialog:0{Button:0,Pane:1{Inner:0}},Empty:0}");
  NodeFree(pApps);
  NodeFree(pTemplatesRoot);
}

TEST(Loader, TemplateCyclesEnd) {
  std::string templates = NL(0, "Loop") + TL(1, "", "loop") + NL(0, "P") + TL(1, "", "Q") + NL(0, "Q") +
                          TL(1, "", "P") + NL(0, "Deep") + NL(1, "X") + TL(2, "", "Deep");
  Node* pTemplates = NULL;
  Node* pRoot = LoadText(templates, TEXT("T"), &pTemplates, FALSE);
  EXPECT_EQ(Shape(pRoot), "T:0{Loop:0{-:0},P:0{-:0},Q:0{P:0{-:0}},Deep:0{X:0{-:0}}}");
  Node* pApps = LoadText(NL(0, "App") + TL(1, "", "Loop") + TL(1, "", "Q") + TL(1, "", "Deep"), TEXT("R"),
                         &pTemplates, FALSE);
  EXPECT_EQ(Shape(pApps), "R:0{App:0{Loop:0{-:0},Q:0{P:0{-:0}},Deep:0{X:0{-:0}}}}");
  NodeFree(pApps);
  NodeFree(pRoot);
}

TEST(Loader, BookmarksExpandNoTemplates) {
  Node* pRoot = LoadText("0 \"A\" 1 1 0 1 \"Dialog\" 1 0 0 0 0 0 0 0 0 0\n", TEXT("R"), NULL, TRUE);
  ASSERT_EQ(Shape(pRoot), "R:0{A:0}");
  EXPECT_TRUE(pRoot->pChild->fTemplate);
  NodeFree(pRoot);
}

// ---- Files ----

TEST(LoaderFiles, PatternsFilesAndTemplateFiles) {
  DeviceRoot device;
  device.Write("Ostrel/0.tmx", Scrambled(FileBytes(kTemplates)));
  device.Write("Ostrel/a.amx", Scrambled(FileBytes(NL(0, "AppA", 4) + TL(1, "", "\\Ostrel\\tpl\\file.tmx") +
                                                   NL(2, "Mine") + TL(1, "", "FileRoot"))));
  device.Write("Ostrel/b.amx", Scrambled(FileBytes("; comment\n" + NL(0, "AppB", 7))));
  device.Write("Ostrel/empty.amx", {});
  device.Write("Ostrel/c.txt", Scrambled(FileBytes(NL(0, "NotMe"))));
  device.Write("Ostrel/tpl/file.tmx", Scrambled(FileBytes(NL(0, "FileRoot", 1, 1) + "WM_PAUSE; null; 2; null\n" +
                                                          NL(1, "FileChild"))));
  Node* pTemplates = NULL;
  Node* pTemplatesRoot = LoadTree(TEXT("\\Ostrel\\0.tmx"), TEMPLATES_ROOT_NAME, &pTemplates, FALSE);
  ASSERT_NE(pTemplatesRoot, nullptr);
  EXPECT_EQ(pTemplates, pTemplatesRoot);
  Node* pApps = LoadTree(TEXT("\\Ostrel\\*.amx"), APPLICATIONS_ROOT_NAME, &pTemplates, FALSE);
  EXPECT_EQ(Shape(pApps),
            "Win32 applications tree:0{AppA:3{FileRoot:0{FileChild:0,Mine:0},FileRoot:0{FileChild:0}},AppB:6}");
  EXPECT_EQ(ScriptCodes(pApps->pChild->pChild), "80CA");
  // The template file's tree joined the templates: the second reference found it by name.
  EXPECT_EQ(Shape(pTemplatesRoot),
            "Win32 templates tree:0{Dialog:0{Button:0,Pane:1{Inner:0}},Empty:0,FileRoot:0{FileChild:0}}");
  NodeFree(pApps);
  NodeFree(pTemplatesRoot);

  EXPECT_EQ(LoadTree(TEXT("\\Ostrel\\*.none"), APPLICATIONS_ROOT_NAME, &pTemplates, FALSE), nullptr);
  EXPECT_EQ(LoadTree(TEXT("\\Ostrel\\empty.amx"), APPLICATIONS_ROOT_NAME, &pTemplates, FALSE), nullptr);
  EXPECT_EQ(LoadTree(TEXT("\\Missing\\*.amx"), APPLICATIONS_ROOT_NAME, &pTemplates, FALSE), nullptr);
}

TEST(LoaderFiles, TemplateFileNamingItselfEnds) {
  DeviceRoot device;
  device.Write("t/self.tmx", Scrambled(FileBytes(NL(0, "Self") + TL(1, "", "\\t\\self.tmx"))));
  device.Write("t/ping.tmx", Scrambled(FileBytes(NL(0, "Ping") + TL(1, "", "\\t\\pong.tmx"))));
  device.Write("t/pong.tmx", Scrambled(FileBytes(NL(0, "Pong") + TL(1, "", "\\T\\PING.TMX"))));
  Node* pTemplates = NULL;
  Node* pTemplatesRoot = LoadText(NL(0, "Unused"), TEMPLATES_ROOT_NAME, &pTemplates, FALSE);
  Node* pApps = LoadText(NL(0, "App") + TL(1, "", "\\t\\self.tmx") + TL(1, "", "\\t\\ping.tmx"), TEXT("R"),
                         &pTemplates, FALSE);
  EXPECT_EQ(Shape(pApps), "R:0{App:0{Self:0{-:0},Ping:0{Pong:0{-:0}}}}");
  NodeFree(pApps);
  NodeFree(pTemplatesRoot);
}

// ---- Reports ----

std::vector<std::string> g_reports;

void CollectReport(LPCWSTR pszFile, int nLine, LPCWSTR pszReason) {
  g_reports.push_back(A(pszFile) + ":" + std::to_string(nLine) + ": " + A(pszReason));
}

TEST(Loader, ReportsDroppedLines) {
  g_reports.clear();
  g_pfnLoadReport = CollectReport;
  Node* pTemplates = NULL;
  Node* pTemplatesRoot = LoadText(NL(0, "T"), TEXT("T"), &pTemplates, FALSE);
  Node* pRoot = LoadText(NL(0, "A", 1, 1) + "nonsense\n" + "WM_PAUSE;1;2;3\n" + "0 \"B\" 1 1 0 0 1 0 0\n" +
                             TL(0, "C", "Nowhere"),
                         TEXT("R"), &pTemplates, FALSE);
  g_pfnLoadReport = NULL;
  std::vector<std::string> expected = {"test:2: script line does not parse", "test:4: missing field 10 (control id)",
                                       "test:5: unknown template \"Nowhere\""};
  EXPECT_EQ(g_reports, expected);
  NodeFree(pRoot);
  NodeFree(pTemplatesRoot);
}

}  // namespace
