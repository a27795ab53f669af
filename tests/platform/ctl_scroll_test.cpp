// Tests of scroll bars, driven from another thread: a window's own bars and the scroll bar
// control keep and clamp their information; a tap on the control sends its owner the scroll
// messages; SBM_ messages on the control; a window's bars start at their default and go with it.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace {

class ScrollTest : public UiThreadTest {
 protected:
  void SetUp() override {
    UiThreadTest::SetUp();
    StartProgram([this](HWND hwndParent) {
      m_form = MakeControl(hwndParent, u"Static", WS_VSCROLL | WS_HSCROLL, 80, 2);
      m_bar = CreateWindowExW(0, u"ScrollBar", u"", WS_CHILD | WS_VISIBLE | SBS_VERT, 280, 0, 16, 160, hwndParent,
                              reinterpret_cast<HMENU>(81), nullptr, nullptr);
      SeqNameWindow(m_bar, 3);
    });
    ASSERT_TRUE(m_form && m_bar);
    SeqTake();
  }
  HWND m_form = nullptr, m_bar = nullptr;
};

TEST_F(ScrollTest, InfoIsKeptAndClamped) {
  struct Case {
    int n;      // 0: the window's vertical bar, 1: its horizontal bar, 2: the control
    int min, max;
    UINT page;
    int pos, wantPos;
  };
  static const Case kCases[] = {
      {0, 0, 100, 10, 50, 50}, {0, 0, 100, 10, 200, 91}, {1, 10, 20, 0, 5, 10},
      {2, 0, 50, 5, 60, 46},   {2, 0, 50, 0, 50, 50},    {2, 0, 10, 99, 3, 0},  // page cut to the range
  };
  for (const auto& c : kCases) {
    HWND hwnd = c.n == 2 ? m_bar : m_form;
    int bar = c.n == 0 ? SB_VERT : c.n == 1 ? SB_HORZ : SB_CTL;
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, c.min, c.max, c.page, c.pos, 0};
    EXPECT_EQ(SetScrollInfo(hwnd, bar, &si, TRUE), c.wantPos);
    SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(hwnd, bar, &got));
    EXPECT_EQ(got.nMin, c.min);
    EXPECT_EQ(got.nMax, c.max);
    EXPECT_EQ(got.nPos, c.wantPos);
  }
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 30, 0};
  EXPECT_EQ(SetScrollInfo(m_form, SB_VERT, &si, TRUE), 30);  // SIF_POS alone keeps the range
  EXPECT_EQ(GetScrollPos(m_form, SB_VERT), 30);
  EXPECT_FALSE(GetScrollInfo(m_form, SB_CTL, &si));  // not a scroll bar control
  EXPECT_FALSE(GetScrollInfo(reinterpret_cast<HWND>(0x4444), SB_VERT, &si));
}

TEST_F(ScrollTest, ControlMessagesAndTaps) {
  EXPECT_EQ(SendMessageW(m_bar, SBM_SETRANGE, 0, 100), 0);
  EXPECT_EQ(SendMessageW(m_bar, SBM_SETPOS, 40, TRUE), 0);
  EXPECT_EQ(SendMessageW(m_bar, SBM_GETPOS, 0, 0), 40);
  int nMin = -1, nMax = -1;
  SendMessageW(m_bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&nMin), reinterpret_cast<LPARAM>(&nMax));
  EXPECT_EQ(nMin, 0);
  EXPECT_EQ(nMax, 100);
  SeqTake();
  ASSERT_TRUE(DeviceTap(m_bar, 8, 4));     // the top arrow
  ASSERT_TRUE(DeviceTap(m_bar, 8, 150));   // the bottom arrow
  static const SeqEntry kExpected[] = {
      {kParent, WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 3, SEQ_SENT, 0},
      {kParent, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 3, SEQ_SENT, 0},
      {kParent, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 3, SEQ_SENT, 0},
      {kParent, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 3, SEQ_SENT, 0},
  };
  SEQ_CHECK(kExpected);
  EXPECT_EQ(SendMessageW(m_bar, SBM_GETPOS, 0, 0), 40);  // the owner moves the bar, not the tap
}

// A window's own bars start with the range 0 to 100 at position 0, with no page.
TEST_F(ScrollTest, WindowBarsStartAtTheirDefault) {
  for (int bar : {SB_HORZ, SB_VERT}) {
    SCROLLINFO si{sizeof si, SIF_ALL, -1, -1, 99, -1, -1};
    ASSERT_TRUE(GetScrollInfo(m_form, bar, &si));
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 100);
    EXPECT_EQ(si.nPage, 0u);
    EXPECT_EQ(si.nPos, 0);
  }
  SCROLLINFO si{sizeof si, SIF_ALL, -1, -1, 99, -1, -1};
  ASSERT_TRUE(GetScrollInfo(m_bar, SB_CTL, &si));  // a scroll bar control starts empty
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 0);
  EXPECT_EQ(si.nPos, 0);
}

// The bars of a window go with it: a window that gets the same handle after the device started
// again (handles are given from the start at every boot) begins with fresh bars.
TEST(ScrollLifetimeTest, BarsGoWithTheirWindow) {
  std::string folder = MakeTempFolder();
  HWND hwndFirst = nullptr;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(DeviceBoot(folder.c_str(), nullptr, 0, 0.01)) << DeviceLastError();
    ASSERT_TRUE(SeqRegisterClass());
    HWND hwnd = SeqCreateWindow(1, WS_OVERLAPPED | WS_VSCROLL, nullptr);
    ASSERT_NE(hwnd, nullptr);
    if (round == 0) hwndFirst = hwnd;
    ASSERT_EQ(hwnd, hwndFirst);  // the same handle, so that the old bars would show
    SCROLLINFO si{sizeof si, SIF_ALL, -1, -1, 99, -1, -1};
    ASSERT_TRUE(GetScrollInfo(hwnd, SB_VERT, &si));
    EXPECT_EQ(si.nMax, 100);
    EXPECT_EQ(si.nPage, 0u);
    EXPECT_EQ(si.nPos, 0);
    SCROLLINFO set{sizeof set, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 40, 10, 25, 0};
    EXPECT_EQ(SetScrollInfo(hwnd, SB_VERT, &set, TRUE), 25);
    if (round == 1) {
      DestroyWindow(hwnd);
      EXPECT_FALSE(GetScrollInfo(hwnd, SB_VERT, &si));
    }
    DeviceShutdown();  // the first round leaves its window to the shutdown
  }
  RemoveFolder(folder);
}

TEST(ScrollRecords, FieldOrder) {
  EXPECT_EQ(offsetof(SCROLLINFO, cbSize), 0u);
  EXPECT_LT(offsetof(SCROLLINFO, fMask), offsetof(SCROLLINFO, nMin));
  EXPECT_LT(offsetof(SCROLLINFO, nMax), offsetof(SCROLLINFO, nPage));
  EXPECT_LT(offsetof(SCROLLINFO, nPage), offsetof(SCROLLINFO, nPos));
  EXPECT_LT(offsetof(SCROLLINFO, nPos), offsetof(SCROLLINFO, nTrackPos));
  EXPECT_EQ(sizeof(SCROLLINFO), 28u);
}

}  // namespace
