// The simulated user's taps on controls: each finds where the control shows the item and taps
// there, as the stylus would.
#include <cstring>

#include "../src/internal_core.h"
#include "../src/internal_ui_ctl.h"

namespace {

const int kComboRowHeight = 14;   // rows of the combo box's dropped list (see ctl_combo.cpp)

bool ClassIs(HWND hwnd, const char16_t* pszClass) {
  WCHAR cls[64];
  return GetClassNameW(hwnd, cls, 64) > 0 && UiIEqual(cls, pszClass);
}

// A tap at the centre of the rectangle.
bool TapRect(HWND hwnd, const RECT& rc) {
  return UiTap(hwnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

}  // namespace

void UiServePosted(HWND hwnd, UINT uMin, UINT uMax) {
  if (!CoreIsOwnWindow(hwnd)) return;
  MSG msg;
  while (PeekMessageW(&msg, hwnd, uMin, uMax, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

bool UiTap(HWND hwnd, int x, int y) {
  if (!IsWindow(hwnd)) return false;
  if (!CoreIsOwnWindow(hwnd)) return DeviceTap(hwnd, x, y);
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  UiServePosted(hwnd, WM_LBUTTONDOWN, WM_LBUTTONUP);
  return true;
}

bool DeviceTapListItem(HWND hwndList, int iItem) {
  if (!ClassIs(hwndList, u"SysListView32")) return false;
  SendMessageW(hwndList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(iItem), FALSE);
  RECT rc{LVIR_BOUNDS, 0, 0, 0};
  if (!SendMessageW(hwndList, LVM_GETITEMRECT, static_cast<WPARAM>(iItem), reinterpret_cast<LPARAM>(&rc))) return false;
  return TapRect(hwndList, rc);
}

bool DeviceTapTreeItem(HWND hwndTree, HTREEITEM hItem) {
  if (!ClassIs(hwndTree, u"SysTreeView32")) return false;
  if (!SendMessageW(hwndTree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(hItem))) return false;
  RECT rc{};
  std::memcpy(&rc, &hItem, sizeof hItem);
  if (!SendMessageW(hwndTree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rc))) return false;
  return TapRect(hwndTree, rc);
}

bool DeviceTapTab(HWND hwndTab, int iTab) {
  if (!ClassIs(hwndTab, u"SysTabControl32")) return false;
  RECT rc{};
  if (!SendMessageW(hwndTab, TCM_GETITEMRECT, static_cast<WPARAM>(iTab), reinterpret_cast<LPARAM>(&rc))) return false;
  return TapRect(hwndTab, rc);
}

bool DeviceTapToolbarButton(HWND hwndToolbar, int idCommand) {
  if (!ClassIs(hwndToolbar, u"ToolbarWindow32")) return false;
  LRESULT index = SendMessageW(hwndToolbar, TB_COMMANDTOINDEX, static_cast<WPARAM>(idCommand), 0);
  RECT rc{};
  if (index < 0 || !SendMessageW(hwndToolbar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rc)))
    return false;
  return TapRect(hwndToolbar, rc);
}

bool DeviceChooseComboItem(HWND hwndCombo, int iItem) {
  if (!ClassIs(hwndCombo, u"ComboBox")) return false;
  if (iItem < 0 || iItem >= SendMessageW(hwndCombo, CB_GETCOUNT, 0, 0)) return false;
  if (!SendMessageW(hwndCombo, CB_GETDROPPEDSTATE, 0, 0) && !UiTap(hwndCombo, 4, kComboRowHeight / 2)) return false;
  return UiTap(hwndCombo, 4, (iItem + 1) * kComboRowHeight + kComboRowHeight / 2);
}

bool DeviceTapButton(HWND hwndButton) {
  if (!ClassIs(hwndButton, u"Button")) return false;
  return UiTap(hwndButton, 1, 1);
}

bool DeviceTapCaptionOk(HWND hDlg) {
  if (!IsWindow(hDlg) || !(static_cast<DWORD>(GetWindowLongW(hDlg, GWL_EXSTYLE)) & WS_EX_CAPTIONOKBTN)) return false;
  PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  if (CoreIsOwnWindow(hDlg)) UiServePosted(hDlg, WM_COMMAND, WM_COMMAND);
  else DeviceSettle(10000);
  return true;
}
