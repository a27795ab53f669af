// Window classes: registration per process and system-wide, class names and class values,
// registered window messages.
#define PLATFORM_CORE_PRIVATE
#include "internal_core.h"

#include <algorithm>

namespace {

std::vector<std::u16string> s_messageNames;  // RegisterWindowMessageW names, by number - 0xC000

bool NameMatches(const ClassRec* c, LPCWSTR name) {
  if (IS_INTRESOURCE(name)) return c->atom == (ATOM)(uintptr_t)name;
  return CoreStrICmp(c->name.c_str(), name) == 0;
}

ClassRec* NewClass_L(const WNDCLASSW* wc, DWORD dwProcessId) {
  ClassRec* c = new ClassRec();
  c->wc = *wc;
  if (IS_INTRESOURCE(wc->lpszClassName)) {
    c->name = u"#" + std::u16string();
    char buf[16];
    snprintf(buf, sizeof buf, "#%u", (unsigned)(uintptr_t)wc->lpszClassName);
    c->name.clear();
    for (const char* p = buf; *p; ++p) c->name += (char16_t)*p;
  } else {
    c->name = wc->lpszClassName;
  }
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) {
    c->menuName = wc->lpszMenuName;
    c->wc.lpszMenuName = c->menuName.c_str();
  }
  c->wc.lpszClassName = c->name.c_str();
  c->atom = g_core.nextAtom++;
  c->dwProcessId = dwProcessId;
  c->extra.assign(wc->cbClsExtra > 0 ? (size_t)wc->cbClsExtra : 0, 0);
  g_core.classes.push_back(c);
  return c;
}

}  // namespace

int CoreStrICmp(const WCHAR* a, const WCHAR* b) {
  if (!a) a = u"";
  if (!b) b = u"";
  for (;; ++a, ++b) {
    WCHAR x = *a, y = *b;
    if ((x >= u'a' && x <= u'z') || (x >= 0xE0 && x <= 0xFE && x != 0xF7)) x = (WCHAR)(x - 32);
    if ((y >= u'a' && y <= u'z') || (y >= 0xE0 && y <= 0xFE && y != 0xF7)) y = (WCHAR)(y - 32);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

std::u16string CoreStr(const WCHAR* psz) { return psz ? std::u16string(psz) : std::u16string(); }

ClassRec* CoreFindClass_L(LPCWSTR name, DWORD dwProcessId) {
  if (!name) return nullptr;
  for (ClassRec* c : g_core.classes)
    if (c->dwProcessId == dwProcessId && NameMatches(c, name)) return c;
  for (ClassRec* c : g_core.classes)
    if (c->dwProcessId == 0 && NameMatches(c, name)) return c;
  return nullptr;
}

void CoreUnregisterProcessClasses_L(DWORD dwProcessId) {
  auto& v = g_core.classes;
  for (size_t i = 0; i < v.size();) {
    if (v[i]->dwProcessId == dwProcessId && v[i]->nWindows == 0) {
      delete v[i];
      v.erase(v.begin() + (long)i);
    } else {
      ++i;
    }
  }
}

void CoreClassesReset_L(void) {
  for (ClassRec* c : g_core.classes) delete c;
  g_core.classes.clear();
  s_messageNames.clear();
}

ATOM CoreRegisterSystemClass(const WNDCLASSW* pClass) {
  if (!pClass || !pClass->lpszClassName || !pClass->lpfnWndProc) return 0;
  CoreLockT lk(g_core.lock);
  if (!g_core.fBooted) return 0;
  for (ClassRec* c : g_core.classes)
    if (c->dwProcessId == 0 && NameMatches(c, pClass->lpszClassName)) return 0;
  return NewClass_L(pClass, 0)->atom;
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass) {
  ThreadRec* self = CoreSelf();
  if (!self || !lpWndClass || !lpWndClass->lpszClassName || !lpWndClass->lpfnWndProc ||
      lpWndClass->cbWndExtra < 0 || lpWndClass->cbClsExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  CoreLockT lk(g_core.lock);
  DWORD pid = self->pProc->dwId;
  for (ClassRec* c : g_core.classes)
    if (c->dwProcessId == pid && NameMatches(c, lpWndClass->lpszClassName)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  return NewClass_L(lpWndClass, pid)->atom;
}

BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE) {
  ThreadRec* self = CoreSelf();
  if (!self) return FALSE;
  CoreLockT lk(g_core.lock);
  auto& v = g_core.classes;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i]->dwProcessId != self->pProc->dwId || !NameMatches(v[i], lpClassName)) continue;
    if (v[i]->nWindows > 0) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
    delete v[i];
    v.erase(v.begin() + (long)i);
    return TRUE;
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
  if (!CoreSelf() || !lpClassName || nMaxCount <= 0) return 0;
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::u16string name = w->pClass ? w->pClass->name : std::u16string(u"#32769");
  size_t n = std::min(name.size(), (size_t)nMaxCount - 1);
  name.copy(lpClassName, n);
  lpClassName[n] = 0;
  return (int)n;
}

static bool ClassValue_L(ClassRec* c, int nIndex, ULONG_PTR** ppSlot, size_t cb) {
  (void)cb;
  switch (nIndex) {
    case GCLP_HICON: *ppSlot = reinterpret_cast<ULONG_PTR*>(&c->wc.hIcon); return true;
    case GCLP_HICONSM: *ppSlot = reinterpret_cast<ULONG_PTR*>(&c->hIconSm); return true;
    case GCLP_HCURSOR: *ppSlot = reinterpret_cast<ULONG_PTR*>(&c->wc.hCursor); return true;
    case GCLP_HBRBACKGROUND:
      *ppSlot = reinterpret_cast<ULONG_PTR*>(&c->wc.hbrBackground);
      return true;
    case GCLP_WNDPROC: *ppSlot = reinterpret_cast<ULONG_PTR*>(&c->wc.lpfnWndProc); return true;
    case GCLP_HMODULE: *ppSlot = reinterpret_cast<ULONG_PTR*>(&c->wc.hInstance); return true;
  }
  return false;
}

static ULONG_PTR ClassLong(HWND hWnd, int nIndex, bool fSet, LONG_PTR value, size_t cb) {
  if (!CoreSelf()) return 0;
  CoreLockT lk(g_core.lock);
  WndRec* w = CoreWnd_L(hWnd);
  if (!w || !w->pClass) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  ClassRec* c = w->pClass;
  if (nIndex >= 0) {
    if ((size_t)nIndex + cb > c->extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    ULONG_PTR old = 0;
    memcpy(&old, &c->extra[(size_t)nIndex], cb);
    if (fSet) memcpy(&c->extra[(size_t)nIndex], &value, cb);
    return old;
  }
  ULONG_PTR* slot = nullptr;
  if (ClassValue_L(c, nIndex, &slot, cb)) {
    ULONG_PTR old = *slot;
    if (fSet) *slot = (ULONG_PTR)value;
    return old;
  }
  ULONG_PTR old = 0;
  switch (nIndex) {
    case GCL_STYLE:
      old = c->wc.style;
      if (fSet) c->wc.style = (UINT)value;
      return old;
    case GCL_CBWNDEXTRA: return (ULONG_PTR)c->wc.cbWndExtra;
    case GCL_CBCLSEXTRA: return (ULONG_PTR)c->wc.cbClsExtra;
    case GCW_ATOM: return c->atom;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

DWORD WINAPI GetClassLongW(HWND hWnd, int nIndex) {
  return (DWORD)ClassLong(hWnd, nIndex, false, 0, sizeof(DWORD));
}
DWORD WINAPI SetClassLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
  return (DWORD)ClassLong(hWnd, nIndex, true, dwNewLong, sizeof(DWORD));
}
ULONG_PTR WINAPI GetClassLongPtrW(HWND hWnd, int nIndex) {
  return ClassLong(hWnd, nIndex, false, 0, sizeof(ULONG_PTR));
}
ULONG_PTR WINAPI SetClassLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  return ClassLong(hWnd, nIndex, true, dwNewLong, sizeof(ULONG_PTR));
}

UINT WINAPI RegisterWindowMessageW(LPCWSTR lpString) {
  if (!lpString || !*lpString || !CoreSelf()) return 0;
  CoreLockT lk(g_core.lock);
  for (size_t i = 0; i < s_messageNames.size(); ++i)
    if (CoreStrICmp(s_messageNames[i].c_str(), lpString) == 0) return (UINT)(0xC000 + i);
  if (s_messageNames.size() >= 0x3FFF) return 0;
  s_messageNames.push_back(lpString);
  return (UINT)(0xC000 + s_messageNames.size() - 1);
}
