// Notes: the handheld's text-document program (\Windows\notes.exe). Its public constants: where
// it lives and keeps its documents, its window classes and control identifiers, and the
// recent-document lists it writes, for the tour and the tests.
#ifndef OSTREL_NOTES_H
#define OSTREL_NOTES_H

#include "wince.h"

#define NOTES_PATH TEXT("\\Windows\\notes.exe")
#define NOTES_CLASS TEXT("NotesMain")            // the main window
#define NOTES_TITLE TEXT("Notes")                // its title with the document list showing
#define NOTES_TITLE_PREFIX TEXT("Notes - ")      // followed by the document's name
#define NOTES_FOLDER TEXT("\\My Documents\\")    // where the documents live
#define NOTES_EXTENSION TEXT(".txt")

// The seeded documents (names as the list and the title show them).
#define NOTES_DOC_LONG TEXT("Trip journal")      // many paragraphs: long enough to scroll
#define NOTES_DOC_TRIP TEXT("Trip")              // a short document whose name begins the long one's
#define NOTES_DOC_PACKING TEXT("Packing list")
#define NOTES_DOC_RECIPES TEXT("Recipes")

// Controls of the main window.
#define IDC_NOTES_EDIT 100      // the document (multi-line Edit with a vertical scroll bar)
#define IDC_NOTES_LIST 101      // the document list (SysListView32), shown without a document
#define IDC_NOTES_TOOLBAR 102   // the command buttons (ToolbarWindow32)

// Commands (toolbar buttons and WM_COMMAND).
#define IDM_NOTES_DOCUMENTS 1201  // saves the document and shows the list
#define IDM_NOTES_NEW 1202        // names a new document (dialog IDD_NOTES_NEW) and opens it
#define IDM_NOTES_SAVE 1203       // writes the document back
// Asks the main window which line its view shows at the top (the result of WM_COMMAND): what a
// bookmark of the view records.
#define IDM_NOTES_TOPLINE 1204

// The dialog that names a new document: identifiers shared with notes.rc.
#include "notes_ids.h"

// Sent by a second start of notes.exe to the running one: lParam is the full path (LPCWSTR) of the
// document to open; the sender waits for the answer (TRUE when the document is open).
#define NOTESM_OPEN (WM_APP + 0x120)

// The recent-documents lists written on every open: the registry MRU list (values "a", "b", ...
// holding full paths, "MRUList" holding their letters, most recent first) and a shortcut
// "<name>.lnk" in the shell's recent-documents folder.
#define NOTES_MRU_ROOT HKEY_CURRENT_USER
#define NOTES_MRU_KEY TEXT("Software\\Microsoft\\Notes\\Recent")
#define NOTES_MRU_LIST TEXT("MRUList")
#define NOTES_MRU_MAX 8
#define NOTES_RECENT_FOLDER TEXT("\\Windows\\Recent\\")

// The full path of a document name ("Trip" gives "\My Documents\Trip.txt"); pszPath holds
// MAX_PATH characters. FALSE when the name does not fit.
BOOL NotesPathOfName(LPCWSTR pszName, LPWSTR pszPath);

#endif
