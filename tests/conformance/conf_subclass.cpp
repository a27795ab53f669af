// Subclassing: replacing a window procedure with SetWindowLongPtrW (GWLP_WNDPROC), forwarding with
// CallWindowProcW, chains, restoring, and doing it from a thread that does not own the window.
#include "harness.h"

namespace {

const UINT WM_ASK = WM_USER + 20;  // the base procedure answers 1000 + wParam
const LPARAM TAG_BASE = 0, TAG_SUB1 = 1, TAG_SUB2 = 2;  // recorded in lParam: which procedure ran

DWORD g_dwExpectThread;  // the thread every procedure must run on
WNDPROC g_pfnOld1, g_pfnOld2;

void Note(HWND hwnd, UINT msg, WPARAM wParam, LPARAM tag) {
  if (msg != WM_ASK) return;
  ConfSeqAdd(hwnd, msg, wParam, tag);
  CHECK_EQ(g_dwExpectThread, GetCurrentThreadId());
}

LRESULT CALLBACK BaseProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Note(hwnd, msg, wParam, TAG_BASE);
  if (msg == WM_ASK) return 1000 + (LRESULT)wParam;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK Sub1Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Note(hwnd, msg, wParam, TAG_SUB1);
  LRESULT r = CallWindowProcW(g_pfnOld1, hwnd, msg, wParam, lParam);
  return msg == WM_ASK ? r + 1 : r;
}

LRESULT CALLBACK Sub2Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Note(hwnd, msg, wParam, TAG_SUB2);
  LRESULT r = CallWindowProcW(g_pfnOld2, hwnd, msg, wParam, lParam);
  return msg == WM_ASK ? r * 2 : r;
}

HWND MakeBase(void*) {
  ConfRegisterClass(TEXT("ConfSubBase"), BaseProc);
  HWND hwnd = CreateWindowExW(0, TEXT("ConfSubBase"), TEXT("base"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              ConfInstance(), nullptr);
  ConfSeqName(hwnd, 0);
  return hwnd;
}

bool SeqHas1(void*) { return ConfSeqCount() >= 1; }

}  // namespace

CONF_TEST(Subclass, ReplaceForwardChainAndRestore) {
  g_dwExpectThread = GetCurrentThreadId();
  HWND hwnd = MakeBase(nullptr);
  REQUIRE(hwnd != nullptr);
  CHECK(GetWindowLongPtrW(hwnd, GWLP_WNDPROC) == (LONG_PTR)BaseProc);
  g_pfnOld1 = (WNDPROC)SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)Sub1Proc);
  CHECK(g_pfnOld1 == BaseProc);
  CHECK(GetWindowLongPtrW(hwnd, GWLP_WNDPROC) == (LONG_PTR)Sub1Proc);
  g_pfnOld2 = (WNDPROC)SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)Sub2Proc);
  CHECK(g_pfnOld2 == Sub1Proc);
  CHECK_EQ(2 * (1000 + 5 + 1), SendMessageW(hwnd, WM_ASK, 5, 0));
  static const ConfMsg chain[] = {
      {0, WM_ASK, 5, TAG_SUB2, CONF_SENT},
      {0, WM_ASK, 5, TAG_SUB1, CONF_SENT},
      {0, WM_ASK, 5, TAG_BASE, CONF_SENT},
  };
  CHECK_SEQ(chain, "two subclasses over the base");
  // Restoring in reverse order gives each replaced procedure back.
  CHECK(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)g_pfnOld2) == (LONG_PTR)Sub2Proc);
  CHECK_EQ(1000 + 6 + 1, SendMessageW(hwnd, WM_ASK, 6, 0));
  CHECK(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)g_pfnOld1) == (LONG_PTR)Sub1Proc);
  CHECK_EQ(1000 + 7, SendMessageW(hwnd, WM_ASK, 7, 0));
  static const ConfMsg restored[] = {
      {0, WM_ASK, 6, TAG_SUB1, CONF_SENT},
      {0, WM_ASK, 6, TAG_BASE, CONF_SENT},
      {0, WM_ASK, 7, TAG_BASE, CONF_SENT},
  };
  CHECK_SEQ(restored, "after restoring");
  // Posted messages go through the replacement too.
  g_pfnOld1 = (WNDPROC)SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)Sub1Proc);
  PostMessageW(hwnd, WM_ASK, 8, 0);
  ConfPump();
  static const ConfMsg posted[] = {
      {0, WM_ASK, 8, TAG_SUB1, CONF_POSTED},
      {0, WM_ASK, 8, TAG_BASE, CONF_POSTED},
  };
  CHECK_SEQ(posted, "posted through the replacement");
  // The class keeps its procedure: a new window of the class starts with the base procedure.
  HWND hwnd2 = MakeBase(nullptr);
  CHECK(GetWindowLongPtrW(hwnd2, GWLP_WNDPROC) == (LONG_PTR)BaseProc);
  DestroyWindow(hwnd2);
  DestroyWindow(hwnd);
}

CONF_TEST(Subclass, FromAnotherThread) {
  ConfUiThread t;
  REQUIRE(ConfStartUiThread(&t, MakeBase, nullptr, nullptr));
  g_dwExpectThread = t.dwThreadId;
  // This thread replaces the procedure of a window that the other thread owns; the replacement
  // runs on the owner's thread.
  g_pfnOld1 = (WNDPROC)SetWindowLongPtrW(t.hwnd, GWLP_WNDPROC, (LONG_PTR)Sub1Proc);
  CHECK(g_pfnOld1 == BaseProc);
  CHECK_EQ(1000 + 3 + 1, SendMessageW(t.hwnd, WM_ASK, 3, 0));
  static const ConfMsg sent[] = {
      {0, WM_ASK, 3, TAG_SUB1, CONF_SENT},
      {0, WM_ASK, 3, TAG_BASE, CONF_SENT},
  };
  CHECK_SEQ(sent, "cross-thread send through the replacement");
  PostMessageW(t.hwnd, WM_ASK, 4, 0);
  CHECK(ConfPumpUntil([](void*) { return ConfSeqCount() >= 2; }, nullptr, 500));
  static const ConfMsg posted[] = {
      {0, WM_ASK, 4, TAG_SUB1, CONF_POSTED},
      {0, WM_ASK, 4, TAG_BASE, CONF_POSTED},
  };
  CHECK_SEQ(posted, "posted to the owner's queue, through the replacement");
  CHECK(SetWindowLongPtrW(t.hwnd, GWLP_WNDPROC, (LONG_PTR)g_pfnOld1) == (LONG_PTR)Sub1Proc);
  CHECK_EQ(1000 + 9, SendMessageW(t.hwnd, WM_ASK, 9, 0));
  CHECK(ConfPumpUntil(SeqHas1, nullptr, 10));
  static const ConfMsg back[] = {
      {0, WM_ASK, 9, TAG_BASE, CONF_SENT},
  };
  CHECK_SEQ(back, "restored from the other thread");
  CHECK(ConfStopUiThread(&t));
}
