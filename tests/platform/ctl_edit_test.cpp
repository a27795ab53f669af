// Tests of the edit control, driven from another thread: text, selection, caret, replacement,
// the limit, read-only mode, typing with WM_CHAR and the EN_UPDATE / EN_CHANGE notifications;
// the lines and the view of a multi-line field: Up / Down / Page Up / Page Down, EM_LINESCROLL,
// EM_GETFIRSTVISIBLELINE and its own vertical scroll bar.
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

// ---- Lines, pages and the view of a multi-line field ------------------------------------------

// A field of the fixture's size (280 x 160) shows 12 lines of 13 pixels.
const int kPage = 12;

// "line 00\r\n...line 39": 40 lines of 7 characters.
std::u16string Lines(int cLines) {
  std::u16string text;
  for (int i = 0; i < cLines; ++i) {
    if (i > 0) text += u"\r\n";
    text += u"line ";
    text += static_cast<char16_t>(u'0' + i / 10);
    text += static_cast<char16_t>(u'0' + i % 10);
  }
  return text;
}

class EditLinesTest : public EditTest {
 protected:
  void Key(int vk) {
    SendMessageW(m_hwnd, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
    SendMessageW(m_hwnd, WM_KEYUP, static_cast<WPARAM>(vk), static_cast<LPARAM>(0xC0000001u));
  }
  int Index(int nLine, int nColumn) {
    return static_cast<int>(SendMessageW(m_hwnd, EM_LINEINDEX, static_cast<WPARAM>(nLine), 0)) + nColumn;
  }
  int Top() { return static_cast<int>(SendMessageW(m_hwnd, EM_GETFIRSTVISIBLELINE, 0, 0)); }
  int LineOf(DWORD pos) { return static_cast<int>(SendMessageW(m_hwnd, EM_LINEFROMCHAR, pos, 0)); }
  SCROLLINFO Bar() {
    SCROLLINFO si{sizeof si, SIF_ALL, -1, -1, 0, -1, 0};
    EXPECT_TRUE(GetScrollInfo(m_hwnd, SB_VERT, &si));
    return si;
  }
};

// Up and Down move the caret to the line above or below, at the same column or at the end of a
// shorter line, and go nowhere from the first or the last line; the selection collapses to the
// caret, or with Shift grows from where it was anchored.
TEST_F(EditLinesTest, UpAndDownMoveTheCaretByLines) {
  Make(ES_MULTILINE | ES_WANTRETURN);
  // Lines: 0 "alpha" (index 0), 1 "be" (7), 2 "" (11), 3 "gamma ray" (13), 4 "delta" (24).
  ASSERT_TRUE(SetWindowTextW(m_hwnd, u"alpha\r\nbe\r\n\r\ngamma ray\r\ndelta"));
  struct Case {
    const char* pszKeys;  // D: Down, U: Up
    bool fShift;
    int selStart, selEnd;  // EM_SETSEL before the keys (the caret at selEnd)
    DWORD wantStart, wantEnd;
  };
  static const Case kCases[] = {
      {"D", false, 3, 3, 9, 9},       // to the end of the shorter line
      {"DD", false, 3, 3, 11, 11},    // an empty line
      {"DDD", false, 3, 3, 13, 13},   // the column of the empty line
      {"D", false, 20, 20, 29, 29},   // "gamma r|ay" to "delta|": the end of the line
      {"DD", false, 26, 26, 26, 26},  // on the last line Down goes nowhere
      {"U", false, 8, 8, 1, 1},
      {"UU", false, 2, 2, 2, 2},      // on the first line Up goes nowhere
      {"D", false, 0, 3, 9, 9},       // a selection collapses at the caret's new place
      {"D", true, 2, 2, 2, 9},        // Shift: the selection grows from the anchor
      {"DU", true, 2, 2, 2, 2},
      {"U", true, 15, 15, 11, 15},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.pszKeys) + (c.fShift ? " with Shift" : "") + " from " + std::to_string(c.selEnd));
    SendMessageW(m_hwnd, EM_SETSEL, static_cast<WPARAM>(c.selStart), c.selEnd);
    DeviceSetShift(c.fShift);
    for (const char* p = c.pszKeys; *p; ++p) Key(*p == 'D' ? VK_DOWN : VK_UP);
    DeviceSetShift(false);
    DWORD s = 99, e = 99;
    Sel(&s, &e);
    EXPECT_EQ(s, c.wantStart);
    EXPECT_EQ(e, c.wantEnd);
  }
}

// Down past the last visible line scrolls the view a line; Page Down and Page Up move the view by
// a page and the caret with it, keeping its row; the view stops where the last line is at the
// bottom, and then the caret goes on to the last line.
TEST_F(EditLinesTest, PageKeysMoveTheViewAndTheCaret) {
  Make(ES_MULTILINE | ES_WANTRETURN);
  const int cLines = 40;
  struct Case {
    const char* pszKeys;  // N: Page Down, P: Page Up, D: Down, U: Up
    int nTop;             // first visible line afterwards
    int nCaretLine;       // the caret's line afterwards (at column 3)
  } const kCases[] = {
      {"N", kPage, kPage},
      {"NNP", kPage, kPage},
      {"NNNNNNNN", cLines - kPage, cLines - 1},
      {"NNNNNNNNP", cLines - 2 * kPage, cLines - 1 - kPage},
      {"P", 0, 0},
      {"DD", 0, 2},
      {"DDDDDDDDDDDD", 1, kPage},  // the caret leaves the view: it follows a line
      {"NUU", kPage - 2, kPage - 2},
      {"NDDDDU", kPage, kPage + 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszKeys);
    ASSERT_TRUE(SetWindowTextW(m_hwnd, Lines(cLines).c_str()));  // the view and the caret at the top
    SendMessageW(m_hwnd, EM_SETSEL, 3, 3);
    for (const char* p = c.pszKeys; *p; ++p)
      Key(*p == 'N' ? VK_NEXT : *p == 'P' ? VK_PRIOR : *p == 'D' ? VK_DOWN : VK_UP);
    DWORD s = 0, e = 0;
    Sel(&s, &e);
    EXPECT_EQ(s, e);
    EXPECT_EQ(Top(), c.nTop);
    EXPECT_EQ(LineOf(e), c.nCaretLine);
    EXPECT_EQ(static_cast<int>(e), Index(c.nCaretLine, 3));
  }
}

// EM_LINESCROLL moves the first visible line by lines, no higher than the first line and no lower
// than the last line at the top; the caret stays where it is until EM_SCROLLCARET brings it into
// view. A single-line field answers FALSE and does not scroll.
TEST_F(EditLinesTest, LineScrollMovesTheFirstVisibleLine) {
  Make(ES_MULTILINE | ES_WANTRETURN);
  ASSERT_TRUE(SetWindowTextW(m_hwnd, Lines(40).c_str()));
  const int caret = Index(2, 4);
  SendMessageW(m_hwnd, EM_SETSEL, static_cast<WPARAM>(caret), caret);
  struct Case {
    int dy;
    int nTop;
  } const kCases[] = {{5, 5}, {3, 8}, {-2, 6}, {0, 6}, {-100, 0}, {39, 39}, {-4, 35}, {1000, 39}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.dy);
    EXPECT_EQ(SendMessageW(m_hwnd, EM_LINESCROLL, 0, c.dy), TRUE);
    EXPECT_EQ(Top(), c.nTop);
    DWORD s = 0, e = 0;
    Sel(&s, &e);
    EXPECT_EQ(static_cast<int>(e), caret);
  }
  EXPECT_TRUE(SendMessageW(m_hwnd, EM_SCROLLCARET, 0, 0));
  EXPECT_EQ(Top(), 2);
  ASSERT_TRUE(SetWindowTextW(m_hwnd, u"short"));  // new text: the view is at the top again
  EXPECT_EQ(Top(), 0);
  EXPECT_EQ(SendMessageW(m_hwnd, EM_LINESCROLL, 0, 3), TRUE);
  EXPECT_EQ(Top(), 0);  // one line: it is already the last line at the top
}

TEST_F(EditLinesTest, SingleLineFieldDoesNotScrollByLines) {
  Make(ES_AUTOHSCROLL);
  ASSERT_TRUE(SetWindowTextW(m_hwnd, u"one line"));
  EXPECT_EQ(SendMessageW(m_hwnd, EM_LINESCROLL, 0, 1), FALSE);
  EXPECT_EQ(Top(), 0);
}

// A field with WS_VSCROLL keeps its bar in step with the view: a position per line, a page of the
// lines it shows, the first visible line as the position; WM_VSCROLL (what a tap on the bar sends
// the field) scrolls the view within the bar's range and leaves the caret.
TEST_F(EditLinesTest, VerticalBarFollowsTheViewAndScrollsIt) {
  Make(ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL);
  const int cLines = 40;
  ASSERT_TRUE(SetWindowTextW(m_hwnd, Lines(cLines).c_str()));
  SCROLLINFO si = Bar();
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, cLines - 1);
  EXPECT_EQ(si.nPage, static_cast<UINT>(kPage));
  EXPECT_EQ(si.nPos, 0);
  SendMessageW(m_hwnd, EM_LINESCROLL, 0, 7);
  EXPECT_EQ(Bar().nPos, 7);
  SendMessageW(m_hwnd, EM_SETSEL, static_cast<WPARAM>(Index(8, 0)), Index(8, 0));
  Key(VK_NEXT);
  EXPECT_EQ(Bar().nPos, 7 + kPage);

  const int caret = Index(9, 2);
  SendMessageW(m_hwnd, EM_SETSEL, static_cast<WPARAM>(caret), caret);
  SendMessageW(m_hwnd, EM_LINESCROLL, 0, -100);
  struct Case {
    WPARAM wParam;  // code and thumb position
    int nTop;       // first visible line and bar position afterwards
  } const kCases[] = {
      {SB_LINEDOWN, 1},  {SB_LINEUP, 0},     {SB_LINEUP, 0},
      {SB_PAGEDOWN, kPage}, {SB_PAGEUP, 0},  {MAKEWPARAM(SB_THUMBPOSITION, 12), 12},
      {MAKEWPARAM(SB_THUMBTRACK, 20), 20},   {SB_BOTTOM, cLines - kPage},
      {SB_LINEDOWN, cLines - kPage},         {SB_PAGEUP, cLines - 2 * kPage},
      {SB_ENDSCROLL, cLines - 2 * kPage},    {SB_TOP, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.wParam);
    EXPECT_EQ(SendMessageW(m_hwnd, WM_VSCROLL, c.wParam, 0), 0);
    EXPECT_EQ(Top(), c.nTop);
    EXPECT_EQ(Bar().nPos, c.nTop);
    DWORD s = 0, e = 0;
    Sel(&s, &e);
    EXPECT_EQ(static_cast<int>(e), caret);
  }

  // Typing at the end brings the last line into view; the bar follows, also when lines are added.
  SendMessageW(m_hwnd, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  Key(VK_END);
  Type(u"\rmore");
  si = Bar();
  EXPECT_EQ(si.nMax, cLines);
  EXPECT_EQ(si.nPos, cLines + 1 - kPage);
  EXPECT_EQ(Top(), cLines + 1 - kPage);

  // A smaller field shows fewer lines: the page follows its size.
  ASSERT_TRUE(MoveWindow(m_hwnd, 5, 5, 280, 5 * 13 + 4, TRUE));
  EXPECT_EQ(Bar().nPage, 5u);
  // New text: the bar goes back to the top with the view.
  ASSERT_TRUE(SetWindowTextW(m_hwnd, u"a\r\nb"));
  si = Bar();
  EXPECT_EQ(si.nMax, 1);
  EXPECT_EQ(si.nPos, 0);
}

}  // namespace
