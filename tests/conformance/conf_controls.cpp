// The smaller controls the agent drives: tab (selection without notification), toolbar (check
// states, button text), combo box (prefix search and selection), edit (text and selection),
// button (BM_CLICK) and scroll information.
#include "controls.h"

namespace {
const UINT kTabCodes[] = {(UINT)TCN_SELCHANGING, (UINT)TCN_SELCHANGE, 0};
}

CONF_TEST(Tab, SetCurSelSendsNoNotification) {
  HWND hwndParent = ConfMakeParent();
  HWND hwnd = ConfMakeControl(hwndParent, WC_TABCONTROLW, 0, 50);
  REQUIRE(hwnd != nullptr);
  static const WCHAR* const names[] = {TEXT("General"), TEXT("Options"), TEXT("About")};
  for (int i = 0; i < 3; i++) {
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = (LPWSTR)names[i];
    CHECK_EQ(i, SendMessageW(hwnd, TCM_INSERTITEMW, (WPARAM)i, (LPARAM)&item));
  }
  CHECK_EQ(3, SendMessageW(hwnd, TCM_GETITEMCOUNT, 0, 0));
  g_pNotifyCodes = kTabCodes;
  ConfSeqClear();
  SendMessageW(hwnd, TCM_SETCURSEL, 0, 0);
  CHECK_EQ(0, SendMessageW(hwnd, TCM_SETCURSEL, 2, 0));  // answers the previous selection
  CHECK_EQ(2, SendMessageW(hwnd, TCM_GETCURSEL, 0, 0));
  CHECK_EQ(-1, SendMessageW(hwnd, TCM_SETCURSEL, 7, 0));  // out of range: refused
  CHECK_EQ(2, SendMessageW(hwnd, TCM_GETCURSEL, 0, 0));
  CHECK_EQ(2, SendMessageW(hwnd, TCM_SETCURSEL, 1, 0));
  CHECK_EQ(0u, ConfSeqCount());  // TCM_SETCURSEL never notifies the parent
  WCHAR buf[32];
  TCITEMW item = {};
  item.mask = TCIF_TEXT;
  item.pszText = buf;
  item.cchTextMax = 32;
  CHECK(SendMessageW(hwnd, TCM_GETITEMW, 1, (LPARAM)&item));
  CHECK_STR(TEXT("Options"), buf);
  CHECK(SendMessageW(hwnd, TCM_DELETEITEM, 0, 0));
  CHECK_EQ(2, SendMessageW(hwnd, TCM_GETITEMCOUNT, 0, 0));
  DestroyWindow(hwndParent);
}

CONF_TEST(Tab, SetCurFocusSelectsAndNotifies) {
  HWND hwndParent = ConfMakeParent();
  HWND hwnd = ConfMakeControl(hwndParent, WC_TABCONTROLW, 0, 56);
  REQUIRE(hwnd != nullptr);
  for (int i = 0; i < 3; i++) {
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = (LPWSTR)TEXT("tab");
    SendMessageW(hwnd, TCM_INSERTITEMW, (WPARAM)i, (LPARAM)&item);
  }
  SendMessageW(hwnd, TCM_SETCURSEL, 0, 0);
  g_pNotifyCodes = kTabCodes;
  ConfSeqClear();
  // Without TCS_BUTTONS, moving the focus moves the selection, with both notifications.
  SendMessageW(hwnd, TCM_SETCURFOCUS, 2, 0);
  CHECK_EQ(2, SendMessageW(hwnd, TCM_GETCURSEL, 0, 0));
  CHECK_EQ(2, SendMessageW(hwnd, TCM_GETCURFOCUS, 0, 0));
  static const ConfMsg expected[] = {
      {1, WM_NOTIFY, (UINT)TCN_SELCHANGING, 0, CONF_SENT},
      {1, WM_NOTIFY, (UINT)TCN_SELCHANGE, 0, CONF_SENT},
  };
  CHECK_SEQ(expected, "TCM_SETCURFOCUS");
  // A parent that answers TRUE to TCN_SELCHANGING keeps the selection.
  g_uVetoCode = (UINT)TCN_SELCHANGING;
  SendMessageW(hwnd, TCM_SETCURFOCUS, 1, 0);
  TODO_WINE("Wine moves the selection by TCM_SETCURFOCUS although the parent answered TRUE to TCN_SELCHANGING") {
    CHECK_EQ(2, SendMessageW(hwnd, TCM_GETCURSEL, 0, 0));
  }
  static const ConfMsg vetoed[] = {
      {1, WM_NOTIFY, (UINT)TCN_SELCHANGING, 0, CONF_SENT},
  };
  CHECK_SEQ(vetoed, "TCM_SETCURFOCUS refused by the parent");
  DestroyWindow(hwndParent);
}

CONF_TEST(Toolbar, CheckStatesAndButtonText) {
  HWND hwndParent = ConfMakeParent();
  HWND hwnd = ConfMakeControl(hwndParent, TOOLBARCLASSNAMEW, CCS_NORESIZE | CCS_NOPARENTALIGN, 51);
  REQUIRE(hwnd != nullptr);
  SendMessageW(hwnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  static const WCHAR kStrings[] = TEXT("Bold\0Italic\0Plain\0");
  CHECK_EQ(0, SendMessageW(hwnd, TB_ADDSTRINGW, 0, (LPARAM)kStrings));  // index of the first string
  TBBUTTON buttons[4] = {};
  static const int ids[] = {601, 602, 0, 603};
  static const BYTE styles[] = {TBSTYLE_CHECK, TBSTYLE_CHECK, TBSTYLE_SEP, TBSTYLE_BUTTON};
  static const INT_PTR strings[] = {0, 1, 0, 2};
  for (int i = 0; i < 4; i++) {
    buttons[i].iBitmap = I_IMAGENONE;
    buttons[i].idCommand = ids[i];
    buttons[i].fsState = TBSTATE_ENABLED;
    buttons[i].fsStyle = styles[i];
    buttons[i].iString = strings[i];
  }
  CHECK(SendMessageW(hwnd, TB_ADDBUTTONSW, 4, (LPARAM)buttons));
  CHECK_EQ(4, SendMessageW(hwnd, TB_BUTTONCOUNT, 0, 0));
  CHECK_EQ(3, SendMessageW(hwnd, TB_COMMANDTOINDEX, 603, 0));
  CHECK_EQ(-1, SendMessageW(hwnd, TB_COMMANDTOINDEX, 999, 0));

  CHECK_EQ(0, SendMessageW(hwnd, TB_ISBUTTONCHECKED, 601, 0));
  CHECK(SendMessageW(hwnd, TB_CHECKBUTTON, 601, MAKELPARAM(TRUE, 0)));
  CHECK(SendMessageW(hwnd, TB_ISBUTTONCHECKED, 601, 0) != 0);
  CHECK_EQ((LRESULT)(TBSTATE_CHECKED | TBSTATE_ENABLED), SendMessageW(hwnd, TB_GETSTATE, 601, 0) & 0xFF);
  CHECK(SendMessageW(hwnd, TB_CHECKBUTTON, 601, MAKELPARAM(FALSE, 0)));
  CHECK_EQ(0, SendMessageW(hwnd, TB_ISBUTTONCHECKED, 601, 0));
  CHECK(SendMessageW(hwnd, TB_ENABLEBUTTON, 602, MAKELPARAM(FALSE, 0)));
  CHECK_EQ(0, SendMessageW(hwnd, TB_ISBUTTONENABLED, 602, 0));
  CHECK(SendMessageW(hwnd, TB_SETSTATE, 602, MAKELPARAM(TBSTATE_ENABLED | TBSTATE_CHECKED, 0)));
  CHECK(SendMessageW(hwnd, TB_ISBUTTONCHECKED, 602, 0) != 0);
  CHECK(SendMessageW(hwnd, TB_ISBUTTONENABLED, 602, 0) != 0);
  CHECK_EQ(-1, SendMessageW(hwnd, TB_GETSTATE, 999, 0));

  struct TextCase {
    int id;
    const WCHAR* pszText;
  };
  static const TextCase texts[] = {{601, TEXT("Bold")}, {602, TEXT("Italic")}, {603, TEXT("Plain")}};
  for (const TextCase& c : texts) {
    WCHAR buf[32] = {};
    CHECK_EQ((LRESULT)ConfLen(c.pszText), SendMessageW(hwnd, TB_GETBUTTONTEXTW, c.id, (LPARAM)buf));
    CHECK_STR(c.pszText, buf);
    CHECK_EQ((LRESULT)ConfLen(c.pszText), SendMessageW(hwnd, TB_GETBUTTONTEXTW, c.id, 0));  // length only
  }
  TBBUTTON got = {};
  CHECK(SendMessageW(hwnd, TB_GETBUTTON, 1, (LPARAM)&got));
  CHECK_EQ(602, got.idCommand);
  CHECK_EQ((BYTE)TBSTYLE_CHECK, got.fsStyle);
  CHECK_EQ((BYTE)(TBSTATE_ENABLED | TBSTATE_CHECKED), got.fsState);
  DestroyWindow(hwndParent);
}

CONF_TEST(ComboBox, FindAndSelectByPrefix) {
  HWND hwndParent = ConfMakeParent();
  HWND hwnd = ConfMakeControl(hwndParent, TEXT("ComboBox"), CBS_DROPDOWNLIST | WS_VSCROLL, 52);
  REQUIRE(hwnd != nullptr);
  static const WCHAR* const items[] = {TEXT("Apple"), TEXT("apricot"), TEXT("Banana"), TEXT("Blueberry"), TEXT("ap")};
  for (int i = 0; i < 5; i++) CHECK_EQ(i, SendMessageW(hwnd, CB_ADDSTRING, 0, (LPARAM)items[i]));
  CHECK_EQ(5, SendMessageW(hwnd, CB_GETCOUNT, 0, 0));
  CHECK_EQ(CB_ERR, SendMessageW(hwnd, CB_GETCURSEL, 0, 0));
  struct Case {
    UINT msg;
    int start;  // the search starts after this item (-1: from the first) and wraps around
    const WCHAR* psz;
    int want;
  };
  static const Case cases[] = {
      {CB_FINDSTRING, -1, TEXT("ap"), 0},          // prefix, any case
      {CB_FINDSTRING, 0, TEXT("AP"), 1},
      {CB_FINDSTRING, 1, TEXT("ap"), 4},
      {CB_FINDSTRING, 4, TEXT("ap"), 0},           // wraps to the start
      {CB_FINDSTRING, -1, TEXT("blue"), 3},
      {CB_FINDSTRING, -1, TEXT("berry"), CB_ERR},  // only at the start
      {CB_FINDSTRING, -1, TEXT("Apples"), CB_ERR},
      {CB_FINDSTRINGEXACT, -1, TEXT("AP"), 4},     // whole text, any case
      {CB_FINDSTRINGEXACT, -1, TEXT("Appl"), CB_ERR},
  };
  for (const Case& c : cases) CHECK_EQ(c.want, SendMessageW(hwnd, c.msg, (WPARAM)c.start, (LPARAM)c.psz));

  CHECK_EQ(2, SendMessageW(hwnd, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)TEXT("b")));
  CHECK_EQ(2, SendMessageW(hwnd, CB_GETCURSEL, 0, 0));
  CHECK_EQ(3, SendMessageW(hwnd, CB_SELECTSTRING, 2, (LPARAM)TEXT("B")));
  CHECK_EQ(3, SendMessageW(hwnd, CB_GETCURSEL, 0, 0));
  CHECK_EQ(CB_ERR, SendMessageW(hwnd, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)TEXT("zz")));
  CHECK_EQ(3, SendMessageW(hwnd, CB_GETCURSEL, 0, 0));  // a failed search keeps the selection
  WCHAR buf[32];
  CHECK_EQ(9, SendMessageW(hwnd, CB_GETLBTEXTLEN, 3, 0));
  CHECK_EQ(9, SendMessageW(hwnd, CB_GETLBTEXT, 3, (LPARAM)buf));
  CHECK_STR(TEXT("Blueberry"), buf);
  CHECK_EQ(9, GetWindowTextW(hwnd, buf, 32));  // the selection shows in the combo box
  CHECK_STR(TEXT("Blueberry"), buf);
  CHECK_EQ(CB_ERR, SendMessageW(hwnd, CB_GETLBTEXT, 9, (LPARAM)buf));
  CHECK_EQ(CB_ERR, SendMessageW(hwnd, CB_SETCURSEL, (WPARAM)-1, 0));  // -1 clears the selection
  CHECK_EQ(CB_ERR, SendMessageW(hwnd, CB_GETCURSEL, 0, 0));
  CHECK_EQ(4, SendMessageW(hwnd, CB_DELETESTRING, 0, 0));  // answers the count left
  CHECK_EQ(0, SendMessageW(hwnd, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)TEXT("apricot")));
  DestroyWindow(hwndParent);
}

CONF_TEST(Edit, TextAndSelection) {
  HWND hwndParent = ConfMakeParent();
  HWND hwnd = ConfMakeControl(hwndParent, TEXT("Edit"), ES_AUTOHSCROLL, 53);
  REQUIRE(hwnd != nullptr);
  CHECK(SetWindowTextW(hwnd, TEXT("Hello world")));
  CHECK_EQ(11, GetWindowTextLengthW(hwnd));
  CHECK_EQ(11, SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
  WCHAR buf[32];
  CHECK_EQ(5, GetWindowTextW(hwnd, buf, 6));  // cut to the buffer, NUL included
  CHECK_STR(TEXT("Hello"), buf);
  CHECK_EQ(11, SendMessageW(hwnd, WM_GETTEXT, 32, (LPARAM)buf));
  CHECK_STR(TEXT("Hello world"), buf);

  struct Case {
    int start, end;          // EM_SETSEL
    DWORD wantStart, wantEnd;  // EM_GETSEL afterwards
  };
  static const Case cases[] = {
      {2, 5, 2, 5},
      {5, 2, 2, 5},    // given backwards: the same selection
      {0, -1, 0, 11},  // -1 as end: to the end of the text
      {3, 99, 3, 11},  // past the end: cut
  };
  for (const Case& c : cases) {
    SendMessageW(hwnd, EM_SETSEL, (WPARAM)c.start, (LPARAM)c.end);
    DWORD s = 99, e = 99;
    LRESULT r = SendMessageW(hwnd, EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
    CHECK_EQ(c.wantStart, s);
    CHECK_EQ(c.wantEnd, e);
    CHECK_EQ(MAKELONG(c.wantStart, c.wantEnd), (LONG)r);
  }
  SendMessageW(hwnd, EM_SETSEL, 6, 11);
  SendMessageW(hwnd, EM_REPLACESEL, FALSE, (LPARAM)TEXT("there"));
  GetWindowTextW(hwnd, buf, 32);
  CHECK_STR(TEXT("Hello there"), buf);
  DWORD s = 0, e = 0;
  SendMessageW(hwnd, EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
  CHECK_EQ(11u, s);  // the caret follows the inserted text
  CHECK_EQ(11u, e);
  SendMessageW(hwnd, EM_SETSEL, 0, 5);
  SendMessageW(hwnd, EM_SETSEL, (WPARAM)-1, 0);  // start -1: no selection any more
  SendMessageW(hwnd, EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
  CHECK_EQ(s, e);
  DestroyWindow(hwndParent);
}

CONF_TEST(Button, ClickNotifiesTheParent) {
  HWND hwndParent = ConfMakeParent();
  HWND hwndPush = ConfMakeControl(hwndParent, TEXT("Button"), BS_PUSHBUTTON, 70);
  HWND hwndCheck = CreateWindowExW(0, TEXT("Button"), TEXT("Keep"), WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 5, 210,
                                   80, 20, hwndParent, (HMENU)71, ConfInstance(), nullptr);
  REQUIRE(hwndPush && hwndCheck);
  ConfSeqName(hwndCheck, 2);
  ConfPump();
  ConfSeqClear();
  SendMessageW(hwndPush, BM_CLICK, 0, 0);
  CHECK_EQ(BST_UNCHECKED, SendMessageW(hwndCheck, BM_GETCHECK, 0, 0));
  SendMessageW(hwndCheck, BM_CLICK, 0, 0);
  CHECK_EQ(BST_CHECKED, SendMessageW(hwndCheck, BM_GETCHECK, 0, 0));
  SendMessageW(hwndCheck, BM_SETCHECK, BST_UNCHECKED, 0);  // no notification
  CHECK_EQ(BST_UNCHECKED, SendMessageW(hwndCheck, BM_GETCHECK, 0, 0));
  ConfPump();
  static const ConfMsg expected[] = {
      {0, WM_COMMAND, MAKEWPARAM(70, BN_CLICKED), 1, CONF_ANYKIND},
      {0, WM_COMMAND, MAKEWPARAM(71, BN_CLICKED), 2, CONF_ANYKIND},
  };
  CHECK_SEQ(expected, "BM_CLICK on a push button and a check box");
  DestroyWindow(hwndParent);
}

CONF_TEST(Scroll, InfoIsKeptAndClamped) {
  HWND hwndParent = ConfMakeParent();
  HWND hwnd = ConfMakeControl(hwndParent, TEXT("Static"), WS_VSCROLL | WS_HSCROLL, 80);
  HWND hwndBar = CreateWindowExW(0, TEXT("ScrollBar"), TEXT(""), WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 210, 200, 16,
                                 hwndParent, (HMENU)81, ConfInstance(), nullptr);
  REQUIRE(hwnd && hwndBar);
  struct Case {
    HWND hwnd;
    int bar;
    int min, max;
    UINT page;
    int pos;      // asked
    int wantPos;  // kept: between min and max - page + 1
  };
  const Case cases[] = {
      {hwnd, SB_VERT, 0, 100, 10, 50, 50},
      {hwnd, SB_VERT, 0, 100, 10, 200, 91},
      {hwnd, SB_HORZ, 10, 20, 0, 5, 10},
      {hwndBar, SB_CTL, 0, 50, 5, 60, 46},
      {hwndBar, SB_CTL, 0, 50, 0, 50, 50},
  };
  for (const Case& c : cases) {
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = c.min;
    si.nMax = c.max;
    si.nPage = c.page;
    si.nPos = c.pos;
    CHECK_EQ(c.wantPos, SetScrollInfo(c.hwnd, c.bar, &si, TRUE));  // answers the position kept
    SCROLLINFO got = {};
    got.cbSize = sizeof got;
    got.fMask = SIF_ALL;
    CHECK(GetScrollInfo(c.hwnd, c.bar, &got));
    CHECK_EQ(c.min, got.nMin);
    CHECK_EQ(c.max, got.nMax);
    CHECK_EQ(c.page, got.nPage);
    CHECK_EQ(c.wantPos, got.nPos);
  }
  // SIF_POS alone keeps the range.
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_POS;
  si.nPos = 30;
  CHECK_EQ(30, SetScrollInfo(hwnd, SB_VERT, &si, TRUE));
  si.fMask = SIF_ALL;
  CHECK(GetScrollInfo(hwnd, SB_VERT, &si));
  CHECK_EQ(100, si.nMax);
  CHECK_EQ(30, si.nPos);
  DestroyWindow(hwndParent);
}

CONF_TEST(Edit, SetTextNotifiesChange) {
  HWND hwndParent = ConfMakeParent();
  HWND hwnd = ConfMakeControl(hwndParent, TEXT("Edit"), ES_AUTOHSCROLL, 54);
  REQUIRE(hwnd != nullptr);
  static const UINT kCodes[] = {EN_CHANGE, 0};  // EN_UPDATE and focus codes are left out
  g_pCommandCodes = kCodes;
  ConfPump();
  ConfSeqClear();
  // A single-line edit control tells its parent of a text set with WM_SETTEXT, and of a change by
  // EM_REPLACESEL; EM_SETSEL changes no text and says nothing.
  CHECK(SetWindowTextW(hwnd, TEXT("abc")));
  SendMessageW(hwnd, EM_SETSEL, 0, 2);
  ConfPump();
  static const ConfMsg expected[] = {
      {0, WM_COMMAND, MAKEWPARAM(54, EN_CHANGE), 1, CONF_ANYKIND},
  };
  CHECK_SEQ(expected, "WM_SETTEXT on an edit control");
  SendMessageW(hwnd, EM_REPLACESEL, FALSE, (LPARAM)TEXT("X"));
  ConfPump();
  CHECK_SEQ(expected, "EM_REPLACESEL");
  DestroyWindow(hwndParent);
}

CONF_TEST(ComboBox, SetCurSelDoesNotNotify) {
  HWND hwndParent = ConfMakeParent();
  HWND hwnd = ConfMakeControl(hwndParent, TEXT("ComboBox"), CBS_DROPDOWNLIST | WS_VSCROLL, 55);
  REQUIRE(hwnd != nullptr);
  SendMessageW(hwnd, CB_ADDSTRING, 0, (LPARAM)TEXT("one"));
  SendMessageW(hwnd, CB_ADDSTRING, 0, (LPARAM)TEXT("two"));
  ConfPump();
  ConfSeqClear();
  CHECK_EQ(1, SendMessageW(hwnd, CB_SETCURSEL, 1, 0));
  CHECK_EQ(1, SendMessageW(hwnd, CB_GETCURSEL, 0, 0));
  ConfPump();
  CHECK_EQ(0u, ConfSeqCount());  // CBN_SELCHANGE is not sent for CB_SETCURSEL
  DestroyWindow(hwndParent);
}
