// What the user's keys and taps do to the controls, and what scrolling leaves behind: a multi-line
// edit control scrolled with EM_LINESCROLL and moved through with Up / Down / Page Up / Page Down
// (EM_GETFIRSTVISIBLELINE, EM_LINEFROMCHAR, its own vertical bar), Return and a double click in a
// list view (NM_RETURN, NM_DBLCLK), and the scroll bars of a window made after another was
// destroyed.
#include "controls.h"

namespace {

const int kLines = 60;  // lines of the edit tests' text (more than three pages on either side)

// "line 00\r\nline 01\r\n...line 59": lines of one length, so that a column is the same
// place on every line whatever the font.
void FillLines(HWND hwnd) {
  static WCHAR s_text[kLines * 9 + 1];
  WCHAR* p = s_text;
  for (int i = 0; i < kLines; i++) {
    const WCHAR* pszWord = TEXT("line ");
    while (*pszWord) *p++ = *pszWord++;
    *p++ = (WCHAR)('0' + i / 10);
    *p++ = (WCHAR)('0' + i % 10);
    if (i + 1 < kLines) {
      *p++ = '\r';
      *p++ = '\n';
    }
  }
  *p = 0;
  SetWindowTextW(hwnd, s_text);
}

int FirstVisible(HWND hwnd) { return (int)SendMessageW(hwnd, EM_GETFIRSTVISIBLELINE, 0, 0); }

// The caret's position (the edit has no selection in these tests).
DWORD Caret(HWND hwnd) {
  DWORD dwStart = 0, dwEnd = 0;
  SendMessageW(hwnd, EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
  return dwEnd;
}

int CaretLine(HWND hwnd) { return (int)SendMessageW(hwnd, EM_LINEFROMCHAR, Caret(hwnd), 0); }

int CaretColumn(HWND hwnd) {
  return (int)Caret(hwnd) - (int)SendMessageW(hwnd, EM_LINEINDEX, (WPARAM)CaretLine(hwnd), 0);
}

void Key(HWND hwnd, int vk) {
  SendMessageW(hwnd, WM_KEYDOWN, (WPARAM)vk, 1);
  SendMessageW(hwnd, WM_KEYUP, (WPARAM)vk, (LPARAM)0xC0000001u);
}

void PlaceCaret(HWND hwnd, int nLine, int nColumn) {
  int nIndex = (int)SendMessageW(hwnd, EM_LINEINDEX, (WPARAM)nLine, 0) + nColumn;
  SendMessageW(hwnd, EM_SETSEL, (WPARAM)nIndex, (LPARAM)nIndex);
}

HWND MakeEdit(HWND hwndParent, DWORD dwStyle) {
  HWND hwnd = ConfMakeControl(hwndParent, TEXT("Edit"), ES_MULTILINE | ES_AUTOVSCROLL | dwStyle, 60);
  if (!hwnd) return nullptr;
  FillLines(hwnd);
  SetFocus(hwnd);
  ConfPump();
  return hwnd;
}

// The number of lines the edit shows: from the top, Down moves the caret one line at a time and
// the view stays until the caret passes its last line. 0 when the view never moved.
int VisibleLines(HWND hwnd) {
  PlaceCaret(hwnd, 0, 0);
  for (int n = 1; n < kLines; n++) {
    Key(hwnd, VK_DOWN);
    if (FirstVisible(hwnd) != 0) return n;
  }
  return 0;
}

}  // namespace

CONF_TEST(EditScroll, LineScrollMovesTheFirstVisibleLine) {
  HWND hwndParent = ConfMakeParent();
  HWND hwnd = MakeEdit(hwndParent, 0);
  REQUIRE(hwnd != nullptr);
  CHECK_EQ(kLines, SendMessageW(hwnd, EM_GETLINECOUNT, 0, 0));
  CHECK_EQ(0, FirstVisible(hwnd));
  PlaceCaret(hwnd, 2, 3);
  struct Case {
    int dy;    // lines to scroll
    int nTop;  // first visible line afterwards
  };
  static const Case cases[] = {
      {5, 5}, {3, 8}, {-2, 6}, {0, 6}, {-100, 0},  // up past the top: the first line
  };
  for (const Case& c : cases) {
    CHECK(SendMessageW(hwnd, EM_LINESCROLL, 0, (LPARAM)c.dy));  // TRUE: a multi-line edit
    CHECK_EQ(c.nTop, FirstVisible(hwnd));
  }
  // Down to the last line, and past it: the last line goes to the top of the control.
  TODO_WINE("Wine stops scrolling where the last line reaches the bottom of the control") {
    SendMessageW(hwnd, EM_LINESCROLL, 0, kLines - 1);
    CHECK_EQ(kLines - 1, FirstVisible(hwnd));
    SendMessageW(hwnd, EM_LINESCROLL, 0, -100);
    SendMessageW(hwnd, EM_LINESCROLL, 0, 1000);
    CHECK_EQ(kLines - 1, FirstVisible(hwnd));
  }
  SendMessageW(hwnd, EM_LINESCROLL, 0, -1000);
  CHECK_EQ(0, FirstVisible(hwnd));
  // Scrolling leaves the caret where it was.
  CHECK_EQ(2, CaretLine(hwnd));
  CHECK_EQ(3, CaretColumn(hwnd));

  HWND hwndSingle = CreateWindowExW(0, TEXT("Edit"), TEXT("one line"), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 5,
                                    210, 100, 20, hwndParent, (HMENU)61, ConfInstance(), nullptr);
  REQUIRE(hwndSingle != nullptr);
  CHECK_EQ(FALSE, SendMessageW(hwndSingle, EM_LINESCROLL, 0, 1));  // FALSE: a single-line edit
  CHECK_EQ(0, SendMessageW(hwndSingle, EM_GETFIRSTVISIBLELINE, 0, 0));
  DestroyWindow(hwndParent);
}

CONF_TEST(EditScroll, UpAndDownMoveTheCaretByLines) {
  HWND hwndParent = ConfMakeParent();
  HWND hwnd = MakeEdit(hwndParent, 0);
  REQUIRE(hwnd != nullptr);
  // Within the view the caret moves and the view stays; its column stays too.
  PlaceCaret(hwnd, 1, 5);
  struct Case {
    int vk;
    int nLine, nColumn;  // the caret afterwards
  };
  static const Case cases[] = {
      {VK_DOWN, 2, 5}, {VK_DOWN, 3, 5}, {VK_UP, 2, 5}, {VK_UP, 1, 5}, {VK_UP, 0, 5},
      {VK_UP, 0, 5},  // on the first line Up goes nowhere
  };
  for (const Case& c : cases) {
    Key(hwnd, c.vk);
    CHECK_EQ(c.nLine, CaretLine(hwnd));
    CHECK_EQ(c.nColumn, CaretColumn(hwnd));
    CHECK_EQ(0, FirstVisible(hwnd));
  }
  // Down from the last visible line scrolls the view by one line to keep the caret in it.
  int nVisible = VisibleLines(hwnd);
  CHECK(nVisible > 2 && nVisible < kLines);
  CHECK_EQ(nVisible, CaretLine(hwnd));
  CHECK_EQ(1, FirstVisible(hwnd));
  // Up to the first visible line does not scroll; one more does.
  for (int n = 0; n < nVisible - 1; n++) Key(hwnd, VK_UP);
  CHECK_EQ(1, CaretLine(hwnd));
  CHECK_EQ(1, FirstVisible(hwnd));
  Key(hwnd, VK_UP);
  CHECK_EQ(0, CaretLine(hwnd));
  CHECK_EQ(0, FirstVisible(hwnd));
  // On the last line Down goes nowhere.
  PlaceCaret(hwnd, kLines - 1, 2);
  SendMessageW(hwnd, EM_SCROLLCARET, 0, 0);
  Key(hwnd, VK_DOWN);
  CHECK_EQ(kLines - 1, CaretLine(hwnd));
  CHECK_EQ(2, CaretColumn(hwnd));
  DestroyWindow(hwndParent);
}

CONF_TEST(EditScroll, PageKeysMoveTheCaretByAPage) {
  HWND hwndParent = ConfMakeParent();
  HWND hwnd = MakeEdit(hwndParent, 0);
  REQUIRE(hwnd != nullptr);
  int nVisible = VisibleLines(hwnd);
  REQUIRE(nVisible > 2 && 3 * nVisible < kLines);
  PlaceCaret(hwnd, 0, 4);
  SendMessageW(hwnd, EM_SCROLLCARET, 0, 0);
  CHECK_EQ(0, FirstVisible(hwnd));
  Key(hwnd, VK_NEXT);
  CHECK_EQ(nVisible, CaretLine(hwnd));  // a page: the lines the view shows
  CHECK_EQ(4, CaretColumn(hwnd));
  CHECK(FirstVisible(hwnd) > 0);
  Key(hwnd, VK_NEXT);
  CHECK_EQ(2 * nVisible, CaretLine(hwnd));
  Key(hwnd, VK_PRIOR);
  CHECK_EQ(nVisible, CaretLine(hwnd));
  Key(hwnd, VK_PRIOR);
  CHECK_EQ(0, CaretLine(hwnd));
  CHECK_EQ(4, CaretColumn(hwnd));
  CHECK_EQ(0, FirstVisible(hwnd));
  DestroyWindow(hwndParent);
}

CONF_TEST(EditScroll, TheVerticalBarFollowsTheView) {
  HWND hwndParent = ConfMakeParent();
  HWND hwnd = MakeEdit(hwndParent, WS_VSCROLL);
  REQUIRE(hwnd != nullptr);
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  CHECK(GetScrollInfo(hwnd, SB_VERT, &si));
  CHECK_EQ(0, si.nMin);
  CHECK_EQ(kLines - 1, si.nMax);  // a position per line
  CHECK_EQ(0, si.nPos);
  int nPage = (int)si.nPage;
  CHECK(nPage > 2 && nPage < kLines);
  SendMessageW(hwnd, EM_LINESCROLL, 0, 7);
  CHECK(GetScrollInfo(hwnd, SB_VERT, &si));
  CHECK_EQ(7, si.nPos);
  // Its own WM_VSCROLL scrolls the view; the caret stays.
  PlaceCaret(hwnd, 8, 1);
  struct Case {
    WPARAM wParam;
    int nTop;
  };
  const Case cases[] = {
      {SB_LINEDOWN, 8},        {SB_LINEUP, 7},         {SB_PAGEDOWN, 7 + nPage}, {SB_PAGEUP, 7},
      {MAKEWPARAM(SB_THUMBPOSITION, 12), 12},          {SB_TOP, 0},
  };
  for (const Case& c : cases) {
    SendMessageW(hwnd, WM_VSCROLL, c.wParam, 0);
    CHECK_EQ(c.nTop, FirstVisible(hwnd));
    CHECK(GetScrollInfo(hwnd, SB_VERT, &si));
    CHECK_EQ(c.nTop, si.nPos);
    CHECK_EQ(8, CaretLine(hwnd));
    CHECK_EQ(1, CaretColumn(hwnd));
  }
  DestroyWindow(hwndParent);
}

namespace {

const UINT kListKeyCodes[] = {(UINT)NM_RETURN, (UINT)NM_CLICK, (UINT)NM_DBLCLK, 0};

HWND MakeFilledList(HWND hwndParent) {
  HWND hwnd = ConfMakeControl(hwndParent, WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL, 62);
  if (!hwnd) return nullptr;
  LVCOLUMNW col = {};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.cx = 150;
  col.pszText = (LPWSTR)TEXT("Name");
  SendMessageW(hwnd, LVM_INSERTCOLUMNW, 0, (LPARAM)&col);
  static const WCHAR* const names[] = {TEXT("Anna"), TEXT("Boris"), TEXT("Clara")};
  for (int i = 0; i < 3; i++) {
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = (LPWSTR)names[i];
    SendMessageW(hwnd, LVM_INSERTITEMW, 0, (LPARAM)&item);
  }
  return hwnd;
}

}  // namespace

CONF_TEST(ListViewInput, ReturnSendsNmReturn) {
  HWND hwndParent = ConfMakeParent();
  HWND hwnd = MakeFilledList(hwndParent);
  REQUIRE(hwnd != nullptr);
  LVITEMW item = {};
  item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(hwnd, LVM_SETITEMSTATE, 1, (LPARAM)&item);
  SetFocus(hwnd);
  ConfPump();
  g_pNotifyCodes = kListKeyCodes;
  ConfSeqClear();
  SendMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 0x001C0001);
  SendMessageW(hwnd, WM_KEYUP, VK_RETURN, (LPARAM)0xC01C0001u);
  ConfPump();
  static const ConfMsg expected[] = {
      {1, WM_NOTIFY, (UINT)NM_RETURN, 0, CONF_SENT},
  };
  CHECK_SEQ(expected, "Return in a list view");
  DestroyWindow(hwndParent);
}

namespace {

LPARAM ActivateItem(const NMHDR* pnm) { return ((const NMLISTVIEW*)pnm)->iItem; }

}  // namespace

CONF_TEST(ListViewInput, DoubleClickSendsNmDblclk) {
  HWND hwndParent = ConfMakeParent();
  HWND hwnd = MakeFilledList(hwndParent);
  REQUIRE(hwnd != nullptr);
  RECT rc = {LVIR_BOUNDS, 0, 0, 0};
  REQUIRE(SendMessageW(hwnd, LVM_GETITEMRECT, 2, (LPARAM)&rc));
  LPARAM pt = MAKELPARAM(20, (rc.top + rc.bottom) / 2);
  ConfPump();
  g_pNotifyCodes = kListKeyCodes;
  g_pfnNotifyValue = ActivateItem;
  ConfSeqClear();
  // What the system posts for a double click on a window whose class has CS_DBLCLKS.
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, pt);
  PostMessageW(hwnd, WM_LBUTTONUP, 0, pt);
  PostMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, pt);
  PostMessageW(hwnd, WM_LBUTTONUP, 0, pt);
  ConfPump();
  static const ConfMsg expected[] = {
      {1, WM_NOTIFY, (UINT)NM_CLICK, 2, CONF_ANYKIND},
      {1, WM_NOTIFY, (UINT)NM_DBLCLK, 2, CONF_ANYKIND},
  };
  CHECK_SEQ(expected, "a double click on the third item");
  CHECK_EQ(2, SendMessageW(hwnd, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED));
  DestroyWindow(hwndParent);
}

CONF_TEST(Scroll, BarsOfANewWindowStartFresh) {
  HWND hwndParent = ConfMakeParent();
  REQUIRE(hwndParent != nullptr);
  HWND hwndOld = ConfMakeControl(hwndParent, TEXT("Static"), WS_VSCROLL | WS_HSCROLL, 63);
  REQUIRE(hwndOld != nullptr);
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 5;
  si.nMax = 50;
  si.nPage = 10;
  si.nPos = 30;
  CHECK_EQ(30, SetScrollInfo(hwndOld, SB_VERT, &si, TRUE));
  CHECK_EQ(30, SetScrollInfo(hwndOld, SB_HORZ, &si, TRUE));
  DestroyWindow(hwndOld);
  si.fMask = SIF_ALL;
  CHECK(!GetScrollInfo(hwndOld, SB_VERT, &si));  // its bars went with it
  // A new window of the same kind starts with the default range of a window's bar, 0 to 100, at 0.
  for (int n = 0; n < 3; n++) {
    HWND hwndNew = ConfMakeControl(hwndParent, TEXT("Static"), WS_VSCROLL | WS_HSCROLL, 63);
    REQUIRE(hwndNew != nullptr);
    for (int nBar = SB_HORZ; nBar <= SB_VERT; nBar++) {
      SCROLLINFO got = {};
      got.cbSize = sizeof got;
      got.fMask = SIF_ALL;
      CHECK(GetScrollInfo(hwndNew, nBar, &got));
      CHECK_EQ(0, got.nMin);
      CHECK_EQ(100, got.nMax);
      CHECK_EQ(0u, got.nPage);
      CHECK_EQ(0, got.nPos);
    }
    si.fMask = SIF_RANGE | SIF_POS;
    SetScrollInfo(hwndNew, SB_VERT, &si, TRUE);
    DestroyWindow(hwndNew);
  }
  DestroyWindow(hwndParent);
}
