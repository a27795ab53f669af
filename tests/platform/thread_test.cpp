// Threads and synchronisation: the suspended worker protocol, suspend counts, ExitThread,
// events (auto, manual, pulse, named) and waits with time-outs.
#include "device_fixture.h"

#include <atomic>

namespace {

class ThreadTest : public DeviceTest {};

// The agent's worker protocol: created suspended, each resume runs one request, then the thread
// suspends itself again; a cleared run flag ends it.
struct Worker {
  HANDLE hThread;               // its own handle, used to suspend itself
  volatile bool fRun;           // cleared to end the worker
  volatile int nRequest;        // the value of the request to run
  std::atomic<int> nDone;       // requests run
  int aSeen[8];                 // request values in the order run
  volatile bool fBusy;          // a request is in progress
};

DWORD WINAPI WorkerProc(LPVOID p) {
  Worker* w = static_cast<Worker*>(p);
  while (w->fRun) {
    w->fBusy = true;
    int n = w->nDone.load();
    if (n < 8) w->aSeen[n] = w->nRequest;
    Sleep(20);  // the request takes a while
    w->nDone.store(n + 1);
    w->fBusy = false;
    SuspendThread(w->hThread);
  }
  ExitThread(77);
  return 0;  // not reached
}

TEST_F(ThreadTest, SuspendedWorkerRunsOneRequestPerResume) {
  Worker w = {};
  w.fRun = true;
  w.hThread = CreateThread(nullptr, 0, WorkerProc, &w, CREATE_SUSPENDED, nullptr);
  ASSERT_TRUE(w.hThread);
  Sleep(50);
  EXPECT_EQ(w.nDone.load(), 0);  // created suspended: nothing runs
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(w.hThread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);

  w.nRequest = 1;
  EXPECT_EQ(ResumeThread(w.hThread), 1u);
  // A second resume while the request runs changes nothing.
  EXPECT_EQ(ResumeThread(w.hThread), 0u);
  Sleep(100);
  EXPECT_EQ(w.nDone.load(), 1);
  EXPECT_FALSE(w.fBusy);

  w.nRequest = 2;
  EXPECT_EQ(ResumeThread(w.hThread), 1u);  // it had suspended itself
  Sleep(100);
  EXPECT_EQ(w.nDone.load(), 2);
  EXPECT_EQ(w.aSeen[0], 1);
  EXPECT_EQ(w.aSeen[1], 2);

  // The stop protocol: clear the run flag, resume; the thread ends with ExitThread's code.
  w.fRun = false;
  EXPECT_EQ(ResumeThread(w.hThread), 1u);
  EXPECT_EQ(WaitForSingleObject(w.hThread, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(w.hThread, &code));
  EXPECT_EQ(code, 77u);
  EXPECT_EQ(w.nDone.load(), 2);
  EXPECT_EQ(ResumeThread(w.hThread), 0u);  // an ended thread has nothing to resume
  EXPECT_TRUE(CloseHandle(w.hThread));
  EXPECT_FALSE(CloseHandle(w.hThread));
}

TEST_F(ThreadTest, StopBeforeAnyRequest) {
  Worker w = {};
  w.fRun = false;
  w.hThread = CreateThread(nullptr, 0, WorkerProc, &w, CREATE_SUSPENDED, nullptr);
  EXPECT_EQ(ResumeThread(w.hThread), 1u);
  EXPECT_EQ(WaitForSingleObject(w.hThread, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(w.nDone.load(), 0);
  CloseHandle(w.hThread);
}

DWORD WINAPI CountSuspends(LPVOID p) {
  HANDLE* h = static_cast<HANDLE*>(p);
  SuspendThread(GetCurrentThread());  // the pseudo handle works too
  SetEvent(h[0]);
  return 3;
}

TEST_F(ThreadTest, SuspendCountsNest) {
  HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE th = CreateThread(nullptr, 0, CountSuspends, &ev, CREATE_SUSPENDED, nullptr);
  EXPECT_EQ(SuspendThread(th), 1u);        // count 2
  EXPECT_EQ(ResumeThread(th), 2u);         // count 1
  EXPECT_EQ(WaitForSingleObject(ev, 30), WAIT_TIMEOUT);
  EXPECT_EQ(ResumeThread(th), 1u);         // runs, then suspends itself
  Sleep(30);
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
  EXPECT_EQ(ResumeThread(th), 1u);
  EXPECT_EQ(WaitForSingleObject(th, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
  CloseHandle(th);
  CloseHandle(ev);
}

TEST_F(ThreadTest, PriorityIsKept) {
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
  EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST));
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_HIGHEST);
  EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 99));
}

struct EventCase {
  BOOL fManual;       // manual reset
  DWORD dwAction;     // EventModify action before the two waits
  DWORD dwFirst;      // result of the first wait (0 ms)
  DWORD dwSecond;     // result of the second wait (0 ms)
};

TEST_F(ThreadTest, EventStates) {
  static const EventCase cases[] = {
      {FALSE, EVENT_SET, WAIT_OBJECT_0, WAIT_TIMEOUT},   // auto reset: one wait takes it
      {TRUE, EVENT_SET, WAIT_OBJECT_0, WAIT_OBJECT_0},   // manual: stays set
      {TRUE, EVENT_RESET, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {TRUE, EVENT_PULSE, WAIT_TIMEOUT, WAIT_TIMEOUT},   // no waiter: a pulse leaves nothing
      {FALSE, EVENT_PULSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
  };
  for (const EventCase& c : cases) {
    HANDLE ev = CreateEventW(nullptr, c.fManual, FALSE, nullptr);
    ASSERT_TRUE(ev);
    EXPECT_TRUE(EventModify(ev, c.dwAction));
    EXPECT_EQ(WaitForSingleObject(ev, 0), c.dwFirst) << c.fManual << " " << c.dwAction;
    EXPECT_EQ(WaitForSingleObject(ev, 0), c.dwSecond) << c.fManual << " " << c.dwAction;
    EXPECT_TRUE(CloseHandle(ev));
  }
  EXPECT_EQ(WaitForSingleObject((HANDLE)(uintptr_t)0x4444, 0), WAIT_FAILED);
  EXPECT_FALSE(EventModify((HANDLE)(uintptr_t)0x4444, EVENT_SET));
}

struct PulseShared {
  HANDLE hEvent;
  std::atomic<int> nWoken;
};

DWORD WINAPI PulseWaiter(LPVOID p) {
  PulseShared* s = static_cast<PulseShared*>(p);
  if (WaitForSingleObject(s->hEvent, INFINITE) == WAIT_OBJECT_0) s->nWoken++;
  return 0;
}

TEST_F(ThreadTest, PulseReleasesCurrentWaiters) {
  for (BOOL fManual : {TRUE, FALSE}) {
    PulseShared s;
    s.hEvent = CreateEventW(nullptr, fManual, FALSE, nullptr);
    s.nWoken = 0;
    HANDLE th[3];
    for (HANDLE& h : th) h = CreateThread(nullptr, 0, PulseWaiter, &s, 0, nullptr);
    ASSERT_TRUE(DeviceSettle(5000));  // all three wait
    EXPECT_TRUE(PulseEvent(s.hEvent));
    ASSERT_TRUE(DeviceSettle(5000));
    EXPECT_EQ(s.nWoken.load(), fManual ? 3 : 1);
    EXPECT_EQ(WaitForSingleObject(s.hEvent, 0), WAIT_TIMEOUT);
    SetEvent(s.hEvent);  // lets the remaining auto-reset waiters go one by one
    SetEvent(s.hEvent);
    for (HANDLE h : th) {
      EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
      CloseHandle(h);
    }
    CloseHandle(s.hEvent);
  }
}

TEST_F(ThreadTest, NamedEventsAreShared) {
  HANDLE a = CreateEventW(nullptr, TRUE, FALSE, u"ostrel.test");
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
  HANDLE b = CreateEventW(nullptr, TRUE, FALSE, u"ostrel.test");
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  EXPECT_NE(a, b);
  SetEvent(a);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
  CloseHandle(a);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);  // still open through b
  CloseHandle(b);
}

DWORD WINAPI SetLater(LPVOID p) {
  Sleep(200);
  SetEvent((HANDLE)p);
  return 0;
}

TEST_F(ThreadTest, WaitTimeoutsRunOnTheEmulatorClock) {
  HANDLE ev = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  DWORD t0 = GetTickCount();
  EXPECT_EQ(WaitForSingleObject(ev, 100), WAIT_TIMEOUT);
  DWORD dt = GetTickCount() - t0;
  EXPECT_GE(dt, 100u);
  HANDLE th = CreateThread(nullptr, 0, SetLater, ev, 0, nullptr);
  t0 = GetTickCount();
  EXPECT_EQ(WaitForSingleObject(ev, 10000), WAIT_OBJECT_0);
  EXPECT_GE(GetTickCount() - t0, 200u);
  HANDLE both[2] = {th, ev};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_FAILED);  // wait-all is not supported
  CloseHandle(th);
  CloseHandle(ev);
}

}  // namespace
