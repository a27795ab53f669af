// Words of a command line and window paths: how the console names a window as the screen text
// shows it, a path of steps from a top-level window down (NotesMain/Edit:100,
// "Desktop Settings"/Button:"&Apply").
#ifndef OSTREL_CONSOLE_WINDOW_PATH_H
#define OSTREL_CONSOLE_WINDOW_PATH_H

#include <string>
#include <vector>

#include "screen_text.h"
#include "wince.h"

// Splits a line into words at blanks. A double-quoted part may hold blanks; two double quotes
// inside it stand for one. The words keep their quotes (Unquote takes them off), so that a
// window path can tell a quoted text from a class name. False with *pError for an unclosed quote.
bool SplitWords(const std::string& line, std::vector<std::string>* pWords, std::string* pError);
// The word without its quotes: "a b" gives a b, "say ""hi""" gives say "hi"; a word with quotes
// inside (Button:"OK") loses them all the same.
std::string Unquote(const std::string& word);
// What follows the first nWords words of the line (blanks around it removed); "" when nothing.
std::string RestOfLine(const std::string& line, size_t nWords);

// One step of a window path.
struct WindowStep {
  std::string cls;          // class name (any case); "" when the step does not name one
  std::string text;         // window text; compared as it is or without its '&' marks
  bool fText = false;       // the step names a text (it may be empty: "")
  bool fId = false;         // the step names a control identifier
  long nId = 0;             // the identifier
  int nPick = 0;            // [n]: the nth window (from 1) that fits the step; 0: it must be one
};

// Parses a path: steps separated by '/' (outside quotes), each one of
//   Class   "text"   Class:id   Class:"text"   id   (an identifier alone: digits)
// optionally followed by [n]. False with *pError for an empty step, a bad identifier or [n].
bool ParseWindowPath(const std::string& path, std::vector<WindowStep>* pSteps, std::string* pError);

// The visible window named by the path: the first step among the top-level windows (frontmost
// first), each further step among the visible descendants of the windows the previous step
// found. Exactly one window must be left: otherwise false with *pError saying which step found
// nothing, or listing the windows that fit with a path that names each alone.
bool ResolveWindowPath(const std::string& path, HWND* phwnd, std::string* pError);

// A window as the screen text shows it: Class "text" id=N (the text cut to 40 characters, the
// identifier only for child windows).
std::string WindowLabel(HWND hwnd);

// UTF-16 texts of the device and the console's UTF-8: Narrow and Widen of screen_text.h.

#endif
