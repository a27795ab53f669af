// Dialogs from a resource template: controls with their identifiers, classes and texts,
// WM_INITDIALOG, EndDialog's result, IDOK / IDCANCEL from the keyboard and the owner disabled while
// the dialog runs.
#include "harness.h"
#include "conformance_res.h"

namespace {

const UINT WM_CONF_NEXT = WM_APP + 1;  // posted from WM_INITDIALOG: the dialog loop runs

enum Action {
  ACT_CLICK_OK,       // BM_CLICK on the OK button
  ACT_KEY_ESCAPE,     // Escape posted to the focus window
  ACT_KEY_RETURN,     // Return posted to the focus window
  ACT_END_DIRECTLY,   // EndDialog with a large value, from the posted message
  ACT_FOCUS,          // WM_INITDIALOG answers TRUE; then Tab moves the focus; then EndDialog
};

struct Run {
  Action action;
  LPARAM lInit;          // what WM_INITDIALOG got
  HWND hwndDlg;
  HWND hwndOwner;
  bool fOwnerDisabled;   // seen while the dialog ran
  int nInit;
  bool fControlsOk;      // the checks in WM_INITDIALOG ran
  int idInitFocus;       // control identifier of WM_INITDIALOG's wParam
  int idFocusAfterInit;  // control with the focus once the dialog runs (ACT_FOCUS)
  int idFocusAfterTab;   // and after the Tab key
};
Run* g_pRun;

bool ClassIs(HWND hwnd, const WCHAR* pszClass) {
  WCHAR buf[64] = {};
  GetClassNameW(hwnd, buf, 64);
  // Class names compare without regard to case.
  size_t i = 0;
  for (; buf[i] && pszClass[i]; i++) {
    WCHAR a = buf[i], b = pszClass[i];
    if (a >= 'a' && a <= 'z') a = (WCHAR)(a - 32);
    if (b >= 'a' && b <= 'z') b = (WCHAR)(b - 32);
    if (a != b) return false;
  }
  return buf[i] == pszClass[i];
}

void CheckControls(HWND hDlg) {
  struct Row {
    int id;
    const WCHAR* pszClass;
    const WCHAR* pszText;
  };
  static const Row rows[] = {
      {IDC_CONF_LABEL, TEXT("Static"), TEXT("&Name:")},
      {IDC_CONF_EDIT, TEXT("Edit"), TEXT("")},
      {IDC_CONF_COMBO, TEXT("ComboBox"), TEXT("")},
      {IDC_CONF_LIST, TEXT("SysListView32"), nullptr},
      {IDC_CONF_CHECK, TEXT("Button"), TEXT("&Keep")},
      {IDOK, TEXT("Button"), TEXT("OK")},
      {IDCANCEL, TEXT("Button"), TEXT("Cancel")},
  };
  WCHAR buf[64];
  for (const Row& r : rows) {
    HWND hwnd = GetDlgItem(hDlg, r.id);
    if (!CHECK(hwnd != nullptr)) continue;
    CHECK_EQ(r.id, GetDlgCtrlID(hwnd));
    CHECK(GetParent(hwnd) == hDlg);
    CHECK(ClassIs(hwnd, r.pszClass));
    if (r.pszText) {
      GetWindowTextW(hwnd, buf, 64);
      CHECK_STR(r.pszText, buf);
    }
  }
  // The controls are the dialog's children in template order.
  static const int order[] = {IDC_CONF_LABEL, IDC_CONF_EDIT, IDC_CONF_COMBO, IDC_CONF_LIST, IDC_CONF_CHECK, IDOK, IDCANCEL};
  HWND h = GetWindow(hDlg, GW_CHILD);
  for (int id : order) {
    if (!CHECK(h != nullptr)) break;
    CHECK_EQ(id, GetDlgCtrlID(h));
    h = GetWindow(h, GW_HWNDNEXT);
  }
  GetWindowTextW(hDlg, buf, 64);
  CHECK_STR(TEXT("Name the bookmark"), buf);
  CHECK(ClassIs(hDlg, TEXT("#32770")));
  CHECK_EQ((LRESULT)(BS_DEFPUSHBUTTON), GetWindowLongW(GetDlgItem(hDlg, IDOK), GWL_STYLE) & 0x0F);
  // Texts through the dialog helpers.
  CHECK(SetDlgItemTextW(hDlg, IDC_CONF_EDIT, TEXT("Inbox")));
  CHECK_EQ(5u, GetDlgItemTextW(hDlg, IDC_CONF_EDIT, buf, 64));
  CHECK_STR(TEXT("Inbox"), buf);
  CHECK_EQ(0, SendDlgItemMessageW(hDlg, IDC_CONF_COMBO, CB_ADDSTRING, 0, (LPARAM)TEXT("first")));
  CHECK_EQ(1, SendDlgItemMessageW(hDlg, IDC_CONF_COMBO, CB_GETCOUNT, 0, 0));
}

INT_PTR CALLBACK ConfDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  Run* r = g_pRun;
  switch (msg) {
    case WM_INITDIALOG:
      ConfSeqName(hDlg, 0);
      ConfSeqAdd(hDlg, msg, 0, lParam);
      r->hwndDlg = hDlg;
      r->lInit = lParam;
      r->nInit++;
      CheckControls(hDlg);
      r->fControlsOk = true;
      r->idInitFocus = GetDlgCtrlID((HWND)wParam);
      PostMessageW(hDlg, WM_CONF_NEXT, 0, 0);
      if (r->action == ACT_FOCUS) return TRUE;  // the system gives the focus to wParam
      SetFocus(GetDlgItem(hDlg, IDC_CONF_EDIT));
      return FALSE;  // the focus is set here
    case WM_CONF_NEXT:
      if (r->action == ACT_FOCUS) {
        if (wParam == 0) {
          r->idFocusAfterInit = GetDlgCtrlID(GetFocus());
          PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0x000F0001);
          PostMessageW(GetFocus(), WM_KEYUP, VK_TAB, (LPARAM)0xC00F0001);
          PostMessageW(hDlg, WM_CONF_NEXT, 1, 0);
        } else {
          r->idFocusAfterTab = GetDlgCtrlID(GetFocus());
          EndDialog(hDlg, 5);
        }
        return TRUE;
      }
      ConfSeqAdd(hDlg, msg, 0, 0);
      r->fOwnerDisabled = r->hwndOwner && !IsWindowEnabled(r->hwndOwner);
      switch (r->action) {
        case ACT_CLICK_OK: SendDlgItemMessageW(hDlg, IDOK, BM_CLICK, 0, 0); break;
        case ACT_KEY_ESCAPE:
          PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
          PostMessageW(GetFocus(), WM_KEYUP, VK_ESCAPE, (LPARAM)0xC0010001);
          break;
        case ACT_KEY_RETURN:
          PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0x001C0001);
          PostMessageW(GetFocus(), WM_KEYUP, VK_RETURN, (LPARAM)0xC01C0001);
          break;
        case ACT_END_DIRECTLY: EndDialog(hDlg, 0x12345); break;
        case ACT_FOCUS: break;
      }
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        ConfSeqAdd(hDlg, msg, LOWORD(wParam), 0);
        EndDialog(hDlg, LOWORD(wParam) == IDOK ? 100 : 200);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

INT_PTR RunDialog(Run* r) {
  g_pRun = r;
  HRSRC hRes = FindResourceW(ConfInstance(), MAKEINTRESOURCEW(IDD_CONF_DIALOG), RT_DIALOG);
  if (!CHECK(hRes != nullptr)) return -2;
  HGLOBAL hTemplate = LoadResource(ConfInstance(), hRes);
  if (!CHECK(hTemplate != nullptr)) return -2;
  return DialogBoxIndirectParamW(ConfInstance(), (LPCDLGTEMPLATEW)hTemplate, r->hwndOwner, ConfDlgProc,
                                 (LPARAM)0x5150);
}

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

CONF_TEST(Dialog, TemplateControlsAndEndDialog) {
  struct Case {
    Action action;
    INT_PTR want;       // DialogBoxIndirectParamW's result
    UINT command;       // the WM_COMMAND the dialog procedure got (0: none)
  };
  static const Case cases[] = {
      {ACT_CLICK_OK, 100, IDOK},
      {ACT_KEY_ESCAPE, 200, IDCANCEL},  // Escape is IDCANCEL
      {ACT_KEY_RETURN, 100, IDOK},      // Return is the default button, IDOK
      {ACT_END_DIRECTLY, 0x12345, 0},
  };
  ConfRegisterClass(TEXT("ConfOwner"), OwnerProc);
  for (const Case& c : cases) {
    HWND hwndOwner = CreateWindowExW(0, TEXT("ConfOwner"), TEXT("owner"), WS_POPUP | WS_VISIBLE, 0, 0, 200, 200,
                                     nullptr, nullptr, ConfInstance(), nullptr);
    REQUIRE(hwndOwner != nullptr);
    ConfSeqClear();
    Run r = {};
    r.action = c.action;
    r.hwndOwner = hwndOwner;
    CHECK_EQ(c.want, RunDialog(&r));
    CHECK_EQ(1, r.nInit);
    CHECK_EQ(0x5150, r.lInit);
    CHECK(r.fControlsOk);
    CHECK(r.fOwnerDisabled);              // the owner is disabled while the dialog runs
    CHECK(IsWindowEnabled(hwndOwner));    // and enabled again afterwards
    CHECK(!IsWindow(r.hwndDlg));          // the dialog is gone when the call returns
    if (c.command) {
      const ConfMsg expected[] = {
          {0, WM_INITDIALOG, 0, 0x5150, CONF_SENT},
          {0, WM_CONF_NEXT, 0, 0, CONF_ANYKIND},  // the dialog's own loop dispatches it
          {0, WM_COMMAND, c.command, 0, CONF_ANYKIND},
      };
      CHECK_SEQ(expected, "dialog run");
    } else {
      const ConfMsg expected[] = {
          {0, WM_INITDIALOG, 0, 0x5150, CONF_SENT},
          {0, WM_CONF_NEXT, 0, 0, CONF_ANYKIND},  // the dialog's own loop dispatches it
      };
      CHECK_SEQ(expected, "dialog run");
    }
    DestroyWindow(hwndOwner);
  }
}

CONF_TEST(Dialog, MissingTemplate) {
  CHECK(FindResourceW(ConfInstance(), MAKEINTRESOURCEW(777), RT_DIALOG) == nullptr);
  CHECK_EQ((DWORD)ERROR_RESOURCE_NAME_NOT_FOUND, GetLastError());
  CHECK(FindResourceW(ConfInstance(), MAKEINTRESOURCEW(IDD_CONF_DIALOG), RT_MENU) == nullptr);
  CHECK(FindResourceW(ConfInstance(), MAKEINTRESOURCEW(IDM_CONF_MENU), RT_MENU) != nullptr);
}

CONF_TEST(Dialog, InitialFocusAndTab) {
  ConfRegisterClass(TEXT("ConfOwner"), OwnerProc);
  HWND hwndOwner = CreateWindowExW(0, TEXT("ConfOwner"), TEXT("owner"), WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                                   nullptr, ConfInstance(), nullptr);
  REQUIRE(hwndOwner != nullptr);
  Run r = {};
  r.action = ACT_FOCUS;
  r.hwndOwner = hwndOwner;
  CHECK_EQ(5, RunDialog(&r));
  // WM_INITDIALOG names the first control with WS_TABSTOP (the label has none); answering TRUE
  // gives it the focus, and Tab moves on to the next such control.
  CHECK_EQ(IDC_CONF_EDIT, r.idInitFocus);
  CHECK_EQ(IDC_CONF_EDIT, r.idFocusAfterInit);
  CHECK_EQ(IDC_CONF_COMBO, r.idFocusAfterTab);
  DestroyWindow(hwndOwner);
}
