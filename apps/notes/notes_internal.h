// What the sources of Notes share: the document store with its recent-document lists and sample
// documents (notes_store.cpp). The document view is the device's multi-line Edit control itself.
#ifndef OSTREL_NOTES_INTERNAL_H
#define OSTREL_NOTES_INTERNAL_H

#include <string>

#include "notes.h"

// ---- The document store (notes_store.cpp) -------------------------------------------------------
// Reads a document (UTF-8, or UTF-16LE with a byte-order mark) into *pText with CR LF line ends.
// FALSE when the file cannot be read.
BOOL NotesReadDocument(LPCWSTR pszPath, std::u16string* pText);
// Writes the text as UTF-8, replacing the file. FALSE when it cannot be written.
BOOL NotesWriteDocument(LPCWSTR pszPath, const std::u16string& text);
// The document's name as the list and the title show it: the file name without folder and
// extension.
std::u16string NotesNameOfPath(LPCWSTR pszPath);
// Records an opened document in the registry MRU list and as a shortcut in the recent-documents
// folder. FALSE when either could not be written.
BOOL NotesRecordRecent(LPCWSTR pszPath);
// Writes the sample documents on a fresh device.
BOOL NotesSeed(void);

#endif
