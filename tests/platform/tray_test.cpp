// Tests of the tray: icons added, changed and removed, and a tap by the simulated user that
// reaches the window's callback message (WM_LBUTTONDOWN, then WM_LBUTTONUP) on its own thread.
#include <gtest/gtest.h>

#include <cstring>

#include "ui_fixture.h"

namespace {

const UINT WM_TRAYNOTIFY = WM_APP + 100;   // 0x8064
const UINT kIconId = 117;

NOTIFYICONDATAW Icon(HWND hwnd, UINT uFlags) {
  NOTIFYICONDATAW nid;
  std::memset(&nid, 0, sizeof nid);
  nid.cbSize = sizeof nid;
  nid.hWnd = hwnd;
  nid.uID = kIconId;
  nid.uFlags = uFlags;
  nid.uCallbackMessage = WM_TRAYNOTIFY;
  nid.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  return nid;
}

class TrayTest : public UiThreadTest {
 protected:
  void SetUp() override {
    UiThreadTest::SetUp();
    StartProgram([this](HWND) { m_hwnd = SeqCreateWindow(3, WS_BORDER, nullptr); });
    ASSERT_NE(m_hwnd, nullptr);
    SeqIgnore(WM_NULL);
    SeqTake();
  }
  HWND m_hwnd = nullptr;   // the hidden agent-like window of the program thread (index 3)
};

TEST_F(TrayTest, AddModifyDelete) {
  NOTIFYICONDATAW nid = Icon(m_hwnd, NIF_MESSAGE | NIF_ICON);
  EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &nid));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &nid));  // already there
  std::vector<DeviceTrayIcon> icons = DeviceTrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].hWnd, m_hwnd);
  EXPECT_EQ(icons[0].uID, kIconId);
  EXPECT_EQ(icons[0].uCallbackMessage, WM_TRAYNOTIFY);
  EXPECT_EQ(icons[0].tip, u"");
  nid.uFlags = NIF_TIP;
  std::memcpy(nid.szTip, u"Ostrel", 14);
  nid.uCallbackMessage = 0;  // not in uFlags: kept
  EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &nid));
  icons = DeviceTrayIcons();
  EXPECT_EQ(icons[0].tip, u"Ostrel");
  EXPECT_EQ(icons[0].uCallbackMessage, WM_TRAYNOTIFY);
  EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &nid));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &nid));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &nid));
  EXPECT_TRUE(DeviceTrayIcons().empty());
  EXPECT_FALSE(Shell_NotifyIcon(7, &nid));
}

TEST_F(TrayTest, TapReachesTheCallbackMessage) {
  NOTIFYICONDATAW nid = Icon(m_hwnd, NIF_MESSAGE | NIF_ICON);
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &nid));
  ASSERT_TRUE(DeviceTapTrayIcon(kIconId));
  static const SeqEntry kExpected[] = {
      {3, WM_TRAYNOTIFY, kIconId, WM_LBUTTONDOWN, SEQ_POSTED, 0},
      {3, WM_TRAYNOTIFY, kIconId, WM_LBUTTONUP, SEQ_POSTED, 0},
  };
  SEQ_CHECK(kExpected);
  EXPECT_FALSE(DeviceTapTrayIcon(999));
}

TEST_F(TrayTest, IconOfAWindowThatIsGoneCannotBeTapped) {
  HWND hwndGone = SeqCreateWindow(4, WS_POPUP, nullptr);
  NOTIFYICONDATAW nid = Icon(hwndGone, NIF_MESSAGE);
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &nid));
  DestroyWindow(hwndGone);
  EXPECT_FALSE(DeviceTapTrayIcon(kIconId));
  EXPECT_TRUE(DeviceTrayIcons().empty());
}

TEST(TrayRecords, FieldOrder) {
  EXPECT_EQ(offsetof(NOTIFYICONDATAW, cbSize), 0u);
  EXPECT_LT(offsetof(NOTIFYICONDATAW, hWnd), offsetof(NOTIFYICONDATAW, uID));
  EXPECT_LT(offsetof(NOTIFYICONDATAW, uFlags), offsetof(NOTIFYICONDATAW, uCallbackMessage));
  EXPECT_LT(offsetof(NOTIFYICONDATAW, hIcon), offsetof(NOTIFYICONDATAW, szTip));
  EXPECT_EQ(sizeof(static_cast<NOTIFYICONDATAW*>(nullptr)->szTip), 64 * sizeof(WCHAR));
}

}  // namespace
