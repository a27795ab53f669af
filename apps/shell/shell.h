// The desktop shell of the handheld world (\Windows\shell.exe): the desktop with its Active
// Desktop items, the taskbar with the Start button, and the input panel. Started first when the
// device boots. Its public names, for the tour, the tests and the database description.
#ifndef APPS_SHELL_SHELL_H
#define APPS_SHELL_SHELL_H

#include <string>
#include <vector>

#include "wince.h"

#define SHELL_PATH TEXT("\\Windows\\shell.exe")

// ---- Top-level windows ---------------------------------------------------------------------------
// The desktop: full screen above the taskbar, created first (at the bottom of the z-order). Its
// children are one "Static" pane per Active Desktop item shown, topmost pane first.
#define SHELL_DESKTOP_CLASS TEXT("DesktopExplorerWindow")
#define SHELL_DESKTOP_TITLE TEXT("Desktop")
// The taskbar at the bottom of the screen: top-most, never activated by itself (only a tap on it
// brings it to the front). Holds the Start button.
#define SHELL_TASKBAR_CLASS TEXT("HHTaskBar")
#define SHELL_TASKBAR_CY 26
#define SHELL_START_ID 301  // the Start button
// The input panel button: small, top-most, at the right end of the taskbar.
#define SHELL_SIP_CLASS TEXT("SipWndClass")

// ---- Commands ------------------------------------------------------------------------------------
// WM_COMMAND to the desktop window: opens the settings dialog (or brings it to the front).
#define SHELL_IDM_SETTINGS 40100
// The Start menu's last item (after a separator), which opens the settings dialog.
#define SHELL_START_SETTINGS_TEXT TEXT("&Desktop Settings...")
// Folder of the shortcuts that the Start menu lists (one item per *.lnk, named after the file,
// in name order); a program's seed may add its own.
#define SHELL_PROGRAMS_FOLDER TEXT("\\Windows\\Start Menu\\Programs")

// ---- The settings dialog (shell.rc) --------------------------------------------------------------
#include "shell_ids.h"  // identifiers shared with shell.rc
#define SHELL_SETTINGS_TITLE TEXT("Desktop Settings")
#define SHELL_ITEM_SLOTS 6         // how many items the dialog can list
#define SHELL_HEIGHTS 5

// ---- The Active Desktop settings in the registry -------------------------------------------------
// HKEY_LOCAL_MACHINE\Software\Microsoft\Active Desktop: "DesktopEnabled" (DWORD), "WndHeight1" to
// "WndHeight5" (DWORD, the height in pixels of the desktop's panes 1 to 5, 0 for the standard
// height), and one subkey per item with "OnDesktop" (DWORD), "URL" and "Title" (strings).
#define SHELL_AD_KEY TEXT("Software\\Microsoft\\Active Desktop")
#define SHELL_PANE_DEFAULT_CY 40  // a pane whose height is 0 (or past the fifth)

struct ShellDesktopItem {
  std::basic_string<WCHAR> name;   // the subkey
  bool fOnDesktop;       // "OnDesktop"
  std::basic_string<WCHAR> url;    // "URL"
  std::basic_string<WCHAR> title;  // "Title"
};
struct ShellActiveDesktop {
  bool fEnabled = true;                  // "DesktopEnabled" (1 when missing)
  DWORD aHeights[SHELL_HEIGHTS] = {};    // "WndHeight1".."WndHeight5" (0 when missing)
  std::vector<ShellDesktopItem> items;   // the subkeys in name order
};
bool operator==(const ShellDesktopItem& a, const ShellDesktopItem& b);
bool operator==(const ShellActiveDesktop& a, const ShellActiveDesktop& b);
inline bool operator!=(const ShellActiveDesktop& a, const ShellActiveDesktop& b) { return !(a == b); }

// Reads the key; FALSE when it does not exist (*pad then holds the defaults).
BOOL ShellReadActiveDesktop(ShellActiveDesktop* pad);
// Writes "DesktopEnabled", the five heights and each item's "OnDesktop", "URL" and "Title";
// items whose subkey does not exist are created. FALSE when the key cannot be created.
BOOL ShellWriteActiveDesktop(const ShellActiveDesktop& ad);

// The items the desktop shows, top pane first: none when the Active Desktop is disabled,
// otherwise the items on the desktop in subkey order.
std::vector<ShellDesktopItem> ShellShownItems(const ShellActiveDesktop& ad);
// The height of pane i (from 0).
int ShellPaneHeight(const ShellActiveDesktop& ad, int i);

// The sample settings that the seed writes on a fresh device.
ShellActiveDesktop ShellSampleActiveDesktop(void);

#endif
