// Activation and focus: WM_ACTIVATE / WM_SETFOCUS / WM_KILLFOCUS sequences, the foreground
// window across threads, the owner taking over from a destroyed window, the keyboard state.
#include "device_fixture.h"

namespace {

class FocusTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    SeqIgnore(WM_NCCREATE);
    SeqIgnore(WM_CREATE);
    SeqIgnore(WM_SIZE);
    SeqIgnore(WM_MOVE);
    SeqIgnore(WM_NCDESTROY);
  }
};

TEST_F(FocusTest, ShowActivatesAndFocuses) {
  HWND w1 = SeqCreateWindow(1, WS_OVERLAPPED, nullptr);
  HWND w2 = SeqCreateWindow(2, WS_CHILD | WS_VISIBLE, w1);
  HWND w3 = SeqCreateWindow(3, WS_CHILD | WS_VISIBLE, w1);
  SeqTake();
  ShowWindow(w1, SW_SHOW);
  EXPECT_EQ(GetForegroundWindow(), w1);
  EXPECT_EQ(GetActiveWindow(), w1);
  EXPECT_EQ(GetFocus(), w1);
  EXPECT_EQ(SetFocus(w2), w1);
  EXPECT_EQ(SetFocus(w3), w2);
  EXPECT_EQ(SetFocus(w3), w3);  // no change, no messages
  static const SeqEntry expected[] = {
      {1, WM_SHOWWINDOW, TRUE, 0, SEQ_SENT, 0},
      {1, WM_ACTIVATE, WA_ACTIVE, 0, SEQ_SENT, SEQ_LP_WND},
      {1, WM_SETFOCUS, 0, 0, SEQ_SENT, SEQ_WP_WND},
      {1, WM_KILLFOCUS, 2, 0, SEQ_SENT, SEQ_WP_WND},
      {2, WM_SETFOCUS, 1, 0, SEQ_SENT, SEQ_WP_WND},
      {2, WM_KILLFOCUS, 3, 0, SEQ_SENT, SEQ_WP_WND},
      {3, WM_SETFOCUS, 2, 0, SEQ_SENT, SEQ_WP_WND},
  };
  SEQ_CHECK(expected);
  // Destroying the focus window takes the focus away first.
  DestroyWindow(w3);
  EXPECT_EQ(GetFocus(), nullptr);
  static const SeqEntry destroyed[] = {
      {3, WM_KILLFOCUS, 0, 0, SEQ_SENT, 0},
      {3, WM_DESTROY, 0, 0, SEQ_SENT, 0},
  };
  SEQ_CHECK(destroyed);
}

TEST_F(FocusTest, OwnerTakesOverFromADestroyedWindow) {
  HWND w1 = SeqCreateWindow(1, WS_OVERLAPPED | WS_VISIBLE, nullptr);
  HWND w2 = SeqCreateWindow(2, WS_OVERLAPPED | WS_VISIBLE, nullptr);
  HWND w3 = SeqCreateWindow(3, WS_POPUP | WS_VISIBLE, w1);  // a dialog-like window owned by w1
  EXPECT_EQ(GetForegroundWindow(), w3);
  SeqTake();
  DestroyWindow(w3);
  EXPECT_EQ(GetForegroundWindow(), w1);  // its owner, not the window below it (w2)
  EXPECT_EQ(GetActiveWindow(), w1);
  EXPECT_EQ(GetFocus(), w1);
  static const SeqEntry expected[] = {
      {3, WM_KILLFOCUS, 0, 0, SEQ_SENT, 0},
      {3, WM_DESTROY, 0, 0, SEQ_SENT, 0},
      {1, WM_ACTIVATE, WA_ACTIVE, 0, SEQ_SENT, SEQ_LP_WND},
      {1, WM_SETFOCUS, 0, 0, SEQ_SENT, SEQ_WP_WND},
  };
  SEQ_CHECK(expected);
  (void)w2;
}

// A second thread with a visible top-level window and a child that has its focus.
struct OtherApp {
  HWND hwndMain;
  HWND hwndEdit;
  HANDLE hReady;
};

DWORD WINAPI OtherAppProc(LPVOID p) {
  OtherApp* a = static_cast<OtherApp*>(p);
  a->hwndMain = SeqCreateWindow(5, WS_OVERLAPPED | WS_VISIBLE, nullptr);
  a->hwndEdit = SeqCreateWindow(6, WS_CHILD | WS_VISIBLE, a->hwndMain);
  SetFocus(a->hwndEdit);
  SetEvent(a->hReady);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  DestroyWindow(a->hwndMain);
  return 0;
}

TEST_F(FocusTest, ForegroundAcrossThreads) {
  static HWND s_focusSeen;
  SeqSetHandler(5, [](int, HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    if (m == WM_USER) s_focusSeen = GetFocus();  // asked on the window's own thread
    (void)wp;
    return false;
  });
  HWND w1 = SeqCreateWindow(1, WS_OVERLAPPED | WS_VISIBLE, nullptr);
  OtherApp app = {nullptr, nullptr, CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  DWORD tid = 0;
  HANDLE th = CreateThread(nullptr, 0, OtherAppProc, &app, 0, &tid);
  ASSERT_EQ(WaitForSingleObject(app.hReady, 5000), WAIT_OBJECT_0);
  ASSERT_TRUE(DeviceSettle(5000));
  EXPECT_EQ(GetForegroundWindow(), app.hwndMain);
  EXPECT_EQ(GetActiveWindow(), w1);  // the deactivation waits in this thread's queue
  PumpMessages();
  // This thread lost the foreground: no active window and no focus here any more.
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  SendMessageW(app.hwndMain, WM_USER, 0, 0);
  EXPECT_EQ(s_focusSeen, app.hwndEdit);
  // What the user types into is seen from any thread: the other program's edit.
  EXPECT_EQ(DeviceGetFocusWindow(), app.hwndEdit);
  SeqTake();

  EXPECT_TRUE(SetForegroundWindow(w1));
  EXPECT_EQ(GetForegroundWindow(), w1);
  EXPECT_EQ(GetWindow(nullptr, GW_CHILD), w1);
  ASSERT_TRUE(DeviceSettle(5000));
  std::vector<SeqEntry> got = SeqTake();
  // This thread's part comes at once; the other thread's part on its own thread.
  static const SeqEntry mine[] = {
      {1, WM_ACTIVATE, WA_ACTIVE, 0, SEQ_SENT, SEQ_LP_ANY},
      {1, WM_SETFOCUS, 0, 0, SEQ_SENT, SEQ_WP_ANY},
  };
  static const SeqEntry theirs[] = {
      {5, WM_ACTIVATE, WA_INACTIVE, 1, SEQ_SENT, SEQ_LP_WND},
      {6, WM_KILLFOCUS, 0, 0, SEQ_SENT, 0},
  };
  std::vector<SeqEntry> a, b;
  for (const SeqEntry& e : got) (e.nWindow <= 3 ? a : b).push_back(e);
  for (const SeqEntry& e : a) SeqRecordRaw(e);
  SEQ_CHECK(mine);
  for (const SeqEntry& e : b) SeqRecordRaw(e);
  SEQ_CHECK(theirs);
  SendMessageW(app.hwndMain, WM_USER, 0, 0);
  EXPECT_EQ(s_focusSeen, nullptr);
  EXPECT_EQ(DeviceGetFocusWindow(), w1);
  SeqTake();

  // Back to the other program: its window is activated on its own thread, and the control that
  // had the focus when it lost the foreground gets it back.
  EXPECT_TRUE(SetForegroundWindow(app.hwndEdit));  // a child: its top-level window comes forward
  ASSERT_TRUE(DeviceSettle(5000));
  EXPECT_EQ(GetForegroundWindow(), app.hwndMain);
  SendMessageW(app.hwndMain, WM_USER, 0, 0);
  EXPECT_EQ(s_focusSeen, app.hwndEdit);
  static const SeqEntry back[] = {
      {5, WM_ACTIVATE, WA_ACTIVE, 0, SEQ_SENT, SEQ_LP_ANY},
      {6, WM_SETFOCUS, 0, 0, SEQ_SENT, 0},
      {5, WM_USER, 0, 0, SEQ_SENT, 0},
  };
  std::vector<SeqEntry> rest = SeqTake();
  for (const SeqEntry& e : rest)
    if (e.nWindow >= 5) SeqRecordRaw(e);
  SEQ_CHECK(back);

  PostThreadMessageW(tid, WM_QUIT, 0, 0);
  EXPECT_EQ(WaitForSingleObject(th, 5000), WAIT_OBJECT_0);
  CloseHandle(th);
  CloseHandle(app.hReady);
}

TEST_F(FocusTest, FocusOnlyForOwnWindows) {
  HWND w1 = SeqCreateWindow(1, WS_OVERLAPPED | WS_VISIBLE, nullptr);
  OtherApp app = {nullptr, nullptr, CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  DWORD tid = 0;
  HANDLE th = CreateThread(nullptr, 0, OtherAppProc, &app, 0, &tid);
  ASSERT_EQ(WaitForSingleObject(app.hReady, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(SetFocus(app.hwndEdit), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_WINDOW_OF_OTHER_THREAD);
  EXPECT_EQ(SetActiveWindow(app.hwndMain), nullptr);
  PostThreadMessageW(tid, WM_QUIT, 0, 0);
  EXPECT_EQ(WaitForSingleObject(th, 5000), WAIT_OBJECT_0);
  CloseHandle(th);
  CloseHandle(app.hReady);
  (void)w1;
}

TEST_F(FocusTest, KeyState) {
  struct Case {
    int vkHeld;   // key the user holds
    int vkAsked;  // key asked for
    bool fDown;   // answer
  };
  static const Case cases[] = {
      {VK_SHIFT, VK_SHIFT, true},    {VK_LSHIFT, VK_SHIFT, true},  {VK_RSHIFT, VK_SHIFT, true},
      {VK_SHIFT, VK_LSHIFT, false},  {VK_CONTROL, VK_SHIFT, false}, {VK_LCONTROL, VK_CONTROL, true},
      {'A', 'A', true},              {0, VK_SHIFT, false},
  };
  for (const Case& c : cases) {
    if (c.vkHeld) DeviceSetKeyDown(c.vkHeld, true);
    EXPECT_EQ(GetKeyState(c.vkAsked) < 0, c.fDown) << c.vkHeld << " " << c.vkAsked;
    EXPECT_EQ(GetAsyncKeyState(c.vkAsked) < 0, c.fDown);
    if (c.vkHeld) DeviceSetKeyDown(c.vkHeld, false);
  }
  DeviceSetShift(true);
  EXPECT_EQ(GetKeyState(VK_SHIFT), (SHORT)-32768);
  DeviceSetShift(false);
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
}

}  // namespace
