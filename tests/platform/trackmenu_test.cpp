// Tests of TrackPopupMenuEx with the simulated user: the tray menu loaded from the test module,
// items inserted before a command, a popup chosen by its text path, greyed items that cannot be
// chosen, dismissing, and the record of every menu shown.
#include <gtest/gtest.h>

#include "device_fixture.h"

namespace {

const UINT IDM_ABOUT = 40006, IDM_SAVE = 40010, IDM_EXIT = 40014;
const UINT kFlags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_BOTTOMALIGN | TPM_RIGHTALIGN;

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
    HMENU notes = CreatePopupMenu();
    AppendMenuW(notes, MF_STRING, 2, u"B");
    AppendMenuW(notes, MF_STRING | MF_GRAYED, 3, u"C");
    AppendMenuW(m_more, MF_POPUP, reinterpret_cast<UINT_PTR>(notes), u"&Notes");
    InsertMenuW(m_popup, IDM_EXIT, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
    InsertMenuW(m_popup, IDM_EXIT, MF_BYCOMMAND | MF_STRING, 1, u"A");
    InsertMenuW(m_popup, IDM_EXIT, MF_BYCOMMAND | MF_POPUP, reinterpret_cast<UINT_PTR>(m_more), u"&More BookMarks...");
    InsertMenuW(m_popup, IDM_EXIT, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
  }
  void TearDown() override {
    DestroyMenu(m_menu);
    DeviceTest::TearDown();
  }
  UINT Track() { return static_cast<UINT>(TrackPopupMenuEx(m_popup, kFlags, 560, 212, m_hwnd, nullptr)); }
  HWND m_hwnd = nullptr;
  HMENU m_menu = nullptr, m_popup = nullptr, m_more = nullptr;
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
  }
  EXPECT_EQ(Track(), 0u);  // nothing queued: dismissed
  std::vector<DeviceMenuRecord> records = DeviceMenus();
  ASSERT_EQ(records.size(), std::size(kCases) + 1);
  EXPECT_EQ(records[0].hwndOwner, m_hwnd);
  EXPECT_EQ(records[0].uFlags, kFlags);
  EXPECT_EQ(records[0].x, 560);
  EXPECT_EQ(records[0].nCommand, 2u);
  EXPECT_FALSE(records[0].fRefused);
  EXPECT_TRUE(records[4].fRefused);
  EXPECT_FALSE(records[8].fRefused);  // dismissing is no refusal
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
  EXPECT_FALSE(TrackPopupMenuEx(reinterpret_cast<HMENU>(0x1234), kFlags, 0, 0, m_hwnd, nullptr));
  EXPECT_FALSE(TrackPopupMenuEx(m_popup, kFlags, 0, 0, nullptr, nullptr));
}

}  // namespace
