// Resources: finding, loading and the loaders of icons, cursors, bitmaps and strings.
//
// A module's resources are the bytes of its compiled .rc file (the standard binary .res format),
// embedded in the program at build time. hModule NULL means the calling process's own program.
// Every handle these functions return belongs to the system and stays valid for the life of the
// device; resource data must not be written.
#ifndef WINCE_RESOURCE_H
#define WINCE_RESOURCE_H

#include "wince/base.h"

// Resource types.
#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_FONTDIR MAKEINTRESOURCEW(7)
#define RT_FONT MAKEINTRESOURCEW(8)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEW(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)

// Images for LoadImageW.
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x0000
#define LR_MONOCHROME 0x0001
#define LR_LOADFROMFILE 0x0010
#define LR_DEFAULTSIZE 0x0040
#define LR_SHARED 0x8000

// Predefined icons and cursors (hInstance NULL).
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)

// The resource of type lpType named lpName (a string, or MAKEINTRESOURCEW of a number) in the
// module, or NULL: ERROR_RESOURCE_DATA_NOT_FOUND when the module has no (valid) resources,
// ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND otherwise. String names match
// without regard to case.
HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
// A handle to the resource's data (NULL when hResInfo is NULL). No copy is made.
HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
// The address of the resource's data: read-only, valid for the life of the device.
LPVOID WINAPI LockResource(HGLOBAL hResData);
// The size in bytes of the resource's data; 0 when hResInfo is NULL.
DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);

// Copies string uID of the module's string table into lpBuffer (at most cchBufferMax - 1
// characters and a NUL; a longer string is cut) and returns the number of characters copied;
// 0 when there is no such string. With cchBufferMax 0, lpBuffer receives a read-only pointer to
// the string itself (not NUL-terminated) and the result is its length.
int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);

// The module's icon group lpIconName (or, with hInstance NULL, a predefined IDI_ icon) at the
// system size; NULL when there is none. The handle is shared: DestroyIcon need not be called.
HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
// The module's cursor group lpCursorName, or with hInstance NULL a predefined IDC_ cursor.
HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);
// The module's bitmap lpBitmapName, or NULL.
HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName);
// An icon, cursor or bitmap (uType IMAGE_*) at the size cx by cy (0: the image's own size, or
// with LR_DEFAULTSIZE the system size). LR_LOADFROMFILE is not supported (NULL).
HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT uType, int cxDesired, int cyDesired,
                         UINT fuLoad);
// Icons and cursors are shared system objects here; these only check the handle.
BOOL WINAPI DestroyIcon(HICON hIcon);
BOOL WINAPI DestroyCursor(HCURSOR hCursor);

#endif
