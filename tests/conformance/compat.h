// The one include of every conformance test: the Windows API through the emulator's wince.h, or
// through the real Windows headers (mingw-w64) plus the few Windows CE names desktop Windows lacks.
#ifndef CONF_COMPAT_H
#define CONF_COMPAT_H

#ifdef _WIN32
// The real Windows headers and the Windows CE names desktop Windows lacks, shared with the
// Windows build of the device code (platform/win32/include/ce_compat.h). The suite is built
// without the platform layer, so the CE behaviours that layer provides are not mapped here.
#include "ce_compat.h"

// Top-level windows are the desktop window's children. Windows CE also accepts
// GetWindow (NULL, GW_CHILD) for the first top-level window; desktop Windows needs the desktop
// window's handle.
#define CONF_TOPLEVEL_PARENT GetDesktopWindow()
#define CONF_ON_EMULATOR 0

#else  // the emulator

#include "wince.h"
#define CONF_TOPLEVEL_PARENT ((HWND)NULL)
#define CONF_ON_EMULATOR 1

#endif

// Starts the platform before the first test (boots the emulated device on the emulator; loads the
// common controls on Windows) and stops it after the last (shuts the device down). Defined in
// platform_native.cpp and platform_win32.cpp.
bool ConfPlatformStart();
void ConfPlatformStop();
// The child program of the process tests: the path and the command line to give CreateProcessW
// (on the emulator a program-table entry and the arguments only, as on Windows CE; on Windows
// this very program, with a command line that starts with its own name). The child runs
// ConfChildMain (conf_process.cpp).
const WCHAR* ConfChildPath();
WCHAR* ConfChildCommandLine();
int ConfChildMain();
#define CONF_CHILD_ARG "--child-window"

// A writable device folder for file tests, without a trailing backslash ("\\conftest" on the
// emulator, a folder under the temporary folder on Windows).
const WCHAR* ConfScratchDir();

#endif
