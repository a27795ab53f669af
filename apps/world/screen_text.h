// Reading what the device's screen shows, for the world, its tours, the console and the tests:
// device texts (UTF-16) as UTF-8 strings and back, and the whole text of a window or of a list
// view item, however long it is.
#ifndef OSTREL_SCREEN_TEXT_H
#define OSTREL_SCREEN_TEXT_H

#include <string>

#include "wince.h"

// A device text as UTF-8; every character is kept (a lone surrogate is written as the three bytes
// of its own value, so that Widen gives it back). NULL gives "(null)", so that a missing text
// reads apart from an empty one.
std::string Narrow(const WCHAR* psz);
std::string Narrow(const std::basic_string<WCHAR>& text);
// UTF-8 as a device text; a byte that does not begin a whole UTF-8 sequence becomes U+FFFD.
// NULL gives "".
std::basic_string<WCHAR> Widen(const char* psz);
std::basic_string<WCHAR> Widen(const std::string& text);

// The whole text of a window (GetWindowTextW with a buffer as large as the text); "" for NULL,
// for a window that is gone and for a window without text.
std::basic_string<WCHAR> WindowTextWide(HWND hwnd);
std::string WindowText(HWND hwnd);
// The whole text of item iItem (column iSubItem) of a list view (LVM_GETITEMTEXTW with a buffer
// as large as the text); "" when the item or the column has none.
std::basic_string<WCHAR> ListViewItemTextWide(HWND hwndList, int iItem, int iSubItem = 0);
std::string ListViewItemText(HWND hwndList, int iItem, int iSubItem = 0);
// The index of the list view item whose text is pszText (LVM_FINDITEMW with LVFI_STRING, from the
// first item); -1 when none is.
int ListViewFindItem(HWND hwndList, LPCWSTR pszText);
// How many top-level windows (shown or hidden) have the class (compared without regard to case).
int TopLevelWindowCount(LPCWSTR pszClass);
// The whole text of a tree view item (TVM_GETITEMW with a buffer as large as the text); "" when
// the item is NULL or gone.
std::basic_string<WCHAR> TreeViewItemTextWide(HWND hwndTree, HTREEITEM hItem);

#endif
