// Emulator-internal: what the user-interface families (resources, menus, dialogs, message boxes,
// tray, controls, screen) share: UTF-16 text helpers, the resource modules and their parsers, and
// the image objects (icons, cursors, bitmaps, stock objects). Not part of the device API.
#ifndef PLATFORM_INTERNAL_UI_H
#define PLATFORM_INTERNAL_UI_H

#include <string>
#include <vector>

#include "wince.h"

#include "internal_ui_text.h"

// ---- Resource data parsers (bounds-checked; used by the loaders and the fuzz target) -------

struct ResName {
  WORD wOrdinal;        // the number when str is empty
  std::u16string str;   // the name in upper case, or empty for a numbered name
};

struct ResEntry {
  ResName type;         // resource type
  ResName name;         // resource name
  WORD wLanguage;       // language id
  const BYTE* pData;    // the data, inside the module's bytes
  DWORD cbData;         // size of the data
};

// Splits the bytes of a .res file into entries (the empty leading entry is dropped). False when
// the data is malformed: a header or data block that runs past the end, a name without its
// terminator, a header too small for its fields; *pEntries is then empty.
bool ResParseFile(const BYTE* pData, size_t cbData, std::vector<ResEntry>* pEntries);

// One entry of an icon or cursor group.
struct ResGroupImage {
  int cx;               // width in pixels (256 for 0)
  int cy;               // height in pixels (for a cursor group: half the stored height)
  WORD wBitCount;       // bits per pixel
  WORD nId;             // number of the RT_ICON / RT_CURSOR resource
};
// Parses an RT_GROUP_ICON or RT_GROUP_CURSOR resource. False when malformed or empty.
bool ResParseGroup(const BYTE* pData, size_t cbData, bool fCursor,
                   std::vector<ResGroupImage>* pImages);
// Width and height of an RT_BITMAP resource (a BITMAPINFOHEADER or BITMAPCOREHEADER).
bool ResParseBitmap(const BYTE* pData, size_t cbData, int* pcx, int* pcy);
// String nIndex (0..15) of an RT_STRING block: *ppsz points into the block (not NUL-terminated),
// *pcch its length. False when the block is malformed or the string is absent (length 0).
bool ResParseStringBlock(const BYTE* pData, size_t cbData, int nIndex, const WCHAR** ppsz,
                         int* pcch);

// ---- Resource modules ----------------------------------------------------------------------

// The entry of type lpType named lpName in the module (NULL: the calling process's program);
// NULL with the last error set as FindResourceW does.
const ResEntry* ResFind(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
// The number of bytes readable from p onwards when p lies inside the data of a resource of a
// registered module; 0 otherwise.
size_t ResBytesAvailable(const void* p);
// A printable form of a resource name: the number, or the string.
std::u16string ResNameText(LPCWSTR lpName);

// ---- Menus -----------------------------------------------------------------------------------

#include "device_ui.h"
// A new menu built from a standard MENU template of cbData bytes; NULL (ERROR_INVALID_DATA) when
// the template is malformed or runs past cbData. The caller destroys it.
HMENU UiMenuFromTemplate(const BYTE* pData, size_t cbData);
// A copy of the menu's items and, recursively, of its submenus; false for an invalid menu.
bool UiMenuSnapshot(HMENU hMenu, std::vector<DeviceMenuItem>* pItems, int nDepth = 0);
// WM_CANCELMODE (DefWindowProcW): ends the popup menu the calling thread shows, if any.
void UiCancelMenu(void);
// The window of the open popup menu's deepest level (the newest menu when several threads show
// one), which gets the keyboard while the menu is open; NULL when no menu is open.
HWND UiMenuKeyWindow(void);
// While a popup menu is open it has the stylus: for a tap on hwnd, the menu's first window when
// hwnd is not one of the menu's windows (the tap goes there and dismisses the menu), else NULL.
HWND UiMenuTakesTap(HWND hwnd);
// Forgets the menu choices the simulated user queued and the menus recorded so far.
void UiClearMenuRecords(void);

// ---- Dialogs -----------------------------------------------------------------------------------

// True when hwnd is a dialog made by the dialog functions (and not yet destroyed).
bool UiIsDialog(HWND hwnd);

// ---- The simulated user ---------------------------------------------------------------------

// A stylus tap at client point (x, y) of hwnd: DeviceTap for a window of another thread;
// for a window of the calling thread the two stylus messages are posted and served at once.
bool UiTap(HWND hwnd, int x, int y);
// For a window of the calling thread: dispatches its posted messages uMin..uMax now.
void UiServePosted(HWND hwnd, UINT uMin, UINT uMax);

// ---- Image and GDI objects -----------------------------------------------------------------

enum UiObjectKind {
  UI_OBJ_ICON = 1,      // HICON
  UI_OBJ_CURSOR = 2,    // HCURSOR
  UI_OBJ_BITMAP = 3,    // HBITMAP
  UI_OBJ_BRUSH = 4,     // HBRUSH (stock)
  UI_OBJ_PEN = 5,       // HPEN (stock)
  UI_OBJ_FONT = 6       // HFONT (stock)
};

struct UiObject {
  int nKind;            // one of UiObjectKind
  std::u16string name;  // resource name or predefined name ("117", "IDC_WAIT", "WHITE_BRUSH")
  HMODULE hModule;      // module it came from; NULL for predefined and stock objects
  int cx;               // width in pixels (0 when not an image)
  int cy;               // height in pixels
};

// The shared object of that kind, name, module and size, made on first use. Never NULL.
HANDLE UiObjectIntern(int nKind, const std::u16string& name, HMODULE hModule, int cx, int cy);
// The object behind h when it is one of nKind (0: any kind), else NULL.
const UiObject* UiObjectGet(HANDLE h, int nKind);
// Short description of h for the screen ("icon 117 16x16"); "none" for NULL, "?" when unknown.
std::u16string UiObjectDescribe(HANDLE h);

#endif
