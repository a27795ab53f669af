// SendMessageTimeoutW: an answer in time, a thread that does not answer (the time-out, and
// SMTO_ABORTIFHUNG against a thread that has stopped looking at its queue), the window of a
// thread that has ended, and a thread that ends while the message waits for it.
#include "harness.h"

namespace {

const UINT WM_ASK = WM_USER + 40;  // answers wParam * 2

LRESULT CALLBACK AskProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ASK) return (LRESULT)(wParam * 2);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND CreateAskWindow(void*) {
  ConfRegisterClass(TEXT("ConfTimeoutAsk"), AskProc);
  return CreateWindowExW(0, TEXT("ConfTimeoutAsk"), TEXT("ask"), WS_OVERLAPPED, 0, 0, 50, 50, nullptr,
                         nullptr, ConfInstance(), nullptr);
}

// A thread that makes its window and then waits on hStop for at most dwStayMs without looking at
// its queue, and ends (its window going with it).
struct SilentThread {
  HANDLE hReady;   // set once hwnd exists
  HANDLE hStop;    // ends the wait early
  DWORD dwStayMs;  // how long it waits
  HWND hwnd;       // its window
};

DWORD WINAPI SilentMain(LPVOID p) {
  SilentThread* s = (SilentThread*)p;
  s->hwnd = CreateAskWindow(nullptr);
  EventModify(s->hReady, EVENT_SET);
  WaitForSingleObject(s->hStop, s->dwStayMs);
  return 0;
}

bool StartSilent(SilentThread* s, DWORD dwStayMs, HANDLE* phThread) {
  s->hReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  s->hStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  s->dwStayMs = dwStayMs;
  s->hwnd = nullptr;
  *phThread = CreateThread(nullptr, 0, SilentMain, s, 0, nullptr);
  if (!*phThread) return false;
  WaitForSingleObject(s->hReady, 10000);
  return s->hwnd != nullptr;
}

void StopSilent(SilentThread* s, HANDLE hThread) {
  EventModify(s->hStop, EVENT_SET);
  CHECK_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(hThread, 10000));
  CloseHandle(hThread);
  CloseHandle(s->hReady);
  CloseHandle(s->hStop);
}

}  // namespace

CONF_TEST(SendTimeout, AnswerInTime) {
  ConfUiThread t;
  REQUIRE(ConfStartUiThread(&t, CreateAskWindow, nullptr, nullptr));
  DWORD_PTR dwResult = 0;
  CHECK(SendMessageTimeoutW(t.hwnd, WM_ASK, 21, 0, SMTO_ABORTIFHUNG, 5000, &dwResult) != 0);
  CHECK_EQ(42, dwResult);
  dwResult = 0;
  CHECK(SendMessageTimeoutW(t.hwnd, WM_ASK, 4, 0, SMTO_NORMAL, 5000, &dwResult) != 0);
  CHECK_EQ(8, dwResult);
  CHECK(ConfStopUiThread(&t));
}

// The thread has not stopped answering for long: the send waits for the whole time-out, then
// fails with ERROR_TIMEOUT.
CONF_TEST(SendTimeout, ThreadThatDoesNotAnswerTimesOut) {
  SilentThread s;
  HANDLE hThread = nullptr;
  REQUIRE(StartSilent(&s, 10000, &hThread));
  struct Case {
    UINT fuFlags;
    UINT uTimeout;
  };
  static const Case cases[] = {{SMTO_ABORTIFHUNG, 300}, {SMTO_NORMAL, 300}, {SMTO_BLOCK, 200}};
  for (const Case& c : cases) {
    DWORD_PTR dwResult = 0;
    SetLastError(0xDEAD);
    DWORD dwStart = GetTickCount();
    CHECK_EQ(0, SendMessageTimeoutW(s.hwnd, WM_ASK, 1, 0, c.fuFlags, c.uTimeout, &dwResult));
    DWORD dwError = GetLastError();
    DWORD dwTook = GetTickCount() - dwStart;
    CHECK_EQ((DWORD)ERROR_TIMEOUT, dwError);
    CHECK(dwTook + 50 >= c.uTimeout);  // the tick count may step by some milliseconds
    CHECK(dwTook < 4000);
  }
  StopSilent(&s, hThread);
}

// A thread that has not looked at its queue for more than five seconds counts as hung: with
// SMTO_ABORTIFHUNG the send gives up at once instead of waiting for its time-out.
CONF_TEST(SendTimeout, HungThreadIsAbandonedAtOnce) {
  SilentThread s;
  HANDLE hThread = nullptr;
  REQUIRE(StartSilent(&s, 20000, &hThread));
  Sleep(5500);
  DWORD_PTR dwResult = 0;
  SetLastError(0xDEAD);
  DWORD dwStart = GetTickCount();
  CHECK_EQ(0, SendMessageTimeoutW(s.hwnd, WM_ASK, 1, 0, SMTO_ABORTIFHUNG, 4000, &dwResult));
  DWORD dwError = GetLastError();
  DWORD dwTook = GetTickCount() - dwStart;
  CHECK_EQ((DWORD)ERROR_TIMEOUT, dwError);
  CHECK(dwTook < 2000);
  StopSilent(&s, hThread);
}

// The window of a thread that has ended went with the thread: the send fails at once.
CONF_TEST(SendTimeout, WindowOfAnEndedThread) {
  SilentThread s;
  HANDLE hThread = nullptr;
  REQUIRE(StartSilent(&s, 0, &hThread));
  CHECK_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(hThread, 10000));
  CHECK(!IsWindow(s.hwnd));
  DWORD_PTR dwResult = 77;
  SetLastError(0xDEAD);
  CHECK_EQ(0, SendMessageTimeoutW(s.hwnd, WM_ASK, 1, 0, SMTO_ABORTIFHUNG, 2000, &dwResult));
  CHECK_EQ((DWORD)ERROR_INVALID_WINDOW_HANDLE, GetLastError());
  StopSilent(&s, hThread);
}

// The thread ends while the message waits in its queue: the message is never answered, so the
// send fails instead of reporting an answer of 0. (Which error it gives is not documented.)
CONF_TEST(SendTimeout, ThreadEndsBeforeAnswering) {
  SilentThread s;
  HANDLE hThread = nullptr;
  REQUIRE(StartSilent(&s, 300, &hThread));
  DWORD_PTR dwResult = 77;
  DWORD dwStart = GetTickCount();
  CHECK_EQ(0, SendMessageTimeoutW(s.hwnd, WM_ASK, 1, 0, SMTO_NORMAL, 5000, &dwResult));
  CHECK(GetTickCount() - dwStart < 4000);  // it did not wait for the time-out
  CHECK(!IsWindow(s.hwnd));
  StopSilent(&s, hThread);
}
