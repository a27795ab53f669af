// MessageBoxW: the box is shown to the simulated user, who presses the button queued for it or
// the default button; every box is recorded with its owner, text, caption and flags.
#include <deque>
#include <mutex>

#include "internal_core.h"
#include "internal_ui.h"

void UiClearMenuRecords();

namespace {

const size_t kMaxRecords = 1000;   // oldest records are dropped beyond this

std::mutex g_boxLock;                               // guards the two below
std::deque<int> g_answers;                          // queued answers, oldest first
std::deque<DeviceMessageBoxRecord> g_boxRecords;    // boxes shown, oldest first

// The buttons of a box type, in display order; empty for an unknown type.
std::vector<int> Buttons(UINT uType) {
  switch (uType & MB_TYPEMASK) {
    case MB_OK: return {IDOK};
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
  }
  return {};
}

}  // namespace

int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  std::vector<int> buttons = Buttons(uType);
  if (buttons.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t nDefault = (uType & MB_DEFMASK) >> 8;
  int nAnswer = buttons[nDefault < buttons.size() ? nDefault : 0];
  std::lock_guard<std::mutex> lock(g_boxLock);
  if (!g_answers.empty()) {
    int queued = g_answers.front();
    g_answers.pop_front();
    for (int b : buttons)
      if (b == queued) nAnswer = queued;
  }
  // FIXME: the box is not a window: it neither disables its owner nor runs a message loop.
  g_boxRecords.push_back(DeviceMessageBoxRecord{hWnd, UiStr(lpText), lpCaption ? UiStr(lpCaption) : u"Error", uType, nAnswer});
  if (g_boxRecords.size() > kMaxRecords) g_boxRecords.pop_front();
  return nAnswer;
}

void DeviceQueueMessageBoxAnswer(int nAnswer) {
  std::lock_guard<std::mutex> lock(g_boxLock);
  g_answers.push_back(nAnswer);
}

std::vector<DeviceMessageBoxRecord> DeviceMessageBoxes() {
  std::lock_guard<std::mutex> lock(g_boxLock);
  return std::vector<DeviceMessageBoxRecord>(g_boxRecords.begin(), g_boxRecords.end());
}

void DeviceClearUiRecords() {
  {
    std::lock_guard<std::mutex> lock(g_boxLock);
    g_answers.clear();
    g_boxRecords.clear();
  }
  UiClearMenuRecords();
}

namespace {
// Each boot of the device starts with no records and nothing queued.
const bool g_fBootHook = CoreAddBootHook(DeviceClearUiRecords);
}  // namespace
