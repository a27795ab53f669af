// The agent shell: start-up and shutdown of ostrel.exe, its hidden window and tray icon, the tray
// menu and its commands, the worker thread that runs save and restore requests.
//
// Threads: the window thread (WinMain's message loop, the menu, the About box, every command) and
// the worker thread (save and restore). The globals below are shared without locks; they are safe
// by ordering: the window thread writes a request before it resumes the worker and changes no tree
// while g_fWorkerBusy is set.
#ifndef OSTREL_AGENT_H
#define OSTREL_AGENT_H

#include "wince.h"
#include "node.h"
#include "winmodel.h"

// ---- Identifiers ----------------------------------------------------------------------------------
#include "ostrel/ostrel_ids.h"  // the dialogs, menu, icons and controls of resources/ostrel.rc
#define IDT_ABOUTANIM 258       // the About box's animation timer

#define WM_TRAYNOTIFY (WM_APP + 100)  // 0x8064: the tray icon's callback message

#define AGENT_CLASS_NAME AGENT_CAPTION                 // window class and message box caption
#define AGENT_WINDOW_TITLE TEXT("Brenvik Ostrel Support")
#define AGENT_PROGRAM_PATH TEXT("\\Program Files\\Ostrel\\ostrel.exe")
#define AGENT_FOLDER TEXT("\\Program Files\\Ostrel")

// ---- Global state (defined in agent.cpp) ---------------------------------------------------------
extern HINSTANCE g_hInstance;             // module of ostrel.exe; resources come from it
extern HWND g_hAgentWnd;                  // the hidden agent window (NULL while WM_CREATE runs)
extern HANDLE g_hWorkerThread;            // the worker thread; never closed
extern DWORD g_dwWorkerThreadId;          // its identifier (its dialogs and message boxes are
                                          // the "#32770" windows of that thread)
extern WCHAR g_szAgentDir[MAX_PATH];      // folder of the executable, ends in a backslash
extern WCHAR g_szTemplatesPath[MAX_PATH];       // full path of 0.tmx
extern WCHAR g_szApplicationsPattern[MAX_PATH]; // full search pattern of the *.amx files
extern WCHAR g_szBookmarksPath[MAX_PATH];       // full path of BookMark.bmx
extern Node* g_pTemplatesRoot;            // templates tree (basic Nodes), or NULL
extern Node* g_pApplicationsRoot;         // applications tree (basic Nodes), or NULL
extern Node* g_pBookmarksRoot;            // bookmarks tree (extended Nodes), or NULL
extern BYTE g_fWorkerRun;                 // the worker loops while set; cleared by CloseAgent
extern BYTE g_fSaveRequest;               // request for the worker: nonzero save, zero restore
extern LONG g_nRestoreIndex;              // 1-based bookmark position of a restore request
extern BYTE g_fWorkerBusy;                // set by the worker for the length of one request
                                          // (read and written through the two functions below)
extern volatile LONG g_nWorkerRequests;   // requests the worker has finished (never reset);
                                          // lets an observer know that the request it caused
                                          // has ended (busy may still be clear before it starts)
extern LONG g_nRequestsStarted;           // requests the window thread has handed to the worker
                                          // (window thread only); the worker has one while this
                                          // differs from g_nWorkerRequests
extern HWND g_hSaveTarget;                // the window a save request is for (in the program the
                                          // user worked in, chosen when the command was given),
                                          // or NULL; written before the worker is resumed
extern DWORD g_dwSaveTargetProcess;       // the process of that window then (0: none)
extern BYTE g_fMenuOpen;                  // set while the tray menu is being shown
extern BYTE g_fDeleteQuestionOpen;        // set while DeleteBookmark's question is shown (and while
                                          // a box opened over it holds its frame)
extern BYTE g_fBookmarksLeftToQuestion;   // set by CloseAgent when it left the bookmarks to that
                                          // question, which frees them once it has returned
extern NOTIFYICONDATA g_nidTray;          // the tray icon record

// The worker sets and clears g_fWorkerBusy while the window thread reads it (to gray the menu, to
// refuse a deletion): both go through atomic accesses.
inline BOOL IsWorkerBusy(void) { return __atomic_load_n(&g_fWorkerBusy, __ATOMIC_ACQUIRE); }
inline void SetWorkerBusy(BYTE fBusy) { __atomic_store_n(&g_fWorkerBusy, fBusy, __ATOMIC_RELEASE); }
// What an observer on another thread (the simulated user, the console) may read of the worker:
// the requests it has finished, and whether it has one now (handed over by the window thread and
// not finished, or busy).
inline LONG WorkerRequestsDone(void) { return __atomic_load_n(&g_nWorkerRequests, __ATOMIC_ACQUIRE); }
inline BOOL WorkerHasRequest(void) {
  return __atomic_load_n(&g_nRequestsStarted, __ATOMIC_ACQUIRE) != WorkerRequestsDone() || IsWorkerBusy();
}

// ---- Start-up and shutdown (agent.cpp) -----------------------------------------------------------
// The program's entry point: 1 when an agent already runs, 0 when the class or window cannot be
// created, otherwise the WM_QUIT code (0). Only hInstance is used.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nShowCmd);
// The agent window's procedure: WM_CREATE, WM_CLOSE, WM_DESTROY, WM_TRAYNOTIFY (returns 1 for them).
LRESULT CALLBACK AgentWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Loads the templates and applications trees; nonzero when the applications tree was loaded.
BOOL LoadAppDatabase(void);
// "Application database not found..." then posts WM_CLOSE to hwnd.
void ReportMissingDatabase(HWND hwnd);
// Loads the bookmarks tree, or makes an empty one (g_pBookmarksRoot NULL when that fails too).
void LoadBookmarks(void);
// The shutdown sequence of WM_CLOSE. The worker is told to stop: a script it runs gives up its
// waits, a dialog or message box it shows ends as Cancel or No, and the request ends without
// saving or showing anything more. CloseAgent waits for the worker to end for at most
// AGENT_CLOSE_WAIT_MS of device time; no tree is freed while the worker may still use it (a
// worker that has not ended by then, blocked in another program that does not answer, keeps
// them until the process ends with the agent). The whole shutdown is bounded in that way.
void CloseAgent(HWND hwnd);
#define AGENT_CLOSE_WAIT_MS 3000  // device time CloseAgent waits at most for the worker to end
// TRUE when hwnd belongs to the agent's own process (its hidden window, its menu, its About box,
// its dialogs and message boxes): never the target of a save or a restore.
BOOL IsAgentWindow(HWND hwnd);
// pszOut (MAX_PATH) = pszDir, a backslash unless pszDir ends in one, pszName. Returns pszOut.
LPWSTR BuildDataPath(LPWSTR pszOut, LPCWSTR pszDir, LPCWSTR pszName);
// pszOut (MAX_PATH) = pszPath up to and including its last backslash; with none but a colon, up to
// the colon and a backslash; with neither, "\". pszName (may be NULL) is appended without a
// leading backslash. Returns pszOut.
LPWSTR GetPathDirectory(LPCWSTR pszPath, LPWSTR pszOut, LPCWSTR pszName);
// pszOut (MAX_PATH) = folder of the calling process's program, ending in a backslash.
LPWSTR GetAgentDirectory(LPWSTR pszOut);

// ---- Tray menu and commands (traymenu.cpp, about.cpp) --------------------------------------------
// Builds, shows and removes the tray menu, then runs the chosen command.
void ShowTrayMenu(HWND hwnd);
// The first visible window below the foreground window that is neither the input panel nor a
// window of the agent's own process (IsAgentWindow), or NULL.
HWND FindReturnFocusWindow(void);
// Adds the root bookmark items to hPopup and builds the "&More BookMarks..." popup with one
// submenu per application name (kept in ahSubmenus, room for nBookmarks, *pnSubmenus of them).
// Only the first nBookmarks bookmarks are listed: the count the caller sized its arrays by and
// took for the command identifiers, so that a bookmark the worker appends meanwhile never makes
// the menu run past them (it is listed by the next menu). The popup, or NULL.
HMENU AppendBookmarkItems(HMENU hPopup, HMENU* ahSubmenus, int nBookmarks, int* pnSubmenus);
// Destroys every submenu of the array, then hMore.
void DestroyBookmarkSubmenus(HMENU hMore, HMENU* ahSubmenus, int nSubmenus);
// pszOut (BOOKMARK_LABEL_CCH) = the names down the chain of first children joined by " -> ", cut
// to fit (NodeFormatLabel). Returns pszOut.
#define BOOKMARK_LABEL_CCH 1000
LPWSTR GetBookmarkLabel(const Node* pBookmark, LPWSTR pszOut);
// The text the menu and the deletion question show for a bookmark: its display name, or when it
// has none or an empty one, GetBookmarkLabel in pszBuffer (BOOKMARK_LABEL_CCH).
LPCWSTR GetBookmarkMenuText(const Node* pBookmark, LPWSTR pszBuffer);
// The "&Update database" command.
void ReloadDatabase(HWND hwnd);
// Asks, then removes bookmark nPosition (1-based) and rewrites BookMark.bmx. A bookmark is never
// freed while the worker has a request (it may be the bookmark being restored, and a save appends
// to the same list): answered "Yes" then, the deletion is refused with a message and nothing
// changes. While one deletion question is open, another deletion is not asked. When the agent
// closed while the question was open, an answer "Yes" is still carried out and written as the
// message loops unwind, and the bookmarks are freed here.
void DeleteBookmark(int nPosition);
// Runs the About box modally.
void ShowAboutBox(void);
INT_PTR CALLBACK AboutDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// ---- Worker thread (worker.cpp) ------------------------------------------------------------------
// Runs one request per wake-up until g_fWorkerRun is found cleared; then ExitThread (0).
DWORD WINAPI WorkerThreadProc(LPVOID pParam);

#endif
