// End-to-end tests of the desktop shell: what the boot shows, the Start menu, the settings dialog
// and the desktop following the Active Desktop key, and the bookmark of the settings dialog,
// which keeps and restores the key itself.
#include <algorithm>
#include <string>
#include <vector>

#include "../../apps/shell/shell.h"
#include "e2e.h"

namespace {

HWND Desktop() { return WorldFindWindow(SHELL_DESKTOP_CLASS); }
HWND SettingsDialog() { return WorldFindWindow(u"#32770", SHELL_SETTINGS_TITLE); }

// The desktop's visible panes, top first, as "title (height)".
std::vector<std::string> Panes() {
  std::vector<std::string> panes;
  for (HWND h = GetWindow(Desktop(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (!IsWindowVisible(h)) continue;
    RECT rc;
    GetWindowRect(h, &rc);
    panes.push_back(WindowText(h) + " (" + std::to_string(rc.bottom - rc.top) + ")");
  }
  return panes;
}

// Taps Start and chooses the item.
bool ChooseFromStart(const char16_t* pszItem) {
  HWND hTaskbar = WorldFindWindow(SHELL_TASKBAR_CLASS);
  if (!hTaskbar) return false;
  DeviceQueueMenuChoice({pszItem});
  return DeviceTapButton(GetDlgItem(hTaskbar, SHELL_START_ID));
}

HWND OpenSettings() {
  if (!ChooseFromStart(SHELL_START_SETTINGS_TEXT)) return NULL;
  WorldWaitFor([] { return SettingsDialog() != NULL; });
  return SettingsDialog();
}

bool Checked(HWND hDlg, int id) { return SendMessageW(GetDlgItem(hDlg, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TypeOver(HWND hEdit, const char16_t* pszText) {
  DeviceTap(hEdit, 1, 1);
  DevicePressKey(VK_HOME);
  DeviceSetShift(true);
  DevicePressKey(VK_END);
  DeviceSetShift(false);
  DeviceType(pszText);
}

ShellActiveDesktop ReadKey() {
  ShellActiveDesktop ad;
  EXPECT_TRUE(ShellReadActiveDesktop(&ad));
  return ad;
}

}  // namespace

TEST_F(WorldTest, ShellBootShowsTaskbarInputPanelAndDesktop) {
  HWND hDesktop = Desktop(), hTaskbar = WorldFindWindow(SHELL_TASKBAR_CLASS);
  HWND hSip = WorldFindWindow(SHELL_SIP_CLASS);
  ASSERT_NE(hDesktop, nullptr);
  ASSERT_NE(hTaskbar, nullptr);
  ASSERT_NE(hSip, nullptr);
  RECT rcScreen, rcDesktop, rcTaskbar, rcSip;
  GetWindowRect(GetDesktopWindow(), &rcScreen);
  GetWindowRect(hDesktop, &rcDesktop);
  GetWindowRect(hTaskbar, &rcTaskbar);
  GetWindowRect(hSip, &rcSip);
  // The desktop fills the screen above the taskbar, which runs along the bottom edge.
  EXPECT_EQ(rcDesktop.left, rcScreen.left);
  EXPECT_EQ(rcDesktop.top, rcScreen.top);
  EXPECT_EQ(rcDesktop.right, rcScreen.right);
  EXPECT_EQ(rcDesktop.bottom, rcTaskbar.top);
  EXPECT_EQ(rcTaskbar.bottom, rcScreen.bottom);
  EXPECT_EQ(rcTaskbar.right - rcTaskbar.left, rcScreen.right - rcScreen.left);
  EXPECT_EQ(WindowText(GetDlgItem(hTaskbar, SHELL_START_ID)), "Start");
  // The input panel is small, top-most and on the taskbar; the taskbar is top-most too.
  EXPECT_LT(rcSip.right - rcSip.left, 64);
  EXPECT_GE(rcSip.top, rcTaskbar.top);
  EXPECT_TRUE(GetWindowLongW(hSip, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(GetWindowLongW(hTaskbar, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // The desktop is the bottom visible window, and the bars did not take the foreground.
  for (HWND h = GetWindow(hDesktop, GW_HWNDNEXT); h; h = GetWindow(h, GW_HWNDNEXT))
    EXPECT_FALSE(IsWindowVisible(h)) << WindowText(h);
  EXPECT_NE(GetForegroundWindow(), hTaskbar);
  EXPECT_NE(GetForegroundWindow(), hSip);
  // The seed wrote the sample settings, and the desktop shows the items on it with their heights.
  EXPECT_TRUE(ReadKey() == ShellSampleActiveDesktop());
  EXPECT_EQ(Panes(), (std::vector<std::string>{"Today's appointments (60)", "Open tasks (30)"}));
}

TEST_F(WorldTest, ShellStartMenuListsProgramsAndStartsThem) {
  DeviceClearUiRecords();
  ASSERT_TRUE(ChooseFromStart(u"Calculator"));
  ASSERT_TRUE(WorldWaitFor([] { return WorldFindWindow(u"CalcWindow") != NULL; }));
  EXPECT_EQ(GetForegroundWindow(), WorldFindWindow(u"CalcWindow"));
  std::vector<DeviceMenuRecord> menus = DeviceMenus();
  ASSERT_EQ(menus.size(), 1u);
  std::vector<std::string> items;
  for (const DeviceMenuItem& item : menus[0].items) items.push_back(item.fSeparator ? "-" : Narrow(item.text));
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items.back(), Narrow(SHELL_START_SETTINGS_TEXT));
  EXPECT_EQ(items[items.size() - 2], "-");
  EXPECT_NE(std::find(items.begin(), items.end(), "Calculator"), items.end());
  // Settings opens the dialog in front of the Calculator; a second time brings the same one up.
  HWND hDlg = OpenSettings();
  ASSERT_NE(hDlg, nullptr);
  EXPECT_EQ(GetForegroundWindow(), hDlg);
  DeviceBringToFront(WorldFindWindow(u"CalcWindow"));
  EXPECT_EQ(OpenSettings(), hDlg);
  EXPECT_EQ(GetForegroundWindow(), hDlg);
}

// Each case applies one change in the dialog and expects the key and the desktop to follow.
TEST_F(WorldTest, ShellSettingsDialogWritesTheKeyAndTheDesktopShowsIt) {
  struct Case {
    const char* what;
    int idCheck;                 // a check box to tap (0: none)
    int idEdit;                  // an edit to type over (0: none)
    const char16_t* pszText;     // what to type
    int idButton;                // Apply, OK or Cancel
    std::vector<std::string> panes;  // what the desktop shows afterwards
  };
  const Case kCases[] = {
      {"untick the Active Desktop", SHELL_IDC_ENABLED, 0, nullptr, SHELL_IDC_APPLY, {}},
      {"tick it again", SHELL_IDC_ENABLED, 0, nullptr, SHELL_IDC_APPLY,
       {"Today's appointments (60)", "Open tasks (30)"}},
      {"tick Headlines (second item)", SHELL_IDC_ITEM_FIRST + 1, 0, nullptr, SHELL_IDC_APPLY,
       {"Today's appointments (60)", "Headlines (30)", "Open tasks (40)"}},
      {"height of pane 3", 0, SHELL_IDC_HEIGHT_FIRST + 2, u"22", IDOK,
       {"Today's appointments (60)", "Headlines (30)", "Open tasks (22)"}},
      {"untick Today's appointments, then Cancel", SHELL_IDC_ITEM_FIRST, 0, nullptr, IDCANCEL,
       {"Today's appointments (60)", "Headlines (30)", "Open tasks (22)"}},
      {"untick Today's appointments, then OK", SHELL_IDC_ITEM_FIRST, 0, nullptr, IDOK,
       {"Headlines (60)", "Open tasks (30)"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    HWND hDlg = OpenSettings();
    ASSERT_NE(hDlg, nullptr);
    ShellActiveDesktop before = ReadKey();
    if (c.idCheck) {
      ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, c.idCheck)));
    }
    if (c.idEdit) TypeOver(GetDlgItem(hDlg, c.idEdit), c.pszText);
    ShellActiveDesktop shown = before;
    shown.fEnabled = Checked(hDlg, SHELL_IDC_ENABLED);
    for (size_t j = 0; j < shown.items.size(); j++) shown.items[j].fOnDesktop = Checked(hDlg, SHELL_IDC_ITEM_FIRST + (int)j);
    for (int i = 0; i < SHELL_HEIGHTS; i++)
      shown.aHeights[i] = (DWORD)std::stoul("0" + WindowText(GetDlgItem(hDlg, SHELL_IDC_HEIGHT_FIRST + i)));
    EXPECT_TRUE(shown != before);
    ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, c.idButton)));
    DeviceSettle(1000);
    EXPECT_TRUE(ReadKey() == (c.idButton == IDCANCEL ? before : shown));
    EXPECT_EQ(Panes(), c.panes);
    EXPECT_EQ(SettingsDialog() != NULL, c.idButton == SHELL_IDC_APPLY);
    if (SettingsDialog()) DeviceTapButton(GetDlgItem(SettingsDialog(), IDCANCEL));
    ASSERT_TRUE(WorldWaitFor([] { return SettingsDialog() == NULL; }));
  }
}

// Another program changes the key: the desktop and the open dialog show it once they hear of the
// change (WM_SETTINGCHANGE) or are brought up again; the dialog's items follow the subkeys.
TEST_F(WorldTest, ShellDesktopAndDialogShowTheKeyAfterItChanges) {
  HWND hDlg = OpenSettings();
  ASSERT_NE(hDlg, nullptr);
  ShellActiveDesktop ad = ReadKey();
  ad.fEnabled = true;
  ad.aHeights[0] = 33;
  ad.items[3].fOnDesktop = true;              // Weather
  ad.items.push_back({u"Stocks", true, u"http://stocks.example.com/", u"Stocks"});
  ASSERT_TRUE(ShellWriteActiveDesktop(ad));
  SendMessageW(Desktop(), WM_SETTINGCHANGE, 0, 0);
  DeviceSettle(500);
  EXPECT_EQ(Panes(), (std::vector<std::string>{"Today's appointments (33)", "Stocks (30)", "Open tasks (40)",
                                               "Weather (40)"}));
  EXPECT_EQ(WindowText(GetDlgItem(hDlg, SHELL_IDC_HEIGHT_FIRST)), "33");
  EXPECT_EQ(WindowText(GetDlgItem(hDlg, SHELL_IDC_ITEM_FIRST + 2)), "Stocks");
  EXPECT_TRUE(Checked(hDlg, SHELL_IDC_ITEM_FIRST + 2));
  EXPECT_TRUE(Checked(hDlg, SHELL_IDC_ITEM_FIRST + 4));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(hDlg, SHELL_IDC_ITEM_FIRST + 5)));
  // A change nobody announces shows when the user comes back to the dialog.
  ad.fEnabled = false;
  ASSERT_TRUE(ShellWriteActiveDesktop(ad));
  DeviceBringToFront(WorldFindWindow(SHELL_TASKBAR_CLASS));
  DeviceBringToFront(hDlg);
  EXPECT_FALSE(Checked(hDlg, SHELL_IDC_ENABLED));
}

TEST_F(WorldTest, ShellActiveDesktopBookmarkRestoresClosedDialog) {
  ExpectTourRestores("Desktop settings", TOUR_CLOSE);
}

TEST_F(WorldTest, ShellActiveDesktopBookmarkRestoresChangedSettings) {
  ExpectTourRestores("Desktop settings", TOUR_ELSEWHERE);
}

// The bookmark keeps the whole key as it was saved, URLs and titles included, and puts it back
// whatever changed meanwhile; an item whose subkey was deleted is not made again.
TEST_F(WorldTest, ShellBookmarkPutsTheWholeKeyBack) {
  const TourStep* pStep = TourFind("Desktop settings");
  ASSERT_NE(pStep, nullptr);
  std::string error, message;
  ASSERT_TRUE(pStep->pfnGoToPlace(&error)) << error;
  ShellActiveDesktop saved = ReadKey();
  ASSERT_TRUE(AgentUserSave("Desktop settings", &message, &error)) << error;
  EXPECT_EQ(message, "");
  ASSERT_TRUE(pStep->pfnClose(&error)) << error;
  ShellActiveDesktop changed = saved;
  changed.fEnabled = false;
  for (int i = 0; i < SHELL_HEIGHTS; i++) changed.aHeights[i] = 7 + i;
  changed.items[0].url = u"http://elsewhere.example.com/";
  changed.items[0].title = u"Somebody else's calendar";
  changed.items[1].fOnDesktop = !changed.items[1].fOnDesktop;
  ASSERT_TRUE(ShellWriteActiveDesktop(changed));
  HKEY hKey = NULL;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, SHELL_AD_KEY, 0, KEY_WRITE, &hKey), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(hKey, u"Weather"), ERROR_SUCCESS);
  RegCloseKey(hKey);
  ASSERT_TRUE(AgentUserRestore("Desktop settings", &error)) << error;
  DeviceSettle(1000);
  ShellActiveDesktop expected = saved;
  expected.items.pop_back();  // Weather
  EXPECT_TRUE(ReadKey() == expected);
  HWND hDlg = SettingsDialog();
  ASSERT_NE(hDlg, nullptr);
  EXPECT_EQ(GetForegroundWindow(), hDlg);
  EXPECT_EQ(WindowText(GetDlgItem(hDlg, SHELL_IDC_ITEM_FIRST)), "Today's appointments");
  EXPECT_TRUE(Checked(hDlg, SHELL_IDC_ENABLED));
  EXPECT_EQ(Panes(), (std::vector<std::string>{"Today's appointments (45)", "Headlines (35)"}));
}

// The taskbar and the input panel stay in front of every program but never take the foreground
// from one: when the program in front ends, the desktop comes up, not a bar.
TEST_F(WorldTest, ShellBarsNeverTakeTheForegroundFromPrograms) {
  HWND hCalc = WorldStartProgram(u"\\Windows\\calc.exe", NULL, u"CalcWindow");
  ASSERT_NE(hCalc, nullptr);
  EXPECT_EQ(GetWindow(NULL, GW_CHILD), WorldFindWindow(SHELL_SIP_CLASS));  // top-most, above it
  ASSERT_TRUE(WorldCloseWindow(hCalc));
  EXPECT_EQ(GetForegroundWindow(), Desktop());
  // Tapping the taskbar brings it to the front, as on the device.
  DeviceBringToFront(WorldFindWindow(SHELL_TASKBAR_CLASS));
  EXPECT_EQ(GetForegroundWindow(), WorldFindWindow(SHELL_TASKBAR_CLASS));
}
