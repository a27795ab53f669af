// What the explorer's own files share: the main window's state, the view that
// files_browse.cpp keeps (paths, the folder tree, the file list) and the commands on the
// selected file that files_commands.cpp carries out.
#ifndef OSTREL_FILES_INTERNAL_H
#define OSTREL_FILES_INTERNAL_H

#include "files.h"

// The state of one main window (one per process; held in GWLP_USERDATA).
typedef struct FilesWindow {
  HINSTANCE hInstance;       // the program's resources
  HWND hwnd;                 // the main window
  HWND hwndTree;             // the folders
  HWND hwndList;             // the selected folder's files
  WCHAR szFolder[MAX_PATH];  // the folder the list shows ("\" for the top); "" when none
} FilesWindow;

// ---- Paths and the folder tree (files_browse.cpp) -----------------------------------------------

// folder + "\" + name into psz (cch characters, cut when longer); the top folder "\" gives "\name".
void FilesJoinPath(LPCWSTR pszFolder, LPCWSTR pszName, LPWSTR psz, int cch);
// The last part of a path ("Work" of "\My Documents\Work"); the top folder gives "My Device".
LPCWSTR FilesFolderTitle(LPCWSTR pszFolder);
// The path of the folder a tree item stands for (cch characters); the top item is "\".
void FilesItemPath(HWND hwndTree, HTREEITEM hItem, LPWSTR psz, int cch);
// The tree item of a folder path ("\A\B"), or the deepest item of it that exists.
HTREEITEM FilesFindFolderItem(HWND hwndTree, LPCWSTR pszFolder);
// The whole tree: "My Device" and every folder of the device below it, the top item expanded.
void FilesFillTree(HWND hwndTree);

// ---- The file list (files_browse.cpp) ------------------------------------------------------------

// "0 bytes", "512 bytes", "1,234 bytes", "12,345,678 bytes".
void FilesSizeText(DWORD dwSize, LPWSTR psz);
// The list shows the files of pszFolder (in name order, as the search gives them).
void FilesFillList(FilesWindow* w, LPCWSTR pszFolder);
// Shows a folder: the list of its files and its name as the title; NULL: no folder.
void FilesShowFolder(FilesWindow* w, LPCWSTR pszFolder);
// The selected file's item, or -1.
int FilesSelectedItem(FilesWindow* w);
// Selects and focuses a file of the list by its name (no change when no item has it).
void FilesSelectFile(FilesWindow* w, LPCWSTR pszName);
// The name of list item i into psz (MAX_PATH characters).
void FilesItemName(FilesWindow* w, int i, LPWSTR psz);

// ---- Commands on the selected file (files_commands.cpp) ----------------------------------------

// Opens the selected file with the program of its extension; a file without one gets a message.
void FilesOpenSelected(FilesWindow* w);
// The properties dialog of the selected file (nothing when no file is selected).
void FilesShowProperties(FilesWindow* w);
// Asks for a new name of the selected file and renames it (nothing when no file is selected).
void FilesRenameSelected(FilesWindow* w);

#endif
