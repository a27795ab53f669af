// The simulated user on Windows: the messages the emulator posts for taps, typing and keys; the
// message boxes and menus the user answers through their real windows (a "hand" thread presses
// the button or walks the menu with the keyboard); the tray, shown as a strip over the right end
// of the device's taskbar, whose taps are the icons' callbacks; what the screen shows, as text
// and as a picture.
#include "internal.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>

namespace {

// ---- records and queues ----
std::deque<std::vector<WStr>> g_menuChoices;
std::deque<int> g_boxAnswers;
std::vector<DeviceMenuRecord> g_menus;
std::vector<DeviceMessageBoxRecord> g_boxes;
std::string g_menuPicture;  // where to save a picture of the next menu ("" none)

// A message box being shown: its thread, caption and text (its window is found by them).
struct OpenBox {
  DWORD dwThreadId;
  WStr caption;
  WStr text;
};
std::vector<OpenBox> g_openBoxes;  // oldest first

struct TrayIcon {
  HWND hWnd;
  UINT uID;
  UINT uCallback;
  HICON hIcon;
  WStr tip;
};
std::vector<TrayIcon> g_tray;
HWND g_hwndTray = NULL;
HANDLE g_hTrayThread = NULL;
DWORD g_dwTrayThreadId = 0;
const int kTrayIconCx = 20;

void Wait(DWORD dwMs) { ::Sleep(dwMs); }

// Polls fn every few milliseconds for at most dwMaxMs; its last answer.
bool PollFor(const std::function<bool()>& fn, DWORD dwMaxMs) {
  DWORD dwStart = GetTickCount();
  for (;;) {
    if (fn()) return true;
    if (GetTickCount() - dwStart >= dwMaxMs) return fn();
    Wait(5);
  }
}

// Runs fn on a thread of its own (the user's hand), without waiting for it.
void Hand(std::function<void()> fn) {
  auto* p = new std::function<void()>(std::move(fn));
  HANDLE h = ::CreateThread(NULL, 0, [](LPVOID pv) -> DWORD {
    auto* pfn = (std::function<void()>*)pv;
    (*pfn)();
    delete pfn;
    return 0;
  }, p, 0, NULL);
  if (h) ::CloseHandle(h);
}

WStr ClassOf(HWND hwnd) {
  WCHAR sz[64] = {0};
  GetClassNameW(hwnd, sz, 64);
  return sz;
}

WStr TextOf(HWND hwnd) {
  WCHAR sz[512] = {0};
  InternalGetWindowText(hwnd, sz, 512);
  return sz;
}

// The visible top-level windows of a thread with a class (and text, when given).
HWND FindThreadWindow(DWORD dwThreadId, const WCHAR* pszClass, const WStr* pText) {
  struct Ctx { const WCHAR* pszClass; const WStr* pText; HWND hwnd; } ctx = {pszClass, pText, NULL};
  EnumThreadWindows(dwThreadId, [](HWND h, LPARAM lp) -> BOOL {
    Ctx* c = (Ctx*)lp;
    if (!IsWindowVisible(h) || ClassOf(h) != c->pszClass) return TRUE;
    if (c->pText && TextOf(h) != *c->pText) return TRUE;
    c->hwnd = h;
    return FALSE;
  }, (LPARAM)&ctx);
  return ctx.hwnd;
}

// The top-level window that climbs from hwnd (the owner chain ends at a top-level window).
HWND TopLevelOf(HWND hwnd) {
  HWND h = GetAncestor(hwnd, GA_ROOT);
  return h ? h : hwnd;
}

HWND FocusOfForeground() {
  HWND hwndFore = GetForegroundWindow();
  if (!hwndFore) return NULL;
  GUITHREADINFO gti = {};
  gti.cbSize = sizeof gti;
  if (GetGUIThreadInfo(::GetWindowThreadProcessId(hwndFore, NULL), &gti) && gti.hwndFocus) return gti.hwndFocus;
  return hwndFore;
}

void Settle() { DevSettleFor(2000); }

// ---- menus ----

WStr StripAmp(const WStr& s) {
  WStr out;
  for (WCHAR c : s)
    if (c != L'&') out += c;
  return out;
}

bool ItemMatches(const WStr& itemText, const WStr& want) {
  return DevIEqual(itemText, want) || DevIEqual(StripAmp(itemText), want) || DevIEqual(StripAmp(itemText), StripAmp(want));
}

std::vector<DeviceMenuItem> ReadMenu(HMENU hMenu) {
  std::vector<DeviceMenuItem> items;
  int n = GetMenuItemCount(hMenu);
  for (int i = 0; i < n; ++i) {
    WCHAR sz[256] = {0};
    MENUITEMINFOW mii = {};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    mii.dwTypeData = sz;
    mii.cch = 255;
    if (!GetMenuItemInfoW(hMenu, (UINT)i, TRUE, &mii)) continue;
    DeviceMenuItem item;
    item.text = sz;
    item.fSeparator = (mii.fType & MFT_SEPARATOR) != 0;
    item.fPopup = mii.hSubMenu != NULL;
    item.id = item.fPopup || item.fSeparator ? 0 : mii.wID;
    item.fGrayed = (mii.fState & (MFS_GRAYED | MFS_DISABLED)) != 0;
    item.fChecked = (mii.fState & MFS_CHECKED) != 0;
    if (mii.hSubMenu) item.items = ReadMenu(mii.hSubMenu);
    items.push_back(item);
  }
  return items;
}

int HilitedItem(HMENU hMenu) {
  int n = GetMenuItemCount(hMenu);
  for (int i = 0; i < n; ++i)
    if (GetMenuState(hMenu, (UINT)i, MF_BYPOSITION) & MF_HILITE) return i;
  return -1;
}

// How long the simulated user waits for a menu to take one key (a bound: a loaded host may be
// slow, and a key sent before the menu took the last one would carry it past the item).
const DWORD kMenuKeyMs = 10000;

// A real stylus tap at a screen point (input that Wine delivers to the window there).
void ClickScreen(int x, int y) {
  SetCursorPos(x, y);
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, in, sizeof in[0]);
}

void PostKey(HWND hwnd, UINT vk) {
  PostMessageW(hwnd, WM_KEYDOWN, vk, 1);
  PostMessageW(hwnd, WM_KEYUP, vk, (LPARAM)0xC0000001);
}

// One shown menu, shared by the thread that shows it and the user's hand that walks it. The hand
// touches only the window of its own menu and stops as soon as that menu has ended: a hand still
// on its way when the menu ended otherwise (closed by its owner, or by the hand's own Escape) must
// not carry its keys into the next menu the thread shows.
struct MenuWalk {
  std::atomic<bool> fEnded{false};

  bool Ended() const { return fEnded; }
  // Polls fn as PollFor does, giving up as soon as the menu has ended: true when fn came true
  // while the menu was still open.
  bool WaitFor(const std::function<bool()>& fn, DWORD dwMaxMs) const {
    return PollFor([&] { return Ended() || fn(); }, dwMaxMs) && !Ended();
  }
  // Waits (within the bound) for the menu to end, as a key that ends it makes it do.
  void WaitForEnd(DWORD dwMaxMs) const { PollFor([&] { return Ended(); }, dwMaxMs); }
};

// The visible menu window of a thread that shows hMenu (MN_GETHMENU), or NULL.
HWND WindowOfMenu(DWORD dwThreadId, HMENU hMenu) {
  struct Ctx { HMENU hMenu; HWND hwnd; } ctx = {hMenu, NULL};
  EnumThreadWindows(dwThreadId, [](HWND h, LPARAM lp) -> BOOL {
    Ctx* c = (Ctx*)lp;
    if (!IsWindowVisible(h) || ClassOf(h) != L"#32768") return TRUE;
    DWORD_PTR nShown = 0;
    if (!SendMessageTimeoutW(h, MN_GETHMENU, 0, 0, SMTO_NORMAL, 1000, &nShown) || (HMENU)nShown != c->hMenu)
      return TRUE;
    c->hwnd = h;
    return FALSE;
  }, (LPARAM)&ctx);
  return ctx.hwnd;
}

// Walks the open menu hMenu of a thread to the item path with the keyboard (Down until the item
// is highlighted, Right into a submenu, Return on the command), or closes it (Escape) when the
// path names no item that can be chosen. The command chosen, 0 when dismissed or when the menu
// ended before the walk was through.
UINT WalkMenu(DWORD dwThreadId, HMENU hMenu, const std::vector<WStr>& path, const MenuWalk& walk,
              bool* pfRefused) {
  HWND hwndMenu = NULL;
  if (!walk.WaitFor([&] { return (hwndMenu = WindowOfMenu(dwThreadId, hMenu)) != NULL; }, 10000)) return 0;
  Wait(50);
  // A menu that shows an item highlighted before any key (the pointer rests over it) is noted on
  // the error output: the walk counts on the highlight moving for its keys only.
  if (HilitedItem(hMenu) >= 0) fprintf(stderr, "menu walk: the menu opened with item %d highlighted\n", HilitedItem(hMenu));
  // Escape closes one level (a submenu, then the menu): one key at a time, each once the last
  // has been taken or the bound has passed, and none once the menu has ended.
  auto dismiss = [&] {
    for (int nKeys = 0; nKeys < 4 && !walk.Ended(); ++nKeys) {
      PostKey(hwndMenu, VK_ESCAPE);
      walk.WaitForEnd(1000);
    }
  };
  HMENU hLevel = hMenu;
  for (size_t k = 0; k < path.size() && !walk.Ended(); ++k) {
    std::vector<DeviceMenuItem> items = ReadMenu(hLevel);
    int iTarget = -1;
    for (size_t i = 0; i < items.size(); ++i)
      if (!items[i].fSeparator && ItemMatches(items[i].text, path[k])) {
        iTarget = (int)i;
        break;
      }
    bool fLast = k + 1 == path.size();
    if (iTarget < 0 || items[iTarget].fGrayed || items[iTarget].fPopup == fLast) {
      *pfRefused = true;
      dismiss();
      return 0;
    }
    // Down until the item is highlighted (at most twice round the menu); where the keys do not
    // reach the menu, the stylus: a real click on the item.
    // One key at a time: the next only once the menu has moved its highlight. A key sent ahead of
    // a slow menu would carry it past the item, and the Return after it would choose the next
    // one; so a key the menu has not taken within the bound ends the walk by keys.
    // A key is taken when another item is highlighted: while the menu moves its highlight it
    // shows no item highlighted for a moment (longer when the owner is slow over WM_MENUSELECT),
    // and a walk that took that moment for the key's end would send the next key too early.
    bool fThere = HilitedItem(hLevel) == iTarget;
    for (size_t nKeys = 0; !fThere && nKeys < 2 * items.size() + 2; ++nKeys) {
      int iBefore = HilitedItem(hLevel);
      PostKey(hwndMenu, VK_DOWN);
      auto moved = [&] {
        int iNow = HilitedItem(hLevel);
        return iNow >= 0 && iNow != iBefore;
      };
      if (!walk.WaitFor(moved, kMenuKeyMs)) break;
      fThere = HilitedItem(hLevel) == iTarget;
    }
    if (walk.Ended()) return 0;
    if (!fThere) {
      RECT rc;
      if (GetMenuItemRect(NULL, hLevel, (UINT)iTarget, &rc)) {
        ClickScreen((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        if (fLast) {
          walk.WaitForEnd(3000);
          return items[iTarget].id;
        }
        fThere = walk.WaitFor([&] { return HilitedItem(hLevel) == iTarget; }, 1000);
      }
    }
    if (!fThere) {
      *pfRefused = true;
      dismiss();
      return 0;
    }
    if (!fLast) {
      HMENU hSub = GetSubMenu(hLevel, iTarget);
      PostKey(hwndMenu, VK_RIGHT);
      // The submenu opens with its first item highlighted; the keys for it wait until it has
      // (within the bound).
      walk.WaitFor([&] { return HilitedItem(hSub) >= 0; }, kMenuKeyMs);
      hLevel = hSub;
      continue;
    }
    PostKey(hwndMenu, VK_RETURN);
    walk.WaitForEnd(3000);
    return items[iTarget].id;
  }
  dismiss();
  return 0;
}

// ---- the tray ----

RECT TrayRect(size_t cIcons) {
  RECT rc = {0, 0, 0, 0};
  HWND hTaskbar = FindWindowW(L"HHTaskBar", NULL);
  if (!hTaskbar) return rc;
  RECT rcBar;
  GetWindowRect(hTaskbar, &rcBar);
  int cx = (int)cIcons * kTrayIconCx + 4;
  int right = rcBar.right - 36;  // left of the input panel button
  rc.left = right - cx;
  rc.right = right;
  rc.top = rcBar.top + 2;
  rc.bottom = rcBar.bottom - 2;
  return rc;
}

void TrayPlace(HWND hwnd) {
  size_t n;
  {
    DevLock lk;
    n = g_tray.size();
  }
  RECT rc = TrayRect(n);
  if (n == 0 || rc.right <= rc.left) {
    ShowWindow(hwnd, SW_HIDE);
    return;
  }
  SetWindowPos(hwnd, HWND_TOPMOST, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(hwnd, NULL, TRUE);
}

void TrayPaint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(hdc, &rc, BDR_SUNKENOUTER, BF_RECT);
  std::vector<TrayIcon> icons;
  {
    DevLock lk;
    icons = g_tray;
  }
  int y = (rc.bottom - 16) / 2;
  for (size_t i = 0; i < icons.size(); ++i)
    if (icons[i].hIcon) DrawIconEx(hdc, 2 + (int)i * kTrayIconCx + 2, y, icons[i].hIcon, 16, 16, 0, NULL, DI_NORMAL);
  EndPaint(hwnd, &ps);
}

// A tap on an icon of the strip is that icon's callback message: WM_LBUTTONDOWN, WM_LBUTTONUP.
void TrayTap(int x, UINT uMouse) {
  TrayIcon icon;
  {
    DevLock lk;
    int i = (x - 2) / kTrayIconCx;
    if (i < 0 || i >= (int)g_tray.size()) return;
    icon = g_tray[i];
  }
  if (icon.uCallback) PostMessageW(icon.hWnd, icon.uCallback, icon.uID, uMouse);
}

#define TRAY_WM_CHANGED (WM_APP + 1)

LRESULT CALLBACK TrayWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_PAINT: TrayPaint(hwnd); return 0;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_LBUTTONDOWN: TrayTap((short)LOWORD(lParam), WM_LBUTTONDOWN); return 0;
    case WM_LBUTTONUP: TrayTap((short)LOWORD(lParam), WM_LBUTTONUP); return 0;
    case WM_TIMER:  // follows the taskbar (it comes after the tray when the device boots)
    case TRAY_WM_CHANGED: TrayPlace(hwnd); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
  }
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

DWORD WINAPI TrayThread(LPVOID pReady) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = TrayWndProc;
  wc.hInstance = GetModuleHandleW(NULL);
  wc.lpszClassName = L"OstrelDeviceTray";
  wc.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
  RegisterClassW(&wc);
  g_hwndTray = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"OstrelDeviceTray", L"", WS_POPUP,
                               0, 0, 1, 1, NULL, NULL, GetModuleHandleW(NULL), NULL);
  SetTimer(g_hwndTray, 1, 1000, NULL);
  SetEvent((HANDLE)pReady);
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

// ---- the screen as text ----

std::string Line(HWND hwnd, int nDepth) {
  DeviceWindowInfo info;
  if (!DeviceGetWindowInfo(hwnd, &info)) return "";
  char sz[512];
  snprintf(sz, sizeof sz, "%*s%s \"%s\" id %d (%ld,%ld %ldx%ld)", nDepth * 2, "", DevNarrow(info.szClass).c_str(),
           DevNarrow(info.szText).c_str(), info.nId, info.rcWindow.left, info.rcWindow.top,
           info.rcWindow.right - info.rcWindow.left, info.rcWindow.bottom - info.rcWindow.top);
  std::string s = sz;
  WStr cls = DevLower(info.szClass);
  if (cls == L"syslistview32") {
    int iSel = (int)SendMessageW(hwnd, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
    s += " selected " + std::to_string(iSel);
  } else if (cls == L"systabcontrol32") {
    s += " tab " + std::to_string((int)SendMessageW(hwnd, TCM_GETCURSEL, 0, 0));
  } else if (cls == L"edit") {
    DWORD dwStart = 0, dwEnd = 0;
    SendMessageW(hwnd, EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
    s += " caret " + std::to_string(dwStart) + "-" + std::to_string(dwEnd);
  } else if (cls == L"button" && (info.dwStyle & 0xF) >= BS_CHECKBOX) {
    s += SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? " [x]" : " [ ]";
  }
  return s;
}

void AddScreenLines(HWND hwnd, int nDepth, std::string* pOut) {
  static const bool s_fAll = getenv("OSTREL_SCREEN_HIDDEN") != NULL;  // hidden windows too
  if (!IsWindowVisible(hwnd) && !s_fAll) return;
  *pOut += Line(hwnd, nDepth) + "\n";
  for (HWND h = ::GetWindow(hwnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) AddScreenLines(h, nDepth + 1, pOut);
}

}  // namespace

// ---- message boxes and menus of the device's programs ----

int DevMessageBoxW(HWND hwnd, LPCWSTR pszText, LPCWSTR pszCaption, UINT uType) {
  DeviceMessageBoxRecord rec;
  rec.hwndOwner = hwnd;
  rec.text = pszText ? pszText : L"";
  rec.caption = pszCaption ? pszCaption : L"Error";
  rec.uType = uType;
  rec.nAnswer = 0;
  rec.hwndBox = NULL;
  int nQueued = 0;
  bool fAnswer = false;
  {
    DevLock lk;
    if (!g_boxAnswers.empty()) {
      nQueued = g_boxAnswers.front();
      g_boxAnswers.pop_front();
      fAnswer = true;
    } else {
      fAnswer = g_fDevUserActive != 0;  // nobody answers: the default button, as on the emulator
    }
  }
  if (fAnswer) {
    DWORD dwThreadId = GetCurrentThreadId();
    WStr caption = rec.caption;
    Hand([dwThreadId, caption, nQueued] {
      HWND hBox = NULL;
      if (!PollFor([&] { return (hBox = FindThreadWindow(dwThreadId, L"#32770", &caption)) != NULL; }, 10000)) return;
      Wait(50);
      int id = nQueued;
      if (!id || !GetDlgItem(hBox, id)) id = LOWORD(SendMessageW(hBox, DM_GETDEFID, 0, 0));
      if (!id) id = IDOK;
      PostMessageW(hBox, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(hBox, id));
    });
  }
  // Recorded when it shows (its answer 0 while it is open), answered when it ends.
  size_t iRecord;
  {
    DevLock lk;
    g_openBoxes.push_back({GetCurrentThreadId(), rec.caption, rec.text});
    iRecord = g_boxes.size();
    g_boxes.push_back(rec);
  }
  int nAnswer = ::MessageBoxW(hwnd, pszText, pszCaption, uType);
  DevLock lk;
  for (auto it = g_openBoxes.end(); it != g_openBoxes.begin();) {
    --it;
    if (it->dwThreadId == GetCurrentThreadId()) {
      g_openBoxes.erase(it);
      break;
    }
  }
  // (The records may have been cleared meanwhile.)
  if (iRecord < g_boxes.size() && g_boxes[iRecord].text == rec.text) g_boxes[iRecord].nAnswer = nAnswer;
  return nAnswer;
}

BOOL DevTrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS pParams) {
  DeviceMenuRecord rec;
  rec.hwndOwner = hwnd;
  rec.uFlags = uFlags;
  rec.x = x;
  rec.y = y;
  rec.items = ReadMenu(hMenu);
  rec.nCommand = 0;
  rec.fRefused = false;
  rec.hwndMenu = NULL;
  bool fDrive = false;
  std::vector<WStr> path;
  std::string picture;
  size_t iRecord;
  {
    DevLock lk;
    if (!g_menuChoices.empty()) {
      path = g_menuChoices.front();
      g_menuChoices.pop_front();
      fDrive = true;
    } else {
      fDrive = g_fDevUserActive != 0;  // nobody chooses: dismissed, as on the emulator
    }
    picture = g_menuPicture;
    g_menuPicture.clear();
    rec.choice = path;
    iRecord = g_menus.size();
    g_menus.push_back(rec);
  }
  auto walk = std::make_shared<MenuWalk>();
  if (fDrive) {
    DWORD dwThreadId = GetCurrentThreadId();
    Hand([dwThreadId, hMenu, path, picture, iRecord, walk] {
      if (!picture.empty() && walk->WaitFor([&] { return WindowOfMenu(dwThreadId, hMenu) != NULL; }, 10000)) {
        Wait(300);  // the menu paints itself
        DeviceSaveScreenPicture(picture.c_str());
      }
      bool fRefused = false;
      UINT nCommand = WalkMenu(dwThreadId, hMenu, path, *walk, &fRefused);
      DevLock lk;
      if (iRecord < g_menus.size()) {
        g_menus[iRecord].nCommand = nCommand;
        g_menus[iRecord].fRefused = fRefused;
      }
    });
  }
  BOOL nResult = ::TrackPopupMenuEx(hMenu, uFlags, x, y, hwnd, pParams);
  walk->fEnded = true;
  // A walk to a command of this menu that ended the menu with another command is noted on the
  // error output (the tour then reports what went wrong as the agent saw it).
  if (fDrive && path.size() == 1 && (uFlags & TPM_RETURNCMD)) {
    for (const DeviceMenuItem& item : rec.items)
      if (!item.fSeparator && !item.fPopup && ItemMatches(item.text, path[0]) && (UINT)nResult != item.id)
        fprintf(stderr, "menu walk: asked for \"%s\" (%u), the menu ended with %u\n", DevNarrow(path[0]).c_str(),
                item.id, (UINT)nResult);
  }
  return nResult;
}

void DeviceQueueMenuChoice(const std::vector<WStr>& path) {
  DevUserActive();
  DevLock lk;
  g_menuChoices.push_back(path);
}

std::vector<DeviceMenuRecord> DeviceMenus() {
  DevLock lk;
  return g_menus;
}

void DeviceQueueMessageBoxAnswer(int nAnswer) {
  DevUserActive();
  DevLock lk;
  g_boxAnswers.push_back(nAnswer);
}

HWND DeviceFindMessageBox(LPCWSTR pszText) {
  std::vector<OpenBox> boxes;
  {
    DevLock lk;
    boxes = g_openBoxes;
  }
  for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
    if (pszText && *pszText && it->text.find(pszText) == WStr::npos) continue;
    if (HWND hBox = FindThreadWindow(it->dwThreadId, L"#32770", &it->caption)) return hBox;
  }
  return NULL;
}

HWND DeviceWaitMessageBox(LPCWSTR pszText, DWORD dwMaxRealMs) {
  HWND hBox = NULL;
  PollFor([&] { return (hBox = DeviceFindMessageBox(pszText)) != NULL; }, dwMaxRealMs);
  if (hBox) Settle();
  return hBox;
}

bool DeviceAnswerMessageBox(HWND hBox, LPCWSTR pszButton) {
  if (!hBox || !IsWindow(hBox) || !pszButton) return false;
  HWND hButton = NULL;
  for (HWND h = ::GetWindow(hBox, GW_CHILD); h && !hButton; h = ::GetWindow(h, GW_HWNDNEXT))
    if (DevIEqual(ClassOf(h), L"button") && ItemMatches(TextOf(h), pszButton)) hButton = h;
  if (!hButton) return false;
  PostMessageW(hBox, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hButton), BN_CLICKED), (LPARAM)hButton);
  Settle();
  return true;
}

std::vector<DeviceMessageBoxRecord> DeviceMessageBoxes() {
  DevLock lk;
  return g_boxes;
}

void DeviceClearUiRecords() {
  DevLock lk;
  g_menus.clear();
  g_boxes.clear();
  g_menuChoices.clear();
  g_boxAnswers.clear();
}

void DeviceSetMenuPicture(const char* pszPath) {
  DevLock lk;
  g_menuPicture = pszPath ? pszPath : "";
}

// ---- the tray ----

BOOL DevShell_NotifyIconW(DWORD dwMessage, PNOTIFYICONDATAW pData) {
  if (!pData) return FALSE;
  {
    DevLock lk;
    auto it = std::find_if(g_tray.begin(), g_tray.end(),
                           [&](const TrayIcon& t) { return t.hWnd == pData->hWnd && t.uID == pData->uID; });
    switch (dwMessage) {
      case NIM_ADD: {
        if (it != g_tray.end()) return FALSE;
        TrayIcon icon = {pData->hWnd, pData->uID, 0, NULL, L""};
        if (pData->uFlags & NIF_MESSAGE) icon.uCallback = pData->uCallbackMessage;
        if (pData->uFlags & NIF_ICON) icon.hIcon = pData->hIcon;
        if (pData->uFlags & NIF_TIP) icon.tip = pData->szTip;
        g_tray.push_back(icon);
        break;
      }
      case NIM_MODIFY:
        if (it == g_tray.end()) return FALSE;
        if (pData->uFlags & NIF_MESSAGE) it->uCallback = pData->uCallbackMessage;
        if (pData->uFlags & NIF_ICON) it->hIcon = pData->hIcon;
        if (pData->uFlags & NIF_TIP) it->tip = pData->szTip;
        break;
      case NIM_DELETE:
        if (it == g_tray.end()) return FALSE;
        g_tray.erase(it);
        break;
      default:
        return FALSE;
    }
  }
  DevTrayChanged();
  return TRUE;
}

void DevTrayChanged(void) {
  if (g_hwndTray) PostMessageW(g_hwndTray, TRAY_WM_CHANGED, 0, 0);
}

void DevTrayStart(void) {
  if (g_hTrayThread) return;
  HANDLE hReady = CreateEventW(NULL, TRUE, FALSE, NULL);
  g_hTrayThread = ::CreateThread(NULL, 0, TrayThread, hReady, 0, &g_dwTrayThreadId);
  if (g_hTrayThread) ::WaitForSingleObject(hReady, 5000);
  ::CloseHandle(hReady);
}

void DevTrayStop(void) {
  if (!g_hTrayThread) return;
  PostMessageW(g_hwndTray, WM_CLOSE, 0, 0);
  ::WaitForSingleObject(g_hTrayThread, 5000);
  ::CloseHandle(g_hTrayThread);
  g_hTrayThread = NULL;
  g_hwndTray = NULL;
  DevLock lk;
  g_tray.clear();
}

std::vector<DeviceTrayIcon> DeviceTrayIcons() {
  std::vector<DeviceTrayIcon> out;
  DevLock lk;
  for (const TrayIcon& t : g_tray) out.push_back({t.hWnd, t.uID, t.uCallback, t.hIcon, t.tip});
  return out;
}

bool DeviceTapTrayIcon(UINT uID) {
  DevUserActive();
  TrayIcon icon;
  {
    DevLock lk;
    auto it = std::find_if(g_tray.begin(), g_tray.end(), [&](const TrayIcon& t) { return t.uID == uID; });
    if (it == g_tray.end()) return false;
    icon = *it;
  }
  if (icon.uCallback) {
    PostMessageW(icon.hWnd, icon.uCallback, icon.uID, WM_LBUTTONDOWN);
    PostMessageW(icon.hWnd, icon.uCallback, icon.uID, WM_LBUTTONUP);
  }
  Settle();
  return true;
}

// ---- taps, typing, keys ----

bool DeviceBringToFront(HWND hwnd) {
  DevUserActive();
  if (!IsWindow(hwnd)) return false;
  HWND hTop = TopLevelOf(hwnd);
  SetForegroundWindow(hTop);
  Settle();
  return GetForegroundWindow() == hTop;
}

HWND DeviceGetFocusWindow(void) {
  HWND hwndFore = GetForegroundWindow();
  if (!hwndFore) return NULL;
  GUITHREADINFO gti = {};
  gti.cbSize = sizeof gti;
  if (!GetGUIThreadInfo(::GetWindowThreadProcessId(hwndFore, NULL), &gti)) return NULL;
  return gti.hwndFocus;
}

bool DeviceTap(HWND hwnd, int x, int y) {
  DevUserActive();
  if (!IsWindow(hwnd)) return false;
  HWND hTop = TopLevelOf(hwnd);
  if (GetForegroundWindow() != hTop) SetForegroundWindow(hTop);
  LPARAM lp = MAKELPARAM(x, y);
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, lp);
  PostMessageW(hwnd, WM_LBUTTONUP, 0, lp);
  Settle();
  return true;
}

bool DeviceType(LPCWSTR pszText) {
  DevUserActive();
  HWND hwnd = FocusOfForeground();
  if (!hwnd || !pszText) return false;
  for (const WCHAR* p = pszText; *p; ++p) PostMessageW(hwnd, WM_CHAR, *p, 1);
  Settle();
  return true;
}

bool DevicePressKey(int vk) {
  DevUserActive();
  HWND hwnd = FocusOfForeground();
  if (!hwnd) return false;
  PostKey(hwnd, (UINT)vk);
  Settle();
  return true;
}

// A key held down: the keyboard state of every device thread that has windows says so, as
// GetKeyState reads it there (the device keeps one keyboard state for all its programs).
void DeviceSetKeyDown(int vk, bool fDown) {
  DevUserActive();
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = (WORD)vk;
  in.ki.dwFlags = fDown ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &in, sizeof in);
  Settle();
}

void DeviceSetShift(bool fDown) { DeviceSetKeyDown(VK_SHIFT, fDown); }

static bool TapRect(HWND hwnd, const RECT& rc) {
  return DeviceTap(hwnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

bool DeviceTapListItem(HWND hwndList, int iItem) {
  if (!IsWindow(hwndList) || iItem < 0 || iItem >= (int)SendMessageW(hwndList, LVM_GETITEMCOUNT, 0, 0)) return false;
  SendMessageW(hwndList, LVM_ENSUREVISIBLE, iItem, FALSE);
  RECT rc = {};
  rc.left = LVIR_LABEL;
  if (!SendMessageW(hwndList, LVM_GETITEMRECT, iItem, (LPARAM)&rc)) return false;
  return TapRect(hwndList, rc);
}

bool DeviceTapTreeItem(HWND hwndTree, HTREEITEM hItem) {
  if (!IsWindow(hwndTree) || !hItem) return false;
  SendMessageW(hwndTree, TVM_ENSUREVISIBLE, 0, (LPARAM)hItem);
  RECT rc = {};
  memcpy(&rc, &hItem, sizeof hItem);  // TVM_GETITEMRECT takes the item in the rectangle
  if (!SendMessageW(hwndTree, TVM_GETITEMRECT, TRUE, (LPARAM)&rc)) return false;
  return TapRect(hwndTree, rc);
}

bool DeviceTapTab(HWND hwndTab, int iTab) {
  RECT rc;
  if (!IsWindow(hwndTab) || !SendMessageW(hwndTab, TCM_GETITEMRECT, iTab, (LPARAM)&rc)) return false;
  return TapRect(hwndTab, rc);
}

bool DeviceTapToolbarButton(HWND hwndToolbar, int idCommand) {
  if (!IsWindow(hwndToolbar)) return false;
  int i = (int)SendMessageW(hwndToolbar, TB_COMMANDTOINDEX, idCommand, 0);
  RECT rc;
  if (i < 0 || !SendMessageW(hwndToolbar, TB_GETITEMRECT, i, (LPARAM)&rc)) return false;
  return TapRect(hwndToolbar, rc);
}

bool DeviceChooseComboItem(HWND hwndCombo, int iItem) {
  DevUserActive();
  if (!IsWindow(hwndCombo) || iItem < 0 || iItem >= (int)SendMessageW(hwndCombo, CB_GETCOUNT, 0, 0)) return false;
  HWND hTop = TopLevelOf(hwndCombo);
  if (GetForegroundWindow() != hTop) SetForegroundWindow(hTop);
  // Opens the list (as a tap on the button does), then taps the entry in the list.
  RECT rcCombo;
  GetClientRect(hwndCombo, &rcCombo);
  PostMessageW(hwndCombo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rcCombo.right - 4, rcCombo.bottom / 2));
  PostMessageW(hwndCombo, WM_LBUTTONUP, 0, MAKELPARAM(rcCombo.right - 4, rcCombo.bottom / 2));
  Settle();
  COMBOBOXINFO cbi = {};
  cbi.cbSize = sizeof cbi;
  if (!GetComboBoxInfo(hwndCombo, &cbi) || !cbi.hwndList) return false;
  PollFor([&] { return IsWindowVisible(cbi.hwndList) != FALSE; }, 2000);
  SendMessageW(cbi.hwndList, LB_SETTOPINDEX, iItem, 0);
  RECT rc;
  if (SendMessageW(cbi.hwndList, LB_GETITEMRECT, iItem, (LPARAM)&rc) == LB_ERR) return false;
  LPARAM lp = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  PostMessageW(cbi.hwndList, WM_MOUSEMOVE, 0, lp);
  PostMessageW(cbi.hwndList, WM_LBUTTONDOWN, MK_LBUTTON, lp);
  PostMessageW(cbi.hwndList, WM_LBUTTONUP, 0, lp);
  Settle();
  PollFor([&] { return !IsWindowVisible(cbi.hwndList); }, 2000);
  return (int)SendMessageW(hwndCombo, CB_GETCURSEL, 0, 0) == iItem;
}

bool DeviceTapButton(HWND hwndButton) {
  RECT rc;
  if (!IsWindow(hwndButton) || !GetClientRect(hwndButton, &rc)) return false;
  return TapRect(hwndButton, rc);
}

bool DeviceTapCaptionOk(HWND hDlg) {
  if (!IsWindow(hDlg) || !(GetWindowLongW(hDlg, GWL_EXSTYLE) & WS_EX_CAPTIONOKBTN)) return false;
  PostMessageW(hDlg, WM_COMMAND, IDOK, 0);
  Settle();
  return true;
}

// ---- the screen ----

std::string DeviceScreenText() {
  std::string out;
  for (HWND h = DevGetWindow(NULL, GW_CHILD); h; h = DevGetWindow(h, GW_HWNDNEXT)) AddScreenLines(h, 0, &out);
  for (const DeviceTrayIcon& icon : DeviceTrayIcons()) out += "tray icon " + std::to_string(icon.uID) + " \"" + DevNarrow(icon.tip) + "\"\n";
  return out;
}

// The screen as a 24-bit Windows bitmap file.
bool DeviceSaveScreenPicture(const char* pszPath) {
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  HDC hdcScreen = GetDC(NULL);
  if (!hdcScreen) return false;
  HDC hdcMem = CreateCompatibleDC(hdcScreen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = cx;
  bi.bmiHeader.biHeight = cy;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  void* pBits = NULL;
  HBITMAP hbm = CreateDIBSection(hdcScreen, &bi, DIB_RGB_COLORS, &pBits, NULL, 0);
  bool fOk = false;
  if (hbm && hdcMem) {
    HGDIOBJ hOld = SelectObject(hdcMem, hbm);
    fOk = BitBlt(hdcMem, 0, 0, cx, cy, hdcScreen, 0, 0, SRCCOPY | CAPTUREBLT) != FALSE;
    GdiFlush();
    SelectObject(hdcMem, hOld);
  }
  if (fOk) {
    DWORD cbRow = ((DWORD)cx * 3 + 3) & ~3u;
    DWORD cbBits = cbRow * (DWORD)cy;
    BITMAPFILEHEADER bfh = {};
    bfh.bfType = 0x4D42;  // "BM"
    bfh.bfOffBits = sizeof bfh + sizeof bi.bmiHeader;
    bfh.bfSize = bfh.bfOffBits + cbBits;
    FILE* f = fopen(pszPath, "wb");
    fOk = f && fwrite(&bfh, sizeof bfh, 1, f) == 1 && fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f) == 1 &&
          fwrite(pBits, cbBits, 1, f) == 1;
    if (f) fOk = fclose(f) == 0 && fOk;
  }
  if (hbm) DeleteObject(hbm);
  if (hdcMem) DeleteDC(hdcMem);
  ReleaseDC(NULL, hdcScreen);
  return fOk;
}
