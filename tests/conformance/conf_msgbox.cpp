// Message boxes and popup menus are modal windows with a message loop of their own: while one is
// open the thread's other windows still get their posted messages, the sends of other threads
// and their timers. A box ends by its buttons, Return / Escape, WM_CLOSE or EndDialog; a popup
// menu by Escape or WM_CANCELMODE.
#include "harness.h"
#include "conformance_res.h"

namespace {

const UINT WM_CONF_POSTED = WM_APP + 21;  // posted to the helper before the modal window opens
const UINT WM_CONF_SENT = WM_APP + 22;    // sent to the helper by another thread meanwhile
const UINT_PTR kTimerId = 5;
const WCHAR kBoxText[] = TEXT("Delete the bookmark?");
const WCHAR kBoxCaption[] = TEXT("Conformance box");

// How the helper ends the modal window once its timer has fired.
enum EndHow {
  END_CLICK,        // BM_CLICK on the button nId
  END_ESCAPE,       // WM_KEYDOWN VK_ESCAPE posted to the focus window
  END_RETURN,       // WM_KEYDOWN VK_RETURN posted to the focus window
  END_ESCAPE_THEN,  // Escape (which the box ignores), then BM_CLICK on nId, both posted
  END_CLOSE,        // WM_CLOSE posted to the box
  END_ENDDIALOG,    // EndDialog (box, nId)
  END_CANCELMODE,   // WM_CANCELMODE sent to the menu's owner
  END_DESTROY,      // DestroyWindow (box)
  END_ENDOWNER,     // EndDialog (the box's owner dialog, nId); a moment later OK on the box
};
const UINT_PTR kLaterTimerId = 6;

struct Run {
  HWND hwndHelper;        // a plain window of the modal window's thread (index 0)
  HWND hwndOwner;         // the owner given to MessageBoxW / TrackPopupMenuEx (index 1)
  const WCHAR* pszClass;  // class of the modal window: "#32770" or "#32768"
  const WCHAR* pszTitle;  // its title, or NULL
  HANDLE hPosted;         // set when the helper has its posted message: the other thread sends then
  HWND hwndModal;         // the modal window as the helper found it
  bool fModalVisible;     // it was visible then
  bool fOwnerDisabled;    // the owner was disabled then
  HWND hwndModalOwner;    // GetWindow (modal, GW_OWNER) then
  int nFocusId;           // control id of the focus window then (0: none in the modal window)
  EndHow how;             // how the helper ends it
  int nId;                // the button or result for END_CLICK, END_ESCAPE_THEN, END_ENDDIALOG
  LRESULT lSendResult;    // what the other thread's SendMessageW returned
  HMENU hMenu;            // the popup menu shown
  void (*pfnLook)(HWND);  // when given, looks at the modal window on the posted message
  HWND hwndDialog;        // END_ENDOWNER: the dialog that owns the box
  bool fBoxAfterOwnerEnded; // END_ENDOWNER: the box was still a visible window a moment later
};
Run g_run;

void EndModal() {
  HWND hwndModal = g_run.hwndModal;
  HWND hwndButton = GetDlgItem(hwndModal, g_run.nId);
  switch (g_run.how) {
    case END_CLICK: SendMessageW(hwndButton, BM_CLICK, 0, 0); break;
    case END_ESCAPE:
    case END_RETURN:
      PostMessageW(GetFocus() ? GetFocus() : hwndModal, WM_KEYDOWN, g_run.how == END_ESCAPE ? VK_ESCAPE : VK_RETURN,
                   1);
      break;
    case END_ESCAPE_THEN:
      PostMessageW(GetFocus() ? GetFocus() : hwndModal, WM_KEYDOWN, VK_ESCAPE, 1);
      PostMessageW(hwndButton, BM_CLICK, 0, 0);
      break;
    case END_CLOSE: PostMessageW(hwndModal, WM_CLOSE, 0, 0); break;
    case END_ENDDIALOG: CHECK(EndDialog(hwndModal, g_run.nId)); break;
    case END_CANCELMODE: SendMessageW(g_run.hwndOwner, WM_CANCELMODE, 0, 0); break;
    case END_DESTROY: CHECK(DestroyWindow(hwndModal)); break;
    case END_ENDOWNER:
      CHECK(EndDialog(g_run.hwndDialog, g_run.nId));
      SetTimer(g_run.hwndHelper, kLaterTimerId, 300, nullptr);
      break;
  }
}

// The helper: its posted message finds the modal window and lets the other thread send; the send
// starts a timer; the timer ends the modal window.
LRESULT CALLBACK HelperProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CONF_POSTED: {
      ConfSeqAdd(hwnd, msg, wParam, lParam);
      HWND h = FindWindowW(g_run.pszClass, g_run.pszTitle);
      g_run.hwndModal = h;
      g_run.fModalVisible = h && IsWindowVisible(h);
      g_run.fOwnerDisabled = g_run.hwndOwner && !IsWindowEnabled(g_run.hwndOwner);
      g_run.hwndModalOwner = h ? GetWindow(h, GW_OWNER) : nullptr;
      HWND hwndFocus = GetFocus();
      g_run.nFocusId = (h && hwndFocus && IsChild(h, hwndFocus)) ? GetDlgCtrlID(hwndFocus) : 0;
      if (h && g_run.pfnLook) g_run.pfnLook(h);
      EventModify(g_run.hPosted, EVENT_SET);
      return 0;
    }
    case WM_CONF_SENT:
      ConfSeqAdd(hwnd, msg, wParam, lParam);
      SetTimer(hwnd, kTimerId, 1, nullptr);
      return 99;
    case WM_TIMER:
      if (wParam == kLaterTimerId) {
        KillTimer(hwnd, kLaterTimerId);
        g_run.fBoxAfterOwnerEnded = IsWindow(g_run.hwndModal) && IsWindowVisible(g_run.hwndModal);
        if (IsWindow(g_run.hwndModal)) PostMessageW(GetDlgItem(g_run.hwndModal, IDOK), BM_CLICK, 0, 0);
        return 0;
      }
      if (wParam != kTimerId) return 0;
      KillTimer(hwnd, kTimerId);
      ConfSeqAdd(hwnd, msg, wParam, 0);
      if (g_run.hwndModal) EndModal();
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The owner records the popup menu's WM_INITMENUPOPUP (wParam 1 when it names the menu shown)
// and any WM_COMMAND.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITMENUPOPUP) ConfSeqAdd(hwnd, msg, (HMENU)wParam == g_run.hMenu ? 1 : 0, lParam);
  if (msg == WM_COMMAND) ConfSeqAdd(hwnd, msg, wParam, lParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The other thread: waits until the modal window is open, then sends to the helper.
DWORD WINAPI SenderMain(LPVOID) {
  if (WaitForSingleObject(g_run.hPosted, 20000) != WAIT_OBJECT_0) return 1;
  g_run.lSendResult = SendMessageW(g_run.hwndHelper, WM_CONF_SENT, 0, 0);
  return 0;
}

// What the other thread's SendMessageW returned, once that thread has stored it: the modal loop may
// end (on the timer the send started) before the sending thread has run again after its reply.
LRESULT SendResultOf(HANDLE hSender) {
  WaitForSingleObject(hSender, 20000);
  return g_run.lSendResult;
}

// Makes the helper and the owner, posts to the helper and starts the other thread.
bool Prepare(const WCHAR* pszClass, const WCHAR* pszTitle, EndHow how, int nId, bool fPost = true) {
  g_run = Run{};
  ConfSeqReset();
  g_run.pszClass = pszClass;
  g_run.pszTitle = pszTitle;
  g_run.how = how;
  g_run.nId = nId;
  ConfRegisterClass(TEXT("ConfModalHelper"), HelperProc);
  ConfRegisterClass(TEXT("ConfModalOwner"), OwnerProc);
  g_run.hwndHelper = CreateWindowExW(0, TEXT("ConfModalHelper"), TEXT("helper"), WS_POPUP, 0, 0, 10, 10, nullptr,
                                     nullptr, ConfInstance(), nullptr);
  g_run.hwndOwner = CreateWindowExW(0, TEXT("ConfModalOwner"), TEXT("owner"), WS_POPUP | WS_VISIBLE, 20, 20, 200,
                                    100, nullptr, nullptr, ConfInstance(), nullptr);
  g_run.hPosted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!g_run.hwndHelper || !g_run.hwndOwner || !g_run.hPosted) return false;
  ConfSeqName(g_run.hwndHelper, 0);
  ConfSeqName(g_run.hwndOwner, 1);
  SetForegroundWindow(g_run.hwndOwner);
  return !fPost || PostMessageW(g_run.hwndHelper, WM_CONF_POSTED, 0, 0) != FALSE;
}

void Finish(HANDLE hSender) {
  CHECK_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(hSender, 20000));
  CloseHandle(hSender);
  CloseHandle(g_run.hPosted);
  DestroyWindow(g_run.hwndHelper);
  DestroyWindow(g_run.hwndOwner);
}

// The helper's three messages, each handled inside the modal loop.
const ConfMsg kDuring[] = {
    {0, WM_CONF_POSTED, 0, 0, CONF_ANYKIND},
    {0, WM_CONF_SENT, 0, 0, CONF_SENT},
    {0, WM_TIMER, kTimerId, 0, CONF_ANYKIND},
};

struct ChildSeen {
  int nStatics;        // Static children showing the box's text
  int nButtons;        // Button children
};

BOOL CALLBACK CountChild(HWND hwnd, LPARAM lParam) {
  ChildSeen* seen = (ChildSeen*)lParam;
  WCHAR szClass[32], szText[64];
  GetClassNameW(hwnd, szClass, 32);
  GetWindowTextW(hwnd, szText, 64);
  if (ConfStrEq(szClass, TEXT("Static")) && ConfStrEq(szText, kBoxText)) seen->nStatics++;
  if (ConfStrEq(szClass, TEXT("Button"))) seen->nButtons++;
  return TRUE;
}

}  // namespace

// The box is a "#32770" window owned by its owner, which is disabled while it shows; the
// thread's other window gets a posted message, another thread's send and a timer meanwhile.
// Each way of answering gives its button's identifier.
CONF_TEST(MsgBox, LoopDispatchesTheThreadsMessagesAndTheAnswerEndsIt) {
  struct Case {
    UINT uType;
    EndHow how;
    int nId;         // button (or result) the helper uses
    int nFocusId;    // the button with the focus when the box opens
    int nWant;       // what MessageBoxW returns
    bool fWineEscape;  // Wine answers Escape with IDCANCEL although the box has no Cancel button
  };
  static const Case cases[] = {
      {MB_OKCANCEL | MB_ICONWARNING, END_CLICK, IDOK, IDOK, IDOK, false},
      {MB_OKCANCEL, END_ESCAPE, 0, IDOK, IDCANCEL, false},
      {MB_OKCANCEL | MB_DEFBUTTON2, END_RETURN, 0, IDCANCEL, IDCANCEL, false},
      {MB_YESNO | MB_ICONQUESTION, END_RETURN, 0, IDYES, IDYES, false},
      {MB_OK, END_ESCAPE, 0, IDOK, IDOK, true},               // a lone OK answers Escape too
      {MB_YESNO, END_ESCAPE_THEN, IDNO, IDYES, IDNO, true},   // no Cancel: Escape does nothing
      {MB_OKCANCEL, END_CLOSE, 0, IDOK, IDCANCEL, false},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, END_CLICK, IDNO, IDCANCEL, IDNO, false},
      {MB_OKCANCEL, END_ENDDIALOG, 1234, IDOK, 1234, false},
  };
  for (const Case& c : cases) {
    REQUIRE(Prepare(TEXT("#32770"), kBoxCaption, c.how, c.nId));
    HANDLE hSender = CreateThread(nullptr, 0, SenderMain, nullptr, 0, nullptr);
    REQUIRE(hSender != nullptr);
    int nAnswer = MessageBoxW(g_run.hwndOwner, kBoxText, kBoxCaption, c.uType);
    if (c.fWineEscape) {
      TODO_WINE("Escape in a box without a Cancel button gives IDCANCEL; documented: IDOK with OK alone, else no effect") {
        CHECK_EQ(c.nWant, nAnswer);
      }
    } else {
      CHECK_EQ(c.nWant, nAnswer);
    }
    CHECK_SEQ(kDuring, "inside the message box");
    CHECK_EQ(99, SendResultOf(hSender));
    CHECK(g_run.hwndModal != nullptr);
    CHECK(g_run.fModalVisible);
    CHECK(g_run.fOwnerDisabled);
    CHECK_EQ(g_run.hwndOwner, g_run.hwndModalOwner);
    CHECK_EQ(c.nFocusId, g_run.nFocusId);
    CHECK(!IsWindow(g_run.hwndModal));
    CHECK(IsWindowEnabled(g_run.hwndOwner));
    Finish(hSender);
  }
}

// The box holds its text as a Static control and one Button per answer with the documented
// identifiers and texts; its window text is the caption.
struct ControlsCase {
  UINT uType;
  int aIds[3];
  const WCHAR* apszTexts[3];
};
const ControlsCase* g_pControls;

static void LookAtControls(HWND hBox) {
  WCHAR szClass[32], szText[64];
  CHECK(GetClassNameW(hBox, szClass, 32) > 0);
  CHECK_STR(TEXT("#32770"), szClass);
  GetWindowTextW(hBox, szText, 64);
  CHECK_STR(kBoxCaption, szText);
  int nButtons = 0;
  for (int i = 0; i < 3; i++) {
    if (g_pControls->aIds[i] == 0) continue;
    nButtons++;
    HWND hwndButton = GetDlgItem(hBox, g_pControls->aIds[i]);
    REQUIRE(hwndButton != nullptr);
    GetClassNameW(hwndButton, szClass, 32);
    CHECK_STR(TEXT("Button"), szClass);
    GetWindowTextW(hwndButton, szText, 64);
    CHECK_STR(g_pControls->apszTexts[i], szText);
    CHECK(IsWindowVisible(hwndButton));
  }
  ChildSeen seen = {0, 0};
  EnumChildWindows(hBox, CountChild, (LPARAM)&seen);
  CHECK_EQ(1, seen.nStatics);
  CHECK_EQ(nButtons, seen.nButtons);
}

CONF_TEST(MsgBox, ControlsOfTheBox) {
  static const ControlsCase cases[] = {
      {MB_OK, {IDOK, 0, 0}, {TEXT("OK"), nullptr, nullptr}},
      {MB_OKCANCEL, {IDOK, IDCANCEL, 0}, {TEXT("OK"), TEXT("Cancel"), nullptr}},
      {MB_YESNO, {IDYES, IDNO, 0}, {TEXT("&Yes"), TEXT("&No"), nullptr}},
      {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, {TEXT("&Yes"), TEXT("&No"), TEXT("Cancel")}},
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL, 0}, {TEXT("&Retry"), TEXT("Cancel"), nullptr}},
      {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, {TEXT("&Abort"), TEXT("&Retry"), TEXT("&Ignore")}},
  };
  for (const ControlsCase& c : cases) {
    REQUIRE(Prepare(TEXT("#32770"), kBoxCaption, END_ENDDIALOG, 77));
    g_pControls = &c;
    g_run.pfnLook = LookAtControls;
    HANDLE hSender = CreateThread(nullptr, 0, SenderMain, nullptr, 0, nullptr);
    REQUIRE(hSender != nullptr);
    CHECK_EQ(77, MessageBoxW(g_run.hwndOwner, kBoxText, kBoxCaption, c.uType));
    CHECK(g_run.hwndModal != nullptr);
    Finish(hSender);
  }
}

// EndDialog called by another thread ends the box with its result.
static DWORD WINAPI EndBoxMain(LPVOID) {
  if (WaitForSingleObject(g_run.hPosted, 20000) != WAIT_OBJECT_0) return 1;
  return EndDialog(g_run.hwndModal, 4321) ? 0 : 2;
}

CONF_TEST(MsgBox, EndDialogFromAnotherThread) {
  REQUIRE(Prepare(TEXT("#32770"), kBoxCaption, END_CLICK, IDOK));
  g_run.hwndModal = nullptr;
  HANDLE hEnder = CreateThread(nullptr, 0, EndBoxMain, nullptr, 0, nullptr);
  REQUIRE(hEnder != nullptr);
  // The helper's timer never comes (nobody sends): the other thread's EndDialog ends the box.
  CHECK_EQ(4321, MessageBoxW(nullptr, kBoxText, kBoxCaption, MB_OK));
  DWORD dwCode = 99;
  CHECK_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(hEnder, 20000));
  GetExitCodeThread(hEnder, &dwCode);
  CHECK_EQ(0, dwCode);
  CloseHandle(hEnder);
  CloseHandle(g_run.hPosted);
  DestroyWindow(g_run.hwndHelper);
  DestroyWindow(g_run.hwndOwner);
}

// DestroyWindow on the box (by its own thread) ends MessageBoxW without an answer: 0.
CONF_TEST(MsgBox, DestroyedBoxGivesNoAnswer) {
  REQUIRE(Prepare(TEXT("#32770"), kBoxCaption, END_DESTROY, 0));
  HANDLE hSender = CreateThread(nullptr, 0, SenderMain, nullptr, 0, nullptr);
  REQUIRE(hSender != nullptr);
  CHECK_EQ(0, MessageBoxW(g_run.hwndOwner, kBoxText, kBoxCaption, MB_OKCANCEL));
  CHECK_SEQ(kDuring, "inside the message box");
  CHECK(g_run.hwndModal != nullptr);
  CHECK(!IsWindow(g_run.hwndModal));
  Finish(hSender);
}

// A box owned by a modal dialog that is ended while the box is open: EndDialog only marks the
// dialog, whose own loop ends it; the box's loop goes on and the box stays until it is answered.
// Then the dialog ends with its result.
INT_PTR g_nOwnerBoxAnswer;
const UINT WM_CONF_SHOWBOX = WM_APP + 23;

static INT_PTR CALLBACK BoxOwnerDlgProc(HWND hDlg, UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      g_run.hwndDialog = hDlg;
      PostMessageW(hDlg, WM_CONF_SHOWBOX, 0, 0);
      return TRUE;
    case WM_CONF_SHOWBOX:
      PostMessageW(g_run.hwndHelper, WM_CONF_POSTED, 0, 0);
      g_nOwnerBoxAnswer = MessageBoxW(hDlg, kBoxText, kBoxCaption, MB_OKCANCEL);
      return TRUE;
  }
  return FALSE;
}

CONF_TEST(MsgBox, EndDialogOnTheOwnerDialogLeavesTheBoxOpen) {
  REQUIRE(Prepare(TEXT("#32770"), kBoxCaption, END_ENDOWNER, 55, false));
  g_nOwnerBoxAnswer = -7;
  HANDLE hSender = CreateThread(nullptr, 0, SenderMain, nullptr, 0, nullptr);
  REQUIRE(hSender != nullptr);
  HRSRC hRes = FindResourceW(ConfInstance(), MAKEINTRESOURCEW(IDD_CONF_DIALOG), RT_DIALOG);
  HGLOBAL hTemplate = hRes ? LoadResource(ConfInstance(), hRes) : nullptr;
  REQUIRE(hTemplate != nullptr);
  INT_PTR r = DialogBoxIndirectParamW(ConfInstance(), (LPCDLGTEMPLATEW)hTemplate, g_run.hwndOwner, BoxOwnerDlgProc, 0);
  CHECK_EQ(55, r);
  CHECK_EQ(IDOK, g_nOwnerBoxAnswer);  // the helper's OK, a moment after the dialog was ended
  CHECK(g_run.fBoxAfterOwnerEnded);
  CHECK_SEQ(kDuring, "inside the message box");
  CHECK(!IsWindow(g_run.hwndModal));
  CHECK(!IsWindow(g_run.hwndDialog));
  Finish(hSender);
}

// A popup menu is a "#32768" window; the owner gets WM_INITMENUPOPUP for it; the thread's other
// window gets its posted message, another thread's send and its timer while it is open; Escape or
// WM_CANCELMODE to the owner ends it with no command.
CONF_TEST(PopupMenu, LoopDispatchesTheThreadsMessagesAndEscapeOrCancelModeEndsIt) {
  struct Case {
    EndHow how;
    UINT uFlags;
  };
  static const Case cases[] = {
      {END_ESCAPE, TPM_RETURNCMD},
      {END_CANCELMODE, TPM_RETURNCMD},
      {END_ESCAPE, 0},
  };
  for (const Case& c : cases) {
    REQUIRE(Prepare(TEXT("#32768"), nullptr, c.how, 0));
    g_run.hMenu = CreatePopupMenu();
    REQUIRE(g_run.hMenu != nullptr);
    AppendMenuW(g_run.hMenu, MF_STRING, 101, TEXT("&First"));
    AppendMenuW(g_run.hMenu, MF_STRING, 102, TEXT("&Second"));
    HANDLE hSender = CreateThread(nullptr, 0, SenderMain, nullptr, 0, nullptr);
    REQUIRE(hSender != nullptr);
    BOOL r = TrackPopupMenuEx(g_run.hMenu, c.uFlags, 60, 60, g_run.hwndOwner, nullptr);
    // Dismissed: no command; without TPM_RETURNCMD the call still succeeded.
    CHECK_EQ((c.uFlags & TPM_RETURNCMD) ? 0 : TRUE, r);
    ConfPump();
    static const ConfMsg expected[] = {
        {1, WM_INITMENUPOPUP, 1, 0, CONF_SENT},
        {0, WM_CONF_POSTED, 0, 0, CONF_ANYKIND},
        {0, WM_CONF_SENT, 0, 0, CONF_SENT},
        {0, WM_TIMER, kTimerId, 0, CONF_ANYKIND},
    };
    CHECK_SEQ(expected, "inside the popup menu");
    CHECK_EQ(99, SendResultOf(hSender));
    CHECK(g_run.hwndModal != nullptr);
    CHECK(g_run.fModalVisible);
    CHECK(!IsWindowVisible(g_run.hwndModal));
    DestroyMenu(g_run.hMenu);
    Finish(hSender);
  }
}
