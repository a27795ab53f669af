// The sample handheld world: every sample program registers itself here, and WorldBoot brings up
// a fresh device with all of them, the agent installed with the shipped database, and the desktop
// shell running. Used by the main tour, the end-to-end tests and anything that wants a device
// that looks like a real handheld.
#ifndef OSTREL_WORLD_H
#define OSTREL_WORLD_H

#include <functional>
#include <string>

#include "device.h"

// A sample program of the world. Registered by a static initialiser in the program's own source:
//   static const bool s_fRegistered = WorldRegisterApp({TEXT("\\Windows\\notes.exe"), NotesMain,
//                                                       NotesSeed, FALSE, 100});
typedef struct WorldApp {
  LPCWSTR pszPath;            // device path in the program table
  DeviceProgramMain pfnMain;  // its entry point
  BOOL (*pfnSeed)(void);      // writes its files and registry keys on a fresh device (before any
                              // program starts); NULL: nothing to write; FALSE stops the boot
  BOOL fBootStart;            // started when the device boots (the desktop shell)
  int nBootOrder;             // order of seeding and of boot starts (smaller first)
} WorldApp;

// Registers a program (the texts must be static); true so that it can initialise a static.
bool WorldRegisterApp(const WorldApp& app);

// Boots a fresh device in pszHostDir (created when missing, emptied when it exists): every
// registered program in the program table, the agent and its help viewer installed, the shipped
// database files copied into the agent's folder, every seed run, the boot programs started, and
// the shell's taskbar shown. FALSE (device shut down again) when any step fails; *pError says
// which. dTimeScale as DeviceBoot.
BOOL WorldBoot(const char* pszHostDir, double dTimeScale, std::string* pError);
// Boots the device again on the folder of an earlier WorldBoot, from what is on its disk (after
// WorldShutdown, or after a power cut, which WorldShutdown follows): the program table and the
// agent as WorldBoot makes them, programs added with DeviceAddProgram since are not; no file is
// copied and no seed runs; the boot programs are started and the taskbar awaited. FALSE (device
// shut down again) when a step fails; *pError says which. The agent is not started.
BOOL WorldBootFromDisk(const char* pszHostDir, double dTimeScale, std::string* pError);
// Shuts the device down (ends the agent and every program first).
void WorldShutdown(void);

// The folder on the host that holds the scrambled database files built from data/.
const char* WorldDataDir(void);

// Polls fnDone, letting the device settle between looks, for at most about dwMaxRealMs of real
// time, looking every dwPollMs of device time. The last answer of fnDone.
bool WorldWaitFor(const std::function<bool()>& fnDone, DWORD dwMaxRealMs = 10000, DWORD dwPollMs = 10);

// The top-level visible window of class pszClass (and title pszTitle when not NULL) that a
// program of the world shows; NULL when none.
HWND WorldFindWindow(LPCWSTR pszClass, LPCWSTR pszTitle = NULL);
// Starts a program of the world (as the shell does on a tap: CreateProcessW) with pszArgs (may
// be NULL) and waits until a visible top-level window of class pszClass is in front. The window,
// or NULL when it does not come within about 10 s.
HWND WorldStartProgram(LPCWSTR pszPath, LPCWSTR pszArgs, LPCWSTR pszClass);
// Closes a top-level window as the user does (WM_CLOSE, the caption's X or OK button) and waits
// until it is gone; when it was the last visible window of its program, also until nothing of
// the program is left on screen. FALSE when it stays.
BOOL WorldCloseWindow(HWND hwnd);

#endif
