// What the chaos user knows of the handheld and does with its hands: the programs it starts, the
// windows it names by paths, taps on controls, the tray menu and message boxes.
#ifndef OSTREL_CHAOS_WORLD_H
#define OSTREL_CHAOS_WORLD_H

#include <functional>
#include <string>
#include <vector>

#include "device_ui.h"
#include "screen_text.h"

// ---- Programs -------------------------------------------------------------------------------

struct ChaosProgram {
  const char* pszKey;   // the word of the action lines ("notes")
  LPCWSTR pszPath;      // device path
  bool fUserStarts;     // the user starts and closes it (not the shell)
};
// Every program the user knows, ending with {NULL}.
extern const ChaosProgram g_aChaosPrograms[];
const ChaosProgram* ChaosFindProgram(const std::string& key);
// The program key of a process ("" when none of the table).
std::string ChaosProgramOfProcess(DWORD dwProcessId);
// The process's program path (GetModuleFileNameW with the process), "" when it has none.
std::u16string ChaosProcessPath(DWORD dwProcessId);
// The visible top-level windows of the program's processes, frontmost first.
std::vector<HWND> ChaosProgramWindows(LPCWSTR pszPath);
// The processes running the program.
std::vector<DWORD> ChaosProgramProcesses(LPCWSTR pszPath);
DWORD ChaosWindowProcess(HWND hwnd);

// ---- Window paths ---------------------------------------------------------------------------
// A window is named by the classes from its top-level window down, each with its place among
// the visible windows of that class at that level, from 1: "NotesMain[1]/Edit[1]".

std::string ChaosWindowPath(HWND hwnd);
// The visible window the path names now, or NULL.
HWND ChaosResolvePath(const std::string& path);
// The visible windows of the subtree under hwnd (hwnd first), depth first.
std::vector<HWND> ChaosSubtree(HWND hwnd);
std::string ChaosClassOf(HWND hwnd);

// ---- Texts ----------------------------------------------------------------------------------
// Device texts as UTF-8 and back, and whole window texts: screen_text.h (Narrow, Widen,
// WindowText).
// The text of a window as its owner keeps it (read without a message to its thread, so that a
// program that does not answer cannot hold the user up).
std::string ChaosWindowTextNoSend(HWND hwnd);

// ---- Waiting --------------------------------------------------------------------------------
// Polls fnDone with the device let settle between looks, for at most dwMaxRealMs of host time
// and at most the longer of dwMaxRealMs and 120 s of device time.
bool ChaosWaitFor(const std::function<bool()>& fnDone, DWORD dwMaxRealMs);

#endif
