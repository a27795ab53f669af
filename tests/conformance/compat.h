// The one include of every conformance test: the Windows API through the emulator's wince.h, or
// through the real Windows headers (mingw-w64) plus the few Windows CE names desktop Windows lacks.
#ifndef CONF_COMPAT_H
#define CONF_COMPAT_H

#ifdef _WIN32
#ifndef UNICODE
#define UNICODE 1
#endif
#ifndef _UNICODE
#define _UNICODE 1
#endif
#include <windows.h>
#include <commctrl.h>

// EventModify and its function codes (Windows CE kernel).
#ifndef EVENT_PULSE
#define EVENT_PULSE 1
#define EVENT_RESET 2
#define EVENT_SET 3
#endif
inline BOOL EventModify(HANDLE hEvent, DWORD func) {
  switch (func) {
    case EVENT_PULSE: return PulseEvent(hEvent);
    case EVENT_RESET: return ResetEvent(hEvent);
    case EVENT_SET: return SetEvent(hEvent);
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
}

// CreateFileForMapping: on Windows CE the file handle that CreateFileMappingW accepts; on desktop
// Windows any file handle does.
inline HANDLE CreateFileForMapping(LPCWSTR pszName, DWORD dwAccess, DWORD dwShare,
                                   LPSECURITY_ATTRIBUTES pSa, DWORD dwCreate, DWORD dwFlags,
                                   HANDLE hTemplate) {
  return CreateFileW(pszName, dwAccess, dwShare, pSa, dwCreate, dwFlags, hTemplate);
}

// One address space on Windows CE: a pointer is valid in every process. Within one desktop
// process the identity is right too.
inline LPVOID MapPtrToProcess(LPVOID p, HANDLE) { return p; }
// The process that owns the calling thread (on Windows CE its handle is its identifier).
inline HANDLE GetOwnerProcess() { return GetCurrentProcess(); }

// The Windows CE shortcut form "NN#target" is a device file format, not a desktop one; the
// Windows build only needs the name to compile (the suite does not test it under Wine).
inline BOOL SHGetShortcutTarget(LPWSTR, LPWSTR szTarget, int cbMax) {
  if (cbMax > 0) szTarget[0] = 0;
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

// Windows CE caption OK button; desktop Windows ignores the unknown extended style bit.
#ifndef WS_EX_CAPTIONOKBTN
#define WS_EX_CAPTIONOKBTN 0x80000000L
#endif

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
