// Modal dialogs and other threads: the dialog's own loop dispatches the thread's other messages,
// and another thread reads the dialog's controls and ends it, as the agent does with the dialogs
// of other programs.
#include "harness.h"
#include "conformance_res.h"

namespace {

const UINT WM_CONF_GO = WM_APP + 7;

struct ModalState {
  HWND hDlg;              // the running dialog
  HANDLE hOpen;           // set once WM_INITDIALOG ran
  HWND hwndHelper;        // a plain window of the dialog's thread
  int nHelperCalls;       // messages the helper window got
};
ModalState g_modal;

INT_PTR CALLBACK ModalDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      g_modal.hDlg = hDlg;
      if (g_modal.hOpen) EventModify(g_modal.hOpen, EVENT_SET);
      if (g_modal.hwndHelper) PostMessageW(g_modal.hwndHelper, WM_CONF_GO, 0, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(hDlg, LOWORD(wParam) == IDOK ? 31 : 32);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// The helper window ends the dialog when its posted message arrives: only the dialog's own loop
// can dispatch it.
LRESULT CALLBACK HelperProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CONF_GO) {
    g_modal.nHelperCalls++;
    SetDlgItemTextW(g_modal.hDlg, IDC_CONF_EDIT, TEXT("from the helper"));
    EndDialog(g_modal.hDlg, 77);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

INT_PTR RunModal(HWND hwndOwner) {
  HRSRC hRes = FindResourceW(ConfInstance(), MAKEINTRESOURCEW(IDD_CONF_DIALOG), RT_DIALOG);
  HGLOBAL hTemplate = hRes ? LoadResource(ConfInstance(), hRes) : nullptr;
  if (!hTemplate) return -2;
  return DialogBoxIndirectParamW(ConfInstance(), (LPCDLGTEMPLATEW)hTemplate, hwndOwner, ModalDlgProc, 0);
}

struct DialogThread {
  HANDLE hThread;
  INT_PTR result;
};

DWORD WINAPI DialogThreadMain(LPVOID p) {
  ((DialogThread*)p)->result = RunModal(nullptr);
  return 0;
}

}  // namespace

CONF_TEST(Modal, DialogLoopDispatchesTheThreadsOtherMessages) {
  g_modal = ModalState{};
  ConfRegisterClass(TEXT("ConfHelper"), HelperProc);
  g_modal.hwndHelper = CreateWindowExW(0, TEXT("ConfHelper"), TEXT("helper"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       ConfInstance(), nullptr);
  REQUIRE(g_modal.hwndHelper != nullptr);
  CHECK_EQ(77, RunModal(nullptr));
  CHECK_EQ(1, g_modal.nHelperCalls);
  DestroyWindow(g_modal.hwndHelper);
}

CONF_TEST(Modal, AnotherThreadReadsAndEndsTheDialog) {
  struct Case {
    int how;        // 0: SendMessageW WM_COMMAND IDOK; 1: BM_CLICK on Cancel; 2: EndDialog
    INT_PTR want;
  };
  static const Case cases[] = {{0, 31}, {1, 32}, {2, 99}};
  for (const Case& c : cases) {
    g_modal = ModalState{};
    g_modal.hOpen = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DialogThread t = {nullptr, -1};
    t.hThread = CreateThread(nullptr, 0, DialogThreadMain, &t, 0, nullptr);
    REQUIRE(t.hThread != nullptr);
    CHECK_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(g_modal.hOpen, 20000));
    HWND hDlg = g_modal.hDlg;
    REQUIRE(hDlg != nullptr);
    // Reading and writing the controls of a dialog that another thread runs.
    HWND hwndEdit = GetDlgItem(hDlg, IDC_CONF_EDIT);
    CHECK(SetWindowTextW(hwndEdit, TEXT("remote")));
    WCHAR buf[32];
    CHECK_EQ(6, GetWindowTextW(hwndEdit, buf, 32));
    CHECK_STR(TEXT("remote"), buf);
    CHECK_EQ(0, SendDlgItemMessageW(hDlg, IDC_CONF_COMBO, CB_ADDSTRING, 0, (LPARAM)TEXT("x")));
    CHECK_EQ(0, SendDlgItemMessageW(hDlg, IDC_CONF_COMBO, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)TEXT("x")));
    switch (c.how) {
      case 0: SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(hDlg, IDOK)); break;
      case 1: SendDlgItemMessageW(hDlg, IDCANCEL, BM_CLICK, 0, 0); break;
      case 2: CHECK(EndDialog(hDlg, 99)); break;
    }
    CHECK_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(t.hThread, 20000));
    CHECK_EQ(c.want, t.result);
    CHECK(!IsWindow(hDlg));
    CloseHandle(t.hThread);
    CloseHandle(g_modal.hOpen);
  }
}
