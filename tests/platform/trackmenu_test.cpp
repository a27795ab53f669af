// Tests of TrackPopupMenuEx: the menu is a "#32768" window with a loop that serves the thread's
// other windows; the simulated user chooses by a text path (queued, or in the open menu) tapping
// through the menu's windows, taps items, presses Escape or taps elsewhere; a menu with nothing
// chosen stays open; submenus get WM_INITMENUPOPUP; every menu is recorded. The menu is the tray
// menu loaded from the test module with items inserted before its last command.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "device_fixture.h"

namespace {

const UINT IDM_ABOUT = 40006, IDM_SAVE = 40010, IDM_EXIT = 40014;
const UINT kFlags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_BOTTOMALIGN | TPM_RIGHTALIGN;
const UINT WM_HELPER_POSTED = WM_APP + 1;
const UINT WM_HELPER_SENT = WM_APP + 2;
const UINT_PTR kTimerId = 7;

DWORD WINAPI ProgramMain(LPVOID p) {
  std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(p));
  (*fn)();
  return 0;
}

// The popup menu windows on the screen.
int MenuWindows() {
  HWND ahwnd[256];
  int n = DeviceListWindows(ahwnd, 256), c = 0;
  for (int i = 0; i < n && i < 256; ++i) {
    DeviceWindowInfo info{};
    if (DeviceGetWindowInfo(ahwnd[i], &info) && std::u16string(info.szClass) == u"#32768" &&
        (info.dwStyle & WS_VISIBLE))
      ++c;
  }
  return c;
}

// The frontmost menu window (the deepest open level).
HWND TopMenuWindow() {
  for (HWND h = GetWindow(nullptr, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
    WCHAR szClass[16];
    if (GetClassNameW(h, szClass, 16) > 0 && std::u16string(szClass) == u"#32768") return h;
  }
  return nullptr;
}

class TrackMenuTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    DeviceClearUiRecords();
    m_hwnd = SeqCreateWindow(1, WS_POPUP, nullptr);
    ASSERT_NE(m_hwnd, nullptr);
    m_menu = LoadMenuW(DeviceResourceModule(u"uitest.exe"), MAKEINTRESOURCEW(112));
    ASSERT_NE(m_menu, nullptr);
    m_popup = GetSubMenu(m_menu, 0);
    // The agent's layout: a root bookmark A, then "&More BookMarks..." with &Notes { B, C },
    // all before "E&xit".
    m_more = CreatePopupMenu();
    m_notes = CreatePopupMenu();
    AppendMenuW(m_notes, MF_STRING, 2, u"B");
    AppendMenuW(m_notes, MF_STRING | MF_GRAYED, 3, u"C");
    AppendMenuW(m_more, MF_POPUP, reinterpret_cast<UINT_PTR>(m_notes), u"&Notes");
    InsertMenuW(m_popup, IDM_EXIT, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
    InsertMenuW(m_popup, IDM_EXIT, MF_BYCOMMAND | MF_STRING, 1, u"A");
    InsertMenuW(m_popup, IDM_EXIT, MF_BYCOMMAND | MF_POPUP, reinterpret_cast<UINT_PTR>(m_more), u"&More BookMarks...");
    InsertMenuW(m_popup, IDM_EXIT, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
  }
  void TearDown() override {
    if (m_hProgram != nullptr) {
      EXPECT_EQ(WaitForSingleObject(m_hProgram, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
      CloseHandle(m_hProgram);
    }
    DestroyMenu(m_menu);
    DeviceTest::TearDown();
  }
  UINT Track(UINT uFlags = kFlags) { return static_cast<UINT>(TrackPopupMenuEx(m_popup, uFlags, 560, 212, m_hwnd, nullptr)); }

  // The program thread: a visible owner (index 3) and, with a handler, a hidden helper (index 4)
  // of the same thread; shows the menu, keeps the result and ends.
  void TrackOnProgram(SeqHandler pfnHelper = nullptr) {
    m_nResult = 0xBAD;
    HANDLE hReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto fn = new std::function<void()>([this, pfnHelper, hReady] {
      m_hwndOwner = SeqCreateWindow(3, WS_POPUP | WS_VISIBLE, nullptr);
      if (pfnHelper != nullptr) {
        m_hwndHelper = SeqCreateWindow(4, WS_POPUP, nullptr);
        SeqSetHandler(4, pfnHelper);
      }
      SetEvent(hReady);
      m_nResult = static_cast<UINT>(TrackPopupMenuEx(m_popup, kFlags, 300, 200, m_hwndOwner, nullptr));
      if (m_hwndHelper != nullptr) DestroyWindow(m_hwndHelper);
      if (IsWindow(m_hwndOwner)) DestroyWindow(m_hwndOwner);
    });
    m_hProgram = CreateThread(nullptr, 0, ProgramMain, fn, 0, nullptr);
    ASSERT_NE(m_hProgram, nullptr);
    ASSERT_EQ(WaitForSingleObject(hReady, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(hReady);
  }
  bool ProgramRuns() { return WaitForSingleObject(m_hProgram, 0) == WAIT_TIMEOUT; }
  UINT ProgramResult() {
    EXPECT_EQ(WaitForSingleObject(m_hProgram, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(m_hProgram);
    m_hProgram = nullptr;
    return m_nResult;
  }

  HWND m_hwnd = nullptr;
  HMENU m_menu = nullptr, m_popup = nullptr, m_more = nullptr, m_notes = nullptr;
  HANDLE m_hProgram = nullptr;
  HWND m_hwndOwner = nullptr, m_hwndHelper = nullptr;
  UINT m_nResult = 0;
};

TEST_F(TrackMenuTest, ChoicesByTextPath) {
  struct Case {
    std::vector<std::u16string> path;
    UINT want;
  };
  const Case kCases[] = {
      {{u"&More BookMarks...", u"&Notes", u"B"}, 2},
      {{u"More BookMarks...", u"notes", u"b"}, 2},      // without the marks, any case
      {{u"About Ost&rel"}, IDM_ABOUT},
      {{u"E&xit"}, IDM_EXIT},
      {{u"&Options"}, 0},                               // greyed in the resource
      {{u"&More BookMarks...", u"&Notes", u"C"}, 0},    // greyed item in a submenu
      {{u"&More BookMarks...", u"&Notes"}, 0},          // a popup is no command
      {{u"Nothing like this"}, 0},
      {{}, 0},                                          // dismissed
  };
  for (const Case& c : kCases) {
    DeviceQueueMenuChoice(c.path);
    EXPECT_EQ(Track(), c.want);
    EXPECT_EQ(DeviceFindMenu(), nullptr);
    EXPECT_EQ(MenuWindows(), 0);
  }
  std::vector<DeviceMenuRecord> records = DeviceMenus();
  ASSERT_EQ(records.size(), std::size(kCases));
  EXPECT_EQ(records[0].hwndOwner, m_hwnd);
  EXPECT_EQ(records[0].uFlags, kFlags);
  EXPECT_EQ(records[0].x, 560);
  EXPECT_EQ(records[0].nCommand, 2u);
  EXPECT_EQ(records[1].choice, kCases[1].path);   // the path as the user gave it
  EXPECT_FALSE(records[0].fRefused);
  EXPECT_TRUE(records[4].fRefused);
  EXPECT_TRUE(records[6].fRefused);
  EXPECT_FALSE(records[8].fRefused);  // dismissing is no refusal
  EXPECT_NE(records[0].hwndMenu, nullptr);
  EXPECT_FALSE(IsWindow(records[0].hwndMenu));
}

TEST_F(TrackMenuTest, RecordShowsTheMenuAsBuilt) {
  EnableMenuItem(m_popup, IDM_SAVE, MF_BYCOMMAND | MF_GRAYED);
  EnableMenuItem(m_popup, 0, MF_BYPOSITION | MF_GRAYED);
  DeviceQueueMenuChoice({u"&Save BookMark"});
  EXPECT_EQ(Track(), 0u);  // greyed now
  std::vector<DeviceMenuRecord> records = DeviceMenus();
  ASSERT_EQ(records.size(), 1u);
  const std::vector<DeviceMenuItem>& items = records[0].items;
  std::vector<std::u16string> texts;
  for (const auto& item : items) texts.push_back(item.fSeparator ? u"-" : item.text);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"About Ost&rel", u"&Help", u"-", u"&Options", u"&Update database", u"-",
                                                 u"&Save BookMark", u"-", u"A", u"&More BookMarks...", u"-", u"E&xit"}));
  EXPECT_TRUE(items[0].fGrayed);
  EXPECT_TRUE(items[6].fGrayed);
  EXPECT_TRUE(items[6].fChecked);
  EXPECT_EQ(items[8].id, 1u);
  ASSERT_TRUE(items[9].fPopup);
  ASSERT_EQ(items[9].items.size(), 1u);
  EXPECT_EQ(items[9].items[0].text, u"&Notes");
  EXPECT_EQ(items[9].items[0].items.size(), 2u);
}

TEST_F(TrackMenuTest, WithoutReturnCmdTheCommandIsPosted) {
  DeviceQueueMenuChoice({u"A"});
  EXPECT_TRUE(TrackPopupMenuEx(m_popup, TPM_NONOTIFY, 0, 0, m_hwnd, nullptr));
  SeqTake();
  PumpMessages();
  static const SeqEntry kExpected[] = {{1, WM_COMMAND, MAKEWPARAM(1, 0), 0, SEQ_POSTED, 0}};
  SEQ_CHECK(kExpected);
  // Dismissed: the call succeeded all the same, and nothing is posted.
  DeviceQueueMenuChoice({});
  EXPECT_TRUE(TrackPopupMenuEx(m_popup, TPM_NONOTIFY, 0, 0, m_hwnd, nullptr));
  PumpMessages();
  EXPECT_TRUE(SeqTake().empty());
  EXPECT_FALSE(TrackPopupMenuEx(reinterpret_cast<HMENU>(0x1234), kFlags, 0, 0, m_hwnd, nullptr));
  EXPECT_FALSE(TrackPopupMenuEx(m_popup, kFlags, 0, 0, nullptr, nullptr));
}

// Without TPM_NONOTIFY the owner gets WM_INITMENUPOPUP for the menu, then for each submenu as the
// user's taps open it in its own window (with the item's position).
TEST_F(TrackMenuTest, SubmenusOpenAsTheirItemsAreTapped) {
  DeviceQueueMenuChoice({u"&More BookMarks...", u"&Notes", u"B"});
  SeqTake();
  EXPECT_EQ(Track(TPM_RETURNCMD), 2u);
  const SeqEntry kExpected[] = {
      {1, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m_popup), MAKELPARAM(0, FALSE), SEQ_SENT, 0},
      {1, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m_more), MAKELPARAM(9, FALSE), SEQ_SENT, 0},
      {1, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m_notes), MAKELPARAM(0, FALSE), SEQ_SENT, 0},
  };
  SEQ_CHECK(kExpected);
}

// A menu with nothing chosen stays open (recorded, on the screen) until the user or the program
// ends it; each way gives its result.
TEST_F(TrackMenuTest, UnchosenMenuStaysOpenUntilTheUserActs) {
  enum Way { ESCAPE, TAP_OUTSIDE, TAP_TRAY, TAP_ITEM, CHOOSE, CANCELMODE, OWNER_GONE };
  struct Case {
    const char* pszWay;
    Way way;
    std::vector<std::u16string> items;  // TAP_ITEM: the items tapped, one after the other; CHOOSE: the path
    UINT want;
  };
  const Case kCases[] = {
      {"Escape", ESCAPE, {}, 0},
      {"tap elsewhere", TAP_OUTSIDE, {}, 0},
      {"tap on the tray", TAP_TRAY, {}, 0},
      {"tap A", TAP_ITEM, {u"A"}, 1},
      {"tap a greyed item, then Exit", TAP_ITEM, {u"&Options", u"E&xit"}, IDM_EXIT},
      {"choose a path", CHOOSE, {u"&More BookMarks...", u"&Notes", u"B"}, 2},
      {"choose a greyed item", CHOOSE, {u"&Options"}, 0},
      {"WM_CANCELMODE", CANCELMODE, {}, 0},
      {"owner destroyed", OWNER_GONE, {}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWay);
    DeviceClearUiRecords();
    TrackOnProgram();
    HWND hwndMenu = DeviceWaitMenu(10000);
    ASSERT_NE(hwndMenu, nullptr);
    DeviceSettle(1000);
    EXPECT_TRUE(ProgramRuns());
    EXPECT_EQ(MenuWindows(), 1);
    std::vector<DeviceMenuRecord> records = DeviceMenus();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].hwndMenu, hwndMenu);
    EXPECT_EQ(records[0].nCommand, 0u);
    DeviceWindowInfo info{};
    ASSERT_TRUE(DeviceGetWindowInfo(hwndMenu, &info));
    EXPECT_EQ(info.hwndOwner, m_hwndOwner);
    EXPECT_NE(GetForegroundWindow(), hwndMenu);  // a menu does not take the activation
    SeqTake();
    switch (c.way) {
      case ESCAPE: ASSERT_TRUE(DevicePressKey(VK_ESCAPE)); break;
      case TAP_OUTSIDE: ASSERT_TRUE(DeviceTap(m_hwndOwner, 5, 5)); break;
      case TAP_TRAY: {
        NOTIFYICONDATAW nid{};
        nid.cbSize = sizeof nid;
        nid.hWnd = m_hwndOwner;
        nid.uID = 5;
        nid.uFlags = NIF_MESSAGE;
        nid.uCallbackMessage = WM_APP + 5;
        ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &nid));
        ASSERT_TRUE(DeviceTapTrayIcon(5));
        Shell_NotifyIconW(NIM_DELETE, &nid);
        break;
      }
      case TAP_ITEM:
        for (const std::u16string& item : c.items) ASSERT_TRUE(DeviceTapMenuItem(hwndMenu, item.c_str()));
        break;
      case CHOOSE: ASSERT_TRUE(DeviceChooseMenuItem(c.items)); break;
      case CANCELMODE: SendMessageW(m_hwndOwner, WM_CANCELMODE, 0, 0); break;
      case OWNER_GONE: ASSERT_TRUE(DestroyWindow(m_hwndOwner)); break;
    }
    EXPECT_EQ(ProgramResult(), c.want);
    EXPECT_EQ(DeviceFindMenu(), nullptr);
    EXPECT_EQ(MenuWindows(), 0);
    EXPECT_EQ(DeviceMenus()[0].nCommand, c.want);
    // The tap that dismissed the menu went no further.
    for (const SeqEntry& e : SeqTake()) {
      EXPECT_NE(e.uMsg, static_cast<UINT>(WM_LBUTTONDOWN)) << e.nWindow;
      EXPECT_NE(e.uMsg, static_cast<UINT>(WM_APP + 5)) << e.nWindow;
    }
  }
}

// A popup item opens its submenu in a window above the menu's, shown on the screen; Escape
// closes the deepest level first, the menu last.
TEST_F(TrackMenuTest, EscapeClosesTheSubmenuFirst) {
  TrackOnProgram();
  HWND hwndMenu = DeviceWaitMenu(10000);
  ASSERT_NE(hwndMenu, nullptr);
  ASSERT_TRUE(DeviceTapMenuItem(hwndMenu, u"&More BookMarks..."));
  EXPECT_EQ(MenuWindows(), 2);
  HWND hwndMore = TopMenuWindow();
  ASSERT_NE(hwndMore, hwndMenu);
  ASSERT_TRUE(DeviceTapMenuItem(hwndMore, u"&Notes"));
  EXPECT_EQ(MenuWindows(), 3);
  EXPECT_FALSE(DeviceTapMenuItem(hwndMore, u"B"));   // B is in the submenu below
  std::string screen = DeviceScreenText();
  for (const char* psz : {"#32768", "\"&Options\" greyed", "\"&More BookMarks...\" >", "\"B\"", "\"C\" greyed", "-----"})
    EXPECT_NE(screen.find(psz), std::string::npos) << psz << "\n" << screen;
  ASSERT_TRUE(DevicePressKey(VK_ESCAPE));
  EXPECT_EQ(MenuWindows(), 2);
  ASSERT_TRUE(DevicePressKey(VK_ESCAPE));
  EXPECT_EQ(MenuWindows(), 1);
  EXPECT_TRUE(ProgramRuns());
  ASSERT_TRUE(DevicePressKey(VK_ESCAPE));
  EXPECT_EQ(ProgramResult(), 0u);
  EXPECT_EQ(MenuWindows(), 0);
}

// Handles the helper's messages inside the menu's loop: the posted one starts a timer, the sent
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

// While the menu is open its loop dispatches the thread's other messages: a posted one, a send
// from another thread and a timer.
TEST_F(TrackMenuTest, LoopServesTheThreadsOtherWindows) {
  TrackOnProgram(HelperHandler);
  ASSERT_NE(DeviceWaitMenu(10000), nullptr);
  SeqTake();
  ASSERT_TRUE(PostMessageW(m_hwndHelper, WM_HELPER_POSTED, 0, 0));
  DeviceSettle(2000);
  EXPECT_EQ(SendMessageW(m_hwndHelper, WM_HELPER_SENT, 3, 4), 55);
  Sleep(500);  // the timer comes
  static const SeqEntry kExpected[] = {
      {4, WM_HELPER_POSTED, 0, 0, SEQ_POSTED, 0},
      {4, WM_HELPER_SENT, 3, 4, SEQ_SENT, 0},
      {4, WM_TIMER, kTimerId, 0, SEQ_POSTED, 0},
  };
  SEQ_CHECK(kExpected);
  EXPECT_TRUE(ProgramRuns());
  ASSERT_TRUE(DeviceChooseMenuItem({u"A"}));
  EXPECT_EQ(ProgramResult(), 1u);
}

// A thread shows one menu at a time: a second TrackPopupMenuEx inside the first's loop fails.
BOOL s_fSecond = TRUE;
DWORD s_dwSecondError = 0;
HMENU s_hSecondMenu = nullptr;

bool TrySecondMenu(int, HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* plResult) {
  if (msg != WM_HELPER_POSTED) return false;
  SetLastError(0);
  s_fSecond = TrackPopupMenuEx(s_hSecondMenu, kFlags, 0, 0, hwnd, nullptr);
  s_dwSecondError = GetLastError();
  *plResult = 0;
  return true;
}

TEST_F(TrackMenuTest, SecondMenuOfTheThreadIsRefused) {
  HWND hwndHelper = SeqCreateWindow(2, WS_POPUP, nullptr);
  SeqSetHandler(2, TrySecondMenu);
  s_hSecondMenu = m_more;
  PostMessageW(hwndHelper, WM_HELPER_POSTED, 0, 0);
  DeviceQueueMenuChoice({u"A"});
  DeviceQueueMenuChoice({u"&Notes", u"B"});   // for the second menu, which never shows
  EXPECT_EQ(Track(), 1u);
  EXPECT_FALSE(s_fSecond);
  EXPECT_EQ(s_dwSecondError, static_cast<DWORD>(ERROR_POPUP_ALREADY_ACTIVE));
  EXPECT_EQ(DeviceMenus().size(), 1u);
  // The refused menu took no choice: the next menu takes the one left queued (and refuses it,
  // since the menu has no "&Notes" at its top).
  EXPECT_EQ(Track(), 0u);
  ASSERT_EQ(DeviceMenus().size(), 2u);
  EXPECT_EQ(DeviceMenus()[1].choice, (std::vector<std::u16string>{u"&Notes", u"B"}));
  EXPECT_TRUE(DeviceMenus()[1].fRefused);
}

}  // namespace
