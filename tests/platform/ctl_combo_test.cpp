// Tests of the combo box, driven from another thread: adding, inserting, finding and selecting
// entries without notification, the field showing the selection, and the user's choice with
// CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace {

const int kId = 52;

class ComboTest : public UiThreadTest {
 protected:
  void SetUp() override {
    UiThreadTest::SetUp();
    StartProgram([this](HWND hwndParent) {
      m_hwnd = MakeControl(hwndParent, u"ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL, kId);
    });
    ASSERT_NE(m_hwnd, nullptr);
    static const char16_t* const kItems[] = {u"Apple", u"apricot", u"Banana", u"Blueberry", u"ap"};
    for (int i = 0; i < 5; ++i)
      ASSERT_EQ(SendMessageW(m_hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kItems[i])), i);
    SeqTake();
  }
  LRESULT Send(UINT msg, WPARAM wParam, const char16_t* text) {
    return SendMessageW(m_hwnd, msg, wParam, reinterpret_cast<LPARAM>(text));
  }
  HWND m_hwnd = nullptr;
};

TEST_F(ComboTest, FindSelectAndRead) {
  EXPECT_EQ(SendMessageW(m_hwnd, CB_GETCOUNT, 0, 0), 5);
  EXPECT_EQ(SendMessageW(m_hwnd, CB_GETCURSEL, 0, 0), CB_ERR);
  struct Case {
    UINT msg;
    int start;
    const char16_t* text;
    LRESULT want;
  };
  static const Case kCases[] = {
      {CB_FINDSTRING, -1, u"ap", 0},        {CB_FINDSTRING, 0, u"AP", 1},
      {CB_FINDSTRING, 1, u"ap", 4},         {CB_FINDSTRING, 4, u"ap", 0},  // wraps around
      {CB_FINDSTRING, -1, u"berry", CB_ERR}, {CB_FINDSTRINGEXACT, -1, u"AP", 4},
      {CB_FINDSTRINGEXACT, -1, u"Appl", CB_ERR},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(Send(c.msg, static_cast<WPARAM>(c.start), c.text), c.want) << c.start;
  EXPECT_EQ(Send(CB_SELECTSTRING, static_cast<WPARAM>(-1), u"b"), 2);
  EXPECT_EQ(Send(CB_SELECTSTRING, 2, u"B"), 3);
  EXPECT_EQ(Send(CB_SELECTSTRING, static_cast<WPARAM>(-1), u"zz"), CB_ERR);
  EXPECT_EQ(SendMessageW(m_hwnd, CB_GETCURSEL, 0, 0), 3);  // a failed search keeps the selection
  WCHAR buf[32];
  EXPECT_EQ(SendMessageW(m_hwnd, CB_GETLBTEXTLEN, 3, 0), 9);
  EXPECT_EQ(Send(CB_GETLBTEXT, 3, buf), 9);
  EXPECT_EQ(std::u16string(buf), u"Blueberry");
  EXPECT_EQ(GetWindowTextW(m_hwnd, buf, 32), 9);  // the field shows the selection
  EXPECT_EQ(std::u16string(buf), u"Blueberry");
  EXPECT_EQ(Send(CB_GETLBTEXT, 9, buf), CB_ERR);
  EXPECT_EQ(Send(CB_INSERTSTRING, 0, u"first"), 0);
  EXPECT_EQ(SendMessageW(m_hwnd, CB_GETCURSEL, 0, 0), 4);  // the selection moved down with its entry
  EXPECT_EQ(Send(CB_INSERTSTRING, 99, u"x"), CB_ERR);
  EXPECT_EQ(SendMessageW(m_hwnd, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
  EXPECT_EQ(SendMessageW(m_hwnd, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(m_hwnd, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(SendMessageW(m_hwnd, CB_DELETESTRING, 0, 0), 5);  // answers the count left
  EXPECT_TRUE(SendMessageW(m_hwnd, CB_SETITEMDATA, 2, 0x4242));
  EXPECT_EQ(SendMessageW(m_hwnd, CB_GETITEMDATA, 2, 0), 0x4242);
  EXPECT_TRUE(SeqTake().empty());  // nothing a program does is reported
}

TEST_F(ComboTest, UserChoiceNotifies) {
  ASSERT_TRUE(DeviceChooseComboItem(m_hwnd, 2));
  static const SeqEntry kExpected[] = {
      {kParent, WM_COMMAND, MAKEWPARAM(kId, CBN_SETFOCUS), kControl, SEQ_SENT, 0},
      {kParent, WM_COMMAND, MAKEWPARAM(kId, CBN_DROPDOWN), kControl, SEQ_SENT, 0},
      {kParent, WM_COMMAND, MAKEWPARAM(kId, CBN_SELCHANGE), kControl, SEQ_SENT, 0},
      {kParent, WM_COMMAND, MAKEWPARAM(kId, CBN_SELENDOK), kControl, SEQ_SENT, 0},
      {kParent, WM_COMMAND, MAKEWPARAM(kId, CBN_CLOSEUP), kControl, SEQ_SENT, 0},
  };
  SEQ_CHECK(kExpected);
  EXPECT_EQ(SendMessageW(m_hwnd, CB_GETCURSEL, 0, 0), 2);
  EXPECT_FALSE(SendMessageW(m_hwnd, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_FALSE(DeviceChooseComboItem(m_hwnd, 8));
}

}  // namespace
