// Shared by the console's own files: the command signature, the description commands, and the bookmarks
// file as the console reads it.
#ifndef OSTREL_CONSOLE_INTERNAL_H
#define OSTREL_CONSOLE_INTERNAL_H

#include <string>
#include <vector>

#include "console.h"
#include "node.h"
#include "wince.h"

// What a command receives: the whole line, its words (quotes kept), and where it prints.
struct CommandLine {
  std::string line;                // the line as typed
  std::vector<std::string> words;  // words[0] is the command
};

// A command prints to *pOut and returns false when it failed (after printing why).
typedef bool (*CommandProc)(const CommandLine& cmd, std::string* pOut);

// ---- Description commands (descriptions.cpp) ------------------------------------------------------

// Loads the console's own copy of the templates and applications trees from the agent's folder
// (the agent's trees and their bindings are never touched). False with *pError.
bool DescriptionsLoad(std::string* pError);
// Frees the copy.
void DescriptionsFree(void);

bool CmdTree(const CommandLine& cmd, std::string* pOut);
bool CmdMatch(const CommandLine& cmd, std::string* pOut);
bool CmdCapture(const CommandLine& cmd, std::string* pOut);

// ---- Bookmarks file ----------------------------------------------------------------------------------

// The device path of BookMark.bmx.
std::u16string BookmarksPath(void);
// BookMark.bmx loaded as the agent loads it (owned by the caller), or NULL when there is none.
Node* LoadBookmarksFile(void);
// A tree (a bookmarks root) printed as dbtool dump --bookmarks prints it.
std::string DumpBookmarks(const Node* pRoot);

// ---- Errors ----------------------------------------------------------------------------------------

// Appends "error: " and the text (and a newline) to *pOut; returns false for the caller to
// return.
bool Fail(std::string* pOut, const std::string& text);

#endif
