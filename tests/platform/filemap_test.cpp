// Tests of file mappings: files read through a view, memory mappings, writing a file through a
// view and flushing it back, when the bytes of a view reach the file.
#include <string>

#include "temp_root.h"

namespace {

class FileMapTest : public TempRootTest {};

TEST_F(FileMapTest, ReadOnlyViewOfAFile) {
  std::string content = "0.tmx content\r\nsecond line";
  MakeFile("Templates/0.tmx", content);
  HANDLE hFile = CreateFileForMapping(u"\\templates\\0.TMX", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
  ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
  HANDLE hMap = CreateFileMappingW(hFile, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(hMap, nullptr);
  // A view for writing is refused on a read-only mapping.
  EXPECT_EQ(MapViewOfFile(hMap, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  const char* view = static_cast<const char*>(MapViewOfFile(hMap, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::string(view, content.size()), content);
  // The mapping and the file may be closed before the view goes.
  EXPECT_TRUE(Close(hMap));
  EXPECT_TRUE(Close(hFile));
  EXPECT_EQ(std::string(view, content.size()), content);
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_ADDRESS);
  EXPECT_EQ(HandleCount(HANDLE_KIND_MAPPING), 0);
}

TEST_F(FileMapTest, MemoryMappingIsZeroedAndSharedBetweenViews) {
  const DWORD cb = 1 << 20;  // the writer's 1 MiB working buffer
  HANDLE hMap = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, cb, nullptr);
  ASSERT_NE(hMap, nullptr);
  BYTE* a = static_cast<BYTE*>(MapViewOfFile(hMap, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  BYTE* b = static_cast<BYTE*>(MapViewOfFile(hMap, FILE_MAP_WRITE, 0, 65536, 16));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[cb - 1], 0);
  a[65536] = 0x5A;
  EXPECT_EQ(b[0], 0x5A);  // one memory behind both views
  EXPECT_TRUE(FlushViewOfFile(a, 0));  // nothing to write for memory
  EXPECT_TRUE(Close(hMap));
  a[cb - 1] = 1;  // still valid after the handle is closed (the sanitizer build checks this)
  EXPECT_TRUE(UnmapViewOfFile(b));
  EXPECT_TRUE(UnmapViewOfFile(a));
}

TEST_F(FileMapTest, WriteAFileThroughAViewAndFlushItBack) {
  MakeFile("BookMark.bmx", std::string(5000, 'o'));  // an older, longer file is replaced
  HANDLE hFile = CreateFileForMapping(u"\\BOOKMARK.BMX", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
  ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
  std::string text = "new bookmarks\r\n";
  HANDLE hMap = CreateFileMappingW(hFile, nullptr, PAGE_READWRITE, 0, (DWORD)text.size(), nullptr);
  ASSERT_NE(hMap, nullptr);
  EXPECT_EQ(GetFileSize(hFile, nullptr), text.size());  // the mapping extended the empty file
  char* view = static_cast<char*>(MapViewOfFile(hMap, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  memcpy(view, text.data(), text.size());
  EXPECT_TRUE(FlushViewOfFile(view, 0));
  EXPECT_EQ(ReadHost("BookMark.bmx"), text);  // on disk after the flush
  char back[64] = {};
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(hFile, back, sizeof back, &n, nullptr));  // and seen through the handle
  EXPECT_EQ(std::string(back, n), text);
  view[0] = 'N';
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_TRUE(Close(hMap));
  EXPECT_TRUE(Close(hFile));
  EXPECT_EQ(ReadHost("BookMark.bmx"), "N" + text.substr(1));
}

// What a program writes into a view of a file is shared at once by the mapping's other views,
// but reaches the file only when a view is flushed (the range flushed) or unmapped (the whole
// view, when it was mapped for writing).
TEST_F(FileMapTest, ViewBytesReachTheFileWhenFlushedOrUnmapped) {
  MakeFile("data.bin", "0123456789");
  HANDLE hFile = CreateFileForMapping(u"\\data.bin", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
  HANDLE hMap = CreateFileMappingW(hFile, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  ASSERT_NE(hMap, nullptr);
  char* a = static_cast<char*>(MapViewOfFile(hMap, FILE_MAP_WRITE, 0, 0, 0));
  const char* b = static_cast<const char*>(MapViewOfFile(hMap, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  memcpy(a, "ABCDEFGHIJ", 10);
  EXPECT_EQ(std::string(b, 10), "ABCDEFGHIJ");  // the other view sees it at once
  EXPECT_EQ(ReadHost("data.bin"), "0123456789");  // the file does not
  // A later mapping of the file is filled from the file.
  HANDLE hOther = CreateFileMappingW(hFile, nullptr, PAGE_READONLY, 0, 0, nullptr);
  const char* c = static_cast<const char*>(MapViewOfFile(hOther, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(std::string(c, 10), "0123456789");
  EXPECT_TRUE(FlushViewOfFile(a + 2, 3));  // "CDE" only
  EXPECT_EQ(ReadHost("data.bin"), "01CDE56789");
  EXPECT_TRUE(UnmapViewOfFile(b));  // a view for reading writes nothing back
  EXPECT_EQ(ReadHost("data.bin"), "01CDE56789");
  EXPECT_TRUE(UnmapViewOfFile(a));  // the whole view for writing does
  EXPECT_EQ(ReadHost("data.bin"), "ABCDEFGHIJ");
  EXPECT_EQ(std::string(c, 10), "0123456789");
  EXPECT_TRUE(UnmapViewOfFile(c));
  EXPECT_TRUE(Close(hOther));
  EXPECT_TRUE(Close(hMap));
  EXPECT_TRUE(Close(hFile));
}

TEST_F(FileMapTest, LoaderRoundTripThroughAWorkingCopy) {
  std::string content(200000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = (char)(i * 7);
  MakeFile("apps.amx", content);
  WIN32_FIND_DATAW fd;
  HANDLE hFind = FindFirstFileW(u"\\*.amx", &fd);
  ASSERT_NE(hFind, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(FindClose(hFind));
  ASSERT_EQ(fd.nFileSizeLow, content.size());
  HANDLE hFile = CreateFileForMapping(u"\\apps.amx", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE hMap = CreateFileMappingW(hFile, nullptr, PAGE_READONLY, 0, 0, nullptr);
  HANDLE hCopy = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                    fd.nFileSizeLow, nullptr);
  ASSERT_NE(hMap, nullptr);
  ASSERT_NE(hCopy, nullptr);
  const char* src = static_cast<const char*>(MapViewOfFile(hMap, FILE_MAP_READ, 0, 0, 0));
  char* dst = static_cast<char*>(MapViewOfFile(hCopy, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(src, nullptr);
  ASSERT_NE(dst, nullptr);
  memcpy(dst, src, fd.nFileSizeLow);
  EXPECT_EQ(std::string(dst, fd.nFileSizeLow), content);
  EXPECT_TRUE(UnmapViewOfFile(dst));
  EXPECT_TRUE(UnmapViewOfFile(src));
  EXPECT_TRUE(Close(hCopy));
  EXPECT_TRUE(Close(hMap));
  EXPECT_TRUE(Close(hFile));
}

TEST_F(FileMapTest, RefusedMappingsAndViews) {
  MakeFile("empty.amx", "");
  MakeFile("small.amx", "12345");
  HANDLE hEmpty = CreateFileW(u"\\empty.amx", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE hSmall = CreateFileW(u"\\small.amx", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(hEmpty, INVALID_HANDLE_VALUE);
  ASSERT_NE(hSmall, INVALID_HANDLE_VALUE);
  struct Case { HANDLE hFile; DWORD protect; DWORD cb; DWORD error; };
  const Case kCases[] = {
      {hEmpty, PAGE_READONLY, 0, ERROR_FILE_INVALID},          // an empty file has nothing to map
      {hSmall, PAGE_READWRITE, 0, ERROR_ACCESS_DENIED},        // the file was opened for reading
      {hSmall, PAGE_READONLY, 100, ERROR_ACCESS_DENIED},       // cannot grow a read-only mapping
      {INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, ERROR_INVALID_PARAMETER},  // memory needs a size
      {hSmall, PAGE_WRITECOPY, 0, ERROR_INVALID_PARAMETER},
      {reinterpret_cast<HANDLE>(0x7777770), PAGE_READONLY, 0, ERROR_INVALID_HANDLE},
  };
  for (const Case& c : kCases) {
    SetLastError(0);
    EXPECT_EQ(CreateFileMappingW(c.hFile, nullptr, c.protect, 0, c.cb, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), c.error) << "case " << (&c - kCases);
  }
  HANDLE hMap = CreateFileMappingW(hSmall, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(hMap, nullptr);
  EXPECT_EQ(MapViewOfFile(hMap, FILE_MAP_READ, 0, 1, 0), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_MAPPED_ALIGNMENT);
  EXPECT_EQ(MapViewOfFile(hMap, FILE_MAP_READ, 0, 0, 6), nullptr);  // past the end
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  EXPECT_EQ(MapViewOfFile(hMap, FILE_MAP_READ, 0, 65536, 0), nullptr);
  EXPECT_EQ(MapViewOfFile(hSmall, FILE_MAP_READ, 0, 0, 0), nullptr);  // a file is not a mapping
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  EXPECT_TRUE(Close(hMap));
  EXPECT_TRUE(Close(hEmpty));
  EXPECT_TRUE(Close(hSmall));
  EXPECT_EQ(HandleCount(HANDLE_KIND_MAPPING), 0);
}

}  // namespace
