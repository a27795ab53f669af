// Tests of the device file system: paths, search, files and folders by name.
#include <sys/stat.h>

#include <vector>

#include "internal_fs.h"
#include "temp_root.h"

namespace {

std::string U8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? (char)c : '?';
  return out;
}

// Adds a search helper to TempRootTest. The tests lay out host files under root_ and then check
// them through the device's Win32-style calls.
class FileTest : public TempRootTest {
 protected:
  // Names that FindFirstFileW/FindNextFileW give for pattern, or {"error N"}.
  std::vector<std::string> Find(const WCHAR* pattern) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(pattern, &fd);
    // On failure the result is a single "error N" entry. A failed search can then be compared with
    // the same EXPECT_EQ as a list of names, for example {"error 2"}.
    if (h == INVALID_HANDLE_VALUE) return {"error " + std::to_string(GetLastError())};
    std::vector<std::string> names;
    // A do-while loop is used because FindFirstFileW has already filled fd with the first match.
    // The loop stops at the first FindNextFileW that fails.
    do names.push_back(U8(fd.cFileName)); while (FindNextFileW(h, &fd));
    // The loop must have ended because the matches ran out, not because of some other error.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return names;
  }
};

// Matching ignores case, but each result keeps its spelling on disk. The expected lists follow
// case-insensitive name order, with files and folders mixed: "0.tmx" < "a.amx" < "B.AMX" <
// "BookMark.bmx" < "Notes.EXE" < "notes.txt" < "readme" < "Windows".
TEST_F(FileTest, SearchWithWildCardsAndMixedCase) {
  MakeFile("Notes.EXE", "12345");
  MakeFile("notes.txt", "");
  MakeFile("BookMark.bmx", "x");
  MakeFile("0.tmx", "x");
  MakeFile("a.amx", "x");
  MakeFile("B.AMX", "x");
  MakeFile("readme", "x");
  MakeFile("Windows/Recent/Doc.lnk", "x");
  struct Case { const WCHAR* pattern; std::vector<std::string> names; };
  const Case kCases[] = {
      {u"\\*.amx", {"a.amx", "B.AMX"}},
      {u"\\*.AMX", {"a.amx", "B.AMX"}},
      {u"\\NOTES.*", {"Notes.EXE", "notes.txt"}},
      {u"\\?.tmx", {"0.tmx"}},
      {u"\\??.tmx", {"error 2"}},
      {u"\\*.*", {"0.tmx", "a.amx", "B.AMX", "BookMark.bmx", "Notes.EXE", "notes.txt", "readme", "Windows"}},
      {u"\\*", {"0.tmx", "a.amx", "B.AMX", "BookMark.bmx", "Notes.EXE", "notes.txt", "readme", "Windows"}},
      {u"\\README.*", {"readme"}},           // ".*" also matches a name without a dot
      {u"\\bookmark.bmx", {"BookMark.bmx"}},  // no wild card: the one entry, its own spelling
      {u"\\n*s.*t", {"notes.txt"}},
      {u"\\wINDOWS\\rECENT\\*.*", {"Doc.lnk"}},
      {u"/windows/recent/*", {"Doc.lnk"}},
      {u"\\*.x", {"error 2"}},                // ERROR_FILE_NOT_FOUND
      {u"\\missing\\*", {"error 3"}},         // ERROR_PATH_NOT_FOUND
      {u"\\readme\\*", {"error 3"}},          // a file is not a folder
      {u"\\..\\*", {"error 123"}},            // ERROR_INVALID_NAME
      {u"\\Windows\\", {"error 2"}},          // an empty pattern
  };
  // The pattern is streamed into the message so a failing case names itself.
  for (const Case& c : kCases) EXPECT_EQ(Find(c.pattern), c.names) << U8(c.pattern);
}

TEST_F(FileTest, SearchGivesSizesAndFlagsFolders) {
  // 70000 bytes fit in nFileSizeLow alone, so nFileSizeHigh must stay 0.
  MakeFile("data/big.amx", std::string(70000, 'z'));
  MakeDir("data/Sub");
  WIN32_FIND_DATAW fd;
  // The upper-case "DATA" finds the host folder "data". Entries arrive as "big.amx" and then
  // "Sub", in case-insensitive order.
  HANDLE h = FindFirstFileW(u"\\DATA\\*", &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(fd.cFileName), u"big.amx");
  EXPECT_EQ(fd.nFileSizeLow, 70000u);
  EXPECT_EQ(fd.nFileSizeHigh, 0u);
  EXPECT_EQ(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // A nonzero high word shows that a write time was filled in.
  EXPECT_NE(fd.ftLastWriteTime.dwHighDateTime, 0u);
  ASSERT_TRUE(FindNextFileW(h, &fd));
  EXPECT_EQ(std::u16string(fd.cFileName), u"Sub");
  // A folder carries FILE_ATTRIBUTE_DIRECTORY and no other attribute bit.
  EXPECT_EQ(fd.dwFileAttributes, (DWORD)FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(FindNextFileW(h, &fd));
  // Asking again after the end keeps failing, with ERROR_NO_MORE_FILES.
  EXPECT_FALSE(FindNextFileW(h, &fd));  // stays at the end
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(h));
  EXPECT_FALSE(FindClose(h));  // a closed search handle is gone
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

TEST_F(FileTest, PathsMapCaseInsensitivelyAndNeverLeaveTheRoot) {
  MakeFile("Windows/Notes.exe", "n");
  std::string host;
  // Each existing part is matched without regard to case, and the host's own spelling is returned.
  ASSERT_TRUE(FsHostPath(u"\\WINDOWS\\notes.EXE", &host));
  EXPECT_EQ(host, FsGetRoot() + "/Windows/Notes.exe");
  // A missing last part is allowed and keeps the spelling given, which lets a new file be created.
  ASSERT_TRUE(FsHostPath(u"\\windows\\New File.txt", &host));  // only the last part missing
  EXPECT_EQ(host, FsGetRoot() + "/Windows/New File.txt");
  ASSERT_TRUE(FsHostPath(u"\\", &host));
  // The device root maps to the host root itself, with no trailing slash.
  EXPECT_EQ(host, FsGetRoot());

  struct Case { const WCHAR* path; DWORD error; };
  // Syntax faults give ERROR_INVALID_NAME: any "..", a drive letter, '<', a control character, a
  // wild card or an empty path. A missing folder, or a file used as a folder, gives
  // ERROR_PATH_NOT_FOUND.
  static const Case kRefused[] = {
      {u"\\..\\etc\\passwd", ERROR_INVALID_NAME},
      {u"\\Windows\\..\\..\\x", ERROR_INVALID_NAME},
      {u"..", ERROR_INVALID_NAME},
      {u"\\Windows\\..", ERROR_INVALID_NAME},
      {u"C:\\x", ERROR_INVALID_NAME},
      {u"\\a<b", ERROR_INVALID_NAME},
      {u"\\a\x0001", ERROR_INVALID_NAME},
      {u"\\*.txt", ERROR_INVALID_NAME},
      {u"", ERROR_INVALID_NAME},
      {u"\\missing\\x.txt", ERROR_PATH_NOT_FOUND},
      {u"\\Windows\\Notes.exe\\x", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : kRefused) {
    // Clearing the error first shows that the refusal itself set the expected code.
    SetLastError(0);
    EXPECT_FALSE(FsHostPath(c.path, &host)) << U8(c.path);
    EXPECT_EQ(GetLastError(), c.error) << U8(c.path);
    // CreateFileW with OPEN_ALWAYS is refused on the same paths, so no file is created from them
    // either.
    EXPECT_EQ(CreateFileW(c.path, GENERIC_READ, 0, nullptr, OPEN_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE) << U8(c.path);
  }
  // A host path is read as a device path below the root, never as the host's own file.
  EXPECT_EQ(CreateFileW(u"/etc/passwd", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  // "/etc/passwd" resolves as "\etc\passwd" below the root. There is no "etc" folder there, so the
  // path is not found.
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

TEST_F(FileTest, NoRootNoFiles) {
  MakeFile("a.txt", "x");
  // FsSetRoot refuses a path naming a file and keeps the previous root. The next line checks that
  // files are still reachable.
  EXPECT_FALSE(FsSetRoot(root_ + "/a.txt"));  // a file is not a folder; the root stays
  EXPECT_NE(GetFileAttributesW(u"\\a.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(FsSetRoot(""));                  // the device is down
  EXPECT_EQ(FsGetRoot(), "");
  // With no root, every device path fails with ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(GetFileAttributesW(u"\\a.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  ASSERT_TRUE(FsSetRoot(root_));
  // Restoring root_ brings the files back, and they are still matched without regard to case.
  EXPECT_NE(GetFileAttributesW(u"\\A.TXT"), INVALID_FILE_ATTRIBUTES);
}

// A host folder mounted as the root without booting: a folder only, and a fresh disk each time.
TEST_F(FileTest, MountRootWithoutBooting) {
  MakeFile("a.txt", "x");
  MakeFile("other/b.txt", "y");
  const std::string file = root_ + "/a.txt", missing = root_ + "/missing";
  // A null pointer, an empty string, a file and a missing folder are each refused, and the current
  // root stays mounted.
  const char* const bad[] = {nullptr, "", file.c_str(), missing.c_str()};
  for (const char* psz : bad) {
    EXPECT_FALSE(DeviceMountRoot(psz)) << (psz ? psz : "(null)");
    EXPECT_NE(GetFileAttributesW(u"\\a.txt"), INVALID_FILE_ATTRIBUTES);  // the root stays
  }
  // This fault is armed against the current disk for its first operation of any kind. Mounting the
  // new root drops it, so CreateDirectoryW below succeeds.
  ASSERT_TRUE(DeviceFailFileOp(0, DEVFILE_ANY, 1, ERROR_DISK_FULL));
  ASSERT_TRUE(DeviceMountRoot((root_ + "/other").c_str()));
  // Once "other" is the root, "a.txt" from the old root is gone and "b.txt" is found as "\B.TXT".
  EXPECT_EQ(GetFileAttributesW(u"\\a.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesW(u"\\B.TXT"), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(CreateDirectoryW(u"\\made", nullptr));  // the fault armed on the old disk is gone
  EXPECT_TRUE(HostExists("other/made"));
}

TEST_F(FileTest, CreationDispositions) {
  struct Case {
    DWORD disposition;
    bool fExists;          // whether "\f.txt" exists (holding "old") before the call
    bool fOpens;
    DWORD error;           // last error after the call
    const char* content;   // the file afterwards, NULL when it does not exist
  };
  // Example: CREATE_ALWAYS on an existing "old" file opens it, empties it to "", and still sets
  // ERROR_ALREADY_EXISTS as the last error on success.
  static const Case kCases[] = {
      {CREATE_NEW, false, true, NO_ERROR, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, NO_ERROR, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {OPEN_EXISTING, true, true, NO_ERROR, "old"},
      {OPEN_ALWAYS, false, true, NO_ERROR, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {TRUNCATE_EXISTING, true, true, NO_ERROR, ""},
  };
  for (const Case& c : kCases) {
    // Both spellings are removed so each case starts from an empty root. std::filesystem::remove
    // returns false without throwing when the file is missing.
    std::filesystem::remove(root_ + "/File.txt");
    std::filesystem::remove(root_ + "/FILE.TXT");
    if (c.fExists) MakeFile("File.txt", "old");
    // An existing file keeps its spelling; a new one takes the spelling given.
    std::string name = c.fExists ? "File.txt" : "FILE.TXT";
    // Seeding 12345 catches a call that leaves the last error untouched. Cases that expect
    // NO_ERROR need the call to clear it.
    SetLastError(12345);
    HANDLE h = CreateFileW(u"\\FILE.TXT", GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    SCOPED_TRACE("disposition " + std::to_string(c.disposition) + (c.fExists ? " existing" : " missing"));
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.fOpens);
    EXPECT_EQ(GetLastError(), c.error);
    if (h != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(Close(h));
    }
    EXPECT_EQ(HostExists(name), c.content != nullptr);
    if (c.content) {
      EXPECT_EQ(ReadHost(name), c.content);
    }
    // Exactly one entry, or none, is allowed in the root. This proves that opening "FILE.TXT"
    // never created a second file beside "File.txt".
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_),
                            std::filesystem::directory_iterator()),
              c.content ? 1 : 0);
  }
}

TEST_F(FileTest, ReadWriteSeekAndSize) {
  HANDLE h = CreateFileW(u"\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  EXPECT_EQ(GetFileSize(h, nullptr), 11u);
  EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
  char buf[32] = {};
  // buf was zeroed, so the 5 bytes read from offset 6 form the C string "world".
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(n, 5u);
  EXPECT_STREQ(buf, "world");
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(n, 0u);  // at the end: success with nothing read
  // An offset of -6 from the end of an 11-byte file gives 5. A further -1 from there gives 4.
  EXPECT_EQ(SetFilePointer(h, -6, nullptr, FILE_END), 5u);
  EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_CURRENT), 4u);
  // Moving from 4 by -10 would reach -6, so the seek fails with ERROR_NEGATIVE_SEEK.
  EXPECT_EQ(SetFilePointer(h, -10, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NEGATIVE_SEEK);
  EXPECT_EQ(SetFilePointer(h, 5, nullptr, FILE_BEGIN), 5u);
  // Truncating at pointer 5 cuts "hello world" to "hello".
  ASSERT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, nullptr), 5u);
  EXPECT_TRUE(Close(h));
  EXPECT_EQ(ReadHost("data.bin"), "hello");

  // Access is checked per handle.
  h = CreateFileW(u"\\data.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The handle was opened for GENERIC_READ only, so writing through it is denied even though the
  // file allows writing.
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  EXPECT_TRUE(Close(h));
  EXPECT_FALSE(Close(h));  // closed once only
  // A handle that is already closed is refused by ReadFile as well as by Close.
  EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));  // a closed handle
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

TEST_F(FileTest, SharingBetweenHandles) {
  MakeFile("BookMark.bmx", "data");
  HANDLE reader = CreateFileW(u"\\bookmark.bmx", GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // Both handles ask only for reading and both share reading, so the two coexist.
  HANDLE second = CreateFileW(u"\\BOOKMARK.BMX", GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(second, INVALID_HANDLE_VALUE);  // readers that share reading coexist
  EXPECT_TRUE(Close(second));
  // The reader does not share writing, so a writer is refused. CREATE_ALWAYS is refused before any
  // truncation takes place.
  EXPECT_EQ(CreateFileW(u"\\BookMark.bmx", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                        CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
  EXPECT_EQ(ReadHost("BookMark.bmx"), "data");  // the refused open truncated nothing
  // The file cannot be deleted while a handle is open on it.
  EXPECT_FALSE(DeleteFileW(u"\\BookMark.bmx"));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
  EXPECT_TRUE(Close(reader));
  HANDLE exclusive = CreateFileW(u"\\BookMark.bmx", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  // A share mode of 0 locks out every other open, even a read-only open that shares reading.
  EXPECT_EQ(CreateFileW(u"\\BookMark.bmx", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                        nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_TRUE(Close(exclusive));
  EXPECT_TRUE(DeleteFileW(u"\\BookMark.bmx"));
}

TEST_F(FileTest, FilesAndFoldersByName) {
  MakeFile("Windows/notes.exe", "program");
  // CopyFileW
  EXPECT_TRUE(CopyFileW(u"\\WINDOWS\\NOTES.EXE", u"\\copy.exe", TRUE));
  EXPECT_EQ(ReadHost("copy.exe"), "program");
  // "COPY.exe" matches the existing "copy.exe" without regard to case, so fail-if-exists refuses
  // it.
  EXPECT_FALSE(CopyFileW(u"\\Windows\\notes.exe", u"\\COPY.exe", TRUE));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
  MakeFile("copy.exe", "other");
  // Overwriting goes into the existing "copy.exe" rather than making a new "Copy.EXE" beside it.
  EXPECT_TRUE(CopyFileW(u"\\Windows\\notes.exe", u"\\Copy.EXE", FALSE));
  EXPECT_EQ(ReadHost("copy.exe"), "program");
  // Source and target are the same file, so the copy fails with a sharing violation and leaves the
  // content intact.
  EXPECT_FALSE(CopyFileW(u"\\copy.exe", u"\\COPY.EXE", FALSE));  // onto itself
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
  EXPECT_EQ(ReadHost("copy.exe"), "program");
  EXPECT_FALSE(CopyFileW(u"\\nothing", u"\\x", FALSE));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);

  // MoveFileW
  EXPECT_FALSE(MoveFileW(u"\\copy.exe", u"\\windows\\NOTES.exe"));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(MoveFileW(u"\\copy.exe", u"\\Windows\\moved.exe"));
  EXPECT_FALSE(HostExists("copy.exe"));
  EXPECT_EQ(ReadHost("Windows/moved.exe"), "program");
  // A rename that changes only the case is allowed, and the host name takes the new spelling.
  EXPECT_TRUE(MoveFileW(u"\\windows\\moved.exe", u"\\Windows\\MOVED.EXE"));  // a change of case
  EXPECT_TRUE(HostExists("Windows/MOVED.EXE"));

  // Folders
  EXPECT_TRUE(CreateDirectoryW(u"\\Windows\\Recent", nullptr));
  EXPECT_FALSE(CreateDirectoryW(u"\\WINDOWS\\RECENT", nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  // CreateDirectoryW creates one level only; with "\a" missing, "\a\b" fails.
  EXPECT_FALSE(CreateDirectoryW(u"\\a\\b", nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(RemoveDirectoryW(u"\\Windows"));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIR_NOT_EMPTY);
  // DeleteFileW refuses a folder with ERROR_ACCESS_DENIED. The folder is removed only through
  // RemoveDirectoryW.
  EXPECT_FALSE(DeleteFileW(u"\\Windows\\Recent"));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  EXPECT_TRUE(RemoveDirectoryW(u"\\windows\\recent"));
  EXPECT_FALSE(HostExists("Windows/Recent"));

  // Attributes
  EXPECT_EQ(GetFileAttributesW(u"\\Windows"), (DWORD)FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesW(u"\\"), (DWORD)FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesW(u"\\windows\\notes.exe") & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // A missing file in an existing folder gives ERROR_FILE_NOT_FOUND. A missing folder on the way
  // gives ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(GetFileAttributesW(u"\\Windows\\none.exe"), 0xFFFFFFFFu);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesW(u"\\none\\none.exe"), 0xFFFFFFFFu);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);

  // DeleteFileW
  EXPECT_TRUE(DeleteFileW(u"\\Windows\\Notes.EXE"));
  EXPECT_FALSE(DeleteFileW(u"\\Windows\\Notes.EXE"));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST_F(FileTest, ReadOnlyFilesRefuseWriting) {
  MakeFile("ro.txt", "keep");
  // Host mode 0444 clears every write bit. The device reports this as ARCHIVE | READONLY.
  chmod((root_ + "/ro.txt").c_str(), 0444);
  EXPECT_EQ(GetFileAttributesW(u"\\ro.txt"), (DWORD)(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(CreateFileW(u"\\ro.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  // CREATE_ALWAYS would truncate the file, so it is refused even though only GENERIC_READ is asked
  // for.
  EXPECT_EQ(CreateFileW(u"\\ro.txt", GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_FALSE(DeleteFileW(u"\\ro.txt"));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  EXPECT_EQ(ReadHost("ro.txt"), "keep");
  HANDLE h = CreateFileW(u"\\ro.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(Close(h));
  // CreateFileW does not open a folder as a file.
  EXPECT_EQ(CreateFileW(u"\\Windows", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
}

TEST_F(FileTest, EveryHandleIsReleased) {
  // HandleCount(0) counts handles of every kind, while each HANDLE_KIND value counts one kind.
  // Closing the search and the file must bring the total back to its starting value.
  int before = HandleCount(0);
  MakeFile("x/y.txt", "1");
  WIN32_FIND_DATAW fd;
  HANDLE f = FindFirstFileW(u"\\x\\*", &fd);
  HANDLE h = CreateFileW(u"\\x\\y.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(HandleCount(HANDLE_KIND_FIND), 1);
  EXPECT_EQ(HandleCount(HANDLE_KIND_FILE), 1);
  EXPECT_TRUE(FindClose(f));
  EXPECT_TRUE(Close(h));
  EXPECT_EQ(HandleCount(0), before);
}

}  // namespace
