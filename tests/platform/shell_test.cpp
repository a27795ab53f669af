// Tests of ShellExecuteEx: a program started directly, a document opened with the program that
// the registry associates with its extension, and the failures; the record layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

#include "device_fixture.h"

namespace {

std::mutex g_lock;                  // guards g_cmdLines
std::vector<std::u16string> g_cmdLines;   // command lines the test program was started with

int WINAPI WordMain(HINSTANCE, HINSTANCE, LPWSTR lpCmdLine, int) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_cmdLines.push_back(lpCmdLine ? std::u16string(lpCmdLine) : u"");
  return 7;
}

class ShellTest : public DeviceTest {
 protected:
  const DeviceProgram* Programs(int* pc) override {
    static const DeviceProgram kPrograms[] = {{u"\\Windows\\pword.exe", WordMain}};
    *pc = 1;
    return kPrograms;
  }
  void SetUp() override {
    DeviceTest::SetUp();
    std::lock_guard<std::mutex> lock(g_lock);
    g_cmdLines.clear();
  }
  static void SetDefault(LPCWSTR pszKey, LPCWSTR pszValue) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, pszKey, 0, nullptr, 0, 0, nullptr, &h, nullptr), ERROR_SUCCESS);
    RegSetValueExW(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszValue),
                   static_cast<DWORD>((std::u16string(pszValue).size() + 1) * sizeof(WCHAR)));
    RegCloseKey(h);
  }
  static SHELLEXECUTEINFOW Info(LPCWSTR pszFile, LPCWSTR pszVerb = u"open") {
    SHELLEXECUTEINFOW sei;
    std::memset(&sei, 0, sizeof sei);
    sei.cbSize = sizeof sei;
    sei.fMask = SEE_MASK_NOCLOSEPROCESS;
    sei.lpVerb = pszVerb;
    sei.lpFile = pszFile;
    sei.nShow = SW_SHOW;
    return sei;
  }
  // Runs it and waits for the program; the command line it got ("" when none ran).
  static std::u16string RunAndWait(SHELLEXECUTEINFOW* sei) {
    if (!ShellExecuteEx(sei)) return u"(failed)";
    EXPECT_GT(reinterpret_cast<INT_PTR>(sei->hInstApp), 32);
    EXPECT_NE(sei->hProcess, nullptr);
    EXPECT_EQ(WaitForSingleObject(sei->hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(sei->hProcess, &code);
    EXPECT_EQ(code, 7u);
    CloseHandle(sei->hProcess);
    std::lock_guard<std::mutex> lock(g_lock);
    return g_cmdLines.empty() ? u"" : g_cmdLines.back();
  }
};

TEST_F(ShellTest, DocumentOpensWithItsRegisteredProgram) {
  SetDefault(u".pwd", u"pwordfile");
  SetDefault(u"pwordfile\\Shell\\Open\\Command", u"\\Windows\\pword.exe %1");
  SHELLEXECUTEINFOW sei = Info(u"\\My Documents\\letter.pwd");
  EXPECT_EQ(RunAndWait(&sei), u"\\My Documents\\letter.pwd");
  // A command without %1 gets the document appended; the verb may be left out.
  SetDefault(u"pwordfile\\Shell\\Open\\Command", u"\"\\Windows\\pword.exe\" -open");
  SHELLEXECUTEINFOW sei2 = Info(u"\\a.PWD", nullptr);
  EXPECT_EQ(RunAndWait(&sei2), u"-open \\a.PWD");
}

TEST_F(ShellTest, ProgramStartsDirectlyWithItsParameters) {
  SHELLEXECUTEINFOW sei = Info(u"\\Windows\\pword.exe");
  sei.lpParameters = u"x y";
  EXPECT_EQ(RunAndWait(&sei), u"x y");
}

TEST_F(ShellTest, FailuresAreReported) {
  SHELLEXECUTEINFOW sei = Info(u"\\nothing.zzz");  // no association
  EXPECT_FALSE(ShellExecuteEx(&sei));
  EXPECT_EQ(reinterpret_cast<INT_PTR>(sei.hInstApp), SE_ERR_NOASSOC);
  EXPECT_EQ(sei.hProcess, nullptr);
  SHELLEXECUTEINFOW print = Info(u"\\Windows\\pword.exe", u"print");
  EXPECT_FALSE(ShellExecuteEx(&print));
  SHELLEXECUTEINFOW missing = Info(u"\\Windows\\missing.exe");
  EXPECT_FALSE(ShellExecuteEx(&missing));
  EXPECT_EQ(reinterpret_cast<INT_PTR>(missing.hInstApp), SE_ERR_FNF);
  SHELLEXECUTEINFOW bad = Info(u"\\Windows\\pword.exe");
  bad.cbSize = 8;
  EXPECT_FALSE(ShellExecuteEx(&bad));
  std::lock_guard<std::mutex> lock(g_lock);
  EXPECT_TRUE(g_cmdLines.empty());
}

TEST(ShellRecords, FieldOrder) {
  EXPECT_EQ(offsetof(SHELLEXECUTEINFOW, cbSize), 0u);
  EXPECT_LT(offsetof(SHELLEXECUTEINFOW, fMask), offsetof(SHELLEXECUTEINFOW, hwnd));
  EXPECT_LT(offsetof(SHELLEXECUTEINFOW, lpVerb), offsetof(SHELLEXECUTEINFOW, lpFile));
  EXPECT_LT(offsetof(SHELLEXECUTEINFOW, lpDirectory), offsetof(SHELLEXECUTEINFOW, nShow));
  EXPECT_LT(offsetof(SHELLEXECUTEINFOW, hInstApp), offsetof(SHELLEXECUTEINFOW, hProcess));
  EXPECT_EQ(offsetof(OSVERSIONINFOW, dwOSVersionInfoSize), 0u);
  EXPECT_LT(offsetof(OSVERSIONINFOW, dwBuildNumber), offsetof(OSVERSIONINFOW, dwPlatformId));
  EXPECT_EQ(sizeof(OSVERSIONINFOW), 276u);  // the size the device code passes
}

}  // namespace
