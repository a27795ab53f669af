// Inbox: the handheld's mail reader. A main window with a folder choice, a sort choice and the
// message list, and a reader window whose HTML view shows one message and jumps to its anchors.
// Public constants of the program for its tour, its tests and its database description.
#ifndef OSTREL_APPS_INBOX_H
#define OSTREL_APPS_INBOX_H

#include "wince.h"

// ---- Program, files and registry -------------------------------------------------------------

#define INBOX_PATH TEXT("\\Windows\\inbox.exe")
#define INBOX_MAIL_DIR TEXT("\\Windows\\Mail")  // the message store: one sub-folder per mail folder
#define INBOX_MESSAGE_EXT TEXT(".eml")               // one message per file
#define INBOX_REG_KEY TEXT("Software\\Ostrel Samples\\Inbox")  // under HKEY_CURRENT_USER
#define INBOX_REG_SORT TEXT("SortBy")                // DWORD: INBOX_SORT_*

// The mail folders, in the order of the folder choice; a folder's files live in
// INBOX_MAIL_DIR\<name>.
enum { INBOX_FOLDER_INBOX, INBOX_FOLDER_SENT, INBOX_FOLDER_DRAFTS, INBOX_FOLDER_COUNT };
// The sort orders, in the order of the sort choice.
enum { INBOX_SORT_DATE, INBOX_SORT_SENDER, INBOX_SORT_SUBJECT, INBOX_SORT_COUNT };

// The name of folder nFolder ("Inbox", "Sent", "Drafts"), or NULL.
LPCWSTR InboxFolderName(int nFolder);
// The name of sort order nSort ("Date", "Sender", "Subject"), or NULL.
LPCWSTR InboxSortName(int nSort);

// A message file is 8-bit text: header lines "Name: value" (Id, From, To, Subject, Date as
// "yyyy-mm-dd hh:mm", Type "html" or "text"), an empty line, then the body.
// Writes a message file into folder nFolder under the name m<id>.eml; FALSE on failure.
BOOL InboxWriteMessageFile(int nFolder, int nObjectId, const char* pszFrom, const char* pszSubject,
                           const char* pszDate, BOOL fHtml, const char* pszBody);
// The device path of message nObjectId in folder nFolder (buffer of MAX_PATH characters).
void InboxMessagePath(int nFolder, int nObjectId, LPWSTR pszPath);

// ---- The message record (the list's item data) ------------------------------------------------

// Each list item's data is the address of the message's record. The record starts with
// pointer-sized words so that readers of the item data can pick a word out of it; word 1 is the
// message's object id, which stays the same however the list is sorted or refilled.
#define INBOX_RECORD_MARK 0x4D41494CL  // word 0 of every record
typedef struct InboxMessage {
  LONG_PTR lMark;        // word 0: INBOX_RECORD_MARK
  LONG_PTR lObjectId;    // word 1: the object id (the Id header of its file)
  LONG_PTR lFolder;      // word 2: INBOX_FOLDER_*
  LONG_PTR lSortDate;    // word 3: the date as yyyymmddhhmm
  BOOL fHtml;            // the body is HTML (else plain text)
  BOOL fSeen;            // found by the latest scan of the folders
  WCHAR szFile[MAX_PATH];  // device path of its file
  WCHAR szFrom[64];      // sender
  WCHAR szSubject[96];   // subject (the reader's title)
  WCHAR szDate[20];      // date as shown
  char* pszBody;         // 8-bit body (LocalAlloc; owned by the record)
} InboxMessage;
// The item-data selector that picks the object id out of a record: depth 1 (the first byte),
// word 1 (the second byte).
#define INBOX_OBSID_SELECTOR 0x101

// ---- Windows and controls ---------------------------------------------------------------------

#define INBOX_MAIN_CLASS TEXT("InboxMain")     // the main window, title "Inbox"
#define INBOX_MAIN_TITLE TEXT("Inbox")
#define IDC_INBOX_FOLDER 1001    // ComboBox: the folders
#define IDC_INBOX_SORT 1002      // ComboBox: the sort orders
#define IDC_INBOX_LIST 1003      // SysListView32: From, Subject, Date; item data InboxMessage*
#define IDC_INBOX_OPEN 1004      // Button "Open": shows the selected message in the reader
#define IDC_INBOX_GETMAIL 1005   // Button "Get mail": scans the folders again
#define IDC_INBOX_FIND 1006      // Edit: quick find; the list shows the messages whose sender or
                                 // subject holds its text (any case), as it is typed; Escape in
                                 // the field empties it and the whole folder is listed again

// While Inbox reads its mail at start (one message file per INBOX_READ_STEP_MS: a large mailbox
// takes a while), it shows a splash in front of every window: a top-level window of the class
// "static" titled "Reading mail...". The list stays empty until the splash is gone.
#define INBOX_SPLASH_CLASS TEXT("static")
#define INBOX_SPLASH_TITLE TEXT("Reading mail...")
#define INBOX_READ_STEP_MS 100

#define INBOX_READER_CLASS TEXT("InboxReader")  // the reader, owned by the main window; its
                                                // title is the message's subject
#define IDC_READER_VIEW 2001     // the HTML view (INBOX_VIEW_CLASS)
#define IDC_READER_ANCHOR 2002   // Static: "Anchor: <name>" or "Anchor: (none)"
#define IDC_READER_GOTO 2003     // Button "Go to...": the Go to dialog
#define INBOX_ANCHOR_PREFIX TEXT("Anchor: ")
#define INBOX_NO_ANCHOR TEXT("(none)")

// The Go to dialog (inbox.rc): a list of the message's anchors; identifiers shared with inbox.rc.
#include "inbox_ids.h"
#define INBOX_GOTO_TITLE TEXT("Go to")

// ---- The HTML view ------------------------------------------------------------------------------
// A child window that lays out HTML text into lines (block tags break lines), knows the anchors
// (<a name="x">) and links (<a href="#x">) of its text, scrolls by lines (its own vertical scroll
// bar, the arrow and page keys) and jumps to an anchor when a link is tapped or when asked.
// It keeps the current anchor and the scroll position while the same document is laid out again.
#define INBOX_VIEW_CLASS TEXT("InboxHtmlView")
#define INBOX_VIEW_LINE_HEIGHT 16  // pixels per line
#define IHV_CLEAR (WM_USER + 100)       // 0x464: lParam LPCWSTR document name: a new text begins;
                                        // the same name as the shown document keeps the place
#define IHV_ADDTEXT (WM_USER + 101)     // 0x465: wParam 0 HTML source, 1 plain text; lParam the
                                        // 8-bit text
#define IHV_ENDOFSOURCE (WM_USER + 104) // 0x468: the text is complete
#define IHV_GOTOANCHOR (WM_USER + 106)  // 0x46A: lParam LPCWSTR anchor name (NULL or "": the top);
                                        // TRUE when the place was found
#define IHV_GETANCHORCOUNT (WM_USER + 107)  // -> the number of anchors
#define IHV_GETANCHOR (WM_USER + 108)   // wParam index, lParam LPWSTR of INBOX_ANCHOR_CCH: its name
#define IHV_GETCURRENT (WM_USER + 109)  // lParam LPWSTR of INBOX_ANCHOR_CCH: the current anchor
#define IHV_FINDLINK (WM_USER + 110)    // lParam LPCWSTR anchor: the line of the first link to it,
                                        // -1 when none
#define INBOX_ANCHOR_CCH 32             // anchor names hold at most 31 characters
// The view's notification to its parent whenever its place is settled (the text is laid out, or
// it jumped): WM_NOTIFY with code IHVN_LOCATION and the location "<document>#<anchor>" (the
// anchor part empty at the top of the text).
#define IHVN_LOCATION (WM_USER + 105)   // 0x469
typedef struct InboxViewNotify {
  NMHDR hdr;             // hwndFrom the view, idFrom IDC_READER_VIEW, code IHVN_LOCATION
  DWORD dwReserved;      // 0
  const char* pszText;   // the location (8-bit, in the view's memory)
} InboxViewNotify;

// ---- Shared by the program's sources ------------------------------------------------------------

int InboxMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR pszCmdLine, int nShowCmd);
BOOL InboxSeed(void);
BOOL InboxRegisterViewClass(HINSTANCE hInstance);
BOOL InboxRegisterReaderClass(HINSTANCE hInstance);
// Shows the message in the reader (created on first use, owned by hwndMain); the reader window.
HWND InboxReaderShow(HWND hwndMain, const InboxMessage* pMessage);
// The reader window of this program, or NULL.
HWND InboxReaderWindow(void);

#endif
