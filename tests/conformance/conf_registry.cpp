// Registry: creating keys and values, reading with too small buffers (ERROR_MORE_DATA), and
// enumerating keys and values to ERROR_NO_MORE_ITEMS.
#include "harness.h"

#include <set>
#include <string>

namespace {

const WCHAR* const kRoot = TEXT("Software\\OstrelConformance");

// Deletes kRoot and its subkeys (one level, as made below); the key may not exist.
void DeleteRoot() {
  HKEY hKey;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRoot, 0, KEY_ALL_ACCESS, &hKey) == ERROR_SUCCESS) {
    WCHAR szName[64];
    for (;;) {
      DWORD cch = 64;
      if (RegEnumKeyExW(hKey, 0, szName, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      if (RegDeleteKeyW(hKey, szName) != ERROR_SUCCESS) break;
    }
    RegCloseKey(hKey);
  }
  RegDeleteKeyW(HKEY_CURRENT_USER, kRoot);
}

std::u16string U16(const WCHAR* psz) {
  std::u16string s;
  for (; *psz; psz++) s += (char16_t)*psz;
  return s;
}

// Makes kRoot with subkeys Alpha, Beta, LongerName and values Name (text), Count (number) and
// Blob (bytes).
HKEY MakeRoot() {
  DeleteRoot();
  HKEY hKey = nullptr;
  DWORD disp = 0;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kRoot, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, &disp) !=
      ERROR_SUCCESS)
    return nullptr;
  CHECK_EQ((DWORD)REG_CREATED_NEW_KEY, disp);
  static const WCHAR* const subkeys[] = {TEXT("Alpha"), TEXT("Beta"), TEXT("LongerName")};
  for (const WCHAR* pszSub : subkeys) {
    HKEY hSub;
    CHECK_EQ(ERROR_SUCCESS, RegCreateKeyExW(hKey, pszSub, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hSub, &disp));
    RegCloseKey(hSub);
  }
  const WCHAR szName[] = TEXT("Ostrel");
  DWORD dwCount = 7;
  BYTE blob[3] = {1, 2, 3};
  CHECK_EQ(ERROR_SUCCESS, RegSetValueExW(hKey, TEXT("Name"), 0, REG_SZ, (const BYTE*)szName, sizeof szName));
  CHECK_EQ(ERROR_SUCCESS, RegSetValueExW(hKey, TEXT("Count"), 0, REG_DWORD, (const BYTE*)&dwCount, 4));
  CHECK_EQ(ERROR_SUCCESS, RegSetValueExW(hKey, TEXT("Blob"), 0, REG_BINARY, blob, 3));
  return hKey;
}

}  // namespace

CONF_TEST(Registry, CreateOpenAndQuery) {
  HKEY hKey = MakeRoot();
  REQUIRE(hKey != nullptr);
  HKEY hAgain;
  DWORD disp = 0;
  CHECK_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kRoot, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hAgain, &disp));
  CHECK_EQ((DWORD)REG_OPENED_EXISTING_KEY, disp);
  RegCloseKey(hAgain);

  // Names are compared without regard to case.
  HKEY hSub;
  CHECK_EQ(ERROR_SUCCESS, RegOpenKeyExW(hKey, TEXT("ALPHA"), 0, KEY_READ, &hSub));
  RegCloseKey(hSub);
  CHECK_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(hKey, TEXT("Gamma"), 0, KEY_READ, &hSub));

  DWORD type = 0, cb = 0;
  BYTE buf[64];
  cb = sizeof buf;
  CHECK_EQ(ERROR_SUCCESS, RegQueryValueExW(hKey, TEXT("name"), nullptr, &type, buf, &cb));
  CHECK_EQ((DWORD)REG_SZ, type);
  CHECK_EQ(14u, cb);  // "Ostrel" and its NUL
  CHECK_STR(TEXT("Ostrel"), (const WCHAR*)buf);
  cb = 4;  // too small: the size needed comes back
  CHECK_EQ(ERROR_MORE_DATA, RegQueryValueExW(hKey, TEXT("Name"), nullptr, &type, buf, &cb));
  CHECK_EQ(14u, cb);
  cb = 0;  // no buffer: only the size
  CHECK_EQ(ERROR_SUCCESS, RegQueryValueExW(hKey, TEXT("Blob"), nullptr, &type, nullptr, &cb));
  CHECK_EQ((DWORD)REG_BINARY, type);
  CHECK_EQ(3u, cb);
  DWORD dw = 0;
  cb = sizeof dw;
  CHECK_EQ(ERROR_SUCCESS, RegQueryValueExW(hKey, TEXT("Count"), nullptr, &type, (BYTE*)&dw, &cb));
  CHECK_EQ((DWORD)REG_DWORD, type);
  CHECK_EQ(7u, dw);
  cb = sizeof buf;
  CHECK_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(hKey, TEXT("Missing"), nullptr, &type, buf, &cb));

  CHECK_EQ(ERROR_SUCCESS, RegDeleteValueW(hKey, TEXT("Blob")));
  cb = sizeof buf;
  CHECK_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(hKey, TEXT("Blob"), nullptr, &type, buf, &cb));
  CHECK_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueW(hKey, TEXT("Blob")));
  DWORD nSubKeys = 0, nValues = 0;
  CHECK_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(hKey, nullptr, nullptr, nullptr, &nSubKeys, nullptr, nullptr, &nValues,
                                           nullptr, nullptr, nullptr, nullptr));
  CHECK_EQ(3u, nSubKeys);
  CHECK_EQ(2u, nValues);
  RegCloseKey(hKey);
  DeleteRoot();
  CHECK_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_CURRENT_USER, kRoot, 0, KEY_READ, &hSub));
}

CONF_TEST(Registry, EnumerateKeysWithSmallBuffers) {
  HKEY hKey = MakeRoot();
  REQUIRE(hKey != nullptr);
  std::set<std::u16string> names;
  WCHAR szName[32];
  DWORD i = 0;
  for (;; i++) {
    DWORD cch = 32;
    LONG r = RegEnumKeyExW(hKey, i, szName, &cch, nullptr, nullptr, nullptr, nullptr);
    if (r == ERROR_NO_MORE_ITEMS) break;
    CHECK_EQ(ERROR_SUCCESS, r);
    if (r != ERROR_SUCCESS || i > 10) break;
    CHECK_EQ(ConfLen(szName), cch);  // characters copied, without the NUL
    names.insert(U16(szName));
  }
  CHECK_EQ(3u, i);
  CHECK(names == std::set<std::u16string>({u"Alpha", u"Beta", u"LongerName"}));
  // Every index gives ERROR_MORE_DATA for a name longer than the buffer, success for the others.
  int nMore = 0;
  for (i = 0; i < 3; i++) {
    DWORD cch = 6;  // "Alpha" and "Beta" fit with their NUL, "LongerName" does not
    LONG r = RegEnumKeyExW(hKey, i, szName, &cch, nullptr, nullptr, nullptr, nullptr);
    CHECK(r == ERROR_SUCCESS || r == ERROR_MORE_DATA);
    if (r == ERROR_MORE_DATA) nMore++;
  }
  CHECK_EQ(1, nMore);
  DWORD cch = 32;
  CHECK_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyExW(hKey, 3, szName, &cch, nullptr, nullptr, nullptr, nullptr));
  RegCloseKey(hKey);
  DeleteRoot();
}

CONF_TEST(Registry, EnumerateValuesWithSmallBuffers) {
  HKEY hKey = MakeRoot();
  REQUIRE(hKey != nullptr);
  std::set<std::u16string> names;
  WCHAR szName[32];
  BYTE data[64];
  DWORD i = 0;
  for (;; i++) {
    DWORD cch = 32, cb = sizeof data, type = 0;
    LONG r = RegEnumValueW(hKey, i, szName, &cch, nullptr, &type, data, &cb);
    if (r == ERROR_NO_MORE_ITEMS) break;
    CHECK_EQ(ERROR_SUCCESS, r);
    if (r != ERROR_SUCCESS || i > 10) break;
    CHECK_EQ(ConfLen(szName), cch);
    names.insert(U16(szName));
    if (ConfStrEq(szName, TEXT("Name"))) {
      CHECK_EQ((DWORD)REG_SZ, type);
      CHECK_EQ(14u, cb);
    } else if (ConfStrEq(szName, TEXT("Count"))) {
      CHECK_EQ((DWORD)REG_DWORD, type);
      CHECK_EQ(4u, cb);
    }
  }
  CHECK_EQ(3u, i);
  CHECK(names == std::set<std::u16string>({u"Name", u"Count", u"Blob"}));

  // A value name that does not fit, and data that does not fit, both give ERROR_MORE_DATA; too
  // small data gives the size needed.
  for (i = 0; i < 3; i++) {
    DWORD cch = 32, cb = sizeof data, type = 0;
    REQUIRE(RegEnumValueW(hKey, i, szName, &cch, nullptr, &type, data, &cb) == ERROR_SUCCESS);
    DWORD cbNeeded = cb;
    WCHAR szShort[3];
    DWORD cchShort = 3;
    cb = sizeof data;
    CHECK_EQ(ERROR_MORE_DATA, RegEnumValueW(hKey, i, szShort, &cchShort, nullptr, &type, data, &cb));
    cch = 32;
    cb = 2;
    CHECK_EQ(ERROR_MORE_DATA, RegEnumValueW(hKey, i, szName, &cch, nullptr, &type, data, &cb));
    CHECK_EQ(cbNeeded, cb);
  }
  DWORD cch = 32, cb = sizeof data;
  CHECK_EQ(ERROR_NO_MORE_ITEMS, RegEnumValueW(hKey, 3, szName, &cch, nullptr, nullptr, data, &cb));
  RegCloseKey(hKey);
  DeleteRoot();
}
