// Threads, synchronisation, processes, modules and time.
//
// Every emulated process is a group of real threads inside one host process (one address space,
// as on Windows CE). A handle from CreateThread, CreateEventW or CreateProcessW is closed with
// CloseHandle; a process identifier may also be used in place of a process handle (as on the
// device, where they are the same value). All pauses and time-outs run on the emulator clock
// (device.h sets its time scale). Nothing here works before the device is booted: the calls then
// fail (NULL, FALSE or WAIT_FAILED) except Sleep and GetTickCount, which use real time.
#ifndef WINCE_KERNEL_H
#define WINCE_KERNEL_H

#include "wince/base.h"

typedef DWORD (WINAPI *PTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

// Creation flags (CreateThread, CreateProcessW).
#define CREATE_SUSPENDED 0x00000004
#define DEBUG_PROCESS 0x00000001
#define DEBUG_ONLY_THIS_PROCESS 0x00000002
#define CREATE_NEW_CONSOLE 0x00000010
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000

// Thread priorities, Windows CE numbering (0 is the highest).
#define THREAD_PRIORITY_TIME_CRITICAL 0
#define THREAD_PRIORITY_HIGHEST 1
#define THREAD_PRIORITY_ABOVE_NORMAL 2
#define THREAD_PRIORITY_NORMAL 3
#define THREAD_PRIORITY_BELOW_NORMAL 4
#define THREAD_PRIORITY_LOWEST 5
#define THREAD_PRIORITY_ABOVE_IDLE 6
#define THREAD_PRIORITY_IDLE 7
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

// Waits.
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 0x00000103u
#define MAXIMUM_WAIT_OBJECTS 64

// EventModify actions.
#define EVENT_PULSE 1
#define EVENT_RESET 2
#define EVENT_SET 3

#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_NOT_OWNER 288L

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;     // the new process; close with CloseHandle
  HANDLE hThread;      // its main thread; close with CloseHandle
  DWORD dwProcessId;   // process identifier (also usable as a process handle)
  DWORD dwThreadId;    // identifier of the main thread
} PROCESS_INFORMATION, *PPROCESS_INFORMATION, *LPPROCESS_INFORMATION;

typedef struct _STARTUPINFOW {
  DWORD cb;               // size of this record
  LPWSTR lpReserved;      // unused
  LPWSTR lpDesktop;       // unused
  LPWSTR lpTitle;         // unused
  DWORD dwX;              // unused
  DWORD dwY;              // unused
  DWORD dwXSize;          // unused
  DWORD dwYSize;          // unused
  DWORD dwXCountChars;    // unused
  DWORD dwYCountChars;    // unused
  DWORD dwFillAttribute;  // unused
  DWORD dwFlags;          // STARTF_USESHOWWINDOW: wShowWindow is the program's nShow
  WORD wShowWindow;       // SW_* value handed to the program
  WORD cbReserved2;       // unused
  LPBYTE lpReserved2;     // unused
  HANDLE hStdInput;       // unused
  HANDLE hStdOutput;      // unused
  HANDLE hStdError;       // unused
} STARTUPINFOW, *LPSTARTUPINFOW;
typedef STARTUPINFOW STARTUPINFO;
typedef LPSTARTUPINFOW LPSTARTUPINFO;
#define STARTF_USESHOWWINDOW 0x00000001

// ---- Threads ------------------------------------------------------------------------------------

// Starts lpStartAddress(lpParameter) on a new emulated thread of the calling process. With
// CREATE_SUSPENDED the thread waits (suspend count 1) until ResumeThread. *lpThreadId (may be
// NULL) receives the thread identifier. The handle is the caller's to close; the thread runs on
// after it is closed. Returns NULL on failure.
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpsa, DWORD dwStackSize,
                           LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                           DWORD dwCreationFlags, LPDWORD lpThreadId);
// Lowers the suspend count by one; the thread runs again when it reaches 0. Returns the previous
// count (0 for a running thread, which is left unchanged) or 0xFFFFFFFF for a bad handle.
DWORD WINAPI ResumeThread(HANDLE hThread);
// Raises the suspend count; returns the previous count. A thread that suspends itself (its own
// handle or GetCurrentThread()) blocks here until resumed. FIXME: another thread is stopped only
// when it next enters the emulator (a wait, a message call), not at once.
DWORD WINAPI SuspendThread(HANDLE hThread);
// Ends the calling emulated thread with the exit code; never returns. Its windows are destroyed.
void WINAPI ExitThread(DWORD dwExitCode);
BOOL WINAPI SetThreadPriority(HANDLE hThread, int nPriority);
int WINAPI GetThreadPriority(HANDLE hThread);
// STILL_ACTIVE while the thread runs.
BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
DWORD WINAPI GetCurrentThreadId(void);
// A pseudo handle meaning "the calling thread"; need not be closed.
HANDLE WINAPI GetCurrentThread(void);

// ---- Events and waits ---------------------------------------------------------------------------

// A new event (auto-reset unless bManualReset). Events with the same non-NULL name are one object;
// then GetLastError() is ERROR_ALREADY_EXISTS. Close with CloseHandle.
HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpsa, BOOL bManualReset, BOOL bInitialState,
                           LPCWSTR lpName);
// EVENT_SET, EVENT_RESET or EVENT_PULSE (releases the current waiters, then resets).
BOOL WINAPI EventModify(HANDLE hEvent, DWORD func);
BOOL WINAPI SetEvent(HANDLE hEvent);
BOOL WINAPI ResetEvent(HANDLE hEvent);
BOOL WINAPI PulseEvent(HANDLE hEvent);
// Waits for an event, a thread or a process (signalled when it has ended). dwMilliseconds is
// emulator time (INFINITE: no limit). WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// bWaitAll must be FALSE (as on Windows CE). WAIT_OBJECT_0 + index of the signalled object.
DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                    DWORD dwMilliseconds);
// Closes any kernel handle (thread, process, event, file, search, mapping).
BOOL WINAPI CloseHandle(HANDLE hObject);

// ---- Processes and modules ----------------------------------------------------------------------

// Starts the program at the device path lpApplicationName (found in the device's program table,
// case-insensitive; a bare name is looked for in \Windows\ and then in \; ".exe" is added when
// the name has no extension). lpCommandLine holds the arguments only (Windows CE form); when
// lpApplicationName is NULL its first word names the program. dwCreationFlags may hold
// CREATE_SUSPENDED. The other parameters are ignored. Returns FALSE with ERROR_FILE_NOT_FOUND
// when no program has that path.
BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                           LPSECURITY_ATTRIBUTES lpProcessAttributes,
                           LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                           DWORD dwCreationFlags, LPVOID lpEnvironment,
                           LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation);
// Ends every thread of the process (each at its next call into the emulator) with uExitCode.
BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode);
// STILL_ACTIVE while the process runs.
BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
DWORD WINAPI GetCurrentProcessId(void);
// A pseudo handle meaning "the calling process"; need not be closed.
HANDLE WINAPI GetCurrentProcess(void);
// The process that owns the calling thread, as a process handle (its identifier).
HANDLE WINAPI GetOwnerProcess(void);
// One address space: returns lpv unchanged.
LPVOID WINAPI MapPtrToProcess(LPVOID lpv, HANDLE hProc);
// The device path of a program: hModule NULL = the calling process; a module or instance handle,
// a process handle or a process identifier = that process. Copies at most nSize - 1 characters
// and the terminator; returns the number of characters copied (without the terminator), nSize
// when the path was cut (ERROR_INSUFFICIENT_BUFFER), 0 on failure.
DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
// NULL: the calling process's instance handle; otherwise the instance of the running program
// whose file name (or full path) is lpModuleName, or NULL.
HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName);

// ---- Interlocked operations ---------------------------------------------------------------------

// Atomic on every thread of the device (all processes share one address space). Each returns
// the new value.
inline LONG InterlockedIncrement(LONG volatile* lpAddend) { return __atomic_add_fetch(lpAddend, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(LONG volatile* lpAddend) { return __atomic_sub_fetch(lpAddend, 1, __ATOMIC_SEQ_CST); }

// ---- Time ---------------------------------------------------------------------------------------

// Pauses the calling thread for dwMilliseconds of emulator time. When the time scale is below 1,
// the other emulated threads first settle (process what is queued for them, bounded by
// dwMilliseconds of real time, at most 2 s), and again when the pause ends, so that threads whose
// pauses ended earlier have run. Sleep(0) only yields.
void WINAPI Sleep(DWORD dwMilliseconds);
// Milliseconds of emulator time since the device booted.
DWORD WINAPI GetTickCount(void);

#endif
