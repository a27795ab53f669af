// Tests of the tab control, driven from another thread: items, selection without notification,
// and the notifications of a tap and of TCM_SETCURFOCUS in their order.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace {

const int kId = 50;
const UINT kClick = NM_CLICK, kChanging = TCN_SELCHANGING, kChange = TCN_SELCHANGE;

class TabTest : public UiThreadTest {
 protected:
  void SetUp() override {
    UiThreadTest::SetUp();
    StartProgram([this](HWND hwndParent) { m_hwnd = MakeControl(hwndParent, WC_TABCONTROLW, 0, kId); });
    ASSERT_NE(m_hwnd, nullptr);
    static const char16_t* const kNames[] = {u"General", u"Options", u"About"};
    for (int i = 0; i < 3; ++i) {
      TCITEMW item{};
      item.mask = TCIF_TEXT | TCIF_PARAM;
      item.pszText = const_cast<LPWSTR>(kNames[i]);
      item.lParam = 100 + i;
      ASSERT_EQ(SendMessageW(m_hwnd, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)), i);
    }
    RecordCodes({kClick, kChanging, kChange});
    SeqTake();
  }
  LRESULT CurSel() { return SendMessageW(m_hwnd, TCM_GETCURSEL, 0, 0); }
  HWND m_hwnd = nullptr;
};

TEST_F(TabTest, ItemsAndSilentSelection) {
  EXPECT_EQ(SendMessageW(m_hwnd, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(CurSel(), 0);  // the first tab is selected when it arrives
  EXPECT_EQ(SendMessageW(m_hwnd, TCM_SETCURSEL, 2, 0), 0);
  EXPECT_EQ(CurSel(), 2);
  EXPECT_EQ(SendMessageW(m_hwnd, TCM_SETCURSEL, 7, 0), -1);
  EXPECT_EQ(CurSel(), 2);
  EXPECT_TRUE(SeqTake().empty());  // TCM_SETCURSEL sends nothing

  WCHAR buf[4];
  TCITEMW item{};
  item.mask = TCIF_TEXT | TCIF_PARAM;
  item.pszText = buf;
  item.cchTextMax = 4;
  ASSERT_TRUE(SendMessageW(m_hwnd, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::u16string(buf), u"Opt");  // cut to the buffer
  EXPECT_EQ(item.lParam, 101);
  EXPECT_TRUE(SendMessageW(m_hwnd, TCM_DELETEITEM, 0, 0));
  EXPECT_EQ(CurSel(), 1);  // the selected tab moved up with the others
  EXPECT_FALSE(SendMessageW(m_hwnd, TCM_DELETEITEM, 5, 0));
}

TEST_F(TabTest, TapNotifiesClickChangingChange) {
  ASSERT_TRUE(DeviceTapTab(m_hwnd, 1));
  static const SeqEntry kExpected[] = {
      {kParent, WM_NOTIFY, kClick, 0, SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kChanging, 0, SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kChange, 0, SEQ_SENT, 0},
  };
  SEQ_CHECK(kExpected);
  EXPECT_EQ(CurSel(), 1);
  // A tap on the selected tab clicks without changing anything.
  ASSERT_TRUE(DeviceTapTab(m_hwnd, 1));
  static const SeqEntry kSame[] = {{kParent, WM_NOTIFY, kClick, 0, SEQ_SENT, 0}};
  SEQ_CHECK(kSame);
  EXPECT_FALSE(DeviceTapTab(m_hwnd, 9));
}

TEST_F(TabTest, ParentRefusesTheChange) {
  VetoCode(kChanging);
  ASSERT_TRUE(DeviceTapTab(m_hwnd, 2));
  static const SeqEntry kExpected[] = {
      {kParent, WM_NOTIFY, kClick, 0, SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kChanging, 0, SEQ_SENT, 0},
  };
  SEQ_CHECK(kExpected);
  EXPECT_EQ(CurSel(), 0);
}

// The agent restores a tab as the user would: NM_CLICK and TCN_SELCHANGING to the parent, then
// TCM_SETCURSEL, then TCN_SELCHANGE. TCM_SETCURFOCUS notifies by itself.
TEST_F(TabTest, SetCurFocusNotifiesChangingAndChange) {
  SendMessageW(m_hwnd, TCM_SETCURFOCUS, 2, 0);
  static const SeqEntry kExpected[] = {
      {kParent, WM_NOTIFY, kChanging, 0, SEQ_SENT, 0},
      {kParent, WM_NOTIFY, kChange, 0, SEQ_SENT, 0},
  };
  SEQ_CHECK(kExpected);
  EXPECT_EQ(CurSel(), 2);
  EXPECT_EQ(SendMessageW(m_hwnd, TCM_GETCURFOCUS, 0, 0), 2);
}

}  // namespace
