// Message queues: posting order, sent before posted, PeekMessageW, filters, WM_QUIT,
// thread messages, TranslateMessage.
#include "device_fixture.h"

namespace {

class MessageTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    w1 = SeqCreateWindow(1, WS_OVERLAPPED, nullptr);
    w2 = SeqCreateWindow(2, WS_CHILD, w1);
    SeqTake();
  }
  HWND w1 = nullptr, w2 = nullptr;
};

TEST_F(MessageTest, PostedInOrderAfterSent) {
  PostMessageW(w1, WM_USER + 1, 1, 0);
  PostMessageW(w2, WM_USER + 2, 2, 0);
  PostMessageW(w1, WM_USER + 3, 3, 0);
  SendNotifyMessageW(w2, WM_USER + 4, 4, 0);  // same thread: carried out at once
  PumpMessages();
  static const SeqEntry expected[] = {
      {2, WM_USER + 4, 4, 0, SEQ_NOTIFY, 0},
      {1, WM_USER + 1, 1, 0, SEQ_POSTED, 0},
      {2, WM_USER + 2, 2, 0, SEQ_POSTED, 0},
      {1, WM_USER + 3, 3, 0, SEQ_POSTED, 0},
  };
  SEQ_CHECK(expected);
}

DWORD WINAPI SendAndPost(LPVOID p) {
  HWND h = (HWND)p;
  PostMessageW(h, WM_USER + 10, 0, 0);
  SendMessageW(h, WM_USER + 11, 0, 0);  // waits until the main thread takes messages
  return 0;
}

TEST_F(MessageTest, SentMessagesComeFirst) {
  HANDLE th = CreateThread(nullptr, 0, SendAndPost, w1, 0, nullptr);
  ASSERT_TRUE(DeviceSettle(5000));  // the thread waits in SendMessageW
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));  // carries out the sent message first
  EXPECT_EQ(msg.message, (UINT)(WM_USER + 10));
  DispatchMessageW(&msg);
  static const SeqEntry expected[] = {
      {1, WM_USER + 11, 0, 0, SEQ_SENT, 0},
      {1, WM_USER + 10, 0, 0, SEQ_POSTED, 0},
  };
  SEQ_CHECK(expected);
  EXPECT_EQ(WaitForSingleObject(th, 5000), WAIT_OBJECT_0);
  CloseHandle(th);
}

TEST_F(MessageTest, PeekAndFilters) {
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  PostMessageW(w1, WM_USER + 1, 0, 0);
  PostMessageW(w2, WM_USER + 2, 0, 0);
  PostMessageW(nullptr, WM_USER + 3, 0, 0);  // a thread message
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, (UINT)(WM_USER + 1));
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, (UINT)(WM_USER + 1));  // still there
  // Range filter.
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 2, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(msg.message, (UINT)(WM_USER + 2));
  // Thread messages only.
  EXPECT_TRUE(PeekMessageW(&msg, (HWND)(LONG_PTR)-1, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, (UINT)(WM_USER + 3));
  EXPECT_EQ(msg.hwnd, nullptr);
  // Window filter: the window and its children.
  PostMessageW(w2, WM_USER + 4, 0, 0);
  EXPECT_TRUE(GetMessageW(&msg, w1, WM_USER + 4, WM_USER + 4));
  EXPECT_EQ(msg.hwnd, w2);
  EXPECT_TRUE(PeekMessageW(&msg, w1, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, (UINT)(WM_USER + 1));
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, QuitComesAfterPostedMessages) {
  PostQuitMessage(4);
  PostMessageW(w1, WM_USER + 1, 0, 0);
  MSG msg;
  EXPECT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, (UINT)(WM_USER + 1));
  EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, (UINT)WM_QUIT);
  EXPECT_EQ(msg.wParam, 4u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));  // taken once
}

TEST_F(MessageTest, ThreadMessagesAndTranslate) {
  DWORD tid = GetCurrentThreadId();
  EXPECT_TRUE(PostThreadMessageW(tid, WM_USER + 5, 5, 6));
  EXPECT_FALSE(PostThreadMessageW(0x12345, WM_USER, 0, 0));
  MSG msg;
  EXPECT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, (UINT)(WM_USER + 5));
  EXPECT_EQ(DispatchMessageW(&msg), 0);  // no window: nothing to call
  // TranslateMessage turns a character key into WM_CHAR, taken right after the key; Shift
  // gives capitals.
  PostMessageW(w2, WM_KEYDOWN, 'A', 1);
  PostMessageW(w2, WM_KEYDOWN, VK_F1, 1);
  PumpMessages();
  DeviceSetShift(true);
  PostMessageW(w2, WM_KEYDOWN, 'B', 1);
  PumpMessages();
  DeviceSetShift(false);
  MSG up = {w2, WM_KEYUP, 'B', 1, 0, {0, 0}};
  EXPECT_FALSE(TranslateMessage(&up));
  static const SeqEntry expected[] = {
      {2, WM_KEYDOWN, 'A', 1, SEQ_POSTED, 0}, {2, WM_CHAR, 'a', 1, SEQ_POSTED, 0},
      {2, WM_KEYDOWN, VK_F1, 1, SEQ_POSTED, 0}, {2, WM_KEYDOWN, 'B', 1, SEQ_POSTED, 0},
      {2, WM_CHAR, 'B', 1, SEQ_POSTED, 0},
  };
  SEQ_CHECK(expected);
}

DWORD WINAPI WaitForUserPlusOne(LPVOID) {
  MSG msg;
  GetMessageW(&msg, nullptr, WM_USER + 1, WM_USER + 1);
  return msg.message;
}

TEST_F(MessageTest, FilteredWaitIsIdleWithOtherMessagesQueued) {
  DWORD tid = 0;
  HANDLE th = CreateThread(nullptr, 0, WaitForUserPlusOne, nullptr, 0, &tid);
  ASSERT_TRUE(DeviceSettle(5000));
  EXPECT_TRUE(PostThreadMessageW(tid, WM_USER + 2, 0, 0));
  EXPECT_TRUE(DeviceSettle(5000));  // the queued message is not one it waits for
  EXPECT_EQ(WaitForSingleObject(th, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(PostThreadMessageW(tid, WM_USER + 1, 0, 0));
  EXPECT_EQ(WaitForSingleObject(th, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(th, &code);
  EXPECT_EQ(code, (DWORD)(WM_USER + 1));
  CloseHandle(th);
}

TEST_F(MessageTest, PostToEndedWindowFails) {
  DestroyWindow(w1);
  EXPECT_FALSE(PostMessageW(w1, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(PostMessageW(w2, WM_USER, 0, 0));
}

}  // namespace
