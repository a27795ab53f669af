// Activation and focus: the foreground window of the device, the active and focus windows of each
// thread (changed on their own threads), capture, and the keyboard state.
#define PLATFORM_CORE_PRIVATE
#include "internal_core.h"

namespace {

// Indexed by virtual key from 1 to 255; index 0 is never set because DeviceSetKeyDown rejects it.
// Guarded by s_keyLock rather than the core lock, so the key state can be read and set without an
// emulated thread.
bool s_keys[256];  // keys the simulated user holds down
std::mutex s_keyLock;

// Walks up the parent chain from hwnd, so it is true when root is hwnd itself or any ancestor of
// it, and false when hwnd does not resolve to a window.
bool InSubtree_L(WndRec* root, HWND hwnd) {
  for (WndRec* w = CoreWnd_L(hwnd); w; w = w->pParent)
    if (w == root) return true;
  return false;
}

// A window can take the foreground only when it has a class, is not being destroyed, and is
// visible and enabled; a null window gives false.
bool Usable_L(WndRec* w) {
  return w && w->pClass && !w->fDestroying && (w->dwStyle & WS_VISIBLE) &&
         !(w->dwStyle & WS_DISABLED);
}

// Carried out on the window's own thread: makes it the thread's active window.
LRESULT ActivateHere(void* ctx) {
  HWND hwnd = (HWND)ctx;
  ThreadRec* self = CoreSelf();
  HWND old;
  {
    CoreLockT lk(g_core.lock);
    WndRec* w = CoreWnd_L(hwnd);
    if (!w || w->pThread != self || w->fDestroying) return 0;
    // The call was posted earlier, so if the foreground has since moved to another thread's
    // window, this activation is stale and is dropped.
    if (g_core.hwndForeground && g_core.hwndForeground != hwnd) {
      WndRec* fg = CoreWnd_L(g_core.hwndForeground);
      if (fg && fg->pThread != self) return 0;  // superseded by a later activation
    }
    old = self->hwndActive;
    if (old == hwnd) return 0;
    self->hwndActive = hwnd;
  }
  // The messages go out after the lock's scope ends. The old window is rechecked with IsWindow
  // because it may have gone meanwhile; it hears WA_INACTIVE with the new window before the new
  // one hears WA_ACTIVE with the old.
  if (old && IsWindow(old)) SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, (LPARAM)hwnd);
  SendMessageW(hwnd, WM_ACTIVATE, WA_ACTIVE, (LPARAM)old);
  return 0;
}

// Carried out on a thread that lost the foreground: no active window and no focus any more.
LRESULT DeactivateHere(void* ctx) {
  HWND hwndNew = (HWND)ctx;
  ThreadRec* self = CoreSelf();
  HWND old, focus;
  {
    CoreLockT lk(g_core.lock);
    WndRec* fg = CoreWnd_L(g_core.hwndForeground);
    // Skipped when a later activation gave this thread the foreground back before this posted call
    // ran.
    if (fg && fg->pThread == self) return 0;  // it has the foreground again
    old = self->hwndActive;
    focus = self->hwndFocus;
    self->hwndActive = nullptr;
    self->hwndFocus = nullptr;
    // The focus is kept aside so that CoreTakeSavedFocus can restore it when the thread is
    // activated again.
    self->hwndFocusSaved = focus;  // given back when the thread is activated again
  }
  if (old && IsWindow(old)) SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, (LPARAM)hwndNew);
  if (focus && IsWindow(focus)) SendMessageW(focus, WM_KILLFOCUS, 0, 0);
  return 0;
}

}  // namespace

// The foreground and the z-order change at once under the lock. Deactivating the old foreground's
// thread and activating the new one each run inline when that thread is the caller, or else are
// posted to that thread. For example, when thread A activates a window of thread B while A holds
// the foreground, A deactivates inline and ActivateHere is posted to B.
void CoreActivateTopLevel(HWND hwnd) {
  ThreadRec* self = CoreSelf();
  if (!self) return;
  bool fHere = false, fDeactivateHere = false;
  HWND hwndTop = nullptr;
  {
    CoreLockT lk(g_core.lock);
    WndRec* w = CoreTopLevel_L(CoreWnd_L(hwnd));
    if (!w || w == g_core.pDesktop || !w->pThread || w->fDestroying) return;
    hwndTop = w->hwnd;
    WndRec* oldFg = CoreWnd_L(g_core.hwndForeground);
    g_core.hwndForeground = hwndTop;
    CoreBringToTop_L(w);
    if (oldFg && oldFg->pThread && oldFg->pThread != w->pThread) {
      if (oldFg->pThread == self)
        fDeactivateHere = true;
      else
        CorePostCallAsync_L(oldFg->pThread, DeactivateHere, (void*)hwndTop, nullptr, 0, 0);
    }
    if (w->pThread == self)
      fHere = true;
    else
      CorePostCallAsync_L(w->pThread, ActivateHere, (void*)hwndTop, nullptr, 0, 0);
  }
  // The deactivation runs before the activation, so the old window loses activation before the new
  // one gains it.
  if (fDeactivateHere) DeactivateHere((void*)hwndTop);
  if (fHere) ActivateHere((void*)hwndTop);
}

// When the destroyed subtree holds the foreground, the successor is the owner if usable, or else
// the first usable, non-tool top-level in desktop child order. It is returned rather than
// activated because the lock is held. The thread's active, focus and capture windows inside the
// subtree are cleared.
HWND CoreWindowGone_L(WndRec* w, HWND* phwndKillFocus) {
  HWND next = nullptr;
  *phwndKillFocus = nullptr;
  if (g_core.hwndForeground && InSubtree_L(w, g_core.hwndForeground)) {
    g_core.hwndForeground = nullptr;
    WndRec* pick = nullptr;
    if (w->pOwner && Usable_L(w->pOwner)) pick = w->pOwner;
    for (WndRec* c = g_core.pDesktop->pFirstChild; c && !pick; c = c->pNext)
      if (c != w && Usable_L(c) && !(c->dwExStyle & WS_EX_TOOLWINDOW)) pick = c;
    if (pick) next = pick->hwnd;
  }
  ThreadRec* t = w->pThread;
  if (t) {
    if (t->hwndActive && InSubtree_L(w, t->hwndActive)) t->hwndActive = nullptr;
    if (t->hwndFocus && InSubtree_L(w, t->hwndFocus)) {
      // The lost focus window is handed back for WM_KILLFOCUS only when its thread is the calling
      // one.
      if (t == CoreSelfNoLock()) *phwndKillFocus = t->hwndFocus;
      t->hwndFocus = nullptr;
    }
    if (t->hwndCapture && InSubtree_L(w, t->hwndCapture)) t->hwndCapture = nullptr;
  }
  return next;
}

HWND CoreTakeSavedFocus(HWND hwndActivated) {
  ThreadRec* self = CoreSelf();
  if (!self) return nullptr;
  CoreLockT lk(g_core.lock);
  HWND saved = self->hwndFocusSaved;
  // The saved focus is used once and is cleared even when it is rejected. It is returned only if
  // it still belongs to this thread, is not being destroyed, and lies within the activated window.
  self->hwndFocusSaved = nullptr;
  WndRec* w = CoreWnd_L(saved);
  WndRec* top = CoreWnd_L(hwndActivated);
  if (!w || !top || w->pThread != self || w->fDestroying || !InSubtree_L(top, saved)) return nullptr;
  return saved;
}

HWND WINAPI GetForegroundWindow(void) {
  if (!CoreSelf()) return nullptr;
  CoreLockT lk(g_core.lock);
  return CoreWnd_L(g_core.hwndForeground) ? g_core.hwndForeground : nullptr;
}

BOOL WINAPI SetForegroundWindow(HWND hWnd) {
  if (!IsWindow(hWnd)) return FALSE;
  CoreActivateTopLevel(hWnd);
  return TRUE;
}

HWND WINAPI GetActiveWindow(void) {
  ThreadRec* self = CoreSelf();
  if (!self) return nullptr;
  CoreLockT lk(g_core.lock);
  return CoreWnd_L(self->hwndActive) ? self->hwndActive : nullptr;
}

HWND WINAPI SetActiveWindow(HWND hWnd) {
  ThreadRec* self = CoreSelf();
  if (!self) return nullptr;
  HWND old;
  bool fForeground;
  {
    CoreLockT lk(g_core.lock);
    WndRec* w = CoreTopLevel_L(CoreWnd_L(hWnd));
    if (!w || w == g_core.pDesktop || w->pThread != self) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    hWnd = w->hwnd;
    old = self->hwndActive;
    WndRec* fg = CoreWnd_L(g_core.hwndForeground);
    // A full activation, foreground included, is used when no foreground exists or this thread
    // already holds it.
    fForeground = !fg || fg->pThread == self;
  }
  if (fForeground)
    CoreActivateTopLevel(hWnd);
  else
    ActivateHere((void*)hWnd);
  return old;
}

HWND WINAPI GetFocus(void) {
  ThreadRec* self = CoreSelf();
  if (!self) return nullptr;
  CoreLockT lk(g_core.lock);
  return CoreWnd_L(self->hwndFocus) ? self->hwndFocus : nullptr;
}

HWND WINAPI SetFocus(HWND hWnd) {
  ThreadRec* self = CoreSelf();
  if (!self) return nullptr;
  HWND top = nullptr, old;
  {
    CoreLockT lk(g_core.lock);
    old = CoreWnd_L(self->hwndFocus) ? self->hwndFocus : nullptr;
    if (hWnd) {
      WndRec* w = CoreWnd_L(hWnd);
      if (!w || w == g_core.pDesktop) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      if (w->pThread != self) {
        SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
        return nullptr;
      }
      WndRec* t = CoreTopLevel_L(w);
      if (self->hwndActive != t->hwnd) top = t->hwnd;
    }
  }
  // The activation may itself move the focus, so the focus is read again under the lock below.
  if (top) SetActiveWindow(top);
  {
    CoreLockT lk(g_core.lock);
    HWND cur = CoreWnd_L(self->hwndFocus) ? self->hwndFocus : nullptr;
    // The focus is already hWnd, so no messages are sent. A null hWnd clears the focus.
    if (cur == hWnd) return old;
    old = cur;
    self->hwndFocus = hWnd;
  }
  if (old) SendMessageW(old, WM_KILLFOCUS, (WPARAM)hWnd, 0);
  if (hWnd) {
    bool fStill;
    {
      CoreLockT lk(g_core.lock);
      // A WM_KILLFOCUS handler may have moved the focus or destroyed hWnd, so WM_SETFOCUS is sent
      // only if hWnd still has the focus.
      fStill = self->hwndFocus == hWnd && CoreWnd_L(hWnd);
    }
    if (fStill) SendMessageW(hWnd, WM_SETFOCUS, (WPARAM)old, 0);
  }
  return old;
}

HWND WINAPI GetCapture(void) {
  ThreadRec* self = CoreSelf();
  if (!self) return nullptr;
  CoreLockT lk(g_core.lock);
  return CoreWnd_L(self->hwndCapture) ? self->hwndCapture : nullptr;
}

HWND WINAPI SetCapture(HWND hWnd) {
  ThreadRec* self = CoreSelf();
  if (!self) return nullptr;
  CoreLockT lk(g_core.lock);
  HWND old = CoreWnd_L(self->hwndCapture) ? self->hwndCapture : nullptr;
  WndRec* w = CoreWnd_L(hWnd);
  // Windows of other threads and invalid handles leave the capture as it was, yet the old capture
  // is still returned.
  if (w && w->pThread == self) self->hwndCapture = hWnd;
  return old;
}

BOOL WINAPI ReleaseCapture(void) {
  ThreadRec* self = CoreSelf();
  if (!self) return FALSE;
  CoreLockT lk(g_core.lock);
  self->hwndCapture = nullptr;
  return TRUE;
}

// ---- Keyboard state ---------------------------------------------------------------------------

void CoreKeysReset(void) {
  std::lock_guard<std::mutex> lk(s_keyLock);
  for (bool& k : s_keys) k = false;
}

void DeviceSetKeyDown(int vk, bool fDown) {
  if (vk <= 0 || vk > 255) return;
  std::lock_guard<std::mutex> lk(s_keyLock);
  s_keys[vk] = fDown;
}

void DeviceSetShift(bool fDown) { DeviceSetKeyDown(VK_SHIFT, fDown); }

// The generic Shift, Control and Alt keys count as down when either side key is down. The result
// sets only the high bit (-32768); the toggle bit is never set.
SHORT WINAPI GetKeyState(int nVirtKey) {
  if (nVirtKey <= 0 || nVirtKey > 255) return 0;
  std::lock_guard<std::mutex> lk(s_keyLock);
  bool down = s_keys[nVirtKey];
  if (nVirtKey == VK_SHIFT) down = down || s_keys[VK_LSHIFT] || s_keys[VK_RSHIFT];
  if (nVirtKey == VK_CONTROL) down = down || s_keys[VK_LCONTROL] || s_keys[VK_RCONTROL];
  if (nVirtKey == VK_MENU) down = down || s_keys[VK_LMENU] || s_keys[VK_RMENU];
  return down ? (SHORT)-32768 : (SHORT)0;
}

// Reports the same held-key state as GetKeyState.
SHORT WINAPI GetAsyncKeyState(int vKey) { return GetKeyState(vKey); }

// Gives the focus window of the foreground window's thread. Unlike GetFocus, it needs no emulated
// caller.
HWND DeviceGetFocusWindow(void) {
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(g_core.hwndForeground);
  if (!w || !w->pThread) return nullptr;
  HWND hwndFocus = w->pThread->hwndFocus;
  return CoreWnd_L(hwndFocus) ? hwndFocus : nullptr;
}
