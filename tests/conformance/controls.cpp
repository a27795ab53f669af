// The recording parent window of the control tests.
#include "controls.h"

ConfNotifyValue g_pfnNotifyValue;
const UINT* g_pNotifyCodes;
const UINT* g_pCommandCodes;
UINT g_uVetoCode;

bool ConfCodeIn(UINT code, const UINT* pCodes) {
  if (!pCodes) return true;
  for (; *pCodes; pCodes++)
    if (*pCodes == code) return true;
  return false;
}

static LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NOTIFY: {
      const NMHDR* pnm = (const NMHDR*)lParam;
      if (!ConfCodeIn(pnm->code, g_pNotifyCodes)) break;
      CHECK_EQ((UINT_PTR)wParam, pnm->idFrom);
      CHECK_EQ((UINT_PTR)GetDlgCtrlID(pnm->hwndFrom), pnm->idFrom);
      ConfSeqAdd(pnm->hwndFrom, WM_NOTIFY, (WPARAM)pnm->code, g_pfnNotifyValue ? g_pfnNotifyValue(pnm) : 0);
      return (g_uVetoCode && pnm->code == g_uVetoCode) ? TRUE : 0;
    }
    case WM_COMMAND:
      if (lParam && ConfCodeIn(HIWORD(wParam), g_pCommandCodes)) ConfSeqAdd(hwnd, WM_COMMAND, wParam, ConfSeqIndex((HWND)lParam));
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND ConfMakeParent() {
  g_pfnNotifyValue = nullptr;
  g_pNotifyCodes = nullptr;
  g_pCommandCodes = nullptr;
  g_uVetoCode = 0;
  ConfRegisterClass(TEXT("ConfParent"), ParentProc);
  HWND hwnd = CreateWindowExW(0, TEXT("ConfParent"), TEXT("parent"), WS_POPUP | WS_VISIBLE, 0, 0, 320, 240,
                              nullptr, nullptr, ConfInstance(), nullptr);
  if (hwnd) ConfSeqName(hwnd, 0);
  return hwnd;
}

HWND ConfMakeControl(HWND hwndParent, const WCHAR* pszClass, DWORD dwStyle, int id) {
  HWND hwnd = CreateWindowExW(0, pszClass, TEXT(""), WS_CHILD | WS_VISIBLE | dwStyle, 5, 5, 300, 200, hwndParent,
                              (HMENU)(INT_PTR)id, ConfInstance(), nullptr);
  if (hwnd) ConfSeqName(hwnd, 1);
  return hwnd;
}
