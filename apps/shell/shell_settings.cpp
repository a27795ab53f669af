// The desktop's settings dialog (shell.rc, dialog 200): enables or disables the Active Desktop,
// puts items on the desktop or takes them off, and sets the heights of the first five panes.
// "&Apply" and OK write the key and the desktop shows it; the dialog shows the key again whenever
// it changes behind it (another program, a restored bookmark).
#include "shell_internal.h"

namespace {

HWND s_hDlg = NULL;                // the open dialog
ShellActiveDesktop s_adLoaded;     // the settings the dialog shows (as last read or written)

void SettingsShow(HWND hDlg, const ShellActiveDesktop& ad) {
  CheckDlgButton(hDlg, SHELL_IDC_ENABLED, ad.fEnabled ? BST_CHECKED : BST_UNCHECKED);
  for (int j = 0; j < SHELL_ITEM_SLOTS; j++) {
    HWND hBox = GetDlgItem(hDlg, SHELL_IDC_ITEM_FIRST + j);
    if (j < (int)ad.items.size()) {
      const ShellDesktopItem& item = ad.items[j];
      SetWindowTextW(hBox, item.title.empty() ? item.name.c_str() : item.title.c_str());
      CheckDlgButton(hDlg, SHELL_IDC_ITEM_FIRST + j, item.fOnDesktop ? BST_CHECKED : BST_UNCHECKED);
      ShowWindow(hBox, SW_SHOWNA);
    } else {
      SetWindowTextW(hBox, TEXT(""));
      CheckDlgButton(hDlg, SHELL_IDC_ITEM_FIRST + j, BST_UNCHECKED);
      ShowWindow(hBox, SW_HIDE);
    }
  }
  for (int i = 0; i < SHELL_HEIGHTS; i++)
    SetDlgItemInt(hDlg, SHELL_IDC_HEIGHT_FIRST + i, ad.aHeights[i], FALSE);
}

void SettingsLoad(HWND hDlg) {
  ShellReadActiveDesktop(&s_adLoaded);
  SettingsShow(hDlg, s_adLoaded);
}

// The settings as the dialog shows them; items beyond its slots keep their state.
ShellActiveDesktop SettingsFromControls(HWND hDlg) {
  ShellActiveDesktop ad = s_adLoaded;
  ad.fEnabled = IsDlgButtonChecked(hDlg, SHELL_IDC_ENABLED) == BST_CHECKED;
  for (int j = 0; j < SHELL_ITEM_SLOTS && j < (int)ad.items.size(); j++)
    ad.items[j].fOnDesktop = IsDlgButtonChecked(hDlg, SHELL_IDC_ITEM_FIRST + j) == BST_CHECKED;
  for (int i = 0; i < SHELL_HEIGHTS; i++) {
    BOOL fOk = FALSE;
    UINT n = GetDlgItemInt(hDlg, SHELL_IDC_HEIGHT_FIRST + i, &fOk, FALSE);
    ad.aHeights[i] = fOk ? n : 0;
  }
  return ad;
}

void SettingsApply(HWND hDlg) {
  ShellWriteActiveDesktop(SettingsFromControls(hDlg));
  SettingsLoad(hDlg);
  HWND hwndDesktop = GetParent(hDlg);
  if (hwndDesktop) ShellDesktopReload(hwndDesktop);
}

// The key changed behind the dialog: show it as it is now (what the user had not applied yet is
// replaced). Nothing happens while the key is as the dialog last saw it.
void SettingsRefresh(HWND hDlg) {
  ShellActiveDesktop ad;
  ShellReadActiveDesktop(&ad);
  if (ad == s_adLoaded) return;
  s_adLoaded = ad;
  SettingsShow(hDlg, s_adLoaded);
}

INT_PTR SettingsOnCommand(HWND hDlg, WPARAM wParam) {
  switch (LOWORD(wParam)) {
    case SHELL_IDC_APPLY:
      SettingsApply(hDlg);
      return TRUE;
    case IDOK:
      SettingsApply(hDlg);
      EndDialog(hDlg, IDOK);
      return TRUE;
    case IDCANCEL:
      EndDialog(hDlg, IDCANCEL);
      return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK SettingsDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM) {
  switch (uMsg) {
    case WM_INITDIALOG:
      s_hDlg = hDlg;
      SettingsLoad(hDlg);
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) SettingsRefresh(hDlg);
      return FALSE;
    case SHELL_WM_REFRESH:
      SettingsRefresh(hDlg);
      return TRUE;
    case WM_COMMAND:
      return SettingsOnCommand(hDlg, wParam);
    case WM_DESTROY:
      if (s_hDlg == hDlg) s_hDlg = NULL;
      return FALSE;
  }
  return FALSE;
}

}  // namespace

HWND ShellSettingsDialog(void) { return s_hDlg && IsWindow(s_hDlg) ? s_hDlg : NULL; }

void ShellOpenSettings(HWND hwndDesktop) {
  HWND hDlg = ShellSettingsDialog();
  if (hDlg) {
    SetForegroundWindow(hDlg);
    return;
  }
  DialogBoxParamW(g_hShellInstance, MAKEINTRESOURCEW(SHELL_IDD_SETTINGS), hwndDesktop,
                  SettingsDlgProc, 0);
}
