// Tour step of the desktop shell: the Active Desktop settings dialog with some items ticked. The
// bookmark keeps the settings themselves (the registry key), so restoring puts the key back, the
// desktop shows it again and the dialog opens (or, when open, shows it).
#include <string>
#include <vector>

#include "screen_text.h"
#include "shell.h"
#include "tour.h"

namespace {

HWND ShellTourDialog(void) { return WorldFindWindow(TEXT("#32770"), SHELL_SETTINGS_TITLE); }

// What the user asks of the dialog: the Active Desktop on or off, each item (by its title) on the
// desktop or not, and the five heights as typed.
struct ShellTourSettings {
  bool fEnabled;
  std::vector<std::pair<std::basic_string<WCHAR>, bool>> items;
  const WCHAR* apszHeights[SHELL_HEIGHTS];
};

const ShellTourSettings kPlace = {
    true,
    {{TEXT("Today's appointments"), true}, {TEXT("Headlines"), true}, {TEXT("Open tasks"), false}, {TEXT("Weather"), true}},
    {TEXT("45"), TEXT("35"), TEXT("25"), TEXT("0"), TEXT("20")}};
const ShellTourSettings kElsewhere = {
    false,
    {{TEXT("Today's appointments"), false}, {TEXT("Headlines"), false}, {TEXT("Open tasks"), true}, {TEXT("Weather"), true}},
    {TEXT("80"), TEXT("0"), TEXT("15"), TEXT("50"), TEXT("0")}};

// Opens the settings dialog as the user does: Start, then "Desktop Settings...".
bool ShellTourOpenDialog(std::string* pError) {
  if (ShellTourDialog()) return true;
  HWND hTaskbar = WorldFindWindow(SHELL_TASKBAR_CLASS);
  if (!hTaskbar) {
    *pError = "no taskbar";
    return false;
  }
  DeviceQueueMenuChoice({SHELL_START_SETTINGS_TEXT});
  if (!DeviceTapButton(GetDlgItem(hTaskbar, SHELL_START_ID))) {
    *pError = "cannot tap the Start button";
    return false;
  }
  if (!WorldWaitFor([] { return ShellTourDialog() != NULL && GetForegroundWindow() == ShellTourDialog(); })) {
    *pError = "the settings dialog did not open";
    return false;
  }
  return true;
}

bool ShellTourSetCheck(HWND hBox, bool fWanted) {
  if (!hBox) return false;
  bool fChecked = SendMessageW(hBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
  return fChecked == fWanted || DeviceTapButton(hBox);
}

// Taps the field, selects what it holds and types the new text over it.
bool ShellTourTypeOver(HWND hEdit, const WCHAR* pszText) {
  if (!hEdit || !DeviceTap(hEdit, 1, 1) || !DevicePressKey(VK_HOME)) return false;
  DeviceSetShift(true);
  bool fOk = DevicePressKey(VK_END);
  DeviceSetShift(false);
  return fOk && DeviceType(pszText);
}

// Fills the open dialog in and taps Apply.
bool ShellTourFillIn(const ShellTourSettings& s, std::string* pError) {
  HWND hDlg = ShellTourDialog();
  if (!hDlg) {
    *pError = "the settings dialog is not open";
    return false;
  }
  if (!ShellTourSetCheck(GetDlgItem(hDlg, SHELL_IDC_ENABLED), s.fEnabled)) {
    *pError = "cannot tick the Active Desktop";
    return false;
  }
  for (const auto& item : s.items) {
    HWND hBox = NULL;
    for (int j = 0; j < SHELL_ITEM_SLOTS && !hBox; j++) {
      HWND h = GetDlgItem(hDlg, SHELL_IDC_ITEM_FIRST + j);
      if (IsWindowVisible(h) && WindowTextWide(h) == item.first) hBox = h;
    }
    if (!ShellTourSetCheck(hBox, item.second)) {
      *pError = "no item " + Narrow(item.first) + " in the dialog";
      return false;
    }
  }
  for (int i = 0; i < SHELL_HEIGHTS; i++) {
    if (!ShellTourTypeOver(GetDlgItem(hDlg, SHELL_IDC_HEIGHT_FIRST + i), s.apszHeights[i])) {
      *pError = "cannot type a height";
      return false;
    }
  }
  if (!DeviceTapButton(GetDlgItem(hDlg, SHELL_IDC_APPLY))) {
    *pError = "cannot tap Apply";
    return false;
  }
  DeviceSettle(1000);
  return true;
}

bool ShellTourGoToPlace(std::string* pError) {
  return ShellTourOpenDialog(pError) && ShellTourFillIn(kPlace, pError);
}

// Another place: the other settings, applied, with the dialog still open.
bool ShellTourGoElsewhere(std::string* pError) { return ShellTourFillIn(kElsewhere, pError); }

bool ShellTourClose(std::string* pError) {
  HWND hDlg = ShellTourDialog();
  if (hDlg && !DeviceTapButton(GetDlgItem(hDlg, IDCANCEL))) {
    *pError = "cannot tap Cancel";
    return false;
  }
  if (!WorldWaitFor([] { return ShellTourDialog() == NULL; })) {
    *pError = "the settings dialog stays open";
    return false;
  }
  return true;
}

// The dialog as the user sees it, and the panes that the desktop shows behind it.
TourFields ShellTourRead(void) {
  TourFields fields;
  fields.push_back({"window in front", WindowText(GetForegroundWindow())});
  HWND hDlg = ShellTourDialog();
  if (hDlg) {
    bool fEnabled = SendMessageW(GetDlgItem(hDlg, SHELL_IDC_ENABLED), BM_GETCHECK, 0, 0) == BST_CHECKED;
    fields.push_back({"Active Desktop", fEnabled ? "enabled" : "disabled"});
    for (int j = 0; j < SHELL_ITEM_SLOTS; j++) {
      HWND h = GetDlgItem(hDlg, SHELL_IDC_ITEM_FIRST + j);
      if (!IsWindowVisible(h)) continue;
      bool fOn = SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
      fields.push_back({"item " + WindowText(h), fOn ? "on the desktop" : "off"});
    }
    for (int i = 0; i < SHELL_HEIGHTS; i++)
      fields.push_back({"height of pane " + std::to_string(i + 1),
                        WindowText(GetDlgItem(hDlg, SHELL_IDC_HEIGHT_FIRST + i))});
  }
  std::string panes;
  HWND hwndDesktop = FindWindowW(SHELL_DESKTOP_CLASS, NULL);
  for (HWND h = hwndDesktop ? GetWindow(hwndDesktop, GW_CHILD) : NULL; h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (!IsWindowVisible(h)) continue;
    RECT rc;
    GetWindowRect(h, &rc);
    panes += (panes.empty() ? "" : " | ") + WindowText(h) + " (" +
             std::to_string(rc.bottom - rc.top) + ")";
  }
  fields.push_back({"desktop shows", panes});
  return fields;
}

const bool s_fShellTourRegistered = TourRegister({
    100, "Desktop", "Desktop Settings: Active Desktop on, three of four items ticked, heights typed",
    "Desktop settings", false, NULL, ShellTourGoToPlace, ShellTourRead, ShellTourGoElsewhere,
    ShellTourClose});

}  // namespace
