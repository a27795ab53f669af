// Files: FindFirstFileW wild cards and case, names kept as stored, sizes and attributes, and file
// mappings as the database loader and writer use them.
#include "harness.h"

#include <cstdio>
#include <set>
#include <string>

namespace {

std::u16string U16(const WCHAR* psz) {
  std::u16string s;
  for (; *psz; psz++) s += (char16_t)*psz;
  return s;
}

// The full path of name inside the scratch folder.
std::u16string Path(const WCHAR* pszName) {
  std::u16string s = U16(ConfScratchDir());
  if (*pszName) s += u"\\" + U16(pszName);
  return s;
}

const WCHAR* W(const std::u16string& s) { return (const WCHAR*)s.c_str(); }

bool WriteWhole(const WCHAR* pszName, const char* pData, DWORD cb) {
  HANDLE h = CreateFileW(W(Path(pszName)), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  BOOL ok = WriteFile(h, pData, cb, &done, nullptr) && done == cb;
  CloseHandle(h);
  return ok != 0;
}

const WCHAR* const kFiles[] = {TEXT("alpha.amx"), TEXT("Beta.AMX"), TEXT("gamma.tmx"), TEXT("readme.txt")};
const WCHAR* const kFolder = TEXT("Sub.amx");

void Cleanup() {
  for (const WCHAR* f : kFiles) DeleteFileW(W(Path(f)));
  DeleteFileW(W(Path(TEXT("mapped.bin"))));
  RemoveDirectoryW(W(Path(kFolder)));
  RemoveDirectoryW(ConfScratchDir());
}

bool MakeTree() {
  Cleanup();
  if (!CreateDirectoryW(ConfScratchDir(), nullptr)) return false;
  if (!CreateDirectoryW(W(Path(kFolder)), nullptr)) return false;
  return WriteWhole(kFiles[0], "12345", 5) && WriteWhole(kFiles[1], "abc", 3) && WriteWhole(kFiles[2], "", 0) &&
         WriteWhole(kFiles[3], "hello world", 11);
}

// The names FindFirstFileW / FindNextFileW give for pattern, without "." and ".." (desktop Windows
// lists them for "*", Windows CE does not). -1 in *pCount when the first call fails.
std::set<std::u16string> Find(const WCHAR* pszPattern, int* pCount) {
  std::set<std::u16string> names;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(W(Path(pszPattern)), &fd);
  *pCount = -1;
  if (h == INVALID_HANDLE_VALUE) return names;
  *pCount = 0;
  do {
    std::u16string name = U16(fd.cFileName);
    if (name == u"." || name == u"..") continue;
    names.insert(name);
    (*pCount)++;
  } while (FindNextFileW(h, &fd) && *pCount < 100);
  CHECK_EQ((DWORD)ERROR_NO_MORE_FILES, GetLastError());
  CHECK(FindClose(h));
  return names;
}

}  // namespace

CONF_TEST(File, FindWildCardsAndCase) {
  REQUIRE(MakeTree());
  struct Case {
    const WCHAR* pszPattern;
    std::set<std::u16string> want;  // empty: the search finds nothing
  };
  const Case cases[] = {
      {TEXT("*.amx"), {u"alpha.amx", u"Beta.AMX", u"Sub.amx"}},
      {TEXT("*.AMX"), {u"alpha.amx", u"Beta.AMX", u"Sub.amx"}},
      {TEXT("?eta.*"), {u"Beta.AMX"}},
      {TEXT("A*"), {u"alpha.amx"}},
      {TEXT("ALPHA.AMX"), {u"alpha.amx"}},  // the stored spelling comes back
      {TEXT("*.tmx"), {u"gamma.tmx"}},
      {TEXT("*a*.*x"), {u"alpha.amx", u"Beta.AMX", u"gamma.tmx"}},  // "Sub.amx": no dot after an "a"
      {TEXT("*"), {u"alpha.amx", u"Beta.AMX", u"Sub.amx", u"gamma.tmx", u"readme.txt"}},
      {TEXT("nothing*"), {}},
      {TEXT("alpha.am"), {}},
  };
  for (const Case& c : cases) {
    int n = 0;
    std::set<std::u16string> got = Find(c.pszPattern, &n);
    if (!CHECK(got == c.want)) std::printf("    pattern %s\n", std::string(c.pszPattern, c.pszPattern + ConfLen(c.pszPattern)).c_str());
    CHECK_EQ(c.want.empty() ? -1 : (int)c.want.size(), n);
  }
  // Sizes and attributes in the find data.
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(W(Path(TEXT("readme.txt"))), &fd);
  REQUIRE(h != INVALID_HANDLE_VALUE);
  CHECK_EQ(11u, fd.nFileSizeLow);
  CHECK_EQ(0u, fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);
  h = FindFirstFileW(W(Path(TEXT("sub.AMX"))), &fd);
  REQUIRE(h != INVALID_HANDLE_VALUE);
  CHECK_EQ((DWORD)FILE_ATTRIBUTE_DIRECTORY, fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);
  Cleanup();
}

CONF_TEST(File, OpenIgnoresCaseAndReportsMissing) {
  REQUIRE(MakeTree());
  HANDLE h = CreateFileW(W(Path(TEXT("ALPHA.Amx"))), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  REQUIRE(h != INVALID_HANDLE_VALUE);
  CHECK_EQ(5u, GetFileSize(h, nullptr));
  char buf[8] = {};
  DWORD got = 0;
  CHECK(ReadFile(h, buf, sizeof buf, &got, nullptr));
  CHECK_EQ(5u, got);
  CHECK(ReadFile(h, buf, sizeof buf, &got, nullptr));  // at the end: success, nothing read
  CHECK_EQ(0u, got);
  CloseHandle(h);
  h = CreateFileW(W(Path(TEXT("missing.amx"))), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  CHECK(h == INVALID_HANDLE_VALUE);
  CHECK_EQ((DWORD)ERROR_FILE_NOT_FOUND, GetLastError());
  CHECK_EQ((DWORD)0xFFFFFFFF, GetFileAttributesW(W(Path(TEXT("missing.amx")))));
  CHECK_EQ((DWORD)FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesW(W(Path(kFolder))) & FILE_ATTRIBUTE_DIRECTORY);
  Cleanup();
}

CONF_TEST(File, MappingsReadAndWrite) {
  REQUIRE(MakeTree());
  // Read a whole file through a read-only mapping.
  HANDLE hFile = CreateFileForMapping(W(Path(TEXT("readme.txt"))), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
  REQUIRE(hFile != INVALID_HANDLE_VALUE);
  HANDLE hMap = CreateFileMappingW(hFile, nullptr, PAGE_READONLY, 0, 0, nullptr);
  REQUIRE(hMap != nullptr);
  const char* pView = (const char*)MapViewOfFile(hMap, FILE_MAP_READ, 0, 0, 0);
  REQUIRE(pView != nullptr);
  CHECK(std::string(pView, 11) == "hello world");
  CHECK(UnmapViewOfFile(pView));
  CloseHandle(hMap);
  CloseHandle(hFile);

  // A mapping without a file: a zero-filled read-write block.
  hMap = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1 << 20, nullptr);
  REQUIRE(hMap != nullptr);
  char* pBlock = (char*)MapViewOfFile(hMap, FILE_MAP_WRITE, 0, 0, 0);
  REQUIRE(pBlock != nullptr);
  CHECK_EQ(0, pBlock[0]);
  CHECK_EQ(0, pBlock[(1 << 20) - 1]);
  pBlock[100] = 'x';
  CHECK_EQ('x', pBlock[100]);
  UnmapViewOfFile(pBlock);
  CloseHandle(hMap);

  // A new file made through a read-write mapping of a given size.
  hFile = CreateFileForMapping(W(Path(TEXT("mapped.bin"))), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
  REQUIRE(hFile != INVALID_HANDLE_VALUE);
  hMap = CreateFileMappingW(hFile, nullptr, PAGE_READWRITE, 0, 6, nullptr);
  REQUIRE(hMap != nullptr);
  char* pOut = (char*)MapViewOfFile(hMap, FILE_MAP_WRITE, 0, 0, 0);
  REQUIRE(pOut != nullptr);
  for (int i = 0; i < 6; i++) pOut[i] = (char)('A' + i);
  UnmapViewOfFile(pOut);
  CloseHandle(hMap);
  CloseHandle(hFile);
  hFile = CreateFileW(W(Path(TEXT("mapped.bin"))), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  REQUIRE(hFile != INVALID_HANDLE_VALUE);
  char buf[16] = {};
  DWORD got = 0;
  CHECK(ReadFile(hFile, buf, sizeof buf, &got, nullptr));
  CHECK_EQ(6u, got);
  CHECK(std::string(buf, got) == "ABCDEF");
  CloseHandle(hFile);
  Cleanup();
}
