// Threads: records, adoption of host threads, CreateThread and the thread trampoline, suspend
// counts, the waits every blocking call goes through, and settling for scaled pauses.
#define PLATFORM_CORE_PRIVATE
#include "internal_core.h"
#include "internal_handle.h"

#include <algorithm>

CoreState g_core;

namespace {

thread_local ThreadRec* t_self = nullptr;  // the calling thread's record
thread_local unsigned t_gen = 0;           // the boot it belongs to

// Marks an adopted host thread as gone when it exits while the device runs.
struct AdoptGuard {
  ~AdoptGuard();
};
thread_local AdoptGuard t_adoptGuard;

typedef void (*HookFn)(void);
const int kMaxHooks = 32;
HookFn s_bootHooks[kMaxHooks];
int s_nBootHooks = 0;
HookFn s_shutdownHooks[kMaxHooks];
int s_nShutdownHooks = 0;
HookFn s_exitHooks[kMaxHooks];
int s_nExitHooks = 0;

bool AddHook(HookFn* table, int* pn, HookFn fn) {
  if (*pn >= kMaxHooks || !fn) return false;
  table[(*pn)++] = fn;
  return true;
}

}  // namespace

bool CoreAddBootHook(void (*pfn)(void)) { return AddHook(s_bootHooks, &s_nBootHooks, pfn); }
bool CoreAddShutdownHook(void (*pfn)(void)) {
  return AddHook(s_shutdownHooks, &s_nShutdownHooks, pfn);
}
bool CoreAddThreadExitHook(void (*pfn)(void)) { return AddHook(s_exitHooks, &s_nExitHooks, pfn); }
void CoreRunBootHooks(void) { for (int i = 0; i < s_nBootHooks; ++i) s_bootHooks[i](); }
void CoreRunShutdownHooks(void) { for (int i = 0; i < s_nShutdownHooks; ++i) s_shutdownHooks[i](); }
void CoreRunThreadExitHooks(void) { for (int i = 0; i < s_nExitHooks; ++i) s_exitHooks[i](); }

// ---- Records -------------------------------------------------------------------------------

static ThreadRec* NewThread_L(ProcRec* p, bool fAdopted) {
  ThreadRec* t = new ThreadRec();
  t->dwId = g_core.dwNextThreadId;
  g_core.dwNextThreadId += 0x10;
  t->pProc = p;
  t->fAdopted = fAdopted;
  t->nPriority = THREAD_PRIORITY_NORMAL;
  t->dWakeMs = -1;
  t->pObj = CoreObjNew_L(HANDLE_KIND_THREAD);
  t->pObj->pThread = t;
  p->pObj->nRefs++;  // the process record lives as long as its thread records
  p->nThreads++;
  g_core.threads.push_back(t);
  return t;
}

ThreadRec* CoreNewThread_L(ProcRec* p, bool fAdopted) { return NewThread_L(p, fAdopted); }

ThreadRec* CoreFindThread_L(DWORD dwId) {
  for (ThreadRec* t : g_core.threads)
    if (t->dwId == dwId) return t;
  return nullptr;
}

// Called from CoreObjMaybeFree_L when the thread has ended and nothing refers to it.
void CoreFreeThread_L(ThreadRec* t) {
  auto it = std::find(g_core.threads.begin(), g_core.threads.end(), t);
  if (it != g_core.threads.end()) g_core.threads.erase(it);
  if (t->host.joinable()) g_core.finished.push_back(std::move(t->host));
  ProcRec* p = t->pProc;
  t->pProc = nullptr;
  // Kept until shutdown: a thread that answered a message may still be waking it.
  g_core.retired.push_back(t);
  if (p) CoreObjRelease_L(p->pObj);
}

ThreadRec* CoreSelfNoLock(void) {
  return (t_self && t_gen == g_core.nBootGen) ? t_self : nullptr;
}

ThreadRec* CoreSelf(void) {
  if (t_self && t_gen == g_core.nBootGen) return t_self;
  CoreLockT lk(g_core.lock);
  if (!g_core.fBooted || !g_core.pHostProc) return nullptr;
  (void)&t_adoptGuard;  // constructs the guard, so that its destructor runs at thread exit
  ThreadRec* t = NewThread_L(g_core.pHostProc, true);
  t->fStarted = true;
  t_self = t;
  t_gen = g_core.nBootGen;
  return t;
}

// Adopts the calling thread as the given process's main thread (the booting thread).
void CoreAdoptAs_L(ProcRec* p) {
  (void)&t_adoptGuard;
  ThreadRec* t = NewThread_L(p, true);
  t->fStarted = true;
  p->pMain = t;
  t_self = t;
  t_gen = g_core.nBootGen;
}

void CoreForgetSelf(void) { t_self = nullptr; }

// Ends an adopted thread's record: its windows go without messages (its host thread is gone).
static void CoreEndAdopted_L(ThreadRec* t) {
  CoreFreeThreadWindowsSilently_L(t);
  t->fCleanup = true;
  CoreProcessThreadEnded_L(t);
}

AdoptGuard::~AdoptGuard() {
  if (!t_self || t_gen != g_core.nBootGen) return;
  CoreLockT lk(g_core.lock);
  if (!g_core.fBooted || t_gen != g_core.nBootGen) return;
  ThreadRec* t = t_self;
  t_self = nullptr;
  if (t == g_core.pHostProc->pMain) return;  // the booting thread is ended by DeviceShutdown
  CoreEndAdopted_L(t);
}

// ---- Waiting -------------------------------------------------------------------------------

void CoreWake_L(ThreadRec* t) { t->cv.notify_one(); }

// With the virtual clock: when every thread waits and none settles, the clock jumps to the
// earliest deadline of their waits (pauses, time-outs, timers) and they all look again.
void CoreMaybeJump_L(void) {
  if (!CoreClockVirtual_L()) return;
  double due = -1;
  for (ThreadRec* t : g_core.threads) {
    if (t->fEnded) continue;
    if (t->nBlock == BLOCK_RUNNING || t->nBlock == BLOCK_SETTLING || !CoreThreadIdle_L(t)) return;
    double d = t->dWakeMs;
    if (t->nBlock == BLOCK_GETMSG) {
      double td = CoreNextTimerDue_L(t);
      if (td >= 0 && (d < 0 || td < d)) d = td;
    }
    if (d >= 0 && (due < 0 || d < due)) due = d;
  }
  if (due < 0 || due <= CoreNowMs_L()) return;
  CoreClockJump_L(due);
  for (ThreadRec* t : g_core.threads) CoreWake_L(t);
}

void CoreBlock_L(ThreadRec* t, CoreLockT& lk, int nBlock, double dDeadlineMs) {
  t->nBlock = nBlock;
  t->dWakeMs = dDeadlineMs;
  if (g_core.nSettlers) g_core.settleCv.notify_all();
  CoreMaybeJump_L();
  if (dDeadlineMs < 0)
    t->cv.wait(lk);
  else
    t->cv.wait_until(lk, CoreRealDeadline_L(dDeadlineMs));
  t->nBlock = BLOCK_RUNNING;
  t->dWakeMs = -1;
}

void CoreCheckExit_L(ThreadRec* t, CoreLockT& lk) {
  for (;;) {
    if (t->fTerminate && !t->fCleanup && !t->fAdopted) throw CoreThreadExit{t->dwExitCode};
    if (t->nSuspend <= 0 || t->fTerminate) return;
    CoreBlock_L(t, lk, BLOCK_SUSPENDED, -1);
  }
}

bool CoreThreadIdle_L(ThreadRec* t) {
  if (t->fEnded) return true;
  if (t->fTerminate && !t->fCleanup && !t->fAdopted) return false;
  double now = CoreNowMs_L();
  switch (t->nBlock) {
    case BLOCK_RUNNING: return t->fAdopted;
    case BLOCK_SETTLING: return true;
    case BLOCK_SUSPENDED: return t->nSuspend > 0;
    case BLOCK_SLEEP: return now < t->dWakeMs;
    case BLOCK_GETMSG: return !CoreHasWork_L(t);
    case BLOCK_SENDWAIT:
      return t->pSendWait && !t->pSendWait->fDone && t->sent.empty() &&
             (t->dWakeMs < 0 || now < t->dWakeMs);
    case BLOCK_OBJWAIT:
      return t->pObjWait && t->pObjWait->nReleasedBy < 0 && (t->dWakeMs < 0 || now < t->dWakeMs);
  }
  return false;
}

bool CoreSettle(ThreadRec* self, double dMaxRealMs) {
  typedef std::chrono::steady_clock Clock;
  Clock::time_point end = Clock::now() + std::chrono::microseconds((long long)(dMaxRealMs * 1000));
  CoreLockT lk(g_core.lock);
  if (!g_core.fBooted) return true;
  g_core.nSettlers++;
  int nPrev = self ? self->nBlock : BLOCK_RUNNING;
  if (self) self->nBlock = BLOCK_SETTLING;
  bool fIdle = false;
  for (;;) {
    fIdle = true;
    for (ThreadRec* t : g_core.threads)
      if (t != self && !CoreThreadIdle_L(t)) { fIdle = false; break; }
    if (fIdle) break;
    Clock::time_point now = Clock::now();
    if (now >= end) break;
    Clock::time_point next = now + std::chrono::milliseconds(1);
    g_core.settleCv.wait_until(lk, next < end ? next : end);
  }
  if (self) self->nBlock = nPrev;
  g_core.nSettlers--;
  return fIdle;
}

bool DeviceSettle(DWORD dwMaxRealMs) {
  ThreadRec* self = CoreSelf();
  return CoreSettle(self, (double)dwMaxRealMs);
}

// ---- The thread trampoline -------------------------------------------------------------------

static void ThreadMain(ThreadRec* t, unsigned gen) {
  t_self = t;
  t_gen = gen;
  DWORD dwCode = 0;
  bool fMainReturned = false;
  bool fRun = false;
  try {
    CoreLockT lk(g_core.lock);
    while (t->nSuspend > 0 && !t->fTerminate) CoreBlock_L(t, lk, BLOCK_SUSPENDED, -1);
    fRun = !t->fTerminate;
    t->fStarted = true;
  } catch (CoreThreadExit& e) {
    dwCode = e.dwCode;
  }
  if (fRun) {
    bool fMain = t->pProc->pMain == t && t->pProc->pfnMain;
    try {
      if (fMain) {
        dwCode = (DWORD)CoreRunProgramMain(t);
        fMainReturned = true;
      } else {
        dwCode = t->pfnStart(t->pParam);
      }
    } catch (CoreThreadExit& e) {
      dwCode = e.dwCode;
    }
  }
  {
    CoreLockT lk(g_core.lock);
    t->fCleanup = true;
    if (!t->fTerminate) t->dwExitCode = dwCode;
    if (fMainReturned) {
      // Returning from WinMain ends the process: its other threads leave at their next wait.
      for (ThreadRec* o : g_core.threads)
        if (o->pProc == t->pProc && o != t && !o->fEnded) {
          o->fTerminate = true;
          o->dwExitCode = dwCode;
          CoreWake_L(o);
        }
      t->pProc->dwExitCode = dwCode;
    }
  }
  try {
    CoreDestroyThreadWindows(t);
    CoreRunThreadExitHooks();
  } catch (CoreThreadExit&) {
  }
  CoreLockT lk(g_core.lock);
  CoreProcessThreadEnded_L(t);
  g_core.nLiveHost--;
  g_core.liveCv.notify_all();
  t_self = nullptr;
}

// Starts the host thread of an emulated thread record.
void CoreStartHostThread_L(ThreadRec* t) {
  g_core.nLiveHost++;
  t->host = std::thread(ThreadMain, t, g_core.nBootGen);
}

// Joins host threads that have ended (not the caller's own).
void CoreJoinFinished(void) {
  std::vector<std::thread> done;
  {
    CoreLockT lk(g_core.lock);
    done.swap(g_core.finished);
  }
  for (std::thread& th : done) {
    if (th.get_id() == std::this_thread::get_id())
      th.detach();
    else if (th.joinable())
      th.join();
  }
}

// ---- API -------------------------------------------------------------------------------------

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, DWORD, LPTHREAD_START_ROUTINE lpStartAddress,
                           LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId) {
  ThreadRec* self = CoreSelf();
  if (!self || !lpStartAddress) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  CoreJoinFinished();
  CoreLockT lk(g_core.lock);
  ThreadRec* t = NewThread_L(self->pProc, false);
  t->pfnStart = lpStartAddress;
  t->pParam = lpParameter;
  t->nSuspend = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
  HANDLE h = CoreObjHandle_L(t->pObj);
  if (lpThreadId) *lpThreadId = t->dwId;
  CoreStartHostThread_L(t);
  return h;
}

static ThreadRec* ThreadFromHandle_L(HANDLE h) {
  KObject* o = CoreObjFromHandle_L(h);
  if (!o || o->nKind != HANDLE_KIND_THREAD) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return o->pThread;
}

DWORD WINAPI ResumeThread(HANDLE hThread) {
  if (!CoreSelf()) return 0xFFFFFFFFu;
  CoreLockT lk(g_core.lock);
  ThreadRec* t = ThreadFromHandle_L(hThread);
  if (!t) return 0xFFFFFFFFu;
  int nPrev = t->nSuspend;
  if (nPrev > 0 && --t->nSuspend == 0) CoreWake_L(t);
  return (DWORD)nPrev;
}

DWORD WINAPI SuspendThread(HANDLE hThread) {
  ThreadRec* self = CoreSelf();
  if (!self) return 0xFFFFFFFFu;
  CoreLockT lk(g_core.lock);
  ThreadRec* t = ThreadFromHandle_L(hThread);
  if (!t || t->fEnded) return 0xFFFFFFFFu;
  int nPrev = t->nSuspend++;
  if (t == self) {
    while (t->nSuspend > 0) {
      if (t->fTerminate && !t->fCleanup && !t->fAdopted) {
        t->nSuspend = 0;
        throw CoreThreadExit{t->dwExitCode};
      }
      if (t->fTerminate) {
        t->nSuspend = 0;
        break;
      }
      CoreBlock_L(t, lk, BLOCK_SUSPENDED, -1);
    }
  }
  return (DWORD)nPrev;
}

void WINAPI ExitThread(DWORD dwExitCode) { throw CoreThreadExit{dwExitCode}; }

BOOL WINAPI SetThreadPriority(HANDLE hThread, int nPriority) {
  if (!CoreSelf()) return FALSE;
  if (nPriority < THREAD_PRIORITY_TIME_CRITICAL || nPriority > THREAD_PRIORITY_IDLE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  CoreLockT lk(g_core.lock);
  ThreadRec* t = ThreadFromHandle_L(hThread);
  if (!t) return FALSE;
  t->nPriority = nPriority;  // FIXME: priorities are kept, not scheduled
  return TRUE;
}

int WINAPI GetThreadPriority(HANDLE hThread) {
  if (!CoreSelf()) return THREAD_PRIORITY_ERROR_RETURN;
  CoreLockT lk(g_core.lock);
  ThreadRec* t = ThreadFromHandle_L(hThread);
  return t ? t->nPriority : THREAD_PRIORITY_ERROR_RETURN;
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  if (!CoreSelf() || !lpExitCode) return FALSE;
  CoreLockT lk(g_core.lock);
  ThreadRec* t = ThreadFromHandle_L(hThread);
  if (!t) return FALSE;
  *lpExitCode = t->fEnded ? t->dwExitCode : STILL_ACTIVE;
  return TRUE;
}

DWORD WINAPI GetCurrentThreadId(void) {
  ThreadRec* t = CoreSelf();
  return t ? t->dwId : 0;
}

HANDLE WINAPI GetCurrentThread(void) { return (HANDLE)(LONG_PTR)-2; }
