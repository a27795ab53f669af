// Stock objects and the shared image objects (icons, cursors, bitmaps) behind their handles.
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "internal_ui.h"

namespace {

std::mutex g_objLock;                          // guards the two below
std::deque<UiObject> g_objects;                // every object made; never removed
std::map<uintptr_t, UiObject*> g_byHandle;     // handle value -> object, to check handles

const char16_t* StockName(int fnObject, int* pnKind) {
  switch (fnObject) {
    case WHITE_BRUSH: *pnKind = UI_OBJ_BRUSH; return u"WHITE_BRUSH";
    case LTGRAY_BRUSH: *pnKind = UI_OBJ_BRUSH; return u"LTGRAY_BRUSH";
    case GRAY_BRUSH: *pnKind = UI_OBJ_BRUSH; return u"GRAY_BRUSH";
    case DKGRAY_BRUSH: *pnKind = UI_OBJ_BRUSH; return u"DKGRAY_BRUSH";
    case BLACK_BRUSH: *pnKind = UI_OBJ_BRUSH; return u"BLACK_BRUSH";
    case NULL_BRUSH: *pnKind = UI_OBJ_BRUSH; return u"NULL_BRUSH";
    case WHITE_PEN: *pnKind = UI_OBJ_PEN; return u"WHITE_PEN";
    case BLACK_PEN: *pnKind = UI_OBJ_PEN; return u"BLACK_PEN";
    case NULL_PEN: *pnKind = UI_OBJ_PEN; return u"NULL_PEN";
    case SYSTEM_FONT: *pnKind = UI_OBJ_FONT; return u"SYSTEM_FONT";
  }
  return nullptr;
}

}  // namespace

HANDLE UiObjectIntern(int nKind, const std::u16string& name, HMODULE hModule, int cx, int cy) {
  std::lock_guard<std::mutex> lock(g_objLock);
  for (auto& o : g_objects)
    if (o.nKind == nKind && o.hModule == hModule && o.cx == cx && o.cy == cy && o.name == name)
      return reinterpret_cast<HANDLE>(&o);
  g_objects.push_back(UiObject{nKind, name, hModule, cx, cy});
  UiObject* o = &g_objects.back();
  g_byHandle[reinterpret_cast<uintptr_t>(o)] = o;
  return reinterpret_cast<HANDLE>(o);
}

const UiObject* UiObjectGet(HANDLE h, int nKind) {
  std::lock_guard<std::mutex> lock(g_objLock);
  auto it = g_byHandle.find(reinterpret_cast<uintptr_t>(h));
  if (it == g_byHandle.end()) return nullptr;
  if (nKind != 0 && it->second->nKind != nKind) return nullptr;
  return it->second;
}

std::u16string UiObjectDescribe(HANDLE h) {
  if (h == nullptr) return u"none";
  const UiObject* o = UiObjectGet(h, 0);
  if (o == nullptr) return u"?";
  static const char16_t* const kKinds[] = {u"?", u"icon", u"cursor", u"bitmap", u"brush", u"pen", u"font"};
  std::u16string s = kKinds[o->nKind];
  s += u' ';
  s += o->name;
  if (o->cx != 0 || o->cy != 0) {
    std::string size = " " + std::to_string(o->cx) + "x" + std::to_string(o->cy);
    s += std::u16string(size.begin(), size.end());
  }
  return s;
}

HGDIOBJ WINAPI GetStockObject(int fnObject) {
  int nKind = 0;
  const char16_t* name = StockName(fnObject, &nKind);
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return UiObjectIntern(nKind, name, nullptr, 0, 0);
}

BOOL WINAPI DeleteObject(HGDIOBJ hObject) {
  if (UiObjectGet(hObject, 0) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;  // FIXME: every object is shared here, so nothing is ever released
}
