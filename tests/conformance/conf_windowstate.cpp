// Window state the agent reads and writes: text (also across threads), class names, visibility,
// enabling, position, FindWindowW, thread and process of a window, WM_CLOSE.
#include "harness.h"

namespace {

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SETTEXT || msg == WM_GETTEXT || msg == WM_ENABLE || msg == WM_SHOWWINDOW || msg == WM_CLOSE)
    ConfSeqAdd(hwnd, msg, (msg == WM_GETTEXT) ? 0 : wParam, 0);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakePlain(void* pCtx) {
  ConfRegisterClass(TEXT("ConfPlain"), PlainProc);
  const WCHAR* pszTitle = pCtx ? (const WCHAR*)pCtx : TEXT("plain");
  HWND hwnd = CreateWindowExW(0, TEXT("ConfPlain"), pszTitle, WS_POPUP, 50, 60, 200, 100, nullptr, nullptr,
                              ConfInstance(), nullptr);
  ConfSeqName(hwnd, 0);
  return hwnd;
}

}  // namespace

CONF_TEST(WindowState, TextOnOwnAndOtherThread) {
  ConfUiThread t;
  REQUIRE(ConfStartUiThread(&t, MakePlain, (void*)TEXT("Notes - Inbox"), nullptr));
  WCHAR buf[64];
  // The text of another thread's window, through WM_GETTEXT answered on that thread.
  CHECK_EQ(13, GetWindowTextLengthW(t.hwnd));
  CHECK_EQ(13, GetWindowTextW(t.hwnd, buf, 64));
  CHECK_STR(TEXT("Notes - Inbox"), buf);
  CHECK_EQ(5, GetWindowTextW(t.hwnd, buf, 6));
  CHECK_STR(TEXT("Notes"), buf);
  CHECK(SetWindowTextW(t.hwnd, TEXT("Notes - Sent")));
  CHECK_EQ(12, GetWindowTextW(t.hwnd, buf, 64));
  CHECK_STR(TEXT("Notes - Sent"), buf);
  CHECK_EQ(12, SendMessageW(t.hwnd, WM_GETTEXT, 64, (LPARAM)buf));
  CHECK(ConfStopUiThread(&t));
}

CONF_TEST(WindowState, ClassNameVisibilityAndEnabling) {
  HWND hwnd = MakePlain(nullptr);
  REQUIRE(hwnd != nullptr);
  HWND hwndChild = CreateWindowExW(0, TEXT("Edit"), TEXT(""), WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, hwnd, (HMENU)5,
                                   ConfInstance(), nullptr);
  REQUIRE(hwndChild != nullptr);
  WCHAR buf[64];
  CHECK_EQ(9, GetClassNameW(hwnd, buf, 64));
  CHECK_STR(TEXT("ConfPlain"), buf);
  CHECK_EQ(4, GetClassNameW(hwndChild, buf, 64));
  CHECK_STR(TEXT("Edit"), buf);
  CHECK_EQ(3, GetClassNameW(hwnd, buf, 4));  // cut to the buffer
  CHECK_STR(TEXT("Con"), buf);

  // A visible child of a hidden parent is not visible.
  CHECK(!IsWindowVisible(hwnd));
  CHECK(!IsWindowVisible(hwndChild));
  CHECK(!ShowWindow(hwnd, SW_SHOWNOACTIVATE));  // answers whether it was visible before
  CHECK(IsWindowVisible(hwnd));
  CHECK(IsWindowVisible(hwndChild));
  CHECK(ShowWindow(hwndChild, SW_HIDE));
  CHECK(!IsWindowVisible(hwndChild));
  CHECK(!ShowWindow(hwndChild, SW_SHOW));

  CHECK(IsWindowEnabled(hwndChild));
  CHECK(!EnableWindow(hwndChild, FALSE));  // answers whether it was disabled before
  CHECK(!IsWindowEnabled(hwndChild));
  CHECK(EnableWindow(hwndChild, FALSE));
  CHECK(EnableWindow(hwndChild, TRUE));
  CHECK(IsWindowEnabled(hwndChild));

  CHECK(IsWindow(hwndChild));
  DestroyWindow(hwnd);
  CHECK(!IsWindow(hwnd));
  CHECK(!IsWindow(hwndChild));
  CHECK(!IsWindow(nullptr));
}

CONF_TEST(WindowState, PositionOfChildren) {
  HWND hwnd = MakePlain(nullptr);
  REQUIRE(hwnd != nullptr);
  HWND hwndChild = CreateWindowExW(0, TEXT("Static"), TEXT(""), WS_CHILD, 10, 20, 30, 40, hwnd, (HMENU)6,
                                   ConfInstance(), nullptr);
  REQUIRE(hwndChild != nullptr);
  RECT rc;
  CHECK(GetWindowRect(hwnd, &rc));
  CHECK_EQ(50, rc.left);
  CHECK_EQ(60, rc.top);
  CHECK_EQ(250, rc.right);
  CHECK_EQ(160, rc.bottom);
  CHECK(GetWindowRect(hwndChild, &rc));  // screen coordinates: the parent has no frame
  CHECK_EQ(60, rc.left);
  CHECK_EQ(80, rc.top);
  CHECK_EQ(90, rc.right);
  CHECK_EQ(120, rc.bottom);
  CHECK(MoveWindow(hwndChild, 5, 6, 70, 80, TRUE));
  CHECK(GetWindowRect(hwndChild, &rc));
  CHECK_EQ(55, rc.left);
  CHECK_EQ(66, rc.top);
  CHECK_EQ(125, rc.right);
  CHECK_EQ(146, rc.bottom);
  CHECK(GetClientRect(hwndChild, &rc));
  CHECK_EQ(0, rc.left);
  CHECK_EQ(70, rc.right);
  CHECK_EQ(80, rc.bottom);
  DestroyWindow(hwnd);
}

CONF_TEST(WindowState, FindWindowAndOwnerThread) {
  HWND hwndA = MakePlain((void*)TEXT("Conformance Alpha"));
  HWND hwndB = MakePlain((void*)TEXT("Conformance Beta"));
  REQUIRE(hwndA && hwndB);
  CHECK(FindWindowW(nullptr, TEXT("Conformance Beta")) == hwndB);
  CHECK(FindWindowW(TEXT("ConfPlain"), TEXT("Conformance Alpha")) == hwndA);
  CHECK(FindWindowW(TEXT("ConfPlain"), nullptr) == hwndB);  // the topmost of the class
  CHECK(FindWindowW(TEXT("ConfNoSuchClass"), nullptr) == nullptr);
  CHECK(FindWindowW(nullptr, TEXT("Conformance Gamma")) == nullptr);
  DWORD pid = 0;
  CHECK_EQ(GetCurrentThreadId(), GetWindowThreadProcessId(hwndA, &pid));
  CHECK_EQ(GetCurrentProcessId(), pid);
  CHECK_EQ(0u, GetWindowThreadProcessId(nullptr, &pid));
  // WM_CLOSE through DefWindowProcW destroys the window.
  ConfSeqClear();
  SendMessageW(hwndA, WM_CLOSE, 0, 0);
  CHECK(!IsWindow(hwndA));
  static const ConfMsg closed[] = {
      {0, WM_CLOSE, 0, 0, CONF_SENT},
  };
  CHECK_SEQ(closed, "WM_CLOSE");
  CHECK(FindWindowW(nullptr, TEXT("Conformance Alpha")) == nullptr);
  DestroyWindow(hwndB);
}
