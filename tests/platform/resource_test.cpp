// Tests of the resource family: finding and loading the test module's compiled .rc resources,
// strings, icons, cursors, bitmaps, and refusing malformed resource data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device_ui.h"
#include "wince.h"

namespace {

HMODULE TestModule() { return DeviceResourceModule(u"uitest.exe"); }

TEST(Resource, ModuleIsFoundByFileNameWithoutRegardToCase) {
  ASSERT_NE(TestModule(), nullptr);
  EXPECT_EQ(DeviceResourceModule(u"UITEST.EXE"), TestModule());
  EXPECT_EQ(DeviceResourceModule(u"other.exe"), nullptr);
}

struct FindCase {
  LPCWSTR name;
  LPCWSTR type;
  DWORD cbExpected;     // 0: must not be found
  DWORD dwError;        // last error when not found
};

TEST(Resource, FindResourceByNumberNameAndType) {
  static const FindCase kCases[] = {
      {MAKEINTRESOURCEW(113), RT_DIALOG, 1, 0},
      {MAKEINTRESOURCEW(112), RT_MENU, 1, 0},
      {u"#112", RT_MENU, 1, 0},                   // "#n" names the number n
      {u"NAMED", RT_RCDATA, 5, 0},                // "abc" and one WORD
      {u"named", RT_RCDATA, 5, 0},                // string names ignore case
      {MAKEINTRESOURCEW(999), RT_DIALOG, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {MAKEINTRESOURCEW(113), RT_ACCELERATOR, 0, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {u"#x12", RT_MENU, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
  };
  for (const auto& c : kCases) {
    SetLastError(0);
    HRSRC h = FindResourceW(TestModule(), c.name, c.type);
    if (c.cbExpected == 0) {
      EXPECT_EQ(h, nullptr);
      EXPECT_EQ(GetLastError(), c.dwError);
      continue;
    }
    ASSERT_NE(h, nullptr);
    HGLOBAL hData = LoadResource(TestModule(), h);
    ASSERT_NE(hData, nullptr);
    EXPECT_NE(LockResource(hData), nullptr);
    if (c.cbExpected > 1) EXPECT_EQ(SizeofResource(TestModule(), h), c.cbExpected);
    else EXPECT_GT(SizeofResource(TestModule(), h), 0u);
  }
}

TEST(Resource, RawDataIsTheCompiledBytes) {
  HRSRC h = FindResourceW(TestModule(), u"NAMED", RT_RCDATA);
  ASSERT_NE(h, nullptr);
  const BYTE* p = static_cast<const BYTE*>(LockResource(LoadResource(TestModule(), h)));
  const BYTE kExpected[] = {'a', 'b', 'c', 0x11, 0x22};
  ASSERT_EQ(SizeofResource(TestModule(), h), sizeof kExpected);
  EXPECT_EQ(std::memcmp(p, kExpected, sizeof kExpected), 0);
}

TEST(Resource, UnknownModuleHasNoResources) {
  SetLastError(0);
  EXPECT_EQ(FindResourceW(reinterpret_cast<HMODULE>(0x1234), MAKEINTRESOURCEW(113), RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
  EXPECT_EQ(LoadResource(TestModule(), nullptr), nullptr);
  EXPECT_EQ(SizeofResource(TestModule(), nullptr), 0u);
}

TEST(Resource, LoadStringCopiesCutsAndPointsIntoTheTable) {
  WCHAR buf[64];
  EXPECT_EQ(LoadStringW(TestModule(), 1, buf, 64), 5);
  EXPECT_EQ(std::u16string(buf), u"First");
  EXPECT_EQ(LoadStringW(TestModule(), 17, buf, 64), 30);  // in the second block of 16
  EXPECT_EQ(std::u16string(buf), u"Seventeen, in the second block");
  EXPECT_EQ(LoadStringW(TestModule(), 31, buf, 64), 8);  // UTF-8 source text
  EXPECT_EQ(std::u16string(buf), u"Gr\u00f6\u00dfe h\u00e9");
  EXPECT_EQ(LoadStringW(TestModule(), 17, buf, 5), 4);   // cut, with its NUL
  EXPECT_EQ(std::u16string(buf), u"Seve");
  buf[0] = u'x';
  EXPECT_EQ(LoadStringW(TestModule(), 2, buf, 64), 0);    // absent string in a present block
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(LoadStringW(TestModule(), 200, buf, 64), 0);  // absent block
  const WCHAR* p = nullptr;
  EXPECT_EQ(LoadStringW(TestModule(), 1, reinterpret_cast<LPWSTR>(&p), 0), 5);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::u16string(p, 5), u"First");
}

TEST(Resource, IconsCursorsAndBitmapsAreSharedHandles) {
  HICON hIcon = LoadIconW(TestModule(), MAKEINTRESOURCEW(114));
  ASSERT_NE(hIcon, nullptr);
  EXPECT_EQ(LoadIconW(TestModule(), MAKEINTRESOURCEW(114)), hIcon);
  HANDLE hSmall = LoadImageW(TestModule(), MAKEINTRESOURCEW(114), IMAGE_ICON, 16, 16, 0);
  ASSERT_NE(hSmall, nullptr);
  EXPECT_NE(hSmall, static_cast<HANDLE>(hIcon));
  EXPECT_TRUE(DestroyIcon(hIcon));
  EXPECT_EQ(LoadIconW(TestModule(), MAKEINTRESOURCEW(999)), nullptr);
  EXPECT_EQ(LoadIconW(TestModule(), MAKEINTRESOURCEW(116)), nullptr);  // a bitmap, not an icon

  EXPECT_NE(LoadCursorW(TestModule(), MAKEINTRESOURCEW(115)), nullptr);
  HCURSOR hWait = LoadCursorW(nullptr, IDC_WAIT);
  ASSERT_NE(hWait, nullptr);
  EXPECT_EQ(LoadCursorW(nullptr, IDC_WAIT), hWait);
  EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), hWait);
  EXPECT_NE(LoadIconW(nullptr, IDI_APPLICATION), nullptr);
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(5)), nullptr);

  HBITMAP hBmp = LoadBitmapW(TestModule(), MAKEINTRESOURCEW(116));
  ASSERT_NE(hBmp, nullptr);
  EXPECT_EQ(LoadImageW(TestModule(), MAKEINTRESOURCEW(116), IMAGE_BITMAP, 0, 0, 0), static_cast<HANDLE>(hBmp));
  EXPECT_EQ(LoadImageW(TestModule(), u"x.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST(Resource, StockObjectsAndVersion) {
  HGDIOBJ white = GetStockObject(WHITE_BRUSH);
  ASSERT_NE(white, nullptr);
  EXPECT_EQ(GetStockObject(WHITE_BRUSH), white);
  EXPECT_NE(GetStockObject(BLACK_BRUSH), white);
  EXPECT_EQ(GetStockObject(99), nullptr);
  EXPECT_TRUE(DeleteObject(white));

  OSVERSIONINFOW vi;
  std::memset(&vi, 0, sizeof vi);
  vi.dwOSVersionInfoSize = sizeof vi;
  ASSERT_TRUE(GetVersionExW(&vi));
  EXPECT_EQ(vi.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_CE));
  EXPECT_EQ(vi.dwMajorVersion, 2u);
  EXPECT_EQ(vi.dwMinorVersion, 0u);
  vi.dwOSVersionInfoSize = 12;
  EXPECT_FALSE(GetVersionExW(&vi));
}

// ---- Malformed data --------------------------------------------------------------------------

// Builds a .res file: the empty leading entry, then one RT_RCDATA entry numbered 1 with data.
std::vector<BYTE> MakeRes(const std::vector<BYTE>& data) {
  std::vector<BYTE> out(32, 0);
  out[4] = 32;                              // header size of the empty entry
  out[8] = out[9] = 0xFF;                   // type 0xFFFF 0
  out[12] = out[13] = 0xFF;                 // name 0xFFFF 0
  auto dword = [&](DWORD d) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(d >> (8 * i))); };
  auto word = [&](WORD w) { out.push_back(static_cast<BYTE>(w)); out.push_back(static_cast<BYTE>(w >> 8)); };
  dword(static_cast<DWORD>(data.size()));
  dword(32);
  word(0xFFFF); word(10);                   // RT_RCDATA
  word(0xFFFF); word(1);                    // name 1
  dword(0); word(0x30); word(0x409); dword(0); dword(0);
  out.insert(out.end(), data.begin(), data.end());
  while (out.size() % 4) out.push_back(0);
  return out;
}

TEST(Resource, WellFormedHandMadeModuleIsRead) {
  static const std::vector<BYTE> res = MakeRes({1, 2, 3});
  ASSERT_TRUE(DeviceRegisterResources(u"handmade.exe", res.data(), res.size()));
  HMODULE h = DeviceResourceModule(u"handmade.exe");
  HRSRC r = FindResourceW(h, MAKEINTRESOURCEW(1), RT_RCDATA);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(SizeofResource(h, r), 3u);
}

struct MalformedCase {
  const char* what;
  size_t offset;        // byte to change in a well-formed file (or the new size when truncating)
  BYTE value;
  bool fTruncate;
};

TEST(Resource, MalformedModulesAreRefusedWithoutReadingOutside) {
  static const MalformedCase kCases[] = {
      {"data size past the end", 32, 0xF0, false},
      {"header size past the end", 36, 0xF0, false},
      {"header size too small", 36, 8, false},
      {"truncated in the header", 50, 0, true},
      {"truncated in the data", 65, 0, true},
      {"too short for any header", 20, 0, true},
      {"huge data size", 35, 0xFF, false},
  };
  static std::vector<std::vector<BYTE>> keep;  // the registered bytes must outlive the module
  int n = 0;
  for (const auto& c : kCases) {
    std::vector<BYTE> res = MakeRes({1, 2, 3, 4});
    if (c.fTruncate) res.resize(c.offset);
    else res[c.offset] = c.value;
    keep.push_back(res);
    // A heap copy of exactly the right size, so that AddressSanitizer sees any read past it.
    std::u16string name = u"bad" + std::u16string(1, static_cast<char16_t>(u'a' + n++)) + u".exe";
    EXPECT_FALSE(DeviceRegisterResources(name.c_str(), keep.back().data(), keep.back().size())) << c.what;
    SetLastError(0);
    EXPECT_EQ(FindResourceW(DeviceResourceModule(name.c_str()), MAKEINTRESOURCEW(1), RT_RCDATA), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND)) << c.what;
  }
}

TEST(Resource, NameWithoutTerminatorIsRefused) {
  std::vector<BYTE> res = MakeRes({});
  res[40] = 'A';   // the type becomes a text that runs to the end of the header
  res[41] = 0;
  for (size_t i = 42; i < 64; ++i) res[i] = 'B';
  static std::vector<BYTE> keep;
  keep = res;
  EXPECT_FALSE(DeviceRegisterResources(u"noterm.exe", keep.data(), keep.size()));
}

}  // namespace
