// The helpers of the agent's end-to-end tests (agent_fixture.h).
#include "agent_fixture.h"

// Ends with a backslash so Dev can append a bare file name, e.g. Dev("test.amx") gives "\Program
// Files\Ostrel\test.amx".
const WCHAR kDir[] = u"\\Program Files\\Ostrel\\";
const WCHAR kTaskbarPath[] = u"\\Windows\\taskbar.exe";
const WCHAR kTaskbarClass[] = u"HHTaskBar";
const WCHAR kSaveCaption[] = u"Do you want save bookmark ?";
const UINT kErrorFlags = MB_SETFOREGROUND | MB_ICONERROR;

const char kApplications[] =
    "; test applications\n"
    "0 \"FxMain App\" 1 1 0 0 1 0 0 0 0 0 1\n"
    "WM_CALL; %P(2); \"\\Windows\\fxmain.exe\"; null\n"
    "1 \"FxPanel\" 1 0 0 0 1 0 0 0 0 0 0\n"
    "1 \"FxMain\" 2 1 0 0 1 0 0 0 0 0 0\n"
    "2 \"Edit\" 1 1 0 0 1 1 1 101 0 0 0\n"
    "2 \"Button\" 2 1 0 0 1 0 0 0 0 0 0\n"
    "2 \"Static\" 3 1 0 0 1 0 0 0 0 0 0\n"
    "2 \"#32770\" 4 1 0 0 1 0 0 0 0 0 0\n"
    "3 \"Edit\" 1 1 0 0 1 0 0 0 0 0 0\n"
    "3 \"Button\" 2 1 0 0 1 0 0 0 0 0 0\n"
    "0 \"Lists\" 2 1 0 0 1 0 0 0 0 0 0\n"
    "1 \"NoSuchWindow\" 1 1 0 0 1 0 0 0 0 0 1\n"
    "WM_EXECUTE; 1000; \"\\Windows\\fxlist.exe\"; null\n"
    "0 \"FxApp App\" 3 1 0 0 1 0 0 0 0 0 1\n"
    "WM_CALL; %P(1); \"\\Windows\\fxapp.exe\"; null\n"
    "1 \"FxApp\" 1 1 0 0 1 0 0 0 0 0 1\n"
    "WM_APPLYDATA; %P(1); null; 1\n"
    "2 \"SysTabControl32\" 1 1 0 0 1 0 1 802 0 0 0\n"
    "2 \"#32770\" 2 1 0 0 1 0 1 803 0 0 0\n"
    "3 \"Edit\" 1 1 0 0 1 0 1 801 0 0 0\n"
    "0 \"FxApp Slow\" 4 1 0 0 1 0 0 0 0 0 1\n"
    "WM_CALL; %P(1); \"\\Windows\\fxapp.exe\"; \"8000\"\n"
    "1 \"FxApp\" 1 1 0 0 1 0 0 0 0 0 1\n"
    "WM_APPLYDATA; %P(1); null; 1\n"
    "2 \"SysTabControl32\" 1 1 0 0 1 0 1 802 0 0 0\n"
    "2 \"#32770\" 2 1 0 0 1 0 1 803 0 0 0\n"
    "3 \"Edit\" 1 1 0 0 1 0 1 801 0 0 0\n"
    "2 \"ScrollBar\" 3 0 0 0 1 0 1 804 0 0 0\n";
const char kTemplates[] = "; no templates\n";

std::u16string Dev(const char* pszName) {
  std::u16string s = kDir;
  // Each byte becomes one UTF-16 unit by its value, with no decoding.
  for (const char* p = pszName; *p; ++p) s += (char16_t)*p;
  return s;
}

// The text as a stored database file: UTF-16LE, CR LF line ends, scrambled.
std::vector<BYTE> DbBytes(const std::string& text) {
  // Each char becomes two bytes, the char and then a zero. Each '\n' is preceded by "\r" encoded
  // the same way, so "a\n" gives the 6 bytes 'a',0,'\r',0,'\n',0.
  std::vector<BYTE> plain;
  for (char c : text) {
    if (c == '\n') {
      plain.push_back('\r');
      plain.push_back(0);
    }
    plain.push_back((BYTE)c);
    plain.push_back(0);
  }
  // The scrambled output has the same length as the plain bytes; ScrambleData reads plain and
  // fills stored.
  std::vector<BYTE> stored(plain.size());
  ScrambleData(stored.data(), plain.data(), (DWORD)plain.size(), SCRAMBLE_WRITE);
  return stored;
}

bool WriteDeviceFile(const std::u16string& path, const std::vector<BYTE>& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD cb = 0;
  BOOL fOk = WriteFile(h, bytes.data(), (DWORD)bytes.size(), &cb, NULL);
  CloseHandle(h);
  // A short write counts as failure as well as a failed one. The handle is closed before the
  // result is judged.
  return fOk && cb == bytes.size();
}

std::vector<BYTE> ReadDeviceFile(const std::u16string& path) {
  std::vector<BYTE> bytes;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  // A file that cannot be opened gives an empty vector, the same result as an empty file.
  if (h == INVALID_HANDLE_VALUE) return bytes;
  bytes.resize(GetFileSize(h, NULL));
  DWORD cb = 0;
  // ReadFile is skipped for an empty file. cb stays 0 then, so the final resize leaves the vector
  // empty.
  if (!bytes.empty()) ReadFile(h, bytes.data(), (DWORD)bytes.size(), &cb, NULL);
  CloseHandle(h);
  // Only the bytes actually read are kept.
  bytes.resize(cb);
  return bytes;
}

// A menu as one line: "text:id" items, "-" separators, "~" after greyed items, submenus in ().
std::string Flatten(const std::vector<DeviceMenuItem>& items) {
  std::string s;
  for (const DeviceMenuItem& item : items) {
    // Every item after the first, separators included. For example Open(1), a separator, greyed
    // Save(2) and popup Sub holding X(3) give "Open:1|-|Save:2~|Sub(X:3)". A greyed popup gets "~"
    // after its ")".
    if (!s.empty()) s += "|";
    if (item.fSeparator) {
      s += "-";
      continue;
    }
    s += Narrow(item.text);
    if (item.fPopup)
      s += "(" + Flatten(item.items) + ")";
    else
      s += ":" + std::to_string(item.id);
    if (item.fGrayed) s += "~";
  }
  return s;
}

// The bookmarks of a tree written by the agent: "name/display/ordinal/menuroot/text" each.
std::string DescribeBookmarks(const std::u16string& path) {
  Node* pRoot = LoadTree(path.c_str(), u"R", NULL, TRUE);
  // Returned when LoadTree gives no root.
  if (!pRoot) return "(no file)";
  std::string s;
  // Only the root's direct children are described, walked through pNext; their subtrees are
  // ignored.
  for (Node* b = pRoot->pChild; b; b = b->pNext) {
    if (!s.empty()) s += "|";
    s += Narrow(b->pszName) + "/" + Narrow(b->pszDisplayName) + "/" + std::to_string(b->nOrdinal) + "/" +
         std::to_string((int)b->fMenuRoot) + "/" + Narrow(b->pszText);
  }
  // The tree is freed only after the string is built from its node fields.
  NodeFree(pRoot);
  return s;
}

// A bookmark top node for a test bookmarks file.
Node* AddBookmark(Node* pRoot, LPCWSTR pszName, LPCWSTR pszDisplay, LONG nOrdinal, BOOL fMenuRoot,
                  LPCWSTR pszText) {
  Node* b = NodeCreateExtended(pszName);
  if (pszDisplay) NodeSetDisplayName(b, pszDisplay);
  // fHasText is set only when a text is given, so a NULL text leaves the node without one.
  if (pszText) {
    b->fHasText = TRUE;
    NodeSetText(b, pszText);
  }
  b->nOrdinal = nOrdinal;
  b->fMenuRoot = fMenuRoot;
  NodeAppendChild(pRoot, b, FALSE);
  return b;
}

void AddFxAppSlowBookmark(Node* pRoot, bool fScrollBar) {
  // Display name "S", ordinal 3, a menu root, no text.
  Node* b = AddBookmark(pRoot, u"FxApp Slow", u"S", 3, TRUE);
  Node* m = NodeCreateExtended(u"FxApp");
  NodeAppendChild(b, m, FALSE);
  // Room for exactly two LONGs on the process heap, filled on the next two lines.
  m->pValues = (LONG*)HeapAlloc(GetProcessHeap(), 0, 2 * sizeof(LONG));
  m->pValues[0] = 1;
  m->pValues[1] = 2;
  // Appended before the "#32770" page, so when present the scroll bar precedes the page among
  // FxApp's children.
  if (fScrollBar) {
    Node* sb = NodeCreateExtended(u"ScrollBar");
    sb->nOrdinal = 2;
    sb->fHasValue = TRUE;
    NodeAppendChild(m, sb, FALSE);
  }
  Node* p = NodeCreateExtended(u"#32770");
  p->nOrdinal = 1;
  NodeAppendChild(m, p, FALSE);
  Node* e = NodeCreateExtended(u"Edit");
  e->fHasValue = TRUE;
  e->lValue = 4;
  NodeAppendChild(p, e, FALSE);
}

static LRESULT CALLBACK TaskbarWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // Every message gets default processing; the window has no behaviour of its own.
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

// The shell's stand-in: one visible window that tapping the tray brings to the front.
int WINAPI TaskbarMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int) {
  WNDCLASSW wc;
  memset(&wc, 0, sizeof wc);
  wc.lpfnWndProc = TaskbarWndProc;
  wc.hInstance = hInstance;
  wc.lpszClassName = kTaskbarClass;
  RegisterClassW(&wc);
  // Created visible, so it can become the foreground window as soon as it exists.
  CreateWindowExW(0, kTaskbarClass, u"", WS_VISIBLE, 0, 220, 480, 20, NULL, NULL, hInstance, NULL);
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0)) DispatchMessageW(&msg);
  return 0;
}

// Polls a condition, letting the device settle between looks; bounded.
bool WaitFor(const std::function<bool()>& fnDone) {
  // At most 600 looks, each followed by DeviceSettle(100) and Sleep(10).
  for (int i = 0; i < 600; ++i) {
    if (fnDone()) return true;
    DeviceSettle(100);
    Sleep(10);
  }
  // One last look, so a condition that turns true during the final settle still counts.
  return fnDone();
}

HWND WaitForSaveDialog() {
  HWND hDlg = NULL;
  // The lambda stores the found window in hDlg by reference, so on success hDlg holds the dialog.
  if (!WaitFor([&] { return (hDlg = FindWindowW(u"#32770", kSaveCaption)) != NULL; })) return NULL;
  DeviceSettle(5000);
  return hDlg;
}

// fxapp's controls as the user sees them: the selected tab and the caret.
HWND AppEdit(HWND hApp) { return GetDlgItem(GetDlgItem(hApp, FX_APP_PAGE), FX_APP_EDIT); }
// TCM_GETCURSEL gives -1 when no tab is selected.
int AppTab(HWND hApp) { return (int)SendMessageW(GetDlgItem(hApp, FX_APP_TAB), TCM_GETCURSEL, 0, 0); }
DWORD AppCaret(HWND hApp) {
  DWORD dwStart = 0;
  // Only the selection start is asked for; with no selection it is the caret position.
  SendMessageW(AppEdit(hApp), EM_GETSEL, (WPARAM)&dwStart, 0);
  return dwStart;
}

// The user picks a tab, taps the edit and moves the caret there with End and Left.
void SetAppStateAsUser(HWND hApp, int nTab, DWORD dwCaret) {
  HWND hEdit = AppEdit(hApp);
  // On failure these ASSERTs return from this helper only, so callers need ASSERT_NO_FATAL_FAILURE
  // to stop the test.
  ASSERT_TRUE(DeviceTapTab(GetDlgItem(hApp, FX_APP_TAB), nTab));
  ASSERT_TRUE(DeviceTap(hEdit, 2, 2));
  ASSERT_TRUE(DevicePressKey(VK_END));
  // One Left per character beyond dwCaret. A 10-character text with dwCaret 4 takes 6 presses
  // after End; a dwCaret at or past the length takes none.
  for (DWORD i = (DWORD)GetWindowTextLengthW(hEdit); i > dwCaret; --i) ASSERT_TRUE(DevicePressKey(VK_LEFT));
  // Confirms through the controls themselves that the taps and keys had their effect.
  ASSERT_EQ(AppTab(hApp), nTab);
  ASSERT_EQ(AppCaret(hApp), dwCaret);
}
