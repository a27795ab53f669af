// The chaos user: a seeded random user of the sample handheld (the world with the agent) who taps,
// types, starts and closes programs and uses the tray menu at any moment, while faults are
// injected (a program ended or made to hang in the middle of a restore, failing file operations,
// power cuts). After every action the runner checks what the agent promises: no crash, no wait
// beyond its bound, every bookmark confirmed with "Yes" and not deleted in the menu and on disk,
// BookMark.bmx loading whole, and no growth of the agent's heap over save/delete cycles.
//
// An action is one line of words (chaos_action.cpp): the verb, then its arguments; a word with
// blanks is double-quoted. A run is the list of its actions: a failure prints the list cut down to
// the actions that still make it fail, which can be replayed (--replay FILE) and kept as a test.
#ifndef OSTREL_CHAOS_H
#define OSTREL_CHAOS_H

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "wince.h"

// ---- Actions --------------------------------------------------------------------------------

// One action of the user (or one fault), as written in a replay file.
struct ChaosAction {
  std::vector<std::string> words;  // verb first
  const std::string& Verb() const;
  std::string Arg(size_t i) const;        // argument i (from 0), "" when missing
  long Num(size_t i, long lDefault) const;  // argument i as a number
};

// The line of an action: words separated by blanks, a word holding blanks or quotes in double
// quotes (a quote inside doubled).
std::string FormatAction(const ChaosAction& a);
// Parses a line; false with *pError for an unclosed quote. A line that is empty or starts with
// '#' gives no words (a comment).
bool ParseAction(const std::string& line, ChaosAction* pAction, std::string* pError);
// Reads a replay file: its actions in order (comments dropped). False with *pError.
bool ReadActions(const std::string& path, std::vector<ChaosAction>* pActions, std::string* pError);

// ---- Figures of a run -----------------------------------------------------------------------

struct ChaosStats {
  long nActions = 0;         // actions carried out
  long nSaves = 0;           // saves confirmed with "Yes" (or Return) in the naming dialog
  long nSaveCancels = 0;     // naming dialogs answered "No" (or Escape)
  long nSaveRefused = 0;     // saves that ended with the agent's error message
  long nRestores = 0;        // restores chosen in the menu
  long nDeletes = 0;         // deletions answered "Yes" and carried out
  long nDeleteNo = 0;        // deletions answered "No"
  long nDeleteRefused = 0;   // deletions the agent refused (a request was running)
  long nAgentStarts = 0;     // the agent started (after its first start: restarts)
  long nSecondStarts = 0;    // starts while it ran (the second instance must end at once)
  long nExits = 0;           // "E&xit" carried out
  long nMenuChoices = 0;     // tray menus opened with a choice (any item)
  long nDuringRequest = 0;   // tray menus opened while a save or restore was running
  long nBoxes = 0;           // message boxes the agent showed
  long nKills = 0;           // programs ended with TerminateProcess
  long nKillsInRestore = 0;  // of which while a restore ran
  long nHangs = 0;           // times a program was made to stop answering
  long nFailArmed = 0;       // file-operation failures armed
  long nFailCreate = 0;      // failures that fired, by the operation failed: create,
  long nFailWrite = 0;       //   write,
  long nFailFlush = 0;       //   flush,
  long nFailRename = 0;      //   rename,
  long nFailDelete = 0;      //   delete
  long nDiskFull = 0;        // of which with ERROR_DISK_FULL
  long nAccessDenied = 0;    // of which with ERROR_ACCESS_DENIED
  long nWritesFailed = 0;    // writes of BookMark.bmx an injected fault failed (the old file stayed)
  long nUnwrittenAtExit = 0; // bookmarks kept only in memory (their writes failed) when the agent exited
  long nPowerCuts = 0;       // power cuts (armed ones that fired, and immediate ones)
  long nReboots = 0;         // boots from what was on disk
  long nMenuChecks = 0;      // menus read to check the bookmarks
  long nTreeChecks = 0;      // the agent's tree read to check the bookmarks
  long nFileChecks = 0;      // loads of BookMark.bmx checked
  long nHeapCycles = 0;      // save/delete cycles measured
  // The figures that must stay 0.
  long nCrashes = 0;         // the run's process died (crash, sanitizer report)
  long nHangsFound = 0;      // a wait beyond its bound
  long nLost = 0;            // confirmed bookmarks missing (menu, or file after a restart)
  long nDroppedLines = 0;    // lines of BookMark.bmx the loader dropped
  long nHeapGrowth = 0;      // bytes the agent's heap grew over save/delete cycles
  long nOtherFailures = 0;   // any other broken promise
};
// Adds b's counts to a.
void AddStats(ChaosStats* a, const ChaosStats& b);
// The figures as "name=value" words on one line, and back (unknown names ignored).
std::string FormatStats(const ChaosStats& s);
void ParseStats(const std::string& line, ChaosStats* s);
// The table of the figures, for people.
void PrintStats(const ChaosStats& s, FILE* out);

// ---- A run ----------------------------------------------------------------------------------

struct ChaosOptions {
  uint64_t nSeed = 1;          // seed of the user's choices
  long nActions = 300;         // actions to generate (a seeded run)
  double dScale = 0.01;        // device time scale (below 1: the virtual fast clock)
  std::string folder;          // the device folder on the host ("": a new temporary one)
  std::string logPath;         // every action is appended here before it is carried out
  bool fVerbose = false;       // print each action and what it saw
  long nActionRealMs = 240000; // host-time bound of one action (the watchdog)
  long nRequestDeviceMs = 90000;  // device-time bound of one save or restore request (the
                                  // agent's own waits, without the user's thinking time)
};

// The outcome of running actions.
struct ChaosOutcome {
  bool fFailed = false;
  std::string kind;      // "crash", "hang", "lost", "dropped", "heap", "other"
  std::string failure;   // what broke, for people
  long nAtAction = -1;   // index of the action after which it was found
  ChaosStats stats;
};

// Runs the actions (pActions) or, when pActions is NULL, generates o.nActions from o.nSeed, on a
// fresh world device, checking after each action. Ends at the first failure. Every action is
// written to o.logPath (when set) before it is carried out, and the outcome after the last.
ChaosOutcome ChaosRun(const ChaosOptions& o, const std::vector<ChaosAction>* pActions);

// The exit status of a run in a child process for each kind of failure.
enum {
  CHAOS_EXIT_OK = 0,
  CHAOS_EXIT_FAILED = 10,   // an invariant broke; the log's last lines say which
  CHAOS_EXIT_HANG = 11,     // the watchdog: an action went beyond its host-time bound
  CHAOS_EXIT_USAGE = 2,
};

#endif
