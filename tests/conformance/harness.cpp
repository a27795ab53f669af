// The conformance harness: runs the registered tests, counts checks and marks, records message
// sequences, and prints the closing line "N passed, N failed".
#include "harness.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
// ---- host lock and watchdog on Windows ----
namespace {
CRITICAL_SECTION g_lock;
struct LockInit { LockInit() { InitializeCriticalSection(&g_lock); } } g_lockInit;
void Lock() { EnterCriticalSection(&g_lock); }
void Unlock() { LeaveCriticalSection(&g_lock); }
}  // namespace
#else
// ---- host lock and watchdog on the development machine (not part of the emulated device) ----
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
namespace {
std::recursive_mutex g_lock;
void Lock() { g_lock.lock(); }
void Unlock() { g_lock.unlock(); }
}  // namespace
#endif

namespace {

struct TestEntry {
  const char* pszGroup;
  const char* pszName;
  ConfTestFn fn;
};

std::vector<TestEntry>& Tests() {
  static std::vector<TestEntry> tests;
  return tests;
}

// State of the running test.
int g_nChecks = 0;
int g_nFails = 0;
int g_nMarkedFails = 0;
bool g_fBypassed = false;
std::vector<ConfMark*> g_marks;
std::string g_currentTest;

// The innermost active mark, or NULL.
ConfMark* ActiveMark() {
  for (size_t i = g_marks.size(); i-- > 0;)
    if (g_marks[i]->fActive) return g_marks[i];
  return nullptr;
}

void ReportFailure(const char* pszFile, int line, const std::string& text) {
  Lock();
  g_nChecks++;
  const char* pszBase = std::strrchr(pszFile, '/');
  pszBase = pszBase ? pszBase + 1 : pszFile;
  if (ConfMark* pMark = ActiveMark()) {
    g_nMarkedFails++;
    std::printf("  marked (%s: %s) %s:%d: %s\n", pMark->pszSide, pMark->pszReason, pszBase, line,
                text.c_str());
  } else {
    g_nFails++;
    std::printf("  FAILED %s:%d: %s\n", pszBase, line, text.c_str());
  }
  std::fflush(stdout);
  Unlock();
}

std::string Narrow(const WCHAR* psz) {
  if (!psz) return "(null)";
  std::string s = "\"";
  for (; *psz; psz++) {
    unsigned c = (unsigned)*psz;
    if (c >= 0x20 && c < 0x7F) s += (char)c;
    else {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u%04X", c);
      s += buf;
    }
  }
  return s + "\"";
}

// ---- message-sequence record ----
struct Named {
  HWND hwnd;
  int index;
};
std::vector<Named> g_names;
std::vector<ConfMsg> g_seq;
thread_local const MSG* t_pDispatching = nullptr;

std::string MsgText(const ConfMsg& m) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "{win %d, msg 0x%04X, wp 0x%llX, lp 0x%llX, %s}", m.win,
                (unsigned)m.msg, (unsigned long long)m.wParam, (unsigned long long)m.lParam,
                (m.flags & CONF_ANYKIND) == CONF_SENT     ? "sent"
                : (m.flags & CONF_ANYKIND) == CONF_POSTED ? "posted"
                                                          : "any");
  return buf;
}

bool MsgMatches(const ConfMsg& want, const ConfMsg& got) {
  if (want.win != got.win || want.msg != got.msg) return false;
  if (!(want.flags & CONF_NOWP) && want.wParam != got.wParam) return false;
  if (!(want.flags & CONF_NOLP) && want.lParam != got.lParam) return false;
  int kind = want.flags & CONF_ANYKIND;
  return kind == 0 || (kind & got.flags) != 0;
}

// ---- watchdog: a test that hangs ends the run with its name, so CTest reports it ----
const int kWatchdogSeconds = 60;
#ifdef _WIN32
HANDLE g_hTestDone;
volatile LONG g_nTestSerial;
DWORD WINAPI WatchdogMain(LPVOID) {
  for (;;) {
    LONG serial = g_nTestSerial;
    if (WaitForSingleObject(g_hTestDone, kWatchdogSeconds * 1000) == WAIT_TIMEOUT &&
        serial == g_nTestSerial) {
      std::printf("  FAILED: %s did not finish within %d s\n", g_currentTest.c_str(), kWatchdogSeconds);
      std::fflush(stdout);
      ExitProcess(3);
    }
  }
  return 0;
}
void WatchdogStart() {
  g_hTestDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  CloseHandle(CreateThread(nullptr, 0, WatchdogMain, nullptr, 0, nullptr));
}
void WatchdogTestBegins() { InterlockedIncrement(&g_nTestSerial); SetEvent(g_hTestDone); }
void WatchdogStop() {}
#else
std::mutex g_wdMutex;
std::condition_variable g_wdCond;
long g_wdSerial = 0;
bool g_wdQuit = false;
std::thread g_wdThread;
void WatchdogStart() {
  g_wdThread = std::thread([] {
    std::unique_lock<std::mutex> lock(g_wdMutex);
    while (!g_wdQuit) {
      long serial = g_wdSerial;
      if (!g_wdCond.wait_for(lock, std::chrono::seconds(kWatchdogSeconds),
                             [&] { return g_wdQuit || g_wdSerial != serial; })) {
        std::printf("  FAILED: %s did not finish within %d s\n", g_currentTest.c_str(), kWatchdogSeconds);
        std::fflush(stdout);
        std::_Exit(3);
      }
    }
  });
}
void WatchdogTestBegins() {
  std::lock_guard<std::mutex> lock(g_wdMutex);
  g_wdSerial++;
  g_wdCond.notify_all();
}
void WatchdogStop() {
  {
    std::lock_guard<std::mutex> lock(g_wdMutex);
    g_wdQuit = true;
    g_wdCond.notify_all();
  }
  g_wdThread.join();
}
#endif

}  // namespace

ConfRegistrar::ConfRegistrar(const char* pszGroup, const char* pszName, ConfTestFn fn) {
  Tests().push_back({pszGroup, pszName, fn});
}

bool ConfCheck(bool ok, const char* pszFile, int line, const char* pszExpr, const char* pszDetail) {
  if (ok) {
    Lock();
    g_nChecks++;
    Unlock();
    return true;
  }
  std::string text = std::string("CHECK(") + pszExpr + ")";
  if (pszDetail) text += std::string(": ") + pszDetail;
  ReportFailure(pszFile, line, text);
  return false;
}

bool ConfCheckEq(long long expected, long long actual, const char* pszFile, int line,
                 const char* pszExpected, const char* pszActual) {
  if (expected == actual) return ConfCheck(true, pszFile, line, "", nullptr);
  char buf[400];
  std::snprintf(buf, sizeof buf, "%s: expected %s = %lld (0x%llX), got %lld (0x%llX)", pszActual,
                pszExpected, expected, (unsigned long long)expected, actual, (unsigned long long)actual);
  ReportFailure(pszFile, line, buf);
  return false;
}

bool ConfCheckStr(const WCHAR* pszExpected, const WCHAR* pszActual, const char* pszFile, int line,
                  const char* pszActualExpr) {
  if (pszExpected && pszActual && ConfStrEq(pszExpected, pszActual))
    return ConfCheck(true, pszFile, line, "", nullptr);
  ReportFailure(pszFile, line, std::string(pszActualExpr) + ": expected " + Narrow(pszExpected) +
                                   ", got " + Narrow(pszActual));
  return false;
}

bool ConfOnWine() {
#ifdef _WIN32
  static int s_wine = -1;
  if (s_wine < 0) {
    HMODULE hNtdll = GetModuleHandleW(L"ntdll.dll");
    s_wine = hNtdll && GetProcAddress(hNtdll, "wine_get_version") ? 1 : 0;
  }
  return s_wine == 1;
#else
  return false;
#endif
}

bool ConfOnEmulator() { return CONF_ON_EMULATOR != 0; }

ConfMark::ConfMark(bool active, const char* side, const char* reason, const char* file, int ln)
    : fActive(active), fDone(false), pszSide(side), pszReason(reason), pszFile(file), line(ln) {
  Lock();
  nFailsAtStart = g_nMarkedFails;
  g_marks.push_back(this);
  Unlock();
}

ConfMark::~ConfMark() {
  Lock();
  g_marks.pop_back();
  bool fPassed = fActive && g_nMarkedFails == nFailsAtStart;
  Unlock();
  if (fPassed)
    ReportFailure(pszFile, line, std::string("marked as failing on ") + pszSide + " (" + pszReason +
                                     ") but passed: take the mark away");
}

bool ConfMark::Once() {
  if (fDone) return false;
  fDone = true;
  return true;
}

bool ConfBypass(bool fActive, const char* pszSide, const char* pszReason, const char* pszFile, int line) {
  if (!fActive) return false;
  Lock();
  g_fBypassed = true;
  g_nMarkedFails++;
  const char* pszBase = std::strrchr(pszFile, '/');
  std::printf("  marked (%s: %s) %s:%d: rest of the test not run on this side\n", pszSide, pszReason,
              pszBase ? pszBase + 1 : pszFile, line);
  Unlock();
  return true;
}

size_t ConfLen(const WCHAR* psz) {
  size_t n = 0;
  while (psz[n]) n++;
  return n;
}

bool ConfStrEq(const WCHAR* a, const WCHAR* b) {
  while (*a && *a == *b) a++, b++;
  return *a == *b;
}

void ConfStrCpy(WCHAR* pDst, size_t cchDst, const WCHAR* pszSrc) {
  size_t i = 0;
  for (; i + 1 < cchDst && pszSrc[i]; i++) pDst[i] = pszSrc[i];
  if (cchDst) pDst[i] = 0;
}

void ConfSeqReset() {
  Lock();
  g_names.clear();
  g_seq.clear();
  Unlock();
}

void ConfSeqClear() {
  Lock();
  g_seq.clear();
  Unlock();
}

void ConfSeqName(HWND hwnd, int index) {
  Lock();
  g_names.push_back({hwnd, index});
  Unlock();
}

int ConfSeqIndex(HWND hwnd) {
  if (!hwnd) return CONF_NOWIN;
  Lock();
  int index = CONF_UNNAMED;
  for (size_t i = g_names.size(); i-- > 0;)
    if (g_names[i].hwnd == hwnd) {
      index = g_names[i].index;
      break;
    }
  Unlock();
  return index;
}

void ConfSeqAdd(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const MSG* p = t_pDispatching;
  // lParam may be recorded in another form (a tag, an index), so it is not compared.
  bool fPosted = p && p->hwnd == hwnd && p->message == msg && p->wParam == wParam;
  ConfMsg m = {ConfSeqIndex(hwnd), msg, wParam, lParam, fPosted ? CONF_POSTED : CONF_SENT};
  Lock();
  g_seq.push_back(m);
  Unlock();
}

size_t ConfSeqCount() {
  Lock();
  size_t n = g_seq.size();
  Unlock();
  return n;
}

bool ConfSeqCheck(const ConfMsg* pExpected, size_t n, const char* pszWhat, const char* pszFile, int line) {
  Lock();
  std::vector<ConfMsg> got = g_seq;
  g_seq.clear();
  Unlock();
  bool ok = got.size() == n;
  for (size_t i = 0; ok && i < n; i++) ok = MsgMatches(pExpected[i], got[i]);
  if (ok) return ConfCheck(true, pszFile, line, "", nullptr);
  std::string text = std::string("message sequence \"") + pszWhat + "\" differs\n";
  size_t rows = got.size() > n ? got.size() : n;
  for (size_t i = 0; i < rows; i++) {
    bool same = i < n && i < got.size() && MsgMatches(pExpected[i], got[i]);
    text += same ? "      " : "    * ";
    text += "expected " + (i < n ? MsgText(pExpected[i]) : std::string("(nothing)"));
    text += "   got " + (i < got.size() ? MsgText(got[i]) : std::string("(nothing)")) + "\n";
  }
  text.pop_back();
  ReportFailure(pszFile, line, text);
  return false;
}

void ConfDispatch(const MSG* pMsg) {
  const MSG* pOuter = t_pDispatching;
  t_pDispatching = pMsg;
  DispatchMessageW(pMsg);
  t_pDispatching = pOuter;
}

int ConfPump() {
  MSG msg;
  int n = 0;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ConfDispatch(&msg);
    n++;
  }
  return n;
}

bool ConfPumpUntil(bool (*pDone)(void*), void* pCtx, int nRounds) {
  for (int i = 0; i < nRounds; i++) {
    ConfPump();
    if (pDone && pDone(pCtx)) return true;
    Sleep(10);
  }
  ConfPump();
  return pDone ? pDone(pCtx) : true;
}

HINSTANCE ConfInstance() { return (HINSTANCE)GetModuleHandleW(nullptr); }

ATOM ConfRegisterClass(const WCHAR* pszClass, WNDPROC proc) {
  WNDCLASSW wc;
  std::memset(&wc, 0, sizeof wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = ConfInstance();
  wc.lpszClassName = pszClass;
  return RegisterClassW(&wc);
}

static DWORD WINAPI UiThreadMain(LPVOID pParam) {
  ConfUiThread* p = (ConfUiThread*)pParam;
  p->hwnd = p->pCreate(p->pCtx);
  EventModify(p->hReady, EVENT_SET);
  if (!p->hwnd) return 1;
  MSG msg;
  for (;;) {
    if (p->hHold) WaitForSingleObject(p->hHold, INFINITE);
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
    if (msg.message == CONF_WM_STOP) {
      DestroyWindow(p->hwnd);
      break;
    }
    ConfDispatch(&msg);
  }
  return 0;
}

bool ConfStartUiThread(ConfUiThread* p, HWND (*pCreate)(void*), void* pCtx, HANDLE hHold) {
  p->hwnd = nullptr;
  p->pCreate = pCreate;
  p->pCtx = pCtx;
  p->hHold = hHold;
  p->hReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  p->hThread = CreateThread(nullptr, 0, UiThreadMain, p, 0, &p->dwThreadId);
  if (!p->hThread) return false;
  WaitForSingleObject(p->hReady, 10000);
  return p->hwnd != nullptr;
}

bool ConfStopUiThread(ConfUiThread* p) {
  if (p->hwnd) PostMessageW(p->hwnd, CONF_WM_STOP, 0, 0);
  bool ok = WaitForSingleObject(p->hThread, 10000) == WAIT_OBJECT_0;
  CloseHandle(p->hThread);
  CloseHandle(p->hReady);
  p->hThread = nullptr;
  return ok;
}

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], CONF_CHILD_ARG) == 0) return ConfChildMain();  // Windows child
  const char* pszFilter = argc > 1 ? argv[1] : nullptr;
  if (pszFilter && std::strcmp(pszFilter, "--list") == 0) {
    for (const TestEntry& t : Tests()) std::printf("%s.%s\n", t.pszGroup, t.pszName);
    return 0;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 4096);
  std::printf("conformance suite on %s\n", ConfOnEmulator() ? "the emulator" : ConfOnWine() ? "Wine" : "Windows");
  if (!ConfPlatformStart()) {
    std::printf("platform start failed\n0 passed, 1 failed\n");
    return 1;
  }
  WatchdogStart();
  int nPassed = 0, nFailed = 0, nMarked = 0;
  for (const TestEntry& t : Tests()) {
    std::string full = std::string(t.pszGroup) + "." + t.pszName;
    if (pszFilter && full.find(pszFilter) == std::string::npos) continue;
    Lock();
    g_currentTest = full;
    g_nChecks = g_nFails = g_nMarkedFails = 0;
    g_fBypassed = false;
    Unlock();
    WatchdogTestBegins();
    std::printf("[ run  ] %s\n", full.c_str());
    ConfSeqReset();
    t.fn();
    ConfPump();
    Lock();
    int nChecks = g_nChecks, nFails = g_nFails, nMarkedFails = g_nMarkedFails;
    bool fBypassed = g_fBypassed;
    Unlock();
    if (nChecks == 0 && !fBypassed) {
      std::printf("  FAILED: the test checked nothing\n");
      nFails++;
    }
    if (nFails) {
      nFailed++;
      std::printf("[ FAIL ] %s\n", full.c_str());
    } else if (nMarkedFails) {
      nMarked++;
      std::printf("[ mark ] %s (%d marked failure%s)\n", full.c_str(), nMarkedFails, nMarkedFails > 1 ? "s" : "");
    } else {
      nPassed++;
      std::printf("[  ok  ] %s\n", full.c_str());
    }
  }
  WatchdogStop();
  ConfPlatformStop();
  std::printf("%d marked (known faults, listed above)\n", nMarked);
  std::printf("%d passed, %d failed\n", nPassed, nFailed);
  std::fflush(stdout);
  return nFailed ? 1 : 0;
}
