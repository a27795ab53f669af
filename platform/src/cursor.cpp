// The cursor: SetCursor keeps the device's current cursor (NULL hides it) and returns the
// previous one.
#include <mutex>

#include "internal_core.h"
#include "internal_ui.h"

namespace {

std::mutex g_cursorLock;      // guards the two below
bool g_fCursorSet = false;    // SetCursor was called since start-up
HCURSOR g_hCursor = nullptr;  // the current cursor once set

// Each boot starts with the arrow.
void ResetCursor() {
  std::lock_guard<std::mutex> lock(g_cursorLock);
  g_fCursorSet = false;
  g_hCursor = nullptr;
}

const bool g_fBootHook = CoreAddBootHook(ResetCursor);

}  // namespace

HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
  HCURSOR hArrow = LoadCursorW(nullptr, IDC_ARROW);
  std::lock_guard<std::mutex> lock(g_cursorLock);
  HCURSOR previous = g_fCursorSet ? g_hCursor : hArrow;
  g_hCursor = hCursor;
  g_fCursorSet = true;
  return previous;
}

HCURSOR WINAPI GetCursor(void) {
  HCURSOR hArrow = LoadCursorW(nullptr, IDC_ARROW);
  std::lock_guard<std::mutex> lock(g_cursorLock);
  return g_fCursorSet ? g_hCursor : hArrow;
}
