// Tests of the edit control, driven from another thread: text, selection, caret, replacement,
// the limit, read-only mode, typing with WM_CHAR and the EN_UPDATE / EN_CHANGE notifications.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace {

const int kId = 53;

class EditTest : public UiThreadTest {
 protected:
  void Make(DWORD dwStyle) {
    StartProgram([this, dwStyle](HWND hwndParent) { m_hwnd = MakeControl(hwndParent, u"Edit", dwStyle, kId); });
    ASSERT_NE(m_hwnd, nullptr);
    SeqTake();
  }
  std::u16string Text() {
    WCHAR buf[64];
    GetWindowTextW(m_hwnd, buf, 64);
    return buf;
  }
  void Sel(DWORD* pStart, DWORD* pEnd) {
    SendMessageW(m_hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(pStart), reinterpret_cast<LPARAM>(pEnd));
  }
  // Sends WM_CHAR for each character, as the keyboard of the program's thread does.
  void Type(const char16_t* text) {
    for (const char16_t* p = text; *p; ++p) SendMessageW(m_hwnd, WM_CHAR, *p, 1);
  }
  HWND m_hwnd = nullptr;
};

const SeqEntry kChange[] = {
    {UiThreadTest::kParent, WM_COMMAND, MAKEWPARAM(kId, EN_UPDATE), UiThreadTest::kControl, SEQ_SENT, 0},
    {UiThreadTest::kParent, WM_COMMAND, MAKEWPARAM(kId, EN_CHANGE), UiThreadTest::kControl, SEQ_SENT, 0},
};

TEST_F(EditTest, TextAndSelection) {
  Make(ES_AUTOHSCROLL);
  EXPECT_TRUE(SetWindowTextW(m_hwnd, u"Hello world"));
  SEQ_CHECK(kChange);  // a single-line field reports WM_SETTEXT
  EXPECT_EQ(GetWindowTextLengthW(m_hwnd), 11);
  WCHAR buf[6];
  EXPECT_EQ(GetWindowTextW(m_hwnd, buf, 6), 5);
  EXPECT_EQ(std::u16string(buf), u"Hello");
  struct Case {
    int start, end;
    DWORD wantStart, wantEnd;
  };
  static const Case kCases[] = {{2, 5, 2, 5}, {5, 2, 2, 5}, {0, -1, 0, 11}, {3, 99, 3, 11}, {17, 17, 11, 11}};
  for (const auto& c : kCases) {
    SendMessageW(m_hwnd, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
    DWORD s = 99, e = 99;
    LRESULT r = SendMessageW(m_hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    EXPECT_EQ(s, c.wantStart) << c.start << "," << c.end;
    EXPECT_EQ(e, c.wantEnd);
    EXPECT_EQ(static_cast<DWORD>(r), static_cast<DWORD>(MAKELONG(c.wantStart, c.wantEnd)));
  }
  EXPECT_TRUE(SendMessageW(m_hwnd, EM_SCROLLCARET, 0, 0));
  SendMessageW(m_hwnd, EM_SETSEL, 6, 11);
  SeqTake();
  SendMessageW(m_hwnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"there"));
  SEQ_CHECK(kChange);
  EXPECT_EQ(Text(), u"Hello there");
  DWORD s = 0, e = 0;
  Sel(&s, &e);
  EXPECT_EQ(s, 11u);  // the caret follows the inserted text
  EXPECT_EQ(e, 11u);
  SendMessageW(m_hwnd, EM_SETSEL, 0, 5);
  SendMessageW(m_hwnd, EM_SETSEL, static_cast<WPARAM>(-1), 0);  // no selection any more
  Sel(&s, &e);
  EXPECT_EQ(s, e);
}

TEST_F(EditTest, TypingLimitAndReadOnly) {
  Make(0);
  SendMessageW(m_hwnd, EM_LIMITTEXT, 5, 0);
  EXPECT_EQ(SendMessageW(m_hwnd, EM_GETLIMITTEXT, 0, 0), 5);
  Type(u"abc");
  EXPECT_EQ(Text(), u"abc");
  EXPECT_EQ(SeqTake().size(), 6u);  // EN_UPDATE and EN_CHANGE per character
  SendMessageW(m_hwnd, EM_SETSEL, 1, 2);
  Type(u"XY");          // replaces the selection, then inserts
  EXPECT_EQ(Text(), u"aXYc");
  Type(u"12");          // the fifth character fits, the sixth does not
  EXPECT_EQ(Text(), u"aXY1c");
  std::vector<SeqEntry> got = SeqTake();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().wParam, static_cast<WPARAM>(MAKEWPARAM(kId, EN_MAXTEXT)));
  Type(u"\b");
  EXPECT_EQ(Text(), u"aXYc");
  EXPECT_TRUE(SetWindowTextW(m_hwnd, u"much longer than five"));  // the limit is for typing only
  EXPECT_EQ(GetWindowTextLengthW(m_hwnd), 21);

  SendMessageW(m_hwnd, EM_SETREADONLY, TRUE, 0);
  SeqTake();
  Type(u"zz");
  EXPECT_EQ(GetWindowTextLengthW(m_hwnd), 21);
  EXPECT_TRUE(SeqTake().empty());
  SendMessageW(m_hwnd, EM_SETSEL, 0, -1);
  SendMessageW(m_hwnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"set"));  // a program may
  EXPECT_EQ(Text(), u"set");
}

TEST_F(EditTest, MultiLine) {
  Make(ES_MULTILINE | ES_WANTRETURN);
  EXPECT_TRUE(SetWindowTextW(m_hwnd, u"one"));
  EXPECT_TRUE(SeqTake().empty());  // a multi-line field does not report WM_SETTEXT
  SendMessageW(m_hwnd, EM_SETSEL, 3, 3);
  Type(u"\rtwo");
  EXPECT_EQ(Text(), u"one\r\ntwo");
  EXPECT_EQ(SendMessageW(m_hwnd, EM_GETLINECOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(m_hwnd, EM_LINEINDEX, 1, 0), 5);
  EXPECT_EQ(SendMessageW(m_hwnd, EM_LINEFROMCHAR, 6, 0), 1);
  EXPECT_EQ(SendMessageW(m_hwnd, EM_LINELENGTH, 6, 0), 3);
  Type(u"\b\b\b\b");  // the line break goes as one
  EXPECT_EQ(Text(), u"one");
}

}  // namespace
