// twins.exe: a fixture program of the description commands' tests, with two top-level windows of one class,
// "TwinsPad", titled "Pad 1" and "Pad 2". Each holds an Edit (id 10); only Pad 1 holds the Send
// button (id 20). Pad 2 is made last and comes up in front. Closing both ends the program.
#include "twins.h"

#include "world.h"

namespace {

int g_cPads = 0;  // pads still open

LRESULT CALLBACK TwinsPadProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_DESTROY:
      if (--g_cPads == 0) PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

HWND MakePad(LPCWSTR pszTitle, int x, int y, LPCWSTR pszText, bool fSend) {
  HWND hwnd = CreateWindowExW(0, TWINS_CLASS, pszTitle, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, x, y, 300, 140,
                              NULL, NULL, GetModuleHandleW(NULL), NULL);
  if (!hwnd) return NULL;
  ++g_cPads;
  CreateWindowExW(0, WC_EDITW, pszText, WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 30, 200, 20, hwnd,
                  (HMENU)(INT_PTR)TWINS_EDIT_ID, GetModuleHandleW(NULL), NULL);
  if (fSend)
    CreateWindowExW(0, WC_BUTTONW, TEXT("Send"), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 220, 30, 60, 24, hwnd,
                    (HMENU)(INT_PTR)TWINS_SEND_ID, GetModuleHandleW(NULL), NULL);
  return hwnd;
}

int TwinsMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  WNDCLASSW wc;
  memset(&wc, 0, sizeof(wc));
  wc.lpfnWndProc = TwinsPadProc;
  wc.hInstance = GetModuleHandleW(NULL);
  wc.lpszClassName = TWINS_CLASS;
  if (!RegisterClassW(&wc)) return 1;
  HWND hwnd1 = MakePad(TEXT("Pad 1"), 20, 20, TEXT("one"), true);
  HWND hwnd2 = MakePad(TEXT("Pad 2"), 300, 60, TEXT("two"), false);
  if (!hwnd1 || !hwnd2) return 1;
  ShowWindow(hwnd1, SW_SHOW);
  ShowWindow(hwnd2, SW_SHOW);
  SetForegroundWindow(hwnd2);
  SetFocus(GetDlgItem(hwnd2, TWINS_EDIT_ID));
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return (int)msg.wParam;
}

}  // namespace

const bool g_fTwinsRegistered = WorldRegisterApp({TWINS_PATH, TwinsMain, NULL, FALSE, 950});
