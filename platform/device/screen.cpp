// What the screen shows, as text: the visible windows in z-order with their controls' content,
// the tray icons and the cursor. The simulated user, the tests and the demo read it.
#include <vector>

#include "../src/internal_core.h"
#include "../src/internal_ui_ctl.h"

namespace {

const int kMaxWindows = 4096;   // windows listed at most

// A window text in quotes on one line: line breaks shown as \n, as the edit content shows them.
std::u16string Quoted(const WCHAR* psz) {
  std::u16string s = u"\"";
  for (const WCHAR* p = psz; p && *p; ++p) {
    if (*p == u'\r') continue;
    if (*p == u'\n') s += u"\\n";
    else s += *p;
  }
  return s + u"\"";
}

std::u16string Geometry(const RECT& rc) {
  return u"(" + UiNum(rc.left) + u"," + UiNum(rc.top) + u" " + UiNum(rc.right - rc.left) + u"x" +
         UiNum(rc.bottom - rc.top) + u")";
}

// The line of one window: class, text, id (children), position, and its states.
std::u16string WindowLine(const DeviceWindowInfo& info, HWND hwndForeground) {
  std::u16string line = UiStr(info.szClass);
  if (info.szText[0] != 0) line += u' ' + Quoted(info.szText);
  if (info.nDepth > 0) line += u" id=" + UiNum(info.nId);
  line += u' ' + Geometry(info.rcWindow);
  if (info.dwStyle & WS_DISABLED) line += u" disabled";
  if (info.dwExStyle & WS_EX_CAPTIONOKBTN) line += u" [OK]";
  if (info.hwnd == hwndForeground) line += u" foreground";
  return line;
}

void AppendLine(std::u16string* pOut, int nDepth, const std::u16string& line) {
  pOut->append(static_cast<size_t>(nDepth) * 2, u' ');
  *pOut += line;
  *pOut += u'\n';
}

}  // namespace

std::string DeviceScreenText() {
  std::vector<HWND> windows(kMaxWindows);
  int n = DeviceListWindows(windows.data(), kMaxWindows);
  if (n > kMaxWindows) n = kMaxWindows;
  HWND hwndForeground = GetForegroundWindow();
  std::u16string out;
  int hiddenDepth = -1;   // depth of a hidden window whose subtree is skipped, or -1
  for (int i = 0; i < n; ++i) {
    DeviceWindowInfo info{};
    if (!DeviceGetWindowInfo(windows[static_cast<size_t>(i)], &info)) continue;
    if (hiddenDepth >= 0 && info.nDepth > hiddenDepth) continue;
    hiddenDepth = -1;
    if (!(info.dwStyle & WS_VISIBLE)) {
      hiddenDepth = info.nDepth;
      continue;
    }
    AppendLine(&out, info.nDepth, WindowLine(info, hwndForeground));
    std::vector<std::u16string> content;
    const UiClassInfo* cls = UiFindSystemClass(UiStr(info.szClass));
    if (cls != nullptr && cls->pfnDescribe != nullptr) cls->pfnDescribe(info.hwnd, &content);
    std::u16string bars = UiWindowScrollText(info.hwnd);
    if (!bars.empty()) content.push_back(u"scroll: " + bars);
    for (const auto& line : content) AppendLine(&out, info.nDepth + 1, line);
  }
  std::vector<DeviceTrayIcon> icons = DeviceTrayIcons();
  if (!icons.empty()) {
    std::u16string tray = u"tray:";
    for (const auto& icon : icons) {
      tray += u" [" + UiNum(icon.uID) + u' ' + UiObjectDescribe(icon.hIcon);
      if (!icon.tip.empty()) tray += u" \"" + icon.tip + u"\"";
      tray += u']';
    }
    AppendLine(&out, 0, tray);
  }
  HCURSOR hCursor = GetCursor();
  if (hCursor != LoadCursorW(nullptr, IDC_ARROW)) AppendLine(&out, 0, u"cursor: " + UiObjectDescribe(hCursor));
  return UiUtf8(out);
}
