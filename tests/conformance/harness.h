// A small test harness built the same way for the emulator and for Windows: registered tests,
// non-fatal checks, expected-failure marks (a known Wine or emulator fault, reported on every
// run), and message-sequence tables with windows named by small indices.
#ifndef CONF_HARNESS_H
#define CONF_HARNESS_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "compat.h"

// ---- tests ----
typedef void (*ConfTestFn)();
struct ConfRegistrar {
  ConfRegistrar(const char* pszGroup, const char* pszName, ConfTestFn fn);
};
#define CONF_TEST(group, name)                                                               \
  static void conf_##group##_##name();                                                       \
  static ConfRegistrar conf_reg_##group##_##name(#group, #name, conf_##group##_##name);      \
  static void conf_##group##_##name()

// ---- checks (non-fatal; REQUIRE returns from the test) ----
template <typename T>
long long ConfToLL(T v) {
  if constexpr (std::is_pointer<T>::value) return (long long)(intptr_t)v;
  else return (long long)v;
}
bool ConfCheck(bool ok, const char* pszFile, int line, const char* pszExpr, const char* pszDetail);
bool ConfCheckEq(long long expected, long long actual, const char* pszFile, int line,
                 const char* pszExpected, const char* pszActual);
bool ConfCheckStr(const WCHAR* pszExpected, const WCHAR* pszActual, const char* pszFile, int line,
                  const char* pszActualExpr);

#define CHECK(cond) ConfCheck(!!(cond), __FILE__, __LINE__, #cond, nullptr)
#define CHECK_EQ(expected, actual) \
  ConfCheckEq(ConfToLL(expected), ConfToLL(actual), __FILE__, __LINE__, #expected, #actual)
#define CHECK_STR(expected, actual) ConfCheckStr(expected, actual, __FILE__, __LINE__, #actual)
#define REQUIRE(cond) do { if (!CHECK(cond)) return; } while (0)

// ---- which side runs ----
bool ConfOnWine();      // the Windows build running under Wine
bool ConfOnEmulator();  // the native build on our emulator

// ---- expected-failure marks ----
// TODO_WINE ("why") { checks } : where Wine departs from the documented behaviour, the checks in
// the block are expected to fail under Wine; their failures are reported as marked, and a block
// that passes there is reported as a failure so that the mark is taken away.
// TODO_EMU ("why") { checks } : the same for a known fault of our emulator (listed in
// EMULATOR_FAULTS.md); on the other side the checks count as usual.
struct ConfMark {
  ConfMark(bool fActive, const char* pszSide, const char* pszReason, const char* pszFile, int line);
  ~ConfMark();
  bool Once();     // true the first time only: the block runs once
  bool fActive;
  bool fDone;
  const char* pszSide;
  const char* pszReason;
  const char* pszFile;
  int line;
  int nFailsAtStart;
};
#define CONF_MARK_IF(active, side, reason) \
  for (ConfMark conf_mark_(active, side, reason, __FILE__, __LINE__); conf_mark_.Once();)
#define TODO_WINE(reason) CONF_MARK_IF(ConfOnWine(), "wine", reason)
#define TODO_EMU(reason) CONF_MARK_IF(ConfOnEmulator(), "emulator", reason)
// For a fault that would crash or hang the run: the rest of the test does not run on that side
// and the test is reported as marked with the reason.
bool ConfBypass(bool fActive, const char* pszSide, const char* pszReason, const char* pszFile, int line);
#define BYPASS_EMU(reason) \
  do { if (ConfBypass(ConfOnEmulator(), "emulator", reason, __FILE__, __LINE__)) return; } while (0)

// ---- text helpers ----
size_t ConfLen(const WCHAR* psz);
bool ConfStrEq(const WCHAR* a, const WCHAR* b);
void ConfStrCpy(WCHAR* pDst, size_t cchDst, const WCHAR* pszSrc);

// ---- message-sequence tables ----
enum {
  CONF_SENT = 1,          // reached the window procedure outside the test's own dispatch
  CONF_POSTED = 2,        // came out of GetMessageW / PeekMessageW and was dispatched
  CONF_ANYKIND = 3,
  CONF_NOWP = 4,          // wParam not compared
  CONF_NOLP = 8,          // lParam not compared
};
#define CONF_NOWIN (-1)   // index of a NULL window
#define CONF_UNNAMED 99   // index of a window the test did not name
struct ConfMsg {
  int win;         // window index
  UINT msg;        // message
  WPARAM wParam;   // as recorded (window handles as indices where the test says so)
  LPARAM lParam;
  int flags;       // CONF_SENT / CONF_POSTED, optional CONF_NOWP / CONF_NOLP
};
void ConfSeqReset();                         // empties the record and forgets the names
void ConfSeqClear();                         // empties the record, keeps the names
void ConfSeqName(HWND hwnd, int index);      // names a window by a small index
int ConfSeqIndex(HWND hwnd);                 // its index, CONF_NOWIN for NULL, CONF_UNNAMED
// Records a message; whether it was sent or posted is known from ConfDispatch (the message being
// dispatched on this thread with the same window, message and wParam counts as posted).
void ConfSeqAdd(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
size_t ConfSeqCount();
bool ConfSeqCheck(const ConfMsg* pExpected, size_t n, const char* pszWhat, const char* pszFile, int line);
#define CHECK_SEQ(table, what) \
  ConfSeqCheck(table, sizeof(table) / sizeof((table)[0]), what, __FILE__, __LINE__)

// ---- message loops and threads ----
void ConfDispatch(const MSG* pMsg);  // DispatchMessageW, remembering the message as posted
int ConfPump();                      // dispatches everything waiting in this thread's queue
// Pumps this thread's queue and sleeps in short steps until pDone (when given) returns true or
// the round limit is reached; returns pDone's last answer.
bool ConfPumpUntil(bool (*pDone)(void*), void* pCtx, int nRounds);
ATOM ConfRegisterClass(const WCHAR* pszClass, WNDPROC proc);
HINSTANCE ConfInstance();

// A thread that creates one window with pCreate (on that thread) and runs a message loop until
// ConfStopUiThread; the loop dispatches with ConfDispatch.
struct ConfUiThread {
  HANDLE hThread;
  DWORD dwThreadId;
  HWND hwnd;                       // the window pCreate made
  HWND (*pCreate)(void* pCtx);
  void* pCtx;
  HANDLE hReady;                   // set once hwnd exists
  HANDLE hHold;                    // when given, the loop waits on it before each GetMessageW
};
bool ConfStartUiThread(ConfUiThread* pThread, HWND (*pCreate)(void*), void* pCtx, HANDLE hHold);
bool ConfStopUiThread(ConfUiThread* pThread);  // destroys the window on its thread, waits, closes
#define CONF_WM_STOP (WM_APP + 0x3F0)

#endif
