// The device console's program: options, the start and end of the device with the agent, and
// the prompt (libedit: line editing, history, command-name completion) or the piped commands.
#include "console.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <editline/readline.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "agent.h"
#include "agent_user.h"
#include "console_internal.h"
#include "window_path.h"
#include "world.h"

namespace {

// Every failure in ConsoleParseOptions carries this text, which ends in a newline, so ConsoleMain
// prints the error with no newline of its own.
const char kUsage[] =
    "usage: ostrel_console [--scale S] [--folder DIR] [--amx FILE]... [--strict] [--history FILE]\n"
    "  --scale S       device time scale (default 1: real time)\n"
    "  --folder DIR    the host folder that becomes the device, emptied first (default: a new temporary folder)\n"
    "  --amx FILE      a scrambled description file (dbtool scramble) installed beside the shipped ones\n"
    "  --strict        a failed command ends the session with exit status 1\n"
    "  --history FILE  keeps the prompt's history in FILE\n";

// Set by ConsoleStart, either from --folder or from MakeDeviceFolder, and read by RemoveOwnFolder.
std::string g_folder;        // the device's host folder
// RemoveOwnFolder deletes g_folder only while this is true, so a folder given with --folder is not
// removed by the console.
bool g_fOwnFolder = false;   // made by the console: removed at the end
// Set only after every step of ConsoleStart has succeeded. ConsoleStop returns -1 and does nothing
// while it is false, so a failed start, which has already undone its own steps, is not undone a
// second time.
bool g_fStarted = false;

// mkdtemp fills in the XXXXXX of the writable array and creates the directory. On failure it
// returns NULL, this returns "", and ConsoleStart reports "cannot make a device folder".
std::string MakeDeviceFolder() {
  char szTemplate[] = "/tmp/ostrel-console-XXXXXX";
  const char* psz = mkdtemp(szTemplate);
  return psz ? psz : "";
}

// Copies a host description file into the agent's folder under its own file name.
bool InstallDescriptions(const std::string& hostPath, std::string* pError) {
  // Binary mode keeps the bytes exactly as they are in the host file.
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) {
    *pError = "cannot read " + hostPath;
    return false;
  }
  // Reads the whole file into memory. The extra parentheses keep the declaration from being read
  // as a function declaration.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string name = std::filesystem::path(hostPath).filename().string();
  // Only the file name is kept. For example, /home/x/extra.amx becomes AGENT_FOLDER\extra.amx on
  // the device, so two --amx files with the same name end as the later one.
  std::u16string device = std::u16string(AGENT_FOLDER) + u"\\" + Widen(name);
  // CREATE_ALWAYS truncates an existing file, so a file named like a shipped description replaces
  // it.
  HANDLE h = CreateFileW(device.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) {
    *pError = "cannot write " + name + " into the agent's folder";
    return false;
  }
  DWORD cb = 0;
  // An empty file skips WriteFile; cb stays 0, which equals the size, so the result is an empty
  // file and success.
  BOOL fOk = bytes.empty() || WriteFile(h, bytes.data(), (DWORD)bytes.size(), &cb, NULL);
  CloseHandle(h);
  // A short write counts as a failure, just as a failed call does.
  if (!fOk || cb != bytes.size()) {
    *pError = "cannot write " + name + " into the agent's folder";
    return false;
  }
  return true;
}

// Compares the tail without regard to case, so "X.AMX" passes for ".amx". The size check comes
// first, so a name shorter than the suffix never moves the pointer before the string.
bool EndsWithNoCase(const std::string& s, const char* pszSuffix) {
  size_t n = strlen(pszSuffix);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, pszSuffix) == 0;
}

// Clearing the flag makes a second call do nothing. Errors from remove_all are caught in ec
// instead of being thrown, and are ignored.
void RemoveOwnFolder() {
  if (!g_fOwnFolder || g_folder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(g_folder, ec);
  g_fOwnFolder = false;
}

// ---- The prompt ----------------------------------------------------------------------------------

// Completes the command names at the start of the line.
char* CompleteCommandName(const char* pszText, int nState) {
  // readline calls this once per candidate, with nState 0 on the first call of each completion.
  // The static index keeps the position between calls.
  static size_t s_nIndex;
  if (nState == 0) s_nIndex = 0;
  std::vector<std::string> names = ConsoleCommandNames();
  size_t cch = strlen(pszText);
  while (s_nIndex < names.size()) {
    const std::string& name = names[s_nIndex++];
    // Matches by prefix, so an empty text matches every name. The strdup copy is handed to
    // readline, and NULL ends the list.
    if (name.compare(0, cch, pszText) == 0) return strdup(name.c_str());
  }
  return NULL;
}

char** CompleteLine(const char* pszText, int nStart, int /*nEnd*/) {
  // Set before the nStart check, so words after the first get no file-name completion either.
  rl_attempted_completion_over = 1;  // no file names
  // nStart is where the word being completed begins, so only a word at column 0 is completed; a
  // line with leading blanks gets none.
  if (nStart != 0) return NULL;
  return rl_completion_matches(pszText, CompleteCommandName);
}

// True for an empty line and for one made only of spaces, tabs, CR or LF.
bool IsBlankLine(const std::string& line) { return line.find_first_not_of(" \t\r\n") == std::string::npos; }

// Runs the commands typed at the prompt; returns the exit status.
int RunPrompt(const ConsoleOptions& options) {
  // The name that libedit's init files can test.
  rl_readline_name = "ostrel";
  rl_attempted_completion_function = CompleteLine;
  using_history();
  // The history list keeps at most 1000 entries, the oldest being dropped.
  stifle_history(1000);
  // The result is ignored, so a history file that does not exist yet is no error.
  if (!options.history.empty()) read_history(options.history.c_str());
  int nStatus = 0;
  for (;;) {
    char* psz = readline("ostrel> ");
    if (!psz) {  // end of input (Ctrl-D)
      fputs("\n", stdout);
      break;
    }
    // Copied before the buffer that readline allocated is freed.
    std::string line = psz;
    free(psz);
    // A blank line still goes to ConsoleExecute, which does nothing with it, but it is kept out of
    // the history.
    if (!IsBlankLine(line)) add_history(line.c_str());
    ConsoleResult r = ConsoleExecute(line);
    fputs(r.output.c_str(), stdout);
    fflush(stdout);
    // Checked before fQuit, so with --strict a failing command ends the session with status 1 even
    // if it also asked to quit.
    if (!r.fOk && options.fStrict) {
      nStatus = 1;
      break;
    }
    if (r.fQuit) break;
  }
  // Written however the loop ended, including a --strict stop.
  if (!options.history.empty()) write_history(options.history.c_str());
  clear_history();
  return nStatus;
}

// Runs the commands of a pipe or file, each echoed after the prompt; returns the exit status.
int RunPiped(const ConsoleOptions& options) {
  // getline allocates psz and grows it as lines need, with cb holding its size. The single free
  // after the loop releases it.
  char* psz = NULL;
  size_t cb = 0;
  ssize_t n;
  int nStatus = 0;
  // getline returns -1 at the end of input or on an error. A last line without a newline is still
  // read.
  while ((n = getline(&psz, &cb, stdin)) >= 0) {
    std::string line(psz, (size_t)n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // The echo puts each command before its output, so the transcript reads as if it had been
    // typed.
    printf("ostrel> %s\n", line.c_str());
    ConsoleResult r = ConsoleExecute(line);
    fputs(r.output.c_str(), stdout);
    fflush(stdout);
    if (!r.fOk && options.fStrict) {
      printf("Stopped: the command failed (--strict).\n");
      nStatus = 1;
      break;
    }
    if (r.fQuit) break;
  }
  free(psz);
  return nStatus;
}

}  // namespace

// Options are read in order. A repeated --scale, --folder or --history replaces the earlier value,
// and each --amx adds one file. An option that needs a value but comes last, or any unknown word,
// falls to the usage error.
bool ConsoleParseOptions(int argc, char** argv, ConsoleOptions* pOptions, std::string* pError) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool fValue = i + 1 < argc;
    if (arg == "--scale" && fValue) {
      char* pEnd = NULL;
      pOptions->dScale = strtod(argv[++i], &pEnd);
      // strtod leaves pEnd at the first character it did not use, so "2x" fails on the 'x'. An
      // empty value parses as 0 and fails the test for above 0. The negated comparison also
      // rejects NaN.
      if (!pEnd || *pEnd || !(pOptions->dScale > 0)) {
        *pError = "the scale must be a number above 0\n" + std::string(kUsage);
        return false;
      }
    } else if (arg == "--folder" && fValue) {
      pOptions->folder = argv[++i];
    } else if (arg == "--amx" && fValue) {
      pOptions->amx.push_back(argv[++i]);
      // The accumulated entry is checked at once, so the error names the offending file.
      if (!EndsWithNoCase(pOptions->amx.back(), ".amx")) {
        *pError = "the agent loads only *.amx description files: " + pOptions->amx.back() + "\n" + kUsage;
        return false;
      }
    } else if (arg == "--history" && fValue) {
      pOptions->history = argv[++i];
    } else if (arg == "--strict") {
      pOptions->fStrict = true;
    } else {
      *pError = kUsage;
      return false;
    }
  }
  return true;
}

// Each failure undoes, in reverse order, only the steps that have already succeeded. The world is
// booted, then files are installed, then the agent is started, then the console's copy of the
// descriptions is loaded.
bool ConsoleStart(const ConsoleOptions& options, std::string* pError) {
  g_folder = options.folder;
  g_fOwnFolder = g_folder.empty();
  if (g_fOwnFolder) g_folder = MakeDeviceFolder();
  if (g_folder.empty()) {
    *pError = "cannot make a device folder";
    return false;
  }
  printf("Booting the handheld in %s (time scale %g)...\n", g_folder.c_str(), options.dScale);
  // A failed boot leaves only the folder to remove.
  if (!WorldBoot(g_folder.c_str(), options.dScale, pError)) {
    RemoveOwnFolder();
    return false;
  }
  for (const std::string& file : options.amx) {
    // Files are installed after the boot, so the device folder exists, and before AgentUserStart
    // and DescriptionsLoad, so both the agent and the console's copy see them.
    if (!InstallDescriptions(file, pError)) {
      WorldShutdown();
      RemoveOwnFolder();
      return false;
    }
    printf("Installed %s in the agent's folder.\n", std::filesystem::path(file).filename().string().c_str());
  }
  // When the agent started but the descriptions did not load, the agent is ended before the world
  // is shut down.
  if (!AgentUserStart(pError) || !DescriptionsLoad(pError)) {
    if (AgentUserRunning()) AgentUserExit();
    WorldShutdown();
    RemoveOwnFolder();
    return false;
  }
  g_fStarted = true;
  printf("The agent runs; its icon is in the tray. Type help for the commands, quit to leave.\n");
  fflush(stdout);
  return true;
}

// Tears down in the reverse order of ConsoleStart: the console's copy of the descriptions, then
// the agent, then the world, then the folder.
int ConsoleStop(void) {
  if (!g_fStarted) return -1;
  g_fStarted = false;
  DescriptionsFree();
  int nExit = AgentUserRunning() ? AgentUserExit() : 0;
  WorldShutdown();
  RemoveOwnFolder();
  return nExit;
}

int ConsoleMain(int argc, char** argv) {
  // Line buffering makes the progress lines appear at once even when stdout is a pipe.
  setvbuf(stdout, NULL, _IOLBF, 0);
  ConsoleOptions options;
  std::string error;
  if (!ConsoleParseOptions(argc, argv, &options, &error)) {
    fprintf(stderr, "ostrel_console: %s", error.c_str());
    return 2;
  }
  if (!ConsoleStart(options, &error)) {
    fprintf(stderr, "ostrel_console: %s\n", error.c_str());
    return 1;
  }
  // The prompt is used for a terminal; anything else is read as piped lines.
  int nStatus = isatty(STDIN_FILENO) ? RunPrompt(options) : RunPiped(options);
  int nExit = ConsoleStop();
  printf("The agent ended with exit code %d.\n", nExit);
  // A nonzero agent exit code makes the status 1 even without --strict.
  if (nExit != 0) nStatus = 1;
  return nStatus;
}
