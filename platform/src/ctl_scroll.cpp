// Scroll bars: the ScrollBar control and the bars of any window (SB_HORZ, SB_VERT), with
// SetScrollInfo / GetScrollInfo and friends. A tap on a scroll bar control sends its parent
// WM_HSCROLL or WM_VSCROLL with the line or page code and then SB_ENDSCROLL; the owner moves
// the bar itself, as on the device.
#include <algorithm>
#include <map>
#include <utility>

#include "internal_ui_ctl.h"

namespace {

const int kArrowSize = 16;   // pixels of each arrow button

const int kWindowBarMax = 100;  // a window's own bar starts with the range 0 to 100

struct ScrollState {
  int nMin = 0;      // range start
  int nMax = 0;      // range end (a scroll bar control starts with an empty range)
  UINT nPage = 0;    // page size
  int nPos = 0;      // position
  bool fSet = false; // a program set something (window bars only show then)
};

UiStateMap<ScrollState> g_scrollbars;                  // the ScrollBar controls
std::recursive_mutex g_barLock;                        // guards g_bars
// Window bars by window and SB_HORZ/SB_VERT: made when first asked for, removed when the window is
// freed (UiWindowBarsGone).
std::map<std::pair<HWND, int>, ScrollState> g_bars;

int MaxPos(const ScrollState& s) {
  int span = s.nPage > 0 ? static_cast<int>(s.nPage) - 1 : 0;
  return std::max(s.nMin, s.nMax - span);
}

void Apply(ScrollState* s, const SCROLLINFO& si) {
  if (si.fMask & SIF_RANGE) {
    s->nMin = si.nMin;
    s->nMax = std::max(si.nMin, si.nMax);
  }
  if (si.fMask & SIF_PAGE) {
    long long range = static_cast<long long>(s->nMax) - s->nMin + 1;
    s->nPage = static_cast<UINT>(std::min<long long>(si.nPage, range));
  }
  if (si.fMask & SIF_POS) s->nPos = si.nPos;
  s->nPos = std::min(std::max(s->nPos, s->nMin), MaxPos(*s));
  s->fSet = true;
}

void Fill(const ScrollState& s, SCROLLINFO* si) {
  if (si->fMask & SIF_RANGE) {
    si->nMin = s.nMin;
    si->nMax = s.nMax;
  }
  if (si->fMask & SIF_PAGE) si->nPage = s.nPage;
  if (si->fMask & SIF_POS) si->nPos = s.nPos;
  if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s.nPos;
}

bool IsScrollBarControl(HWND hwnd) {
  WCHAR cls[16];
  return GetClassNameW(hwnd, cls, 16) > 0 && UiIEqual(cls, u"ScrollBar");
}

// Calls f with the state of the bar; false when there is none.
template <class F>
bool WithBar(HWND hwnd, int fnBar, F f) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (fnBar == SB_CTL) {
    if (!IsScrollBarControl(hwnd)) return false;
    auto lock = g_scrollbars.Lock();
    ScrollState* s = g_scrollbars.Get(hwnd);
    if (s == nullptr) return false;
    f(s);
    return true;
  }
  if (fnBar != SB_HORZ && fnBar != SB_VERT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  {
    std::lock_guard<std::recursive_mutex> lock(g_barLock);
    auto key = std::make_pair(hwnd, fnBar);
    auto it = g_bars.find(key);
    if (it == g_bars.end()) {
      ScrollState fresh;
      fresh.nMax = kWindowBarMax;
      it = g_bars.emplace(key, fresh).first;
    }
    f(&it->second);
  }
  // A window freed meanwhile (its bars removed before they were made again here) leaves none.
  if (!IsWindow(hwnd)) UiWindowBarsGone(hwnd);
  return true;
}

LRESULT OnCreate(HWND hwnd) {
  auto lock = g_scrollbars.Lock();
  g_scrollbars.Create(hwnd);
  return 0;
}

// A tap: arrows scroll a line, the track a page (towards the stylus); then SB_ENDSCROLL.
LRESULT OnLButtonDown(HWND hwnd, LPARAM lParam) {
  bool fVert = (GetWindowLongW(hwnd, GWL_STYLE) & SBS_VERT) != 0;
  RECT rc{};
  GetClientRect(hwnd, &rc);
  int length = fVert ? rc.bottom - rc.top : rc.right - rc.left;
  int at = fVert ? static_cast<short>(HIWORD(lParam)) : static_cast<short>(LOWORD(lParam));
  int thumb = kArrowSize;
  {
    auto lock = g_scrollbars.Lock();
    ScrollState* s = g_scrollbars.Get(hwnd);
    if (s == nullptr) return 0;
    int track = std::max(1, length - 2 * kArrowSize);
    long long span = static_cast<long long>(MaxPos(*s)) - s->nMin;
    if (span > 0) thumb = kArrowSize + static_cast<int>((static_cast<long long>(s->nPos) - s->nMin) * (track - 1) / span);
  }
  int code;
  if (at < kArrowSize) code = SB_LINEUP;
  else if (at >= length - kArrowSize) code = SB_LINEDOWN;
  else code = at < thumb ? SB_PAGEUP : SB_PAGEDOWN;
  HWND parent = GetParent(hwnd);
  UINT msg = fVert ? WM_VSCROLL : WM_HSCROLL;
  SendMessageW(parent, msg, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(hwnd));
  SendMessageW(parent, msg, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(hwnd));
  return 0;
}

LRESULT OnSbm(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case SBM_SETPOS: {
      int previous = GetScrollPos(hwnd, SB_CTL);
      SetScrollPos(hwnd, SB_CTL, static_cast<int>(wParam), lParam != 0);
      return previous;
    }
    case SBM_GETPOS: return GetScrollPos(hwnd, SB_CTL);
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      int previous = GetScrollPos(hwnd, SB_CTL);
      SetScrollRange(hwnd, SB_CTL, static_cast<int>(wParam), static_cast<int>(lParam), msg == SBM_SETRANGEREDRAW);
      return previous;
    }
    case SBM_GETRANGE: {
      int nMin = 0, nMax = 0;
      GetScrollRange(hwnd, SB_CTL, &nMin, &nMax);
      if (wParam != 0) *reinterpret_cast<int*>(wParam) = nMin;
      if (lParam != 0) *reinterpret_cast<int*>(lParam) = nMax;
      return 0;
    }
    case SBM_SETSCROLLINFO:
      return lParam ? SetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lParam), wParam != 0) : 0;
    case SBM_GETSCROLLINFO:
      return lParam ? GetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPSCROLLINFO>(lParam)) : FALSE;
  }
  return 0;
}

std::u16string BarText(const ScrollState& s) {
  return u"position " + UiNum(s.nPos) + u" of " + UiNum(s.nMin) + u".." + UiNum(s.nMax) + u", page " + UiNum(s.nPage);
}

}  // namespace

int WINAPI SetScrollInfo(HWND hwnd, int fnBar, LPCSCROLLINFO lpsi, BOOL) {
  int pos = 0;
  if (lpsi == nullptr) return 0;
  WithBar(hwnd, fnBar, [&](ScrollState* s) {
    Apply(s, *lpsi);
    pos = s->nPos;
  });
  return pos;
}

BOOL WINAPI GetScrollInfo(HWND hwnd, int fnBar, LPSCROLLINFO lpsi) {
  if (lpsi == nullptr) return FALSE;
  return WithBar(hwnd, fnBar, [&](ScrollState* s) { Fill(*s, lpsi); }) ? TRUE : FALSE;
}

int WINAPI SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
  int previous = GetScrollPos(hWnd, nBar);
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, nPos, 0};
  SetScrollInfo(hWnd, nBar, &si, bRedraw);
  return previous;
}

int WINAPI GetScrollPos(HWND hWnd, int nBar) {
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hWnd, nBar, &si) ? si.nPos : 0;
}

BOOL WINAPI SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  if (!IsWindow(hWnd)) return FALSE;
  SCROLLINFO si{sizeof si, SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
  SetScrollInfo(hWnd, nBar, &si, bRedraw);
  return TRUE;
}

BOOL WINAPI GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos) {
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  BOOL ok = GetScrollInfo(hWnd, nBar, &si);
  if (lpMinPos != nullptr) *lpMinPos = si.nMin;
  if (lpMaxPos != nullptr) *lpMaxPos = si.nMax;
  return ok;
}

LRESULT CALLBACK UiScrollBarWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case WM_LBUTTONDOWN: return OnLButtonDown(hwnd, lParam);
    case SBM_SETPOS:
    case SBM_GETPOS:
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
    case SBM_GETRANGE:
    case SBM_SETSCROLLINFO:
    case SBM_GETSCROLLINFO: return OnSbm(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY: g_scrollbars.Destroy(hwnd); break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool UiScrollBarDescribe(HWND hwnd, std::vector<std::u16string>* pLines) {
  bool fVert = (GetWindowLongW(hwnd, GWL_STYLE) & SBS_VERT) != 0;
  auto lock = g_scrollbars.Lock();
  ScrollState* s = g_scrollbars.Get(hwnd);
  if (s == nullptr) return false;
  pLines->push_back(std::u16string(fVert ? u"vertical" : u"horizontal") + u" scroll bar, " + BarText(*s));
  return true;
}

void UiWindowBarsGone(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> lock(g_barLock);
  g_bars.erase(std::make_pair(hwnd, static_cast<int>(SB_HORZ)));
  g_bars.erase(std::make_pair(hwnd, static_cast<int>(SB_VERT)));
}

std::u16string UiWindowScrollText(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> lock(g_barLock);
  std::u16string text;
  for (int bar : {SB_HORZ, SB_VERT}) {
    auto it = g_bars.find(std::make_pair(hwnd, bar));
    if (it == g_bars.end() || !it->second.fSet) continue;
    if (!text.empty()) text += u"; ";
    text += (bar == SB_HORZ ? u"horizontal " : u"vertical ") + BarText(it->second);
  }
  return text;
}
