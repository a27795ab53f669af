/* The window, dialog and control style constants and the button identifiers that the resource
   scripts use, with their documented Win32 / Windows CE values: a .rc file includes this header
   instead of a platform header, so that windres needs nothing else and the same file serves a
   real Windows build. For resource scripts only; code takes these names from wince.h. */
#ifndef OSTREL_RC_STYLES_H
#define OSTREL_RC_STYLES_H

/* Window styles */
#define WS_POPUP 0x80000000
#define WS_CHILD 0x40000000
#define WS_VISIBLE 0x10000000
#define WS_CAPTION 0x00C00000
#define WS_BORDER 0x00800000
#define WS_VSCROLL 0x00200000
#define WS_HSCROLL 0x00100000
#define WS_SYSMENU 0x00080000
#define WS_GROUP 0x00020000
#define WS_TABSTOP 0x00010000
#define WS_EX_CAPTIONOKBTN 0x80000000 /* Windows CE: an OK button in the caption */

/* Dialog styles */
#define DS_MODALFRAME 0x0080
#define DS_SETFONT 0x0040
#define DS_SETFOREGROUND 0x0200
#define DS_CONTROL 0x0400
#define DS_CENTER 0x0800

/* Edit styles */
#define ES_CENTER 0x0001
#define ES_MULTILINE 0x0004
#define ES_AUTOVSCROLL 0x0040
#define ES_AUTOHSCROLL 0x0080
#define ES_READONLY 0x0800
#define ES_WANTRETURN 0x1000
#define ES_NUMBER 0x2000

/* Static, button, combo box, scroll bar, list view and tree view styles */
#define SS_CENTER 0x0001
#define SS_ICON 0x0003
#define SS_NOPREFIX 0x0080
#define BS_GROUPBOX 0x0007
#define CBS_DROPDOWNLIST 0x0003
#define SBS_HORZ 0x0000
#define LVS_REPORT 0x0001
#define LVS_SINGLESEL 0x0004
#define TVS_HASBUTTONS 0x0001

/* Button identifiers */
#define IDOK 1
#define IDCANCEL 2

#endif
