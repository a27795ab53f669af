// Tests of the menu family: menus loaded from the test module's resources and built at run time,
// insertion before a command, states, texts, destruction with submenus, malformed templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_ui.h"
#include "wince.h"

namespace {

HMODULE TestModule() { return DeviceResourceModule(u"uitest.exe"); }

// The texts of a menu's items, separators as "-", popups as "text>".
std::vector<std::u16string> Texts(HMENU h) {
  std::vector<std::u16string> out;
  for (int i = 0; i < GetMenuItemCount(h); ++i) {
    UINT state = GetMenuState(h, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      out.push_back(u"-");
      continue;
    }
    WCHAR buf[100];
    GetMenuStringW(h, static_cast<UINT>(i), buf, 100, MF_BYPOSITION);
    out.push_back(std::u16string(buf) + ((state & MF_POPUP) ? u">" : u""));
  }
  return out;
}

TEST(Menu, LoadedFromResourceWithIdsStatesAndSeparators) {
  HMENU menu = LoadMenuW(TestModule(), MAKEINTRESOURCEW(112));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), 1);
  HMENU popup = GetSubMenu(menu, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(GetSubMenu(popup, 0), nullptr);  // a string item has no submenu
  EXPECT_EQ(Texts(popup), (std::vector<std::u16string>{u"About Ost&rel", u"&Help", u"-", u"&Options",
                                                        u"&Update database", u"-", u"&Save BookMark", u"E&xit"}));
  EXPECT_EQ(GetMenuItemID(popup, 0), 40006u);
  EXPECT_EQ(GetMenuItemID(popup, 7), 40014u);
  EXPECT_EQ(GetMenuState(popup, 40013, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(popup, 40010, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(GetMenuState(popup, 40007, MF_BYCOMMAND), 0u);
  EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION), static_cast<UINT>(MF_POPUP | (8 << 8)));  // 8 items
  EXPECT_EQ(GetMenuState(popup, 12345, MF_BYCOMMAND), static_cast<UINT>(-1));
  // By command, the search reaches into submenus.
  EXPECT_EQ(GetMenuState(menu, 40013, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(popup));  // destroyed with its parent
  EXPECT_FALSE(DestroyMenu(menu));
}

TEST(Menu, ItemsInsertedBeforeACommandInTheTrayMenuOrder) {
  HMENU menu = LoadMenuW(TestModule(), MAKEINTRESOURCEW(112));
  HMENU popup = GetSubMenu(menu, 0);
  HMENU more = CreatePopupMenu();
  HMENU notes = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(notes, MF_STRING, 2, u"B"));
  ASSERT_TRUE(AppendMenuW(notes, MF_STRING, 3, u"C"));
  ASSERT_TRUE(AppendMenuW(more, MF_POPUP, reinterpret_cast<UINT_PTR>(notes), u"&Notes"));
  ASSERT_TRUE(InsertMenuW(popup, 40014, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(InsertMenuW(popup, 40014, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 1, u"A"));
  ASSERT_TRUE(InsertMenuW(popup, 40014, MF_BYCOMMAND | MF_POPUP, reinterpret_cast<UINT_PTR>(more), u"&More BookMarks..."));
  ASSERT_TRUE(InsertMenuW(popup, 40014, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr));
  EXPECT_EQ(Texts(popup), (std::vector<std::u16string>{u"About Ost&rel", u"&Help", u"-", u"&Options", u"&Update database",
                                                        u"-", u"&Save BookMark", u"-", u"A", u"&More BookMarks...>",
                                                        u"-", u"E&xit"}));
  EXPECT_EQ(GetMenuState(popup, 1, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(Texts(GetSubMenu(more, 0)), (std::vector<std::u16string>{u"B", u"C"}));
  // Inserting before a command that exists nowhere fails and changes nothing.
  EXPECT_FALSE(InsertMenuW(popup, 777, MF_BYCOMMAND | MF_STRING, 9, u"X"));
  EXPECT_EQ(GetMenuItemCount(popup), 12);
  // By position, and -1 appends.
  ASSERT_TRUE(InsertMenuW(popup, 0, MF_BYPOSITION | MF_STRING, 50, u"First"));
  ASSERT_TRUE(InsertMenuW(popup, static_cast<UINT>(-1), MF_BYPOSITION | MF_STRING, 51, u"Last"));
  EXPECT_EQ(GetMenuItemID(popup, 0), 50u);
  EXPECT_EQ(GetMenuItemID(popup, 13), 51u);
  // The submenus that the caller destroys first are skipped when the menu goes.
  EXPECT_TRUE(DestroyMenu(notes));
  EXPECT_TRUE(DestroyMenu(more));
  EXPECT_TRUE(DestroyMenu(menu));
}

TEST(Menu, EnableCheckAndTextQueries) {
  HMENU m = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(m, MF_STRING, 10, u"&Ten"));
  ASSERT_TRUE(AppendMenuW(m, MF_SEPARATOR, 0, nullptr));
  EXPECT_EQ(EnableMenuItem(m, 10, MF_BYCOMMAND | MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
  EXPECT_EQ(EnableMenuItem(m, 10, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(m, 11, MF_BYCOMMAND | MF_GRAYED), -1);
  EXPECT_EQ(CheckMenuItem(m, 0, MF_BYPOSITION | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(GetMenuState(m, 10, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(CheckMenuItem(m, 99, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));

  WCHAR buf[8];
  EXPECT_EQ(GetMenuStringW(m, 10, nullptr, 0, MF_BYCOMMAND), 4);
  EXPECT_EQ(GetMenuStringW(m, 10, buf, 3, MF_BYCOMMAND), 2);  // cut, with its NUL
  EXPECT_EQ(std::u16string(buf), u"&T");
  EXPECT_EQ(GetMenuStringW(m, 99, buf, 8, MF_BYCOMMAND), 0);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(GetMenuItemID(m, 5), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuItemCount(reinterpret_cast<HMENU>(0x999)), -1);
  EXPECT_FALSE(AppendMenuW(m, MF_POPUP, 0x999, u"bad popup"));
  EXPECT_TRUE(RemoveMenu(m, 1, MF_BYPOSITION));
  EXPECT_TRUE(DeleteMenu(m, 10, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(m), 0);
  EXPECT_TRUE(DestroyMenu(m));
}

TEST(Menu, DeleteMenuDestroysThePopupRemoveMenuDoesNot) {
  HMENU m = CreateMenu();
  HMENU a = CreatePopupMenu();
  HMENU b = CreatePopupMenu();
  AppendMenuW(m, MF_POPUP, reinterpret_cast<UINT_PTR>(a), u"a");
  AppendMenuW(m, MF_POPUP, reinterpret_cast<UINT_PTR>(b), u"b");
  EXPECT_TRUE(RemoveMenu(m, 0, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(a));
  EXPECT_TRUE(DeleteMenu(m, 0, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(b));
  DestroyMenu(a);
  DestroyMenu(m);
}

TEST(Menu, GetMenuItemInfoReadsTypeStateIdSubmenuAndText) {
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING | MF_GRAYED | MF_CHECKED, 201, u"&Open");
  AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"&File");
  WCHAR buf[4];
  MENUITEMINFOW mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_TYPE;
  mii.dwTypeData = buf;
  mii.cch = 4;
  ASSERT_TRUE(GetMenuItemInfoW(popup, 201, FALSE, &mii));
  EXPECT_EQ(mii.wID, 201u);
  EXPECT_EQ(mii.fState, static_cast<UINT>(MF_GRAYED | MF_CHECKED));
  EXPECT_EQ(mii.fType, static_cast<UINT>(MFT_STRING));
  EXPECT_EQ(mii.hSubMenu, nullptr);
  EXPECT_EQ(std::u16string(buf), u"&Op");  // cut to the buffer
  EXPECT_EQ(mii.cch, 5u);                  // the text's length
  mii.cch = 4;
  ASSERT_TRUE(GetMenuItemInfoW(popup, 1, TRUE, &mii));
  EXPECT_EQ(mii.fType & MFT_SEPARATOR, static_cast<UINT>(MFT_SEPARATOR));
  mii.cch = 4;
  ASSERT_TRUE(GetMenuItemInfoW(bar, 0, TRUE, &mii));
  EXPECT_EQ(mii.hSubMenu, popup);
  EXPECT_FALSE(GetMenuItemInfoW(bar, 5, TRUE, &mii));
  mii.cbSize = 4;
  EXPECT_FALSE(GetMenuItemInfoW(bar, 0, TRUE, &mii));
  DestroyMenu(bar);
}

// A template in memory: header, then items.
std::vector<WORD> Template(std::initializer_list<WORD> items) {
  std::vector<WORD> t{0, 0};
  t.insert(t.end(), items.begin(), items.end());
  return t;
}

TEST(Menu, TemplatesInMemoryAndMalformedResources) {
  // POPUP "P" { MENUITEM "x", 7 ; MENUITEM "y", 8, GRAYED (last) } (last)
  std::vector<WORD> good = Template({MF_POPUP | MF_END, u'P', 0, 0, 7, u'x', 0, MF_END | MF_GRAYED, 8, u'y', 0});
  HMENU h = LoadMenuIndirectW(good.data());
  ASSERT_NE(h, nullptr);
  HMENU p = GetSubMenu(h, 0);
  EXPECT_EQ(GetMenuItemCount(p), 2);
  EXPECT_EQ(GetMenuState(p, 8, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
  DestroyMenu(h);

  // Registered as a module resource, every malformed template is refused without reading past it.
  struct Case {
    const char* what;
    std::vector<WORD> words;
  };
  static const Case kCases[] = {
      {"no END item", Template({0, 7, u'x', 0})},
      {"text without terminator", Template({MF_END, 7, u'x', u'y'})},
      {"popup without items", Template({MF_POPUP | MF_END, u'P', 0})},
      {"extended header", {1, 4, 0, 0}},
      {"offset past the end", {0, 40}},
      {"empty", {}},
  };
  static std::vector<std::vector<BYTE>> keep;
  int n = 0;
  for (const auto& c : kCases) {
    std::vector<BYTE> res(32, 0);
    res[4] = 32; res[8] = res[9] = res[12] = res[13] = 0xFF;
    auto dword = [&](DWORD d) { for (int i = 0; i < 4; ++i) res.push_back(static_cast<BYTE>(d >> (8 * i))); };
    auto word = [&](WORD w) { res.push_back(static_cast<BYTE>(w)); res.push_back(static_cast<BYTE>(w >> 8)); };
    dword(static_cast<DWORD>(c.words.size() * 2)); dword(32);
    word(0xFFFF); word(4); word(0xFFFF); word(1);
    dword(0); word(0); word(0); dword(0); dword(0);
    for (WORD w : c.words) word(w);
    keep.push_back(res);
    std::u16string name = u"badmenu" + std::u16string(1, static_cast<char16_t>(u'a' + n++)) + u".exe";
    ASSERT_TRUE(DeviceRegisterResources(name.c_str(), keep.back().data(), keep.back().size())) << c.what;
    SetLastError(0);
    EXPECT_EQ(LoadMenuW(DeviceResourceModule(name.c_str()), MAKEINTRESOURCEW(1)), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << c.what;
  }
}

}  // namespace
