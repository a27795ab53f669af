// Faults of the file system: which calls count as file operations (and of which kind), failures
// armed for the nth operation, and power cuts that stop every program and leave the disk as it
// was at the cut, from which the device boots again.
#include "device_fixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Narrow(const WCHAR* psz) {
  std::string s;
  for (; psz && *psz; ++psz) s += (char)*psz;
  return s;
}

class FileFaultTest : public DeviceTest {
 protected:
  std::string HostPath(const std::string& rel) { return m_folder + "/" + rel; }
  std::string ReadHost(const std::string& rel) {
    std::ifstream in(HostPath(rel), std::ios::binary);
    if (!in) return "(none)";
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void MakeHost(const std::string& rel, const std::string& content) {
    std::ofstream(HostPath(rel), std::ios::binary) << content;
  }
  // Boots the device again on the same folder, keeping what is on disk.
  void Reboot(const DeviceProgram* pPrograms, int cPrograms) {
    DeviceShutdown();
    ASSERT_TRUE(DeviceBoot(m_folder.c_str(), pPrograms, cPrograms, 0.01)) << DeviceLastError();
  }
};

HANDLE Create(LPCWSTR psz, DWORD dwDisposition, DWORD dwAccess = GENERIC_READ | GENERIC_WRITE) {
  return CreateFileW(psz, dwAccess, 0, nullptr, dwDisposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool WriteText(HANDLE h, const char* psz) {
  DWORD cb = 0;
  return WriteFile(h, psz, (DWORD)strlen(psz), &cb, nullptr) != FALSE;
}

// ---- Counting -----------------------------------------------------------------------------------

// One call of the table below: what it does, the kind it must count as (0: not counted) and the
// file the log names.
struct OpCase {
  const char* pszWhat;
  std::function<void()> fn;
  int nKind;
  const char* pszPath;
  const char* pszPath2;
};

TEST_F(FileFaultTest, EveryCallThatCanChangeTheDiskIsOneCountedOperationOfItsKind) {
  MakeHost("old.txt", "old");
  HANDLE hFile = INVALID_HANDLE_VALUE;
  HANDLE hMap = nullptr;
  char* pView = nullptr;
  const char* pRead = nullptr;
  HANDLE hFind = INVALID_HANDLE_VALUE;
  const OpCase cases[] = {
      {"create always", [&] { hFile = Create(u"\\new.txt", CREATE_ALWAYS); }, DEVFILE_CREATE, "\\new.txt", ""},
      {"write", [&] { WriteText(hFile, "abc"); }, DEVFILE_WRITE, "\\new.txt", ""},
      {"set end", [&] { SetEndOfFile(hFile); }, DEVFILE_WRITE, "\\new.txt", ""},
      {"flush", [&] { FlushFileBuffers(hFile); }, DEVFILE_FLUSH, "\\new.txt", ""},
      {"read", [&] {
         char buf[8];
         DWORD cb = 0;
         SetFilePointer(hFile, 0, nullptr, FILE_BEGIN);
         ReadFile(hFile, buf, sizeof buf, &cb, nullptr);
       }, 0, "", ""},
      {"mapping that grows the file", [&] { hMap = CreateFileMappingW(hFile, nullptr, PAGE_READWRITE, 0, 10, nullptr); },
       DEVFILE_WRITE, "\\new.txt", ""},
      {"view for writing", [&] { pView = (char*)MapViewOfFile(hMap, FILE_MAP_WRITE, 0, 0, 0); }, 0, "", ""},
      {"view for reading", [&] { pRead = (const char*)MapViewOfFile(hMap, FILE_MAP_READ, 0, 0, 0); }, 0, "", ""},
      {"flush of a view", [&] { FlushViewOfFile(pView, 0); }, DEVFILE_FLUSH, "\\new.txt", ""},
      {"unmap of a view for reading", [&] { UnmapViewOfFile(pRead); }, 0, "", ""},
      {"unmap of a view for writing", [&] { UnmapViewOfFile(pView); }, DEVFILE_WRITE, "\\new.txt", ""},
      {"mapping of the same size", [&] {
         CloseHandle(hMap);
         hMap = CreateFileMappingW(hFile, nullptr, PAGE_READWRITE, 0, 10, nullptr);
         CloseHandle(hMap);
         CloseHandle(hFile);
       }, 0, "", ""},
      {"open for reading", [&] { CloseHandle(Create(u"\\NEW.TXT", OPEN_EXISTING, GENERIC_READ)); }, 0, "", ""},
      {"open for writing", [&] { CloseHandle(Create(u"\\new.txt", OPEN_EXISTING)); }, DEVFILE_CREATE, "\\new.txt", ""},
      {"open always", [&] { CloseHandle(Create(u"\\new.txt", OPEN_ALWAYS, GENERIC_READ)); }, DEVFILE_CREATE,
       "\\new.txt", ""},
      {"attributes and search", [&] {
         GetFileAttributesW(u"\\new.txt");
         WIN32_FIND_DATAW fd;
         hFind = FindFirstFileW(u"\\*.txt", &fd);
         FindClose(hFind);
       }, 0, "", ""},
      {"copy", [&] { CopyFileW(u"\\new.txt", u"\\copy.txt", FALSE); }, DEVFILE_CREATE, "\\new.txt", "\\copy.txt"},
      {"rename", [&] { MoveFileW(u"\\copy.txt", u"\\moved.txt"); }, DEVFILE_RENAME, "\\copy.txt", "\\moved.txt"},
      {"delete", [&] { DeleteFileW(u"\\old.txt"); }, DEVFILE_DELETE, "\\old.txt", ""},
      {"delete of a missing file", [&] { DeleteFileW(u"\\old.txt"); }, DEVFILE_DELETE, "\\old.txt", ""},
      {"make a folder", [&] { CreateDirectoryW(u"\\Dir", nullptr); }, DEVFILE_CREATE, "\\Dir", ""},
      {"remove a folder", [&] { RemoveDirectoryW(u"\\Dir"); }, DEVFILE_DELETE, "\\Dir", ""},
  };
  DWORD dwPid = GetCurrentProcessId();
  for (const OpCase& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    DWORD nBefore = DeviceFileOpCount(0), nOwnBefore = DeviceFileOpCount(dwPid);
    c.fn();
    DWORD nAfter = DeviceFileOpCount(0);
    EXPECT_EQ(nAfter - nBefore, c.nKind ? 1u : 0u);
    EXPECT_EQ(DeviceFileOpCount(dwPid) - nOwnBefore, nAfter - nBefore);
    if (!c.nKind || nAfter != nBefore + 1) continue;
    DeviceFileOp op;
    ASSERT_TRUE(DeviceGetFileOp(nAfter, &op));
    EXPECT_EQ(op.dwSerial, nAfter);
    EXPECT_EQ(op.nKind, c.nKind);
    EXPECT_EQ(op.dwProcessId, dwPid);
    EXPECT_EQ(op.dwError, (DWORD)NO_ERROR);
    EXPECT_EQ(Narrow(op.szPath), c.pszPath);
    EXPECT_EQ(Narrow(op.szPath2), c.pszPath2);
  }
  // The calls themselves did their work: the view's bytes are in the file, and so on.
  EXPECT_EQ(ReadHost("new.txt"), std::string("abc") + std::string(7, '\0'));
  EXPECT_EQ(ReadHost("moved.txt"), ReadHost("new.txt"));
  EXPECT_EQ(ReadHost("old.txt"), "(none)");
  EXPECT_FALSE(DeviceGetFileOp(0, nullptr));
  EXPECT_FALSE(DeviceGetFileOp(DeviceFileOpCount(0) + 1, nullptr));
}

// ---- Failures -----------------------------------------------------------------------------------

// A failure armed for the second operation of one kind: the first and third go ahead, the second
// does nothing and reports the chosen error. Operations of other kinds do not count towards it.
struct FailCase {
  const char* pszWhat;
  int nKind;
  DWORD dwError;
  std::function<BOOL(int)> fnOp;  // the ith operation of the kind (0, 1, 2); TRUE on success
  const char* pszExpected;        // the files afterwards ("name=content|..." of the checked ones)
  std::vector<const char*> files;
};

TEST_F(FileFaultTest, AFailureRefusesTheNthOperationOfItsKindOnly) {
  const FailCase cases[] = {
      {"create", DEVFILE_CREATE, ERROR_DISK_FULL,
       [](int i) {
         const WCHAR* names[] = {u"\\c0", u"\\c1", u"\\c2"};
         HANDLE h = Create(names[i], CREATE_NEW);
         if (h == INVALID_HANDLE_VALUE) return FALSE;
         CloseHandle(h);
         return TRUE;
       },
       "c0=|c1=(none)|c2=", {"c0", "c1", "c2"}},
      {"write", DEVFILE_WRITE, ERROR_DISK_FULL,
       [](int i) {
         HANDLE h = Create(u"\\w", OPEN_ALWAYS);  // a create: another kind, not counted for the fault
         SetFilePointer(h, 0, nullptr, FILE_END);
         BOOL fOk = WriteText(h, i == 0 ? "a" : i == 1 ? "b" : "c");
         CloseHandle(h);
         return fOk;
       },
       "w=ac", {"w"}},
      {"flush of a view", DEVFILE_FLUSH, ERROR_ACCESS_DENIED,
       [](int i) {
         const WCHAR* names[] = {u"\\f0", u"\\f1", u"\\f2"};
         HANDLE h = Create(names[i], CREATE_ALWAYS);
         HANDLE m = CreateFileMappingW(h, nullptr, PAGE_READWRITE, 0, 2, nullptr);
         char* p = (char*)MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0);
         p[0] = 'x';
         p[1] = 'y';
         BOOL fOk = FlushViewOfFile(p, 0);
         // What the file holds between the flush and the unmap:
         char buf[4] = {};
         DWORD cb = 0;
         ReadFile(h, buf, 2, &cb, nullptr);
         UnmapViewOfFile(p);
         CloseHandle(m);
         CloseHandle(h);
         return fOk && std::string(buf, cb) == "xy";
       },
       // The refused flush wrote nothing; the unmap wrote the view back afterwards.
       "f0=xy|f1=xy|f2=xy", {"f0", "f1", "f2"}},
      {"rename", DEVFILE_RENAME, ERROR_ACCESS_DENIED,
       [](int i) {
         const WCHAR* from[] = {u"\\r0", u"\\r1", u"\\r2"};
         const WCHAR* to[] = {u"\\s0", u"\\s1", u"\\s2"};
         CloseHandle(Create(from[i], CREATE_ALWAYS));
         return MoveFileW(from[i], to[i]);
       },
       "r0=(none)|s0=|r1=|s1=(none)|r2=(none)|s2=", {"r0", "s0", "r1", "s1", "r2", "s2"}},
      {"delete", DEVFILE_DELETE, ERROR_ACCESS_DENIED,
       [](int i) {
         const WCHAR* names[] = {u"\\d0", u"\\d1", u"\\d2"};
         CloseHandle(Create(names[i], CREATE_ALWAYS));
         return DeleteFileW(names[i]);
       },
       "d0=(none)|d1=|d2=(none)", {"d0", "d1", "d2"}},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    // A fault for another process never fires here.
    ASSERT_TRUE(DeviceFailFileOp(GetCurrentProcessId() + 0x10000, c.nKind, 1, ERROR_GEN_FAILURE));
    ASSERT_TRUE(DeviceFailFileOp(GetCurrentProcessId(), c.nKind, 2, c.dwError));
    for (int i = 0; i < 3; ++i) {
      SetLastError(0);
      BOOL fOk = c.fnOp(i);
      EXPECT_EQ(fOk, i != 1) << "operation " << i;
      if (i == 1 && c.nKind != DEVFILE_FLUSH) {
        EXPECT_EQ(GetLastError(), c.dwError);
      }
    }
    std::string state;
    for (const char* f : c.files) state += (state.empty() ? "" : "|") + std::string(f) + "=" + ReadHost(f);
    EXPECT_EQ(state, c.pszExpected);
    // The fired fault is logged with its error.
    bool fLogged = false;
    for (DWORD n = DeviceFileOpCount(0); n > 0 && !fLogged; --n) {
      DeviceFileOp op;
      if (!DeviceGetFileOp(n, &op)) break;
      fLogged = op.dwError == c.dwError && op.nKind == c.nKind;
    }
    EXPECT_TRUE(fLogged);
    DeviceClearFileFaults();
  }
  EXPECT_FALSE(DeviceFailFileOp(0, DEVFILE_ANY, 0, ERROR_DISK_FULL));
  EXPECT_FALSE(DeviceFailFileOp(0, 0, 1, ERROR_DISK_FULL));
  EXPECT_FALSE(DeviceFailFileOp(0, DEVFILE_ANY, 1, NO_ERROR));
}

// ---- Power cuts ---------------------------------------------------------------------------------

// "journal.exe" writes a small journal, six operations:
//   1 create a.txt, 2 write "one", 3 rename a.txt to b.txt, 4 create c.txt, 5 write "two",
//   6 flush; then it frees its working memory and waits. "idle.exe" shows a window and runs its
//   message loop. What a program a power cut ends holds (open files, memory) is never released
//   by it; the sanitizer build checks that the device releases it or keeps it as lost memory.
int JournalMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  HLOCAL hWork = LocalAlloc(LMEM_FIXED, 4096);
  HANDLE h = Create(u"\\a.txt", CREATE_ALWAYS);
  WriteText(h, "one");
  CloseHandle(h);
  MoveFileW(u"\\a.txt", u"\\b.txt");
  h = Create(u"\\c.txt", CREATE_ALWAYS);
  WriteText(h, "two");
  FlushFileBuffers(h);
  CloseHandle(h);
  LocalFree(hWork);
  Sleep(INFINITE);
  return 0;
}

int IdleMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_DESTROY) {
      // What a program writes while it is ended by the power cut does not reach the disk.
      HANDLE hFile = Create(u"\\goodbye.txt", CREATE_ALWAYS);
      if (hFile != INVALID_HANDLE_VALUE) CloseHandle(hFile);
      PostQuitMessage(0);
    }
    return DefWindowProcW(h, m, wp, lp);
  };
  wc.hInstance = hInstance;
  wc.lpszClassName = u"IdleWnd";
  RegisterClassW(&wc);
  CreateWindowExW(0, u"IdleWnd", u"Idle", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, hInstance, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

const DeviceProgram kPowerPrograms[] = {
    {u"\\Windows\\journal.exe", JournalMain},
    {u"\\Windows\\idle.exe", IdleMain},
};

class PowerCutTest : public FileFaultTest {
 protected:
  const DeviceProgram* Programs(int* pn) override {
    *pn = 2;
    return kPowerPrograms;
  }
};

struct PowerCase {
  DWORD nCutAt;           // the journal's operation the power is cut at
  const char* pszOnDisk;  // a.txt, b.txt, c.txt afterwards
};

TEST_F(PowerCutTest, TheCutOperationAndEverythingAfterItNeverReachTheDisk) {
  static const PowerCase cases[] = {
      {1, "(none)|(none)|(none)"},  // a.txt never made
      {2, "|(none)|(none)"},        // made, "one" never written
      {3, "one|(none)|(none)"},     // not renamed
      {4, "(none)|one|(none)"},     // c.txt never made
      {5, "(none)|one|"},           // "two" never written
      {6, "(none)|one|two"},        // the flush itself changes nothing here
  };
  for (const PowerCase& c : cases) {
    SCOPED_TRACE("cut at " + std::to_string(c.nCutAt));
    for (const char* f : {"a.txt", "b.txt", "c.txt", "goodbye.txt", "late.txt"}) std::filesystem::remove(HostPath(f));
    // The registry as the last clean shutdown saved it.
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Power", 0, nullptr, 0, 0, nullptr, &hKey, nullptr), ERROR_SUCCESS);
    DWORD dwValue = 1;
    RegSetValueExW(hKey, u"Saved", 0, REG_DWORD, (const BYTE*)&dwValue, sizeof dwValue);
    RegCloseKey(hKey);
    ASSERT_NO_FATAL_FAILURE(Reboot(kPowerPrograms, 2));

    HANDLE hIdle = DeviceRunProgram(u"\\Windows\\idle.exe", nullptr, nullptr);
    ASSERT_NE(hIdle, nullptr);
    DeviceSettle(1000);
    ASSERT_NE(FindWindowW(u"IdleWnd", nullptr), nullptr);
    // A registry change after the last shutdown: lost with the power.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Power", 0, nullptr, 0, 0, nullptr, &hKey, nullptr), ERROR_SUCCESS);
    dwValue = 2;
    RegSetValueExW(hKey, u"Saved", 0, REG_DWORD, (const BYTE*)&dwValue, sizeof dwValue);
    RegCloseKey(hKey);

    // The journal starts suspended, so that the cut counts its operations only.
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(u"\\Windows\\journal.exe", nullptr, nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                               nullptr, nullptr, nullptr, &pi));
    ASSERT_TRUE(DeviceCutPowerAtFileOp(pi.dwProcessId, DEVFILE_ANY, c.nCutAt));
    EXPECT_FALSE(DevicePowerIsOff());
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);

    // Every program stops: the journal inside the cut operation, the idle program at its wait.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(hIdle, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(DevicePowerIsOff());
    DWORD dwCode = 0;
    GetExitCodeProcess(pi.hProcess, &dwCode);
    EXPECT_EQ(dwCode, (DWORD)ERROR_NOT_READY);
    GetExitCodeProcess(hIdle, &dwCode);
    EXPECT_EQ(dwCode, (DWORD)ERROR_NOT_READY);
    CloseHandle(pi.hProcess);
    CloseHandle(hIdle);
    EXPECT_EQ(DeviceFileOpCount(pi.dwProcessId), c.nCutAt);
    DeviceFileOp op;
    ASSERT_TRUE(DeviceGetFileOp(DeviceFileOpCount(0), &op));
    EXPECT_EQ(op.dwError, (DWORD)ERROR_NOT_READY);
    // The test's own thread runs on, but nothing it does reaches the disk either.
    SetLastError(0);
    EXPECT_EQ(Create(u"\\late.txt", CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_READY);
    EXPECT_FALSE(DeleteFileW(u"\\registry.txt"));

    // Booted again from what is on disk.
    ASSERT_NO_FATAL_FAILURE(Reboot(kPowerPrograms, 2));
    EXPECT_FALSE(DevicePowerIsOff());
    EXPECT_EQ(DeviceFileOpCount(0), 0u);
    EXPECT_EQ(ReadHost("a.txt") + "|" + ReadHost("b.txt") + "|" + ReadHost("c.txt"), c.pszOnDisk);
    EXPECT_EQ(ReadHost("late.txt"), "(none)");
    EXPECT_EQ(ReadHost("goodbye.txt"), "(none)");
    DWORD cb = sizeof dwValue;
    dwValue = 0;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Power", 0, 0, &hKey), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(hKey, u"Saved", nullptr, nullptr, (BYTE*)&dwValue, &cb), ERROR_SUCCESS);
    RegCloseKey(hKey);
    EXPECT_EQ(dwValue, 1u);
    // The power is on again: files can be written.
    HANDLE h = Create(u"\\late.txt", CREATE_ALWAYS);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
  }
}

// A cut at a view's write-back leaves the file as the mapping found it; a cut made from the
// test's own thread stops the programs all the same.
TEST_F(PowerCutTest, BytesLeftInAViewAreLostWithThePower) {
  MakeHost("view.txt", "before");
  HANDLE h = Create(u"\\view.txt", OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  HANDLE m = CreateFileMappingW(h, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  ASSERT_NE(m, nullptr);
  char* p = (char*)MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0);
  ASSERT_NE(p, nullptr);
  memcpy(p, "after!", 6);
  EXPECT_EQ(ReadHost("view.txt"), "before");
  HANDLE hIdle = DeviceRunProgram(u"\\Windows\\idle.exe", nullptr, nullptr);
  ASSERT_NE(hIdle, nullptr);
  DeviceSettle(1000);
  DeviceCutPower();
  EXPECT_TRUE(DevicePowerIsOff());
  EXPECT_EQ(WaitForSingleObject(hIdle, 5000), WAIT_OBJECT_0);
  CloseHandle(hIdle);
  SetLastError(0);
  EXPECT_FALSE(UnmapViewOfFile(p));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_READY);
  EXPECT_FALSE(UnmapViewOfFile(p));  // the view is gone all the same
  CloseHandle(m);
  CloseHandle(h);
  EXPECT_EQ(ReadHost("view.txt"), "before");
  EXPECT_FALSE(DeviceCutPowerAtFileOp(0, DEVFILE_ANY, 0));
  EXPECT_FALSE(DeviceCutPowerAtFileOp(0, 0, 1));
}

}  // namespace
