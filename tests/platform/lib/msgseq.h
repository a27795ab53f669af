// Message-sequence recording for the emulator's tests: a recording window procedure logs
// {window index, message, wParam, lParam, kind} and SeqCheck compares the log with a static
// table, printing both on a mismatch. Windows are named by small indices (1, 2, ...), never by
// handle values; 0 stands for "no window".
#ifndef TESTS_PLATFORM_MSGSEQ_H
#define TESTS_PLATFORM_MSGSEQ_H

#include <gtest/gtest.h>

#include <vector>

#include "device.h"

// How a recorded message arrived (DeviceCurrentMessageKind).
enum { SEQ_SENT = DEVMSG_SENT, SEQ_POSTED = DEVMSG_POSTED, SEQ_NOTIFY = DEVMSG_NOTIFY };

// Flags of an expected entry.
enum {
  SEQ_WP_ANY = 1,    // wParam is not compared
  SEQ_LP_ANY = 2,    // lParam is not compared
  SEQ_WP_WND = 4,    // wParam is the handle of the window with index wParam
  SEQ_LP_WND = 8,    // lParam is the handle of the window with index lParam
  SEQ_KIND_ANY = 16  // the kind is not compared
};

struct SeqEntry {
  int nWindow;      // index of the window that received it
  UINT uMsg;        // message
  WPARAM wParam;    // first parameter (or a window index, see SEQ_WP_WND)
  LPARAM lParam;    // second parameter (or a window index, see SEQ_LP_WND)
  int nKind;        // SEQ_SENT, SEQ_POSTED or SEQ_NOTIFY
  int nFlags;       // SEQ_* flags
};

// Optional behaviour of a recorded window: return true and set *plResult to answer the message
// instead of DefWindowProcW. Runs on the window's thread after the message is recorded.
typedef bool (*SeqHandler)(int nIndex, HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                           LRESULT* plResult);

// Forgets every record, window name, handler and ignored message.
void SeqReset();
// Gives hwnd the index nIndex (1..63) in records and comparisons.
void SeqNameWindow(HWND hwnd, int nIndex);
HWND SeqWindow(int nIndex);
int SeqIndexOf(HWND hwnd);
// Messages that are not recorded (for all windows).
void SeqIgnore(UINT uMsg);
void SeqSetHandler(int nIndex, SeqHandler pfn);
// Records one message as received by hwnd (used by SeqWndProc and by subclass procedures).
void SeqRecord(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// The recording window procedure: records, then the handler or DefWindowProcW.
LRESULT CALLBACK SeqWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Registers the class u"SeqWnd" (SeqWndProc, 16 extra bytes) for the calling process.
bool SeqRegisterClass();
// Creates a window of class SeqWnd on the calling thread and names it nIndex before WM_NCCREATE.
HWND SeqCreateWindow(int nIndex, DWORD dwStyle, HWND hwndParent, int nId = 0,
                     LPCWSTR pszText = u"", DWORD dwExStyle = 0);
// Appends an already made record (to compare a part of what SeqTake gave).
void SeqRecordRaw(const SeqEntry& e);
// The records so far (and clears them).
std::vector<SeqEntry> SeqTake();
// Compares the records with the expected table (and clears them).
::testing::AssertionResult SeqCompare(const SeqEntry* pExpected, size_t n, const char* pszName);
#define SEQ_CHECK(table) EXPECT_TRUE(SeqCompare(table, sizeof(table) / sizeof((table)[0]), #table))
// A printable name of a message ("WM_SETFOCUS" or "0x8066").
std::string SeqMsgName(UINT uMsg);

#endif
