// The emulated device's user-interface services that are not part of the device API: resource
// registration, and the UI half of the simulated user (menus, message boxes, tray taps, taps on
// list items, tabs and toolbar buttons, reading the screen). device.h includes this header.
#ifndef DEVICE_UI_H
#define DEVICE_UI_H

#include <string>
#include <vector>

#include "wince.h"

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
// TrackPopupMenuEx shows the menu as a "#32768" window and runs the menu's loop on the calling
// thread until the user chooses an item or dismisses the menu; meanwhile the thread's other
// windows keep getting their messages. The user's ways, from any thread:
// - a choice queued beforehand (DeviceQueueMenuChoice): as soon as the menu shows, the user taps
//   the items of the path one after the other in the menu's windows (a popup item opens its
//   submenu in a window of its own);
// - DeviceChooseMenuItem: the same in the menu open now; DeviceTapMenuItem: one tap on an item;
// - DevicePressKey (VK_ESCAPE): closes the open submenu, or the menu (the keyboard belongs to the
//   menu while it is open);
// - a tap outside the menu (DeviceTap on another window, DeviceTapTrayIcon) dismisses it; the
//   tap goes no further.
// A menu with nothing queued stays open until the user does one of these. A test that opens a
// menu with nothing queued waits for it with DeviceWaitMenu, then answers it.

// One item of a menu as the user saw it.
struct DeviceMenuItem {
  std::u16string text;                 // item text with its '&' marks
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
// marks, without regard to case. An empty path dismisses the menu (the user presses Escape). A
// path that names no item, passes a greyed popup, or ends on a greyed item or a popup is refused:
// the user taps outside the menu, which dismisses it. Choices are used in the order queued, one
// per menu shown. Any thread.
void DeviceQueueMenuChoice(const std::vector<std::u16string>& path);
// The same choice in the menu open now (the newest one when several threads show one): false
// when no menu is open. Waits until the device has settled. Any thread but the menu's own.
bool DeviceChooseMenuItem(const std::vector<std::u16string>& path);
// Taps the item whose text is pszItem (matched as DeviceQueueMenuChoice matches) in hwndMenu, a
// window of the open menu (DeviceFindMenu's, or a submenu's): a popup item opens its submenu (in
// a window above the menu's), an enabled command is chosen, a greyed item does nothing. Then the
// device settles. False when hwndMenu is no open menu's window or shows no such item.
bool DeviceTapMenuItem(HWND hwndMenu, LPCWSTR pszItem);
// The window of the menu open now (its first level; the newest when several threads show one),
// NULL when none is open.
HWND DeviceFindMenu(void);
// Waits (at most dwMaxRealMs of real time, letting the device settle) until a menu is open and
// its loop waits for the user; its window, or NULL.
HWND DeviceWaitMenu(DWORD dwMaxRealMs);

// A menu as it was shown, and what became of it.
struct DeviceMenuRecord {
  HWND hwndOwner;                      // the window given to TrackPopupMenuEx
  UINT uFlags;                         // its TPM_ flags
  int x, y;                            // its anchor point
  std::vector<DeviceMenuItem> items;   // the items shown
  std::vector<std::u16string> choice;  // the path the user chose (empty: dismissed, or still open)
  UINT nCommand;                       // the command chosen; 0 when dismissed, refused or still open
  bool fRefused;                       // the path named no item, a greyed one, or a popup
  HWND hwndMenu;                       // the menu's window (gone once the menu has ended)
};
// Every menu shown since the device booted (or DeviceClearUiRecords), oldest first; a menu is
// recorded when it shows and completed when it ends.
std::vector<DeviceMenuRecord> DeviceMenus();

// ---- Message boxes ----------------------------------------------------------------------------
// MessageBoxW shows a modal "#32770" dialog: the text in a Static control, one Button per answer
// with its identifier (IDOK "OK", IDCANCEL "Cancel", IDYES "&Yes", IDNO "&No", IDABORT "&Abort",
// IDRETRY "&Retry", IDIGNORE "&Ignore"), the default button focused. The owner is disabled and
// the box's loop runs on the calling thread until the user answers; meanwhile the thread's other
// windows keep getting their messages (a tray tap reaches a program whose box is open). The
// user's ways, from any thread:
// - an answer queued beforehand (DeviceQueueMessageBoxAnswer): the user presses that button as
//   soon as the box shows;
// - DeviceAnswerMessageBox (box, u"Yes"), or DeviceTapButton (GetDlgItem (box, IDYES));
// - DevicePressKey (VK_RETURN): the default button; DevicePressKey (VK_ESCAPE): Cancel, or OK in
//   a box whose only button is OK; a box without either ignores Escape.
// A box with nothing queued stays open until the user answers it. A test that makes another
// thread show a box finds it and answers it so:
//   HWND hBox = DeviceWaitMessageBox (u"Are you sure?", 10000);  // open and waiting; or NULL
//   ASSERT_TRUE (DeviceAnswerMessageBox (hBox, u"Yes"));
// (EndDialog (box, n) ends it too: MessageBoxW then returns n.)

// Queues the button (IDOK, IDYES, ...) the user presses in the next message box that shows. When
// the box does not offer it, the user presses Return (its default button). Any thread.
void DeviceQueueMessageBoxAnswer(int nAnswer);
// The open message box whose text contains pszText (NULL or empty: any), the newest first; NULL
// when there is none.
HWND DeviceFindMessageBox(LPCWSTR pszText);
// Waits (at most dwMaxRealMs of real time, letting the device settle) until such a box is shown
// and its loop waits for the user; the box, or NULL.
HWND DeviceWaitMessageBox(LPCWSTR pszText, DWORD dwMaxRealMs);
// Taps the button of the open box hBox whose text is pszButton ("Yes", "&Yes", "cancel": the '&'
// marks and case do not matter), then lets the device settle. False when hBox is no open box or
// has no such button.
bool DeviceAnswerMessageBox(HWND hBox, LPCWSTR pszButton);

// A message box as it was shown.
struct DeviceMessageBoxRecord {
  HWND hwndOwner;          // owner given to MessageBoxW
  std::u16string text;     // the text
  std::u16string caption;  // the caption ("Error" when none was given)
  UINT uType;              // the MB_ flags
  int nAnswer;             // the button pressed (the result of MessageBoxW); 0 while it is open
  HWND hwndBox;            // the box's window (gone once answered)
};
// Every box shown since the device booted (or DeviceClearUiRecords), oldest first; a box is
// recorded when it shows.
std::vector<DeviceMessageBoxRecord> DeviceMessageBoxes();

// Forgets the recorded menus and message boxes and every queued choice and answer.
void DeviceClearUiRecords();

// ---- Tray -------------------------------------------------------------------------------------

struct DeviceTrayIcon {
  HWND hWnd;               // window that receives the callback message
  UINT uID;                // the icon's identifier
  UINT uCallbackMessage;   // the callback message (0 without NIF_MESSAGE)
  HICON hIcon;             // the icon
  std::u16string tip;      // tool tip text
};
// The icons in the tray, in the order they were added.
std::vector<DeviceTrayIcon> DeviceTrayIcons();
// A tap on the first tray icon with identifier uID: its callback message is posted to its window
// with wParam uID and lParam WM_LBUTTONDOWN, then WM_LBUTTONUP; then the device settles (the
// calling thread's own window is served at once). While a popup menu is open the tap dismisses
// the menu instead and reaches no icon. False when there is no such icon.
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

#endif
