// Windows: the window table, creation and destruction, parent and owner links, window values,
// text, and the queries and walks over the window tree. Position and z-order are in winpos.cpp,
// DefWindowProcW in defwnd.cpp.
#define PLATFORM_CORE_PRIVATE
#include "internal_core.h"
#include "internal_ui_ctl.h"

#include <algorithm>

namespace {

// ---- Procedure values that fit in 32 bits --------------------------------------------------------
// GetWindowLongW (GWL_WNDPROC) cannot return a 64-bit address, so it returns 0xFFFF0000 | n,
// where n indexes this table; CallWindowProcW and SetWindowLongW accept such values. With a
// 32-bit word (the device's) an address fits in a LONG: the procedure itself is the value, as on
// the device, and no value is ever taken for a table index.
constexpr bool kProcValues = sizeof(WNDPROC) > sizeof(LONG);
std::vector<WNDPROC> s_procValues;

LONG ProcToLong_L(WNDPROC pfn) {
  if (!pfn) return 0;
  for (size_t i = 0; i < s_procValues.size(); ++i)
    if (s_procValues[i] == pfn) return (LONG)(0xFFFF0000u | (DWORD)(i + 1));
  if (s_procValues.size() >= 0xFFFE) return 0;
  s_procValues.push_back(pfn);
  return (LONG)(0xFFFF0000u | (DWORD)s_procValues.size());
}

bool IsProcValue(uintptr_t v) {
  return kProcValues && ((v >> 16) == 0xFFFFu || (v >> 16) == (UINTPTR_MAX >> 16));
}

WNDPROC ProcFromValue_L(uintptr_t v) {
  if (!IsProcValue(v)) return reinterpret_cast<WNDPROC>(v);
  size_t n = v & 0xFFFF;
  return (n >= 1 && n <= s_procValues.size()) ? s_procValues[n - 1] : nullptr;
}

// ---- The window table ------------------------------------------------------------------------

HWND AllocHandle_L(WndRec* w) {
  size_t idx = 0;
  for (size_t i = 1; i < g_core.wnds.size(); ++i)
    if (!g_core.wnds[i]) {
      idx = i;
      break;
    }
  if (!idx) {
    if (g_core.wnds.size() >= 0xFFFF) return nullptr;
    if (g_core.wnds.empty()) {
      g_core.wnds.push_back(nullptr);
      g_core.wndGen.push_back(0);
    }
    idx = g_core.wnds.size();
    g_core.wnds.push_back(nullptr);
    g_core.wndGen.push_back(0);
  }
  uint16_t gen = (uint16_t)(g_core.wndGen[idx] % 0x7FFF + 1);
  g_core.wndGen[idx] = gen;
  g_core.wnds[idx] = w;
  return (HWND)(uintptr_t)(((uintptr_t)gen << 16) | idx);
}

// ---- Destruction -------------------------------------------------------------------------------

void FreeRecord_L(WndRec* w) {
  CoreUnlink_L(w);
  CoreKillWindowTimers_L(w);
  if (w->pClass) w->pClass->nWindows--;
  size_t idx = (uintptr_t)w->hwnd & 0xFFFF;
  if (idx < g_core.wnds.size() && g_core.wnds[idx] == w) g_core.wnds[idx] = nullptr;
  UiWindowBarsGone(w->hwnd);  // a window's own scroll bars go with it
  delete w;
}

// Frees w and its children without any message.
void FreeSilently_L(WndRec* w) {
  while (w->pFirstChild) FreeSilently_L(w->pFirstChild);
  HWND kill = nullptr;
  CoreWindowGone_L(w, &kill);
  FreeRecord_L(w);
}

void MarkDestroying_L(WndRec* w) {
  w->fDestroying = true;
  for (WndRec* c = w->pFirstChild; c; c = c->pNext) MarkDestroying_L(c);
}

std::vector<HWND> Children_L(WndRec* w) {
  std::vector<HWND> v;
  for (WndRec* c = w->pFirstChild; c; c = c->pNext) v.push_back(c->hwnd);
  return v;
}

void SendDestroy(HWND h) {
  SendMessageW(h, WM_DESTROY, 0, 0);
  std::vector<HWND> kids;
  {
    CoreLockT lk(g_core.lock);
    WndRec* w = CoreWnd_L(h);
    if (!w) return;
    kids = Children_L(w);
  }
  for (HWND c : kids) SendDestroy(c);
}

void FreeTree(HWND h) {
  std::vector<HWND> kids;
  {
    CoreLockT lk(g_core.lock);
    WndRec* w = CoreWnd_L(h);
    if (!w) return;
    kids = Children_L(w);
  }
  for (HWND c : kids) FreeTree(c);
  SendMessageW(h, WM_NCDESTROY, 0, 0);
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(h);
  if (!w) return;
  while (w->pFirstChild) FreeSilently_L(w->pFirstChild);  // children made during destruction
  FreeRecord_L(w);
}

LRESULT DestroyCall(void* ctx) { return DestroyWindow((HWND)ctx); }

void CopyText(const std::u16string& s, WCHAR* out, size_t cap) {
  size_t n = std::min(s.size(), cap - 1);
  s.copy(out, n);
  out[n] = 0;
}

}  // namespace

// ---- Internal interface ----------------------------------------------------------------------

WNDPROC CoreResolveProc(WNDPROC pfn) {
  uintptr_t v = reinterpret_cast<uintptr_t>(pfn);
  if (!IsProcValue(v)) return pfn;
  CoreLockT lk(g_core.lock);
  return ProcFromValue_L(v);
}

WndRec* CoreWnd_L(HWND hwnd) {
  uintptr_t v = (uintptr_t)hwnd;
  if (v == 0 || v > 0x7FFFFFFFu) return nullptr;
  size_t idx = v & 0xFFFF;
  if (idx >= g_core.wnds.size()) return nullptr;
  WndRec* w = g_core.wnds[idx];
  return (w && w->hwnd == hwnd) ? w : nullptr;
}

bool CoreIsTopLevel_L(const WndRec* w) { return w->pParent == g_core.pDesktop; }

WndRec* CoreTopLevel_L(WndRec* w) {
  while (w && w->pParent && w->pParent != g_core.pDesktop) w = w->pParent;
  return w;
}

void CoreWindowsInit_L(void) {
  g_core.wnds.clear();
  g_core.wndGen.clear();
  WndRec* d = new WndRec();
  d->hwnd = AllocHandle_L(d);
  d->dwStyle = WS_VISIBLE;
  d->rc = RECT{0, 0, CORE_SCREEN_CX, CORE_SCREEN_CY};
  g_core.pDesktop = d;
  g_core.hwndForeground = nullptr;
}

void CoreWindowsReset_L(void) {
  if (g_core.pDesktop) {
    while (g_core.pDesktop->pFirstChild) FreeSilently_L(g_core.pDesktop->pFirstChild);
    size_t idx = (uintptr_t)g_core.pDesktop->hwnd & 0xFFFF;
    if (idx < g_core.wnds.size()) g_core.wnds[idx] = nullptr;
    delete g_core.pDesktop;
    g_core.pDesktop = nullptr;
  }
  for (WndRec* w : g_core.wnds)
    if (w) delete w;  // not reached: every window hangs under the desktop
  g_core.wnds.clear();
  g_core.wndGen.clear();
  g_core.hwndForeground = nullptr;
  s_procValues.clear();
  CoreClassesReset_L();
}

void CoreFreeThreadWindowsSilently_L(ThreadRec* t) {
  for (bool found = true; found;) {
    found = false;
    for (WndRec* w : g_core.wnds)
      if (w && w->pThread == t) {
        FreeSilently_L(w);
        found = true;
        break;
      }
  }
}

void CoreDestroyThreadWindows(ThreadRec* t) {
  std::vector<HWND> tried;
  for (;;) {
    HWND h = nullptr;
    {
      CoreLockT lk(g_core.lock);
      for (WndRec* w : g_core.wnds)
        if (w && w->pThread == t && (CoreIsTopLevel_L(w) || w->pParent->pThread != t) &&
            std::find(tried.begin(), tried.end(), w->hwnd) == tried.end()) {
          h = w->hwnd;
          break;
        }
      if (!h) {
        CoreFreeThreadWindowsSilently_L(t);
        return;
      }
    }
    tried.push_back(h);
    DestroyWindow(h);
  }
}

bool CoreGetWindowInfo(HWND hwnd, DeviceWindowInfo* pInfo) {
  if (!pInfo) return false;
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hwnd);
  if (!w || !w->pClass) return false;
  *pInfo = DeviceWindowInfo();
  pInfo->hwnd = hwnd;
  pInfo->hwndParent = CoreIsTopLevel_L(w) ? nullptr : w->pParent->hwnd;
  pInfo->hwndOwner = w->pOwner ? w->pOwner->hwnd : nullptr;
  CopyText(w->pClass->name, pInfo->szClass, 64);
  CopyText(w->text, pInfo->szText, 256);
  pInfo->rcWindow = CoreScreenRect_L(w);
  pInfo->dwStyle = w->dwStyle;
  pInfo->dwExStyle = w->dwExStyle;
  pInfo->nId = (w->dwStyle & WS_CHILD) ? (int)w->id : 0;
  pInfo->dwThreadId = w->pThread ? w->pThread->dwId : 0;
  pInfo->dwProcessId = w->pThread ? w->pThread->pProc->dwId : 0;
  for (WndRec* p = w->pParent; p && p != g_core.pDesktop; p = p->pParent) pInfo->nDepth++;
  return true;
}

bool DeviceGetWindowInfo(HWND hwnd, DeviceWindowInfo* pInfo) { return CoreGetWindowInfo(hwnd, pInfo); }

static void ListTree_L(WndRec* p, HWND* out, int cMax, int* pn) {
  for (WndRec* c = p->pFirstChild; c; c = c->pNext) {
    if (*pn < cMax && out) out[*pn] = c->hwnd;
    ++*pn;
    ListTree_L(c, out, cMax, pn);
  }
}

int DeviceListWindows(HWND* phwnd, int cMax) {
  CoreLockT lk(g_core.lock);
  if (!g_core.pDesktop) return 0;
  int n = 0;
  ListTree_L(g_core.pDesktop, phwnd, cMax, &n);
  return n;
}

DWORD CoreWindowThreadId(HWND hwnd) {
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hwnd);
  return (w && w->pThread) ? w->pThread->dwId : 0;
}

bool CoreIsOwnWindow(HWND hwnd) {
  ThreadRec* self = CoreSelf();
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hwnd);
  return w && self && w->pThread == self;
}

HMENU CoreGetWindowMenu(HWND hwnd) {
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hwnd);
  return (w && !(w->dwStyle & WS_CHILD)) ? (HMENU)w->id : nullptr;
}

void CoreSetWindowMenu(HWND hwnd, HMENU hMenu) {
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hwnd);
  if (w && !(w->dwStyle & WS_CHILD)) w->id = (LONG_PTR)hMenu;
}

std::u16string CoreGetWindowText(HWND hwnd) {
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hwnd);
  return w ? w->text : std::u16string();
}

// ---- Creation and destruction ------------------------------------------------------------------

HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName,
                            DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                            HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  ThreadRec* self = CoreSelf();
  if (!self) return nullptr;
  bool fVisible = (dwStyle & WS_VISIBLE) != 0;
  HWND h = nullptr;
  CREATESTRUCTW cs = {};
  {
    CoreLockT lk(g_core.lock);
    ClassRec* c = CoreFindClass_L(lpClassName, self->pProc->dwId);
    if (!c) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    WndRec* parent = g_core.pDesktop;
    WndRec* owner = nullptr;
    if (dwStyle & WS_CHILD) {
      parent = CoreWnd_L(hWndParent);
      if (!parent) {
        SetLastError(hWndParent ? ERROR_INVALID_WINDOW_HANDLE : ERROR_TLW_WITH_WSCHILD);
        return nullptr;
      }
    } else if (hWndParent) {
      owner = CoreTopLevel_L(CoreWnd_L(hWndParent));
      if (!owner || owner == g_core.pDesktop) {
        if (hWndParent != g_core.pDesktop->hwnd) {
          SetLastError(ERROR_INVALID_WINDOW_HANDLE);
          return nullptr;
        }
        owner = nullptr;
      }
    }
    bool fTop = parent == g_core.pDesktop;
    if (X == CW_USEDEFAULT) X = Y = 0;
    if (nWidth == CW_USEDEFAULT) {
      nWidth = fTop ? CORE_SCREEN_CX - X : 0;
      nHeight = fTop ? CORE_SCREEN_CY - CORE_TASKBAR_CY - Y : 0;
    }
    WndRec* w = new WndRec();
    w->hwnd = AllocHandle_L(w);
    if (!w->hwnd) {
      delete w;
      SetLastError(ERROR_NO_SYSTEM_RESOURCES);
      return nullptr;
    }
    w->pClass = c;
    c->nWindows++;
    w->pThread = self;
    w->hInstance = hInstance;
    w->pfnProc = c->wc.lpfnWndProc;
    w->dwStyle = dwStyle & ~WS_VISIBLE;
    if (!(dwStyle & WS_CHILD) && !(dwStyle & WS_POPUP)) w->dwStyle |= WS_CLIPSIBLINGS;
    w->dwExStyle = dwExStyle;
    w->id = (LONG_PTR)hMenu;
    w->pOwner = owner;
    w->rc = RECT{X, Y, X + nWidth, Y + nHeight};
    w->extra.assign(c->wc.cbWndExtra > 0 ? (size_t)c->wc.cbWndExtra : 0, 0);
    if (fTop)
      CoreLinkTop_L(parent, w);
    else
      CoreLinkBottom_L(parent, w);
    h = w->hwnd;
    cs.lpCreateParams = lpParam;
    cs.hInstance = hInstance;
    cs.hMenu = hMenu;
    cs.hwndParent = hWndParent;
    cs.cy = nHeight;
    cs.cx = nWidth;
    cs.y = Y;
    cs.x = X;
    cs.style = (LONG)dwStyle;
    cs.lpszName = lpWindowName;
    cs.lpszClass = lpClassName;
    cs.dwExStyle = dwExStyle;
  }
  if (!SendMessageW(h, WM_NCCREATE, 0, (LPARAM)&cs)) {
    FreeTree(h);
    return nullptr;
  }
  if (SendMessageW(h, WM_CREATE, 0, (LPARAM)&cs) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  if (!IsWindow(h)) return nullptr;
  CoreSendMoveSize(h, true, true);
  if (fVisible) {
    bool fTop;
    {
      CoreLockT lk(g_core.lock);
      WndRec* w = CoreWnd_L(h);
      if (!w) return nullptr;
      fTop = CoreIsTopLevel_L(w);
      if (!fTop) w->dwStyle |= WS_VISIBLE;
    }
    if (fTop) ShowWindow(h, (dwExStyle & WS_EX_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  }
  return IsWindow(h) ? h : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
  ThreadRec* self = CoreSelf();
  if (!self) return FALSE;
  ThreadRec* owner = nullptr;
  std::vector<HWND> owned;
  {
    CoreLockT lk(g_core.lock);
    WndRec* w = CoreWnd_L(hWnd);
    if (!w || !w->pThread) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (w->pThread != self) {
      owner = w->pThread;
    } else {
      if (w->fDestroying) return FALSE;
      w->fDestroying = true;
      for (WndRec* c = g_core.pDesktop->pFirstChild; c; c = c->pNext)
        if (c->pOwner == w) owned.push_back(c->hwnd);
    }
  }
  if (owner) return (BOOL)CoreSendCall(owner, DestroyCall, (void*)hWnd);
  for (HWND o : owned) DestroyWindow(o);
  HWND hwndNext = nullptr, hwndKill = nullptr;
  {
    CoreLockT lk(g_core.lock);
    WndRec* w = CoreWnd_L(hWnd);
    if (!w) return TRUE;
    MarkDestroying_L(w);
    hwndNext = CoreWindowGone_L(w, &hwndKill);
    w->dwStyle &= ~WS_VISIBLE;
  }
  if (hwndKill) SendMessageW(hwndKill, WM_KILLFOCUS, 0, 0);
  SendDestroy(hWnd);
  FreeTree(hWnd);
  if (hwndNext) CoreActivateTopLevel(hwndNext);
  return TRUE;
}

// ---- Values -----------------------------------------------------------------------------------

static LONG_PTR WindowLong(HWND hWnd, int nIndex, bool fSet, LONG_PTR value, size_t cb) {
  if (!CoreSelf()) return 0;
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hWnd);
  if (!w || !w->pClass) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (nIndex >= 0) {
    if ((size_t)nIndex + cb > w->extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    LONG_PTR old = 0;
    if (cb == sizeof(LONG)) {
      LONG o32;
      memcpy(&o32, &w->extra[(size_t)nIndex], cb);
      old = o32;
      LONG n32 = (LONG)value;
      if (fSet) memcpy(&w->extra[(size_t)nIndex], &n32, cb);
    } else {
      memcpy(&old, &w->extra[(size_t)nIndex], cb);
      if (fSet) memcpy(&w->extra[(size_t)nIndex], &value, cb);
    }
    return old;
  }
  LONG_PTR old = 0;
  bool fProcValue = kProcValues && cb == sizeof(LONG);  // GetWindowLongW on a 64-bit word
  switch (nIndex) {
    case GWLP_WNDPROC:
      old = fProcValue ? (LONG_PTR)ProcToLong_L(w->pfnProc) : (LONG_PTR)w->pfnProc;
      if (fSet) {
        WNDPROC pfn = ProcFromValue_L((uintptr_t)value);
        if (!pfn) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return 0;
        }
        w->pfnProc = pfn;
      }
      return old;
    case GWLP_HINSTANCE:
      old = (LONG_PTR)w->hInstance;
      if (fSet) w->hInstance = (HINSTANCE)value;
      return old;
    case GWLP_HWNDPARENT:
      old = (LONG_PTR)(CoreIsTopLevel_L(w) ? (w->pOwner ? w->pOwner->hwnd : nullptr)
                                           : w->pParent->hwnd);
      if (fSet && CoreIsTopLevel_L(w)) {
        WndRec* o = CoreTopLevel_L(CoreWnd_L((HWND)value));
        w->pOwner = (o && o != w && o != g_core.pDesktop) ? o : nullptr;
      }
      return old;
    case GWLP_ID:
      old = w->id;
      if (fSet) w->id = value;
      return old;
    case GWL_STYLE:
      old = (LONG_PTR)(LONG)w->dwStyle;
      if (fSet) w->dwStyle = (DWORD)value;
      return old;
    case GWL_EXSTYLE:
      old = (LONG_PTR)(LONG)w->dwExStyle;
      if (fSet) w->dwExStyle = (DWORD)value;
      return old;
    case GWLP_USERDATA:
      old = w->userData;
      if (fSet) w->userData = value;
      return old;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) {
  return (LONG)WindowLong(hWnd, nIndex, false, 0, sizeof(LONG));
}
LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
  return (LONG)WindowLong(hWnd, nIndex, true, dwNewLong, sizeof(LONG));
}
LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) {
  return WindowLong(hWnd, nIndex, false, 0, sizeof(LONG_PTR));
}
LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  return WindowLong(hWnd, nIndex, true, dwNewLong, sizeof(LONG_PTR));
}

LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                               LPARAM lParam) {
  WNDPROC pfn = CoreResolveProc(lpPrevWndFunc);
  return pfn ? pfn(hWnd, Msg, wParam, lParam) : 0;
}

// ---- Queries -----------------------------------------------------------------------------------

BOOL WINAPI IsWindow(HWND hWnd) {
  if (!CoreSelf()) return FALSE;
  CoreLockT lk(g_core.lock);
  return CoreWnd_L(hWnd) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hWnd) {
  if (!CoreSelf()) return FALSE;
  CoreLockT lk(g_core.lock);
  for (WndRec* w = CoreWnd_L(hWnd); w && w != g_core.pDesktop; w = w->pParent)
    if (!(w->dwStyle & WS_VISIBLE)) return FALSE;
  return CoreWnd_L(hWnd) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd) {
  if (!CoreSelf()) return FALSE;
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hWnd);
  return (w && !(w->dwStyle & WS_DISABLED)) ? TRUE : FALSE;
}

BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd) {
  if (!CoreSelf()) return FALSE;
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hWnd);
  while (w && (w->dwStyle & WS_CHILD) && w->pParent && w->pParent != g_core.pDesktop) {
    w = w->pParent;
    if (w->hwnd == hWndParent) return TRUE;
  }
  return FALSE;
}

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
  bool fWasDisabled;
  {
    if (!CoreSelf()) return FALSE;
    CoreLockT lk(g_core.lock);
    WndRec* w = CoreWnd_L(hWnd);
    if (!w || !w->pClass) return FALSE;
    fWasDisabled = (w->dwStyle & WS_DISABLED) != 0;
    if (fWasDisabled == !bEnable) return fWasDisabled;
    if (bEnable)
      w->dwStyle &= ~WS_DISABLED;
    else
      w->dwStyle |= WS_DISABLED;
  }
  // FIXME: disabling the focus window does not take the focus away from it.
  SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  return fWasDisabled;
}

BOOL WINAPI UpdateWindow(HWND hWnd) { return IsWindow(hWnd); }
BOOL WINAPI InvalidateRect(HWND hWnd, const RECT*, BOOL) { return hWnd ? IsWindow(hWnd) : TRUE; }
BOOL WINAPI ValidateRect(HWND hWnd, const RECT*) { return hWnd ? IsWindow(hWnd) : TRUE; }

BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  if (!IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessageW(hWnd, WM_SETTEXT, 0, (LPARAM)lpString) ? TRUE : FALSE;
}

int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  if (!lpString || nMaxCount <= 0) return 0;
  lpString[0] = 0;
  return (int)SendMessageW(hWnd, WM_GETTEXT, (WPARAM)nMaxCount, (LPARAM)lpString);
}

int WINAPI GetWindowTextLengthW(HWND hWnd) {
  return (int)SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0);
}

int WINAPI GetDlgCtrlID(HWND hWnd) {
  if (!CoreSelf()) return 0;
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return (w->dwStyle & WS_CHILD) ? (int)w->id : 0;
}

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
  if (!CoreSelf()) return nullptr;
  CoreLockT lk(g_core.lock);
  WndRec* p = CoreWnd_L(hDlg);
  if (!p) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  for (WndRec* c = p->pFirstChild; c; c = c->pNext)
    if ((int)c->id == nIDDlgItem) return c->hwnd;
  return nullptr;
}

HWND WINAPI GetParent(HWND hWnd) {
  if (!CoreSelf()) return nullptr;
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hWnd);
  if (!w || w == g_core.pDesktop) return nullptr;
  if (CoreIsTopLevel_L(w)) return w->pOwner ? w->pOwner->hwnd : nullptr;
  return w->pParent->hwnd;
}

HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) {
  if (!CoreSelf()) return nullptr;
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hWndChild);
  WndRec* p = hWndNewParent ? CoreWnd_L(hWndNewParent) : g_core.pDesktop;
  if (!w || !p || w == g_core.pDesktop) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  for (WndRec* a = p; a; a = a->pParent)
    if (a == w) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  HWND old = w->pParent->hwnd;
  CoreUnlink_L(w);
  if (p == g_core.pDesktop) w->pOwner = nullptr;
  CoreLinkTop_L(p, w);
  return old;
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
  if (!CoreSelf()) return nullptr;
  CoreLockT lk(g_core.lock);
  WndRec* w = hWnd ? CoreWnd_L(hWnd) : (uCmd == GW_CHILD ? g_core.pDesktop : nullptr);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  WndRec* r = nullptr;
  switch (uCmd) {
    case GW_HWNDFIRST: r = w->pParent ? w->pParent->pFirstChild : nullptr; break;
    case GW_HWNDLAST: r = w->pParent ? w->pParent->pLastChild : nullptr; break;
    case GW_HWNDNEXT: r = w->pNext; break;
    case GW_HWNDPREV: r = w->pPrev; break;
    case GW_OWNER: r = w->pOwner; break;
    case GW_CHILD: r = w->pFirstChild; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
  return r ? r->hwnd : nullptr;
}

HWND WINAPI GetTopWindow(HWND hWnd) { return GetWindow(hWnd, GW_CHILD); }

HWND WINAPI GetDesktopWindow(void) {
  if (!CoreSelf()) return nullptr;
  CoreLockT lk(g_core.lock);
  return g_core.pDesktop ? g_core.pDesktop->hwnd : nullptr;
}

HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
  if (!CoreSelf()) return nullptr;
  CoreLockT lk(g_core.lock);
  for (WndRec* c = g_core.pDesktop->pFirstChild; c; c = c->pNext) {
    if (c->fDestroying) continue;
    if (lpClassName) {
      if (IS_INTRESOURCE(lpClassName) ? c->pClass->atom != (ATOM)(uintptr_t)lpClassName
                                      : CoreStrICmp(c->pClass->name.c_str(), lpClassName) != 0)
        continue;
    }
    if (lpWindowName && CoreStrICmp(c->text.c_str(), lpWindowName) != 0) continue;
    return c->hwnd;
  }
  return nullptr;
}

static BOOL EnumList(std::vector<HWND> list, WNDENUMPROC fn, LPARAM lParam) {
  for (HWND h : list)
    if (IsWindow(h) && !fn(h, lParam)) return FALSE;
  return TRUE;
}

BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (!CoreSelf() || !lpEnumFunc) return FALSE;
  std::vector<HWND> list;
  {
    CoreLockT lk(g_core.lock);
    list = Children_L(g_core.pDesktop);
  }
  return EnumList(list, lpEnumFunc, lParam);
}

static void Descendants_L(WndRec* w, std::vector<HWND>* out) {
  for (WndRec* c = w->pFirstChild; c; c = c->pNext) {
    out->push_back(c->hwnd);
    Descendants_L(c, out);
  }
}

BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (!CoreSelf() || !lpEnumFunc) return FALSE;
  std::vector<HWND> list;
  {
    CoreLockT lk(g_core.lock);
    WndRec* p = hWndParent ? CoreWnd_L(hWndParent) : g_core.pDesktop;
    if (!p) return FALSE;
    Descendants_L(p, &list);
  }
  return EnumList(list, lpEnumFunc, lParam);
}

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  if (lpdwProcessId) *lpdwProcessId = 0;
  if (!CoreSelf()) return 0;
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hWnd);
  if (!w || !w->pThread) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (lpdwProcessId) *lpdwProcessId = w->pThread->pProc->dwId;
  return w->pThread->dwId;
}
