// Tests of scroll bars, driven from another thread: a window's own bars and the scroll bar
// control keep and clamp their information; a tap on the control sends its owner the scroll
// messages; SBM_ messages on the control.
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

TEST(ScrollRecords, FieldOrder) {
  EXPECT_EQ(offsetof(SCROLLINFO, cbSize), 0u);
  EXPECT_LT(offsetof(SCROLLINFO, fMask), offsetof(SCROLLINFO, nMin));
  EXPECT_LT(offsetof(SCROLLINFO, nMax), offsetof(SCROLLINFO, nPage));
  EXPECT_LT(offsetof(SCROLLINFO, nPage), offsetof(SCROLLINFO, nPos));
  EXPECT_LT(offsetof(SCROLLINFO, nPos), offsetof(SCROLLINFO, nTrackPos));
  EXPECT_EQ(sizeof(SCROLLINFO), 28u);
}

}  // namespace
