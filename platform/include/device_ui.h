// The emulated device's user-interface services that are not part of the device API: resource
// registration, and the UI half of the simulated user (menus, message boxes, tray taps, taps on
// list items, tabs and toolbar buttons, reading the screen). device.h includes this header.
#ifndef DEVICE_UI_H
#define DEVICE_UI_H

#include <string>
#include <vector>

#include "wince.h"

// Texts are std::basic_string<WCHAR>: std::u16string on the emulator, std::wstring on Windows.

// ---- Resources ------------------------------------------------------------------------------

// Registers the compiled resources (.res bytes) of the program or library whose file name is
// pszFileName (the last part of its device path, e.g. u"ostrel.exe"; matched without regard to
// case). pData must stay valid for the life of the process (the embedded array does). Returns
// false when the data is malformed: the module is then known but has no resources, so every
// FindResourceW on it fails. Called by the code that ostrel_add_resources generates.
bool DeviceRegisterResources(LPCWSTR pszFileName, const BYTE* pData, size_t cbData);

// The module handle of the resources registered under pszFileName, or NULL. The emulator's
// resource functions accept it wherever a module or instance handle is expected.
HMODULE DeviceResourceModule(LPCWSTR pszFileName);

// ---- Menus ----------------------------------------------------------------------------------

// One item of a menu as the user saw it.
struct DeviceMenuItem {
  std::basic_string<WCHAR> text; // item text with its '&' marks
  UINT id;                             // command identifier (0 for separators and popups)
  bool fSeparator;                     // a separator line
  bool fPopup;                         // opens a submenu (items)
  bool fGrayed;                        // greyed or disabled: cannot be chosen
  bool fChecked;                       // shows a check mark
  std::vector<DeviceMenuItem> items;   // the submenu of a popup item
};

// Queues the user's choice for the next menu that TrackPopupMenuEx shows: the texts of the
// items from the top of the menu down to the command, e.g. {u"&More BookMarks...", u"&Notes",
// u"B"}. Each text matches an item written the same way, or the item's text without its '&'
// marks, without regard to case. An empty path dismisses the menu. Choices are used in the
// order queued; a menu shown while none is queued is dismissed. Any thread.
void DeviceQueueMenuChoice(const std::vector<std::basic_string<WCHAR>>& path);

// A menu as it was shown, and what became of it.
struct DeviceMenuRecord {
  HWND hwndOwner;                      // the window given to TrackPopupMenuEx
  UINT uFlags;                         // its TPM_ flags
  int x, y;                            // its anchor point
  std::vector<DeviceMenuItem> items;   // the items shown
  std::vector<std::basic_string<WCHAR>> choice;  // the path the user chose (empty: dismissed)
  UINT nCommand;                       // the command chosen; 0 when dismissed or refused
  bool fRefused;                       // the path named no item, a greyed one, or a popup
};
// Every menu shown since the device booted (or DeviceClearUiRecords), oldest first.
std::vector<DeviceMenuRecord> DeviceMenus();

// ---- Message boxes ----------------------------------------------------------------------------

// Queues the button (IDOK, IDYES, ...) the user presses in the next message box. An answer that
// the box does not offer is ignored and the box gets its default button. Any thread.
void DeviceQueueMessageBoxAnswer(int nAnswer);

// A message box as it was shown.
struct DeviceMessageBoxRecord {
  HWND hwndOwner;          // owner given to MessageBoxW
  std::basic_string<WCHAR> text;     // the text
  std::basic_string<WCHAR> caption;  // the caption ("Error" when none was given)
  UINT uType;              // the MB_ flags
  int nAnswer;             // the button pressed (the result of MessageBoxW)
};
std::vector<DeviceMessageBoxRecord> DeviceMessageBoxes();

// Forgets the recorded menus and message boxes and every queued choice and answer.
void DeviceClearUiRecords();

// ---- Tray -------------------------------------------------------------------------------------

struct DeviceTrayIcon {
  HWND hWnd;               // window that receives the callback message
  UINT uID;                // the icon's identifier
  UINT uCallbackMessage;   // the callback message (0 without NIF_MESSAGE)
  HICON hIcon;             // the icon
  std::basic_string<WCHAR> tip;      // tool tip text
};
// The icons in the tray, in the order they were added.
std::vector<DeviceTrayIcon> DeviceTrayIcons();
// A tap on the first tray icon with identifier uID: its callback message is posted to its window
// with wParam uID and lParam WM_LBUTTONDOWN, then WM_LBUTTONUP; then the device settles (the
// calling thread's own window is served at once). False when there is no such icon.
bool DeviceTapTrayIcon(UINT uID);

// ---- Taps on controls -------------------------------------------------------------------------
// Each is a stylus tap (WM_LBUTTONDOWN, WM_LBUTTONUP) at the place where the control shows the
// item, delivered as DeviceTap does; a window of the calling thread is served at once. False when
// the control or the item does not exist.

bool DeviceTapListItem(HWND hwndList, int iItem);          // selects and focuses the item
bool DeviceTapTreeItem(HWND hwndTree, HTREEITEM hItem);     // made visible first, then selected
bool DeviceTapTab(HWND hwndTab, int iTab);                  // NM_CLICK, TCN_SELCHANGING, TCN_SELCHANGE
bool DeviceTapToolbarButton(HWND hwndToolbar, int idCommand);  // WM_COMMAND with the id
bool DeviceChooseComboItem(HWND hwndCombo, int iItem);      // opens the list, taps the entry
bool DeviceTapButton(HWND hwndButton);                      // BN_CLICKED
// The OK button in the caption of a dialog with WS_EX_CAPTIONOKBTN: posts WM_COMMAND IDOK to it.
// False when the window has no such button.
bool DeviceTapCaptionOk(HWND hDlg);

// ---- The screen -------------------------------------------------------------------------------

// What the screen shows, as text (UTF-8): every visible window, top-level windows in z-order
// (frontmost first) each followed by its children, one line per window with its class, text,
// identifier and position, and below it the control's content (list items with their
// selection, the tree's selected path, the current tab, edit text with its caret, check states,
// scroll positions); then the tray icons and the cursor when it is not the arrow.
std::string DeviceScreenText();

// Saves a picture of the screen as a 24-bit Windows bitmap file (host path). False when it cannot
// be written, and always on the emulator, whose device has no screen buffer.
bool DeviceSaveScreenPicture(const char* pszPath);
// The next menu that TrackPopupMenuEx shows is pictured (DeviceSaveScreenPicture) once it is open,
// before the user chooses from it. Ignored on the emulator.
void DeviceSetMenuPicture(const char* pszPath);

#endif
