// Tests of Windows CE shortcut files: reading targets, malformed files, creating shortcuts.
#include <string>

#include "temp_root.h"

namespace {

class ShortcutTest : public TempRootTest {
 protected:
  // SHGetShortcutTarget on "\Windows\Recent\s.lnk" holding bytes; the target or "error N".
  std::u16string TargetOf(const std::string& bytes, int cbMax = MAX_PATH) {
    MakeFile("Windows/Recent/s.lnk", bytes);
    WCHAR path[] = u"\\Windows\\Recent\\s.lnk";
    WCHAR target[MAX_PATH];
    target[0] = u'#';
    if (SHGetShortcutTarget(path, target, cbMax)) return target;
    EXPECT_EQ(target[0], 0) << "a failed call leaves the target empty";
    std::string e = "error " + std::to_string(GetLastError());
    return std::u16string(e.begin(), e.end());
  }
};

TEST_F(ShortcutTest, TargetsOfWellFormedFiles) {
  struct Case { std::string bytes; std::u16string target; };
  const Case kCases[] = {
      {"18#\\Windows\\notes.exe", u"\\Windows\\notes.exe"},
      {"18#\\Windows\\notes.exe\r\n", u"\\Windows\\notes.exe"},
      {"28#\"\\My Documents\\letter.pwd\"", u"\"\\My Documents\\letter.pwd\""},
      {"24#\\Windows\\pword.exe -n x", u"\\Windows\\pword.exe -n x"},
      {"8#caf\xC3\xA9.txt", u"caf\x00E9.txt"},           // UTF-8
      {"8#caf\xE9.txt", u"caf\x00E9.txt"},                // not UTF-8: Windows-1252
      {"5#abcdefgh", u"abcde"},                            // the count bounds the target
      {"21#\\Windows\\notes.exe", u"\\Windows\\notes.exe"},  // a count beyond the line: the line
      {"9#ab\r\ncd", u"ab"},
      {std::string("\xFF\xFE" "5\0#\0a\0b\0c\0d\0e\0", 16), u"abcde"},  // UTF-16LE with its mark
  };
  for (const Case& c : kCases) EXPECT_EQ(TargetOf(c.bytes), c.target) << c.bytes;
}

TEST_F(ShortcutTest, MalformedFilesFailWithInvalidData) {
  static const char* const kBroken[] = {
      "\\Windows\\notes.exe",  // no count
      "#\\Windows\\notes.exe", // an empty count
      "x1#abc",                // not a number
      "21 \\Windows\\notes.exe",
      "0#abc",                 // a count of 0
      "5#",                    // an empty target
      "5#\r\nabc",             // an empty first line
      "",                      // an empty file
      "1234567890#a",          // a count too long to be one
  };
  for (const char* bytes : kBroken) EXPECT_EQ(TargetOf(bytes), u"error 13") << bytes;
  EXPECT_EQ(TargetOf(std::string(5000, '1')), u"error 13");  // far too large to be a shortcut
}

TEST_F(ShortcutTest, TargetMustFitTheBuffer) {
  EXPECT_EQ(TargetOf("5#abcde", 6), u"abcde");
  EXPECT_EQ(TargetOf("5#abcde", 5), u"error 122");  // ERROR_INSUFFICIENT_BUFFER, nothing cut
}

TEST_F(ShortcutTest, MissingFilesAndFolders) {
  MakeDir("Windows/Recent/Folder");
  WCHAR target[MAX_PATH];
  WCHAR missing[] = u"\\Windows\\Recent\\none.lnk";
  WCHAR folder[] = u"\\Windows\\Recent\\Folder";
  WCHAR escape[] = u"\\..\\x.lnk";
  EXPECT_FALSE(SHGetShortcutTarget(missing, target, MAX_PATH));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(SHGetShortcutTarget(folder, target, MAX_PATH));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  EXPECT_FALSE(SHGetShortcutTarget(escape, target, MAX_PATH));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_NAME);
}

TEST_F(ShortcutTest, CreateAndReadBack) {
  MakeDir("Windows");
  WCHAR lnk[] = u"\\WINDOWS\\Notes.lnk";
  WCHAR target[] = u"\\Windows\\notes.exe";
  ASSERT_TRUE(SHCreateShortcut(lnk, target));
  EXPECT_EQ(ReadHost("Windows/Notes.lnk"), "18#\\Windows\\notes.exe");
  WCHAR back[MAX_PATH];
  ASSERT_TRUE(SHGetShortcutTarget(lnk, back, MAX_PATH));
  EXPECT_EQ(std::u16string(back), target);
  WCHAR other[] = u"\\x.exe";
  EXPECT_FALSE(SHCreateShortcut(lnk, other));  // an existing shortcut is kept
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
  EXPECT_EQ(ReadHost("Windows/Notes.lnk"), "18#\\Windows\\notes.exe");
}

}  // namespace
