// Tests of the toolbar, driven from another thread: buttons with ids, states, styles and texts;
// TB_CHECKBUTTON / TB_ISBUTTONCHECKED; a tap sends WM_COMMAND with the button's id.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace {

const int kId = 51;

class ToolbarTest : public UiThreadTest {
 protected:
  void SetUp() override {
    UiThreadTest::SetUp();
    StartProgram([this](HWND hwndParent) {
      m_hwnd = MakeControl(hwndParent, TOOLBARCLASSNAMEW, CCS_NORESIZE | CCS_NOPARENTALIGN, kId);
    });
    ASSERT_NE(m_hwnd, nullptr);
    SendMessageW(m_hwnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    static const WCHAR kStrings[] = u"Bold\0Italic\0Plain\0";
    ASSERT_EQ(SendMessageW(m_hwnd, TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(kStrings)), 0);
    TBBUTTON buttons[5] = {};
    static const int kIds[] = {601, 602, 0, 603, 604};
    static const BYTE kStyles[] = {TBSTYLE_CHECK, TBSTYLE_CHECK, TBSTYLE_SEP, TBSTYLE_BUTTON, TBSTYLE_BUTTON};
    static const INT_PTR kStringIndex[] = {0, 1, 0, 2, -1};
    for (int i = 0; i < 5; ++i) {
      buttons[i].iBitmap = I_IMAGENONE;
      buttons[i].idCommand = kIds[i];
      buttons[i].fsState = TBSTATE_ENABLED;
      buttons[i].fsStyle = kStyles[i];
      buttons[i].iString = kStringIndex[i];
    }
    buttons[4].iString = reinterpret_cast<INT_PTR>(u"Direct");  // a text given by address
    ASSERT_TRUE(SendMessageW(m_hwnd, TB_ADDBUTTONSW, 5, reinterpret_cast<LPARAM>(buttons)));
    SeqTake();
  }
  LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam) { return SendMessageW(m_hwnd, msg, wParam, lParam); }
  HWND m_hwnd = nullptr;
};

TEST_F(ToolbarTest, StatesAndTexts) {
  EXPECT_EQ(Send(TB_BUTTONCOUNT, 0, 0), 5);
  EXPECT_EQ(Send(TB_COMMANDTOINDEX, 603, 0), 3);
  EXPECT_EQ(Send(TB_COMMANDTOINDEX, 999, 0), -1);
  EXPECT_EQ(Send(TB_ISBUTTONCHECKED, 601, 0), 0);
  EXPECT_TRUE(Send(TB_CHECKBUTTON, 601, MAKELPARAM(TRUE, 0)));
  EXPECT_NE(Send(TB_ISBUTTONCHECKED, 601, 0), 0);
  EXPECT_EQ(Send(TB_GETSTATE, 601, 0) & 0xFF, TBSTATE_CHECKED | TBSTATE_ENABLED);
  EXPECT_TRUE(Send(TB_CHECKBUTTON, 601, MAKELPARAM(FALSE, 0)));
  EXPECT_EQ(Send(TB_ISBUTTONCHECKED, 601, 0), 0);
  EXPECT_FALSE(Send(TB_CHECKBUTTON, 999, MAKELPARAM(TRUE, 0)));
  EXPECT_TRUE(Send(TB_ENABLEBUTTON, 602, MAKELPARAM(FALSE, 0)));
  EXPECT_EQ(Send(TB_ISBUTTONENABLED, 602, 0), 0);
  EXPECT_EQ(Send(TB_GETSTATE, 999, 0), -1);
  struct TextCase {
    int id;
    const char16_t* text;
  };
  static const TextCase kTexts[] = {{601, u"Bold"}, {602, u"Italic"}, {603, u"Plain"}, {604, u"Direct"}};
  for (const auto& c : kTexts) {
    WCHAR buf[32] = {};
    EXPECT_EQ(Send(TB_GETBUTTONTEXTW, static_cast<WPARAM>(c.id), reinterpret_cast<LPARAM>(buf)),
              static_cast<LRESULT>(std::u16string(c.text).size()));
    EXPECT_EQ(std::u16string(buf), c.text);
    EXPECT_EQ(Send(TB_GETBUTTONTEXTW, static_cast<WPARAM>(c.id), 0), static_cast<LRESULT>(std::u16string(c.text).size()));
  }
  EXPECT_EQ(Send(TB_GETBUTTONTEXTW, 999, 0), -1);
  TBBUTTON got{};
  ASSERT_TRUE(Send(TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&got)));
  EXPECT_EQ(got.idCommand, 602);
  EXPECT_EQ(got.fsStyle, static_cast<BYTE>(TBSTYLE_CHECK));
  EXPECT_TRUE(SeqTake().empty());
}

TEST_F(ToolbarTest, TapSendsTheCommand) {
  ASSERT_TRUE(DeviceTapToolbarButton(m_hwnd, 603));
  ASSERT_TRUE(DeviceTapToolbarButton(m_hwnd, 601));  // a check button toggles
  EXPECT_NE(Send(TB_ISBUTTONCHECKED, 601, 0), 0);
  Send(TB_ENABLEBUTTON, 604, MAKELPARAM(FALSE, 0));
  ASSERT_TRUE(DeviceTapToolbarButton(m_hwnd, 604));  // disabled: nothing
  static const SeqEntry kExpected[] = {
      {kParent, WM_COMMAND, MAKEWPARAM(603, BN_CLICKED), kControl, SEQ_SENT, 0},
      {kParent, WM_COMMAND, MAKEWPARAM(601, BN_CLICKED), kControl, SEQ_SENT, 0},
  };
  SEQ_CHECK(kExpected);
  EXPECT_FALSE(DeviceTapToolbarButton(m_hwnd, 999));
}

TEST(ToolbarRecords, FieldOrder) {
  EXPECT_EQ(offsetof(TBBUTTON, iBitmap), 0u);
  EXPECT_LT(offsetof(TBBUTTON, idCommand), offsetof(TBBUTTON, fsState));
  EXPECT_EQ(offsetof(TBBUTTON, fsStyle), offsetof(TBBUTTON, fsState) + 1);
  EXPECT_LT(offsetof(TBBUTTON, fsStyle), offsetof(TBBUTTON, dwData));
  EXPECT_LT(offsetof(TBBUTTON, dwData), offsetof(TBBUTTON, iString));
}

}  // namespace
