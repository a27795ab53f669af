// Tests of message boxes: a modal "#32770" dialog with its controls, owned and disabling its owner,
// whose loop serves the thread's other windows; answered by the simulated user through the box
// (queued answers, taps, Return / Escape) or by EndDialog, WM_CLOSE, DestroyWindow; every box
// recorded. Also the cursor.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "device_fixture.h"

namespace {

const WCHAR kText[] = u"Delete '\"A\"' bookmark. Are you sure?";
const WCHAR kCaption[] = u"Brenvik Ostrel";
const UINT WM_HELPER_POSTED = WM_APP + 1;   // posted to the helper window while the box is open
const UINT WM_HELPER_SENT = WM_APP + 2;     // sent to it by the test thread
const UINT WM_HELPER_TRAY = WM_APP + 3;     // its tray icon's callback
const UINT_PTR kTimerId = 7;

DWORD WINAPI ProgramMain(LPVOID p) {
  std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(p));
  (*fn)();
  return 0;
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class MsgBoxTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    DeviceClearUiRecords();
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = u"PlainOwner";
    ASSERT_NE(RegisterClassW(&wc), 0);
  }
  void TearDown() override {
    if (m_hProgram != nullptr) {
      EXPECT_EQ(WaitForSingleObject(m_hProgram, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
      CloseHandle(m_hProgram);
    }
    DeviceTest::TearDown();
  }

  // The program thread: makes a visible owner window (and, with fHelper, a hidden recording
  // window, index 2, with the handler), shows the box owned by it, keeps the answer and ends.
  void ShowOnProgram(UINT uType, SeqHandler pfnHelper = nullptr) {
    m_nAnswer = -1;
    HANDLE hReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto fn = new std::function<void()>([this, uType, pfnHelper, hReady] {
      m_hwndOwner = CreateWindowExW(0, u"PlainOwner", u"owner", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                                    nullptr, nullptr, nullptr);
      if (pfnHelper != nullptr) {
        m_hwndHelper = SeqCreateWindow(2, WS_POPUP, nullptr);
        SeqSetHandler(2, pfnHelper);
      }
      SetEvent(hReady);
      m_nAnswer = MessageBoxW(m_hwndOwner, kText, kCaption, uType);
      m_fOwnerEnabledAfter = IsWindowEnabled(m_hwndOwner) != FALSE;
      if (m_hwndHelper != nullptr) DestroyWindow(m_hwndHelper);
      DestroyWindow(m_hwndOwner);
    });
    m_hProgram = CreateThread(nullptr, 0, ProgramMain, fn, 0, nullptr);
    ASSERT_NE(m_hProgram, nullptr);
    ASSERT_EQ(WaitForSingleObject(hReady, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(hReady);
  }
  bool ProgramRuns() { return WaitForSingleObject(m_hProgram, 0) == WAIT_TIMEOUT; }
  // Waits for the program thread; the box's answer.
  int ProgramAnswer() {
    EXPECT_EQ(WaitForSingleObject(m_hProgram, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(m_hProgram);
    m_hProgram = nullptr;
    return m_nAnswer;
  }

  HANDLE m_hProgram = nullptr;
  HWND m_hwndOwner = nullptr;
  HWND m_hwndHelper = nullptr;
  int m_nAnswer = -1;
  bool m_fOwnerEnabledAfter = false;
};

// What the helper window saw of the box when its posted message came (inside the box's loop).
struct Seen {
  bool fBoxOpen;         // a box with kText was open and visible
  bool fOwnerDisabled;   // its owner was disabled
  bool fTopmost;         // the box stays above the other windows
};
Seen s_seen;

bool LookAtTheBox(int, HWND, UINT msg, WPARAM, LPARAM, LRESULT* plResult) {
  if (msg != WM_HELPER_POSTED) return false;
  HWND hBox = DeviceFindMessageBox(u"Are you sure?");
  s_seen.fBoxOpen = hBox != nullptr && IsWindowVisible(hBox);
  HWND hwndOwner = GetWindow(hBox, GW_OWNER);
  s_seen.fOwnerDisabled = hwndOwner != nullptr && !IsWindowEnabled(hwndOwner);
  s_seen.fTopmost = (GetWindowLongW(hBox, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  *plResult = 0;
  return true;
}

// The queued answer is pressed on the box once it shows: a message posted before the box came is
// dispatched by the box's loop first, and sees the box open; an answer the box does not offer is
// Return, its default button.
TEST_F(MsgBoxTest, QueuedAnswerIsPressedOnTheBoxItShows) {
  struct Case {
    UINT uType;
    int queued;
    int want;
  };
  static const Case kCases[] = {
      {MB_OK | MB_ICONERROR | MB_SETFOREGROUND, IDOK, IDOK},
      {MB_OKCANCEL | MB_TOPMOST, IDCANCEL, IDCANCEL},
      {MB_YESNO | MB_ICONWARNING, IDYES, IDYES},
      {MB_YESNO | MB_ICONWARNING, IDNO, IDNO},
      {MB_YESNO | MB_DEFBUTTON2, IDOK, IDNO},             // not offered: the default button
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDABORT, IDCANCEL},
      {MB_OKCANCEL | MB_DEFBUTTON4, IDRETRY, IDOK},        // no fourth button: the first
      {MB_RETRYCANCEL, IDCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE, IDIGNORE, IDIGNORE},
  };
  HWND hwndOwner = SeqCreateWindow(1, WS_POPUP | WS_VISIBLE, nullptr);
  HWND hwndHelper = SeqCreateWindow(2, WS_POPUP, nullptr);
  SeqSetHandler(2, LookAtTheBox);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.uType);
    s_seen = Seen{false, false, false};
    DeviceQueueMessageBoxAnswer(c.queued);
    PostMessageW(hwndHelper, WM_HELPER_POSTED, 0, 0);
    EXPECT_EQ(MessageBoxW(hwndOwner, kText, kCaption, c.uType), c.want);
    EXPECT_TRUE(s_seen.fBoxOpen);
    EXPECT_TRUE(s_seen.fOwnerDisabled);
    EXPECT_EQ(s_seen.fTopmost, (c.uType & MB_TOPMOST) != 0);
    EXPECT_TRUE(IsWindowEnabled(hwndOwner));
    EXPECT_EQ(DeviceFindMessageBox(nullptr), nullptr);
  }
  std::vector<DeviceMessageBoxRecord> boxes = DeviceMessageBoxes();
  ASSERT_EQ(boxes.size(), std::size(kCases));
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].nAnswer, kCases[i].want);
    EXPECT_NE(boxes[i].hwndBox, nullptr);
    EXPECT_FALSE(IsWindow(boxes[i].hwndBox));
  }
  EXPECT_EQ(MessageBoxW(nullptr, u"x", u"y", 0x0F), 0);  // no such set of buttons: no box
  EXPECT_EQ(DeviceMessageBoxes().size(), std::size(kCases));
}

// A box with nothing queued stays open, its owner disabled and its record unanswered, until the
// user or the program ends it; each way gives its answer.
TEST_F(MsgBoxTest, UnansweredBoxStaysOpenUntilItIsAnswered) {
  enum Way { TAP_TEXT, TAP_BUTTON, KEY, END_DIALOG, CLOSE, DESTROY };
  struct Case {
    const char* pszWay;
    UINT uType;
    Way way;
    LPCWSTR pszButton;   // TAP_TEXT: the text tapped
    int n;               // TAP_BUTTON: the id; KEY: the key; END_DIALOG: the result
    bool fIgnored;       // the box stays open: then the user taps "No"
    int want;
  };
  static const Case kCases[] = {
      {"tap Yes", MB_YESNOCANCEL | MB_DEFBUTTON2, TAP_TEXT, u"Yes", 0, false, IDYES},
      {"tap cancel", MB_YESNOCANCEL | MB_DEFBUTTON2, TAP_TEXT, u"cancel", 0, false, IDCANCEL},
      {"tap Retry", MB_RETRYCANCEL, TAP_BUTTON, nullptr, IDRETRY, false, IDRETRY},
      {"Return", MB_YESNOCANCEL | MB_DEFBUTTON2, KEY, nullptr, VK_RETURN, false, IDNO},
      {"Escape", MB_YESNOCANCEL, KEY, nullptr, VK_ESCAPE, false, IDCANCEL},
      {"Escape, OK alone", MB_OK, KEY, nullptr, VK_ESCAPE, false, IDOK},
      {"Escape, no Cancel", MB_YESNO, KEY, nullptr, VK_ESCAPE, true, IDNO},
      {"WM_CLOSE", MB_OKCANCEL, CLOSE, nullptr, 0, false, IDCANCEL},
      {"WM_CLOSE, no Cancel", MB_YESNO | MB_ICONQUESTION, CLOSE, nullptr, 0, true, IDNO},
      {"EndDialog", MB_OKCANCEL, END_DIALOG, nullptr, 42, false, 42},
      {"DestroyWindow", MB_OKCANCEL, DESTROY, nullptr, 0, false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWay);
    DeviceClearUiRecords();
    ShowOnProgram(c.uType);
    HWND hBox = DeviceWaitMessageBox(u"Are you sure?", 10000);
    ASSERT_NE(hBox, nullptr);
    DeviceSettle(1000);
    EXPECT_TRUE(ProgramRuns());
    EXPECT_FALSE(IsWindowEnabled(m_hwndOwner));
    ASSERT_EQ(DeviceMessageBoxes().size(), 1u);
    EXPECT_EQ(DeviceMessageBoxes()[0].nAnswer, 0);
    EXPECT_EQ(DeviceMessageBoxes()[0].hwndBox, hBox);
    switch (c.way) {
      case TAP_TEXT: ASSERT_TRUE(DeviceAnswerMessageBox(hBox, c.pszButton)); break;
      case TAP_BUTTON: ASSERT_TRUE(DeviceTapButton(GetDlgItem(hBox, c.n))); break;
      case KEY: ASSERT_TRUE(DevicePressKey(c.n)); break;
      case END_DIALOG: ASSERT_TRUE(EndDialog(hBox, c.n)); break;
      case CLOSE: ASSERT_TRUE(PostMessageW(hBox, WM_CLOSE, 0, 0)); break;
      case DESTROY: ASSERT_TRUE(DestroyWindow(hBox)); break;
    }
    DeviceSettle(1000);
    if (c.fIgnored) {
      EXPECT_TRUE(ProgramRuns());
      EXPECT_TRUE(IsWindow(hBox));
      ASSERT_TRUE(DeviceAnswerMessageBox(hBox, u"&No"));
    }
    EXPECT_EQ(ProgramAnswer(), c.want);
    EXPECT_TRUE(m_fOwnerEnabledAfter);
    EXPECT_FALSE(IsWindow(hBox));
    EXPECT_EQ(DeviceMessageBoxes()[0].nAnswer, c.want);
    EXPECT_EQ(DeviceFindMessageBox(nullptr), nullptr);
  }
}

// The box is a dialog owned by its owner, in front with the default button focused; its text is
// a Static control and each answer a Button with its identifier; the screen shows it.
TEST_F(MsgBoxTest, BoxIsADialogWithItsControlsOnTheScreen) {
  ShowOnProgram(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
  HWND hBox = DeviceWaitMessageBox(nullptr, 10000);
  ASSERT_NE(hBox, nullptr);
  EXPECT_EQ(DeviceFindMessageBox(u"bookmark"), hBox);
  EXPECT_EQ(DeviceFindMessageBox(u"no such text"), nullptr);
  DeviceWindowInfo info{};
  ASSERT_TRUE(DeviceGetWindowInfo(hBox, &info));
  EXPECT_EQ(std::u16string(info.szClass), u"#32770");
  EXPECT_EQ(std::u16string(info.szText), kCaption);
  EXPECT_EQ(info.hwndOwner, m_hwndOwner);
  EXPECT_TRUE(info.dwStyle & WS_VISIBLE);
  EXPECT_EQ(GetForegroundWindow(), hBox);
  EXPECT_EQ(DeviceGetFocusWindow(), GetDlgItem(hBox, IDNO));
  // Its children as the window list gives them, after it.
  struct Child {
    std::u16string cls, text;
    int nId;
  };
  static const Child kChildren[] = {
      {u"Static", u"", 20},               // the icon
      {u"Static", kText, 0xFFFF},         // the text
      {u"Button", u"&Yes", IDYES},
      {u"Button", u"&No", IDNO},
  };
  HWND ahwnd[256];
  int n = DeviceListWindows(ahwnd, 256);
  int iBox = -1;
  for (int i = 0; i < n && i < 256; ++i)
    if (ahwnd[i] == hBox) iBox = i;
  ASSERT_GE(iBox, 0);
  for (size_t k = 0; k < std::size(kChildren); ++k) {
    ASSERT_LT(iBox + 1 + static_cast<int>(k), n);
    DeviceWindowInfo ci{};
    ASSERT_TRUE(DeviceGetWindowInfo(ahwnd[iBox + 1 + k], &ci));
    EXPECT_EQ(ci.hwndParent, hBox);
    EXPECT_EQ(std::u16string(ci.szClass), kChildren[k].cls) << k;
    EXPECT_EQ(std::u16string(ci.szText), kChildren[k].text) << k;
    EXPECT_EQ(ci.nId, kChildren[k].nId) << k;
    EXPECT_TRUE(ci.dwStyle & WS_VISIBLE) << k;
  }
  std::string screen = DeviceScreenText();
  for (const char* psz : {"#32770 \"Brenvik Ostrel\"", "Static \"Delete '\"A\"' bookmark. Are you sure?\" id=65535",
                          "Button \"&Yes\" id=6", "Button \"&No\" id=7", "shows icon", "PlainOwner \"owner\""})
    EXPECT_NE(screen.find(psz), std::string::npos) << psz << "\n" << screen;
  EXPECT_NE(screen.find("\"owner\" (10,10 200x100) disabled"), std::string::npos) << screen;
  ASSERT_TRUE(DeviceAnswerMessageBox(hBox, u"Yes"));
  EXPECT_EQ(ProgramAnswer(), IDYES);
}

// Handles the helper's messages inside the box's loop: the posted one starts a timer, the sent
// one is answered, the timer stops itself.
bool HelperHandler(int, HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT* plResult) {
  *plResult = 0;
  switch (msg) {
    case WM_HELPER_POSTED: SetTimer(hwnd, kTimerId, 100, nullptr); return true;
    case WM_HELPER_SENT: *plResult = 55; return true;
    case WM_TIMER: KillTimer(hwnd, wParam); return true;
  }
  return false;
}

// While the box is open its loop dispatches the thread's other messages: a posted one, a send
// from another thread, a timer, and the tray icon's callback of a tap on the tray.
TEST_F(MsgBoxTest, LoopServesTheThreadsOtherWindows) {
  ShowOnProgram(MB_OKCANCEL, HelperHandler);
  HWND hBox = DeviceWaitMessageBox(nullptr, 10000);
  ASSERT_NE(hBox, nullptr);
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = m_hwndHelper;
  nid.uID = 9;
  nid.uFlags = NIF_MESSAGE;
  nid.uCallbackMessage = WM_HELPER_TRAY;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &nid));
  SeqTake();
  ASSERT_TRUE(PostMessageW(m_hwndHelper, WM_HELPER_POSTED, 0, 0));
  DeviceSettle(2000);
  EXPECT_EQ(SendMessageW(m_hwndHelper, WM_HELPER_SENT, 3, 4), 55);
  Sleep(500);  // the timer comes
  ASSERT_TRUE(DeviceTapTrayIcon(9));
  static const SeqEntry kExpected[] = {
      {2, WM_HELPER_POSTED, 0, 0, SEQ_POSTED, 0},
      {2, WM_HELPER_SENT, 3, 4, SEQ_SENT, 0},
      {2, WM_TIMER, kTimerId, 0, SEQ_POSTED, 0},
      {2, WM_HELPER_TRAY, 9, WM_LBUTTONDOWN, SEQ_POSTED, 0},
      {2, WM_HELPER_TRAY, 9, WM_LBUTTONUP, SEQ_POSTED, 0},
  };
  SEQ_CHECK(kExpected);
  EXPECT_TRUE(ProgramRuns());
  EXPECT_TRUE(IsWindowVisible(hBox));
  Shell_NotifyIconW(NIM_DELETE, &nid);
  ASSERT_TRUE(DeviceAnswerMessageBox(hBox, u"OK"));
  EXPECT_EQ(ProgramAnswer(), IDOK);
}

TEST_F(MsgBoxTest, EveryBoxIsRecordedAsShown) {
  HWND hwnd = SeqCreateWindow(1, WS_POPUP, nullptr);
  DeviceQueueMessageBoxAnswer(IDNO);
  DeviceQueueMessageBoxAnswer(IDOK);
  EXPECT_EQ(MessageBoxW(nullptr, kText, kCaption, MB_SETFOREGROUND | MB_ICONWARNING | MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxW(hwnd, u"second", nullptr, MB_OK), IDOK);
  std::vector<DeviceMessageBoxRecord> boxes = DeviceMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].hwndOwner, nullptr);
  EXPECT_EQ(boxes[0].text, kText);
  EXPECT_EQ(boxes[0].caption, kCaption);
  EXPECT_EQ(boxes[0].uType, MB_SETFOREGROUND | MB_ICONWARNING | MB_YESNO);
  EXPECT_EQ(boxes[0].nAnswer, IDNO);
  EXPECT_EQ(boxes[1].hwndOwner, hwnd);
  EXPECT_EQ(boxes[1].caption, u"Error");  // the caption of a box given none
  DeviceClearUiRecords();
  EXPECT_TRUE(DeviceMessageBoxes().empty());
}

// A box shown by another thread takes the answer queued here.
TEST_F(MsgBoxTest, BoxOfAnotherThread) {
  static int s_answer = 0;
  DeviceQueueMessageBoxAnswer(IDCANCEL);
  HANDLE h = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
    s_answer = MessageBoxW(nullptr, u"worker", u"Brenvik Ostrel", MB_OKCANCEL);
    return 0;
  }, nullptr, 0, nullptr);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
  CloseHandle(h);
  EXPECT_EQ(s_answer, IDCANCEL);
}

TEST_F(MsgBoxTest, CursorKeepsTheCurrentAndReturnsThePrevious) {
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  EXPECT_EQ(GetCursor(), arrow);
  EXPECT_EQ(SetCursor(wait), arrow);
  EXPECT_EQ(GetCursor(), wait);
  EXPECT_EQ(SetCursor(nullptr), wait);  // hidden
  EXPECT_EQ(GetCursor(), nullptr);
  EXPECT_EQ(SetCursor(arrow), nullptr);
}

}  // namespace
