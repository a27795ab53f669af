// Window tree: z-order walks with GetWindow, owned top-level windows and GetParent, the foreground
// window, focus with WM_SETFOCUS / WM_KILLFOCUS, and the order of DestroyWindow.
#include "harness.h"

#include <cstdio>
#include <vector>

namespace {

// Records focus, activation and destruction; wParam / lParam that carry a window are recorded as
// that window's index.
bool g_fRecordFocus = true;  // false: WM_DESTROY only

LRESULT CALLBACK TreeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!g_fRecordFocus && msg != WM_DESTROY) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      ConfSeqAdd(hwnd, msg, (WPARAM)(INT_PTR)ConfSeqIndex((HWND)wParam), 0);
      break;
    case WM_ACTIVATE:
      ConfSeqAdd(hwnd, msg, LOWORD(wParam), (LPARAM)ConfSeqIndex((HWND)lParam));
      break;
    case WM_DESTROY:
      ConfSeqAdd(hwnd, msg, 0, 0);
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND Make(int index, DWORD style, HWND hwndParent, int id = 0) {
  ConfRegisterClass(TEXT("ConfTree"), TreeProc);
  HWND hwnd = CreateWindowExW(0, TEXT("ConfTree"), TEXT("tree"), style, 10 * index, 10 * index, 100, 80,
                              hwndParent, (HMENU)(INT_PTR)id, ConfInstance(), nullptr);
  if (hwnd) ConfSeqName(hwnd, index);
  return hwnd;
}

// The indices of the named windows met while walking hwndFirst with GW_HWNDNEXT, in order
// (windows of other programs on the desktop are left out).
std::vector<int> Walk(HWND hwndFirst) {
  std::vector<int> order;
  int guard = 0;
  for (HWND h = hwndFirst; h && guard < 10000; h = GetWindow(h, GW_HWNDNEXT), guard++) {
    int index = ConfSeqIndex(h);
    if (index != CONF_UNNAMED) order.push_back(index);
  }
  return order;
}

bool SameOrder(const std::vector<int>& got, std::initializer_list<int> want) {
  if (got == std::vector<int>(want)) return true;
  std::printf("    z-order walk gave:");
  for (int i : got) std::printf(" %d", i);
  std::printf("\n");
  return false;
}

std::vector<int> WalkTopLevel() { return Walk(GetWindow(CONF_TOPLEVEL_PARENT, GW_CHILD)); }

}  // namespace

CONF_TEST(Window, TopLevelZOrderFromTheDesktop) {
  HWND hwnd0 = Make(0, WS_POPUP | WS_VISIBLE, nullptr);
  HWND hwnd1 = Make(1, WS_POPUP | WS_VISIBLE, nullptr);
  HWND hwnd2 = Make(2, WS_POPUP | WS_VISIBLE, nullptr);
  REQUIRE(hwnd0 && hwnd1 && hwnd2);
  CHECK(GetParent(hwnd0) == nullptr);
  CHECK(GetWindow(hwnd0, GW_OWNER) == nullptr);
  // A new window goes to the top of the windows of its kind.
  CHECK(SameOrder(WalkTopLevel(), {2, 1, 0}));
  CHECK(SetWindowPos(hwnd0, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  CHECK(SameOrder(WalkTopLevel(), {0, 2, 1}));
  CHECK(SetWindowPos(hwnd2, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  CHECK(SameOrder(WalkTopLevel(), {0, 1, 2}));
  CHECK(SetWindowPos(hwnd2, hwnd0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  CHECK(SameOrder(WalkTopLevel(), {0, 2, 1}));
  CHECK(GetWindow(hwnd2, GW_HWNDPREV) == hwnd0);
  DestroyWindow(hwnd2);
  CHECK(SameOrder(WalkTopLevel(), {0, 1}));
  DestroyWindow(hwnd0);
  DestroyWindow(hwnd1);
}

CONF_TEST(Window, ChildWalkParentAndIds) {
  HWND hwndP = Make(0, WS_POPUP, nullptr);
  HWND hwndA = Make(1, WS_CHILD | WS_VISIBLE, hwndP, 101);
  HWND hwndB = Make(2, WS_CHILD | WS_VISIBLE, hwndP, 102);
  HWND hwndC = Make(3, WS_CHILD | WS_VISIBLE, hwndP, 103);
  HWND hwndG = Make(4, WS_CHILD | WS_VISIBLE, hwndB, 104);
  REQUIRE(hwndP && hwndA && hwndB && hwndC && hwndG);
  // Children keep the order in which they were made (the dialog tab order relies on it).
  CHECK(SameOrder(Walk(GetWindow(hwndP, GW_CHILD)), {1, 2, 3}));
  CHECK(GetWindow(hwndA, GW_HWNDPREV) == nullptr);
  CHECK(GetWindow(hwndC, GW_HWNDNEXT) == nullptr);
  CHECK(GetWindow(hwndC, GW_HWNDFIRST) == hwndA);
  CHECK(GetWindow(hwndA, GW_HWNDLAST) == hwndC);
  CHECK(GetWindow(hwndB, GW_CHILD) == hwndG);
  CHECK(GetWindow(hwndA, GW_CHILD) == nullptr);
  CHECK(GetParent(hwndG) == hwndB);
  CHECK(GetParent(hwndA) == hwndP);
  CHECK(GetWindow(hwndA, GW_OWNER) == nullptr);
  CHECK_EQ(102, GetDlgCtrlID(hwndB));
  CHECK(GetDlgItem(hwndP, 103) == hwndC);
  CHECK(GetDlgItem(hwndP, 104) == nullptr);  // only direct children
  CHECK(IsChild(hwndP, hwndG));
  CHECK(!IsChild(hwndA, hwndG));
  CHECK(BringWindowToTop(hwndC));
  CHECK(SameOrder(Walk(GetWindow(hwndP, GW_CHILD)), {3, 1, 2}));
  CHECK(SetWindowPos(hwndC, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  CHECK(SameOrder(Walk(GetWindow(hwndP, GW_CHILD)), {1, 2, 3}));
  DestroyWindow(hwndP);
  CHECK(!IsWindow(hwndG));
}

CONF_TEST(Window, OwnedPopupAndGetParent) {
  HWND hwndOwner = Make(0, WS_POPUP | WS_VISIBLE, nullptr);
  HWND hwndOther = Make(1, WS_POPUP | WS_VISIBLE, nullptr);
  HWND hwndOwned = Make(2, WS_POPUP | WS_VISIBLE, hwndOwner);
  REQUIRE(hwndOwner && hwndOther && hwndOwned);
  CHECK(GetParent(hwndOwned) == hwndOwner);
  CHECK(GetWindow(hwndOwned, GW_OWNER) == hwndOwner);
  CHECK(!IsChild(hwndOwner, hwndOwned));
  CHECK(GetWindow(hwndOwner, GW_CHILD) == nullptr);  // an owned window is no child
  // An owned window is a top-level window: it is in the desktop's list, always above its owner.
  // (Where the owner goes when an owned window is made is not documented: only the order of the
  // two is checked.)
  std::vector<int> order = WalkTopLevel();
  CHECK_EQ(3u, order.size());
  CHECK(!order.empty() && order[0] == 2);
  // Bringing the owner to the top brings what it owns along, above it.
  CHECK(SetWindowPos(hwndOwner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  CHECK(SameOrder(WalkTopLevel(), {2, 0, 1}));
  CHECK(SetWindowPos(hwndOther, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  CHECK(SameOrder(WalkTopLevel(), {1, 2, 0}));
  // Destroying the owner destroys what it owns, first.
  ConfSeqClear();
  g_fRecordFocus = false;
  DestroyWindow(hwndOwner);
  g_fRecordFocus = true;
  CHECK(!IsWindow(hwndOwned));
  static const ConfMsg destroyed[] = {
      {2, WM_DESTROY, 0, 0, CONF_SENT},
      {0, WM_DESTROY, 0, 0, CONF_SENT},
  };
  CHECK_SEQ(destroyed, "owner destroyed");
  DestroyWindow(hwndOther);
}

namespace {
HWND g_hwndWatched[3];
bool g_fChildrenAliveInDestroy;
LRESULT CALLBACK DestroyWatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY && ConfSeqIndex(hwnd) == 0)
    g_fChildrenAliveInDestroy = IsWindow(g_hwndWatched[1]) && IsWindow(g_hwndWatched[2]);
  return TreeProc(hwnd, msg, wParam, lParam);
}
}  // namespace

CONF_TEST(Window, DestroyWindowOrder) {
  ConfRegisterClass(TEXT("ConfDestroyWatch"), DestroyWatchProc);
  HWND hwndP = CreateWindowExW(0, TEXT("ConfDestroyWatch"), TEXT("p"), WS_POPUP, 0, 0, 100, 100, nullptr,
                               nullptr, ConfInstance(), nullptr);
  REQUIRE(hwndP != nullptr);
  ConfSeqName(hwndP, 0);
  HWND hwndA = Make(1, WS_CHILD, hwndP, 1);
  HWND hwndB = Make(2, WS_CHILD, hwndP, 2);
  HWND hwndG = Make(3, WS_CHILD, hwndA, 3);
  g_hwndWatched[1] = hwndA;
  g_hwndWatched[2] = hwndB;
  g_fChildrenAliveInDestroy = false;
  ConfSeqClear();
  CHECK(DestroyWindow(hwndP));
  // WM_DESTROY goes first to the window being destroyed, then down to its children, which still
  // exist while the parent handles it.
  static const ConfMsg expected[] = {
      {0, WM_DESTROY, 0, 0, CONF_SENT},
      {1, WM_DESTROY, 0, 0, CONF_SENT},
      {3, WM_DESTROY, 0, 0, CONF_SENT},
      {2, WM_DESTROY, 0, 0, CONF_SENT},
  };
  CHECK_SEQ(expected, "destroy parent with children");
  CHECK(g_fChildrenAliveInDestroy);
  CHECK(!IsWindow(hwndP));
  CHECK(!IsWindow(hwndA));
  CHECK(!IsWindow(hwndG));
  CHECK(!DestroyWindow(hwndB));  // already gone with its parent
}

CONF_TEST(Window, ForegroundAndActivation) {
  HWND hwnd0 = Make(0, WS_POPUP | WS_VISIBLE, nullptr);
  HWND hwnd1 = Make(1, WS_POPUP | WS_VISIBLE, nullptr);
  REQUIRE(hwnd0 && hwnd1);
  CHECK(SetForegroundWindow(hwnd0));
  ConfPump();
  CHECK(GetForegroundWindow() == hwnd0);
  CHECK(GetActiveWindow() == hwnd0);
  std::vector<int> orderAfter0 = WalkTopLevel();
  ConfSeqClear();
  CHECK(SetForegroundWindow(hwnd1));
  ConfPump();
  CHECK(GetForegroundWindow() == hwnd1);
  CHECK(GetActiveWindow() == hwnd1);
  std::vector<int> orderAfter1 = WalkTopLevel();
  // The active window comes to the top of the z-order.
  TODO_WINE("Wine's X11 driver under Xvfb (no window manager) does not restack a window it makes foreground") {
    CHECK(SameOrder(orderAfter0, {0, 1}));
    CHECK(SameOrder(orderAfter1, {1, 0}));
  }
  // The window losing activation hears of it first, each naming the other; then the newly active
  // window takes the focus (DefWindowProcW on WM_ACTIVATE), which it takes from window 0.
  static const ConfMsg expected[] = {
      {0, WM_ACTIVATE, WA_INACTIVE, 1, CONF_SENT},
      {1, WM_ACTIVATE, WA_ACTIVE, 0, CONF_SENT},
      {0, WM_KILLFOCUS, 1, 0, CONF_SENT},
      {1, WM_SETFOCUS, 0, 0, CONF_SENT},
  };
  CHECK_SEQ(expected, "foreground moves from window 0 to window 1");
  CHECK(GetFocus() == hwnd1);
  DestroyWindow(hwnd1);
  DestroyWindow(hwnd0);
}

CONF_TEST(Window, FocusMessages) {
  HWND hwndP = Make(0, WS_POPUP | WS_VISIBLE, nullptr);
  HWND hwndA = Make(1, WS_CHILD | WS_VISIBLE, hwndP, 1);
  HWND hwndB = Make(2, WS_CHILD | WS_VISIBLE, hwndP, 2);
  REQUIRE(hwndP && hwndA && hwndB);
  CHECK(SetForegroundWindow(hwndP));
  ConfPump();
  CHECK(GetFocus() == hwndP);
  ConfSeqClear();
  CHECK(SetFocus(hwndA) == hwndP);  // answers the window that had the focus
  CHECK(GetFocus() == hwndA);
  CHECK(SetFocus(hwndB) == hwndA);
  CHECK(GetFocus() == hwndB);
  CHECK(SetFocus(hwndB) == hwndB);  // no change, no messages
  static const ConfMsg expected[] = {
      {0, WM_KILLFOCUS, 1, 0, CONF_SENT},
      {1, WM_SETFOCUS, 0, 0, CONF_SENT},
      {1, WM_KILLFOCUS, 2, 0, CONF_SENT},
      {2, WM_SETFOCUS, 1, 0, CONF_SENT},
  };
  CHECK_SEQ(expected, "focus from parent to child 1 to child 2");
  // Destroying the focused window leaves no window of this thread with the focus.
  DestroyWindow(hwndB);
  CHECK(GetFocus() != hwndB);
  DestroyWindow(hwndP);
  CHECK(GetFocus() == nullptr);
}

namespace {
const UINT WM_ASK_FOCUS = WM_APP + 9;  // answered on the window's own thread: GetFocus ()
const UINT WM_ASK_ACTIVE = WM_APP + 10;  // GetActiveWindow ()
const UINT WM_ASK_SETFOCUS = WM_APP + 11;  // SetFocus ((HWND) wParam) on the window's thread
HWND g_hwndFocusChild;
LRESULT CALLBACK AskProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ASK_FOCUS) return (LRESULT)GetFocus();
  if (msg == WM_ASK_ACTIVE) return (LRESULT)GetActiveWindow();
  if (msg == WM_ASK_SETFOCUS) return (LRESULT)SetFocus((HWND)wParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}
HWND MakeAskWindow(void*) {
  ConfRegisterClass(TEXT("ConfAsk"), AskProc);
  HWND hwnd = CreateWindowExW(0, TEXT("ConfAsk"), TEXT("ask"), WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                              ConfInstance(), nullptr);
  g_hwndFocusChild = CreateWindowExW(0, TEXT("Edit"), TEXT(""), WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, hwnd, (HMENU)3,
                                     ConfInstance(), nullptr);
  return hwnd;
}
}  // namespace

CONF_TEST(Window, FocusAndActiveWindowBelongToTheirThread) {
  HWND hwndMine = Make(0, WS_POPUP | WS_VISIBLE, nullptr);
  REQUIRE(hwndMine != nullptr);
  CHECK(SetForegroundWindow(hwndMine));
  ConfPump();
  ConfUiThread t;
  REQUIRE(ConfStartUiThread(&t, MakeAskWindow, nullptr, nullptr));
  // Bring the other thread's window to the front, and give its child the focus on its thread.
  CHECK(SetForegroundWindow(t.hwnd));
  ConfPumpUntil(nullptr, nullptr, 5);
  CHECK(GetForegroundWindow() == t.hwnd);  // the foreground window is the system's
  CHECK(SendMessageW(t.hwnd, WM_ASK_ACTIVE, 0, 0) == (LRESULT)t.hwnd);
  CHECK(GetActiveWindow() == nullptr);     // active and focus windows are per thread
  // SetFocus fails for a window of another thread's queue; on the owner thread it works, and
  // only that thread's GetFocus sees it.
  CHECK(SetFocus(g_hwndFocusChild) == nullptr);
  CHECK(SendMessageW(t.hwnd, WM_ASK_FOCUS, 0, 0) == (LRESULT)t.hwnd);
  CHECK(SendMessageW(t.hwnd, WM_ASK_SETFOCUS, (WPARAM)g_hwndFocusChild, 0) == (LRESULT)t.hwnd);
  CHECK(SendMessageW(t.hwnd, WM_ASK_FOCUS, 0, 0) == (LRESULT)g_hwndFocusChild);
  CHECK(GetFocus() == nullptr);
  CHECK(ConfStopUiThread(&t));
  DestroyWindow(hwndMine);
}

// A thread whose window is activated again after another thread had the foreground: where its
// focus goes. The documentation of WM_ACTIVATE gives DefWindowProc's action as setting the focus
// to the window being activated.
CONF_TEST(Window, FocusAfterTheThreadIsActivatedAgain) {
  HWND hwndMine = Make(0, WS_POPUP | WS_VISIBLE, nullptr);
  REQUIRE(hwndMine != nullptr);
  ConfUiThread t;
  REQUIRE(ConfStartUiThread(&t, MakeAskWindow, nullptr, nullptr));
  CHECK(SetForegroundWindow(t.hwnd));
  ConfPumpUntil(nullptr, nullptr, 5);
  SendMessageW(t.hwnd, WM_ASK_SETFOCUS, (WPARAM)g_hwndFocusChild, 0);
  REQUIRE(SendMessageW(t.hwnd, WM_ASK_FOCUS, 0, 0) == (LRESULT)g_hwndFocusChild);
  // This thread takes the foreground; the other thread has no focus while it is in the back.
  CHECK(SetForegroundWindow(hwndMine));
  ConfPumpUntil(nullptr, nullptr, 5);
  CHECK(GetForegroundWindow() == hwndMine);
  CHECK(SendMessageW(t.hwnd, WM_ASK_FOCUS, 0, 0) == 0);
  // Activated again: the window itself takes the focus (the control that had it does not get it
  // back by itself).
  CHECK(SetForegroundWindow(t.hwnd));
  ConfPumpUntil(nullptr, nullptr, 5);
  CHECK(GetForegroundWindow() == t.hwnd);
  TODO_EMU("the emulator gives the focus back to the control that had it when the thread lost the foreground") {
    CHECK_EQ((LRESULT)t.hwnd, SendMessageW(t.hwnd, WM_ASK_FOCUS, 0, 0));
  }
  CHECK(ConfStopUiThread(&t));
  DestroyWindow(hwndMine);
}
