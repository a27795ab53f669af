// The second half of the emulator demonstration: a small To-do program with a list view and a
// tray icon, driven by the simulated user through a popup menu, a dialog from an .rc template and
// a message box, with the text rendering of the screen shown along the way.
#include <cstdio>
#include <string>

#include "demo.h"
#include "device.h"

namespace {

const UINT WM_TODO_TRAY = WM_APP + 10;  // the tray icon's callback message
const UINT kTrayId = 1;                 // the tray icon's identifier
const int IDC_TASKS = 100;              // the list view
const int IDM_RENAME = 201, IDM_DONE = 202, IDM_CLOSE = 203;  // the tray menu's commands
const int IDD_RENAME = 300, IDC_NAME = 301, IDC_URGENT = 302;   // dialog 300 of demo.rc

HINSTANCE s_hInstance;  // the To-do program's instance (its resources)

struct RenameRequest {
  WCHAR szName[64];  // in: the current name; out: the new one
  BOOL fUrgent;      // out: the check box
};

INT_PTR CALLBACK RenameDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
      HWND hEdit = GetDlgItem(hDlg, IDC_NAME);
      SetWindowTextW(hEdit, ((RenameRequest*)lParam)->szName);
      SetFocus(hEdit);
      SendMessageW(hEdit, EM_SETSEL, 0, -1);  // typing replaces the old name
      return FALSE;                           // the focus is set
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        RenameRequest* pReq = (RenameRequest*)GetWindowLongPtrW(hDlg, DWLP_USER);
        GetDlgItemTextW(hDlg, IDC_NAME, pReq->szName, 64);
        pReq->fUrgent = IsDlgButtonChecked(hDlg, IDC_URGENT) == BST_CHECKED;
      }
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(hDlg, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

// Renames the selected task through dialog 300 and confirms it in a message box.
void RenameSelectedTask(HWND hwnd) {
  HWND hList = GetDlgItem(hwnd, IDC_TASKS);
  int iItem = (int)SendMessageW(hList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
  if (iItem < 0) return;
  RenameRequest req = {};
  LVITEMW item = {};
  item.iSubItem = 0;
  item.pszText = req.szName;
  item.cchTextMax = 64;
  SendMessageW(hList, LVM_GETITEMTEXTW, iItem, (LPARAM)&item);
  if (DialogBoxParamW(s_hInstance, MAKEINTRESOURCEW(IDD_RENAME), hwnd, RenameDlgProc,
                      (LPARAM)&req) != IDOK)
    return;
  if (req.fUrgent) wcscat(req.szName, u" (urgent)");
  item.pszText = req.szName;
  SendMessageW(hList, LVM_SETITEMTEXTW, iItem, (LPARAM)&item);
  MessageBoxW(hwnd, u"Task renamed.", u"To-do", MB_OK | MB_ICONINFORMATION);
}

void ShowTrayMenu(HWND hwnd) {
  HMENU hMenu = CreatePopupMenu();
  AppendMenuW(hMenu, MF_STRING, IDM_RENAME, u"&Rename task...");
  AppendMenuW(hMenu, MF_STRING | MF_GRAYED, IDM_DONE, u"&Done");
  AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(hMenu, MF_STRING, IDM_CLOSE, u"&Close");
  SetForegroundWindow(hwnd);
  int cmd = (int)TrackPopupMenuEx(hMenu, TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_RIGHTALIGN, 600,
                                  400, hwnd, nullptr);
  DestroyMenu(hMenu);
  if (cmd == IDM_RENAME) RenameSelectedTask(hwnd);
  if (cmd == IDM_CLOSE) PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

void CreateTaskList(HWND hwnd) {
  HWND hList = CreateWindowExW(0, u"SysListView32", u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0,
                               320, 200, hwnd, (HMENU)(INT_PTR)IDC_TASKS, s_hInstance, nullptr);
  LVCOLUMNW col = {};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.cx = 300;
  col.pszText = (LPWSTR)u"Task";
  SendMessageW(hList, LVM_INSERTCOLUMNW, 0, (LPARAM)&col);
  const WCHAR* const tasks[] = {u"Buy stamps", u"Call Anna", u"Water the plants"};
  for (int i = 0; i < 3; i++) {
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = (LPWSTR)tasks[i];
    SendMessageW(hList, LVM_INSERTITEMW, 0, (LPARAM)&item);
  }
}

LRESULT CALLBACK TodoWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE:
      CreateTaskList(hwnd);
      return 0;
    case WM_TODO_TRAY:
      if (lParam == WM_LBUTTONDOWN) ShowTrayMenu(hwnd);
      return 0;
    case WM_DESTROY: {
      NOTIFYICONDATAW nid = {};
      nid.cbSize = sizeof nid;
      nid.hWnd = hwnd;
      nid.uID = kTrayId;
      Shell_NotifyIcon(NIM_DELETE, &nid);
      PostQuitMessage(0);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

int TodoMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int nShow) {
  s_hInstance = hInstance;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = TodoWndProc;
  wc.hInstance = hInstance;
  wc.lpszClassName = u"DemoTodo";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, u"DemoTodo", u"To-do", WS_OVERLAPPED | WS_CAPTION, 0, 0, 320, 220,
                              nullptr, nullptr, hInstance, nullptr);
  ShowWindow(hwnd, nShow);
  NOTIFYICONDATAW nid = {};
  nid.cbSize = sizeof nid;
  nid.hWnd = hwnd;
  nid.uID = kTrayId;
  nid.uFlags = NIF_MESSAGE | NIF_ICON;
  nid.uCallbackMessage = WM_TODO_TRAY;
  nid.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
  Shell_NotifyIcon(NIM_ADD, &nid);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(GetActiveWindow(), &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

void ShowScreen(const char* title) {
  printf("\n---- the screen: %s ----\n%s---- end of screen ----\n\n", title,
         DeviceScreenText().c_str());
}

std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += (c < 128) ? (char)c : '?';
  return out;
}

}  // namespace

void RunUiDemo() {
  DeviceAddProgram(u"\\Program Files\\To-do\\todo.exe", TodoMain);
  HANDLE hTodo = DeviceRunProgram(u"\\Program Files\\To-do\\todo.exe", nullptr, nullptr);
  Sleep(200);
  HWND hwnd = FindWindowW(u"DemoTodo", nullptr);
  HWND hList = GetDlgItem(hwnd, IDC_TASKS);
  DemoSay("user", "taps \"Call Anna\" in the To-do list");
  DeviceTapListItem(hList, 1);
  ShowScreen("To-do with a selected task");

  DemoSay("user", "taps the To-do tray icon and chooses \"&Rename task...\"");
  DeviceQueueMenuChoice({u"&Rename task..."});
  DeviceQueueMessageBoxAnswer(IDOK);
  DeviceTapTrayIcon(kTrayId);
  Sleep(200);
  for (const DeviceMenuRecord& menu : DeviceMenus()) {
    std::string items;
    for (const DeviceMenuItem& item : menu.items)
      items += item.fSeparator ? " | ----" : " | " + Utf8(item.text) + (item.fGrayed ? " (grey)" : "");
    DemoSay("device", "menu shown:" + items + " -> command " + std::to_string(menu.nCommand));
  }

  HWND hDlg = FindWindowW(u"#32770", u"Rename task");
  DemoSay("device", std::string("dialog \"Rename task\" is ") + (hDlg ? "open" : "missing"));
  if (hDlg) {
    DemoSay("user", "types \"Call Anna about Sunday\" and ticks \"&Urgent\"");
    DeviceType(u"Call Anna about Sunday");
    DeviceTapButton(GetDlgItem(hDlg, IDC_URGENT));
    ShowScreen("the rename dialog, filled in");
    DemoSay("user", "taps OK");
    DeviceTapButton(GetDlgItem(hDlg, IDOK));
    Sleep(200);
  }
  for (const DeviceMessageBoxRecord& box : DeviceMessageBoxes())
    DemoSay("device", "message box \"" + Utf8(box.text) + "\" (caption \"" + Utf8(box.caption) +
                          "\") answered " + std::to_string(box.nAnswer));
  ShowScreen("To-do after the rename");

  DemoSay("user", "chooses \"&Close\" from the tray menu");
  DeviceQueueMenuChoice({u"&Close"});
  DeviceTapTrayIcon(kTrayId);
  WaitForSingleObject(hTodo, 5000);
  CloseHandle(hTodo);
  DemoSay("device", std::string("To-do has ended; its tray icon is ") +
                        (DeviceTrayIcons().empty() ? "gone" : "still there"));
}
