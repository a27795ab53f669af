// Menus: the menu records behind HMENU, building them from menu templates, and the functions
// that add, change, find and remove items.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "device_ui.h"
#include "internal_ui.h"

namespace {

struct MenuItem {
  UINT fFlags;            // MF_SEPARATOR, MF_POPUP, MF_GRAYED, MF_DISABLED, MF_CHECKED, ...
  UINT_PTR id;            // command identifier; for a popup its submenu handle
  std::u16string text;    // item text with its '&' marks
};

struct Menu {
  bool fPopup;                  // made by CreatePopupMenu (or a template's popup)
  std::vector<MenuItem> items;  // in display order
};

const UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT |
                        MF_MENUBARBREAK | MF_MENUBREAK;
const int kMaxTemplateDepth = 16;     // deepest popup nesting accepted from a template

std::recursive_mutex g_menuLock;                      // guards everything below
std::map<uintptr_t, std::unique_ptr<Menu>> g_menus;   // live menus by handle value
uintptr_t g_nextMenu = 0x20000;                       // next handle value; never reused

Menu* MenuFromHandle(HMENU h) {
  auto it = g_menus.find(reinterpret_cast<uintptr_t>(h));
  return it == g_menus.end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool fPopup) {
  std::lock_guard<std::recursive_mutex> lock(g_menuLock);
  uintptr_t value = g_nextMenu;
  g_nextMenu += 4;
  g_menus[value] = std::make_unique<Menu>(Menu{fPopup, {}});
  return reinterpret_cast<HMENU>(value);
}

void DestroyMenuTree(HMENU h, int nDepth) {
  auto it = g_menus.find(reinterpret_cast<uintptr_t>(h));
  if (it == g_menus.end() || nDepth > 64) return;
  std::unique_ptr<Menu> m = std::move(it->second);
  g_menus.erase(it);
  for (const auto& item : m->items)
    if (item.fFlags & MF_POPUP) DestroyMenuTree(reinterpret_cast<HMENU>(item.id), nDepth + 1);
}

// Finds the item uItem (by position or by command, searching submenus) and the menu holding it.
bool FindItem(HMENU hMenu, UINT uItem, UINT uFlags, Menu** ppMenu, size_t* pIndex, int nDepth = 0) {
  Menu* m = MenuFromHandle(hMenu);
  if (m == nullptr || nDepth > 64) return false;
  if (uFlags & MF_BYPOSITION) {
    if (uItem >= m->items.size()) return false;
    *ppMenu = m;
    *pIndex = uItem;
    return true;
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& item = m->items[i];
    if (!(item.fFlags & MF_POPUP) && !(item.fFlags & MF_SEPARATOR) && item.id == uItem) {
      *ppMenu = m;
      *pIndex = i;
      return true;
    }
    if ((item.fFlags & MF_POPUP) && FindItem(reinterpret_cast<HMENU>(item.id), uItem, uFlags, ppMenu, pIndex, nDepth + 1))
      return true;
  }
  return false;
}

bool MakeItem(UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem, MenuItem* pItem) {
  pItem->fFlags = uFlags & (kStateBits | MF_SEPARATOR | MF_POPUP);
  pItem->id = uIDNewItem;
  if (uFlags & MF_SEPARATOR) {
    pItem->fFlags = MF_SEPARATOR;
    pItem->id = 0;
    return true;
  }
  if (uFlags & (MF_BITMAP | MF_OWNERDRAW)) {
    SetLastError(ERROR_NOT_SUPPORTED);  // FIXME: bitmap and owner-drawn items are not kept
    return false;
  }
  if ((uFlags & MF_POPUP) && MenuFromHandle(reinterpret_cast<HMENU>(uIDNewItem)) == nullptr) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return false;
  }
  pItem->text = UiStr(lpNewItem);
  return true;
}

// Menu template reader: standard MENU templates (header version 0).
struct TemplateReader {
  const BYTE* p;   // template bytes
  size_t cb;       // readable bytes
  size_t off;      // read position

  bool Word(WORD* pw) {
    if (cb - off < 2) return false;
    std::memcpy(pw, p + off, 2);
    off += 2;
    return true;
  }
  bool Text(std::u16string* ps) {
    ps->clear();
    for (;;) {
      WORD c;
      if (!Word(&c)) return false;
      if (c == 0) return true;
      *ps += static_cast<char16_t>(c);
    }
  }
};

// Reads one level of items into hMenu, up to and including the item flagged MF_END.
bool ReadLevel(TemplateReader* r, HMENU hMenu, int nDepth) {
  if (nDepth > kMaxTemplateDepth) return false;
  for (;;) {
    WORD wFlags, wId = 0;
    std::u16string text;
    if (!r->Word(&wFlags)) return false;
    if (!(wFlags & MF_POPUP) && !r->Word(&wId)) return false;
    if (!r->Text(&text)) return false;
    MenuItem item{};
    if (wFlags & MF_POPUP) {
      HMENU hSub = NewMenu(true);
      if (!ReadLevel(r, hSub, nDepth + 1)) {
        DestroyMenuTree(hSub, 0);
        return false;
      }
      item.fFlags = MF_POPUP | (wFlags & kStateBits & ~MF_END);
      item.id = reinterpret_cast<UINT_PTR>(hSub);
      item.text = text;
    } else if (wId == 0 && text.empty() && (wFlags & ~MF_END) == 0) {
      item.fFlags = MF_SEPARATOR;  // MENUITEM SEPARATOR
    } else {
      item.fFlags = (wFlags & (kStateBits | MF_SEPARATOR)) & ~MF_END;
      item.id = wId;
      item.text = text;
    }
    MenuFromHandle(hMenu)->items.push_back(item);
    if (wFlags & MF_END) return true;
  }
}

}  // namespace

HMENU UiMenuFromTemplate(const BYTE* pData, size_t cbData) {
  std::lock_guard<std::recursive_mutex> lock(g_menuLock);
  TemplateReader r{pData, cbData, 0};
  WORD wVersion, wOffset;
  if (pData == nullptr || !r.Word(&wVersion) || !r.Word(&wOffset) || wVersion != 0 ||
      wOffset > cbData - r.off) {
    SetLastError(ERROR_INVALID_DATA);  // FIXME: extended (MENUEX) templates are not read
    return nullptr;
  }
  r.off += wOffset;
  HMENU h = NewMenu(false);
  if (!ReadLevel(&r, h, 0)) {
    DestroyMenuTree(h, 0);
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return h;
}

bool UiMenuSnapshot(HMENU hMenu, std::vector<DeviceMenuItem>* pItems, int nDepth) {
  std::lock_guard<std::recursive_mutex> lock(g_menuLock);
  pItems->clear();
  Menu* m = MenuFromHandle(hMenu);
  if (m == nullptr || nDepth > 64) return false;
  for (const auto& item : m->items) {
    DeviceMenuItem d{};
    d.text = item.text;
    d.fSeparator = (item.fFlags & MF_SEPARATOR) != 0;
    d.fPopup = (item.fFlags & MF_POPUP) != 0;
    d.fGrayed = (item.fFlags & (MF_GRAYED | MF_DISABLED)) != 0;
    d.fChecked = (item.fFlags & MF_CHECKED) != 0;
    d.id = d.fPopup ? 0 : static_cast<UINT>(item.id);
    if (d.fPopup) UiMenuSnapshot(reinterpret_cast<HMENU>(item.id), &d.items, nDepth + 1);
    pItems->push_back(d);
  }
  return true;
}

HMENU WINAPI CreateMenu(void) { return NewMenu(false); }

HMENU WINAPI CreatePopupMenu(void) { return NewMenu(true); }

BOOL WINAPI DestroyMenu(HMENU hMenu) {
  std::lock_guard<std::recursive_mutex> lock(g_menuLock);
  if (MenuFromHandle(hMenu) == nullptr) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  DestroyMenuTree(hMenu, 0);
  return TRUE;
}

BOOL WINAPI IsMenu(HMENU hMenu) {
  std::lock_guard<std::recursive_mutex> lock(g_menuLock);
  return MenuFromHandle(hMenu) != nullptr;
}

HMENU WINAPI LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName) {
  const ResEntry* e = ResFind(hInstance, lpMenuName, RT_MENU);
  if (e == nullptr) return nullptr;
  return UiMenuFromTemplate(e->pData, e->cbData);
}

HMENU WINAPI LoadMenuIndirectW(const MENUTEMPLATEW* lpMenuTemplate) {
  size_t cb = ResBytesAvailable(lpMenuTemplate);
  // A template built by the program itself is trusted to be well formed, as on the device.
  if (cb == 0) cb = 0x10000;
  return UiMenuFromTemplate(static_cast<const BYTE*>(lpMenuTemplate), cb);
}

HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos) {
  std::lock_guard<std::recursive_mutex> lock(g_menuLock);
  Menu* m = MenuFromHandle(hMenu);
  if (m == nullptr || nPos < 0 || static_cast<size_t>(nPos) >= m->items.size()) return nullptr;
  const MenuItem& item = m->items[static_cast<size_t>(nPos)];
  return (item.fFlags & MF_POPUP) ? reinterpret_cast<HMENU>(item.id) : nullptr;
}

int WINAPI GetMenuItemCount(HMENU hMenu) {
  std::lock_guard<std::recursive_mutex> lock(g_menuLock);
  Menu* m = MenuFromHandle(hMenu);
  if (m == nullptr) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return static_cast<int>(m->items.size());
}

UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos) {
  std::lock_guard<std::recursive_mutex> lock(g_menuLock);
  Menu* m = MenuFromHandle(hMenu);
  if (m == nullptr || nPos < 0 || static_cast<size_t>(nPos) >= m->items.size()) return static_cast<UINT>(-1);
  const MenuItem& item = m->items[static_cast<size_t>(nPos)];
  return (item.fFlags & MF_POPUP) ? static_cast<UINT>(-1) : static_cast<UINT>(item.id);
}

BOOL WINAPI AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  return InsertMenuW(hMenu, static_cast<UINT>(-1), uFlags | MF_BYPOSITION, uIDNewItem, lpNewItem);
}

BOOL WINAPI InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  std::lock_guard<std::recursive_mutex> lock(g_menuLock);
  Menu* m = MenuFromHandle(hMenu);
  if (m == nullptr) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  MenuItem item{};
  if (!MakeItem(uFlags, uIDNewItem, lpNewItem, &item)) return FALSE;
  if ((uFlags & MF_BYPOSITION) && uPosition >= m->items.size()) {
    m->items.push_back(item);  // -1 or past the end: append
    return TRUE;
  }
  Menu* target = nullptr;
  size_t index = 0;
  if (!FindItem(hMenu, uPosition, uFlags, &target, &index)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  target->items.insert(target->items.begin() + static_cast<ptrdiff_t>(index), item);
  return TRUE;
}

BOOL WINAPI ModifyMenuW(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  std::lock_guard<std::recursive_mutex> lock(g_menuLock);
  Menu* target = nullptr;
  size_t index = 0;
  MenuItem item{};
  if (!FindItem(hMnu, uPosition, uFlags, &target, &index)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!MakeItem(uFlags, uIDNewItem, lpNewItem, &item)) return FALSE;
  target->items[index] = item;
  return TRUE;
}

BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  std::lock_guard<std::recursive_mutex> lock(g_menuLock);
  Menu* target = nullptr;
  size_t index = 0;
  if (!FindItem(hMenu, uPosition, uFlags, &target, &index)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  target->items.erase(target->items.begin() + static_cast<ptrdiff_t>(index));
  return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  std::lock_guard<std::recursive_mutex> lock(g_menuLock);
  Menu* target = nullptr;
  size_t index = 0;
  if (!FindItem(hMenu, uPosition, uFlags, &target, &index)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MenuItem item = target->items[index];
  target->items.erase(target->items.begin() + static_cast<ptrdiff_t>(index));
  if (item.fFlags & MF_POPUP) DestroyMenuTree(reinterpret_cast<HMENU>(item.id), 0);
  return TRUE;
}

BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  std::lock_guard<std::recursive_mutex> lock(g_menuLock);
  Menu* target = nullptr;
  size_t index = 0;
  if (!FindItem(hMenu, uIDEnableItem, uEnable, &target, &index)) return -1;
  MenuItem& item = target->items[index];
  UINT previous = item.fFlags & (MF_GRAYED | MF_DISABLED);
  item.fFlags = (item.fFlags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(previous);
}

DWORD WINAPI CheckMenuItem(HMENU hmenu, UINT uIDCheckItem, UINT uCheck) {
  std::lock_guard<std::recursive_mutex> lock(g_menuLock);
  Menu* target = nullptr;
  size_t index = 0;
  if (!FindItem(hmenu, uIDCheckItem, uCheck, &target, &index)) return static_cast<DWORD>(-1);
  MenuItem& item = target->items[index];
  DWORD previous = item.fFlags & MF_CHECKED;
  item.fFlags = (item.fFlags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
  return previous;
}

UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  std::lock_guard<std::recursive_mutex> lock(g_menuLock);
  Menu* target = nullptr;
  size_t index = 0;
  if (!FindItem(hMenu, uId, uFlags, &target, &index)) return static_cast<UINT>(-1);
  const MenuItem& item = target->items[index];
  UINT state = item.fFlags & (kStateBits | MF_SEPARATOR | MF_POPUP);
  if (item.fFlags & MF_POPUP) {
    Menu* sub = MenuFromHandle(reinterpret_cast<HMENU>(item.id));
    UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
    state = (state & 0xFF) | ((count & 0xFF) << 8);
  }
  return state;
}

int WINAPI GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int nMaxCount, UINT uFlag) {
  std::lock_guard<std::recursive_mutex> lock(g_menuLock);
  Menu* target = nullptr;
  size_t index = 0;
  if (!FindItem(hMenu, uIDItem, uFlag, &target, &index)) {
    if (lpString != nullptr && nMaxCount > 0) lpString[0] = 0;
    return 0;
  }
  const std::u16string& text = target->items[index].text;
  if (lpString == nullptr || nMaxCount == 0) return static_cast<int>(text.size());
  return UiCopyOut(text, lpString, nMaxCount);
}

BOOL WINAPI GetMenuItemInfoW(HMENU hMenu, UINT uItem, BOOL fByPosition, LPMENUITEMINFOW lpmii) {
  if (lpmii == nullptr || lpmii->cbSize != sizeof(MENUITEMINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::recursive_mutex> lock(g_menuLock);
  Menu* target = nullptr;
  size_t index = 0;
  if (!FindItem(hMenu, uItem, fByPosition ? MF_BYPOSITION : MF_BYCOMMAND, &target, &index)) {
    SetLastError(ERROR_INVALID_PARAMETER);  // ERROR_MENU_ITEM_NOT_FOUND on the desktop
    return FALSE;
  }
  const MenuItem& item = target->items[index];
  bool fPopup = (item.fFlags & MF_POPUP) != 0;
  if (lpmii->fMask & (MIIM_TYPE | MIIM_FTYPE)) lpmii->fType = item.fFlags & (MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK);
  if (lpmii->fMask & MIIM_STATE) lpmii->fState = item.fFlags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  if (lpmii->fMask & MIIM_ID) lpmii->wID = fPopup ? 0 : static_cast<UINT>(item.id);
  if (lpmii->fMask & MIIM_SUBMENU) lpmii->hSubMenu = fPopup ? reinterpret_cast<HMENU>(item.id) : nullptr;
  if (lpmii->fMask & MIIM_CHECKMARKS) lpmii->hbmpChecked = lpmii->hbmpUnchecked = nullptr;
  if (lpmii->fMask & MIIM_DATA) lpmii->dwItemData = 0;
  if ((lpmii->fMask & (MIIM_TYPE | MIIM_STRING)) && !(item.fFlags & MF_SEPARATOR)) {
    if (lpmii->dwTypeData != nullptr && lpmii->cch > 0) UiCopyOut(item.text, lpmii->dwTypeData, static_cast<int>(lpmii->cch));
    lpmii->cch = static_cast<UINT>(item.text.size());
  }
  return TRUE;
}
