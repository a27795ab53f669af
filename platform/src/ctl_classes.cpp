// The table of system window classes (the controls, the dialog and the popup menu classes), their
// registration,
// and the notification helpers the controls share.
#include <string>

#include "internal_core.h"
#include "internal_ui_ctl.h"

namespace {

const UiClassInfo kClasses[] = {
    {u"Button", UiButtonWndProc, 0, UiButtonDescribe},
    {u"Edit", UiEditWndProc, 0, UiEditDescribe},
    {u"Static", UiStaticWndProc, 0, UiStaticDescribe},
    {u"ComboBox", UiComboBoxWndProc, 0, UiComboBoxDescribe},
    {u"ScrollBar", UiScrollBarWndProc, 0, UiScrollBarDescribe},
    {u"SysListView32", UiListViewWndProc, 0, UiListViewDescribe},
    {u"SysTreeView32", UiTreeViewWndProc, 0, UiTreeViewDescribe},
    {u"SysTabControl32", UiTabWndProc, 0, UiTabDescribe},
    {u"ToolbarWindow32", UiToolbarWndProc, 0, UiToolbarDescribe},
    {u"msctls_updown32", UiUpDownWndProc, 0, UiUpDownDescribe},
    {u"#32770", DefDlgProcW, DLGWINDOWEXTRA, nullptr},
    {u"#32768", UiMenuWndProc, sizeof(LONG_PTR), UiMenuDescribe},
    {nullptr, nullptr, 0, nullptr},
};

// Registers every class at each boot of the device.
void RegisterSystemClasses() {
  for (const UiClassInfo* c = kClasses; c->pszName != nullptr; ++c) {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = c->pfnWndProc;
    wc.cbWndExtra = c->cbWndExtra;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = c->pszName;
    CoreRegisterSystemClass(&wc);
  }
}

const bool g_fBootHook = CoreAddBootHook(RegisterSystemClasses);

}  // namespace

const UiClassInfo* UiSystemClasses() { return kClasses; }

const UiClassInfo* UiFindSystemClass(const std::u16string& className) {
  for (const UiClassInfo* c = kClasses; c->pszName != nullptr; ++c)
    if (UiIEqual(c->pszName, className)) return c;
  return nullptr;
}

void UiNotifyCommand(HWND hwnd, UINT code) {
  HWND parent = GetParent(hwnd);
  if (parent == nullptr) return;
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

LRESULT UiNotify(HWND hwnd, NMHDR* pHdr, UINT code) {
  HWND parent = GetParent(hwnd);
  pHdr->hwndFrom = hwnd;
  pHdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
  pHdr->code = code;
  if (parent == nullptr) return 0;
  return SendMessageW(parent, WM_NOTIFY, pHdr->idFrom, reinterpret_cast<LPARAM>(pHdr));
}

std::u16string UiNum(long long n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

void WINAPI InitCommonControls(void) {}

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* lpInitCtrls) {
  return lpInitCtrls != nullptr && lpInitCtrls->dwSize == sizeof(INITCOMMONCONTROLSEX);
}
