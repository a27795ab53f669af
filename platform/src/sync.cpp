// Kernel objects that threads wait on (events, threads, processes), their handles, the waits,
// and CloseHandle for every kind of handle.
#define PLATFORM_CORE_PRIVATE
#include "internal_core.h"
#include "internal_handle.h"

#include <algorithm>
#include <unordered_map>

namespace {

std::unordered_map<uintptr_t, KObject*> s_objects;  // live objects by serial
uintptr_t s_nextSerial = 1;                         // never reused within a run

void CloseObjectHandle(void* pSerial) {
  CoreLockT lk(g_core.lock);
  auto it = s_objects.find((uintptr_t)pSerial);
  if (it != s_objects.end()) CoreObjRelease_L(it->second);
}

bool IsSignalled(const KObject* o) {
  if (o->nKind == HANDLE_KIND_EVENT) return o->fSignalled;
  if (o->nKind == HANDLE_KIND_THREAD) return o->pThread->fEnded;
  return o->pProc->fEnded;
}

// Takes the signal of o for a wait that finds it signalled (auto-reset events reset).
void Consume(KObject* o) {
  if (o->nKind == HANDLE_KIND_EVENT && !o->fManual) o->fSignalled = false;
}

// Releases the oldest waiter not yet released by another object; false when there is none.
bool ReleaseOne(KObject* o) {
  while (!o->waiters.empty()) {
    std::pair<KWaiter*, int> w = o->waiters.front();
    o->waiters.erase(o->waiters.begin());
    if (w.first->nReleasedBy >= 0) continue;
    w.first->nReleasedBy = w.second;
    CoreWake_L(w.first->pThread);
    return true;
  }
  return false;
}

void ReleaseAll(KObject* o) {
  while (ReleaseOne(o)) {
  }
}

}  // namespace

KObject* CoreObjNew_L(int nKind) {
  KObject* o = new KObject();
  o->nKind = nKind;
  o->serial = s_nextSerial++;
  s_objects[o->serial] = o;
  return o;
}

void CoreObjMaybeFree_L(KObject* o) {
  if (o->nRefs > 0) return;
  if (o->nKind == HANDLE_KIND_THREAD) {
    if (!o->pThread->fEnded) return;
    CoreFreeThread_L(o->pThread);
  } else if (o->nKind == HANDLE_KIND_PROCESS) {
    if (!o->pProc->fEnded) return;
    CoreFreeProc_L(o->pProc);
  }
  s_objects.erase(o->serial);
  delete o;
}

void CoreObjRelease_L(KObject* o) {
  o->nRefs--;
  CoreObjMaybeFree_L(o);
}

void CoreObjSignal_L(KObject* o) { ReleaseAll(o); }

HANDLE CoreObjHandle_L(KObject* o) {
  o->nRefs++;
  return HandleCreate(o->nKind, (void*)o->serial, CloseObjectHandle);
}

KObject* CoreObjFromHandle_L(HANDLE h) {
  ThreadRec* self = CoreSelfNoLock();
  if (h == (HANDLE)(LONG_PTR)-2) return self ? self->pObj : nullptr;
  if (h == (HANDLE)(LONG_PTR)-1) return self ? self->pProc->pObj : nullptr;
  int nKind = HandleGetKind(h);
  if (nKind == HANDLE_KIND_EVENT || nKind == HANDLE_KIND_THREAD || nKind == HANDLE_KIND_PROCESS) {
    auto it = s_objects.find((uintptr_t)HandleObject(h, nKind));
    return it == s_objects.end() ? nullptr : it->second;
  }
  if (nKind != 0) return nullptr;
  // As on the device, a process or thread identifier serves as its handle.
  DWORD id = (DWORD)(uintptr_t)h;
  if ((uintptr_t)h != (uintptr_t)id) return nullptr;
  if (ProcRec* p = CoreFindProc_L(id)) return p->pObj;
  if (ThreadRec* t = CoreFindThread_L(id)) return t->pObj;
  return nullptr;
}

void CoreKernelResetAll_L(void) {
  for (auto& kv : s_objects) delete kv.second;
  s_objects.clear();
}

// ---- Events ----------------------------------------------------------------------------------

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState,
                           LPCWSTR lpName) {
  if (!CoreSelf()) return nullptr;
  CoreLockT lk(g_core.lock);
  if (lpName && *lpName) {
    for (auto& kv : s_objects) {
      KObject* o = kv.second;
      if (o->nKind == HANDLE_KIND_EVENT && o->name == lpName) {
        HANDLE h = CoreObjHandle_L(o);
        SetLastError(ERROR_ALREADY_EXISTS);
        return h;
      }
    }
  }
  KObject* o = CoreObjNew_L(HANDLE_KIND_EVENT);
  o->fManual = bManualReset != FALSE;
  o->fSignalled = bInitialState != FALSE;
  o->name = CoreStr(lpName);
  HANDLE h = CoreObjHandle_L(o);
  SetLastError(ERROR_SUCCESS);
  return h;
}

BOOL WINAPI EventModify(HANDLE hEvent, DWORD func) {
  if (!CoreSelf()) return FALSE;
  CoreLockT lk(g_core.lock);
  KObject* o = CoreObjFromHandle_L(hEvent);
  if (!o || o->nKind != HANDLE_KIND_EVENT) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  switch (func) {
    case EVENT_SET:
      if (o->fManual) {
        o->fSignalled = true;
        ReleaseAll(o);
      } else if (!ReleaseOne(o)) {
        o->fSignalled = true;
      }
      return TRUE;
    case EVENT_RESET:
      o->fSignalled = false;
      return TRUE;
    case EVENT_PULSE:
      if (o->fManual)
        ReleaseAll(o);
      else
        ReleaseOne(o);
      o->fSignalled = false;
      return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

BOOL WINAPI SetEvent(HANDLE hEvent) { return EventModify(hEvent, EVENT_SET); }
BOOL WINAPI ResetEvent(HANDLE hEvent) { return EventModify(hEvent, EVENT_RESET); }
BOOL WINAPI PulseEvent(HANDLE hEvent) { return EventModify(hEvent, EVENT_PULSE); }

// ---- Waits -----------------------------------------------------------------------------------

namespace {

// Removes the waiter from every object and drops the references the wait held.
struct WaitCleanup {
  ThreadRec* t;
  KWaiter* w;
  std::vector<KObject*>* objs;
  ~WaitCleanup() {
    for (KObject* o : *objs) {
      auto& v = o->waiters;
      v.erase(std::remove_if(v.begin(), v.end(),
                             [this](const std::pair<KWaiter*, int>& e) { return e.first == w; }),
              v.end());
    }
    t->pObjWait = nullptr;
    for (KObject* o : *objs) CoreObjRelease_L(o);
  }
};

}  // namespace

DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                    DWORD dwMilliseconds) {
  ThreadRec* t = CoreSelf();
  if (!t || nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles || bWaitAll) {
    SetLastError(t ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  CoreLockT lk(g_core.lock);
  std::vector<KObject*> objs;
  for (DWORD i = 0; i < nCount; ++i) {
    KObject* o = CoreObjFromHandle_L(lpHandles[i]);
    if (!o) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objs.push_back(o);
  }
  CoreCheckExit_L(t, lk);
  for (DWORD i = 0; i < nCount; ++i)
    if (IsSignalled(objs[i])) {
      Consume(objs[i]);
      return WAIT_OBJECT_0 + i;
    }
  if (dwMilliseconds == 0) return WAIT_TIMEOUT;
  double dDeadline = dwMilliseconds == INFINITE ? -1 : CoreNowMs_L() + dwMilliseconds;
  KWaiter w{t, -1};
  for (DWORD i = 0; i < nCount; ++i) {
    objs[i]->nRefs++;
    objs[i]->waiters.push_back(std::make_pair(&w, (int)i));
  }
  WaitCleanup cleanup{t, &w, &objs};
  t->pObjWait = &w;
  for (;;) {
    if (w.nReleasedBy >= 0) return WAIT_OBJECT_0 + (DWORD)w.nReleasedBy;
    // A thread or process may have ended without the waiter having been queued in time.
    for (DWORD i = 0; i < nCount; ++i)
      if (objs[i]->nKind != HANDLE_KIND_EVENT && IsSignalled(objs[i])) return WAIT_OBJECT_0 + i;
    if (dDeadline >= 0 && CoreNowMs_L() >= dDeadline) {
      // A wait that runs out its time-out is a fixed pause of the program.
      if (t->pProc) t->pProc->dPausedMs += dwMilliseconds;
      return WAIT_TIMEOUT;
    }
    CoreCheckExit_L(t, lk);
    t->pObjWait = &w;
    CoreBlock_L(t, lk, BLOCK_OBJWAIT, dDeadline);
  }
}

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
  if (hObject == (HANDLE)(LONG_PTR)-1 || hObject == (HANDLE)(LONG_PTR)-2) return TRUE;
  if (HandleGetKind(hObject) != 0) return HandleClose(hObject) ? TRUE : FALSE;
  {
    CoreLockT lk(g_core.lock);
    DWORD id = (DWORD)(uintptr_t)hObject;
    if (g_core.fBooted && (uintptr_t)hObject == (uintptr_t)id && CoreFindProc_L(id)) return TRUE;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}
