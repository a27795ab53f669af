// Drawing: the GDI calls with which the sample programs' own controls paint themselves (WM_PAINT).
// The emulated device has no screen buffer: these calls check their arguments and draw nothing
// (FIXME: no pixels; what a window shows is read from its state, see DeviceScreenText). On
// Windows the same calls draw.
#ifndef WINCE_GDI_H
#define WINCE_GDI_H

#include "wince/base.h"
#include "wince/window.h"

typedef struct tagPAINTSTRUCT {
  HDC hdc;             // the window's device context for painting
  BOOL fErase;         // the background must be erased
  RECT rcPaint;        // the part to paint (client coordinates)
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))

#define COLOR_WINDOW 5
#define COLOR_WINDOWTEXT 8
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17

#define TRANSPARENT 1
#define OPAQUE 2

#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_VCENTER 0x00000004
#define DT_SINGLELINE 0x00000020
#define DT_NOPREFIX 0x00000800
#define DT_END_ELLIPSIS 0x00008000

#define DEFAULT_GUI_FONT 17
#define CLR_INVALID 0xFFFFFFFF

// A device context for the window's invalid part (the emulator has none to give: a placeholder
// handle that every drawing call below accepts). The window is validated.
HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
// The drawing calls: TRUE (or the documented success value) for a context from BeginPaint.
int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format);
int WINAPI SetBkMode(HDC hdc, int mode);              // the previous mode (OPAQUE at first)
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);  // the previous color (black at first)
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);      // the previous object (NULL here)
// The colours of the device's scheme (the standard Windows values) and their stock brushes.
DWORD WINAPI GetSysColor(int nIndex);
HBRUSH WINAPI GetSysColorBrush(int nIndex);

#endif
