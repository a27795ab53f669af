// What the sources of Notes share: the document view (notes_edit.cpp) and the document store
// with its recent-document lists and sample documents (notes_store.cpp).
#ifndef OSTREL_NOTES_INTERNAL_H
#define OSTREL_NOTES_INTERNAL_H

#include <string>

#include "notes.h"

// ---- The document view (notes_edit.cpp) ----------------------------------------------------------
// Subclasses a multi-line Edit control for line and page movement and its scroll bar. FALSE when
// the control could not be subclassed.
BOOL NotesEditAttach(HWND hwndEdit);
// The first line the view shows.
int NotesEditTopLine(HWND hwndEdit);
// Makes nLine the first visible line (as far as the document allows); the caret stays.
void NotesEditScrollToLine(HWND hwndEdit, int nLine);
// Puts the scroll bar in step with the view.
void NotesEditUpdateBar(HWND hwndEdit);

// ---- The document store (notes_store.cpp) -------------------------------------------------------
// Reads a document (UTF-8, or UTF-16LE with a byte-order mark) into *pText with CR LF line ends.
// FALSE when the file cannot be read.
BOOL NotesReadDocument(LPCWSTR pszPath, std::basic_string<WCHAR>* pText);
// Writes the text as UTF-8, replacing the file. FALSE when it cannot be written.
BOOL NotesWriteDocument(LPCWSTR pszPath, const std::basic_string<WCHAR>& text);
// The document's name as the list and the title show it: the file name without folder and
// extension.
std::basic_string<WCHAR> NotesNameOfPath(LPCWSTR pszPath);
// Records an opened document in the registry MRU list and as a shortcut in the recent-documents
// folder. FALSE when either could not be written.
BOOL NotesRecordRecent(LPCWSTR pszPath);
// Writes the sample documents on a fresh device.
BOOL NotesSeed(void);

#endif
