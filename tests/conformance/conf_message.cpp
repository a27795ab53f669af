// Message delivery: cross-thread SendMessageW, sends nested back to the blocked sender,
// SendNotifyMessageW, PostMessageW order and WM_TIMER.
#include "harness.h"

namespace {

const UINT WM_T1 = WM_USER + 1;  // plain: answers wParam + lParam
const UINT WM_T2 = WM_USER + 2;  // on window 1: posts WM_T4 and sends WM_T3 back to window 0
const UINT WM_T3 = WM_USER + 3;  // answers 42
const UINT WM_T4 = WM_USER + 4;
const UINT WM_T5 = WM_USER + 5;

DWORD g_dwOwnerThread[3];  // thread that created window i
HWND g_hwnd[3];

LRESULT CALLBACK RecordProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg < WM_USER && msg != WM_TIMER) return DefWindowProcW(hwnd, msg, wParam, lParam);
  ConfSeqAdd(hwnd, msg, wParam, (msg == WM_TIMER) ? 0 : lParam);
  int index = ConfSeqIndex(hwnd);
  if (index >= 0 && index < 3) CHECK_EQ(g_dwOwnerThread[index], GetCurrentThreadId());
  switch (msg) {
    case WM_T1: return (LRESULT)(wParam + lParam);
    case WM_T2: {
      PostMessageW(g_hwnd[0], WM_T4, 0, 0);
      LRESULT r = SendMessageW(g_hwnd[0], WM_T3, 7, 0);
      return r + 100;
    }
    case WM_T3: return 42;
  }
  return 0;
}

HWND CreateRecordWindow(int index) {
  ConfRegisterClass(TEXT("ConfRecord"), RecordProc);
  HWND hwnd = CreateWindowExW(0, TEXT("ConfRecord"), TEXT("rec"), WS_OVERLAPPED, 0, 0, 50, 50, nullptr,
                              nullptr, ConfInstance(), nullptr);
  g_hwnd[index] = hwnd;
  g_dwOwnerThread[index] = GetCurrentThreadId();
  ConfSeqName(hwnd, index);
  return hwnd;
}

HWND CreateWindow1(void*) { return CreateRecordWindow(1); }

bool SeqHas3(void*) { return ConfSeqCount() >= 3; }

}  // namespace

CONF_TEST(Message, CrossThreadSendRunsOnOwnerAndNestsBackToSender) {
  ConfSeqReset();
  HWND hwnd0 = CreateRecordWindow(0);
  REQUIRE(hwnd0 != nullptr);
  ConfUiThread t;
  REQUIRE(ConfStartUiThread(&t, CreateWindow1, nullptr, nullptr));
  CHECK(t.dwThreadId != GetCurrentThreadId());
  CHECK_EQ(t.dwThreadId, GetWindowThreadProcessId(t.hwnd, nullptr));
  CHECK_EQ(GetCurrentThreadId(), GetWindowThreadProcessId(hwnd0, nullptr));

  CHECK_EQ(5, SendMessageW(t.hwnd, WM_T1, 2, 3));
  // Window 1 sends back to window 0 while this thread waits in SendMessageW: the nested send is
  // answered at once; the message it posted waits for this thread's own loop.
  CHECK_EQ(142, SendMessageW(t.hwnd, WM_T2, 0, 0));
  static const ConfMsg during[] = {
      {1, WM_T1, 2, 3, CONF_SENT},
      {1, WM_T2, 0, 0, CONF_SENT},
      {0, WM_T3, 7, 0, CONF_SENT},
  };
  CHECK_SEQ(during, "cross-thread sends");
  ConfPump();
  static const ConfMsg after[] = {
      {0, WM_T4, 0, 0, CONF_POSTED},
  };
  CHECK_SEQ(after, "posted during the send, dispatched afterwards");
  CHECK(ConfStopUiThread(&t));
  CHECK(!IsWindow(t.hwnd));
  DestroyWindow(hwnd0);
}

CONF_TEST(Message, SendNotifyDoesNotWaitAndComesBeforePosted) {
  ConfSeqReset();
  HWND hwnd0 = CreateRecordWindow(0);
  HANDLE hHold = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ConfUiThread t;
  REQUIRE(ConfStartUiThread(&t, CreateWindow1, nullptr, hHold));
  // The other thread is held before its GetMessageW: nothing can be answered yet.
  CHECK(PostMessageW(t.hwnd, WM_T4, 1, 0));
  CHECK(SendNotifyMessageW(t.hwnd, WM_T5, 2, 0));
  CHECK(PostMessageW(t.hwnd, WM_T4, 3, 0));
  CHECK_EQ(0u, ConfSeqCount());
  EventModify(hHold, EVENT_SET);
  CHECK(ConfPumpUntil(SeqHas3, nullptr, 500));
  // Sent messages (notifications included) are delivered before posted ones.
  static const ConfMsg expected[] = {
      {1, WM_T5, 2, 0, CONF_SENT},
      {1, WM_T4, 1, 0, CONF_POSTED},
      {1, WM_T4, 3, 0, CONF_POSTED},
  };
  CHECK_SEQ(expected, "notify and posts to a held thread");

  // To a window of the calling thread SendNotifyMessageW is an ordinary send: done on return.
  CHECK(SendNotifyMessageW(hwnd0, WM_T5, 4, 0));
  static const ConfMsg same[] = {
      {0, WM_T5, 4, 0, CONF_SENT},
  };
  CHECK_SEQ(same, "notify on the same thread");
  CHECK(ConfStopUiThread(&t));
  CloseHandle(hHold);
  DestroyWindow(hwnd0);
}

CONF_TEST(Message, PostedMessagesKeepTheirOrderAcrossWindows) {
  ConfSeqReset();
  HWND hwnd0 = CreateRecordWindow(0);
  HWND hwnd2 = CreateRecordWindow(2);
  ConfPump();
  CHECK(PostMessageW(hwnd0, WM_T4, 1, 10));
  CHECK(PostMessageW(hwnd2, WM_T4, 2, 20));
  CHECK_EQ(42, SendMessageW(hwnd2, WM_T3, 0, 0));  // a send to the own thread runs at once
  CHECK(PostMessageW(hwnd0, WM_T5, 3, 30));
  CHECK_EQ(1u, ConfSeqCount());
  ConfPump();
  static const ConfMsg expected[] = {
      {2, WM_T3, 0, 0, CONF_SENT},
      {0, WM_T4, 1, 10, CONF_POSTED},
      {2, WM_T4, 2, 20, CONF_POSTED},
      {0, WM_T5, 3, 30, CONF_POSTED},
  };
  CHECK_SEQ(expected, "posted order");

  // PeekMessageW with a window filter takes that window's messages only, oldest first.
  PostMessageW(hwnd0, WM_T4, 4, 0);
  PostMessageW(hwnd2, WM_T4, 5, 0);
  PostMessageW(hwnd0, WM_T4, 6, 0);
  MSG msg;
  CHECK(PeekMessageW(&msg, hwnd2, 0, 0, PM_REMOVE));
  CHECK_EQ(5u, msg.wParam);
  CHECK(PeekMessageW(&msg, hwnd0, 0, 0, PM_NOREMOVE));
  CHECK_EQ(4u, msg.wParam);
  CHECK(PeekMessageW(&msg, hwnd0, 0, 0, PM_REMOVE));
  CHECK_EQ(4u, msg.wParam);
  CHECK(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  CHECK_EQ(6u, msg.wParam);
  CHECK(!PeekMessageW(&msg, nullptr, WM_USER, WM_USER + 100, PM_REMOVE));
  DestroyWindow(hwnd0);
  DestroyWindow(hwnd2);
}

CONF_TEST(Message, PostToAnotherThreadKeepsOrder) {
  ConfSeqReset();
  HANDLE hHold = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ConfUiThread t;
  REQUIRE(ConfStartUiThread(&t, CreateWindow1, nullptr, hHold));
  for (WPARAM i = 0; i < 3; i++) CHECK(PostMessageW(t.hwnd, WM_T4, i, 0));
  EventModify(hHold, EVENT_SET);
  CHECK(ConfPumpUntil(SeqHas3, nullptr, 500));
  static const ConfMsg expected[] = {
      {1, WM_T4, 0, 0, CONF_POSTED},
      {1, WM_T4, 1, 0, CONF_POSTED},
      {1, WM_T4, 2, 0, CONF_POSTED},
  };
  CHECK_SEQ(expected, "posts to another thread");
  CHECK(ConfStopUiThread(&t));
  CloseHandle(hHold);
}

namespace {
int g_nTimerProcCalls;
HWND g_hwndTimerProc;
UINT_PTR g_idTimerProc;
void CALLBACK CountTimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD) {
  if (msg != WM_TIMER) return;
  g_nTimerProcCalls++;
  g_hwndTimerProc = hwnd;
  g_idTimerProc = id;
}
bool TimerProcCalled(void*) { return g_nTimerProcCalls > 0; }
}  // namespace

CONF_TEST(Message, TimerComesAfterPostedMessagesAndStopsWhenKilled) {
  ConfSeqReset();
  HWND hwnd0 = CreateRecordWindow(0);
  ConfPump();
  CHECK_EQ(7u, SetTimer(hwnd0, 7, 20, nullptr));
  Sleep(100);
  PostMessageW(hwnd0, WM_T4, 1, 0);
  // The timer is due, yet the posted message comes first: WM_TIMER is made only when the queue
  // holds nothing else.
  MSG msg;
  REQUIRE(PeekMessageW(&msg, hwnd0, 0, 0, PM_REMOVE));
  CHECK_EQ(WM_T4, msg.message);
  REQUIRE(PeekMessageW(&msg, hwnd0, 0, 0, PM_REMOVE));
  CHECK_EQ((UINT)WM_TIMER, msg.message);
  CHECK_EQ(7u, msg.wParam);
  CHECK(msg.hwnd == hwnd0);
  ConfDispatch(&msg);
  static const ConfMsg expected[] = {
      {0, WM_TIMER, 7, 0, CONF_POSTED},
  };
  CHECK_SEQ(expected, "timer dispatched to the window procedure");
  CHECK(KillTimer(hwnd0, 7));
  CHECK(!KillTimer(hwnd0, 7));
  Sleep(60);
  CHECK(!PeekMessageW(&msg, hwnd0, WM_TIMER, WM_TIMER, PM_REMOVE));
  DestroyWindow(hwnd0);
}

CONF_TEST(Message, TimerProcReceivesTheTimer) {
  ConfSeqReset();
  HWND hwnd0 = CreateRecordWindow(0);
  ConfPump();
  g_nTimerProcCalls = 0;
  CHECK_EQ(9u, SetTimer(hwnd0, 9, 10, CountTimerProc));
  CHECK(ConfPumpUntil(TimerProcCalled, nullptr, 500));
  CHECK(KillTimer(hwnd0, 9));
  CHECK(g_hwndTimerProc == hwnd0);
  CHECK_EQ(9u, g_idTimerProc);
  // With a TIMERPROC the window procedure does not see the timer.
  CHECK_EQ(0u, ConfSeqCount());

  // Without a window the timer gets a new identifier of its own; its WM_TIMER comes with no
  // window and DispatchMessageW hands it to the TIMERPROC.
  g_nTimerProcCalls = 0;
  UINT_PTR id = SetTimer(nullptr, 0, 10, CountTimerProc);
  CHECK(id != 0);
  MSG msg = {};
  bool fGot = false;
  for (int i = 0; i < 500 && !fGot; i++) {
    while (!fGot && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_TIMER && msg.hwnd == nullptr) fGot = true;
      else ConfDispatch(&msg);
    }
    if (!fGot) Sleep(10);
  }
  CHECK(fGot);
  if (fGot) {
    CHECK_EQ(id, msg.wParam);
    TODO_WINE("Wine puts a value of its own, not the TIMERPROC, in WM_TIMER's lParam") {
      CHECK(msg.lParam == (LPARAM)CountTimerProc);
    }
    ConfDispatch(&msg);
    CHECK_EQ(1, g_nTimerProcCalls);
    CHECK(g_hwndTimerProc == nullptr);
    CHECK_EQ(id, g_idTimerProc);
  }
  CHECK(KillTimer(nullptr, id));
  DestroyWindow(hwnd0);
}

CONF_TEST(Message, QuitComesAfterPostedMessages) {
  ConfSeqReset();
  HWND hwnd0 = CreateRecordWindow(0);
  ConfPump();
  PostMessageW(hwnd0, WM_T4, 1, 0);
  PostQuitMessage(7);
  PostMessageW(hwnd0, WM_T4, 2, 0);
  // WM_QUIT is handed out only once the queue holds nothing else; GetMessageW answers 0 for it.
  MSG msg;
  int n = 0;
  BOOL r;
  while ((r = GetMessageW(&msg, nullptr, 0, 0)) > 0 && n < 20) {
    ConfDispatch(&msg);
    n++;
  }
  CHECK_EQ(0, r);
  CHECK_EQ((UINT)WM_QUIT, msg.message);
  CHECK_EQ(7u, msg.wParam);
  static const ConfMsg expected[] = {
      {0, WM_T4, 1, 0, CONF_POSTED},
      {0, WM_T4, 2, 0, CONF_POSTED},
  };
  CHECK_SEQ(expected, "posted messages before WM_QUIT");
  CHECK(!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));  // taken once only
  DestroyWindow(hwnd0);
}

CONF_TEST(Message, SendsToGoneWindowsFail) {
  ConfSeqReset();
  ConfUiThread t;
  REQUIRE(ConfStartUiThread(&t, CreateWindow1, nullptr, nullptr));
  HWND hwndGone = t.hwnd;
  CHECK(ConfStopUiThread(&t));  // the window is destroyed and its thread has ended
  CHECK(!IsWindow(hwndGone));
  CHECK_EQ(0, SendMessageW(hwndGone, WM_T1, 1, 2));
  CHECK(!PostMessageW(hwndGone, WM_T1, 1, 2));
  CHECK(!SendNotifyMessageW(hwndGone, WM_T1, 1, 2));
  CHECK_EQ(0u, ConfSeqCount());
}

namespace {
// Three threads: this one (window 0), thread 1 (window 1) and thread 2 (window 2). Window 1,
// asked with WM_T5, sends WM_T5 on to window 2, which sends WM_T3 back to window 0: every
// thread in the chain is blocked in SendMessageW and still answers what is sent to it.
LRESULT CALLBACK ChainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_T5 && msg != WM_T3) return DefWindowProcW(hwnd, msg, wParam, lParam);
  ConfSeqAdd(hwnd, msg, wParam, 0);
  int index = ConfSeqIndex(hwnd);
  if (index >= 0 && index < 3) CHECK_EQ(g_dwOwnerThread[index], GetCurrentThreadId());
  if (msg == WM_T3) return 42;
  if (index == 1) return SendMessageW(g_hwnd[2], WM_T5, wParam + 1, 0) + 1;
  return SendMessageW(g_hwnd[0], WM_T3, wParam + 1, 0) + 10;
}
HWND CreateChainWindow(void* pIndex) {
  int index = (int)(INT_PTR)pIndex;
  ConfRegisterClass(TEXT("ConfChain"), ChainProc);
  HWND hwnd = CreateWindowExW(0, TEXT("ConfChain"), TEXT("chain"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              ConfInstance(), nullptr);
  g_hwnd[index] = hwnd;
  g_dwOwnerThread[index] = GetCurrentThreadId();
  ConfSeqName(hwnd, index);
  return hwnd;
}
}  // namespace

CONF_TEST(Message, NestedSendsAcrossThreeThreads) {
  ConfSeqReset();
  HWND hwnd0 = CreateChainWindow((void*)0);
  ConfUiThread t1, t2;
  REQUIRE(ConfStartUiThread(&t1, CreateChainWindow, (void*)1, nullptr));
  REQUIRE(ConfStartUiThread(&t2, CreateChainWindow, (void*)2, nullptr));
  CHECK_EQ(42 + 10 + 1, SendMessageW(t1.hwnd, WM_T5, 100, 0));
  static const ConfMsg expected[] = {
      {1, WM_T5, 100, 0, CONF_SENT},
      {2, WM_T5, 101, 0, CONF_SENT},
      {0, WM_T3, 102, 0, CONF_SENT},
  };
  CHECK_SEQ(expected, "a send that comes back over three threads");
  CHECK(ConfStopUiThread(&t1));
  CHECK(ConfStopUiThread(&t2));
  DestroyWindow(hwnd0);
}

// A notification whose parameters point into the sender's memory (EM_GETSEL writes the selection
// through its two pointers), sent to an edit control of another thread. On the device every
// program shares one address space and the message is delivered: the other thread writes the
// selection when it gets to it. Windows refuses it between threads (ERROR_MESSAGE_SYNC_ONLY): it
// cannot know the memory stays valid. The Windows build of the device code delivers it through a
// courier thread (platform/win32/src/notify.cpp), as the agent's scripts rely on it.
namespace {

#ifndef ERROR_MESSAGE_SYNC_ONLY
#define ERROR_MESSAGE_SYNC_ONLY 1159
#endif

HWND CreateSelectedEdit(void*) {
  HWND hwnd = CreateWindowExW(0, TEXT("Edit"), TEXT("abcdefgh"), WS_OVERLAPPED, 0, 0, 80, 30, nullptr, nullptr,
                              ConfInstance(), nullptr);
  if (hwnd) SendMessageW(hwnd, EM_SETSEL, 2, 5);
  return hwnd;
}

volatile DWORD g_dwSelEnd = 0;

bool SelEndWritten(void*) { return g_dwSelEnd != 0; }

}  // namespace

CONF_TEST(Message, SendNotifyWithPointersToAnotherThread) {
  ConfUiThread t;
  REQUIRE(ConfStartUiThread(&t, CreateSelectedEdit, nullptr, nullptr));
  REQUIRE(t.hwnd != nullptr);
  static DWORD s_dwStart;
  s_dwStart = 0;
  g_dwSelEnd = 0;
  SetLastError(0);
  BOOL fSent = SendNotifyMessageW(t.hwnd, EM_GETSEL, (WPARAM)&s_dwStart, (LPARAM)&g_dwSelEnd);
  DWORD dwError = GetLastError();
  if (CONF_ON_EMULATOR) {
    CHECK(fSent);
    CHECK(ConfPumpUntil(SelEndWritten, nullptr, 500));
    CHECK_EQ(2u, s_dwStart);
    CHECK_EQ(5u, (unsigned)g_dwSelEnd);
  } else {
    CHECK(!fSent);
    CHECK_EQ((DWORD)ERROR_MESSAGE_SYNC_ONLY, dwError);
    CHECK(!ConfPumpUntil(SelEndWritten, nullptr, 20));
    CHECK_EQ(0u, s_dwStart);
  }
  // A message without pointers goes either way.
  CHECK(SendNotifyMessageW(t.hwnd, EM_SETSEL, 1, 3));
  CHECK(ConfStopUiThread(&t));
}
