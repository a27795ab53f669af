// Sent messages across threads: both ways, nested, notifications, time-outs, and a window
// procedure replaced from another thread.
#include "device_fixture.h"

namespace {

const UINT WM_PING = WM_USER + 1;      // answered with wParam + 1
const UINT WM_BOUNCE = WM_USER + 2;    // handler sends WM_PING back to window wParam
const UINT WM_SLOW = WM_USER + 3;      // handler sleeps 50 ms before answering

// A thread with one recorded window (index in the parameter) and a message loop.
struct WindowThread {
  int nIndex;           // index of its window
  HANDLE hReady;        // set once the window exists
  HWND hwnd;            // the window
  HANDLE hThread;       // the thread
};

DWORD WINAPI WindowThreadProc(LPVOID p) {
  WindowThread* wt = static_cast<WindowThread*>(p);
  wt->hwnd = SeqCreateWindow(wt->nIndex, WS_OVERLAPPED, nullptr);
  SetEvent(wt->hReady);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  DestroyWindow(wt->hwnd);
  return (DWORD)msg.wParam;
}

void StartWindowThread(WindowThread* wt, int nIndex) {
  wt->nIndex = nIndex;
  wt->hReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  wt->hThread = CreateThread(nullptr, 0, WindowThreadProc, wt, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(wt->hReady, 5000), WAIT_OBJECT_0);
}

void StopWindowThread(WindowThread* wt) {
  PostThreadMessageW(GetWindowThreadProcessId(wt->hwnd, nullptr), WM_QUIT, 0, 0);
  PostMessageW(wt->hwnd, WM_NULL, 0, 0);
  EXPECT_EQ(WaitForSingleObject(wt->hThread, 5000), WAIT_OBJECT_0);
  CloseHandle(wt->hThread);
  CloseHandle(wt->hReady);
}

bool PingHandler(int, HWND, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* pl) {
  if (uMsg == WM_PING) {
    *pl = (LRESULT)wParam + 1;
    return true;
  }
  if (uMsg == WM_BOUNCE) {
    *pl = SendMessageW((HWND)wParam, WM_PING, (WPARAM)lParam, 0);
    return true;
  }
  if (uMsg == WM_SLOW) {
    Sleep(50);
    *pl = 7;
    return true;
  }
  return false;
}

class SendMessageTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    SeqIgnore(WM_NCCREATE);
    SeqIgnore(WM_CREATE);
    SeqIgnore(WM_SIZE);
    SeqIgnore(WM_MOVE);
    SeqIgnore(WM_DESTROY);
    SeqIgnore(WM_NCDESTROY);
    SeqIgnore(WM_NULL);
    SeqSetHandler(1, PingHandler);
    SeqSetHandler(2, PingHandler);
    main = SeqCreateWindow(1, WS_OVERLAPPED, nullptr);
    StartWindowThread(&other, 2);
  }
  void TearDown() override {
    StopWindowThread(&other);
    DeviceTest::TearDown();
  }
  HWND main = nullptr;
  WindowThread other = {};
};

TEST_F(SendMessageTest, CrossThreadBothWays) {
  EXPECT_EQ(SendMessageW(other.hwnd, WM_PING, 41, 0), 42);
  // From the other thread back to this one: this thread answers while it waits in a send.
  EXPECT_EQ(SendMessageW(other.hwnd, WM_BOUNCE, (WPARAM)main, 9), 10);
  EXPECT_EQ(SendMessageW(main, WM_PING, 1, 0), 2);
  static const SeqEntry expected[] = {
      {2, WM_PING, 41, 0, SEQ_SENT, 0},
      {2, WM_BOUNCE, 1, 9, SEQ_SENT, SEQ_WP_WND},
      {1, WM_PING, 9, 0, SEQ_SENT, 0},
      {1, WM_PING, 1, 0, SEQ_SENT, 0},
  };
  SEQ_CHECK(expected);
}

TEST_F(SendMessageTest, InSendMessageOnlyForOtherThreads) {
  static BOOL s_fInSend[2];
  SeqSetHandler(1, [](int, HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_PING) s_fInSend[0] = InSendMessage();
    return false;
  });
  SeqSetHandler(2, [](int, HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_PING) s_fInSend[1] = InSendMessage();
    return false;
  });
  SendMessageW(main, WM_PING, 0, 0);
  SendMessageW(other.hwnd, WM_PING, 0, 0);
  EXPECT_FALSE(s_fInSend[0]);
  EXPECT_TRUE(s_fInSend[1]);
}

TEST_F(SendMessageTest, NotifyDoesNotWait) {
  DWORD t0 = GetTickCount();
  EXPECT_TRUE(SendNotifyMessageW(other.hwnd, WM_SLOW, 0, 0));
  EXPECT_TRUE(SendNotifyMessageW(other.hwnd, WM_PING, 5, 0));
  EXPECT_LT(GetTickCount() - t0, 50u);  // emulator time: the 50 ms of WM_SLOW are still to come
  // A sent message queues behind them and is answered after both.
  EXPECT_EQ(SendMessageW(other.hwnd, WM_PING, 1, 0), 2);
  static const SeqEntry expected[] = {
      {2, WM_SLOW, 0, 0, SEQ_NOTIFY, 0},
      {2, WM_PING, 5, 0, SEQ_NOTIFY, 0},
      {2, WM_PING, 1, 0, SEQ_SENT, 0},
  };
  SEQ_CHECK(expected);
}

TEST_F(SendMessageTest, TimeoutGivesUp) {
  DWORD_PTR r = 99;
  EXPECT_EQ(SendMessageTimeoutW(other.hwnd, WM_SLOW, 0, 0, SMTO_NORMAL, 10, &r), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_TIMEOUT);
  EXPECT_EQ(SendMessageTimeoutW(other.hwnd, WM_PING, 3, 0, SMTO_NORMAL, 1000, &r), 1);
  EXPECT_EQ(r, 4u);
}

TEST_F(SendMessageTest, BadWindow) {
  EXPECT_EQ(SendMessageW((HWND)0x7777, WM_PING, 1, 0), 0);
  EXPECT_FALSE(SendNotifyMessageW((HWND)0x7777, WM_PING, 1, 0));
  EXPECT_FALSE(PostMessageW((HWND)0x7777, WM_PING, 1, 0));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
}

// A replacement window procedure installed from this thread into the other thread's window:
// it runs on the other thread and passes messages on with CallWindowProcW.
WNDPROC s_pfnPrev;
DWORD s_dwHookThread;
LRESULT CALLBACK HookProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_USER + 50) {
    s_dwHookThread = GetCurrentThreadId();
    return 0x5050;
  }
  return CallWindowProcW(s_pfnPrev, hwnd, uMsg, wParam, lParam) * 10;
}

TEST_F(SendMessageTest, SubclassFromAnotherThread) {
  s_pfnPrev = (WNDPROC)SetWindowLongPtrW(other.hwnd, GWLP_WNDPROC, (LONG_PTR)HookProc);
  ASSERT_EQ(s_pfnPrev, SeqWndProc);
  EXPECT_EQ(SendMessageW(other.hwnd, WM_USER + 50, 0, 0), 0x5050);
  EXPECT_EQ(s_dwHookThread, GetWindowThreadProcessId(other.hwnd, nullptr));
  EXPECT_EQ(SendMessageW(other.hwnd, WM_PING, 4, 0), 50);
  // The 32-bit form gives a value that CallWindowProcW and SetWindowLongW accept.
  LONG l = GetWindowLongW(other.hwnd, GWL_WNDPROC);
  EXPECT_EQ(CallWindowProcW((WNDPROC)(LONG_PTR)l, other.hwnd, WM_USER + 50, 0, 0), 0x5050);
  EXPECT_EQ(SetWindowLongPtrW(other.hwnd, GWLP_WNDPROC, (LONG_PTR)s_pfnPrev), (LONG_PTR)HookProc);
  EXPECT_EQ(SendMessageW(other.hwnd, WM_PING, 4, 0), 5);
  static const SeqEntry expected[] = {
      {2, WM_PING, 4, 0, SEQ_SENT, 0},
      {2, WM_PING, 4, 0, SEQ_SENT, 0},
  };
  SEQ_CHECK(expected);
}

// A thread whose handler sends back while the first send is in progress, three levels deep.
TEST_F(SendMessageTest, NestedSendsDoNotDeadlock) {
  static HWND s_main, s_other;
  s_main = main;
  s_other = other.hwnd;
  SeqSetHandler(2, [](int, HWND, UINT m, WPARAM wp, LPARAM, LRESULT* pl) {
    if (m != WM_USER + 60) return false;
    *pl = wp == 0 ? 100 : SendMessageW(s_main, WM_USER + 60, wp - 1, 0) + 1;
    return true;
  });
  SeqSetHandler(1, [](int, HWND, UINT m, WPARAM wp, LPARAM, LRESULT* pl) {
    if (m != WM_USER + 60) return false;
    *pl = wp == 0 ? 100 : SendMessageW(s_other, WM_USER + 60, wp - 1, 0) + 1;
    return true;
  });
  EXPECT_EQ(SendMessageW(other.hwnd, WM_USER + 60, 3, 0), 103);
  static const SeqEntry expected[] = {
      {2, WM_USER + 60, 3, 0, SEQ_SENT, 0},
      {1, WM_USER + 60, 2, 0, SEQ_SENT, 0},
      {2, WM_USER + 60, 1, 0, SEQ_SENT, 0},
      {1, WM_USER + 60, 0, 0, SEQ_SENT, 0},
  };
  SEQ_CHECK(expected);
}

// ---- A thread that stops answering ----------------------------------------------------------------

// Makes window 3, then waits for dwWaitMs without looking at its queue, and ends (with
// fPumpFirst it first answers messages until WM_QUIT).
struct SilentThread {
  HANDLE hReady;
  HANDLE hStop;
  DWORD dwWaitMs;
  HWND hwnd;
  HANDLE hThread;
};

DWORD WINAPI SilentProc(LPVOID p) {
  SilentThread* s = static_cast<SilentThread*>(p);
  s->hwnd = SeqCreateWindow(3, WS_OVERLAPPED, nullptr);
  SetEvent(s->hReady);
  WaitForSingleObject(s->hStop, s->dwWaitMs);
  return 0;
}

void StartSilent(SilentThread* s, DWORD dwWaitMs) {
  s->dwWaitMs = dwWaitMs;
  s->hReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  s->hStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  s->hThread = CreateThread(nullptr, 0, SilentProc, s, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(s->hReady, 5000), WAIT_OBJECT_0);
}

void StopSilent(SilentThread* s) {
  SetEvent(s->hStop);
  EXPECT_EQ(WaitForSingleObject(s->hThread, 5000), WAIT_OBJECT_0);
  CloseHandle(s->hThread);
  CloseHandle(s->hReady);
  CloseHandle(s->hStop);
}

// SMTO_ABORTIFHUNG gives up as soon as the thread has not looked at its queue for 5 s (at once
// when that was before the send); without it the whole time-out is waited. All times are
// emulator times.
TEST_F(SendMessageTest, AbortIfHung) {
  struct Case {
    const char* pszWhat;
    DWORD dwSilentFor;  // how long the thread has been silent when the send starts
    UINT fuFlags;
    UINT uTimeout;
    DWORD dwTook;       // how long the send waits before it fails
  };
  static const Case kCases[] = {
      {"hung before the send", 6000, SMTO_ABORTIFHUNG, 20000, 0},
      {"hangs during the send", 1000, SMTO_ABORTIFHUNG, 20000, 4000},
      {"time-out first", 1000, SMTO_ABORTIFHUNG, 3000, 3000},
      {"hung, not asked to abort", 6000, SMTO_NORMAL, 2000, 2000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    SilentThread s;
    StartSilent(&s, 60000);
    Sleep(c.dwSilentFor);
    DWORD_PTR r = 99;
    SetLastError(0);
    DWORD t0 = GetTickCount();
    EXPECT_EQ(SendMessageTimeoutW(s.hwnd, WM_PING, 1, 0, c.fuFlags, c.uTimeout, &r), 0);
    DWORD dwTook = GetTickCount() - t0;
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_TIMEOUT);
    // The silence began when the thread was made, a little before the pause (real time runs
    // on the clock while threads work).
    EXPECT_GE(dwTook + 500, c.dwTook);
    EXPECT_LE(dwTook, c.dwTook + 500);
    StopSilent(&s);
  }
}

// A thread that waits in GetMessageW answers at once however long it has waited: it is not hung.
TEST_F(SendMessageTest, IdleMessageLoopIsNotHung) {
  Sleep(10000);
  DWORD_PTR r = 0;
  EXPECT_EQ(SendMessageTimeoutW(other.hwnd, WM_PING, 5, 0, SMTO_ABORTIFHUNG, 1000, &r), 1);
  EXPECT_EQ(r, 6u);
}

// A thread that ends before it takes the message never answered it: the send fails, whatever the
// time-out, instead of reporting an answer of 0; so does a send to its window afterwards.
TEST_F(SendMessageTest, ThreadEndsBeforeAnswering) {
  SilentThread s;
  StartSilent(&s, 300);
  DWORD_PTR r = 99;
  SetLastError(0);
  EXPECT_EQ(SendMessageTimeoutW(s.hwnd, WM_PING, 1, 0, SMTO_NORMAL, 5000, &r), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(r, 0u);
  EXPECT_EQ(SendMessageTimeoutW(s.hwnd, WM_PING, 1, 0, SMTO_NORMAL, 5000, &r), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
  StopSilent(&s);
}

}  // namespace
