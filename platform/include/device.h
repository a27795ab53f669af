// The emulated device as a whole: booting it on a host folder with a program table and a time
// scale, shutting it down, the clock, and the simulated user (bringing a window to the front,
// stylus taps, double taps and strokes, typing, holding Shift). Emulator-only services: none of these exist on the device.
//
// Threads: the thread that boots the device becomes the main thread of a host process
// ("\Windows\devhost.exe"), so tests may create windows and pump messages on it. Any other host
// thread that calls the device API joins that process too. Every other emulated thread is made
// by CreateThread or CreateProcessW.
#ifndef DEVICE_H
#define DEVICE_H

#include "wince.h"

// The entry point of an emulated program, called on its main thread as WinMain:
// (instance, NULL, the arguments (writable), SW_SHOW). The process ends when it returns.
typedef int (*DeviceProgramMain)(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine,
                                 int nShowCmd);

// One entry of the program table.
typedef struct DeviceProgram {
  LPCWSTR pszPath;           // device path, e.g. u"\\Windows\\notes.exe" (case-insensitive)
  DeviceProgramMain pfnMain; // its entry point
} DeviceProgram;

// Boots the device: the host folder pszHostDir (must exist) becomes the device root "\", the
// registry is loaded from pszHostDir/registry.txt (when present), the program table is copied,
// and the clock starts at 0 with the given time scale. 1.0 (or more) is real time (2.0: half
// speed). Below 1.0 the clock is virtual: it runs at real speed while any emulated thread works,
// and jumps to the next deadline (pause, time-out, timer) as soon as every emulated thread waits,
// so pauses cost no real time and end in the order of their deadlines (deterministic tests).
// False when a device already runs, the folder is missing or the registry file is damaged
// (DeviceLastError () tells why, naming the file and line); nothing is left running then.
bool DeviceBoot(const char* pszHostDir, const DeviceProgram* pPrograms, int cPrograms,
                double dTimeScale);
// Shuts the device down from the thread that booted it: every emulated process is ended (each
// thread at its next call into the emulator; windows destroyed on their threads), all threads are
// joined, the registry is saved to the device folder and every emulator object is released.
// FIXME: a thread that never calls into the emulator again keeps the shutdown waiting; after 30 s
// of real time the shutdown gives up on it and aborts the host process with a message.
void DeviceShutdown(void);
bool DeviceIsBooted(void);
// Why the last DeviceBoot failed ("" when it did not).
const char* DeviceLastError(void);
// Makes the host folder pszHostDir (must exist) the device root "\" without booting the device,
// for programs and tests that use only the file functions (CreateFileW, FindFirstFileW, ...) from
// any host thread: a fresh disk, with the power on, no file operation counted and no fault armed.
// The root stays until the next DeviceMountRoot or DeviceBoot, or until DeviceShutdown. False
// (nothing changed) when pszHostDir is NULL, empty or not a folder.
bool DeviceMountRoot(const char* pszHostDir);
// Adds (or replaces) a program table entry while the device runs.
bool DeviceAddProgram(LPCWSTR pszPath, DeviceProgramMain pfnMain);

// Starts a program from the table (as CreateProcessW with the path and arguments, which may be
// NULL). Returns the process handle (close with CloseHandle) or NULL; *pdwProcessId (may be NULL)
// receives the process identifier.
HANDLE DeviceRunProgram(LPCWSTR pszPath, LPCWSTR pszArgs, DWORD* pdwProcessId);

// ---- Clock ---------------------------------------------------------------------------------------
// Changes the time scale (see DeviceBoot); the emulator time goes on from where it is.
void DeviceSetTimeScale(double dTimeScale);
double DeviceGetTimeScale(void);
// The device time (ms) of the fixed pauses of a process since it started: what its threads asked
// to spend in Sleep (INFINITE not counted) and the time-outs of its waits that ran out; 0 for an
// unknown process.
double DeviceProcessPausedMs(DWORD dwProcessId);
// The bytes a process holds on the local heap and the process heap (LocalAlloc, LocalReAlloc,
// HeapAlloc, HeapReAlloc): the sizes its callers asked for of every live block that one of the
// process's threads allocated (a block made larger with a new address belongs to the process
// that resized it), and in *pcBlocks (may be NULL) how many blocks. A process that has ended
// still holds the blocks it never freed, until the device shuts down (the memory of programs a
// power cut ended is lost with the device's and no longer counted). 0 for a process that holds
// none; the blocks of host threads belong to no process.
SIZE_T DeviceProcessHeapBytes(DWORD dwProcessId, DWORD* pcBlocks);
// Waits (at most dwMaxRealMs of real time) until every other emulated thread is idle: blocked in
// a message wait with nothing queued for it, sleeping, waiting for an object, suspended, or
// waiting for the answer of a thread that is itself idle. True when they all were.
bool DeviceSettle(DWORD dwMaxRealMs);

// ---- How the message being handled arrived (for message-sequence recording) ----------------------
enum DeviceMessageKind {
  DEVMSG_NONE = 0,    // not inside a window procedure call made by the emulator
  DEVMSG_SENT = 1,    // SendMessageW (same or other thread) and messages the system sends
  DEVMSG_POSTED = 2,  // dispatched from the queue (DispatchMessageW)
  DEVMSG_NOTIFY = 3   // SendNotifyMessageW
};
// The kind of the innermost message the calling thread is handling. CallWindowProcW keeps it.
int DeviceCurrentMessageKind(void);

// ---- Windows as the screen shows them --------------------------------------------------------------
typedef struct DeviceWindowInfo {
  HWND hwnd;              // the window
  HWND hwndParent;        // parent (child windows), NULL for top-level windows
  HWND hwndOwner;         // owner (top-level windows), or NULL
  WCHAR szClass[64];      // class name (cut to 63 characters)
  WCHAR szText[256];      // the text kept by DefWindowProcW (cut to 255 characters)
  RECT rcWindow;          // screen coordinates
  DWORD dwStyle;          // WS_* style
  DWORD dwExStyle;        // WS_EX_* style
  int nId;                // child identifier
  DWORD dwThreadId;       // owning thread
  DWORD dwProcessId;      // owning process
  int nDepth;             // 0 for top-level windows, 1 for their children, ...
} DeviceWindowInfo;
// Every window, top-level windows in z-order (frontmost first), each followed by its children
// (depth first, in their z-order). Writes at most cMax handles; returns how many exist.
int DeviceListWindows(HWND* phwnd, int cMax);
bool DeviceGetWindowInfo(HWND hwnd, DeviceWindowInfo* pInfo);

// ---- The simulated user ------------------------------------------------------------------------------
// Brings the window's top-level window to the front (as SetForegroundWindow) and lets the device
// settle.
bool DeviceBringToFront(HWND hwnd);
// The window that has the keyboard focus on the thread of the foreground window (what the user
// types into), from any thread; NULL when there is none.
HWND DeviceGetFocusWindow(void);
// A stylus tap at client point (x, y) of the window: its top-level window comes to the front,
// then WM_LBUTTONDOWN (MK_LBUTTON) and WM_LBUTTONUP are posted to it; the device settles.
bool DeviceTap(HWND hwnd, int x, int y);
// Two taps at client point (x, y) of the window, as DeviceTap brings it to the front: the stylus
// messages are WM_LBUTTONDOWN, WM_LBUTTONUP, then WM_LBUTTONDBLCLK when the window's class has
// CS_DBLCLKS (WM_LBUTTONDOWN otherwise) and WM_LBUTTONUP, each posted once the one before took
// effect (see DeviceDrag). False when hwnd is not a window.
bool DeviceDoubleTap(HWND hwnd, int x, int y);
// A stroke of the stylus along pPath (cPoints client points of hwnd, at least one): the window's
// top-level window comes to the front, WM_LBUTTONDOWN (MK_LBUTTON) is posted to hwnd at the first
// point, WM_MOUSEMOVE (MK_LBUTTON) at each later point and WM_LBUTTONUP at the last. A move or
// the lift goes to the window that holds the capture on hwnd's thread, else to the window under
// the stylus, in that window's client coordinates. MK_SHIFT / MK_CONTROL come with each message
// while those keys are held. Each message takes effect before the next is posted: a window of
// the calling thread handles it at once, other threads settle. False when hwnd is not a window or
// the path is empty.
bool DeviceDrag(HWND hwnd, const POINT* pPath, int cPoints);
// Types the text: one WM_CHAR per character, posted to the focus window of the foreground
// window's thread (the foreground window itself when that thread has no focus); then settles.
bool DeviceType(LPCWSTR pszText);
// Presses and releases a key: WM_KEYDOWN then WM_KEYUP (vk) to the same window as DeviceType.
bool DevicePressKey(int vk);
// Holds down (fDown) or releases a key: GetKeyState / GetAsyncKeyState report it. VK_SHIFT is
// down while VK_SHIFT, VK_LSHIFT or VK_RSHIFT is held (likewise VK_CONTROL and VK_MENU).
void DeviceSetKeyDown(int vk, bool fDown);
void DeviceSetShift(bool fDown);

// ---- Faults of the file system ---------------------------------------------------------------
// Contract, for tests that make the device's storage fail and for the chaos runner.
//
// File operations. Every call of the device API that can change what is on disk is one file
// operation of one kind, counted before it acts:
//   DEVFILE_CREATE  CreateFileW and CreateFileForMapping with any disposition but OPEN_EXISTING
//                   or with GENERIC_WRITE; CreateDirectoryW; CopyFileW
//   DEVFILE_WRITE   WriteFile; SetEndOfFile; CreateFileMappingW that makes its file longer;
//                   UnmapViewOfFile of a view of a file mapped with FILE_MAP_WRITE
//   DEVFILE_FLUSH   FlushFileBuffers; FlushViewOfFile of a view of a file
//   DEVFILE_RENAME  MoveFileW
//   DEVFILE_DELETE  DeleteFileW; RemoveDirectoryW
// Every such call is counted, whatever its outcome (DeleteFileW of a missing file counts too);
// reading, searching, attribute queries, opening for reading and views for reading are not.
// The bytes a program writes into a view of a file reach the file only when the view is flushed
// (FlushViewOfFile) or unmapped (UnmapViewOfFile writes the whole view back): until then other
// views of the same mapping see them, but ReadFile, other mappings and the disk do not.
// Operations are numbered 1, 2, ... from the boot over all processes (their serial numbers),
// and counted per process as well. The counts and the log start empty at every DeviceBoot.
//
// Faults. A fault is armed for the nth operation (n = 1: the next one) made after the call that
// arms it, counting only operations of the kinds in nKinds made by dwProcessId (0: by any
// process, the test's own thread included). Each fault fires once. Several faults may be armed;
// an operation fires at most one of them (the one armed first).
// - A failure: the operation does nothing and the call fails with the chosen error (as
//   GetLastError reports it): NULL or INVALID_HANDLE_VALUE or FALSE as the function documents.
//   For UnmapViewOfFile the view is unmapped all the same and its unwritten bytes are lost.
// - A power cut: the operation does not happen, nor does any operation after it: from then on
//   every file operation fails with ERROR_NOT_READY and changes nothing. Every emulated program
//   stops: each of its threads ends at its next wait in the emulator (the one that made the
//   operation ends inside it), its windows are destroyed on the way (what their handlers write
//   fails as said), and every process ends with exit code ERROR_NOT_READY. The test's own
//   threads (adopted host threads) keep running. DeviceShutdown after a power cut does not save
//   the registry. To boot again from what is on disk: DeviceShutdown, then DeviceBoot on the same
//   folder; the power is then on again.
enum DeviceFileOpKind {
  DEVFILE_CREATE = 0x01,
  DEVFILE_WRITE = 0x02,
  DEVFILE_FLUSH = 0x04,
  DEVFILE_RENAME = 0x08,
  DEVFILE_DELETE = 0x10,
  DEVFILE_ANY = 0x1F
};

// One file operation as counted.
typedef struct DeviceFileOp {
  DWORD dwSerial;           // its serial number (1 for the first since the boot)
  int nKind;                // DEVFILE_*
  DWORD dwProcessId;        // the calling process (0 when no device runs)
  WCHAR szPath[MAX_PATH];   // the file or folder as a device path (for a handle: its file)
  WCHAR szPath2[MAX_PATH];  // MoveFileW and CopyFileW: the new name; otherwise empty
  DWORD dwError;            // NO_ERROR when it went ahead (it may still fail for its own
                            // reasons), else the error of a fault or ERROR_NOT_READY
} DeviceFileOp;

// The number of file operations made by dwProcessId (0: by every process) since the boot.
DWORD DeviceFileOpCount(DWORD dwProcessId);
// The operation with the given serial number; false when it is not kept (the last 4096 are).
bool DeviceGetFileOp(DWORD dwSerial, DeviceFileOp* pOp);
// Arms a failure of the nth operation of the kinds in nKinds by dwProcessId (0: any) with
// dwError (ERROR_DISK_FULL, ERROR_ACCESS_DENIED, ...). False for n 0, no kind or NO_ERROR.
bool DeviceFailFileOp(DWORD dwProcessId, int nKinds, DWORD n, DWORD dwError);
// Arms a power cut at the nth operation of the kinds in nKinds by dwProcessId (0: any). False
// for n 0 or no kind.
bool DeviceCutPowerAtFileOp(DWORD dwProcessId, int nKinds, DWORD n);
// Cuts the power now, as a power cut at a file operation does after that operation.
void DeviceCutPower(void);
// True from a power cut until the next DeviceBoot.
bool DevicePowerIsOff(void);
// Disarms every fault that has not fired.
void DeviceClearFileFaults(void);

#if defined(__has_include)
#if __has_include("device_ui.h")
#include "device_ui.h"
#endif
#endif

#endif
