// The device console: boots the sample handheld with the agent, as the tour does, and lets a
// person use it by hand at a prompt (start programs, tap, type, use the tray menu, save and
// restore bookmarks), and inspect how the descriptions of the database bind to the live windows
// (tree, match, capture).
//
//   ostrel_console [--scale S] [--folder DIR] [--amx FILE]... [--strict] [--history FILE]
//
// With a terminal on standard input the prompt has line editing and history (libedit); from a
// pipe or file every command is echoed after the prompt, followed by its output.
//
// Threads: the thread that runs the console boots the device and is its host thread; every
// command runs on it. The agent keeps its own threads (window thread and worker).
#ifndef OSTREL_CONSOLE_H
#define OSTREL_CONSOLE_H

#include <string>
#include <vector>

struct ConsoleOptions {
  double dScale = 1.0;           // device time scale (1: real time)
  std::string folder;            // host folder of the device; "": a new temporary folder,
                                 // removed when the console ends
  std::vector<std::string> amx;  // scrambled description files installed into the agent's
                                 // folder beside the shipped ones before the agent starts
  bool fStrict = false;          // a failed command ends the session with exit status 1
  std::string history;           // file that keeps the prompt's history ("": none)
};

// Reads the command line; false with *pError (the usage) when it is not understood.
bool ConsoleParseOptions(int argc, char** argv, ConsoleOptions* pOptions, std::string* pError);

// Boots the world, installs the extra description files, starts the agent and loads the
// console's own copy of the descriptions. Progress lines go to stdout. False with *pError;
// nothing is left running then.
bool ConsoleStart(const ConsoleOptions& options, std::string* pError);
// Ends the agent (E&xit from its menu) and the device, removes a temporary device folder.
// Returns the agent's exit code (-1 when it did not end).
int ConsoleStop(void);

// The outcome of one command line.
struct ConsoleResult {
  bool fOk = true;     // false: the command failed (the output says why)
  bool fQuit = false;  // the command was quit
  std::string output;  // what the command prints, lines ended by \n
};
// Runs one command line on the started console. An empty line or a comment (#...) does nothing.
ConsoleResult ConsoleExecute(const std::string& line);

// The names of the commands, in the order help lists them.
std::vector<std::string> ConsoleCommandNames(void);

// The whole program: options, start, the commands of the prompt or of the pipe, stop.
// Returns the exit status: 0, or 1 after a failed command with --strict or a failed start,
// 2 for a bad command line.
int ConsoleMain(int argc, char** argv);

#endif
