// Action lines of the chaos user and the figures of a run: their text forms.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "chaos.h"

// Returns a reference, so the empty case needs a lasting object: the function-local static gives
// an action with no words an empty verb and no dangling reference.
const std::string& ChaosAction::Verb() const {
  static const std::string s_empty;
  return words.empty() ? s_empty : words[0];
}

// Arguments are counted after the verb: for words {"tap","x","3"}, Arg(0) is "x", Arg(1) is "3",
// and Arg(2) is an empty string.
std::string ChaosAction::Arg(size_t i) const { return i + 1 < words.size() ? words[i + 1] : std::string(); }

// Gives lDefault when the argument is missing or has anything after the number. For example, "12"
// gives 12, while "12x" and "" give lDefault. Leading blanks and a sign are still accepted by
// strtol.
long ChaosAction::Num(size_t i, long lDefault) const {
  std::string s = Arg(i);
  if (s.empty()) return lDefault;
  char* pEnd = nullptr;
  long l = strtol(s.c_str(), &pEnd, 10);
  return pEnd && *pEnd == 0 ? l : lDefault;
}

// Joins the words with single spaces. A word that is empty or holds a space, tab, quote or '#' is
// quoted, with each inner quote doubled, so ParseAction reads the same words back. For example,
// {"type","hello world"} becomes: type "hello world".
std::string FormatAction(const ChaosAction& a) {
  std::string line;
  for (const std::string& w : a.words) {
    if (!line.empty()) line += ' ';
    // An empty word must be quoted, or it would vanish when read back. '#' is quoted so that a
    // word beginning with it is not taken for a comment when it comes first.
    bool fQuote = w.empty() || w.find_first_of(" \t\"#") != std::string::npos;
    if (!fQuote) {
      line += w;
      continue;
    }
    line += '"';
    for (char c : w) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  return line;
}

// Words split at spaces, tabs, CR and LF. A blank line, or one whose first word starts with '#',
// gives no words and true; a later '#' is ordinary text. On an unclosed quote it returns false,
// and the words read before it stay in pAction.
bool ParseAction(const std::string& line, ChaosAction* pAction, std::string* pError) {
  pAction->words.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n')) ++i;
    if (i >= line.size()) break;
    if (pAction->words.empty() && line[i] == '#') break;  // a comment line
    std::string w;
    // Only a word that starts with a quote is quoted; a quote inside a bare word is kept as text.
    // Text right after a closing quote starts a new word: "a"b gives a and b.
    if (line[i] == '"') {
      ++i;
      for (;;) {
        if (i >= line.size()) {
          *pError = "unclosed quote in: " + line;
          return false;
        }
        if (line[i] == '"') {
          // Two quotes in a row inside a quoted word stand for one quote and do not close it.
          if (i + 1 < line.size() && line[i + 1] == '"') {
            w += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        w += line[i++];
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n') w += line[i++];
    }
    pAction->words.push_back(w);
  }
  return true;
}

// Line numbers count from 1 and include blank and comment lines, so an error such as "file:7:
// unclosed quote in: ..." points at the real line. pActions is cleared only once the file has
// opened. A parse error leaves the actions read before it in pActions.
bool ReadActions(const std::string& path, std::vector<ChaosAction>* pActions, std::string* pError) {
  std::ifstream in(path);
  if (!in) {
    *pError = "cannot read " + path;
    return false;
  }
  pActions->clear();
  std::string line;
  int nLine = 0;
  while (std::getline(in, line)) {
    ++nLine;
    ChaosAction a;
    if (!ParseAction(line, &a, pError)) {
      *pError = path + ":" + std::to_string(nLine) + ": " + *pError;
      return false;
    }
    if (!a.words.empty()) pActions->push_back(a);
  }
  return true;
}

// ---- Figures ------------------------------------------------------------------------------------

namespace {

// One figure of ChaosStats: its key in the key=value line, its label in the printed table, and
// whether the table marks it "(must be 0)".
struct Field {
  const char* pszName;   // in the stats line
  const char* pszLabel;  // in the table ("" for figures shown only in the line)
  long ChaosStats::*pField;
  bool fMustBeZero;
};

// AddStats, FormatStats, ParseStats and PrintStats all walk this table in this order. A ChaosStats
// figure left out of it is never summed, written, read back or printed.
const Field kFields[] = {
    {"actions", "actions", &ChaosStats::nActions, false},
    {"saves", "saves confirmed (Yes)", &ChaosStats::nSaves, false},
    {"save_cancels", "saves answered No", &ChaosStats::nSaveCancels, false},
    {"save_refused", "saves the agent refused (error message)", &ChaosStats::nSaveRefused, false},
    {"restores", "restores chosen", &ChaosStats::nRestores, false},
    {"deletes", "deletes carried out (Yes)", &ChaosStats::nDeletes, false},
    {"delete_no", "deletes answered No", &ChaosStats::nDeleteNo, false},
    {"delete_refused", "deletes refused while a request ran", &ChaosStats::nDeleteRefused, false},
    {"agent_starts", "agent starts", &ChaosStats::nAgentStarts, false},
    {"second_starts", "second starts while it ran", &ChaosStats::nSecondStarts, false},
    {"exits", "exits", &ChaosStats::nExits, false},
    {"menu_choices", "tray menu choices", &ChaosStats::nMenuChoices, false},
    {"during_request", "menus opened while a save or restore ran", &ChaosStats::nDuringRequest, false},
    {"boxes", "message boxes of the agent", &ChaosStats::nBoxes, false},
    {"kills", "programs ended (TerminateProcess)", &ChaosStats::nKills, false},
    {"kills_in_restore", "  of which during a restore", &ChaosStats::nKillsInRestore, false},
    {"hangs", "programs made to stop answering", &ChaosStats::nHangs, false},
    {"fail_armed", "file failures armed", &ChaosStats::nFailArmed, false},
    {"fail_create", "file failures fired: create", &ChaosStats::nFailCreate, false},
    {"fail_write", "file failures fired: write", &ChaosStats::nFailWrite, false},
    {"fail_flush", "file failures fired: flush", &ChaosStats::nFailFlush, false},
    {"fail_rename", "file failures fired: rename", &ChaosStats::nFailRename, false},
    {"fail_delete", "file failures fired: delete", &ChaosStats::nFailDelete, false},
    {"disk_full", "  of which disk full", &ChaosStats::nDiskFull, false},
    {"access_denied", "  of which access denied", &ChaosStats::nAccessDenied, false},
    {"writes_failed", "writes of BookMark.bmx failed (old file kept)", &ChaosStats::nWritesFailed, false},
    {"unwritten_at_exit", "bookmarks unwritten at exit (writes failed)", &ChaosStats::nUnwrittenAtExit, false},
    {"power_cuts", "power cuts", &ChaosStats::nPowerCuts, false},
    {"reboots", "boots from what was on disk", &ChaosStats::nReboots, false},
    {"menu_checks", "menus read for the check", &ChaosStats::nMenuChecks, false},
    {"tree_checks", "bookmark trees read for the check", &ChaosStats::nTreeChecks, false},
    {"file_checks", "BookMark.bmx loads checked", &ChaosStats::nFileChecks, false},
    {"heap_cycles", "save/delete cycles measured", &ChaosStats::nHeapCycles, false},
    {"crashes", "crashes", &ChaosStats::nCrashes, true},
    {"hangs_found", "hangs (waits beyond their bound)", &ChaosStats::nHangsFound, true},
    {"lost", "confirmed bookmarks lost", &ChaosStats::nLost, true},
    {"dropped", "dropped lines", &ChaosStats::nDroppedLines, true},
    {"heap_growth", "heap growth (bytes)", &ChaosStats::nHeapGrowth, true},
    {"other_failures", "other failures", &ChaosStats::nOtherFailures, true},
};

}  // namespace

// Every figure is summed, including those that must be 0, so totals over several runs count every
// failure found.
void AddStats(ChaosStats* a, const ChaosStats& b) {
  for (const Field& f : kFields) a->*f.pField += b.*f.pField;
}

// Writes one name=value word per figure, separated by spaces, for example "actions=3 saves=1 ...".
std::string FormatStats(const ChaosStats& s) {
  std::string line;
  for (const Field& f : kFields) line += (line.empty() ? "" : " ") + std::string(f.pszName) + "=" + std::to_string(s.*f.pField);
  return line;
}

// Words without '=' and unknown names are skipped. Figures the line does not name keep their
// current value. A value is read without a check, so "saves=x" sets 0.
void ParseStats(const std::string& line, ChaosStats* s) {
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    size_t eq = word.find('=');
    if (eq == std::string::npos) continue;
    std::string name = word.substr(0, eq);
    for (const Field& f : kFields)
      if (name == f.pszName) s->*f.pField = strtol(word.c_str() + eq + 1, nullptr, 10);
  }
}

// Each row holds the label left-aligned in 44 columns and the value right-aligned in 8.
void PrintStats(const ChaosStats& s, FILE* out) {
  for (const Field& f : kFields)
    fprintf(out, "  %-44s %8ld%s\n", f.pszLabel, s.*f.pField, f.fMustBeZero ? "   (must be 0)" : "");
}
