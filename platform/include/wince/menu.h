// Menus and TrackPopupMenuEx.
//
// A menu is a list of items: strings with a command identifier, separators, and popups that hold
// a submenu. Menus belong to whoever created or loaded them; DestroyMenu frees a menu together
// with the submenus of its popup items (a submenu already destroyed is skipped). Menu handles are
// never given out twice, so a destroyed handle simply fails.
#ifndef WINCE_MENU_H
#define WINCE_MENU_H

#include "wince/base.h"

#define MF_INSERT 0x00000000u
#define MF_CHANGE 0x00000080u
#define MF_APPEND 0x00000100u
#define MF_DELETE 0x00000200u
#define MF_REMOVE 0x00001000u
#define MF_BYCOMMAND 0x00000000u
#define MF_BYPOSITION 0x00000400u
#define MF_SEPARATOR 0x00000800u
#define MF_ENABLED 0x00000000u
#define MF_GRAYED 0x00000001u
#define MF_DISABLED 0x00000002u
#define MF_UNCHECKED 0x00000000u
#define MF_CHECKED 0x00000008u
#define MF_STRING 0x00000000u
#define MF_BITMAP 0x00000004u
#define MF_OWNERDRAW 0x00000100u
#define MF_POPUP 0x00000010u
#define MF_MENUBARBREAK 0x00000020u
#define MF_MENUBREAK 0x00000040u
#define MF_UNHILITE 0x00000000u
#define MF_HILITE 0x00000080u
#define MF_DEFAULT 0x00001000u
#define MF_END 0x00000080u   // last item of a level, in menu templates

#define TPM_LEFTBUTTON 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_LEFTALIGN 0x0000u
#define TPM_CENTERALIGN 0x0004u
#define TPM_RIGHTALIGN 0x0008u
#define TPM_TOPALIGN 0x0000u
#define TPM_VCENTERALIGN 0x0010u
#define TPM_BOTTOMALIGN 0x0020u
#define TPM_HORIZONTAL 0x0000u
#define TPM_VERTICAL 0x0040u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u

typedef struct tagTPMPARAMS {
  UINT cbSize;       // size of this record
  RECT rcExclude;    // screen area the menu must not cover
} TPMPARAMS, *LPTPMPARAMS;

typedef VOID MENUTEMPLATEW, *LPMENUTEMPLATEW;

#define MIIM_STATE 0x00000001u
#define MIIM_ID 0x00000002u
#define MIIM_SUBMENU 0x00000004u
#define MIIM_CHECKMARKS 0x00000008u
#define MIIM_TYPE 0x00000010u
#define MIIM_DATA 0x00000020u
#define MIIM_STRING 0x00000040u
#define MIIM_FTYPE 0x00000100u
#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200u
#define MFT_SEPARATOR MF_SEPARATOR
#define MFS_GRAYED 0x00000003u
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_DEFAULT MF_DEFAULT

typedef struct tagMENUITEMINFOW {
  UINT cbSize;              // size of this record
  UINT fMask;               // MIIM_* fields to read
  UINT fType;               // MFT_* type
  UINT fState;              // MFS_* state
  UINT wID;                 // command identifier
  HMENU hSubMenu;           // submenu of a popup item
  HBITMAP hbmpChecked;      // not kept (NULL)
  HBITMAP hbmpUnchecked;    // not kept (NULL)
  ULONG_PTR dwItemData;     // not kept (0)
  LPWSTR dwTypeData;        // buffer for the text (MIIM_TYPE, MIIM_STRING)
  UINT cch;                 // its size in characters; on return the text's length
} MENUITEMINFOW, *LPMENUITEMINFOW;
typedef const MENUITEMINFOW* LPCMENUITEMINFOW;
typedef MENUITEMINFOW MENUITEMINFO;
typedef LPMENUITEMINFOW LPMENUITEMINFO;

// New empty menus; NULL when out of memory.
HMENU WINAPI CreateMenu(void);
HMENU WINAPI CreatePopupMenu(void);
// Frees the menu and, recursively, the submenus of its popup items.
BOOL WINAPI DestroyMenu(HMENU hMenu);
BOOL WINAPI IsMenu(HMENU hMenu);

// A new menu built from the module's RT_MENU resource (a standard MENU template); the caller
// destroys it. NULL when the resource is missing or malformed (ERROR_INVALID_DATA).
HMENU WINAPI LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName);
#define LoadMenu LoadMenuW
// A new menu built from a menu template in memory.
HMENU WINAPI LoadMenuIndirectW(const MENUTEMPLATEW* lpMenuTemplate);

// The submenu of the popup item at nPos, or NULL.
HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos);
// Number of items, or -1 for an invalid menu.
int WINAPI GetMenuItemCount(HMENU hMenu);
// The command of the item at nPos; -1 (as UINT) for a popup, a separator of id 0 gives 0.
UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos);

// Adds an item at the end. uFlags: MF_STRING, MF_SEPARATOR or MF_POPUP (uIDNewItem is then the
// submenu), with MF_GRAYED, MF_DISABLED, MF_CHECKED. The text is copied.
BOOL WINAPI AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
#define AppendMenu AppendMenuW
// Inserts an item before the item uPosition (a position with MF_BYPOSITION, -1 meaning the end;
// a command with MF_BYCOMMAND, searched in submenus too). FALSE when that item does not exist.
BOOL WINAPI InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
#define InsertMenu InsertMenuW
// Changes an existing item in place.
BOOL WINAPI ModifyMenuW(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
#define ModifyMenu ModifyMenuW
// Removes an item; DeleteMenu also destroys the submenu of a popup item, RemoveMenu does not.
BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);

// Sets MF_ENABLED, MF_GRAYED or MF_DISABLED; returns the previous state (MF_GRAYED/MF_DISABLED
// bits) or (UINT)-1 when the item does not exist.
BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
// Sets MF_CHECKED or MF_UNCHECKED; returns the previous check state or (DWORD)-1.
DWORD WINAPI CheckMenuItem(HMENU hmenu, UINT uIDCheckItem, UINT uCheck);
// The item's flags (MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP); for a popup the
// high byte holds the number of items of its submenu. (UINT)-1 when the item does not exist.
UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
// Copies the item's text (cut to nMaxCount - 1 characters and a NUL); returns the characters
// copied, or with lpString NULL or nMaxCount 0 the text's length. 0 when the item does not exist.
int WINAPI GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int nMaxCount, UINT uFlag);
#define GetMenuString GetMenuStringW

// Reads the fields fMask names of the item uItem (a position when fByPosition, else a command).
// The text is cut to cch - 1 characters and a NUL; cch then holds the text's length.
BOOL WINAPI GetMenuItemInfoW(HMENU hMenu, UINT uItem, BOOL fByPosition, LPMENUITEMINFOW lpmii);
#define GetMenuItemInfo GetMenuItemInfoW

// Shows the popup menu as a "#32768" window at (x, y) (placed by the TPM_ alignment flags) and
// runs the menu's loop on the calling thread until the user chooses a command or dismisses the
// menu (Escape, a tap outside it, WM_CANCELMODE through DefWindowProcW of any window of the
// thread, the owner destroyed, WM_QUIT); the thread's other messages are dispatched meanwhile.
// hwnd gets WM_INITMENUPOPUP for the menu and each submenu it opens, unless TPM_NONOTIFY. Greyed
// and disabled items, separators and popups cannot be chosen. With TPM_RETURNCMD the result is
// the chosen command, 0 when dismissed; without it a chosen command is posted to hwnd as
// WM_COMMAND and the result is TRUE whether or not a command was chosen. FALSE (with the last
// error) for an invalid menu or window, or when the thread already shows a menu
// (ERROR_POPUP_ALREADY_ACTIVE). Every menu shown is recorded (DeviceMenus).
BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm);
BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                           const RECT* prcRect);

#endif
