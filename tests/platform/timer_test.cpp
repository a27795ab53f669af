// Timers and the emulator clock: WM_TIMER from the queue, TIMERPROC, KillTimer, time-outs.
#include "device_fixture.h"

namespace {

class TimerTest : public DeviceTest {};

int s_nProcCalls;
void CALLBACK TimerProc(HWND, UINT uMsg, UINT_PTR id, DWORD) {
  if (uMsg == WM_TIMER && id) ++s_nProcCalls;
}

TEST_F(TimerTest, WindowTimerTicks) {
  HWND w1 = SeqCreateWindow(1, WS_OVERLAPPED, nullptr);
  SeqTake();
  EXPECT_EQ(SetTimer(w1, 7, 100, nullptr), 7u);
  DWORD t0 = GetTickCount();
  MSG msg;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    DispatchMessageW(&msg);
  }
  DWORD dt = GetTickCount() - t0;
  EXPECT_GE(dt, 300u);
  EXPECT_LT(dt, 1000u);
  EXPECT_TRUE(KillTimer(w1, 7));
  EXPECT_FALSE(KillTimer(w1, 7));
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  static const SeqEntry expected[] = {
      {1, WM_TIMER, 7, 0, SEQ_POSTED, 0},
      {1, WM_TIMER, 7, 0, SEQ_POSTED, 0},
      {1, WM_TIMER, 7, 0, SEQ_POSTED, 0},
  };
  SEQ_CHECK(expected);
}

TEST_F(TimerTest, TimerProcAndThreadTimer) {
  s_nProcCalls = 0;
  UINT_PTR id = SetTimer(nullptr, 0, 50, TimerProc);
  EXPECT_NE(id, 0u);
  MSG msg;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, (UINT)WM_TIMER);
    EXPECT_EQ(msg.hwnd, nullptr);
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(s_nProcCalls, 2);
  EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST_F(TimerTest, PostedMessagesBeforeTimers) {
  HWND w1 = SeqCreateWindow(1, WS_OVERLAPPED, nullptr);
  SetTimer(w1, 1, 10, nullptr);
  Sleep(50);  // the timer is due
  PostMessageW(w1, WM_USER, 0, 0);
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, (UINT)WM_USER);
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, (UINT)WM_TIMER);
  // A due timer gives one WM_TIMER however late it is taken.
  Sleep(100);
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  // Destroying the window kills its timers.
  DestroyWindow(w1);
  Sleep(50);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(TimerTest, SleepAndTickCountUseTheEmulatorClock) {
  DWORD t0 = GetTickCount();
  Sleep(1000);
  DWORD dt = GetTickCount() - t0;
  EXPECT_GE(dt, 1000u);
  EXPECT_LT(dt, 1500u);
  EXPECT_DOUBLE_EQ(DeviceGetTimeScale(), 0.01);
}

}  // namespace
