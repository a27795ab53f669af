// TrackPopupMenuEx: the popup menu as a "#32768" window with the loop a device's menu runs on the
// calling thread. While the menu is open the thread's other windows keep getting their posted
// messages, the sends of other threads and their timers; the keyboard belongs to the menu (Escape
// closes the open submenu, then the menu); a tap outside the menu dismisses it; a tap on a popup
// item opens its submenu in a window of its own, a tap on a command chooses it. The simulated
// user chooses by a text path, tapping item after item through these windows, or dismisses the
// menu; every menu shown is recorded.
#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "internal_core.h"
#include "internal_ui_ctl.h"

namespace {

const size_t kMaxRecords = 1000;   // oldest records are dropped beyond this
// Geometry of a menu window, in pixels.
const int kItemCy = 18, kSeparatorCy = 6, kCharCx = 7, kTextMarginCx = 24, kMinCx = 60;

// One open level of the menu (the menu itself, or a submenu) in a window of its own.
struct Level {
  HMENU hMenu;                        // the menu shown
  HWND hwnd;                          // its window
  std::vector<DeviceMenuItem> items;  // its items as they were when it opened
  std::vector<RECT> rcItems;          // where each item shows (client coordinates)
  std::vector<std::u16string> path;   // texts of the items that opened it (empty at the top)
};

// One TrackPopupMenuEx call, on its thread's stack. The fields marked "shared" are guarded by
// g_menuUserLock (other threads read them); the rest only the menu's thread touches.
struct MenuRun {
  DWORD dwThreadId = 0;                  // the menu's thread
  HWND hwndOwner = nullptr;              // the window given to TrackPopupMenuEx
  UINT uFlags = 0;                       // its TPM_ flags
  uint64_t serial = 0;                   // its record
  std::vector<Level> levels;             // open levels, the menu first
  bool fEnded = false;                   // the menu is over
  UINT nCommand = 0;                     // the command chosen (0: dismissed)
  bool fRefused = false;                 // the user's path could not be followed
  std::vector<std::u16string> choice;    // the path chosen, for the record
  bool fPathChoice = false;              // choice is the user's path as given
  std::vector<std::u16string> userPath;  // the user's path being carried out
  size_t nStep = 0;                      // its next step
  bool fUserActive = false;              // the user is carrying out userPath
  bool fTapPending = false;              // the user's last tap has not been handled yet
  // shared:
  std::vector<std::pair<HWND, std::vector<DeviceMenuItem>>> shown;  // each level's window and items
  bool fPathWaiting = false;             // another thread handed in a path (waitingPath)
  std::vector<std::u16string> waitingPath;
};

std::mutex g_menuUserLock;                                  // guards the lists below and "shared"
std::deque<std::vector<std::u16string>> g_choices;          // queued choices, oldest first
std::deque<DeviceMenuRecord> g_menuRecords;                 // menus shown, oldest first
std::deque<uint64_t> g_recordSerials;                       // the serial of each record
std::vector<MenuRun*> g_openMenus;                          // menus open now, oldest first
uint64_t g_nextSerial = 1;                                  // serial of the next menu

bool TextMatches(const std::u16string& item, const std::u16string& wanted) {
  return item == wanted || UiIEqual(UiWithoutMarks(item), UiWithoutMarks(wanted));
}

// ---- Records and the list of open menus ----------------------------------------------------

void Record(MenuRun* run, int x, int y) {
  std::lock_guard<std::mutex> lock(g_menuUserLock);
  run->serial = g_nextSerial++;
  DeviceMenuRecord record{run->hwndOwner, run->uFlags, x, y, {}, {}, 0, false, run->levels[0].hwnd};
  record.items = run->levels[0].items;
  g_menuRecords.push_back(std::move(record));
  g_recordSerials.push_back(run->serial);
  if (g_menuRecords.size() > kMaxRecords) {
    g_menuRecords.pop_front();
    g_recordSerials.pop_front();
  }
  g_openMenus.push_back(run);
}

// The menu is over: its record gets the outcome and it leaves the list. Only bookkeeping, so
// that it may run while the thread unwinds at its end.
struct OpenGuard {
  MenuRun* run;
  ~OpenGuard() {
    std::lock_guard<std::mutex> lock(g_menuUserLock);
    for (size_t i = 0; i < g_recordSerials.size(); ++i) {
      if (g_recordSerials[i] != run->serial) continue;
      g_menuRecords[i].choice = run->choice;
      g_menuRecords[i].nCommand = run->nCommand;
      g_menuRecords[i].fRefused = run->fRefused;
    }
    g_openMenus.erase(std::remove(g_openMenus.begin(), g_openMenus.end(), run), g_openMenus.end());
  }
};

MenuRun* NewestOpen_L() { return g_openMenus.empty() ? nullptr : g_openMenus.back(); }

MenuRun* OpenOfThread_L(DWORD dwThreadId) {
  for (MenuRun* run : g_openMenus)
    if (run->dwThreadId == dwThreadId) return run;
  return nullptr;
}

bool IsLevelWindow_L(const MenuRun* run, HWND hwnd) {
  for (const auto& s : run->shown)
    if (s.first == hwnd) return true;
  return false;
}

// ---- Levels ---------------------------------------------------------------------------------

// Lays the items out from the top of the client area; the window's client size.
SIZE Layout(Level* level) {
  int cx = kMinCx, y = 0;
  level->rcItems.clear();
  for (const DeviceMenuItem& item : level->items) {
    int cy = item.fSeparator ? kSeparatorCy : kItemCy;
    level->rcItems.push_back(RECT{0, y, 0, y + cy});
    y += cy;
    if (!item.fSeparator) cx = std::max(cx, static_cast<int>(UiWithoutMarks(item.text).size()) * kCharCx + kTextMarginCx);
  }
  for (RECT& rc : level->rcItems) rc.right = cx;
  return SIZE{cx, y};
}

// Opens a level at screen point (x, y) placed by the TPM_ alignment flags, kept on the screen.
bool OpenLevel(MenuRun* run, HMENU hMenu, std::vector<std::u16string> path, int x, int y, UINT uAlign) {
  Level level{hMenu, nullptr, {}, {}, std::move(path)};
  UiMenuSnapshot(hMenu, &level.items);
  SIZE client = Layout(&level);
  int cx = client.cx + 2, cy = client.cy + 2;  // the border
  if (uAlign & TPM_RIGHTALIGN) x -= cx;
  else if (uAlign & TPM_CENTERALIGN) x -= cx / 2;
  if (uAlign & TPM_BOTTOMALIGN) y -= cy;
  else if (uAlign & TPM_VCENTERALIGN) y -= cy / 2;
  x = std::max(0, std::min(x, CORE_SCREEN_CX - cx));
  y = std::max(0, std::min(y, CORE_SCREEN_CY - cy));
  level.hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"#32768", u"", WS_POPUP | WS_BORDER, x, y, cx, cy, run->hwndOwner,
                               nullptr, nullptr, nullptr);
  if (level.hwnd == nullptr) return false;
  SetWindowLongPtrW(level.hwnd, 0, reinterpret_cast<LONG_PTR>(run));
  {
    std::lock_guard<std::mutex> lock(g_menuUserLock);
    run->shown.emplace_back(level.hwnd, level.items);
  }
  run->levels.push_back(std::move(level));
  ShowWindow(run->levels.back().hwnd, SW_SHOWNA);
  return true;
}

void CloseLevelsAbove(MenuRun* run, size_t nKeep) {
  while (run->levels.size() > nKeep) {
    HWND hwnd = run->levels.back().hwnd;
    run->levels.pop_back();
    {
      std::lock_guard<std::mutex> lock(g_menuUserLock);
      run->shown.erase(std::remove_if(run->shown.begin(), run->shown.end(),
                                      [&](const std::pair<HWND, std::vector<DeviceMenuItem>>& s) { return s.first == hwnd; }),
                       run->shown.end());
    }
    SetWindowLongPtrW(hwnd, 0, 0);
    DestroyWindow(hwnd);
  }
}

// Ends the menu (on the menu's thread); its loop sees it after the message being handled. A
// thread message wakes a loop that waits (the menu may have ended inside a sent message).
void End(MenuRun* run, UINT nCommand) {
  if (run->fEnded) return;
  run->fEnded = true;
  run->nCommand = nCommand;
  PostMessageW(nullptr, WM_NULL, 0, 0);
}

// The submenu of item i of level nLevel opens beside it.
void OpenSubmenu(MenuRun* run, size_t nLevel, size_t i) {
  Level& level = run->levels[nLevel];
  HMENU hSub = GetSubMenu(level.hMenu, static_cast<int>(i));
  if (hSub == nullptr) return;
  if (!(run->uFlags & TPM_NONOTIFY))
    SendMessageW(run->hwndOwner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hSub), MAKELPARAM(i, FALSE));
  if (run->fEnded || nLevel >= run->levels.size()) return;
  RECT rcWindow{};
  GetWindowRect(run->levels[nLevel].hwnd, &rcWindow);
  int y = rcWindow.top + 1 + run->levels[nLevel].rcItems[i].top;
  std::vector<std::u16string> path = run->levels[nLevel].path;
  path.push_back(run->levels[nLevel].items[i].text);
  // Beside the item on the right; on its left when the screen ends first.
  int cxSub = kMinCx;
  OpenLevel(run, hSub, std::move(path), rcWindow.right + cxSub > CORE_SCREEN_CX ? rcWindow.left : rcWindow.right, y,
            rcWindow.right + cxSub > CORE_SCREEN_CX ? TPM_RIGHTALIGN : TPM_LEFTALIGN);
}

// ---- The menu window ------------------------------------------------------------------------

size_t LevelOf(const MenuRun* run, HWND hwnd) {
  for (size_t i = 0; i < run->levels.size(); ++i)
    if (run->levels[i].hwnd == hwnd) return i;
  return SIZE_MAX;
}

int ItemAt(const Level& level, POINT pt) {
  for (size_t i = 0; i < level.rcItems.size(); ++i) {
    const RECT& rc = level.rcItems[i];
    if (pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom) return static_cast<int>(i);
  }
  return -1;
}

POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// The stylus goes down: outside the window it dismisses the menu; on a popup item it opens the
// submenu (closing a deeper one); on another item it closes the submenus below this level.
LRESULT OnTapDown(MenuRun* run, HWND hwnd, LPARAM lParam) {
  size_t nLevel = LevelOf(run, hwnd);
  if (nLevel == SIZE_MAX) return 0;
  POINT pt = PointOf(lParam);
  RECT rc{};
  GetClientRect(hwnd, &rc);
  if (pt.x < rc.left || pt.y < rc.top || pt.x >= rc.right || pt.y >= rc.bottom) {
    End(run, 0);
    return 0;
  }
  int i = ItemAt(run->levels[nLevel], pt);
  if (i < 0 || run->levels[nLevel].items[static_cast<size_t>(i)].fSeparator) return 0;
  CloseLevelsAbove(run, nLevel + 1);
  const DeviceMenuItem& item = run->levels[nLevel].items[static_cast<size_t>(i)];
  if (item.fPopup && !item.fGrayed) OpenSubmenu(run, nLevel, static_cast<size_t>(i));
  return 0;
}

// The stylus comes up on an enabled command: it is chosen.
LRESULT OnTapUp(MenuRun* run, HWND hwnd, LPARAM lParam) {
  run->fTapPending = false;
  size_t nLevel = LevelOf(run, hwnd);
  if (nLevel == SIZE_MAX || run->fEnded) return 0;
  const Level& level = run->levels[nLevel];
  int i = ItemAt(level, PointOf(lParam));
  if (i < 0) return 0;
  const DeviceMenuItem& item = level.items[static_cast<size_t>(i)];
  if (item.fSeparator || item.fPopup || item.fGrayed) return 0;
  if (!run->fPathChoice) {
    run->choice = level.path;
    run->choice.push_back(item.text);
  }
  End(run, item.id);
  return 0;
}

// ---- The menu's loop --------------------------------------------------------------------------

bool IsKeyMessage(UINT msg) { return msg >= WM_KEYDOWN && msg <= WM_SYSDEADCHAR; }
bool IsMouseMessage(UINT msg) { return msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK; }

void PostTap(HWND hwnd, POINT pt) {
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
  PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
}

// The next step of the user's path: a tap on the item it names in the deepest open level, once
// the previous tap has been handled. An empty path is Escape for each open level; a step that
// cannot be followed is a refusal, and the user taps outside the menu.
void UserStep(MenuRun* run) {
  {
    std::lock_guard<std::mutex> lock(g_menuUserLock);
    if (run->fPathWaiting) {
      run->fPathWaiting = false;
      run->userPath = run->waitingPath;
      run->nStep = 0;
      run->fUserActive = true;
      run->fTapPending = false;
    }
  }
  if (!run->fUserActive || run->fTapPending || run->levels.empty()) return;
  run->choice = run->userPath;
  run->fPathChoice = true;
  HWND hwndDeepest = run->levels.back().hwnd;
  if (run->userPath.empty()) {
    run->fUserActive = false;
    for (size_t i = 0; i < run->levels.size(); ++i) {
      PostMessageW(hwndDeepest, WM_KEYDOWN, VK_ESCAPE, 1);
      PostMessageW(hwndDeepest, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0000001u));
    }
    return;
  }
  const std::u16string& wanted = run->userPath[run->nStep];
  bool fLast = run->nStep + 1 == run->userPath.size();
  const Level* level = run->nStep < run->levels.size() ? &run->levels[run->nStep] : nullptr;
  int found = -1;
  for (size_t i = 0; level != nullptr && i < level->items.size(); ++i)
    if (!level->items[i].fSeparator && TextMatches(level->items[i].text, wanted)) {
      found = static_cast<int>(i);
      break;
    }
  const DeviceMenuItem* item = found >= 0 ? &level->items[static_cast<size_t>(found)] : nullptr;
  if (item == nullptr || item->fGrayed || item->fPopup == fLast) {
    run->fUserActive = false;
    run->fRefused = true;
    PostTap(run->levels[0].hwnd, POINT{-1, -1});
    return;
  }
  const RECT& rc = level->rcItems[static_cast<size_t>(found)];
  PostTap(level->hwnd, POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  run->fTapPending = true;
  if (++run->nStep == run->userPath.size()) run->fUserActive = false;
}

// Keyboard messages of the thread belong to the menu: Escape closes the deepest level (the menu
// itself last); every other key is swallowed.
// FIXME: the arrow keys, Return and mnemonics do not move through the menu.
bool OnKey(MenuRun* run, const MSG& msg) {
  if (!IsKeyMessage(msg.message)) return false;
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
    if (run->levels.size() > 1) CloseLevelsAbove(run, run->levels.size() - 1);
    else End(run, 0);
  }
  return true;
}

// A stylus message for a window of the thread outside the menu: the menu ends and the message
// goes no further.
bool OnMouseElsewhere(MenuRun* run, const MSG& msg) {
  if (!IsMouseMessage(msg.message) || LevelOf(run, msg.hwnd) != SIZE_MAX) return false;
  if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN || msg.message == WM_MBUTTONDOWN) End(run, 0);
  return true;
}

void Loop(MenuRun* run) {
  MSG msg;
  while (!run->fEnded) {
    if (!IsWindow(run->hwndOwner) || run->levels.empty() || !IsWindow(run->levels[0].hwnd)) break;
    UserStep(run);
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // the thread's loop must see WM_QUIT too
      break;
    }
    if (got == -1) break;
    if (OnKey(run, msg) || OnMouseElsewhere(run, msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace

LRESULT CALLBACK UiMenuWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MenuRun* run = reinterpret_cast<MenuRun*>(GetWindowLongPtrW(hwnd, 0));
  if (run != nullptr) {
    // Only a menu still open with this window (a thread that left its menu's loop at its end
    // leaves the window behind until its windows are destroyed).
    std::lock_guard<std::mutex> lock(g_menuUserLock);
    if (std::find(g_openMenus.begin(), g_openMenus.end(), run) == g_openMenus.end() || !IsLevelWindow_L(run, hwnd))
      run = nullptr;
  }
  if (run != nullptr) {
    switch (msg) {
      case WM_LBUTTONDOWN: return OnTapDown(run, hwnd, lParam);
      case WM_LBUTTONUP: return OnTapUp(run, hwnd, lParam);
      case WM_CANCELMODE: End(run, 0); return 0;
      case WM_DESTROY: End(run, 0); break;  // destroyed from outside (with its owner)
      case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    }
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool UiMenuDescribe(HWND hwnd, std::vector<std::u16string>* pLines) {
  std::lock_guard<std::mutex> lock(g_menuUserLock);
  for (const MenuRun* run : g_openMenus)
    for (const auto& s : run->shown) {
      if (s.first != hwnd) continue;
      for (const DeviceMenuItem& item : s.second) {
        if (item.fSeparator) {
          pLines->push_back(u"-----");
          continue;
        }
        std::u16string line = u"\"" + item.text + u"\"";
        if (item.fPopup) line += u" >";
        if (item.fChecked) line += u" checked";
        if (item.fGrayed) line += u" greyed";
        pLines->push_back(line);
      }
      return true;
    }
  return false;
}

void UiCancelMenu(void) {
  MenuRun* run;
  {
    std::lock_guard<std::mutex> lock(g_menuUserLock);
    run = OpenOfThread_L(GetCurrentThreadId());
  }
  if (run != nullptr) End(run, 0);
}

HWND UiMenuKeyWindow(void) {
  std::lock_guard<std::mutex> lock(g_menuUserLock);
  MenuRun* run = NewestOpen_L();
  return run != nullptr && !run->shown.empty() ? run->shown.back().first : nullptr;
}

HWND UiMenuTakesTap(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_menuUserLock);
  MenuRun* run = NewestOpen_L();
  if (run == nullptr || run->shown.empty() || IsLevelWindow_L(run, hwnd)) return nullptr;
  return run->shown.front().first;
}

void DeviceQueueMenuChoice(const std::vector<std::u16string>& path) {
  std::lock_guard<std::mutex> lock(g_menuUserLock);
  g_choices.push_back(path);
}

bool DeviceChooseMenuItem(const std::vector<std::u16string>& path) {
  HWND hwnd;
  {
    std::lock_guard<std::mutex> lock(g_menuUserLock);
    MenuRun* run = NewestOpen_L();
    if (run == nullptr || run->shown.empty()) return false;
    run->waitingPath = path;
    run->fPathWaiting = true;
    hwnd = run->shown.front().first;
  }
  PostMessageW(hwnd, WM_NULL, 0, 0);  // wakes the menu's loop
  DeviceSettle(10000);
  return true;
}

bool DeviceTapMenuItem(HWND hwndMenu, LPCWSTR pszItem) {
  Level level{};
  {
    std::lock_guard<std::mutex> lock(g_menuUserLock);
    for (const MenuRun* run : g_openMenus)
      for (const auto& s : run->shown)
        if (s.first == hwndMenu) level.items = s.second;
  }
  Layout(&level);
  std::u16string wanted = UiStr(pszItem);
  for (size_t i = 0; i < level.items.size(); ++i) {
    if (level.items[i].fSeparator || !TextMatches(level.items[i].text, wanted)) continue;
    const RECT& rc = level.rcItems[i];
    return UiTap(hwndMenu, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  }
  return false;
}

HWND DeviceFindMenu(void) {
  std::lock_guard<std::mutex> lock(g_menuUserLock);
  MenuRun* run = NewestOpen_L();
  return run != nullptr && !run->shown.empty() ? run->shown.front().first : nullptr;
}

HWND DeviceWaitMenu(DWORD dwMaxRealMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMaxRealMs);
  for (;;) {
    HWND hwnd = DeviceFindMenu();
    if (hwnd != nullptr && IsWindowVisible(hwnd)) {
      DeviceSettle(1000);  // the menu's loop is waiting for the user
      return hwnd;
    }
    if (std::chrono::steady_clock::now() >= deadline) return nullptr;
    DeviceSettle(50);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::vector<DeviceMenuRecord> DeviceMenus() {
  std::lock_guard<std::mutex> lock(g_menuUserLock);
  return std::vector<DeviceMenuRecord>(g_menuRecords.begin(), g_menuRecords.end());
}

void UiClearMenuRecords() {
  std::lock_guard<std::mutex> lock(g_menuUserLock);
  g_choices.clear();
  g_menuRecords.clear();
  g_recordSerials.clear();
}

BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS) {
  if (!IsMenu(hMenu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  MenuRun run;
  run.dwThreadId = GetCurrentThreadId();
  run.hwndOwner = hwnd;
  run.uFlags = uFlags;
  {
    std::lock_guard<std::mutex> lock(g_menuUserLock);
    if (OpenOfThread_L(run.dwThreadId) != nullptr) {
      SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
      return FALSE;
    }
  }
  if (!(uFlags & TPM_NONOTIFY)) SendMessageW(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), MAKELPARAM(0, FALSE));
  if (!OpenLevel(&run, hMenu, {}, x, y, uFlags)) return FALSE;
  Record(&run, x, y);
  OpenGuard guard{&run};
  {
    std::lock_guard<std::mutex> lock(g_menuUserLock);
    if (!g_choices.empty()) {
      run.waitingPath = g_choices.front();
      run.fPathWaiting = true;
      g_choices.pop_front();
    }
  }
  Loop(&run);
  CloseLevelsAbove(&run, 0);
  UINT nCommand = run.nCommand;
  if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(nCommand);
  if (nCommand != 0) PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(nCommand, 0), 0);
  return TRUE;
}

BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
  return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}
