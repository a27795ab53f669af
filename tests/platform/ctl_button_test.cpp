// Tests of buttons, driven from another thread: BM_CLICK and taps send BN_CLICKED to the parent,
// automatic check boxes and radio buttons change their state, BM_SETCHECK stays silent.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace {

class ButtonTest : public UiThreadTest {
 protected:
  void SetUp() override {
    UiThreadTest::SetUp();
    StartProgram([this](HWND hwndParent) {
      m_push = MakeControl(hwndParent, u"Button", BS_DEFPUSHBUTTON, 70, 2, u"&Yes");
      m_check = MakeControl(hwndParent, u"Button", BS_AUTOCHECKBOX, 71, 3, u"&Keep");
      m_radio1 = MakeControl(hwndParent, u"Button", BS_AUTORADIOBUTTON | WS_GROUP, 72, 4);
      m_radio2 = MakeControl(hwndParent, u"Button", BS_AUTORADIOBUTTON, 73, 5);
      m_plain = MakeControl(hwndParent, u"Button", BS_CHECKBOX | WS_GROUP, 74, 6);
    });
    ASSERT_TRUE(m_push && m_check && m_radio1 && m_radio2 && m_plain);
    SeqTake();
  }
  static LRESULT Check(HWND hwnd) { return SendMessageW(hwnd, BM_GETCHECK, 0, 0); }
  HWND m_push = nullptr, m_check = nullptr, m_radio1 = nullptr, m_radio2 = nullptr, m_plain = nullptr;
};

TEST_F(ButtonTest, ClicksNotifyTheParent) {
  SendMessageW(m_push, BM_CLICK, 0, 0);
  SendMessageW(m_check, BM_CLICK, 0, 0);
  EXPECT_EQ(Check(m_check), BST_CHECKED);
  SendMessageW(m_check, BM_SETCHECK, BST_UNCHECKED, 0);  // no notification
  EXPECT_EQ(Check(m_check), BST_UNCHECKED);
  ASSERT_TRUE(DeviceTapButton(m_check));
  EXPECT_EQ(Check(m_check), BST_CHECKED);
  SendMessageW(m_plain, BM_CLICK, 0, 0);  // not automatic: the parent decides
  EXPECT_EQ(Check(m_plain), BST_UNCHECKED);
  static const SeqEntry kExpected[] = {
      {kParent, WM_COMMAND, MAKEWPARAM(70, BN_CLICKED), 2, SEQ_SENT, 0},
      {kParent, WM_COMMAND, MAKEWPARAM(71, BN_CLICKED), 3, SEQ_SENT, 0},
      {kParent, WM_COMMAND, MAKEWPARAM(71, BN_CLICKED), 3, SEQ_SENT, 0},
      {kParent, WM_COMMAND, MAKEWPARAM(74, BN_CLICKED), 6, SEQ_SENT, 0},
  };
  SEQ_CHECK(kExpected);
  EXPECT_EQ(SendMessageW(m_push, BM_GETCHECK, 0, 0), 0);  // push buttons have no check
  SendMessageW(m_push, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageW(m_push, BM_GETCHECK, 0, 0), 0);
}

TEST_F(ButtonTest, RadioGroupKeepsOneChecked) {
  SendMessageW(m_radio1, BM_CLICK, 0, 0);
  EXPECT_EQ(Check(m_radio1), BST_CHECKED);
  SendMessageW(m_radio2, BM_CLICK, 0, 0);
  EXPECT_EQ(Check(m_radio2), BST_CHECKED);
  EXPECT_EQ(Check(m_radio1), BST_UNCHECKED);
  EXPECT_EQ(Check(m_check), BST_UNCHECKED);  // outside the group
}

TEST_F(ButtonTest, DisabledButtonIgnoresClicks) {
  EnableWindow(m_push, FALSE);
  SendMessageW(m_push, BM_CLICK, 0, 0);
  EXPECT_TRUE(SeqTake().empty());
}

}  // namespace
