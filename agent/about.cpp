// The About box (dialog 103) and its animation: three stacked icons of which one is shown at a
// time, running 0, 1, 2, 1, 0, ... every 500 ms.
#include "agent.h"

static int s_nAboutFrame = 0;       // the frame shown: 0, 1 or 2
static int s_nAboutDirection = -1;  // +1 forward, -1 backward; reversed at frames 0 and 2

void ShowAboutBox(void) {
  HRSRC hResource = FindResourceW(g_hInstance, MAKEINTRESOURCEW(IDD_ABOUT), RT_DIALOG);
  if (!hResource) return;
  HGLOBAL hTemplate = LoadResource(g_hInstance, hResource);
  if (!hTemplate) return;
  DialogBoxIndirectParamW(g_hInstance, (LPCDLGTEMPLATEW)hTemplate, NULL, AboutDlgProc, 0);
}

static void OnAboutTimer(HWND hDlg) {
  if (s_nAboutFrame == 0 || s_nAboutFrame == 2) s_nAboutDirection = -s_nAboutDirection;
  s_nAboutFrame += s_nAboutDirection;
  ShowWindow(GetDlgItem(hDlg, IDC_ANIM0), s_nAboutFrame == 0 ? SW_SHOW : SW_HIDE);
  ShowWindow(GetDlgItem(hDlg, IDC_ANIM1), s_nAboutFrame == 1 ? SW_SHOW : SW_HIDE);
  ShowWindow(GetDlgItem(hDlg, IDC_ANIM2), s_nAboutFrame == 2 ? SW_SHOW : SW_HIDE);
}

INT_PTR CALLBACK AboutDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM) {
  switch (uMsg) {
    case WM_INITDIALOG:
      s_nAboutFrame = 0;
      s_nAboutDirection = -1;  // the first tick reverses it: forward
      SetTimer(hDlg, IDT_ABOUTANIM, 500, NULL);
      break;
    case WM_TIMER:
      OnAboutTimer(hDlg);
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(hDlg, LOWORD(wParam));
      break;
    case WM_DESTROY:
      KillTimer(hDlg, IDT_ABOUTANIM);
      break;
  }
  return FALSE;
}
