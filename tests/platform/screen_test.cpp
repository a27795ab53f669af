// Tests of the screen text: the visible windows in z-order with their class, text, id and
// position, the content of each control, the tray icons and the cursor.
#include <gtest/gtest.h>

#include <cstring>

#include "device_fixture.h"

namespace {

class ScreenTest : public DeviceTest {};

INT_PTR CALLBACK QuietDlgProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// A program window with a list, a tree, tabs and a toolbar, and in front of it a dialog.
TEST_F(ScreenTest, ShowsWindowsControlsTrayAndCursor) {
  HWND main = CreateWindowExW(0, u"SeqWnd", u"Notes", WS_POPUP | WS_VISIBLE, 0, 0, 640, 214, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(main, nullptr);
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 30, 300, 100, main,
                              reinterpret_cast<HMENU>(10), nullptr, nullptr);
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT;
  col.pszText = const_cast<LPWSTR>(u"Name");
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
  static const char16_t* const kItems[] = {u"Inbox", u"Sent"};
  for (int i = 0; i < 2; ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<LPWSTR>(kItems[i]);
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  LVITEMW state{};
  state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
  HWND tree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE, 300, 30, 300, 100, main,
                              reinterpret_cast<HMENU>(11), nullptr, nullptr);
  TVINSERTSTRUCTW tvis{};
  tvis.hParent = TVI_ROOT;
  tvis.hInsertAfter = TVI_LAST;
  tvis.item.mask = TVIF_TEXT;
  tvis.item.pszText = const_cast<LPWSTR>(u"Folders");
  tvis.hParent = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&tvis)));
  tvis.item.pszText = const_cast<LPWSTR>(u"Work");
  HTREEITEM work = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&tvis)));
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(work));
  HWND tabs = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 30, main,
                              reinterpret_cast<HMENU>(12), nullptr, nullptr);
  static const char16_t* const kTabs[] = {u"General", u"Options"};
  for (int i = 0; i < 2; ++i) {
    TCITEMW tc{};
    tc.mask = TCIF_TEXT;
    tc.pszText = const_cast<LPWSTR>(kTabs[i]);
    SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tc));
  }
  SendMessageW(tabs, TCM_SETCURSEL, 1, 0);
  HWND hidden = CreateWindowExW(0, u"Edit", u"never shown", WS_CHILD, 0, 0, 10, 10, main, nullptr, nullptr, nullptr);
  ASSERT_TRUE(list && tree && tabs && hidden);

  HWND dlg = CreateDialogParamW(DeviceResourceModule(u"uitest.exe"), MAKEINTRESOURCEW(113), main, QuietDlgProc, 0);
  ASSERT_NE(dlg, nullptr);
  SetDlgItemTextW(dlg, 1000, u"Notes App");
  SetDlgItemTextW(dlg, 1002, u"Inbox");
  SendDlgItemMessageW(dlg, 1002, EM_SETSEL, 2, 2);
  CheckDlgButton(dlg, 1001, BST_CHECKED);
  ShowWindow(dlg, SW_SHOW);

  NOTIFYICONDATAW nid;
  std::memset(&nid, 0, sizeof nid);
  nid.cbSize = sizeof nid;
  nid.hWnd = main;
  nid.uID = 117;
  nid.uFlags = NIF_ICON | NIF_TIP;
  nid.hIcon = static_cast<HICON>(LoadImageW(DeviceResourceModule(u"uitest.exe"), MAKEINTRESOURCEW(114), IMAGE_ICON, 16, 16, 0));
  std::memcpy(nid.szTip, u"Ostrel", 14);
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &nid));
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));

  std::string screen = DeviceScreenText();
  // The dialog is centred on the screen above the task bar; its controls sit at their template
  // positions converted from dialog units; controls made from IDC_STATIC (-1) have the id 65535.
  static const char kExpected[] =
      "#32770 \"Do you want save bookmark ?\" (179,11 281x192) foreground\n"
      "  Button \"&Yes\" id=1 (235,168 75x23)\n"
      "    default push button\n"
      "  Button \"&No\" id=2 (322,168 75x23)\n"
      "    push button\n"
      "  Static \"&You save bookmark for the application:\" id=65535 (210,45 223x13)\n"
      "  Edit \"Notes App\" id=1000 (205,66 228x21)\n"
      "    edit \"|Notes App\", read-only\n"
      "  Static \"Name of bookmark:\" id=65535 (207,106 94x13)\n"
      "  Edit \"Inbox\" id=1002 (306,101 127x23)\n"
      "    edit \"In|box\"\n"
      "  Button \"&Add to the root of menu\" id=1001 (229,137 179x16)\n"
      "    [x] check box\n"
      "SeqWnd \"Notes\" (0,0 640x214)\n"
      "  SysListView32 id=10 (0,30 300x100)\n"
      "    columns: [Name]\n"
      "    2 items, top 0\n"
      "       Inbox\n"
      "    >* Sent\n"
      "  SysTreeView32 id=11 (300,30 300x100)\n"
      "    selected: Folders > Work\n"
      "     - Folders\n"
      "      *  Work\n"
      "  SysTabControl32 id=12 (0,0 300x30)\n"
      "    tabs: General [Options]\n"
      "tray: [117 icon 114 16x16 \"Ostrel\"]\n"
      "cursor: cursor IDC_WAIT 32x32\n";
  EXPECT_EQ(screen, kExpected);
}

TEST_F(ScreenTest, HiddenWindowsAndTheirChildrenAreNotShown) {
  HWND top = CreateWindowExW(0, u"SeqWnd", u"hidden", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  CreateWindowExW(0, u"Button", u"child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
  EXPECT_EQ(DeviceScreenText(), "");
  ShowWindow(top, SW_SHOW);
  EXPECT_NE(DeviceScreenText().find("Button \"child\""), std::string::npos);
}

TEST_F(ScreenTest, EveryWindowIsOneLineWhateverItsText) {
  HWND top = CreateWindowExW(0, u"SeqWnd", u"two\r\nlines", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                             nullptr, nullptr);
  CreateWindowExW(0, u"Static", u"a\nb", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
  EXPECT_EQ(DeviceScreenText(), "SeqWnd \"two\\nlines\" (0,0 100x100) foreground\n  Static \"a\\nb\" id=0 (0,0 10x10)\n");
}

}  // namespace
