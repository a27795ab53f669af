// Dialog boxes and dialog items.
//
// Dialogs are windows of the class "#32770" made from a DLGTEMPLATE (or DLGTEMPLATEEX) in memory
// or in the module's RT_DIALOG resources. Their controls are made from the template's items with
// their ids, styles, texts and positions (dialog units converted with the template's font).
#ifndef WINCE_DIALOG_H
#define WINCE_DIALOG_H

#include "wince/base.h"
#include "wince/window.h"

// Dialog box command identifiers (also the answers of MessageBoxW).
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Dialog styles.
#define DS_ABSALIGN 0x0001L
#define DS_SYSMODAL 0x0002L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_LOCALEDIT 0x0020L
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_NOIDLEMSG 0x0100L
#define DS_SETFOREGROUND 0x0200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
// Windows CE: an OK button in the caption bar, which sends WM_COMMAND IDOK.
#define WS_EX_CAPTIONOKBTN 0x80000000L

// Messages of the dialog manager.
#define DM_GETDEFID 0x0400
#define DM_SETDEFID 0x0401
#define DM_REPOSITION 0x0402
#define DC_HASDEFID 0x534B

// WM_GETDLGCODE answers: which keys a control wants from the dialog manager.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Offsets of the dialog's own window data (GetWindowLongPtrW / SetWindowLongPtrW).
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC ((int)sizeof(LRESULT))
#define DWLP_USER ((int)(DWLP_DLGPROC + sizeof(DLGPROC)))
#define DWL_MSGRESULT DWLP_MSGRESULT
#define DWL_DLGPROC DWLP_DLGPROC
#define DWL_USER DWLP_USER
#define DLGWINDOWEXTRA ((int)(DWLP_USER + sizeof(LONG_PTR)))

// Check states of buttons.
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002

#pragma pack(push, 2)
typedef struct {
  DWORD style;              // window and DS_ styles of the dialog
  DWORD dwExtendedStyle;    // extended window styles
  WORD cdit;                // number of items that follow
  short x;                  // position in dialog units
  short y;
  short cx;                 // size in dialog units
  short cy;
  // followed by: menu, class, title (each a NUL-terminated text, or 0xFFFF and a number),
  // with DS_SETFONT the point size and the face name, then the items, each DWORD-aligned
} DLGTEMPLATE;
typedef struct {
  DWORD style;              // window styles of the control
  DWORD dwExtendedStyle;    // extended window styles
  short x;                  // position in dialog units
  short y;
  short cx;                 // size in dialog units
  short cy;
  WORD id;                  // control identifier
  // followed by: class, title (texts or 0xFFFF and a number), creation data size and bytes
} DLGITEMTEMPLATE;
#pragma pack(pop)
typedef DLGTEMPLATE* LPDLGTEMPLATEW;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;
typedef LPCDLGTEMPLATEW LPCDLGTEMPLATE;
typedef DLGITEMTEMPLATE* LPDLGITEMTEMPLATEW;

// Runs a modal dialog: creates it from the template, sends WM_INITDIALOG (lParam dwInitParam),
// and runs a message loop on the calling thread (answering sent messages) until EndDialog. The
// result is EndDialog's nResult, or -1 when the dialog could not be created. hWndParent is the
// owner (may be NULL), which is disabled while the dialog runs.
INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate,
                                       HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam);
// The same with the module's RT_DIALOG resource lpTemplateName.
INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam);
#define DialogBoxParam DialogBoxParamW
#define DialogBoxIndirectParam DialogBoxIndirectParamW
#define DialogBoxW(i, t, p, f) DialogBoxParamW(i, t, p, f, 0)
#define DialogBoxIndirectW(i, t, p, f) DialogBoxIndirectParamW(i, t, p, f, 0)
#define DialogBox DialogBoxW
#define DialogBoxIndirect DialogBoxIndirectW
// Creates a modeless dialog and returns it after WM_INITDIALOG; NULL on failure. The caller's
// message loop should pass messages through IsDialogMessageW; DestroyWindow closes it.
HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate,
                                       HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam);
HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam);
#define CreateDialogParam CreateDialogParamW
#define CreateDialogIndirectParam CreateDialogIndirectParamW
#define CreateDialogW(i, t, p, f) CreateDialogParamW(i, t, p, f, 0)
#define CreateDialog CreateDialogW
// Ends a modal dialog: DialogBox* returns nResult once the dialog procedure returns. FALSE when
// hDlg is not a dialog.
BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult);
// The window procedure of the "#32770" class, for dialogs whose class is registered by the
// program (DLGWINDOWEXTRA extra bytes).
LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
#define DefDlgProc DefDlgProcW

// GetDlgItem and GetDlgCtrlID are in window.h.
LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
#define SendDlgItemMessage SendDlgItemMessageW
BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
#define SetDlgItemText SetDlgItemTextW
// Copies the control's text (cut to cchMax - 1 characters and a NUL); returns its length.
UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
#define GetDlgItemText GetDlgItemTextW
BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
// BM_SETCHECK / BM_GETCHECK on the item.
BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton);
BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
// The next (or previous) control with WS_TABSTOP after hCtl, wrapping around.
HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
// Handles the dialog's keyboard messages (Tab, Enter, Escape) when lpMsg is for hDlg or one of
// its controls; TRUE when the message was processed (it must then not be dispatched again).
BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg);
#define IsDialogMessage IsDialogMessageW
// Converts a rectangle from the dialog's units to pixels.
BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect);
// Base units of the system font: LOWORD horizontal, HIWORD vertical.
LONG WINAPI GetDialogBaseUnits(void);

#endif
