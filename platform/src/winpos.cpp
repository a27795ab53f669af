// Window position and z-order: sibling links, frames and client areas, moving and sizing
// (SetWindowPos and its forms), ShowWindow, coordinates and hit testing.
#define PLATFORM_CORE_PRIVATE
#include "internal_core.h"

#include <algorithm>

namespace {

const int kCaptionCy = 20;  // caption bar height
const int kScrollCx = 13;   // scroll bar width

bool IsOwnedBy(WndRec* w, WndRec* owner) {
  for (WndRec* o = w->pOwner; o; o = o->pOwner)
    if (o == owner) return true;
  return false;
}

RECT Insets(const WndRec* w) {
  RECT r = {0, 0, 0, 0};
  if (!w->pClass) return r;
  if ((w->dwStyle & WS_CAPTION) == WS_CAPTION) {
    r.left = r.right = r.bottom = 1;
    r.top = 1 + kCaptionCy;
  } else if (w->dwStyle & (WS_BORDER | WS_DLGFRAME)) {
    r.left = r.right = r.top = r.bottom = 1;
  }
  if (w->dwExStyle & WS_EX_CLIENTEDGE) { r.left += 2; r.top += 2; r.right += 2; r.bottom += 2; }
  if (w->dwStyle & WS_VSCROLL) r.right += kScrollCx;
  if (w->dwStyle & WS_HSCROLL) r.bottom += kScrollCx;
  return r;
}

}  // namespace

// ---- Links -------------------------------------------------------------------------------------

void CoreUnlink_L(WndRec* w) {
  WndRec* p = w->pParent;
  if (!p) return;
  if (w->pPrev) w->pPrev->pNext = w->pNext; else p->pFirstChild = w->pNext;
  if (w->pNext) w->pNext->pPrev = w->pPrev; else p->pLastChild = w->pPrev;
  w->pNext = w->pPrev = nullptr;
}

void CoreLinkAfter_L(WndRec* p, WndRec* w, WndRec* after) {  // after NULL: at the head
  w->pParent = p;
  w->pPrev = after;
  w->pNext = after ? after->pNext : p->pFirstChild;
  if (w->pNext) w->pNext->pPrev = w; else p->pLastChild = w;
  if (after) after->pNext = w; else p->pFirstChild = w;
}

// Top of w's band: topmost windows stay above the others.
void CoreLinkTop_L(WndRec* p, WndRec* w) {
  WndRec* after = nullptr;
  if (p == g_core.pDesktop && !(w->dwExStyle & WS_EX_TOPMOST))
    for (WndRec* c = p->pFirstChild; c && (c->dwExStyle & WS_EX_TOPMOST); c = c->pNext) after = c;
  CoreLinkAfter_L(p, w, after);
}

void CoreLinkBottom_L(WndRec* p, WndRec* w) { CoreLinkAfter_L(p, w, p->pLastChild); }

// Sends WM_MOVE and WM_SIZE with the client area's position and size.
void CoreSendMoveSize(HWND h, bool fMove, bool fSize) {
  RECT rc = {0, 0, 0, 0};
  POINT pt = {0, 0};
  {
    CoreLockT lk(g_core.lock);
    WndRec* w = CoreWnd_L(h);
    if (!w) return;
    RECT in = Insets(w);
    rc.right = (w->rc.right - w->rc.left) - in.left - in.right;
    rc.bottom = (w->rc.bottom - w->rc.top) - in.top - in.bottom;
    pt.x = w->rc.left + in.left;
    pt.y = w->rc.top + in.top;
  }
  if (fSize) SendMessageW(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(std::max(0L, (long)rc.right), std::max(0L, (long)rc.bottom)));
  if (fMove) SendMessageW(h, WM_MOVE, 0, MAKELPARAM(pt.x, pt.y));
}

RECT CoreScreenRect_L(const WndRec* w) {
  RECT r = w->rc;
  if (w->pParent && w->pParent != g_core.pDesktop) {
    RECT pc = CoreClientRectScreen_L(w->pParent);
    r.left += pc.left;
    r.right += pc.left;
    r.top += pc.top;
    r.bottom += pc.top;
  }
  return r;
}

RECT CoreClientRectScreen_L(const WndRec* w) {
  RECT r = CoreScreenRect_L(w);
  RECT in = Insets(w);
  r.left += in.left;
  r.top += in.top;
  r.right -= in.right;
  r.bottom -= in.bottom;
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Brings w and every window it owns (directly or not) to the top, keeping their relative order,
// the owned ones above it.
static void BringGroupToTop_L(WndRec* w) {
  WndRec* p = w->pParent;
  std::vector<WndRec*> group;
  for (WndRec* c = p->pFirstChild; c; c = c->pNext)
    if (c != w && IsOwnedBy(c, w)) group.push_back(c);
  group.push_back(w);
  for (WndRec* g : group) CoreUnlink_L(g);
  for (auto it = group.rbegin(); it != group.rend(); ++it) CoreLinkTop_L(p, *it);
}

void CoreBringToTop_L(WndRec* w) {
  WndRec* p = w->pParent;
  if (!p) return;
  if (p != g_core.pDesktop) {
    CoreUnlink_L(w);
    CoreLinkAfter_L(p, w, nullptr);
    return;
  }
  // An owned window brings its owners along (below it).
  WndRec* root = w;
  while (root->pOwner) root = root->pOwner;
  if (root != w) BringGroupToTop_L(root);
  BringGroupToTop_L(w);
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  bool fWasVisible, fShow = nCmdShow != SW_HIDE, fActivate = false;
  {
    if (!CoreSelf()) return FALSE;
    CoreLockT lk(g_core.lock);
    WndRec* w = CoreWnd_L(hWnd);
    if (!w || !w->pClass) return FALSE;
    fWasVisible = (w->dwStyle & WS_VISIBLE) != 0;
    fActivate = fShow && CoreIsTopLevel_L(w) && nCmdShow != SW_SHOWNA &&
                nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWMINNOACTIVE &&
                nCmdShow != SW_MINIMIZE && !w->fDestroying;
  }
  if (fShow != fWasVisible) {
    SendMessageW(hWnd, WM_SHOWWINDOW, fShow ? TRUE : FALSE, 0);
    HWND hwndNext = nullptr, hwndKill = nullptr;
    {
      CoreLockT lk(g_core.lock);
      WndRec* w = CoreWnd_L(hWnd);
      if (!w) return fWasVisible;
      if (fShow) {
        w->dwStyle |= WS_VISIBLE;
      } else {
        w->dwStyle &= ~WS_VISIBLE;
        hwndNext = CoreWindowGone_L(w, &hwndKill);
      }
    }
    if (hwndKill) SendMessageW(hwndKill, WM_KILLFOCUS, 0, 0);
    if (hwndNext) CoreActivateTopLevel(hwndNext);
  }
  if (fActivate) CoreActivateTopLevel(hWnd);
  return fWasVisible;
}

// ---- Geometry ---------------------------------------------------------------------------------

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  if (!CoreSelf() || !lpRect) return FALSE;
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *lpRect = CoreScreenRect_L(w);
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  if (!CoreSelf() || !lpRect) return FALSE;
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  RECT r = CoreClientRectScreen_L(w);
  *lpRect = RECT{0, 0, r.right - r.left, r.bottom - r.top};
  return TRUE;
}

static bool ClientOrigin(HWND hWnd, POINT* pt) {
  if (!CoreSelf()) return false;
  CoreLockT lk(g_core.lock);
  WndRec* w = hWnd ? CoreWnd_L(hWnd) : g_core.pDesktop;
  if (!w) return false;
  RECT r = CoreClientRectScreen_L(w);
  pt->x = r.left;
  pt->y = r.top;
  return true;
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  POINT o;
  if (!lpPoint || !ClientOrigin(hWnd, &o)) return FALSE;
  lpPoint->x += o.x;
  lpPoint->y += o.y;
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  POINT o;
  if (!lpPoint || !ClientOrigin(hWnd, &o)) return FALSE;
  lpPoint->x -= o.x;
  lpPoint->y -= o.y;
  return TRUE;
}

int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
  POINT a, b;
  if (!ClientOrigin(hWndFrom, &a) || !ClientOrigin(hWndTo, &b)) return 0;
  for (UINT i = 0; i < cPoints; ++i) {
    lpPoints[i].x += a.x - b.x;
    lpPoints[i].y += a.y - b.y;
  }
  return MAKELONG((WORD)(short)(a.x - b.x), (WORD)(short)(a.y - b.y));
}

static bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

static WndRec* Deepest_L(WndRec* w, POINT pt) {
  for (WndRec* c = w->pFirstChild; c; c = c->pNext)
    if ((c->dwStyle & WS_VISIBLE) && Contains(CoreScreenRect_L(c), pt)) return Deepest_L(c, pt);
  return w;
}

HWND WINAPI WindowFromPoint(POINT Point) {
  if (!CoreSelf()) return nullptr;
  CoreLockT lk(g_core.lock);
  for (WndRec* c = g_core.pDesktop->pFirstChild; c; c = c->pNext)
    if ((c->dwStyle & WS_VISIBLE) && Contains(CoreScreenRect_L(c), Point))
      return Deepest_L(c, Point)->hwnd;
  return nullptr;
}

HWND WINAPI ChildWindowFromPoint(HWND hWndParent, POINT Point) {
  if (!CoreSelf()) return nullptr;
  CoreLockT lk(g_core.lock);
  WndRec* p = CoreWnd_L(hWndParent);
  if (!p) return nullptr;
  RECT cr = CoreClientRectScreen_L(p);
  POINT s = {Point.x + cr.left, Point.y + cr.top};
  if (!Contains(CoreScreenRect_L(p), s)) return nullptr;
  for (WndRec* c = p->pFirstChild; c; c = c->pNext)
    if (Contains(CoreScreenRect_L(c), s)) return c->hwnd;
  return hWndParent;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL, DWORD dwExStyle) {
  if (!lpRect) return FALSE;
  WndRec tmp;
  ClassRec cls;
  tmp.pClass = &cls;
  tmp.dwStyle = dwStyle;
  tmp.dwExStyle = dwExStyle;
  RECT in = Insets(&tmp);
  lpRect->left -= in.left;
  lpRect->top -= in.top;
  lpRect->right += in.right;
  lpRect->bottom += in.bottom;
  return TRUE;
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                         UINT uFlags) {
  WINDOWPOS wp = {hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags};
  RECT old;
  {
    if (!CoreSelf()) return FALSE;
    CoreLockT lk(g_core.lock);
    WndRec* w = CoreWnd_L(hWnd);
    if (!w || !w->pClass) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    old = w->rc;
    if (uFlags & SWP_NOMOVE) {
      wp.x = old.left;
      wp.y = old.top;
    }
    if (uFlags & SWP_NOSIZE) {
      wp.cx = old.right - old.left;
      wp.cy = old.bottom - old.top;
    }
  }
  if (!(uFlags & SWP_NOSENDCHANGING)) SendMessageW(hWnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
  bool fActivate = false;
  HWND hwndNext = nullptr, hwndKill = nullptr;
  {
    CoreLockT lk(g_core.lock);
    WndRec* w = CoreWnd_L(hWnd);
    if (!w) return FALSE;
    w->rc = RECT{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    bool fTop = CoreIsTopLevel_L(w);
    if (!(wp.flags & SWP_NOZORDER)) {
      HWND after = wp.hwndInsertAfter;
      if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        if (fTop) {
          if (after == HWND_TOPMOST) w->dwExStyle |= WS_EX_TOPMOST;
          else w->dwExStyle &= ~WS_EX_TOPMOST;
        }
        CoreBringToTop_L(w);
        fActivate = fTop;
      } else if (after == HWND_TOP) {
        CoreBringToTop_L(w);
        fActivate = fTop;
      } else if (after == HWND_BOTTOM) {
        if (fTop) w->dwExStyle &= ~WS_EX_TOPMOST;
        CoreUnlink_L(w);
        CoreLinkBottom_L(w->pParent ? w->pParent : g_core.pDesktop, w);
      } else {
        WndRec* a = CoreWnd_L(after);
        if (a && a != w && a->pParent == w->pParent) {
          WndRec* p = w->pParent;
          CoreUnlink_L(w);
          CoreLinkAfter_L(p, w, a);
        }
      }
    }
    if (wp.flags & SWP_SHOWWINDOW) w->dwStyle |= WS_VISIBLE;
    if (wp.flags & SWP_HIDEWINDOW) {
      w->dwStyle &= ~WS_VISIBLE;
      hwndNext = CoreWindowGone_L(w, &hwndKill);
    }
    if ((wp.flags & SWP_NOACTIVATE) || !(w->dwStyle & WS_VISIBLE)) fActivate = false;
  }
  if (hwndKill) SendMessageW(hwndKill, WM_KILLFOCUS, 0, 0);
  SendMessageW(hWnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
  if (hwndNext) CoreActivateTopLevel(hwndNext);
  if (fActivate) CoreActivateTopLevel(hWnd);
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) {
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL WINAPI BringWindowToTop(HWND hWnd) {
  return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}
