// Bookmark operations: saving the place the user stands in the program in front (capture, naming
// dialog, append to the bookmarks tree, rewrite of BookMark.bmx) and restoring a saved one. Both
// run on the worker thread (agent.h), one request at a time.
#ifndef OSTREL_BOOKMARKS_H
#define OSTREL_BOOKMARKS_H

#include "wince.h"
#include "node.h"
#include "script.h"

#define BOOKMARK_NAME_CCH 100     // the name read back from dialog 113: 99 characters and a NUL
#define UNKNOWN_APP_NAME_CCH 104  // the name formed for a program the database does not know
#define SAVE_MESSAGE_CCH 1000     // the text of the "unknown" messages

// ---- Saving (save.cpp) --------------------------------------------------------------------------
// The whole save request: capture, messages, dialog 113, append and WriteTree on IDOK.
void SaveBookmark(void);
// The new bookmark's top node (owned by the caller), or NULL when nothing could be captured.
Node* CaptureBookmark(void);
// Dialog 113's procedure; lParam of WM_INITDIALOG is the new top node.
INT_PTR CALLBACK SaveBookmarkDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
// The name proposed in the dialog; stored in the node's pszDisplayName (owned by the node).
LPWSTR GetDefaultBookmarkName(Node* pNode);
// The window that has the focus inside the foreground window's thread (through the hook).
HWND GetForegroundFocusWindow(void);
// Nonzero when the statement is WM_EXECUTE and its program text contains pszName (any case).
BOOL StatementRunsProgram(const Statement* pStatement, LPCWSTR pszName);
// Nonzero when some statement of the node's script satisfies StatementRunsProgram.
BOOL ScriptRunsProgram(const Node* pNode, LPCWSTR pszName);
// The node itself when its script runs the program, else the first child whose subtree does;
// NULL when none. On the applications root: the application node that starts the program.
Node* FindApplicationByProgram(Node* pNode, LPCWSTR pszName);
// pszOut (MAX_PATH) = the file name of pszPath without folder and extension. Returns pszOut.
LPWSTR GetFileTitleNoExt(LPCWSTR pszPath, LPWSTR pszOut);

// ---- Restoring (restore.cpp) --------------------------------------------------------------------
// Restores bookmark g_nRestoreIndex (1-based): 0 when the index names no bookmark, else 1.
BOOL RestoreBookmark(void);
// Brings the first top-level window of a running instance of the program to the front (focus
// back to its control) or starts the program. NULL or empty path: nothing.
void StartOrActivateProgram(LPCWSTR pszPath);
// pszOut (cchOut) = the full path of the program of the window's process. Returns the length.
DWORD GetWindowProgramPath(HWND hwnd, LPWSTR pszOut, DWORD cchOut);

// ---- Bookmark capture (windows/capture.cpp) -----------------------------------------------------
// Pairs the chain node pChain (and the chain below it) with the description pDesc and its
// subtree and captures the values; nonzero on success. pApp is passed to the capture scripts.
BOOL FillBookmark(Node* pDesc, Node* pChain, Node* pApp);
// The capture steps of one chain node; 0 only when the capture must be refused (a contact card
// that has not been saved yet).
BOOL CaptureNode(Node* pChain, Node* pDesc, Node* pApp);

#endif
