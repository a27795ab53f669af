// TrackPopupMenuEx: the popup menu shown to the simulated user, who chooses an item by its text
// path (queued beforehand) or dismisses it; every menu shown is recorded.
#include <deque>
#include <mutex>

#include "internal_ui.h"

namespace {

const size_t kMaxRecords = 1000;   // oldest records are dropped beyond this

std::mutex g_menuUserLock;                                  // guards the two below
std::deque<std::vector<std::u16string>> g_choices;          // queued choices, oldest first
std::deque<DeviceMenuRecord> g_menuRecords;                 // menus shown, oldest first

std::u16string WithoutMarks(const std::u16string& s) {
  std::u16string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'&') {
      if (i + 1 < s.size() && s[i + 1] == u'&') r += s[++i];
      continue;
    }
    r += s[i];
  }
  return r;
}

bool TextMatches(const std::u16string& item, const std::u16string& wanted) {
  return item == wanted || UiIEqual(WithoutMarks(item), WithoutMarks(wanted));
}

// Follows the path through the items; the command of the item it ends on, or 0 when the path
// names no item, passes a greyed popup, or ends on a greyed item, a separator or a popup.
UINT Resolve(const std::vector<DeviceMenuItem>& items, const std::vector<std::u16string>& path) {
  const std::vector<DeviceMenuItem>* level = &items;
  for (size_t k = 0; k < path.size(); ++k) {
    const DeviceMenuItem* found = nullptr;
    for (const auto& item : *level)
      if (!item.fSeparator && TextMatches(item.text, path[k])) {
        found = &item;
        break;
      }
    if (found == nullptr || found->fGrayed) return 0;
    bool fLast = k + 1 == path.size();
    if (fLast) return found->fPopup ? 0 : found->id;
    if (!found->fPopup) return 0;
    level = &found->items;
  }
  return 0;
}

void Record(DeviceMenuRecord&& record) {
  std::lock_guard<std::mutex> lock(g_menuUserLock);
  g_menuRecords.push_back(std::move(record));
  if (g_menuRecords.size() > kMaxRecords) g_menuRecords.pop_front();
}

}  // namespace

void DeviceQueueMenuChoice(const std::vector<std::u16string>& path) {
  std::lock_guard<std::mutex> lock(g_menuUserLock);
  g_choices.push_back(path);
}

std::vector<DeviceMenuRecord> DeviceMenus() {
  std::lock_guard<std::mutex> lock(g_menuUserLock);
  return std::vector<DeviceMenuRecord>(g_menuRecords.begin(), g_menuRecords.end());
}

void UiClearMenuRecords() {
  std::lock_guard<std::mutex> lock(g_menuUserLock);
  g_choices.clear();
  g_menuRecords.clear();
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
  if (!(uFlags & TPM_NONOTIFY)) SendMessageW(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), MAKELPARAM(0, FALSE));
  DeviceMenuRecord record{hwnd, uFlags, x, y, {}, {}, 0, false};
  UiMenuSnapshot(hMenu, &record.items);
  {
    std::lock_guard<std::mutex> lock(g_menuUserLock);
    if (!g_choices.empty()) {
      record.choice = g_choices.front();
      g_choices.pop_front();
    }
  }
  if (!record.choice.empty()) {
    record.nCommand = Resolve(record.items, record.choice);
    record.fRefused = record.nCommand == 0;
  }
  UINT nCommand = record.nCommand;
  Record(std::move(record));
  if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(nCommand);
  if (nCommand == 0) return FALSE;
  PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(nCommand, 0), 0);
  return TRUE;
}

BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
  return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}
