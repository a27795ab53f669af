// Emulator-internal: the window and thread core as the other emulator families (dialogs, menus,
// controls, message boxes, the simulated user) use it. Not part of the device API.
//
// Contract for the other families (the first section):
// - Built-in window classes ("#32770", "Edit", ...) are registered at every boot by a boot hook:
//   from a static initializer call CoreAddBootHook (fn); fn then calls CoreRegisterSystemClass.
//   The library is linked whole (platform/CMakeLists.txt), so such initializers always run.
// - Per-window state of a control belongs in its cbWndExtra bytes (Get/SetWindowLongPtrW) and is
//   freed on WM_NCDESTROY.
// - To act on another thread's window, send it a message or use CoreRunOnWindowThread.
// - None of these functions may be called with a lock of your own held that a window procedure
//   could also take.
#ifndef PLATFORM_INTERNAL_CORE_H
#define PLATFORM_INTERNAL_CORE_H

#include <string>

#include "wince.h"
#include "device.h"

// ---- Hooks -------------------------------------------------------------------------------------
// Each boot hook runs at every DeviceBoot, after the core is up and before any program starts, on
// the booting thread. Each shutdown hook runs at every DeviceShutdown after all emulated threads
// have ended and before the core's objects are freed. Each thread-exit hook runs on an emulated
// thread that ends, after its windows were destroyed. Call from static initializers; false when
// the (small, fixed) table is full.
bool CoreAddBootHook(void (*pfn)(void));
bool CoreAddShutdownHook(void (*pfn)(void));
bool CoreAddThreadExitHook(void (*pfn)(void));

// Registers a class visible to every process (hInstance of the record is ignored). Only while the
// device runs; the class lives until shutdown. 0 when the name is taken.
ATOM CoreRegisterSystemClass(const WNDCLASSW* pClass);

// ---- Windows -----------------------------------------------------------------------------------
// A copy of what the core knows of a window (see DeviceWindowInfo); false when hwnd is not a
// window.
bool CoreGetWindowInfo(HWND hwnd, DeviceWindowInfo* pInfo);
// The thread that owns the window (0 when it is not a window).
DWORD CoreWindowThreadId(HWND hwnd);
// True when hwnd is a window of the calling thread.
bool CoreIsOwnWindow(HWND hwnd);
// Runs pfn (pContext) on the thread of hwnd and returns its result: directly when that is the
// calling thread, otherwise as a sent message (the caller waits, answering its own sent messages).
// 0 without calling pfn when hwnd is not a window or its thread ends first.
LRESULT CoreRunOnWindowThread(HWND hwnd, LRESULT (*pfn)(void* pContext), void* pContext);
// The menu handle of a top-level window (the hMenu of CreateWindowExW), or NULL.
HMENU CoreGetWindowMenu(HWND hwnd);
void CoreSetWindowMenu(HWND hwnd, HMENU hMenu);
// The window text as DefWindowProcW keeps it (no message is sent).
std::u16string CoreGetWindowText(HWND hwnd);
// Screen size of the device.
enum { CORE_SCREEN_CX = 640, CORE_SCREEN_CY = 240, CORE_TASKBAR_CY = 26 };

// ---- Processes ---------------------------------------------------------------------------------
// The device path of the calling thread's program (empty when the device is not booted).
std::u16string CoreCurrentProgramPath(void);
// The device path of the program of a module/instance handle, process handle or identifier
// (NULL: the calling process); false when there is none.
bool CoreModulePath(HMODULE hModule, std::u16string* pPath);

// ---- Clock -------------------------------------------------------------------------------------
// Emulator time in milliseconds since boot.
double CoreNowMs(void);

// ---- The simulated user ------------------------------------------------------------------------
// The stylus position in screen coordinates (device/user.cpp): the pt of the messages a thread
// takes.
POINT CoreCursorPos(void);

// ---- Text helpers ------------------------------------------------------------------------------
// Compares two UTF-16 strings without regard to case (ASCII and Latin-1 letters).
int CoreStrICmp(const WCHAR* a, const WCHAR* b);
std::u16string CoreStr(const WCHAR* psz);   // "" for NULL

#ifdef PLATFORM_CORE_PRIVATE
// ================================================================================================
// Core-private: the records of the window and thread core. Only the core's own files define
// PLATFORM_CORE_PRIVATE. Everything below is guarded by g_core.lock unless a field says otherwise.
// ================================================================================================
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

struct ThreadRec;
struct ProcRec;
struct WndRec;

// Thrown by ExitThread and by the waits of a thread whose process ends; caught at the bottom of
// every emulated thread. Never seen by device code that does not catch everything.
struct CoreThreadExit { DWORD dwCode; };

enum SentKind { SENT_SEND = 1, SENT_NOTIFY = 2, SENT_CALL = 3, SENT_CALL_ASYNC = 4 };

// A message sent to another thread (or a call to run there), queued until that thread takes it.
struct SentMsg {
  int nKind;                    // SentKind
  HWND hwnd;                    // target window (SENT_SEND, SENT_NOTIFY)
  UINT uMsg;                    // message
  WPARAM wParam;                // first parameter
  LPARAM lParam;                // second parameter
  LRESULT (*pfnCall)(void*);    // SENT_CALL*: the function to run
  void* pContext;               // its argument
  ThreadRec* pSender;           // waiting thread; NULL when nobody waits
  LRESULT lResult;              // the answer
  bool fDone;                   // answered (or abandoned by the target)
  bool fUnanswered;             // abandoned: the target ended before it took the message
  int nRefs;                    // sender + queue/target references
};

struct Timer {
  HWND hwnd;                    // window, or NULL for a thread timer
  UINT_PTR id;                  // identifier
  double dPeriodMs;             // period (emulator ms)
  double dDueMs;                // next time it is due (emulator ms)
  TIMERPROC pfn;                // callback or NULL
};

enum BlockKind {
  BLOCK_RUNNING = 0, BLOCK_GETMSG, BLOCK_SENDWAIT, BLOCK_OBJWAIT, BLOCK_SLEEP, BLOCK_SUSPENDED,
  BLOCK_SETTLING
};

struct KWaiter;

struct ThreadRec {
  DWORD dwId;                   // thread identifier
  ProcRec* pProc;               // owning process
  bool fAdopted;                // a host thread that called in (not made by CreateThread)
  bool fStarted;                // the entry point has been called
  bool fEnded;                  // the thread has finished
  bool fTerminate;              // its process is ending: leave at the next wait
  bool fCleanup;                // past its entry point: waits no longer throw
  DWORD dwExitCode;             // exit code once ended
  int nSuspend;                 // suspend count
  int nPriority;                // THREAD_PRIORITY_*
  struct KObject* pObj;         // its waitable object (owns the record's lifetime)
  LPTHREAD_START_ROUTINE pfnStart; // entry point
  LPVOID pParam;                // its argument
  std::thread host;             // the host thread (not for adopted threads)
  std::condition_variable cv;   // every wait of this thread waits here
  int nBlock;                   // BlockKind of the current wait
  double dWakeMs;               // deadline of a timed wait (emulator ms), or -1
  SentMsg* pSendWait;           // the message this thread waits on (BLOCK_SENDWAIT)
  KWaiter* pObjWait;            // the object wait (BLOCK_OBJWAIT)
  std::deque<SentMsg*> sent;    // messages sent to this thread, oldest first
  std::deque<MSG> posted;       // posted messages, oldest first
  std::vector<Timer> timers;    // timers of this thread's windows and the thread
  HWND hwndFilter;              // GetMessageW's window filter while it waits
  UINT uFilterLo;               // its first message number (0, 0: all)
  UINT uFilterHi;               // its last message number
  bool fQuit;                   // PostQuitMessage was called
  int nQuitCode;                // its exit code
  HWND hwndActive;              // active window of this thread
  HWND hwndFocus;               // focus window of this thread
  HWND hwndFocusSaved;          // focus window when the thread lost the foreground
  HWND hwndCapture;             // capture window
  const MSG* pCurMsg;           // unused
  DWORD dwMsgPos;               // GetMessagePos of the last message taken
  DWORD dwMsgTime;              // GetMessageTime of the last message taken
  double dQueueLookMs = CoreNowMs(); // when it last looked for sent messages (emulator ms); a
                                     // thread that stops looking for 5 s counts as hung
};

struct ProcRec {
  DWORD dwId;                   // process identifier (also accepted as a process handle)
  std::u16string path;          // device path of the program
  std::u16string cmdLine;       // arguments, kept writable for WinMain
  DeviceProgramMain pfnMain;    // entry point (NULL for the host process)
  ThreadRec* pMain;             // main thread
  int nThreads;                 // threads that have not ended
  bool fEnded;                  // every thread has ended
  DWORD dwExitCode;             // exit code once ended
  struct KObject* pObj;         // its waitable object (owns the record's lifetime)
  WORD wShow;                   // nShow for WinMain
  double dPausedMs = 0;         // device time its threads asked to spend in Sleep
};

struct ClassRec {
  WNDCLASSW wc;                 // the registration (strings point into the fields below)
  std::u16string name;          // class name
  std::u16string menuName;      // menu name, when it is a string
  ATOM atom;                    // atom
  DWORD dwProcessId;            // registering process; 0 for a system class
  int nWindows;                 // live windows of this class
  std::vector<unsigned char> extra; // cbClsExtra bytes
  HICON hIconSm;                // GCL_HICONSM
};

struct WndRec {
  HWND hwnd;                    // handle
  ClassRec* pClass;             // class
  ThreadRec* pThread;           // owning thread
  HINSTANCE hInstance;          // instance given at creation
  WNDPROC pfnProc;              // window procedure
  DWORD dwStyle;                // WS_*
  DWORD dwExStyle;              // WS_EX_*
  LONG_PTR id;                  // child identifier, or the menu of a top-level window
  LONG_PTR userData;            // GWLP_USERDATA
  WndRec* pParent;              // parent; the desktop record for top-level windows
  WndRec* pOwner;               // owner of a top-level window
  WndRec* pFirstChild;          // topmost child
  WndRec* pLastChild;           // bottom child
  WndRec* pNext;                // sibling below
  WndRec* pPrev;                // sibling above
  RECT rc;                      // position in the parent's client coordinates (screen for top-level)
  std::u16string text;          // window text
  std::vector<unsigned char> extra; // cbWndExtra bytes
  HICON hIconBig;               // WM_SETICON ICON_BIG
  HICON hIconSmall;             // WM_SETICON ICON_SMALL
  bool fDestroying;             // DestroyWindow has begun
};

// An object a thread can wait on.
struct KObject {
  int nKind;                    // HANDLE_KIND_EVENT, _THREAD or _PROCESS
  bool fManual;                 // events: manual reset
  bool fSignalled;              // events: state
  std::u16string name;          // events: name, or empty
  int nRefs;                    // open handles + waits in progress + thread records (process)
  uintptr_t serial;             // value stored in the handle table (never reused)
  ThreadRec* pThread;           // _THREAD: the thread
  ProcRec* pProc;               // _PROCESS: the process
  std::vector<std::pair<KWaiter*, int>> waiters; // waiting threads (and their index), oldest first
};

struct KWaiter {
  ThreadRec* pThread;           // the waiting thread
  int nReleasedBy;              // index of the object that released it, or -1
};

// The core's global state.
struct CoreState {
  std::mutex lock;              // guards everything in the core
  bool fBooted;                 // a device runs
  unsigned nBootGen;            // counts boots (stale thread-local pointers are detected)
  std::vector<ThreadRec*> threads; // every thread record not yet freed
  std::vector<ThreadRec*> retired; // records of ended threads, freed at shutdown
  std::vector<ProcRec*> procs;  // every process record not yet freed
  ProcRec* pHostProc;           // the process of adopted threads
  DWORD dwNextThreadId;         // next thread identifier
  DWORD dwNextProcessId;        // next process identifier
  std::vector<WndRec*> wnds;    // window table by index (NULL = free)
  std::vector<uint16_t> wndGen; // generation of each index
  WndRec* pDesktop;             // root of the top-level windows
  HWND hwndForeground;          // the foreground window
  std::vector<ClassRec*> classes; // registered classes
  ATOM nextAtom;                // next class atom
  std::condition_variable settleCv; // notified when a thread blocks, for settling threads
  int nSettlers;                // threads waiting in settle
  std::vector<std::thread> finished; // host threads that ended, not yet joined
  int nLiveHost;                // emulated host threads not yet finished
  std::condition_variable liveCv; // notified when nLiveHost drops
};

extern CoreState g_core;

typedef std::unique_lock<std::mutex> CoreLockT;

// Thread records. CoreSelf gives the calling thread's record (adopting a host thread), NULL when
// no device runs. The _L functions need g_core.lock.
ThreadRec* CoreSelf(void);
ThreadRec* CoreSelfNoLock(void);          // the calling thread's record if it has one; never locks
ThreadRec* CoreFindThread_L(DWORD dwId);
ProcRec* CoreFindProc_L(DWORD dwId);

// Threads (thread.cpp). CoreNewThread_L makes the record of a new thread of p (fAdopted: a host
// thread that called in); CoreStartHostThread_L starts its host thread. CoreFreeThread_L is called
// from CoreObjMaybeFree_L when the thread has ended and nothing refers to it. CoreAdoptAs_L adopts
// the calling thread as p's main thread (the booting thread); CoreForgetSelf drops the calling
// thread's record pointer (shutdown). CoreJoinFinished joins the host threads that have ended
// (not the caller's own).
ThreadRec* CoreNewThread_L(ProcRec* p, bool fAdopted);
void CoreStartHostThread_L(ThreadRec* t);
void CoreFreeThread_L(ThreadRec* t);
void CoreAdoptAs_L(ProcRec* p);
void CoreForgetSelf(void);
void CoreJoinFinished(void);

// Processes (process.cpp). CoreNewProc_L makes the record of a process of the program at path;
// CoreFreeProc_L is called from CoreObjMaybeFree_L when nothing refers to it any more.
// CoreProcessThreadEnded_L is called on an ending thread, after its windows are gone.
// CoreEndHostProcess_L ends the process of the adopted threads (shutdown). CoreRunProgramMain
// calls the program's WinMain on its main thread and returns its exit code.
ProcRec* CoreNewProc_L(const std::u16string& path, DeviceProgramMain pfnMain);
void CoreFreeProc_L(ProcRec* p);
void CoreProcessThreadEnded_L(ThreadRec* t);
void CoreEndHostProcess_L(void);
int CoreRunProgramMain(ThreadRec* t);

// The program table (device/program_table.cpp). CoreProgramTableSet replaces the table (a copy
// is kept). CoreFindProgram finds the program a name stands for: the full path; a name without a
// folder in \Windows\ and then in \; ".exe" added when the name has no extension. False when
// none matches.
void CoreProgramTableSet(const DeviceProgram* pPrograms, int cPrograms);
bool CoreFindProgram(LPCWSTR pszName, std::u16string* pPath, DeviceProgramMain* ppfn);

// Classes (class.cpp). CoreFindClass_L finds a class by name or atom: the process's own class
// first, then a system class; NULL when none. CoreUnregisterProcessClasses_L removes the classes
// of an ended process that no window uses any more. CoreClassesReset_L frees every class
// (shutdown).
ClassRec* CoreFindClass_L(LPCWSTR name, DWORD dwProcessId);
void CoreUnregisterProcessClasses_L(DWORD dwProcessId);
void CoreClassesReset_L(void);

// Waiting. CoreBlock_L waits on t->cv until notified or the deadline (emulator ms, <0: none);
// it records the kind of wait for settling. CoreCheckExit_L throws CoreThreadExit when the
// thread must end (and blocks while another thread has suspended it).
void CoreBlock_L(ThreadRec* t, CoreLockT& lk, int nBlock, double dDeadlineMs);
void CoreCheckExit_L(ThreadRec* t, CoreLockT& lk);
void CoreWake_L(ThreadRec* t);
bool CoreThreadIdle_L(ThreadRec* t);
bool CoreSettle(ThreadRec* self, double dMaxRealMs);

// Clock.
double CoreNowMs_L(void);
void CoreClockReset(double dScale);
double CoreScale_L(void);
bool CoreClockVirtual_L(void);            // the time scale is below 1 (virtual clock)
void CoreClockJump_L(double dEmuMs);      // moves the virtual clock forward to dEmuMs
void CoreMaybeJump_L(void);               // jumps when every emulated thread waits (thread.cpp)
std::chrono::steady_clock::time_point CoreRealDeadline_L(double dDeadlineMs);

// Windows.
WndRec* CoreWnd_L(HWND hwnd);              // NULL unless a live window (the desktop counts)
WndRec* CoreTopLevel_L(WndRec* w);         // the top-level ancestor (w itself when top-level)
bool CoreIsTopLevel_L(const WndRec* w);
void CoreDestroyThreadWindows(ThreadRec* t); // on t's own thread
void CoreFreeThreadWindowsSilently_L(ThreadRec* t); // frees t's windows without any message
// A procedure as GetWindowLongW (GWL_WNDPROC) may have given it (a 32-bit stand-in value) turned
// back into the procedure's address; other values unchanged.
WNDPROC CoreResolveProc(WNDPROC pfn);
void CoreWindowsReset_L(void);             // frees every window and class (shutdown)
void CoreWindowsInit_L(void);
RECT CoreScreenRect_L(const WndRec* w);
RECT CoreClientRectScreen_L(const WndRec* w);
void CoreBringToTop_L(WndRec* w);
// Sibling links and z-order: CoreUnlink_L takes w out of its parent's list; CoreLinkAfter_L puts
// it below after (NULL: at the head); CoreLinkTop_L at the top of its band (topmost windows stay
// above the others); CoreLinkBottom_L at the bottom.
void CoreUnlink_L(WndRec* w);
void CoreLinkAfter_L(WndRec* p, WndRec* w, WndRec* after);
void CoreLinkTop_L(WndRec* p, WndRec* w);
void CoreLinkBottom_L(WndRec* p, WndRec* w);
// Sends WM_MOVE and/or WM_SIZE with the client area's position and size (without the lock).
void CoreSendMoveSize(HWND h, bool fMove, bool fSize);

// Messages.
LRESULT CoreCallProc(WNDPROC pfn, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, int nKind,
                     bool fFromOtherThread);
bool CoreProcessOneSent_L(ThreadRec* t, CoreLockT& lk);
void CoreFailPending_L(ThreadRec* t);     // answers 0 to every message queued for t
bool CoreHasWork_L(ThreadRec* t);         // something queued (sent, posted, quit, due timer)
LRESULT CoreSendCall(ThreadRec* target, LRESULT (*pfn)(void*), void* ctx);
bool CorePostCallAsync_L(ThreadRec* target, LRESULT (*pfn)(void*), void* ctx, HWND hwnd,
                         WPARAM wp, LPARAM lp);
bool CorePost_L(ThreadRec* t, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Timers (timer.cpp).
double CoreNextTimerDue_L(ThreadRec* t);  // -1 when none
bool CoreTimerDue_L(ThreadRec* t, double now); // some timer of t is due at now (emulator ms)
// Takes the first due timer of t that match (msg, ctx) accepts as a WM_TIMER message into *pMsg;
// fRemove: the timer's next due time moves on. False when none is due.
bool CoreTakeTimer_L(ThreadRec* t, MSG* pMsg, bool (*match)(const MSG&, void*), void* ctx,
                     bool fRemove);
void CoreKillWindowTimers_L(WndRec* w);

// Activation and focus (focus.cpp).
// Makes the top-level window of hwnd the foreground window and brings it to the top now; the
// activation messages (WM_ACTIVATE, focus) are sent on the threads that own the old and the new
// window. Without the lock.
void CoreActivateTopLevel(HWND hwnd);
// w is hidden or goes away: the foreground, active, focus and capture windows inside it are
// dropped. Returns the top-level window to activate next (NULL: none); *phwndKillFocus is the
// calling thread's focus window that lost the focus (send it WM_KILLFOCUS after the lock).
HWND CoreWindowGone_L(WndRec* w, HWND* phwndKillFocus);
// The focus window the calling thread had when it lost the foreground, if it lies inside
// hwndActivated and is still a window of that thread not being destroyed; forgotten either way.
// NULL when none.
HWND CoreTakeSavedFocus(HWND hwndActivated);

// Keyboard state.
void CoreKeysReset(void);

// Kernel objects.
KObject* CoreObjNew_L(int nKind);
void CoreObjRelease_L(KObject* o);        // drops a reference; frees what is no longer needed
void CoreObjMaybeFree_L(KObject* o);
void CoreObjSignal_L(KObject* o);         // thread/process ended: releases every waiter
HANDLE CoreObjHandle_L(KObject* o);       // a new handle (adds a reference)
KObject* CoreObjFromHandle_L(HANDLE h);   // events, threads (also ids, pseudo), processes (also ids)
void CoreKernelResetAll_L(void);          // frees every object left (shutdown)

// Hook tables.
void CoreRunBootHooks(void);
void CoreRunShutdownHooks(void);
void CoreRunThreadExitHooks(void);

#endif  // PLATFORM_CORE_PRIVATE

#endif
