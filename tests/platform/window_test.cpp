// Windows: creation and destruction order, classes, window values and text, z-order walks,
// owned top-level windows, SetWindowPos, geometry.
#include "device_fixture.h"

#include <string>

namespace {

class WindowTest : public DeviceTest {
 protected:
  // The indices of the windows met walking from GetWindow (start, first) with GW_HWNDNEXT.
  static std::string Walk(HWND start, UINT first) {
    std::string s;
    for (HWND h = GetWindow(start, first); h; h = GetWindow(h, GW_HWNDNEXT))
      s += (s.empty() ? "" : " ") + std::to_string(SeqIndexOf(h));
    return s;
  }
};

TEST_F(WindowTest, CreateSendsCreationMessages) {
  HWND w1 = SeqCreateWindow(1, WS_OVERLAPPED, nullptr);
  ASSERT_TRUE(w1);
  HWND w2 = SeqCreateWindow(2, WS_CHILD | WS_VISIBLE, w1, 7);
  ASSERT_TRUE(w2);
  static const SeqEntry expected[] = {
      {1, WM_NCCREATE, 0, 0, SEQ_SENT, SEQ_LP_ANY},
      {1, WM_CREATE, 0, 0, SEQ_SENT, SEQ_LP_ANY},
      {1, WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 50), SEQ_SENT, 0},
      {1, WM_MOVE, 0, 0, SEQ_SENT, 0},
      {2, WM_NCCREATE, 0, 0, SEQ_SENT, SEQ_LP_ANY},
      {2, WM_CREATE, 0, 0, SEQ_SENT, SEQ_LP_ANY},
      {2, WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 50), SEQ_SENT, 0},
      {2, WM_MOVE, 0, 0, SEQ_SENT, 0},
  };
  SEQ_CHECK(expected);
  EXPECT_EQ(GetParent(w2), w1);
  EXPECT_EQ(GetDlgCtrlID(w2), 7);
  EXPECT_EQ(GetDlgItem(w1, 7), w2);
  EXPECT_EQ(GetDlgItem(w1, 8), nullptr);
  EXPECT_TRUE(IsChild(w1, w2));
  EXPECT_FALSE(IsChild(w2, w1));
  EXPECT_FALSE(IsWindowVisible(w2));  // its parent is hidden
  EXPECT_EQ((DWORD)GetWindowLongW(w2, GWL_STYLE) & WS_VISIBLE, (DWORD)WS_VISIBLE);
  // Handles are small numbers.
  EXPECT_LT((uintptr_t)w1, 0x80000000u);
  EXPECT_NE((uintptr_t)w1, 0u);
}

TEST_F(WindowTest, CreateFailsCleanly) {
  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANNOT_FIND_WND_CLASS);
  EXPECT_EQ(SeqCreateWindow(1, WS_CHILD, nullptr), nullptr);  // a child needs a parent
  // WM_CREATE answering -1 cancels the creation.
  SeqSetHandler(3, [](int, HWND, UINT m, WPARAM, LPARAM, LRESULT* pl) {
    if (m != WM_CREATE) return false;
    *pl = -1;
    return true;
  });
  SeqTake();
  EXPECT_EQ(SeqCreateWindow(3, WS_OVERLAPPED, nullptr), nullptr);
  static const SeqEntry expected[] = {
      {3, WM_NCCREATE, 0, 0, SEQ_SENT, SEQ_LP_ANY},
      {3, WM_CREATE, 0, 0, SEQ_SENT, SEQ_LP_ANY},
      {3, WM_DESTROY, 0, 0, SEQ_SENT, 0},
      {3, WM_NCDESTROY, 0, 0, SEQ_SENT, 0},
  };
  SEQ_CHECK(expected);
}

TEST_F(WindowTest, DestroyOrder) {
  HWND w1 = SeqCreateWindow(1, WS_OVERLAPPED, nullptr);
  HWND w2 = SeqCreateWindow(2, WS_CHILD, w1);
  SeqCreateWindow(3, WS_CHILD, w2);
  SeqCreateWindow(4, WS_CHILD, w1);
  HWND w5 = SeqCreateWindow(5, WS_POPUP, w1);  // owned by w1: destroyed first
  SeqTake();
  EXPECT_TRUE(DestroyWindow(w1));
  static const SeqEntry expected[] = {
      {5, WM_DESTROY, 0, 0, SEQ_SENT, 0}, {5, WM_NCDESTROY, 0, 0, SEQ_SENT, 0},
      {1, WM_DESTROY, 0, 0, SEQ_SENT, 0}, {2, WM_DESTROY, 0, 0, SEQ_SENT, 0},
      {3, WM_DESTROY, 0, 0, SEQ_SENT, 0}, {4, WM_DESTROY, 0, 0, SEQ_SENT, 0},
      {3, WM_NCDESTROY, 0, 0, SEQ_SENT, 0}, {2, WM_NCDESTROY, 0, 0, SEQ_SENT, 0},
      {4, WM_NCDESTROY, 0, 0, SEQ_SENT, 0}, {1, WM_NCDESTROY, 0, 0, SEQ_SENT, 0},
  };
  SEQ_CHECK(expected);
  EXPECT_FALSE(IsWindow(w1));
  EXPECT_FALSE(IsWindow(w2));
  EXPECT_FALSE(IsWindow(w5));
  EXPECT_FALSE(DestroyWindow(w1));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
  // A new window does not get the handle of a destroyed one.
  HWND w6 = SeqCreateWindow(6, WS_OVERLAPPED, nullptr);
  EXPECT_NE(w6, w1);
  EXPECT_NE(w6, w5);
}

TEST_F(WindowTest, CloseDestroysThroughDefWindowProc) {
  HWND w1 = SeqCreateWindow(1, WS_OVERLAPPED, nullptr);
  SeqTake();
  SendMessageW(w1, WM_SYSCOMMAND, SC_CLOSE, 0);
  static const SeqEntry expected[] = {
      {1, WM_SYSCOMMAND, SC_CLOSE, 0, SEQ_SENT, 0},
      {1, WM_CLOSE, 0, 0, SEQ_SENT, 0},
      {1, WM_DESTROY, 0, 0, SEQ_SENT, 0},
      {1, WM_NCDESTROY, 0, 0, SEQ_SENT, 0},
  };
  SEQ_CHECK(expected);
  EXPECT_FALSE(IsWindow(w1));
}

TEST_F(WindowTest, ZOrderWalks) {
  HWND w1 = SeqCreateWindow(1, WS_OVERLAPPED, nullptr);
  HWND w2 = SeqCreateWindow(2, WS_OVERLAPPED, nullptr);
  HWND w3 = SeqCreateWindow(3, WS_OVERLAPPED, nullptr);
  // New top-level windows go on top; the desktop's first child is the frontmost.
  EXPECT_EQ(Walk(nullptr, GW_CHILD), "3 2 1");
  EXPECT_EQ(GetWindow(nullptr, GW_CHILD), w3);
  EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), w3);
  EXPECT_EQ(GetWindow(w2, GW_HWNDFIRST), w3);
  EXPECT_EQ(GetWindow(w2, GW_HWNDLAST), w1);
  EXPECT_EQ(GetWindow(w2, GW_HWNDPREV), w3);
  // New children go to the bottom: creation order is tab order.
  SeqCreateWindow(4, WS_CHILD, w1, 1);
  SeqCreateWindow(5, WS_CHILD, w1, 2);
  SeqCreateWindow(6, WS_CHILD, w1, 3);
  EXPECT_EQ(Walk(w1, GW_CHILD), "4 5 6");
  // SetWindowPos: to the top, to the bottom, below a sibling.
  EXPECT_TRUE(SetWindowPos(w1, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  EXPECT_EQ(Walk(nullptr, GW_CHILD), "1 3 2");
  EXPECT_TRUE(SetWindowPos(w1, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_EQ(Walk(nullptr, GW_CHILD), "3 2 1");
  EXPECT_TRUE(SetWindowPos(w3, w1, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  EXPECT_EQ(Walk(nullptr, GW_CHILD), "2 1 3");
  EXPECT_TRUE(SetWindowPos(SeqWindow(4), SeqWindow(6), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_EQ(Walk(w1, GW_CHILD), "5 6 4");
  // A topmost window stays above the others, even when another comes to the top.
  EXPECT_TRUE(SetWindowPos(w3, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  EXPECT_TRUE(SetWindowPos(w1, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  EXPECT_EQ(Walk(nullptr, GW_CHILD), "3 1 2");
  EXPECT_TRUE(GetWindowLongW(w3, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(SetWindowPos(w3, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  EXPECT_FALSE(GetWindowLongW(w3, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(Walk(nullptr, GW_CHILD), "3 1 2");
  (void)w2;
}

TEST_F(WindowTest, OwnedWindowsStayAboveTheirOwner) {
  HWND w1 = SeqCreateWindow(1, WS_OVERLAPPED | WS_VISIBLE, nullptr);
  HWND w2 = SeqCreateWindow(2, WS_POPUP | WS_VISIBLE, w1);
  HWND child = SeqCreateWindow(3, WS_CHILD | WS_VISIBLE, w1);
  HWND w4 = SeqCreateWindow(4, WS_POPUP | WS_VISIBLE, child);  // owner: child's top-level window
  HWND w5 = SeqCreateWindow(5, WS_OVERLAPPED | WS_VISIBLE, nullptr);
  EXPECT_EQ(GetParent(w2), w1);
  EXPECT_EQ(GetWindow(w2, GW_OWNER), w1);
  EXPECT_EQ(GetParent(w4), w1);
  EXPECT_EQ(GetParent(w5), nullptr);
  EXPECT_EQ(GetParent(child), w1);
  EXPECT_EQ(Walk(nullptr, GW_CHILD), "5 4 2 1");
  EXPECT_EQ(GetForegroundWindow(), w5);
  // Bringing the owner to the front brings the windows it owns along, above it.
  EXPECT_TRUE(SetForegroundWindow(w1));
  EXPECT_EQ(Walk(nullptr, GW_CHILD), "4 2 1 5");
  EXPECT_EQ(GetForegroundWindow(), w1);
  EXPECT_TRUE(SetForegroundWindow(w5));
  EXPECT_TRUE(SetForegroundWindow(w2));
  EXPECT_EQ(Walk(nullptr, GW_CHILD), "2 4 1 5");
}

TEST_F(WindowTest, ValuesAndExtraBytes) {
  HWND w1 = SeqCreateWindow(1, WS_OVERLAPPED, nullptr);
  // A value that fills the pointer-sized word (32 bits on the device, 64 on the host).
  const LONG_PTR lUserData =
      sizeof(LONG_PTR) == 8 ? (LONG_PTR)0x12345678abcdLL : (LONG_PTR)0x1234abcdL;
  EXPECT_EQ(SetWindowLongPtrW(w1, GWLP_USERDATA, lUserData), 0);
  EXPECT_EQ(GetWindowLongPtrW(w1, GWLP_USERDATA), lUserData);
  // The class asked for 16 extra bytes.
  EXPECT_EQ(SetWindowLongPtrW(w1, 8, -5), 0);
  EXPECT_EQ(GetWindowLongPtrW(w1, 8), -5);
  EXPECT_EQ(SetWindowLongW(w1, 0, 77), 0);
  EXPECT_EQ(GetWindowLongW(w1, 0), 77);
  const int iPastEnd = 16 - (int)sizeof(LONG_PTR) + 1;  // its word would end past the 16 bytes
  EXPECT_EQ(GetWindowLongPtrW(w1, iPastEnd), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_INDEX);
  EXPECT_EQ(GetWindowLongW(w1, 8), -5);  // the low half of the -5 stored at 8
  if (sizeof(LONG_PTR) == 8) {
    EXPECT_EQ(GetWindowLongW(w1, 12), -1);  // and its upper half
  }
  SetWindowLongW(w1, GWL_ID, 33);
  EXPECT_EQ(GetWindowLongW(w1, GWL_ID), 33);
  EXPECT_EQ((WNDPROC)GetWindowLongPtrW(w1, GWLP_WNDPROC), SeqWndProc);
  // Class values.
  EXPECT_EQ(GetClassLongPtrW(w1, GCLP_HICON), 0u);
  EXPECT_EQ(SetClassLongPtrW(w1, GCLP_HICON, 0x1234), 0u);
  EXPECT_EQ(GetClassLongPtrW(w1, GCLP_HICON), 0x1234u);
  WCHAR name[32];
  EXPECT_EQ(GetClassNameW(w1, name, 32), 6);
  EXPECT_EQ(std::u16string(name), u"SeqWnd");
  EXPECT_EQ(GetClassNameW(w1, name, 4), 3);
  EXPECT_EQ(std::u16string(name), u"Seq");
}

TEST_F(WindowTest, ClassRegistration) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"seqwnd";  // names ignore case
  EXPECT_EQ(RegisterClassW(&wc), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_ALREADY_EXISTS);
  wc.lpszClassName = u"Plain";
  ATOM atom = RegisterClassW(&wc);
  EXPECT_NE(atom, 0);
  HWND h = CreateWindowExW(0, (LPCWSTR)(uintptr_t)atom, u"x", 0, 0, 0, 1, 1, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_TRUE(h);
  EXPECT_FALSE(UnregisterClassW(u"PLAIN", nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_HAS_WINDOWS);
  DestroyWindow(h);
  EXPECT_TRUE(UnregisterClassW(u"PLAIN", nullptr));
  EXPECT_FALSE(UnregisterClassW(u"PLAIN", nullptr));
}

TEST_F(WindowTest, TextThroughMessages) {
  HWND w1 = SeqCreateWindow(1, WS_OVERLAPPED, nullptr, 0, u"Hello");
  SeqTake();
  WCHAR buf[16];
  EXPECT_EQ(GetWindowTextLengthW(w1), 5);
  EXPECT_EQ(GetWindowTextW(w1, buf, 16), 5);
  EXPECT_EQ(std::u16string(buf), u"Hello");
  EXPECT_EQ(GetWindowTextW(w1, buf, 3), 2);
  EXPECT_EQ(std::u16string(buf), u"He");
  EXPECT_TRUE(SetWindowTextW(w1, u"Bye"));
  EXPECT_EQ(GetWindowTextW(w1, buf, 16), 3);
  EXPECT_EQ(std::u16string(buf), u"Bye");
  static const SeqEntry expected[] = {
      {1, WM_GETTEXTLENGTH, 0, 0, SEQ_SENT, 0},
      {1, WM_GETTEXT, 16, 0, SEQ_SENT, SEQ_LP_ANY},
      {1, WM_GETTEXT, 3, 0, SEQ_SENT, SEQ_LP_ANY},
      {1, WM_SETTEXT, 0, 0, SEQ_SENT, SEQ_LP_ANY},
      {1, WM_GETTEXT, 16, 0, SEQ_SENT, SEQ_LP_ANY},
  };
  SEQ_CHECK(expected);
  EXPECT_EQ(FindWindowW(u"SEQWND", u"bye"), w1);
  EXPECT_EQ(FindWindowW(u"SeqWnd", u"Hello"), nullptr);
  EXPECT_EQ(FindWindowW(nullptr, u"Bye"), w1);
}

TEST_F(WindowTest, GeometryAndMoves) {
  HWND w1 = CreateWindowExW(0, u"SeqWnd", u"", WS_CAPTION | WS_BORDER, 10, 20, 200, 100, nullptr,
                            nullptr, nullptr, nullptr);
  SeqNameWindow(w1, 1);
  HWND w2 = SeqCreateWindow(2, WS_CHILD, w1);
  RECT r;
  ASSERT_TRUE(GetWindowRect(w1, &r));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.bottom, 120);
  ASSERT_TRUE(GetClientRect(w1, &r));
  RECT adj = r;
  AdjustWindowRectEx(&adj, WS_CAPTION | WS_BORDER, FALSE, 0);
  EXPECT_EQ(adj.right - adj.left, 200);
  EXPECT_EQ(adj.bottom - adj.top, 100);
  POINT pt = {0, 0};
  ClientToScreen(w1, &pt);
  ASSERT_TRUE(GetWindowRect(w2, &r));
  EXPECT_EQ(r.left, pt.x);
  EXPECT_EQ(r.top, pt.y);
  SeqTake();
  EXPECT_TRUE(MoveWindow(w2, 5, 6, 30, 40, TRUE));
  static const SeqEntry expected[] = {
      {2, WM_WINDOWPOSCHANGING, 0, 0, SEQ_SENT, SEQ_LP_ANY},
      {2, WM_WINDOWPOSCHANGED, 0, 0, SEQ_SENT, SEQ_LP_ANY},
      {2, WM_SIZE, SIZE_RESTORED, MAKELPARAM(30, 40), SEQ_SENT, 0},
      {2, WM_MOVE, 0, MAKELPARAM(5, 6), SEQ_SENT, 0},
  };
  SEQ_CHECK(expected);
  ASSERT_TRUE(GetWindowRect(w2, &r));
  EXPECT_EQ(r.left, pt.x + 5);
  EXPECT_EQ(r.bottom - r.top, 40);
  POINT in = {pt.x + 6, pt.y + 7};
  EXPECT_EQ(WindowFromPoint(in), nullptr);  // w1 is hidden
  ShowWindow(w1, SW_SHOWNA);
  ShowWindow(w2, SW_SHOW);
  EXPECT_EQ(WindowFromPoint(in), w2);
}

TEST_F(WindowTest, ShowAndEnable) {
  HWND w1 = SeqCreateWindow(1, WS_OVERLAPPED, nullptr);
  SeqIgnore(WM_ACTIVATE);
  SeqIgnore(WM_SETFOCUS);
  SeqIgnore(WM_KILLFOCUS);
  SeqTake();
  EXPECT_FALSE(ShowWindow(w1, SW_SHOW));
  EXPECT_TRUE(ShowWindow(w1, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(w1));
  EXPECT_TRUE(ShowWindow(w1, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(w1));
  EXPECT_FALSE(EnableWindow(w1, FALSE));
  EXPECT_FALSE(IsWindowEnabled(w1));
  EXPECT_TRUE(EnableWindow(w1, FALSE));
  EXPECT_TRUE(EnableWindow(w1, TRUE));
  static const SeqEntry expected[] = {
      {1, WM_SHOWWINDOW, TRUE, 0, SEQ_SENT, 0},
      {1, WM_SHOWWINDOW, FALSE, 0, SEQ_SENT, 0},
      {1, WM_ENABLE, FALSE, 0, SEQ_SENT, 0},
      {1, WM_ENABLE, TRUE, 0, SEQ_SENT, 0},
  };
  SEQ_CHECK(expected);
}

// A window of another thread is destroyed on its own thread.
DWORD WINAPI OwnerThread(LPVOID p) {
  HANDLE* h = static_cast<HANDLE*>(p);
  HWND w = SeqCreateWindow(2, WS_OVERLAPPED, nullptr);
  SeqCreateWindow(3, WS_CHILD, w);
  SetEvent(h[0]);
  MSG msg;
  while (IsWindow(w) && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 5;
}

TEST_F(WindowTest, DestroyAnotherThreadsWindow) {
  static DWORD s_dwDestroyThread[4];
  SeqSetHandler(2, [](int i, HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_DESTROY) s_dwDestroyThread[i] = GetCurrentThreadId();
    return false;
  });
  SeqSetHandler(3, [](int i, HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_DESTROY) s_dwDestroyThread[i] = GetCurrentThreadId();
    return false;
  });
  HANDLE ev[1] = {CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  DWORD tid = 0;
  HANDLE th = CreateThread(nullptr, 0, OwnerThread, ev, 0, &tid);
  ASSERT_EQ(WaitForSingleObject(ev[0], 5000), WAIT_OBJECT_0);
  HWND w2 = SeqWindow(2);
  EXPECT_EQ(GetWindowThreadProcessId(w2, nullptr), tid);
  EXPECT_TRUE(DestroyWindow(w2));
  EXPECT_FALSE(IsWindow(w2));  // gone when DestroyWindow returns
  EXPECT_EQ(s_dwDestroyThread[2], tid);
  EXPECT_EQ(s_dwDestroyThread[3], tid);
  PostThreadMessageW(tid, WM_NULL, 0, 0);
  EXPECT_EQ(WaitForSingleObject(th, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(th, &code));
  EXPECT_EQ(code, 5u);
  CloseHandle(th);
  CloseHandle(ev[0]);
}

}  // namespace
