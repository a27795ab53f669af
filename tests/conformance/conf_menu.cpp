// Menus built and changed at run time and loaded from a resource: items, identifiers, texts,
// states, popups, insertion and removal.
#include "harness.h"
#include "conformance_res.h"

namespace {

// The text, identifier and state of an item (by position) through GetMenuState, GetMenuStringW,
// GetMenuItemID and GetSubMenu.
struct ItemInfo {
  bool ok;
  UINT id;
  UINT state;  // MF_GRAYED, MF_CHECKED, MF_SEPARATOR, MF_POPUP bits of GetMenuState
  HMENU hSub;
  WCHAR szText[64];
};

ItemInfo Item(HMENU hMenu, UINT pos) {
  ItemInfo r = {};
  r.state = GetMenuState(hMenu, pos, MF_BYPOSITION);
  r.ok = r.state != (UINT)-1;
  r.id = GetMenuItemID(hMenu, (int)pos);
  r.hSub = GetSubMenu(hMenu, (int)pos);
  GetMenuStringW(hMenu, pos, r.szText, 64, MF_BYPOSITION);
  return r;
}

}  // namespace

CONF_TEST(Menu, BuildAndRead) {
  HMENU hBar = CreateMenu();
  HMENU hPopup = CreatePopupMenu();
  REQUIRE(hBar && hPopup);
  CHECK(AppendMenuW(hPopup, MF_STRING, 201, TEXT("&Open")));
  CHECK(AppendMenuW(hPopup, MF_SEPARATOR, 0, nullptr));
  CHECK(AppendMenuW(hPopup, MF_STRING | MF_GRAYED, 202, TEXT("&Save")));
  CHECK(AppendMenuW(hBar, MF_POPUP, (UINT_PTR)hPopup, TEXT("&File")));
  CHECK(AppendMenuW(hBar, MF_STRING, 210, TEXT("&Help")));

  CHECK_EQ(2, GetMenuItemCount(hBar));
  CHECK_EQ(3, GetMenuItemCount(hPopup));
  CHECK(GetSubMenu(hBar, 0) == hPopup);
  CHECK(GetSubMenu(hBar, 1) == nullptr);
  CHECK(GetSubMenu(hPopup, 0) == nullptr);
  CHECK_EQ((UINT)-1, GetMenuItemID(hBar, 0));  // a popup has no identifier
  CHECK_EQ(210u, GetMenuItemID(hBar, 1));
  CHECK_EQ(201u, GetMenuItemID(hPopup, 0));
  CHECK_EQ(202u, GetMenuItemID(hPopup, 2));
  CHECK_EQ((UINT)-1, GetMenuItemID(hPopup, 7));  // no such position

  CHECK_EQ((UINT)MF_SEPARATOR, Item(hPopup, 1).state & MF_SEPARATOR);
  ItemInfo open = Item(hPopup, 0);
  CHECK(open.ok);
  CHECK_STR(TEXT("&Open"), open.szText);
  CHECK_EQ(0u, open.state & (MF_GRAYED | MF_CHECKED));
  ItemInfo save = Item(hPopup, 2);
  CHECK_STR(TEXT("&Save"), save.szText);
  CHECK_EQ((UINT)MF_GRAYED, save.state & MF_GRAYED);
  ItemInfo file = Item(hBar, 0);
  CHECK(file.hSub == hPopup);
  CHECK_EQ((UINT)MF_POPUP, file.state & MF_POPUP);
  CHECK_EQ(3u, file.state >> 8);  // a popup's item count in the high byte
  CHECK_STR(TEXT("&File"), file.szText);
  CHECK(DestroyMenu(hBar));  // destroys the popup with it
}

CONF_TEST(Menu, StatesAndChanges) {
  HMENU hPopup = CreatePopupMenu();
  REQUIRE(hPopup != nullptr);
  AppendMenuW(hPopup, MF_STRING, 301, TEXT("one"));
  AppendMenuW(hPopup, MF_STRING, 302, TEXT("two"));
  AppendMenuW(hPopup, MF_STRING, 303, TEXT("three"));

  // EnableMenuItem and CheckMenuItem answer the previous state; -1 for a missing item.
  CHECK_EQ((DWORD)MF_ENABLED, (DWORD)EnableMenuItem(hPopup, 302, MF_BYCOMMAND | MF_GRAYED));
  CHECK_EQ((DWORD)MF_GRAYED, (DWORD)EnableMenuItem(hPopup, 302, MF_BYCOMMAND | MF_ENABLED));
  CHECK_EQ((DWORD)MF_ENABLED, (DWORD)EnableMenuItem(hPopup, 2, MF_BYPOSITION | MF_GRAYED));
  CHECK_EQ((DWORD)0xFFFFFFFF, (DWORD)EnableMenuItem(hPopup, 999, MF_BYCOMMAND | MF_GRAYED));
  CHECK_EQ((DWORD)MF_UNCHECKED, CheckMenuItem(hPopup, 301, MF_BYCOMMAND | MF_CHECKED));
  CHECK_EQ((DWORD)MF_CHECKED, CheckMenuItem(hPopup, 0, MF_BYPOSITION | MF_CHECKED));
  CHECK_EQ((DWORD)0xFFFFFFFF, CheckMenuItem(hPopup, 999, MF_BYCOMMAND | MF_CHECKED));
  CHECK_EQ((UINT)MF_CHECKED, Item(hPopup, 0).state & MF_CHECKED);
  CHECK_EQ((UINT)MF_GRAYED, Item(hPopup, 2).state & MF_GRAYED);
  CHECK_EQ(0u, Item(hPopup, 1).state & MF_GRAYED);

  // Insertion by position and before an item given by its identifier.
  CHECK(InsertMenuW(hPopup, 0, MF_BYPOSITION | MF_STRING, 300, TEXT("zero")));
  CHECK(InsertMenuW(hPopup, 303, MF_BYCOMMAND | MF_STRING, 350, TEXT("before three")));
  CHECK(InsertMenuW(hPopup, (UINT)-1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));  // -1: at the end
  static const UINT idsAfterInsert[] = {300, 301, 302, 350, 303, 0};
  CHECK_EQ(6, GetMenuItemCount(hPopup));
  for (UINT i = 0; i < 6; i++) CHECK_EQ(idsAfterInsert[i], GetMenuItemID(hPopup, i));
  CHECK_STR(TEXT("before three"), Item(hPopup, 3).szText);

  // Removal: by identifier and by position; RemoveMenu keeps a popup alive, DeleteMenu does not.
  CHECK(DeleteMenu(hPopup, 302, MF_BYCOMMAND));
  CHECK(DeleteMenu(hPopup, 0, MF_BYPOSITION));
  CHECK(!DeleteMenu(hPopup, 999, MF_BYCOMMAND));
  static const UINT idsAfterDelete[] = {301, 350, 303, 0};
  CHECK_EQ(4, GetMenuItemCount(hPopup));
  for (UINT i = 0; i < 4; i++) CHECK_EQ(idsAfterDelete[i], GetMenuItemID(hPopup, i));

  HMENU hSub = CreatePopupMenu();
  AppendMenuW(hSub, MF_STRING, 400, TEXT("inner"));
  CHECK(AppendMenuW(hPopup, MF_POPUP, (UINT_PTR)hSub, TEXT("more")));
  CHECK(RemoveMenu(hPopup, 4, MF_BYPOSITION));
  CHECK_EQ(4, GetMenuItemCount(hPopup));
  CHECK_EQ(1, GetMenuItemCount(hSub));  // still a menu after RemoveMenu
  CHECK(DestroyMenu(hSub));
  CHECK(DestroyMenu(hPopup));
}

CONF_TEST(Menu, LoadFromResource) {
  HMENU hMenu = LoadMenuW(ConfInstance(), MAKEINTRESOURCEW(IDM_CONF_MENU));
  REQUIRE(hMenu != nullptr);
  CHECK_EQ(2, GetMenuItemCount(hMenu));
  HMENU hPopup = GetSubMenu(hMenu, 0);
  REQUIRE(hPopup != nullptr);
  struct Row {
    UINT id;
    const WCHAR* pszText;  // NULL: a separator
    UINT grayed;
    UINT checked;
  };
  static const Row rows[] = {
      {IDM_CONF_SAVE, TEXT("&Save bookmark"), 0, 0},
      {IDM_CONF_RELOAD, TEXT("&Reload"), MF_GRAYED, 0},
      {0, nullptr, 0, 0},
      {IDM_CONF_ABOUT, TEXT("&About..."), 0, MF_CHECKED},
      {IDM_CONF_EXIT, TEXT("E&xit"), 0, 0},
  };
  CHECK_EQ(5, GetMenuItemCount(hPopup));
  for (UINT i = 0; i < 5; i++) {
    ItemInfo it = Item(hPopup, i);
    CHECK(it.ok);
    CHECK_EQ(rows[i].id, it.id);
    if (!rows[i].pszText) {  // a separator: its state is not defined
      CHECK_EQ((UINT)MF_SEPARATOR, it.state & MF_SEPARATOR);
      continue;
    }
    CHECK_EQ(0u, it.state & MF_SEPARATOR);
    CHECK_STR(rows[i].pszText, it.szText);
    CHECK_EQ(rows[i].grayed, it.state & MF_GRAYED);
    CHECK_EQ(rows[i].checked, it.state & MF_CHECKED);
  }
  CHECK_EQ((UINT)IDM_CONF_HELP, GetMenuItemID(hMenu, 1));
  CHECK(LoadMenuW(ConfInstance(), MAKEINTRESOURCEW(999)) == nullptr);
  CHECK(DestroyMenu(hMenu));
}
