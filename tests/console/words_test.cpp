// Tests of the console's command words and window paths: splitting with quotes, the rest of a
// line, and the steps of a path (class, text, id, Class:id, Class:"text", [n]) with the errors
// of malformed ones. No device is needed.
#include <gtest/gtest.h>

#include "window_path.h"

namespace {

std::string Join(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += "<" + w + ">";
  return s;
}

TEST(SplitWords, QuotesHoldBlanksAndStayInTheWord) {
  struct Case {
    const char* pszLine;
    const char* pszWords;
  };
  static const Case kCases[] = {
      {"tap NotesMain/Edit:100 10 20", "<tap><NotesMain/Edit:100><10><20>"},
      {"  screen  ", "<screen>"},
      {"", ""},
      {"tap \"Desktop Settings\"/Button:\"&Apply\"", "<tap><\"Desktop Settings\"/Button:\"&Apply\">"},
      {"menu \"&More BookMarks...\" \"&Notes App\" Trip", "<menu><\"&More BookMarks...\"><\"&Notes App\"><Trip>"},
      {"type \"say \"\"hi\"\" now\"", "<type><\"say \"\"hi\"\" now\">"},
      {"a\tb", "<a><b>"},
  };
  for (const Case& c : kCases) {
    std::vector<std::string> words;
    std::string error;
    ASSERT_TRUE(SplitWords(c.pszLine, &words, &error)) << c.pszLine << ": " << error;
    EXPECT_EQ(Join(words), c.pszWords) << c.pszLine;
  }
}

TEST(SplitWords, UnclosedQuoteIsAnError) {
  std::vector<std::string> words;
  std::string error;
  EXPECT_FALSE(SplitWords("tap \"Desktop Settings/Button", &words, &error));
  EXPECT_NE(error.find("not closed"), std::string::npos) << error;
}

TEST(Unquote, TakesQuotesOffAndKeepsDoubledOnes) {
  EXPECT_EQ(Unquote("\"a b\""), "a b");
  EXPECT_EQ(Unquote("\"say \"\"hi\"\"\""), "say \"hi\"");
  EXPECT_EQ(Unquote("plain"), "plain");
  EXPECT_EQ(Unquote("\"\""), "");
  EXPECT_EQ(Unquote("\\Windows\\notes.exe"), "\\Windows\\notes.exe");  // backslashes are no escapes
}

TEST(RestOfLine, SkipsWordsAndKeepsInnerBlanks) {
  EXPECT_EQ(RestOfLine("start \\Windows\\notes.exe \\My Documents\\Trip.txt", 2), "\\My Documents\\Trip.txt");
  EXPECT_EQ(RestOfLine("save   My  trip  ", 1), "My  trip");
  EXPECT_EQ(RestOfLine("start \"\\Program Files\\a b.exe\" x", 2), "x");
  EXPECT_EQ(RestOfLine("screen", 1), "");
}

// A path's steps as text: cls|"text"|#id|[n] per step, steps joined by " / ".
std::string Steps(const std::vector<WindowStep>& steps) {
  std::string s;
  for (const WindowStep& step : steps) {
    if (!s.empty()) s += " / ";
    s += step.cls;
    if (step.fText) s += "|\"" + step.text + "\"";
    if (step.fId) s += "|#" + std::to_string(step.nId);
    if (step.nPick) s += "|[" + std::to_string(step.nPick) + "]";
  }
  return s;
}

TEST(ParseWindowPath, EveryFormOfStep) {
  struct Case {
    const char* pszPath;
    const char* pszSteps;
  };
  static const Case kCases[] = {
      {"NotesMain/Edit:100", "NotesMain / Edit|#100"},
      {"\"Desktop Settings\"/Button:\"&Apply\"", "|\"Desktop Settings\" / Button|\"&Apply\""},
      {"#32770/Static[2]", "#32770 / Static|[2]"},
      {"NotesMain/100", "NotesMain / |#100"},
      {"\"a/b\"/Edit", "|\"a/b\" / Edit"},                  // a slash inside quotes is text
      {"Dialog:\"Say \"\"no\"\"\"", "Dialog|\"Say \"no\"\""},
      {"Afx:42:0:x", "Afx:42:0:x"},                         // no id or text after the last colon
      {"Static:\"\"", "Static|\"\""},                       // an empty text is a text
      {"TwinsPad[2]/Edit", "TwinsPad|[2] / Edit"},
  };
  for (const Case& c : kCases) {
    std::vector<WindowStep> steps;
    std::string error;
    ASSERT_TRUE(ParseWindowPath(c.pszPath, &steps, &error)) << c.pszPath << ": " << error;
    EXPECT_EQ(Steps(steps), c.pszSteps) << c.pszPath;
  }
}

TEST(ParseWindowPath, MalformedPathsSayWhy) {
  struct Case {
    const char* pszPath;
    const char* pszError;  // a part of the message
  };
  static const Case kCases[] = {
      {"", "no window named"},
      {"NotesMain//Edit", "empty"},
      {"Static[0]", "[n] must be a number from 1"},
      {"Static[x]", "[n] must be a number from 1"},
      {"\"a\"b", "one quoted part"},
      {"Button:\"a\"\"", "one quoted part"},
      {":100", "nothing before the colon"},
      {"Bu\"tt\"on", "stands alone"},
  };
  for (const Case& c : kCases) {
    std::vector<WindowStep> steps;
    std::string error;
    EXPECT_FALSE(ParseWindowPath(c.pszPath, &steps, &error)) << c.pszPath;
    EXPECT_NE(error.find(c.pszError), std::string::npos) << c.pszPath << ": " << error;
  }
}

}  // namespace
