// Sent messages: SendMessageW within and across threads, SendNotifyMessageW,
// SendMessageTimeoutW, calls run on another thread, and window procedure calls.
#define PLATFORM_CORE_PRIVATE
#include "internal_core.h"

namespace {

thread_local int t_nKind = DEVMSG_NONE;  // how the innermost message being handled arrived
thread_local bool t_fInSend = false;     // it was sent by another thread

// Answers m; returns the thread to wake (after the lock is released), or NULL.
ThreadRec* Reply_L(SentMsg* m, LRESULT r) {
  m->lResult = r;
  m->fDone = true;
  ThreadRec* w = m->pSender;
  if (--m->nRefs == 0) delete m;
  return w;
}

// Wakes t without holding the lock, so that it does not wake only to wait for the lock. Thread
// records are never freed while the device runs, so t stays valid.
void WakeUnlocked(ThreadRec* t, CoreLockT& lk) {
  if (!t) return;
  lk.unlock();
  t->cv.notify_one();
  lk.lock();
}

// Drops the sender's hold on m when its wait ends (normally, by time-out or by exit).
struct SendWaitGuard {
  ThreadRec* self;
  SentMsg* m;
  ThreadRec* target;
  ~SendWaitGuard() {
    self->pSendWait = nullptr;
    if (!m->fDone) {
      m->pSender = nullptr;
      // Still queued: take it back so the target never sees it.
      for (auto it = target->sent.begin(); it != target->sent.end(); ++it)
        if (*it == m) {
          target->sent.erase(it);
          --m->nRefs;
          break;
        }
    }
    if (--m->nRefs == 0) delete m;
  }
};

// A thread that has not looked for sent messages for this long, and is not waiting for messages
// now, does not respond ("hangs").
const double kHungAfterMs = 5000.0;

// When t counts as hung (emulator ms): never (-1) while it waits in GetMessageW or WaitMessage.
double HungAt_L(const ThreadRec* t) {
  if (t->nBlock == BLOCK_GETMSG) return -1;
  return t->dQueueLookMs + kHungAfterMs;
}

bool IsQueued_L(const ThreadRec* target, const SentMsg* m) {
  for (const SentMsg* q : target->sent)
    if (q == m) return true;
  return false;
}

// The earlier of two deadlines (< 0: none).
double Earlier(double a, double b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return a < b ? a : b;
}

enum SendEnd { SEND_ANSWERED, SEND_TIMEOUT, SEND_UNANSWERED };

// Queues m for target and waits for the answer, answering messages sent to self meanwhile.
// dDeadline < 0: no limit. fAbortIfHung: gives up as soon as the target hangs while m still
// waits in its queue.
SendEnd SendAndWait_L(ThreadRec* self, ThreadRec* target, CoreLockT& lk, SentMsg* m,
                      double dDeadline, bool fBlock, bool fAbortIfHung, LRESULT* plResult) {
  m->pSender = self;
  m->nRefs = 2;
  target->sent.push_back(m);
  SendWaitGuard guard{self, m, target};
  self->pSendWait = m;
  WakeUnlocked(target, lk);
  for (;;) {
    if (m->fDone) {
      if (m->fUnanswered) return SEND_UNANSWERED;
      *plResult = m->lResult;
      return SEND_ANSWERED;
    }
    if (!fBlock && !self->sent.empty()) {
      CoreProcessOneSent_L(self, lk);
      self->pSendWait = m;
      continue;
    }
    double dNow = CoreNowMs_L();
    if (dDeadline >= 0 && dNow >= dDeadline) return SEND_TIMEOUT;
    double dWake = dDeadline;
    if (fAbortIfHung && IsQueued_L(target, m)) {
      double dHung = HungAt_L(target);
      if (dHung >= 0 && dNow >= dHung) return SEND_TIMEOUT;
      dWake = Earlier(dWake, dHung);
    }
    CoreCheckExit_L(self, lk);
    CoreBlock_L(self, lk, BLOCK_SENDWAIT, dWake);
  }
}

SentMsg* NewMsg(int nKind, HWND hwnd, UINT uMsg, WPARAM wp, LPARAM lp) {
  SentMsg* m = new SentMsg();
  m->nKind = nKind;
  m->hwnd = hwnd;
  m->uMsg = uMsg;
  m->wParam = wp;
  m->lParam = lp;
  m->nRefs = 1;
  return m;
}

}  // namespace

LRESULT CoreCallProc(WNDPROC pfn, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, int nKind,
                     bool fFromOtherThread) {
  pfn = CoreResolveProc(pfn);
  if (!pfn) return 0;
  int nPrevKind = t_nKind;
  bool fPrevInSend = t_fInSend;
  t_nKind = nKind;
  t_fInSend = fFromOtherThread;
  struct Restore {
    int k;
    bool s;
    ~Restore() {
      t_nKind = k;
      t_fInSend = s;
    }
  } restore{nPrevKind, fPrevInSend};
  return pfn(hwnd, msg, wp, lp);
}

int DeviceCurrentMessageKind(void) { return t_nKind; }

BOOL WINAPI InSendMessage(void) { return t_fInSend ? TRUE : FALSE; }

bool CoreProcessOneSent_L(ThreadRec* t, CoreLockT& lk) {
  // Every message loop and every wait that answers sent messages looks here.
  t->dQueueLookMs = CoreNowMs_L();
  if (t->sent.empty()) return false;
  SentMsg* m = t->sent.front();
  t->sent.pop_front();
  LRESULT r = 0;
  try {
    if (m->nKind == SENT_SEND || m->nKind == SENT_NOTIFY) {
      WndRec* w = CoreWnd_L(m->hwnd);
      WNDPROC pfn = (w && w->pThread == t) ? w->pfnProc : nullptr;
      lk.unlock();
      if (pfn)
        r = CoreCallProc(pfn, m->hwnd, m->uMsg, m->wParam, m->lParam,
                         m->nKind == SENT_SEND ? DEVMSG_SENT : DEVMSG_NOTIFY,
                         m->nKind == SENT_SEND);
      lk.lock();
    } else {
      lk.unlock();
      r = m->pfnCall(m->pContext);
      lk.lock();
    }
  } catch (...) {
    if (!lk.owns_lock()) lk.lock();
    if (ThreadRec* w = Reply_L(m, 0)) CoreWake_L(w);
    throw;
  }
  WakeUnlocked(Reply_L(m, r), lk);
  return true;
}

void CoreFailPending_L(ThreadRec* t) {
  while (!t->sent.empty()) {
    SentMsg* m = t->sent.front();
    t->sent.pop_front();
    m->fUnanswered = true;
    if (ThreadRec* w = Reply_L(m, 0)) CoreWake_L(w);
  }
}

LRESULT CoreSendCall(ThreadRec* target, LRESULT (*pfn)(void*), void* ctx) {
  ThreadRec* self = CoreSelf();
  if (!self || !target) return 0;
  if (target == self) return pfn(ctx);
  CoreLockT lk(g_core.lock);
  if (target->fEnded) return 0;
  SentMsg* m = NewMsg(SENT_CALL, nullptr, 0, 0, 0);
  m->pfnCall = pfn;
  m->pContext = ctx;
  LRESULT r = 0;
  SendAndWait_L(self, target, lk, m, -1, false, false, &r);
  return r;
}

bool CorePostCallAsync_L(ThreadRec* target, LRESULT (*pfn)(void*), void* ctx, HWND hwnd,
                         WPARAM wp, LPARAM lp) {
  if (!target || target->fEnded) return false;
  SentMsg* m = NewMsg(SENT_CALL_ASYNC, hwnd, 0, wp, lp);
  m->pfnCall = pfn;
  m->pContext = ctx;
  target->sent.push_back(m);
  CoreWake_L(target);
  return true;
}

LRESULT CoreRunOnWindowThread(HWND hwnd, LRESULT (*pfn)(void* pContext), void* pContext) {
  ThreadRec* target = nullptr;
  {
    CoreLockT lk(g_core.lock);
    WndRec* w = CoreWnd_L(hwnd);
    if (!w || !w->pThread) return 0;
    target = w->pThread;
  }
  return CoreSendCall(target, pfn, pContext);
}

// A send to hWnd. dTimeoutMs < 0: no limit. *pfOk is false (with the last error) when the
// window is not one, its thread ended before it answered, the time ran out or (fAbortIfHung) its
// thread hangs.
static LRESULT SendImpl(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, double dTimeoutMs,
                        bool fBlock, bool fAbortIfHung, bool* pfOk) {
  *pfOk = true;
  ThreadRec* self = CoreSelf();
  if (!self) {
    *pfOk = false;
    return 0;
  }
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hWnd);
  if (!w || !w->pThread) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    *pfOk = false;
    return 0;
  }
  if (w->pThread == self) {
    WNDPROC pfn = w->pfnProc;
    lk.unlock();
    return CoreCallProc(pfn, hWnd, Msg, wParam, lParam, DEVMSG_SENT, false);
  }
  ThreadRec* target = w->pThread;
  if (target->fEnded) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    *pfOk = false;
    return 0;
  }
  double dNow = CoreNowMs_L();
  if (fAbortIfHung) {
    double dHung = HungAt_L(target);
    if (dHung >= 0 && dNow >= dHung) {
      SetLastError(ERROR_TIMEOUT);
      *pfOk = false;
      return 0;
    }
  }
  SentMsg* m = NewMsg(SENT_SEND, hWnd, Msg, wParam, lParam);
  double dDeadline = dTimeoutMs < 0 ? -1 : dNow + dTimeoutMs;
  LRESULT r = 0;
  switch (SendAndWait_L(self, target, lk, m, dDeadline, fBlock, fAbortIfHung, &r)) {
    case SEND_ANSWERED:
      return r;
    case SEND_TIMEOUT:
      SetLastError(ERROR_TIMEOUT);
      break;
    case SEND_UNANSWERED:
      // Its thread ended before taking the message, and its windows went with it.
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      break;
  }
  *pfOk = false;
  return 0;
}

LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd == HWND_BROADCAST) {
    // FIXME: the broadcast goes as notifications (no answers are collected).
    HWND list[512];
    int n = 0;
    {
      CoreLockT lk(g_core.lock);
      if (!g_core.pDesktop) return 0;
      for (WndRec* c = g_core.pDesktop->pFirstChild; c && n < 512; c = c->pNext) list[n++] = c->hwnd;
    }
    for (int i = 0; i < n; ++i) SendNotifyMessageW(list[i], Msg, wParam, lParam);
    return 0;
  }
  bool fOk;
  return SendImpl(hWnd, Msg, wParam, lParam, -1, false, false, &fOk);
}

LRESULT WINAPI SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam,
                                   UINT fuFlags, UINT uTimeout, DWORD_PTR* lpdwResult) {
  bool fOk;
  LRESULT r = SendImpl(hWnd, Msg, wParam, lParam, (double)uTimeout, (fuFlags & SMTO_BLOCK) != 0,
                       (fuFlags & SMTO_ABORTIFHUNG) != 0, &fOk);
  if (lpdwResult) *lpdwResult = (DWORD_PTR)r;
  return fOk ? 1 : 0;
}

BOOL WINAPI SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  ThreadRec* self = CoreSelf();
  if (!self) return FALSE;
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hWnd);
  if (!w || !w->pThread) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->pThread == self) {
    WNDPROC pfn = w->pfnProc;
    lk.unlock();
    CoreCallProc(pfn, hWnd, Msg, wParam, lParam, DEVMSG_NOTIFY, false);
    return TRUE;
  }
  SentMsg* m = NewMsg(SENT_NOTIFY, hWnd, Msg, wParam, lParam);
  w->pThread->sent.push_back(m);
  CoreWake_L(w->pThread);
  return TRUE;
}
