// Tests of dialogs from the test module's .rc templates: the controls with their ids, classes,
// texts and positions, WM_INITDIALOG and its focus rule, EndDialog's result through the modal
// loop, the keyboard, the caption OK button, DWLP_MSGRESULT / DWLP_USER, a dialog run by another
// thread and driven from this one, and damaged templates.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "device_fixture.h"

namespace {

const UINT WM_NEXT = WM_APP + 1;   // posted from WM_INITDIALOG: the dialog's loop runs
const int IDC_APPNAME = 1000, IDC_BOOKMARKNAME = 1002, IDC_MENUROOT = 1001;

HMODULE Module() { return DeviceResourceModule(u"uitest.exe"); }

enum Action {
  ACT_CLICK_YES,      // BM_CLICK on the default button
  ACT_KEY_ESCAPE,     // Escape posted to the focus window
  ACT_KEY_RETURN,     // Return posted to the focus window
  ACT_END_DIRECTLY,   // EndDialog with a value of its own
  ACT_CAPTION_OK,     // the user taps the OK button in the caption
  ACT_NONE,           // nothing: another thread drives the dialog
};

struct DlgRun {
  Action action;        // what happens once the loop runs
  bool fInitFocus;      // WM_INITDIALOG returns TRUE (the first tab stop gets the focus)
  HWND hwndOwner;       // owner of the dialog
  HWND hDlg;            // the dialog
  LPARAM lInit;         // what WM_INITDIALOG got
  int nFocusAfterInit;  // id of the focus once WM_INITDIALOG returned
  bool fOwnerDisabled;  // seen while the loop ran
  std::vector<UINT> commands;  // WM_COMMAND identifiers the procedure got
};
DlgRun* g_run;

INT_PTR CALLBACK TestDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  DlgRun* r = g_run;
  switch (msg) {
    case WM_INITDIALOG:
      r->hDlg = hDlg;
      r->lInit = lParam;
      SetWindowLongPtrW(hDlg, DWLP_USER, 0x5150);
      PostMessageW(hDlg, WM_NEXT, 0, 0);
      if (!r->fInitFocus) SetFocus(GetDlgItem(hDlg, IDC_BOOKMARKNAME));
      return r->fInitFocus;
    case WM_NEXT:
      r->nFocusAfterInit = GetDlgCtrlID(GetFocus());
      r->fOwnerDisabled = r->hwndOwner != nullptr && !IsWindowEnabled(r->hwndOwner);
      switch (r->action) {
        case ACT_CLICK_YES: SendDlgItemMessageW(hDlg, IDOK, BM_CLICK, 0, 0); break;
        case ACT_KEY_ESCAPE: PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0); break;
        case ACT_KEY_RETURN: PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0); break;
        case ACT_END_DIRECTLY: EndDialog(hDlg, 0x12345); break;
        case ACT_CAPTION_OK: DeviceTapCaptionOk(hDlg); break;
        case ACT_NONE: break;
      }
      return TRUE;
    case WM_APP + 2:  // answers through DWLP_MSGRESULT
      SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 77);
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) r->commands.push_back(LOWORD(wParam));
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EXPECT_EQ(GetWindowLongPtrW(hDlg, DWLP_USER), 0x5150);
        EndDialog(hDlg, LOWORD(wParam) == IDOK ? 100 : 200);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

INT_PTR RunTemplate(int id, DlgRun* r) {
  g_run = r;
  HRSRC hRes = FindResourceW(Module(), MAKEINTRESOURCEW(id), RT_DIALOG);
  EXPECT_NE(hRes, nullptr);
  if (hRes == nullptr) return -2;
  return DialogBoxIndirectParamW(Module(), static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(Module(), hRes))),
                                 r->hwndOwner, TestDlgProc, 0x77);
}

class DialogTest : public DeviceTest {};

TEST_F(DialogTest, ModalRunsEndWithTheirResult) {
  struct Case {
    Action action;
    bool fInitFocus;
    INT_PTR want;
    std::vector<UINT> commands;
  };
  const Case kCases[] = {
      {ACT_CLICK_YES, true, 100, {IDOK}},
      {ACT_KEY_ESCAPE, true, 200, {IDCANCEL}},
      {ACT_KEY_RETURN, false, 100, {IDOK}},   // Return is the default button
      {ACT_END_DIRECTLY, true, 0x12345, {}},
  };
  for (const Case& c : kCases) {
    HWND hwndOwner = SeqCreateWindow(1, WS_POPUP | WS_VISIBLE, nullptr);
    ASSERT_NE(hwndOwner, nullptr);
    DlgRun r{c.action, c.fInitFocus, hwndOwner, nullptr, 0, 0, false, {}};
    EXPECT_EQ(RunTemplate(113, &r), c.want) << c.action;
    EXPECT_EQ(r.lInit, 0x77);
    EXPECT_TRUE(r.fOwnerDisabled);
    EXPECT_TRUE(IsWindowEnabled(hwndOwner));
    EXPECT_FALSE(IsWindow(r.hDlg));
    EXPECT_EQ(r.commands, c.commands) << c.action;
    DestroyWindow(hwndOwner);
  }
}

// WM_INITDIALOG returning TRUE gives the focus to the first tab stop; FALSE keeps the focus the
// procedure set.
TEST_F(DialogTest, InitDialogFocusRule) {
  DlgRun r{ACT_END_DIRECTLY, true, nullptr, nullptr, 0, 0, false, {}};
  RunTemplate(113, &r);
  EXPECT_EQ(r.nFocusAfterInit, IDOK);
  DlgRun r2{ACT_END_DIRECTLY, false, nullptr, nullptr, 0, 0, false, {}};
  RunTemplate(113, &r2);
  EXPECT_EQ(r2.nFocusAfterInit, IDC_BOOKMARKNAME);
}

TEST_F(DialogTest, CaptionOkButtonSendsIdok) {
  DlgRun r{ACT_CAPTION_OK, true, nullptr, nullptr, 0, 0, false, {}};
  EXPECT_EQ(RunTemplate(103, &r), 100);
  EXPECT_EQ(r.commands, std::vector<UINT>{IDOK});
  // A dialog without the button has none to tap.
  HWND hDlg = CreateDialogParamW(Module(), MAKEINTRESOURCEW(113), nullptr, TestDlgProc, 0);
  ASSERT_NE(hDlg, nullptr);
  EXPECT_FALSE(DeviceTapCaptionOk(hDlg));
  DestroyWindow(hDlg);
}

// The controls of a modeless dialog: ids, classes, texts, styles, and positions converted from
// dialog units with the 8-point font (6 by 13 pixels per base unit).
TEST_F(DialogTest, ControlsFromTheTemplate) {
  DlgRun r{ACT_END_DIRECTLY, true, nullptr, nullptr, 0, 0, false, {}};
  g_run = &r;
  HWND hDlg = CreateDialogParamW(Module(), MAKEINTRESOURCEW(113), nullptr, TestDlgProc, 5);
  ASSERT_NE(hDlg, nullptr);
  WCHAR cls[32], text[64];
  GetClassNameW(hDlg, cls, 32);
  EXPECT_EQ(std::u16string(cls), u"#32770");
  GetWindowTextW(hDlg, text, 64);
  EXPECT_EQ(std::u16string(text), u"Do you want save bookmark ?");
  EXPECT_FALSE(IsWindowVisible(hDlg));  // modeless and without WS_VISIBLE: hidden
  struct Row {
    int id;
    const char16_t* cls;
    const char16_t* text;
    RECT du;   // x, y, cx, cy in dialog units
  };
  static const Row kRows[] = {
      {IDOK, u"Button", u"&Yes", {37, 84, 50, 14}},
      {IDCANCEL, u"Button", u"&No", {95, 84, 50, 14}},
      {IDC_APPNAME, u"Edit", u"", {17, 21, 152, 13}},
      {IDC_BOOKMARKNAME, u"Edit", u"", {84, 43, 85, 14}},
      {IDC_MENUROOT, u"Button", u"&Add to the root of menu", {33, 65, 119, 10}},
  };
  for (const Row& row : kRows) {
    HWND hwnd = GetDlgItem(hDlg, row.id);
    ASSERT_NE(hwnd, nullptr) << row.id;
    GetClassNameW(hwnd, cls, 32);
    EXPECT_EQ(std::u16string(cls), row.cls);
    GetWindowTextW(hwnd, text, 64);
    EXPECT_EQ(std::u16string(text), row.text);
    RECT rc;
    GetWindowRect(hwnd, &rc);
    MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&rc), 2);
    LONG x = row.du.left, y = row.du.top, cx = row.du.right, cy = row.du.bottom;
    EXPECT_EQ(rc.left, x * 6 / 4) << row.id;
    EXPECT_EQ(rc.top, y * 13 / 8) << row.id;
    EXPECT_EQ(rc.right, (x + cx) * 6 / 4) << row.id;
    EXPECT_EQ(rc.bottom, (y + cy) * 13 / 8) << row.id;
  }
  EXPECT_EQ(GetWindowLongW(GetDlgItem(hDlg, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_TRUE(GetWindowLongW(GetDlgItem(hDlg, IDC_APPNAME), GWL_STYLE) & ES_READONLY);
  EXPECT_EQ(SendMessageW(hDlg, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));

  // The item helpers.
  EXPECT_TRUE(SetDlgItemTextW(hDlg, IDC_BOOKMARKNAME, u"Inbox"));
  EXPECT_EQ(GetDlgItemTextW(hDlg, IDC_BOOKMARKNAME, text, 4), 3u);
  EXPECT_EQ(std::u16string(text), u"Inb");
  EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_MENUROOT), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_TRUE(CheckDlgButton(hDlg, IDC_MENUROOT, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_MENUROOT), static_cast<UINT>(BST_CHECKED));
  EXPECT_TRUE(SetDlgItemInt(hDlg, IDC_APPNAME, static_cast<UINT>(-42), TRUE));
  BOOL fOk = FALSE;
  EXPECT_EQ(static_cast<int>(GetDlgItemInt(hDlg, IDC_APPNAME, &fOk, TRUE)), -42);
  EXPECT_TRUE(fOk);
  EXPECT_EQ(GetDlgItemInt(hDlg, IDC_BOOKMARKNAME, &fOk, FALSE), 0u);
  EXPECT_FALSE(fOk);
  EXPECT_EQ(SendDlgItemMessageW(hDlg, 4321, WM_GETTEXTLENGTH, 0, 0), 0);  // no such item
  EXPECT_EQ(SendMessageW(hDlg, WM_APP + 2, 0, 0), 77);  // DWLP_MSGRESULT is the answer

  // Tab moves between the tab stops in template order, wrapping around.
  HWND first = GetNextDlgTabItem(hDlg, nullptr, FALSE);
  EXPECT_EQ(GetDlgCtrlID(first), IDOK);
  EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(hDlg, first, FALSE)), IDCANCEL);
  EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(hDlg, first, TRUE)), IDC_MENUROOT);
  // WM_NEXTDLGCTL moves the focus to a control given by its handle, or to the next (wParam 0) or
  // previous tab stop.
  struct NextCase {
    WPARAM wParam;
    LPARAM lParam;
    int want;
  };
  const NextCase kNext[] = {
      {reinterpret_cast<WPARAM>(GetDlgItem(hDlg, IDOK)), TRUE, IDOK},
      {0, FALSE, IDCANCEL},
      {1, FALSE, IDOK},
      {1, FALSE, IDC_MENUROOT},
  };
  for (const NextCase& c : kNext) {
    SendMessageW(hDlg, WM_NEXTDLGCTL, c.wParam, c.lParam);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.want);
  }
  DestroyWindow(hDlg);
}

TEST_F(DialogTest, CenteredDialogIsCenteredOnTheScreen) {
  DlgRun r{ACT_END_DIRECTLY, true, nullptr, nullptr, 0, 0, false, {}};
  g_run = &r;
  HWND hDlg = CreateDialogParamW(Module(), MAKEINTRESOURCEW(103), nullptr, TestDlgProc, 0);
  ASSERT_NE(hDlg, nullptr);
  EXPECT_TRUE(IsWindowVisible(hDlg));  // WS_VISIBLE in the template
  RECT rc;
  GetWindowRect(hDlg, &rc);
  EXPECT_NEAR(rc.left, 640 - rc.right, 1);
  EXPECT_EQ(SendDlgItemMessageW(hDlg, 1004, STM_GETICON, 0, 0),
            reinterpret_cast<LRESULT>(LoadIconW(Module(), MAKEINTRESOURCEW(114))));
  DestroyWindow(hDlg);
}

// The agent's situation: the dialog runs modally on another thread, which answers the messages
// this thread sends it while its loop waits.
INT_PTR g_foreignResult = 0;
DlgRun g_foreignRun{ACT_NONE, true, nullptr, nullptr, 0, 0, false, {}};

DWORD WINAPI ForeignDialogThread(LPVOID) {
  g_run = &g_foreignRun;
  g_foreignResult = DialogBoxParamW(Module(), MAKEINTRESOURCEW(113), nullptr, TestDlgProc, 9);
  return 0;
}

TEST_F(DialogTest, ModalLoopOfAnotherThreadAnswersSentMessages) {
  HANDLE hThread = CreateThread(nullptr, 0, ForeignDialogThread, nullptr, 0, nullptr);
  ASSERT_NE(hThread, nullptr);
  ASSERT_TRUE(DeviceSettle(10000));
  HWND hDlg = FindWindowW(u"#32770", u"Do you want save bookmark ?");
  ASSERT_NE(hDlg, nullptr);
  EXPECT_TRUE(IsWindowVisible(hDlg));  // a modal dialog is shown even without WS_VISIBLE
  EXPECT_TRUE(SetDlgItemTextW(hDlg, IDC_BOOKMARKNAME, u"Notes"));
  WCHAR text[16];
  EXPECT_EQ(GetDlgItemTextW(hDlg, IDC_BOOKMARKNAME, text, 16), 5u);
  EXPECT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDC_MENUROOT)));
  EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_MENUROOT), static_cast<UINT>(BST_CHECKED));
  EXPECT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDCANCEL)));
  ASSERT_EQ(WaitForSingleObject(hThread, 10000), WAIT_OBJECT_0);
  CloseHandle(hThread);
  EXPECT_EQ(g_foreignResult, 200);
  EXPECT_EQ(g_foreignRun.lInit, 9);
  EXPECT_FALSE(IsWindow(hDlg));
}

// Damaged templates are refused without a window and without reading past their resource.
TEST_F(DialogTest, DamagedTemplatesAreRefused) {
  HRSRC hRes = FindResourceW(Module(), MAKEINTRESOURCEW(113), RT_DIALOG);
  ASSERT_NE(hRes, nullptr);
  const BYTE* good = static_cast<const BYTE*>(LockResource(LoadResource(Module(), hRes)));
  DWORD cbGood = SizeofResource(Module(), hRes);
  struct Case {
    const char* what;
    size_t cb;        // bytes kept
    size_t at;        // byte changed (when below cb)
    BYTE value;
  };
  const Case kCases[] = {
      {"cut in the header", 10, 99999, 0},
      {"cut in the items", cbGood / 2, 99999, 0},
      {"unknown predefined class", cbGood, 0, 0},
      {"item count past the items", cbGood, 8, 30},
  };
  static std::vector<std::vector<BYTE>> keep;
  int n = 0;
  for (const Case& c : kCases) {
    std::vector<BYTE> tmpl(good, good + std::min<size_t>(c.cb, cbGood));
    if (c.at < tmpl.size()) tmpl[c.at] = c.value;
    if (std::string(c.what) == "unknown predefined class") {
      // The first item's class is 0xFFFF 0x0080 (Button): make it 0x0099.
      for (size_t i = 0; i + 3 < tmpl.size(); i += 2)
        if (tmpl[i] == 0xFF && tmpl[i + 1] == 0xFF && tmpl[i + 2] == 0x80 && tmpl[i + 3] == 0) {
          tmpl[i + 2] = 0x99;
          break;
        }
    }
    // Registered as a resource of its own, so the reader knows where the data ends.
    std::vector<BYTE> res(32, 0);
    res[4] = 32; res[8] = res[9] = res[12] = res[13] = 0xFF;
    auto dword = [&](DWORD d) { for (int i = 0; i < 4; ++i) res.push_back(static_cast<BYTE>(d >> (8 * i))); };
    auto word = [&](WORD w) { res.push_back(static_cast<BYTE>(w)); res.push_back(static_cast<BYTE>(w >> 8)); };
    dword(static_cast<DWORD>(tmpl.size())); dword(32);
    word(0xFFFF); word(5); word(0xFFFF); word(1);
    dword(0); word(0); word(0); dword(0); dword(0);
    res.insert(res.end(), tmpl.begin(), tmpl.end());
    keep.push_back(res);
    std::u16string name = u"baddlg" + std::u16string(1, static_cast<char16_t>(u'a' + n++)) + u".exe";
    ASSERT_TRUE(DeviceRegisterResources(name.c_str(), keep.back().data(), keep.back().size())) << c.what;
    DlgRun r{ACT_END_DIRECTLY, true, nullptr, nullptr, 0, 0, false, {}};
    g_run = &r;
    EXPECT_EQ(DialogBoxParamW(DeviceResourceModule(name.c_str()), MAKEINTRESOURCEW(1), nullptr, TestDlgProc, 0), -1)
        << c.what;
    EXPECT_EQ(r.hDlg, nullptr) << c.what;
  }
  EXPECT_EQ(FindWindowW(u"#32770", nullptr), nullptr);
}


// ---- A modal dialog whose program is ended while the dialog is open -----------------------------

// The program keeps the dialog's records in its own frame, as programs do with DialogBoxParamW.
// When the process is ended its thread leaves the modal loop and its frames are gone: the dialog
// procedure must not be called after that (it would write into a stack that is no longer its own).
std::atomic<bool> g_fModalFrameGone{false};  // the program's frame was left
std::atomic<int> g_nLateDialogCalls{0};      // dialog procedure calls after that

struct ModalFrameMark {
  ~ModalFrameMark() { g_fModalFrameGone = true; }
};

INT_PTR CALLBACK FrameDlgProc(HWND, UINT, WPARAM, LPARAM) {
  if (g_fModalFrameGone) ++g_nLateDialogCalls;
  return FALSE;
}

int WINAPI ModalFrameProgram(HINSTANCE, HINSTANCE, LPWSTR, int) {
  ModalFrameMark mark;
  HRSRC hRes = FindResourceW(Module(), MAKEINTRESOURCEW(113), RT_DIALOG);
  if (hRes == nullptr) return 1;
  return (int)DialogBoxIndirectParamW(Module(), static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(Module(), hRes))),
                                      nullptr, FrameDlgProc, 0);
}

const DeviceProgram kModalPrograms[] = {{u"\\Windows\\modalframe.exe", ModalFrameProgram}};

class DialogEndedProgramTest : public DeviceTest {
 protected:
  const DeviceProgram* Programs(int* pcPrograms) override {
    *pcPrograms = 1;
    return kModalPrograms;
  }
};

TEST_F(DialogEndedProgramTest, NoDialogProcedureCallAfterTheProgramsFrameIsGone) {
  g_fModalFrameGone = false;
  g_nLateDialogCalls = 0;
  DWORD dwProcessId = 0;
  HANDLE hProcess = DeviceRunProgram(u"\\Windows\\modalframe.exe", nullptr, &dwProcessId);
  ASSERT_NE(hProcess, nullptr);
  ASSERT_TRUE(DeviceSettle(10000));
  HWND hDlg = FindWindowW(u"#32770", u"Do you want save bookmark ?");
  ASSERT_NE(hDlg, nullptr);
  EXPECT_TRUE(TerminateProcess(hProcess, 3));
  ASSERT_EQ(WaitForSingleObject(hProcess, 10000), WAIT_OBJECT_0);
  CloseHandle(hProcess);
  EXPECT_TRUE(g_fModalFrameGone);
  EXPECT_FALSE(IsWindow(hDlg));
  EXPECT_EQ(g_nLateDialogCalls, 0);
}

}  // namespace
