// The Static class: text labels, icons and bitmaps, frames and etched lines.
#include "internal_ui_ctl.h"

namespace {

struct StaticState {
  HANDLE hImage = nullptr;   // icon (SS_ICON) or bitmap (SS_BITMAP) shown
};

UiStateMap<StaticState> g_statics;

LRESULT OnCreate(HWND hwnd) {
  auto lock = g_statics.Lock();
  g_statics.Create(hwnd);
  return 0;
}

LRESULT OnSetImage(HWND hwnd, HANDLE hImage) {
  auto lock = g_statics.Lock();
  StaticState* s = g_statics.Get(hwnd);
  if (s == nullptr) return 0;
  HANDLE previous = s->hImage;
  s->hImage = hImage;
  return reinterpret_cast<LRESULT>(previous);
}

LRESULT OnGetImage(HWND hwnd) {
  auto lock = g_statics.Lock();
  StaticState* s = g_statics.Get(hwnd);
  return s ? reinterpret_cast<LRESULT>(s->hImage) : 0;
}

LRESULT OnLButtonUp(HWND hwnd) {
  if (GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY) UiNotifyCommand(hwnd, STN_CLICKED);
  return 0;
}

}  // namespace

LRESULT CALLBACK UiStaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case STM_SETICON: return OnSetImage(hwnd, reinterpret_cast<HANDLE>(wParam));
    case STM_SETIMAGE: return OnSetImage(hwnd, reinterpret_cast<HANDLE>(lParam));
    case STM_GETICON:
    case STM_GETIMAGE: return OnGetImage(hwnd);
    case WM_LBUTTONUP: return OnLButtonUp(hwnd);
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCDESTROY: g_statics.Destroy(hwnd); break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool UiStaticDescribe(HWND hwnd, std::vector<std::u16string>* pLines) {
  LONG type = GetWindowLongW(hwnd, GWL_STYLE) & SS_TYPEMASK;
  auto lock = g_statics.Lock();
  StaticState* s = g_statics.Get(hwnd);
  if (s == nullptr) return false;
  if (type == SS_ICON || type == SS_BITMAP) pLines->push_back(u"shows " + UiObjectDescribe(s->hImage));
  if (type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT || type == SS_ETCHEDFRAME) pLines->push_back(u"etched line");
  return true;
}
