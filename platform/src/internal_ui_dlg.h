// Emulator-internal: a dialog template (DLGTEMPLATE or DLGTEMPLATEEX) read into a record, and
// the conversion of dialog units. Not part of the device API.
#ifndef PLATFORM_INTERNAL_UI_DLG_H
#define PLATFORM_INTERNAL_UI_DLG_H

#include <string>
#include <vector>

#include "internal_ui.h"

struct DlgItem {
  DWORD style;                    // window styles of the control
  DWORD exStyle;                  // extended window styles
  short x, y, cx, cy;             // position and size in dialog units
  DWORD id;                       // control identifier (16 bits in a DLGTEMPLATE)
  std::u16string className;       // class name; the predefined atoms give "Button", "Edit", ...
  std::u16string text;            // title text (empty when given by number)
  bool fTextOrdinal;              // the title was a number (an icon's resource id, SS_ICON)
  WORD wTextOrdinal;              // that number
  std::vector<BYTE> creationData; // the item's creation data
};

struct DlgTemplate {
  bool fEx;                       // read from a DLGTEMPLATEEX
  DWORD style;                    // window and DS_ styles
  DWORD exStyle;                  // extended window styles
  short x, y, cx, cy;             // position and size in dialog units
  ResName menu;                   // menu (ordinal 0 and empty text: none)
  ResName className;              // window class (ordinal 0 and empty text: "#32770")
  std::u16string title;           // caption
  WORD wPointSize;                // font size with DS_SETFONT, else 0
  std::u16string faceName;        // font face with DS_SETFONT
  std::vector<DlgItem> items;     // the controls, in template order
};

// Reads a dialog template of at most cbData bytes. False when it is malformed or runs past
// cbData (nothing outside the data is read).
bool DlgTemplateParse(const BYTE* pData, size_t cbData, DlgTemplate* pTemplate);

// Average character width and height in pixels of the template's font (the dialog base units).
void DlgBaseUnits(const DlgTemplate& t, int* pcxChar, int* pcyChar);

// Runs a modal dialog made from a template already read, as DialogBoxIndirectParamW does: the
// owner (NULL: none) is disabled while the dialog's loop runs on the calling thread. Returns the
// result given to EndDialog, or -1 when the dialog could not be made or ended without EndDialog
// (destroyed, or WM_QUIT came); *pfEnded (may be NULL) tells whether EndDialog ended it.
INT_PTR DlgRunModal(HINSTANCE hInst, const DlgTemplate& t, HWND hwndOwner, DLGPROC pfnDlg, LPARAM lInit,
                    bool* pfEnded);

#endif
