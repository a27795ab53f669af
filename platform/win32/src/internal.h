// Shared state of the platform layer on real Windows: the program table, the device's processes
// (each a group of threads of this one process) and the helpers the other files of the layer use.
#ifndef OSTREL_WIN32_INTERNAL_H
#define OSTREL_WIN32_INTERNAL_H

#define OSTREL_WIN32_PLATFORM_IMPL 1
#include "device.h"

#include <map>
#include <string>
#include <vector>

typedef std::basic_string<WCHAR> WStr;

// One device program: its device path, entry point and resource module.
struct DevProgram {
  WStr path;                   // device path, as the table spells it
  DeviceProgramMain pfnMain;   // its entry point
};

// One device process: a program running as threads of this process.
struct DevProcess {
  DWORD dwId = 0;              // its process identifier (never a real handle value)
  WStr path;                   // device path of its program
  WStr args;                   // its command line (arguments only)
  DeviceProgramMain pfnMain = nullptr;
  HANDLE hEnded = nullptr;     // manual-reset event, set when the program has ended
  DWORD dwExitCode = STILL_ACTIVE;
  DWORD dwMainThreadId = 0;
  double msPaused = 0;         // fixed pauses asked for by its threads (Sleep, waits run out)
  bool fHost = false;          // the host process (the thread that booted the device)
};

// A window class registered by device programs: the programs that hold it (see
// DevRegisterClassW).
struct DevClass {
  HINSTANCE hInstance;         // the module it was registered for
  WStr name;                   // its name, lower case
  std::vector<DWORD> holders;  // the process identifiers of the programs that registered it
};

// One thread of a device process.
struct DevThread {
  DevProcess* pProcess = nullptr;
  HWND hProbe = nullptr;       // its message-only probe window (NULL until made)
  HHOOK hActivateHook = nullptr;  // sees its windows activated (see DevJoinThread)
  HHOOK hFocusHook = nullptr;  // sees WM_ACTIVATE before its windows do (see FocusBackHook)
  HHOOK hFocusBackHook = nullptr;  // and after
  HWND hwndFocusSaved = nullptr;  // its focus when it lost the foreground to another thread
  bool fMain = false;          // the program's main thread
  volatile LONG nWaiting = 0;  // inside Sleep, a wait or suspended by itself: idle for settling
};

struct DevState {
  CRITICAL_SECTION lock;
  bool fBooted = false;
  int nBoot = 0;                             // counts the boots (thread records of a boot die with it)
  std::string lastError;
  std::vector<DevProgram> programs;
  std::vector<DevProcess*> processes;        // every process since boot (never freed while booted)
  std::map<DWORD, DevThread> threads;        // by thread identifier
  std::map<HANDLE, DevProcess*> handles;     // process handles given out
  DevProcess* pHost = nullptr;
  DWORD dwNextId = 0x4D000010;
  double dTimeScale = 1.0;
  WCHAR chDrive = 0;                         // the drive letter of the device root
  bool fDefinedDrive = false;                // made by DefineDosDeviceW (removed at shutdown)
  HKEY hkRoot = nullptr, hkLocalMachine = nullptr, hkCurrentUser = nullptr, hkClassesRoot = nullptr;
  std::map<WStr, HMODULE> resourceModules;   // by program file name, lower case
  std::vector<DevClass> classes;             // window classes registered by device programs
};

DevState& Dev();

// The lock of the layer's tables (re-entrant).
struct DevLock {
  DevLock() { EnterCriticalSection(&Dev().lock); }
  ~DevLock() { LeaveCriticalSection(&Dev().lock); }
};

// ---- helpers ----
WStr DevWiden(const std::string& s);        // UTF-8 to UTF-16
std::string DevNarrow(const WStr& s);       // UTF-16 to UTF-8
WStr DevLower(WStr s);
bool DevIEqual(const WStr& a, const WStr& b);
// The process of a thread (NULL for a thread that is not the device's).
DevProcess* DevProcessOfThread(DWORD dwThreadId);
DevProcess* DevProcessById(DWORD dwProcessId);
DevProcess* DevProcessByHandle(HANDLE h);
// Registers the calling thread as a thread of p (and makes its probe window).
void DevJoinThread(DevProcess* p, bool fMain);
void DevLeaveThread(void);
// Marks the calling device thread as waiting (idle) for its life, as the device counts a thread
// that sleeps, waits for an object or is suspended.
struct DevWaitMark {
  DevWaitMark();
  ~DevWaitMark();
  DevThread* pThread;
  int nBoot;
};
// A program of the table by name (as CreateProcessW resolves it); false when none.
bool DevFindProgram(const WStr& name, DevProgram* pProgram);
// Unregisters the window classes that only the program p holds (it has ended).
void DevReleaseClasses(DevProcess* p);
// The resource module of a program (its .dll beside the Windows program), or this program.
HINSTANCE DevResourceModuleOf(const WStr& path);
// Notifications the courier has still to deliver (see DevSendNotifyMessageW).
bool DevCourierBusy(void);
// Waits (at most dwMaxRealMs) until the courier has delivered the calling thread's notifications.
void DevCourierDrain(DWORD dwMaxRealMs);
// Settles, bounded: see DeviceSettle.
bool DevSettleFor(DWORD dwMaxRealMs);
// Whether the simulated user drives the device (then menus and message boxes that nobody
// answers are dismissed, as on the emulator); set by the first simulated action.
extern volatile LONG g_fDevUserActive;
void DevUserActive(void);
// The probe window's messages.
#define DEV_WM_PROBE (WM_APP + 0x3A0)       // returns nonzero while the thread's queue holds work
#define DEV_WM_DESTROY (WM_APP + 0x3A1)     // destroys (HWND) wParam on this thread
#define DEV_WM_FOREGROUND (WM_APP + 0x3A2)  // brings (HWND) wParam to the front when still active
// The tray window (user.cpp): shown once the first icon is added.
void DevTrayChanged(void);
void DevTrayStart(void);
void DevTrayStop(void);

#endif
