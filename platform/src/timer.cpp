// Timers: SetTimer / KillTimer; WM_TIMER is made when the thread's queue has nothing else.
#define PLATFORM_CORE_PRIVATE
#include "internal_core.h"

static UINT_PTR s_nextThreadTimerId = 0x7F00;  // identifiers of timers without a window

double CoreNextTimerDue_L(ThreadRec* t) {
  double due = -1;
  for (const Timer& tm : t->timers)
    if (due < 0 || tm.dDueMs < due) due = tm.dDueMs;
  return due;
}

bool CoreTimerDue_L(ThreadRec* t, double now) {
  for (const Timer& tm : t->timers)
    if (tm.dDueMs <= now) return true;
  return false;
}

// Takes the first due timer that matches the filter as a WM_TIMER message.
bool CoreTakeTimer_L(ThreadRec* t, MSG* pMsg, bool (*match)(const MSG&, void*), void* ctx,
                     bool fRemove) {
  double now = CoreNowMs_L();
  for (Timer& tm : t->timers) {
    if (tm.dDueMs > now) continue;
    MSG m = {};
    m.hwnd = tm.hwnd;
    m.message = WM_TIMER;
    m.wParam = tm.id;
    m.lParam = (LPARAM)tm.pfn;
    m.time = (DWORD)(uint64_t)now;
    if (!match(m, ctx)) continue;
    if (fRemove) tm.dDueMs = now + tm.dPeriodMs;
    *pMsg = m;
    return true;
  }
  return false;
}

void CoreKillWindowTimers_L(WndRec* w) {
  if (!w->pThread) return;
  auto& v = w->pThread->timers;
  for (size_t i = 0; i < v.size();)
    if (v[i].hwnd == w->hwnd)
      v.erase(v.begin() + (long)i);
    else
      ++i;
}

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  ThreadRec* self = CoreSelf();
  if (!self) return 0;
  CoreLockT lk(g_core.lock);
  ThreadRec* t = self;
  if (hWnd) {
    WndRec* w = CoreWnd_L(hWnd);
    if (!w || !w->pThread) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    t = w->pThread;
  }
  double period = uElapse ? (double)uElapse : 1.0;
  bool fNew = true;
  UINT_PTR id = nIDEvent;
  for (Timer& tm : t->timers)
    if (tm.hwnd == hWnd && tm.id == nIDEvent && (hWnd || nIDEvent)) {
      tm.dPeriodMs = period;
      tm.dDueMs = CoreNowMs_L() + period;
      tm.pfn = lpTimerFunc;
      fNew = false;
    }
  if (fNew) {
    if (!hWnd) id = s_nextThreadTimerId++;
    t->timers.push_back(Timer{hWnd, id, period, CoreNowMs_L() + period, lpTimerFunc});
  }
  CoreWake_L(t);
  return hWnd ? (id ? id : 1) : id;
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  ThreadRec* self = CoreSelf();
  if (!self) return FALSE;
  CoreLockT lk(g_core.lock);
  ThreadRec* t = self;
  if (hWnd) {
    WndRec* w = CoreWnd_L(hWnd);
    if (!w || !w->pThread) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    t = w->pThread;
  }
  for (size_t i = 0; i < t->timers.size(); ++i)
    if (t->timers[i].hwnd == hWnd && t->timers[i].id == uIDEvent) {
      t->timers.erase(t->timers.begin() + (long)i);
      return TRUE;
    }
  return FALSE;
}
