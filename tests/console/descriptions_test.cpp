// Tests of the console's description commands (tree, match, capture) and window paths on a world
// device with the agent, the fixture program twins.exe (two top-level "TwinsPad" windows, Pad 2 in front, only Pad 1 with a Send
// button) and its descriptions: "Twins App" binds, "Twins Send" fails on a required child,
// "Twins Front" fails on the foreground rule (and binds once Pad 1 is in front). The commands run
// as the console runs a typed line; their output is compared whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "agent.h"
#include "console.h"
#include "twins.h"
#include "winmodel.h"

namespace {

// Process numbers differ from run to run: "process 4521986" becomes "process N".
std::string Normalized(const std::string& text) {
  static const std::string kWord = "process ";
  std::string out;
  size_t i = 0;
  for (size_t at; (at = text.find(kWord, i)) != std::string::npos;) {
    size_t end = at + kWord.size();
    while (end < text.size() && isdigit((unsigned char)text[end])) ++end;
    out += text.substr(i, at - i) + kWord + (end > at + kWord.size() ? "N" : "");
    i = end;
  }
  return out + text.substr(i);
}

class DescriptionCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConsoleOptions options;
    options.dScale = 0.01;
    options.amx.push_back(TWINS_AMX);
    std::string error;
    ASSERT_TRUE(ConsoleStart(options, &error)) << error;
    m_fStarted = true;
  }
  void TearDown() override {
    if (m_fStarted) {
      EXPECT_EQ(ConsoleStop(), 0);
    }
  }
  // Runs a command line; expects it to succeed (or to fail, with fOk false).
  std::string Run(const std::string& line, bool fOk = true) {
    ConsoleResult r = ConsoleExecute(line);
    EXPECT_EQ(r.fOk, fOk) << line << "\n" << r.output;
    return Normalized(r.output);
  }
  void StartTwins() {
    ASSERT_EQ(Run("start \\Windows\\twins.exe"),
              "Started \\Windows\\twins.exe (process N).\n"
              "In front: TwinsPad \"Pad 2\"; focus: Edit \"two\" id=10.\n");
  }
  bool m_fStarted = false;
};

TEST_F(DescriptionCommandsTest, TreeShowsTheLiveTreeAndTheChainOfTheFocus) {
  StartTwins();
  EXPECT_EQ(Run("tree"),
            "The live tree of \\Windows\\twins.exe (process N) as the matcher sees it ([ordinal] class id, text):\n"
            "RootNode## (any name), bound to TwinsPad \"Pad 2\"\n"
            "  [0] TwinsPad \"Pad 2\"  <- in front\n"
            "    [0] Edit id=10 \"two\"  <- focus\n"
            "  [1] TwinsPad \"Pad 1\"\n"
            "    [0] Edit id=10 \"one\"\n"
            "    [1] Button id=20 \"Send\"\n"
            "The chain a bookmark of Edit \"two\" id=10 starts from (ordinals among the sibling windows of the "
            "process, in z-order):\n"
            "  RootNode## > [0] TwinsPad > [0] Edit id=10\n");
  // A window named by its path: its ancestors, its subtree, its chain.
  EXPECT_EQ(Run("tree \"Pad 1\"/Button"),
            "The live tree of \\Windows\\twins.exe (process N) as the matcher sees it ([ordinal] class id, text):\n"
            "RootNode## (any name), bound to TwinsPad \"Pad 1\"\n"
            "  [1] TwinsPad \"Pad 1\"\n"
            "    [1] Button id=20 \"Send\"\n"
            "The chain a bookmark of Button \"Send\" id=20 starts from (ordinals among the sibling windows of the "
            "process, in z-order):\n"
            "  RootNode## > [1] TwinsPad > [1] Button id=20\n");
}

TEST_F(DescriptionCommandsTest, MatchShowsWhichNodeBindsWhichWindow) {
  StartTwins();
  EXPECT_EQ(Run("match"),
            "\"Twins App\" binds \\Windows\\twins.exe (process N); in front: TwinsPad \"Pad 2\"\n"
            "\"Twins App\"  ->  the program's windows (RootNode##)\n"
            "  \"TwinsPad\" {required, foreground}  ->  [0] TwinsPad \"Pad 2\"\n"
            "    \"Edit\" {id 10, required}  ->  [0] Edit id=10 \"two\"\n"
            "    \"Button\" {id 20}  ->  not bound (not required):\n"
            "      no window of class \"Button\" with id 20 among the children of [0] TwinsPad \"Pad 2\"\n"
            "  [1] TwinsPad \"Pad 1\"  ->  taken too by \"TwinsPad\" {required, foreground} (a foreground "
            "description takes every window it fits)\n");
}

TEST_F(DescriptionCommandsTest, MatchExplainsARequiredChildMissing) {
  StartTwins();
  EXPECT_EQ(Run("match Twins Send"),
            "\"Twins Send\" does not bind \\Windows\\twins.exe (process N); in front: TwinsPad \"Pad 2\"\n"
            "\"Twins Send\" does not fit the program's windows (RootNode##):\n"
            "  the window [0] TwinsPad \"Pad 2\" is described by no child of \"Twins Send\":\n"
            "    \"TwinsPad\" {required} does not fit [0] TwinsPad \"Pad 2\":\n"
            "      the required child \"Button\" {id 20, required} has no window:\n"
            "        no window of class \"Button\" with id 20 among the children of [0] TwinsPad \"Pad 2\"\n");
}

TEST_F(DescriptionCommandsTest, MatchExplainsTheForegroundRule) {
  StartTwins();
  EXPECT_EQ(Run("match \"Twins Front\""),
            "\"Twins Front\" does not bind \\Windows\\twins.exe (process N); in front: TwinsPad \"Pad 2\"\n"
            "\"Twins Front\" does not fit the program's windows (RootNode##):\n"
            "  the required child \"TwinsPad\" {required, foreground} has no window:\n"
            "    foreground rule: \"TwinsPad\" {required, foreground} bound [1] TwinsPad \"Pad 1\" last, but the "
            "window in front is TwinsPad \"Pad 2\"; only the window in front keeps a foreground description\n"
            "      \"TwinsPad\" {required, foreground} does not fit [0] TwinsPad \"Pad 2\":\n"
            "        the required child \"Button\" {id 20, required} has no window:\n"
            "          no window of class \"Button\" with id 20 among the children of [0] TwinsPad \"Pad 2\"\n");
  // With the pad that has the Send button in front, the same description binds.
  Run("front TwinsPad:\"Pad 1\"");
  std::string out = Run("match Twins Front");
  EXPECT_EQ(out.substr(0, out.find('\n')),
            "\"Twins Front\" binds \\Windows\\twins.exe (process N); in front: TwinsPad \"Pad 1\"");
  EXPECT_NE(out.find("  \"TwinsPad\" {required, foreground}  ->  [0] TwinsPad \"Pad 1\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("    [1] TwinsPad \"Pad 2\" fits \"*\", but \"TwinsPad\" {required, foreground} (tried first) took it\n"),
            std::string::npos)
      << out;
}

TEST_F(DescriptionCommandsTest, MatchWithoutAnyBindingDescription) {
  // The calculator is described by nothing: no description binds it, none starts it.
  Run("start \\Windows\\calc.exe");
  std::string out = Run("match");
  EXPECT_EQ(out,
            "No description binds \\Windows\\calc.exe (process N), so a save records a bookmark that only starts it.\n"
            "No description starts calc either; name one to see why it does not bind: match APP\n");
  EXPECT_NE(Run("match Nope", false).find("error: no description is named \"Nope\"; the descriptions: \"Calendar App\""),
            std::string::npos);
  EXPECT_NE(Run("match Twins", false).find("error: more than one description begins with \"Twins\""), std::string::npos);
}

TEST_F(DescriptionCommandsTest, WindowPathsNameOneWindowOrSayWhyNot) {
  StartTwins();
  EXPECT_EQ(Run("front TwinsPad", false),
            "error: more than one window is TwinsPad:\n"
            "  TwinsPad \"Pad 2\"  -> TwinsPad:\"Pad 2\"\n"
            "  TwinsPad \"Pad 1\"  -> TwinsPad:\"Pad 1\"\n");
  EXPECT_EQ(Run("front \"Pad 1\""), "In front: TwinsPad \"Pad 1\".\n");
  EXPECT_EQ(Run("tap \"Pad 1\"/Edit:10"),
            "Tapped Edit \"one\" id=10 at (99,9).\n"
            "In front: TwinsPad \"Pad 1\"; focus: Edit \"one\" id=10.\n");
  EXPECT_EQ(Run("tap \"Pad 1\"/Static", false),
            "error: no window \"Pad 1\"/Static: \"Pad 1\" holds no visible window that is Static\n");
  EXPECT_EQ(Run("close \"Pad 1\"/Edit", false),
            "error: Edit \"one\" id=10 is a control, not a window that can be closed; name its top-level window\n");
  std::string out = Run("tap TwinsPad:\"Pad 3\"", false);
  EXPECT_EQ(out.substr(0, out.find('(')),
            "error: no window TwinsPad:\"Pad 3\": no top-level window on screen is TwinsPad:\"Pad 3\" ");
  EXPECT_NE(out.find("TwinsPad \"Pad 1\"; TwinsPad \"Pad 2\";"), std::string::npos) << out;
  // A step that names a control, not a top-level window: the paths that name such controls.
  EXPECT_EQ(Run("tap Edit:10", false),
            "error: no window Edit:10: no top-level window on screen is Edit:10; windows further down are:\n"
            "  TwinsPad:\"Pad 1\"/Edit:10\n"
            "  TwinsPad:\"Pad 2\"/Edit:10\n");
  EXPECT_EQ(Run("front Button:\"Send\"", false),
            "error: no window Button:\"Send\": no top-level window on screen is Button:\"Send\"; windows further down are:\n"
            "  TwinsPad:\"Pad 1\"/Button:20\n");
  // Typing goes to the focus; the screen shows it.
  EXPECT_EQ(Run("type \" and more\""), "Typed 9 characters into Edit \"one and more\" id=10.\n");
  EXPECT_NE(Run("screen").find("Edit \"one and more\" id=10"), std::string::npos);
  EXPECT_EQ(Run("close TwinsPad:\"Pad 1\""), "Closed TwinsPad \"Pad 1\".\nIn front: TwinsPad \"Pad 2\".\n");
  EXPECT_EQ(Run("front TwinsPad"), "In front: TwinsPad \"Pad 2\".\n");  // one pad is left
}

TEST_F(DescriptionCommandsTest, DrawShowsBothPadsTheOneInFrontWithADoubleEdge) {
  StartTwins();
  std::string picture = Run("draw");
  EXPECT_NE(picture.find("+-Pad 1---"), std::string::npos) << picture;
  EXPECT_NE(picture.find("+=Pad 2==="), std::string::npos) << picture;
  EXPECT_NE(picture.find("| Send |"), std::string::npos) << picture;
  EXPECT_NE(picture.find("[two "), std::string::npos) << picture;
  EXPECT_NE(picture.find("[117]"), std::string::npos) << picture;
  EXPECT_EQ(std::count(picture.begin(), picture.end(), '\n'), 30);
}

// A combo box's window holds its dropped-down list too; its field shows at its top, on the row of
// the buttons beside it.
TEST_F(DescriptionCommandsTest, DrawShowsComboBoxFieldsAtTheTopOfTheirWindow) {
  Run("start \\Windows\\inbox.exe");
  Run("wait 2000");
  std::string picture = Run("draw");
  size_t open = picture.find("| Open |");
  ASSERT_NE(open, std::string::npos) << picture;
  size_t row = picture.rfind('\n', open) + 1;
  std::string line = picture.substr(row, picture.find('\n', open) - row);
  EXPECT_NE(line.find("[Inbox       v][Date       v]"), std::string::npos) << picture;
}

// A person taps the New button where the picture shows it; the dialog it opens is a top-level
// window owned by the main window, which the live tree shows adopted under its owner.
TEST_F(DescriptionCommandsTest, TapWhereThePictureShowsAButtonAndTreeShowsTheOwnedDialogAdopted) {
  Run("start \\Windows\\notes.exe \\My Documents\\Recipes.txt");
  std::string picture = Run("draw");
  size_t at = picture.find("[N]");  // the New button is three cells wide
  ASSERT_NE(at, std::string::npos) << picture;
  size_t row = (size_t)std::count(picture.begin(), picture.begin() + (long)at, '\n');
  size_t col = at - (picture.rfind('\n', at) + 1);
  // The toolbar's client area starts at screen point (1,21): the middle of the cell after '['.
  int x = (int)(col + 1) * 8 + 4 - 1, y = (int)row * 8 + 4 - 21;
  std::string out = Run("tap NotesMain/ToolbarWindow32 " + std::to_string(x) + " " + std::to_string(y));
  EXPECT_NE(out.find("In front: #32770 \"New document\""), std::string::npos) << out << picture;
  // The matcher binds the live root to the window in front climbed to its owner; the dialog
  // hangs under its owner, after the owner's own children.
  out = Run("tree");
  EXPECT_NE(out.find("RootNode## (any name), bound to NotesMain \"Notes - Recipes\" (the window in front, climbed by "
                     "GetParent)\n"
                     "  [0] NotesMain \"Notes - Recipes\"\n"
                     "    [0] ToolbarWindow32 id=102\n"
                     "    [1] Edit id=100 \"Fish soup: onions, fennel, tom...\"\n"
                     "    [2] SysListView32 id=101  (hidden)\n"
                     "    [3] #32770 \"New document\"  (a top-level window owned by NotesMain: adopted)  <- in front\n"
                     "      [0] Static id=65535 \"&Name:\"\n"
                     "      [1] Edit id=1301  <- focus\n"),
            std::string::npos)
      << out;
  // The chain counts the dialog among the top-level windows of the process (first in z-order),
  // and climbs from it to its owner, among whose child windows the dialog is not.
  EXPECT_NE(out.find("  RootNode## > [1] NotesMain > [0] #32770 > [1] Edit id=1301\n"), std::string::npos) << out;
}

// Whether any node of the tree is bound by a match.
bool AnyMatched(const Node* p) {
  for (; p; p = p->pNext)
    if (p->fMatched || AnyMatched(p->pChild)) return true;
  return false;
}

// The lines of a dump from its bookmark on (the root line left out).
std::string BookmarkLines(const std::string& out) {
  size_t start = out.find("\n  \"");
  return start == std::string::npos ? "" : out.substr(start + 1);
}

TEST_F(DescriptionCommandsTest, CaptureRecordsWhatASaveRecordsWithoutTouchingTheAgent) {
  Run("start \\Windows\\notes.exe \\My Documents\\Recipes.txt");
  Run("key Down 2");
  // The agent's own state: its script variables, error flag and description bindings.
  g_aVariables[2] = 777;
  g_aVariables[3] = 778;
  g_fScriptError = 1;  // as the agent leaves it after a restore that gave up
  ASSERT_FALSE(AnyMatched(g_pApplicationsRoot->pChild));
  std::string capture = Run("capture");
  EXPECT_NE(capture.find("Captured \\Windows\\notes.exe (process N) with the description \"Notes App\" from the focus "
                         "window Edit \"Fish soup"),
            std::string::npos)
      << capture;
  EXPECT_NE(capture.find("Not saved; a save would propose the name \"Notes - Recipes\". As dbtool dump --bookmarks prints it:\n"
                         "\"Win32 bookmarks tree\" ord=0"),
            std::string::npos)
      << capture;
  // The capture scripts ran (the selection is in the main window's values) on the console's
  // own copy of the descriptions, and the interpreter's variables were put back.
  EXPECT_NE(capture.find("\"NotesMain\" ord=0 req=1 fg=0 tpl=0 kids=1 text=1 any=0 cmpord=0 cmpid=0 id=0 close=0 stmts=0 "
                         "value=0 values=2:71,71"),
            std::string::npos)
      << capture;
  EXPECT_EQ(g_aVariables[2], 777);
  EXPECT_EQ(g_aVariables[3], 778);
  EXPECT_EQ(g_fScriptError, 1);
  EXPECT_FALSE(AnyMatched(g_pApplicationsRoot->pChild));
  EXPECT_EQ(Run("bookmarks"), "BookMark.bmx does not exist yet: no bookmark has been saved.\n");

  // The save records the same bookmark, with the name typed and the root-menu tick.
  g_aVariables[2] = g_aVariables[3] = 0;
  Run("save Recipes");
  std::string saved = BookmarkLines(Run("bookmarks"));
  std::string captured = BookmarkLines(capture);
  ASSERT_FALSE(saved.empty());
  const std::string proposed = "menuroot=0 display=\"Notes - Recipes\"";
  size_t at = captured.find(proposed);
  ASSERT_NE(at, std::string::npos) << captured;
  EXPECT_EQ(captured.replace(at, proposed.size(), "menuroot=1 display=\"Recipes\""), saved);
}

TEST_F(DescriptionCommandsTest, CaptureWaitsForTheAgentsRequestToEnd) {
  Run("start \\Windows\\notes.exe \\My Documents\\Recipes.txt");
  // The save chosen by hand: the naming dialog stays open, the agent's worker busy.
  std::string out = Run("menu \"&Save BookMark\"");
  EXPECT_NE(out.find("In front: #32770 \"Do you want save bookmark ?\""), std::string::npos) << out;
  EXPECT_EQ(Run("capture", false),
            "error: the agent is busy with a save or restore; a capture now would run beside it\n");
  Run("tap \"Do you want save bookmark ?\"/Button:\"&No\"");
  Run("wait 500");
  EXPECT_NE(Run("capture").find("Captured \\Windows\\notes.exe"), std::string::npos);
  EXPECT_EQ(Run("bookmarks"), "BookMark.bmx does not exist yet: no bookmark has been saved.\n");
}

}  // namespace
