// Message boxes, the cursor, the tray, ShellExecuteEx, stock objects and version information.
#ifndef WINCE_SHELL_H
#define WINCE_SHELL_H

#include "wince/base.h"
#include "wince/dialog.h"

// ---- Message boxes -----------------------------------------------------------------------------

#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0u
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFBUTTON4 0x00000300u
#define MB_DEFMASK 0x00000F00u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u

// Shows a modal message box owned by hWnd (NULL: none), which is disabled while it shows, and
// returns the button the user pressed (IDOK, IDCANCEL, IDYES, ...) or the result given to
// EndDialog on the box. The box's loop runs on the calling thread and dispatches the thread's
// other messages (posted, sent, timers) until the user answers (see device_ui.h). Escape and
// WM_CLOSE give IDCANCEL, or IDOK in a box whose only button is OK; a box with neither button
// ignores them. Returns 0 when uType names no known button set, or when the box is destroyed or
// WM_QUIT comes before an answer.
int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
#define MessageBox MessageBoxW

// ---- Cursor ------------------------------------------------------------------------------------

// Makes hCursor (NULL: no cursor) the current cursor and returns the previous one.
HCURSOR WINAPI SetCursor(HCURSOR hCursor);
// The current cursor (NULL when hidden).
HCURSOR WINAPI GetCursor(void);

// ---- Tray --------------------------------------------------------------------------------------

#define NIM_ADD 0x00000000u
#define NIM_MODIFY 0x00000001u
#define NIM_DELETE 0x00000002u
#define NIF_MESSAGE 0x00000001u
#define NIF_ICON 0x00000002u
#define NIF_TIP 0x00000004u

typedef struct _NOTIFYICONDATAW {
  DWORD cbSize;             // size of this record
  HWND hWnd;                // window that receives the callback message
  UINT uID;                 // the icon's identifier, unique per window
  UINT uFlags;              // which of the fields below are valid: NIF_*
  UINT uCallbackMessage;    // message sent to hWnd for mouse events on the icon
  HICON hIcon;              // the icon shown
  WCHAR szTip[64];          // tool tip text
} NOTIFYICONDATAW, *PNOTIFYICONDATAW;
typedef NOTIFYICONDATAW NOTIFYICONDATA;
typedef PNOTIFYICONDATAW PNOTIFYICONDATA;

// Adds, changes or removes the tray icon (hWnd, uID). NIM_ADD fails when the icon exists already,
// NIM_MODIFY and NIM_DELETE when it does not. A tap on the icon (DeviceTapTrayIcon) sends
// uCallbackMessage (wParam uID, lParam WM_LBUTTONDOWN, then WM_LBUTTONUP) to hWnd.
BOOL WINAPI Shell_NotifyIconW(DWORD dwMessage, PNOTIFYICONDATAW lpData);
#define Shell_NotifyIcon Shell_NotifyIconW

// ---- ShellExecuteEx ----------------------------------------------------------------------------

#define SEE_MASK_NOCLOSEPROCESS 0x00000040u
#define SEE_MASK_FLAG_NO_UI 0x00000400u
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

typedef struct _SHELLEXECUTEINFOW {
  DWORD cbSize;             // size of this record
  ULONG fMask;              // SEE_MASK_*
  HWND hwnd;                // owner of any message the shell shows
  LPCWSTR lpVerb;           // "open" (NULL means "open")
  LPCWSTR lpFile;           // a program, or a document opened with the program of its extension
  LPCWSTR lpParameters;     // command line for a program
  LPCWSTR lpDirectory;      // working folder (ignored on the device)
  int nShow;                // show command for the new program
  HINSTANCE hInstApp;       // out: greater than 32 on success, else an SE_ERR_ code
  LPVOID lpIDList;          // not used
  LPCWSTR lpClass;          // not used
  HKEY hkeyClass;           // not used
  DWORD dwHotKey;           // not used
  HANDLE hIcon;             // not used
  HANDLE hProcess;          // out with SEE_MASK_NOCLOSEPROCESS: the new process; caller closes it
} SHELLEXECUTEINFOW, *LPSHELLEXECUTEINFOW;
typedef SHELLEXECUTEINFOW SHELLEXECUTEINFO;
typedef LPSHELLEXECUTEINFOW LPSHELLEXECUTEINFO;

// Starts lpFile: a program directly (lpParameters as its command line), a document with the
// program that the registry names for its extension (HKEY_CLASSES_ROOT\.ext gives a class whose
// Shell\Open\Command value is the command; "%1" in it becomes the document's path, otherwise the
// path is appended). Only the verb "open" is known.
BOOL WINAPI ShellExecuteExW(LPSHELLEXECUTEINFOW lpExecInfo);
#define ShellExecuteEx ShellExecuteExW

// ---- Stock objects -----------------------------------------------------------------------------

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_PALETTE 15

// The stock object, or NULL for an unknown number. Stock objects are never deleted.
HGDIOBJ WINAPI GetStockObject(int fnObject);
// Releases a GDI object; stock objects and loaded bitmaps are shared, so this only checks them.
BOOL WINAPI DeleteObject(HGDIOBJ hObject);

// ---- Version -----------------------------------------------------------------------------------

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_PLATFORM_WIN32_CE 3

typedef struct _OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;   // size of this record, set by the caller
  DWORD dwMajorVersion;        // 2 on the device
  DWORD dwMinorVersion;        // 0 on the device
  DWORD dwBuildNumber;         // build number
  DWORD dwPlatformId;          // VER_PLATFORM_WIN32_CE
  WCHAR szCSDVersion[128];     // service pack text (empty)
} OSVERSIONINFOW, *LPOSVERSIONINFOW;
typedef OSVERSIONINFOW OSVERSIONINFO;
typedef LPOSVERSIONINFOW LPOSVERSIONINFO;

// Fills the record with Windows CE 2.0. FALSE when dwOSVersionInfoSize is not the record's size.
BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInfo);
#define GetVersionEx GetVersionExW

#endif
