// Tests of dbtool: scramble and descramble against the library's scrambler, dump and check on
// fixture files compared with their expected output, and one-line errors for bad use.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "database.h"
#include "device.h"

namespace {

// The fixture directory, holding source texts and expected outputs, is given as a build-time
// macro.
const std::string kFixtures = FIXTURES_DIR;

std::string ReadFile(const std::string& path) {
  // Binary mode keeps the bytes exactly as stored, so CR LF and scrambled data compare byte for
  // byte.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Result {
  int nExit;
  std::string out;
  std::string err;
};

// Runs dbtool with the arguments (a shell fragment) and collects its output.
Result RunTool(const std::string& args, const std::string& dir) {
  std::string errFile = dir + "/stderr.txt";
  // The arguments pass through the shell, so single quotes around a glob hand the pattern to
  // dbtool unexpanded. stderr goes to a file in the test directory.
  std::string command = std::string(DBTOOL_COMMAND) + " " + args + " 2>" + errFile;
  Result r;
  FILE* p = popen(command.c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), p)) > 0) r.out.append(buf, n);
  int status = pclose(p);
  // A tool ended by a signal reports -1 instead of an exit code.
  r.nExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = ReadFile(errFile);
  return r;
}

class DbTool : public ::testing::Test {
 protected:
  // Each test gets a fresh mkdtemp directory, filled through dbtool's own scramble command with a
  // templates file, two app files and a bookmarks file. TearDown removes it all.
  void SetUp() override {
    char szTemplate[] = "/tmp/ostrel-dbtool-XXXXXX";
    dir = mkdtemp(szTemplate);
    std::filesystem::create_directories(dir + "/apps");
    Scramble("templates.txt", "0.tmx");
    Scramble("apps.txt", "apps/a.amx");
    Scramble("broken.txt", "apps/b.amx");
    Scramble("bookmarks.txt", "BookMark.bmx");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void Scramble(const std::string& fixture, const std::string& out) {
    Result r = RunTool("scramble " + kFixtures + "/" + fixture + " " + dir + "/" + out, dir);
    ASSERT_EQ(r.nExit, 0) << r.err;
  }
  std::string dir;
};

TEST_F(DbTool, ScrambleAndDescramble) {
  // The stored bytes are the writing direction of the UTF-16 text with CR LF line ends.
  std::string plain = ReadFile(kFixtures + "/templates.txt");
  // Each plain byte becomes a low byte plus a zero high byte, with a CR unit inserted before every
  // LF.
  std::vector<BYTE> text;
  for (char c : plain) {
    if (c == '\n') text.insert(text.end(), {'\r', 0});
    text.push_back((BYTE)c);
    text.push_back(0);
  }
  std::vector<BYTE> expected(text.size());
  // The library's scrambler applied to this text must produce exactly the file dbtool wrote.
  ScrambleData(expected.data(), text.data(), (DWORD)text.size(), SCRAMBLE_WRITE);
  std::string stored = ReadFile(dir + "/0.tmx");
  EXPECT_EQ(stored, std::string(expected.begin(), expected.end()));

  Result r = RunTool("descramble " + dir + "/0.tmx " + dir + "/back.txt", dir);
  ASSERT_EQ(r.nExit, 0) << r.err;
  std::string crlf;
  // Descrambling must give back the fixture text with CR LF line ends.
  for (char c : plain) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(ReadFile(dir + "/back.txt"), crlf);

  // Scrambling the descrambled text again gives the same file; UTF-8 survives.
  Scramble("apps.txt", "x.amx");
  ASSERT_EQ(RunTool("descramble " + dir + "/x.amx " + dir + "/x.txt", dir).nExit, 0);
  ASSERT_EQ(RunTool("scramble " + dir + "/x.txt " + dir + "/y.amx", dir).nExit, 0);
  EXPECT_EQ(ReadFile(dir + "/y.amx"), ReadFile(dir + "/x.amx"));
  // The descrambled apps text must still hold the fixture's two-byte UTF-8 sequence unchanged.
  EXPECT_NE(ReadFile(dir + "/x.txt").find("Caf\xc3\xa9*"), std::string::npos);
}

TEST_F(DbTool, DumpInCanonicalForm) {
  struct {
    std::string args;
    const char* pszExpected;
  } cases[] = {
      {"dump --templates " + dir + "/0.tmx '" + dir + "/apps/*.amx'", "apps.dump"},
      {"dump --bookmarks " + dir + "/BookMark.bmx", "bookmarks.dump"},
      {"dump " + dir + "/0.tmx", "templates.dump"},
  };
  // Each dump's stdout must match its fixture byte for byte, and the run must exit 0.
  for (const auto& c : cases) {
    Result r = RunTool(c.args, dir);
    EXPECT_EQ(r.nExit, 0) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, ReadFile(kFixtures + "/" + c.pszExpected)) << c.args;
  }
}

TEST_F(DbTool, DumpReadsWhatTheWriterWrites) {
  // A bookmarks file written by the agent's writer, with a values block.
  ASSERT_TRUE(DeviceMountRoot(dir.c_str()));
  Node* pRoot = NodeCreateExtended(BOOKMARKS_ROOT_NAME);
  Node* p = NodeCreateExtended(TEXT("App"));
  NodeAppendChild(pRoot, p, TRUE);
  p->pValues = (LONG*)HeapAlloc(GetProcessHeap(), 0, 6 * sizeof(LONG));
  // pValues[0] holds the count 5 and the next five cells hold -1 to -5, which the dump shows as
  // values=5:-1,-2,-3,-4,-5.
  for (LONG i = 0; i <= 5; i++) p->pValues[i] = i == 0 ? 5 : -i;
  // Setting only string 1 makes the dump list two strings, with an empty one at index 0.
  NodeSetString(p, TEXT("txt"), 1);
  ASSERT_EQ(WriteTree(TEXT("\\written.bmx"), pRoot, TRUE), 1);
  NodeFree(pRoot);
  Result r = RunTool("dump " + dir + "/written.bmx", dir);
  EXPECT_EQ(r.nExit, 0) << r.err;
  EXPECT_EQ(r.out,
            "\"Win32 bookmarks tree\" ord=0 req=1 fg=0 tpl=0 kids=1 text=0 any=0 cmpord=0 cmpid=0 id=0 close=0 "
            "stmts=0 strings=0: menuroot=0\n"
            "  \"App\" ord=0 req=1 fg=0 tpl=0 kids=1 text=0 any=0 cmpord=0 cmpid=0 id=0 close=0 stmts=0 "
            "values=5:-1,-2,-3,-4,-5 strings=2:\"\",\"txt\" menuroot=0\n");
}

TEST_F(DbTool, CheckReportsEveryDroppedLine) {
  Result r = RunTool("check --templates " + dir + "/0.tmx '" + dir + "/apps/*.amx'", dir);
  // Exit code 1 marks a check that dropped lines.
  EXPECT_EQ(r.nExit, 1);
  std::string expected = ReadFile(kFixtures + "/apps.check");
  // Every "$DIR" in the expected report is replaced with this test's directory, which the report
  // contains.
  for (size_t at; (at = expected.find("$DIR")) != std::string::npos;) expected.replace(at, 4, dir);
  EXPECT_EQ(r.out, expected);

  // With only a.amx the check is clean, so the dropped lines come from b.amx.
  r = RunTool("check --templates " + dir + "/0.tmx " + dir + "/apps/a.amx", dir);
  EXPECT_EQ(r.nExit, 0);
  EXPECT_EQ(r.out, "");
  r = RunTool("check " + dir + "/BookMark.bmx", dir);
  EXPECT_EQ(r.nExit, 0) << r.out;
}

TEST_F(DbTool, BadUseGivesOneLineAndFailure) {
  const std::string cases[] = {
      "",
      "frob",
      "scramble only-one",
      "scramble /nonexistent/in.txt " + dir + "/out",
      "scramble " + kFixtures + "/apps.txt /nonexistent/out",
      "descramble /nonexistent/in " + dir + "/out",
      "dump",
      "dump --templates",
      "dump --bogus " + dir + "/0.tmx",
      "dump '" + dir + "/apps/*.none'",
      "dump --templates /nonexistent/0.tmx '" + dir + "/apps/*.amx'",
      "check",
      "check /nonexistent/*.amx",
  };
  // Every bad use must fail, print nothing to stdout, and write its message only to stderr.
  for (const std::string& args : cases) {
    Result r = RunTool(args, dir);
    EXPECT_NE(r.nExit, 0) << args;
    EXPECT_EQ(r.out, "") << args;
    // An empty stderr is ruled out first, since size() - 1 would otherwise wrap around.
    ASSERT_FALSE(r.err.empty()) << args;
    // The first newline must be the last character, so the message is exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": " << r.err;
  }
}

}  // namespace
