// Message queues: posting, GetMessageW / PeekMessageW (sent messages first, then posted ones,
// WM_QUIT, then due timers), dispatching and translating.
#define PLATFORM_CORE_PRIVATE
#include "internal_core.h"

namespace {

struct Filter {
  HWND hwnd;  // NULL: any; (HWND)-1: thread messages only
  UINT lo;    // first message number (0, 0: all)
  UINT hi;    // last message number
};

bool IsSelfOrDescendant_L(HWND ancestor, HWND hwnd) {
  WndRec* w = CoreWnd_L(hwnd);
  while (w) {
    if (w->hwnd == ancestor) return true;
    if (!(w->dwStyle & WS_CHILD)) return false;
    w = w->pParent;
  }
  return false;
}

bool Matches(const MSG& m, void* ctx) {
  const Filter* f = static_cast<const Filter*>(ctx);
  if ((f->lo || f->hi) && (m.message < f->lo || m.message > f->hi)) return false;
  if (f->hwnd == (HWND)(LONG_PTR)-1) return m.hwnd == nullptr;
  if (f->hwnd && !IsSelfOrDescendant_L(f->hwnd, m.hwnd)) return false;
  return true;
}

bool Take_L(ThreadRec* t, MSG* pMsg, Filter* f, bool fRemove) {
  for (auto it = t->posted.begin(); it != t->posted.end(); ++it) {
    if (!Matches(*it, f)) continue;
    *pMsg = *it;
    if (fRemove) t->posted.erase(it);
    return true;
  }
  if (t->fQuit) {
    MSG m = {};
    m.message = WM_QUIT;
    m.wParam = (WPARAM)(LONG_PTR)t->nQuitCode;
    m.time = GetTickCount();
    *pMsg = m;
    if (fRemove) t->fQuit = false;
    return true;
  }
  return CoreTakeTimer_L(t, pMsg, Matches, f, fRemove);
}

void Taken(ThreadRec* t, const MSG* pMsg) {
  t->dwMsgTime = pMsg->time;
  t->dwMsgPos = (DWORD)MAKELONG(pMsg->pt.x, pMsg->pt.y);
}

}  // namespace

// Something GetMessageW (with the filter it waits with) would take or carry out.
bool CoreHasWork_L(ThreadRec* t) {
  if (!t->sent.empty() || t->fQuit) return true;
  Filter f{t->hwndFilter, t->uFilterLo, t->uFilterHi};
  for (const MSG& m : t->posted)
    if (Matches(m, &f)) return true;
  MSG m;
  return CoreTakeTimer_L(t, &m, Matches, &f, false);
}

bool CorePost_L(ThreadRec* t, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (!t || t->fEnded) return false;
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wp;
  m.lParam = lp;
  m.time = GetTickCount();
  m.pt = CoreCursorPos();
  t->posted.push_back(m);
  CoreWake_L(t);
  return true;
}

BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  ThreadRec* t = CoreSelf();
  if (!t || !lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  Filter f{hWnd, wMsgFilterMin, wMsgFilterMax};
  CoreLockT lk(g_core.lock);
  for (;;) {
    CoreCheckExit_L(t, lk);
    if (CoreProcessOneSent_L(t, lk)) continue;
    if (Take_L(t, lpMsg, &f, true)) break;
    t->hwndFilter = hWnd;
    t->uFilterLo = wMsgFilterMin;
    t->uFilterHi = wMsgFilterMax;
    CoreBlock_L(t, lk, BLOCK_GETMSG, CoreNextTimerDue_L(t));
    t->hwndFilter = nullptr;
    t->uFilterLo = t->uFilterHi = 0;
  }
  Taken(t, lpMsg);
  return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                         UINT wRemoveMsg) {
  ThreadRec* t = CoreSelf();
  if (!t || !lpMsg) return FALSE;
  Filter f{hWnd, wMsgFilterMin, wMsgFilterMax};
  CoreLockT lk(g_core.lock);
  CoreCheckExit_L(t, lk);
  while (CoreProcessOneSent_L(t, lk)) {
  }
  if (!Take_L(t, lpMsg, &f, (wRemoveMsg & PM_REMOVE) != 0)) return FALSE;
  Taken(t, lpMsg);
  return TRUE;
}

BOOL WINAPI WaitMessage(void) {
  ThreadRec* t = CoreSelf();
  if (!t) return FALSE;
  CoreLockT lk(g_core.lock);
  for (;;) {
    CoreCheckExit_L(t, lk);
    if (CoreProcessOneSent_L(t, lk)) continue;
    if (!t->posted.empty() || t->fQuit || CoreTimerDue_L(t, CoreNowMs_L())) return TRUE;
    CoreBlock_L(t, lk, BLOCK_GETMSG, CoreNextTimerDue_L(t));
  }
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  ThreadRec* self = CoreSelf();
  if (!self) return FALSE;
  CoreLockT lk(g_core.lock);
  if (!hWnd) return CorePost_L(self, nullptr, Msg, wParam, lParam) ? TRUE : FALSE;
  if (hWnd == HWND_BROADCAST) {
    for (WndRec* c = g_core.pDesktop->pFirstChild; c; c = c->pNext)
      CorePost_L(c->pThread, c->hwnd, Msg, wParam, lParam);
    return TRUE;
  }
  WndRec* w = CoreWnd_L(hWnd);
  if (!w || !w->pThread) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return CorePost_L(w->pThread, hWnd, Msg, wParam, lParam) ? TRUE : FALSE;
}

BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (!CoreSelf()) return FALSE;
  CoreLockT lk(g_core.lock);
  ThreadRec* t = CoreFindThread_L(idThread);
  if (!t || t->fEnded) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return CorePost_L(t, nullptr, Msg, wParam, lParam) ? TRUE : FALSE;
}

void WINAPI PostQuitMessage(int nExitCode) {
  ThreadRec* t = CoreSelf();
  if (!t) return;
  CoreLockT lk(g_core.lock);
  t->fQuit = true;
  t->nQuitCode = nExitCode;
}

LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
  ThreadRec* self = CoreSelf();
  if (!self || !lpMsg) return 0;
  if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
    TIMERPROC pfn = (TIMERPROC)lpMsg->lParam;
    pfn(lpMsg->hwnd, WM_TIMER, (UINT_PTR)lpMsg->wParam, GetTickCount());
    return 0;
  }
  if (!lpMsg->hwnd) return 0;
  WNDPROC pfn = nullptr;
  {
    CoreLockT lk(g_core.lock);
    WndRec* w = CoreWnd_L(lpMsg->hwnd);
    if (!w || w->pThread != self) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    pfn = w->pfnProc;
  }
  return CoreCallProc(pfn, lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam,
                      DEVMSG_POSTED, false);
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  if (!lpMsg || lpMsg->message != WM_KEYDOWN) return FALSE;
  int vk = (int)lpMsg->wParam;
  bool fShift = GetKeyState(VK_SHIFT) < 0;
  WCHAR ch = 0;
  if (vk >= 'A' && vk <= 'Z')
    ch = (WCHAR)(fShift ? vk : vk + 32);
  else if (vk >= '0' && vk <= '9')
    ch = (WCHAR)vk;
  else if (vk == VK_SPACE)
    ch = u' ';
  else if (vk == VK_RETURN)
    ch = u'\r';
  else if (vk == VK_BACK)
    ch = 8;
  else if (vk == VK_TAB)
    ch = u'\t';
  else if (vk == VK_ESCAPE)
    ch = 27;
  if (!ch) return FALSE;
  // The character comes next, before the key's WM_KEYUP already queued.
  ThreadRec* self = CoreSelf();
  if (!self) return FALSE;
  CoreLockT lk(g_core.lock);
  MSG m = *lpMsg;
  m.message = WM_CHAR;
  m.wParam = ch;
  self->posted.push_front(m);
  return TRUE;
}

DWORD WINAPI GetMessagePos(void) {
  ThreadRec* t = CoreSelf();
  return t ? t->dwMsgPos : 0;
}

LONG WINAPI GetMessageTime(void) {
  ThreadRec* t = CoreSelf();
  return t ? (LONG)t->dwMsgTime : 0;
}
