// Drawing on a device without a screen buffer: the GDI calls of the programs' WM_PAINT handlers
// are accepted and draw nothing (FIXME: no pixels on the emulated device).
#include "wince.h"

namespace {
// The one placeholder context BeginPaint gives out.
HDC const kPaintDc = (HDC)(ULONG_PTR)0x0DC0;

DWORD ColorOf(int nIndex) {
  switch (nIndex) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(0, 0, 128);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(192, 192, 192);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
  }
  return 0;
}
}  // namespace

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  if (!IsWindow(hWnd) || !lpPaint) return NULL;
  memset(lpPaint, 0, sizeof *lpPaint);
  lpPaint->hdc = kPaintDc;
  GetClientRect(hWnd, &lpPaint->rcPaint);
  return kPaintDc;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) { return IsWindow(hWnd) && lpPaint; }

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH) { return hDC == kPaintDc && lprc; }
int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH) { return hDC == kPaintDc && lprc; }

int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int, LPRECT lprc, UINT) {
  return hdc == kPaintDc && lpchText && lprc ? 1 : 0;  // the height of a line drawn: none here
}

int WINAPI SetBkMode(HDC hdc, int) { return hdc == kPaintDc ? OPAQUE : 0; }
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF) { return hdc == kPaintDc ? RGB(0, 0, 0) : CLR_INVALID; }
HGDIOBJ WINAPI SelectObject(HDC, HGDIOBJ) { return NULL; }

DWORD WINAPI GetSysColor(int nIndex) { return ColorOf(nIndex); }
HBRUSH WINAPI GetSysColorBrush(int nIndex) { return (HBRUSH)(ULONG_PTR)(0x0B00 + nIndex); }
