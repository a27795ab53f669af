// Sessions of the console program as people use it: commands from a pipe, each echoed before
// its output, with and without --strict; and a session in a real terminal (a pseudo-terminal),
// typed line by line through libedit: a program started, a bookmark saved, the program closed,
// the bookmark restored, the screen compared, a command recalled from the history with the Up key.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

const int kSessionLimitMs = 300000;  // a generous bound of real time for one whole session

struct Outcome {
  int nStatus = -1;    // exit status (-1: did not end normally)
  std::string output;  // standard output and error
};

std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  return argv;
}

int WaitStatus(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads fd into *pOut until end of file or until the deadline; false at the deadline.
bool ReadAll(int fd, std::string* pOut, std::chrono::steady_clock::time_point deadline) {
  char buffer[4096];
  for (;;) {
    int nLeft = (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (nLeft <= 0) return false;
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, nLeft) <= 0) continue;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return true;  // end of file (or, on a terminal, EIO once the program is gone)
    pOut->append(buffer, (size_t)n);
  }
}

// Runs the console with the options, the commands on standard input from a file.
Outcome RunPiped(std::vector<std::string> options, const std::string& commands) {
  Outcome outcome;
  char szInput[] = "/tmp/ostrel-console-input-XXXXXX";
  int fdInput = mkstemp(szInput);
  if (fdInput < 0 || write(fdInput, commands.data(), commands.size()) != (ssize_t)commands.size()) return outcome;
  lseek(fdInput, 0, SEEK_SET);
  int pipeOut[2];
  if (pipe(pipeOut) != 0) return outcome;
  std::vector<std::string> args = {OSTREL_CONSOLE};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv = Argv(args);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fdInput, STDIN_FILENO);
    dup2(pipeOut[1], STDOUT_FILENO);
    dup2(pipeOut[1], STDERR_FILENO);
    close(pipeOut[0]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipeOut[1]);
  close(fdInput);
  unlink(szInput);
  bool fEnded = ReadAll(pipeOut[0], &outcome.output, std::chrono::steady_clock::now() + std::chrono::milliseconds(kSessionLimitMs));
  if (!fEnded) kill(pid, SIGKILL);
  close(pipeOut[0]);
  outcome.nStatus = WaitStatus(pid);
  return outcome;
}

const char kFailingSession[] =
    "help\n"
    "start \\Windows\\notes.exe \\My Documents\\Trip.txt\n"
    "close NoSuchWindow\n"
    "screen\n";

TEST(PipedSession, StrictEndsAtTheFirstFailedCommandWithStatusOne) {
  Outcome o = RunPiped({"--scale", "0.01", "--strict"}, kFailingSession);
  EXPECT_EQ(o.nStatus, 1) << o.output;
  EXPECT_NE(o.output.find("ostrel> close NoSuchWindow\n"
                          "error: no window NoSuchWindow: no top-level window on screen is NoSuchWindow (on screen:"),
            std::string::npos)
      << o.output;
  EXPECT_NE(o.output.find("Stopped: the command failed (--strict).\n"), std::string::npos) << o.output;
  EXPECT_EQ(o.output.find("ostrel> screen"), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("The agent ended with exit code 0.\n"), std::string::npos) << o.output;
}

TEST(PipedSession, EveryCommandIsEchoedBeforeItsOutputAndTheEndOfInputGivesZero) {
  Outcome o = RunPiped({"--scale", "0.01"}, kFailingSession);
  EXPECT_EQ(o.nStatus, 0) << o.output;
  size_t help = o.output.find("ostrel> help\n  help  ");
  size_t start = o.output.find("ostrel> start \\Windows\\notes.exe \\My Documents\\Trip.txt\n"
                               "Started \\Windows\\notes.exe (process ");
  size_t close = o.output.find("ostrel> close NoSuchWindow\nerror: no window NoSuchWindow");
  size_t screen = o.output.find("ostrel> screen\n");
  size_t shown = o.output.find("NotesMain \"Notes - Trip\" (0,0 640x214) foreground\n");
  ASSERT_NE(help, std::string::npos) << o.output;
  ASSERT_NE(start, std::string::npos) << o.output;
  ASSERT_NE(close, std::string::npos) << o.output;
  ASSERT_NE(screen, std::string::npos) << o.output;
  ASSERT_NE(shown, std::string::npos) << o.output;
  EXPECT_LT(help, start);
  EXPECT_LT(start, close);
  EXPECT_LT(close, screen);
  EXPECT_LT(screen, shown);
  EXPECT_EQ(o.output.substr(o.output.size() - 34), "The agent ended with exit code 0.\n");
}

TEST(PipedSession, TrayMenuSaveDeleteAndBookmarks) {
  Outcome o = RunPiped({"--scale", "0.01", "--strict"},
                       "start \\Windows\\notes.exe \\My Documents\\Recipes.txt\n"
                       "tray\n"
                       "save Fish\n"
                       "bookmarks\n"
                       "tray\n"
                       "delete Fish\n"
                       "bookmarks\n");
  EXPECT_EQ(o.nStatus, 0) << o.output;
  EXPECT_NE(o.output.find("ostrel> tray\n"
                          "The tray menu (dismissed):\n"
                          "  About Ost&rel\n"
                          "  &Help\n"
                          "  ----\n"
                          "  &Options   (greyed)\n"
                          "  &Update database\n"
                          "  ----\n"
                          "  &Save BookMark\n"
                          "  ----\n"
                          "  E&xit\n"),
            std::string::npos)
      << o.output;
  EXPECT_NE(o.output.find("Saved bookmark \"Fish\" of NotesMain \"Notes - Recipes\" (on the root of the menu).\n"),
            std::string::npos)
      << o.output;
  EXPECT_NE(o.output.find("  \"Notes App\" ord=69 req=1 fg=0 tpl=0 kids=1 text=0 any=0 cmpord=0 cmpid=0 id=0 close=0 "
                          "stmts=0 strings=0: menuroot=1 display=\"Fish\"\n"),
            std::string::npos)
      << o.output;
  // The saved bookmark is in the menu, at its root.
  EXPECT_NE(o.output.find("  &Save BookMark\n  ----\n  Fish\n  ----\n  E&xit\n"), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("ostrel> delete Fish\n"
                          "Message box \"Brenvik Ostrel\": Delete '\"Fish\"' bookmark. Are you sure? -- answered Yes.\n"
                          "Deleted bookmark \"Fish\".\n"),
            std::string::npos)
      << o.output;
  size_t last = o.output.rfind("ostrel> bookmarks\n");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(o.output.substr(last).find("display=\"Fish\""), std::string::npos) << o.output.substr(last);
}

TEST(PipedSession, BadCommandLineGivesTheUsage) {
  Outcome o = RunPiped({"--scale", "zero"}, "");
  EXPECT_EQ(o.nStatus, 2);
  EXPECT_NE(o.output.find("usage: ostrel_console"), std::string::npos) << o.output;
  o = RunPiped({"--amx", "notes.txt"}, "");
  EXPECT_EQ(o.nStatus, 2);
  EXPECT_NE(o.output.find("the agent loads only *.amx description files: notes.txt"), std::string::npos) << o.output;
}

// ---- In a terminal ---------------------------------------------------------------------------

// The console on a pseudo-terminal, driven as a person types.
class TerminalSession {
 public:
  bool Start(std::vector<std::string> options) {
    std::vector<std::string> args = {OSTREL_CONSOLE};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv = Argv(args);
    struct winsize size = {40, 132, 0, 0};
    m_pid = forkpty(&m_fd, nullptr, nullptr, &size);
    if (m_pid < 0) return false;
    if (m_pid == 0) {
      setenv("TERM", "xterm", 1);
      setenv("EDITRC", "/dev/null", 1);  // no personal libedit settings
      execv(argv[0], argv.data());
      _exit(127);
    }
    m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSessionLimitMs);
    return WaitFor(kPrompt, 0) != std::string::npos;
  }
  ~TerminalSession() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      WaitStatus(m_pid);
    }
    if (m_fd >= 0) close(m_fd);
  }
  // Types the keys (a line ends with "\r", as the Return key sends it) and returns what the
  // terminal shows until the next prompt ("" when it does not come).
  std::string Type(const std::string& keys) {
    size_t from = m_out.size();
    if (!WaitForLineEditor() || write(m_fd, keys.data(), keys.size()) != (ssize_t)keys.size()) return "";
    size_t prompt = WaitFor(kPrompt, from + 1);
    if (prompt == std::string::npos) {
      ADD_FAILURE() << "no prompt after typing " << keys << "; the terminal shows:\n" << m_out.substr(from);
      return "";
    }
    return m_out.substr(from, prompt - from);
  }
  // Types the last command and waits until the program has ended; its exit status.
  int Finish(const std::string& keys, std::string* pTail) {
    size_t from = m_out.size();
    if (!WaitForLineEditor() || write(m_fd, keys.data(), keys.size()) != (ssize_t)keys.size()) return -1;
    bool fEnded = ReadAll(m_fd, &m_out, m_deadline);
    *pTail = m_out.substr(from);
    if (!fEnded) {
      ADD_FAILURE() << "the console did not end after " << keys << "; the terminal shows:\n" << *pTail;
      return -1;
    }
    int nStatus = WaitStatus(m_pid);
    m_pid = -1;
    return nStatus;
  }

 private:
  static constexpr const char* kPrompt = "ostrel> ";
  // Waits until the line editor has the terminal (canonical input off), as keys typed before
  // would go through the terminal's own line handling (a Ctrl-D there is not a key at all).
  bool WaitForLineEditor() {
    while (std::chrono::steady_clock::now() < m_deadline) {
      struct termios modes;
      if (tcgetattr(m_fd, &modes) == 0 && !(modes.c_lflag & ICANON)) return true;
      usleep(1000);
    }
    ADD_FAILURE() << "the line editor never took the terminal";
    return false;
  }
  // Reads until the text appears at or after from; its position, or npos at the deadline.
  size_t WaitFor(const std::string& text, size_t from) {
    char buffer[4096];
    for (;;) {
      size_t at = m_out.find(text, from);
      if (at != std::string::npos) return at;
      int nLeft = (int)std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now()).count();
      if (nLeft <= 0) return std::string::npos;
      struct pollfd p = {m_fd, POLLIN, 0};
      if (poll(&p, 1, nLeft) <= 0) continue;
      ssize_t n = read(m_fd, buffer, sizeof buffer);
      if (n <= 0) return std::string::npos;
      m_out.append(buffer, (size_t)n);
    }
  }
  pid_t m_pid = -1;
  int m_fd = -1;
  std::string m_out;
  std::chrono::steady_clock::time_point m_deadline;
};

// The line of the screen text that shows the document's content with its caret.
std::string EditLine(const std::string& screen) {
  size_t at = screen.find("    edit \"");
  return at == std::string::npos ? "" : screen.substr(at, screen.find('\n', at) - at);
}

TEST(TerminalSessionTest, SaveLeaveRestoreAndTheScreenShowsThePlaceAgain) {
  TerminalSession session;
  ASSERT_TRUE(session.Start({"--scale", "0.01"}));
  std::string out = session.Type("start \\Windows\\notes.exe \\My Documents\\Trip journal.txt\r");
  ASSERT_NE(out.find("In front: NotesMain \"Notes - Trip journal\""), std::string::npos) << out;
  session.Type("key PageDown 2\r");
  session.Type("key Down 3\r");
  std::string before = session.Type("screen\r");
  ASSERT_NE(EditLine(before), "") << before;
  out = session.Type("save Journal\r");
  EXPECT_NE(out.find("Saved bookmark \"Journal\" of NotesMain \"Notes - Trip journal\""), std::string::npos) << out;
  out = session.Type("close NotesMain\r");
  EXPECT_NE(out.find("Closed NotesMain \"Notes - Trip journal\"."), std::string::npos) << out;
  EXPECT_EQ(session.Type("screen\r").find("NotesMain"), std::string::npos);
  out = session.Type("restore Journal\r");
  EXPECT_NE(out.find("Restored \"Journal\"."), std::string::npos) << out;
  std::string after = session.Type("screen\r");
  EXPECT_NE(after.find("NotesMain \"Notes - Trip journal\" (0,0 640x214) foreground"), std::string::npos) << after;
  EXPECT_EQ(EditLine(after), EditLine(before));  // the caret where it was
  // The Up key brings the last line back from the history; Return runs it again.
  std::string again = session.Type("\x1b[A\r");
  EXPECT_NE(again.find("screen"), std::string::npos) << again;
  EXPECT_EQ(EditLine(again), EditLine(before)) << again;
  std::string tail;
  EXPECT_EQ(session.Finish("quit\r", &tail), 0) << tail;
  EXPECT_NE(tail.find("The agent ended with exit code 0."), std::string::npos) << tail;
}

TEST(TerminalSessionTest, TabCompletesCommandNamesAndTheHistoryFileOutlivesTheSession) {
  char szFolder[] = "/tmp/ostrel-console-history-XXXXXX";
  ASSERT_NE(mkdtemp(szFolder), nullptr);
  std::string history = std::string(szFolder) + "/history";
  {
    TerminalSession session;
    ASSERT_TRUE(session.Start({"--scale", "0.01", "--history", history}));
    std::string out = session.Type("tre\tNotesMain\r");  // "tre" + Tab: "tree " (the only command so named)
    EXPECT_NE(out.find("error: no window NotesMain"), std::string::npos) << out;
    out = session.Type("scr\t\r");
    EXPECT_NE(out.find("HHTaskBar (0,214 640x26)"), std::string::npos) << out;
    std::string tail;
    EXPECT_EQ(session.Finish("quit\r", &tail), 0) << tail;
  }
  {
    // A new session: Up recalls the last command of the one before ("quit" is the last line,
    // "screen" the one before it).
    TerminalSession session;
    ASSERT_TRUE(session.Start({"--scale", "0.01", "--history", history}));
    std::string out = session.Type("\x1b[A\x1b[A\r");
    EXPECT_NE(out.find("HHTaskBar (0,214 640x26)"), std::string::npos) << out;
    std::string tail;
    EXPECT_EQ(session.Finish("quit\r", &tail), 0) << tail;
  }
  unlink(history.c_str());
  rmdir(szFolder);
}

TEST(TerminalSessionTest, EndOfInputLeavesCleanly) {
  TerminalSession session;
  ASSERT_TRUE(session.Start({"--scale", "0.01"}));
  std::string tail;
  EXPECT_EQ(session.Finish("\x04", &tail), 0) << tail;  // Ctrl-D on an empty line
  EXPECT_NE(tail.find("The agent ended with exit code 0."), std::string::npos) << tail;
}

}  // namespace
