// Kernel objects: events with EventModify, waits, threads created suspended, suspend counts and
// exit codes.
#include "harness.h"

namespace {

struct ThreadArgs {
  HANDLE hGo;       // waited on first (NULL: none)
  HANDLE hDone;     // set when the work is done
  volatile LONG n;  // incremented once
  DWORD dwExit;     // exit code, through ExitThread
};

DWORD WINAPI Worker(LPVOID p) {
  ThreadArgs* a = (ThreadArgs*)p;
  if (a->hGo) WaitForSingleObject(a->hGo, 10000);
  a->n++;
  EventModify(a->hDone, EVENT_SET);
  ExitThread(a->dwExit);
  return 0;
}

}  // namespace

CONF_TEST(Sync, EventStates) {
  struct Case {
    BOOL fManual;
    DWORD func;        // EventModify applied to a reset event
    DWORD firstWait;   // WaitForSingleObject (h, 0) afterwards
    DWORD secondWait;  // and again
  };
  static const Case cases[] = {
      {TRUE, EVENT_SET, WAIT_OBJECT_0, WAIT_OBJECT_0},   // manual: stays set
      {FALSE, EVENT_SET, WAIT_OBJECT_0, WAIT_TIMEOUT},   // auto: one wait consumes it
      {TRUE, EVENT_RESET, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {TRUE, EVENT_PULSE, WAIT_TIMEOUT, WAIT_TIMEOUT},   // pulse with nobody waiting: stays reset
      {FALSE, EVENT_PULSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
  };
  for (const Case& c : cases) {
    HANDLE h = CreateEventW(nullptr, c.fManual, FALSE, nullptr);
    REQUIRE(h != nullptr);
    CHECK_EQ((DWORD)WAIT_TIMEOUT, WaitForSingleObject(h, 0));
    CHECK(EventModify(h, c.func));
    CHECK_EQ(c.firstWait, WaitForSingleObject(h, 0));
    CHECK_EQ(c.secondWait, WaitForSingleObject(h, 0));
    CHECK(CloseHandle(h));
  }
  HANDLE hSet = CreateEventW(nullptr, TRUE, TRUE, nullptr);  // made signalled
  CHECK_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(hSet, 0));
  CHECK(EventModify(hSet, EVENT_RESET));
  CHECK_EQ((DWORD)WAIT_TIMEOUT, WaitForSingleObject(hSet, 0));
  CloseHandle(hSet);
}

CONF_TEST(Sync, NamedEventIsShared) {
  HANDLE h1 = CreateEventW(nullptr, TRUE, FALSE, TEXT("OstrelConfNamedEvent"));
  REQUIRE(h1 != nullptr);
  CHECK_EQ(0u, GetLastError());
  HANDLE h2 = CreateEventW(nullptr, TRUE, FALSE, TEXT("OstrelConfNamedEvent"));
  REQUIRE(h2 != nullptr);
  CHECK_EQ((DWORD)ERROR_ALREADY_EXISTS, GetLastError());
  CHECK(EventModify(h1, EVENT_SET));
  CHECK_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(h2, 0));
  CloseHandle(h1);
  CloseHandle(h2);
}

CONF_TEST(Sync, SuspendedThreadRunsOnResumeAndSignalsOnExit) {
  ThreadArgs a = {nullptr, CreateEventW(nullptr, TRUE, FALSE, nullptr), 0, 77};
  DWORD id = 0;
  HANDLE hThread = CreateThread(nullptr, 0, Worker, &a, CREATE_SUSPENDED, &id);
  REQUIRE(hThread != nullptr);
  CHECK(id != 0);
  CHECK_EQ((DWORD)WAIT_TIMEOUT, WaitForSingleObject(hThread, 0));
  CHECK_EQ(0, a.n);
  DWORD code = 0;
  CHECK(GetExitCodeThread(hThread, &code));
  CHECK_EQ((DWORD)STILL_ACTIVE, code);
  CHECK_EQ(1u, ResumeThread(hThread));  // answers the previous suspend count
  CHECK_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(a.hDone, 10000));
  CHECK_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(hThread, 10000));
  CHECK_EQ(1, a.n);
  CHECK(GetExitCodeThread(hThread, &code));
  CHECK_EQ(77u, code);
  CloseHandle(hThread);
  CloseHandle(a.hDone);
}

CONF_TEST(Sync, SuspendCountsNest) {
  ThreadArgs a = {CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr), 0, 5};
  HANDLE hThread = CreateThread(nullptr, 0, Worker, &a, 0, nullptr);
  REQUIRE(hThread != nullptr);
  CHECK_EQ(0u, SuspendThread(hThread));
  CHECK_EQ(1u, SuspendThread(hThread));
  EventModify(a.hGo, EVENT_SET);  // the thread cannot act on it while suspended
  CHECK_EQ(2u, ResumeThread(hThread));
  CHECK_EQ(1u, ResumeThread(hThread));
  CHECK_EQ(0u, ResumeThread(hThread));  // not suspended: nothing changes
  CHECK_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(hThread, 10000));
  CHECK_EQ(1, a.n);
  CloseHandle(hThread);
  CloseHandle(a.hGo);
  CloseHandle(a.hDone);
}

CONF_TEST(Sync, WaitWakesOnSetFromAnotherThread) {
  ThreadArgs a = {CreateEventW(nullptr, FALSE, FALSE, nullptr), CreateEventW(nullptr, FALSE, FALSE, nullptr), 0, 0};
  HANDLE hThread = CreateThread(nullptr, 0, Worker, &a, 0, nullptr);
  REQUIRE(hThread != nullptr);
  CHECK_EQ((DWORD)WAIT_TIMEOUT, WaitForSingleObject(a.hDone, 0));
  CHECK(EventModify(a.hGo, EVENT_SET));
  CHECK_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(a.hDone, 10000));
  CHECK_EQ((DWORD)WAIT_TIMEOUT, WaitForSingleObject(a.hGo, 0));  // auto-reset: the waiter took it
  CHECK_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(hThread, 10000));
  CloseHandle(hThread);
  CloseHandle(a.hGo);
  CloseHandle(a.hDone);
}
