// Windows CE on desktop Windows: the real Windows headers (mingw-w64) plus the Windows CE names and
// behaviours that desktop Windows lacks. Used by the conformance suite's Windows build and by the
// Windows build of the device code (agent, database, script, windows, bookmarks, the sample
// programs and the world).
//
// Two levels:
// - always: the CE-only names that need nothing but the Windows API (EventModify,
//   CreateFileForMapping, MapPtrToProcess, WS_EX_CAPTIONOKBTN);
// - with OSTREL_CE_ON_WIN32 (the device build, linked with platform/win32): desktop names whose
//   behaviour differs from Windows CE are mapped to the platform layer's implementations of the CE
//   behaviour (one process with a program table, the device's window list, GetModuleFileNameW with
//   a process, GetParent of owned windows, DestroyWindow across threads, the registry of the
//   device, the simulated user's message boxes and menus, the tray), see DevGetWindow and the
//   others below. The platform layer's own sources define OSTREL_WIN32_PLATFORM_IMPL so that they
//   call the real functions.
#ifndef OSTREL_CE_COMPAT_H
#define OSTREL_CE_COMPAT_H

#ifndef UNICODE
#define UNICODE 1
#endif
#ifndef _UNICODE
#define _UNICODE 1
#endif
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <wchar.h>

// ---- CE-only names -------------------------------------------------------------------------------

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

// One address space on Windows CE: a pointer is valid in every process. The device's programs are
// threads of one desktop process here, so the identity is right too.
inline LPVOID MapPtrToProcess(LPVOID p, HANDLE) { return p; }

// Windows CE caption OK button; desktop Windows ignores the unknown extended style bit.
#ifndef WS_EX_CAPTIONOKBTN
#define WS_EX_CAPTIONOKBTN 0x80000000L
#endif

#if !defined(OSTREL_CE_ON_WIN32)

// Without the platform layer (the conformance suite): one program, one process.
// The process that owns the calling thread (on Windows CE its handle is its identifier).
inline HANDLE GetOwnerProcess() { return GetCurrentProcess(); }
// The Windows CE shortcut form "NN#target" is a device file format, not a desktop one; the
// conformance suite only needs the name to compile (it does not test it under Wine).
inline BOOL SHGetShortcutTarget(LPWSTR, LPWSTR szTarget, int cbMax) {
  if (cbMax > 0) szTarget[0] = 0;
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

#else  // OSTREL_CE_ON_WIN32: the device code on the platform layer (platform/win32)

// ---- The Windows CE behaviour, implemented by platform/win32 ------------------------------------
// Each Dev* function has the signature of the Windows function whose name is mapped to it below
// and behaves as that function does on Windows CE (and as the emulator does).

// Processes: every device program is a thread of this one process, with a process identifier and
// a process handle of its own (a waitable object signalled when the program ends).
HANDLE DevGetOwnerProcess(void);      // the calling thread's program, as its identifier
DWORD DevGetCurrentProcessId(void);   // the same identifier
BOOL DevCreateProcessW(LPCWSTR pszImage, LPWSTR pszCmdLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                       BOOL, DWORD dwFlags, LPVOID, LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION ppi);
BOOL DevShellExecuteExW(SHELLEXECUTEINFOW* pInfo);
// A process handle or identifier gives that program's device path; NULL the caller's; a real
// module handle the real answer.
DWORD DevGetModuleFileNameW(HMODULE hModule, LPWSTR pszName, DWORD cchName);
BOOL DevGetExitCodeProcess(HANDLE hProcess, LPDWORD pdwCode);
BOOL DevCloseHandle(HANDLE h);
// Threads join the process of the thread that makes them.
HANDLE DevCreateThread(LPSECURITY_ATTRIBUTES pSa, SIZE_T cbStack, LPTHREAD_START_ROUTINE pfn, LPVOID pParam,
                       DWORD dwFlags, LPDWORD pdwThreadId);
// The fixed pauses of the calling program are counted (DeviceProcessPausedMs).
void DevSleep(DWORD dwMs);
DWORD DevWaitForSingleObject(HANDLE h, DWORD dwMs);
// A thread that suspends itself counts as idle while it is suspended (see DeviceSettle).
DWORD DevSuspendThread(HANDLE hThread);

// Windows: the device's window list (the top-level windows of the device's programs), the owner
// as the parent of an owned top-level window, the program as the owner of a window,
// DestroyWindow carried out on the window's own thread.
HWND DevGetWindow(HWND hwnd, UINT uCmd);
HWND DevGetParent(HWND hwnd);
DWORD DevGetWindowThreadProcessId(HWND hwnd, LPDWORD pdwProcessId);
BOOL DevDestroyWindow(HWND hwnd);
// Sends without waiting, also a message whose parameters point into the sender's memory to a
// window of another thread (the device's programs share one address space), in order.
BOOL DevSendNotifyMessageW(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Window classes belong to the program that registers them and go when it ends, as on Windows
// CE; another program of the same module registers its own (here: shares it until both ended).
ATOM DevRegisterClassW(const WNDCLASSW* pwc);
BOOL DevUnregisterClassW(LPCWSTR pszClass, HINSTANCE hInstance);

// The user interface the simulated user answers: message boxes, menus, the tray.
int DevMessageBoxW(HWND hwnd, LPCWSTR pszText, LPCWSTR pszCaption, UINT uType);
BOOL DevTrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS pParams);
BOOL DevShell_NotifyIconW(DWORD dwMessage, PNOTIFYICONDATAW pData);

// Files: no "." and ".." entries in a search.
HANDLE DevFindFirstFileW(LPCWSTR pszPattern, LPWIN32_FIND_DATAW pData);
BOOL DevFindNextFileW(HANDLE hFind, LPWIN32_FIND_DATAW pData);
// Windows CE shortcut files: the text "NN#target" (UTF-8 when written here), as on the device.
BOOL SHGetShortcutTarget(LPWSTR pszShortcut, LPWSTR pszTarget, int cbMax);
DWORD SHCreateShortcut(LPWSTR pszShortcut, LPWSTR pszTarget);

// The registry: the device's own keys (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER and
// HKEY_CLASSES_ROOT of the device live under one key of this program's user, emptied at boot);
// deleting a key deletes its subkeys too, as on Windows CE.
HKEY DevRegRoot(HKEY hKey);
LONG DevRegDeleteKeyW(HKEY hKey, LPCWSTR pszSubKey);
// Windows CE ignores the access asked for (programs pass 0): the key is opened for every access.
LONG DevRegOpenKeyExW(HKEY hKey, LPCWSTR pszSubKey, DWORD dwOptions, REGSAM sam, PHKEY phkResult);
LONG DevRegCreateKeyExW(HKEY hKey, LPCWSTR pszSubKey, DWORD dwReserved, LPWSTR pszClass, DWORD dwOptions,
                        REGSAM sam, LPSECURITY_ATTRIBUTES pSa, PHKEY phkResult, LPDWORD pdwDisposition);
LONG DevRegCloseKey(HKEY hKey);

// Host services that the world's Windows build needs from the C runtime of a POSIX host: a new
// folder from a template ending in "XXXXXX" (under the temporary folder when the template is
// not absolute); the template itself, or NULL.
char* mkdtemp(char* pszTemplate);
// The folder of the shipped database files beside the Windows program ("<exe folder>\data").
const char* DevHostDataDir(void);

// The entry point of a device program is called WinMain on the device; in this one process the
// agent's WinMain is one entry of the program table.
#define WinMain DevAgentWinMain

#if !defined(OSTREL_WIN32_PLATFORM_IMPL)
#define GetOwnerProcess DevGetOwnerProcess
#define GetCurrentProcessId DevGetCurrentProcessId
#define CreateProcessW DevCreateProcessW
#define ShellExecuteExW DevShellExecuteExW
#define GetModuleFileNameW DevGetModuleFileNameW
#define GetExitCodeProcess DevGetExitCodeProcess
#define CloseHandle DevCloseHandle
#define CreateThread DevCreateThread
#define Sleep DevSleep
#define WaitForSingleObject DevWaitForSingleObject
#define SuspendThread DevSuspendThread
#define GetWindow DevGetWindow
#define GetParent DevGetParent
#define GetWindowThreadProcessId DevGetWindowThreadProcessId
#define DestroyWindow DevDestroyWindow
#define SendNotifyMessageW DevSendNotifyMessageW
#define RegisterClassW DevRegisterClassW
#define UnregisterClassW DevUnregisterClassW
#define MessageBoxW DevMessageBoxW
#define TrackPopupMenuEx DevTrackPopupMenuEx
#define Shell_NotifyIconW DevShell_NotifyIconW
#define FindFirstFileW DevFindFirstFileW
#define FindNextFileW DevFindNextFileW
#define RegDeleteKeyW DevRegDeleteKeyW
#define RegCloseKey DevRegCloseKey
#define RegOpenKeyExW DevRegOpenKeyExW
#define RegCreateKeyExW DevRegCreateKeyExW
#define RegQueryValueExW(hKey, ...) RegQueryValueExW(DevRegRoot(hKey), __VA_ARGS__)
#define RegSetValueExW(hKey, ...) RegSetValueExW(DevRegRoot(hKey), __VA_ARGS__)
#define RegDeleteValueW(hKey, ...) RegDeleteValueW(DevRegRoot(hKey), __VA_ARGS__)
#define RegEnumKeyExW(hKey, ...) RegEnumKeyExW(DevRegRoot(hKey), __VA_ARGS__)
#define RegEnumValueW(hKey, ...) RegEnumValueW(DevRegRoot(hKey), __VA_ARGS__)
#define RegQueryInfoKeyW(hKey, ...) RegQueryInfoKeyW(DevRegRoot(hKey), __VA_ARGS__)
#endif

#endif  // OSTREL_CE_ON_WIN32

#endif
