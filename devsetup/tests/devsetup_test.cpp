// Tests of the device setup library on the emulated device. The test plays the Application
// Manager: it puts the package's installation folder onto the device, calls the library's entry
// point as the loader would, calls the hooks with chosen arguments, answers the dialogs the user
// sees, and checks the message boxes, the locale file, the InstDir value and the unloading pause.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "device.h"
#include "devsetup.h"

namespace fs = std::filesystem;

namespace {

const char16_t kInstallDir[] = u"\\Program Files\\Ostrel";
const char16_t kSuccessText[] =
    u"successfully installed. Please restart your device by \"Reset\" button.";

class DevSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char szTemplate[] = "/tmp/ostrel-devsetup-XXXXXX";
    ASSERT_NE(mkdtemp(szTemplate), nullptr);
    m_root = szTemplate;
    ASSERT_TRUE(DeviceBoot(m_root.c_str(), nullptr, 0, 0.01)) << DeviceLastError();
    // The package as the Application Manager leaves it: the installation folder and its locale
    // file; the registry keys that the package's own entries create.
    fs::create_directories(m_root / "Program Files" / "Ostrel");
    WriteHostFile(m_root / "Program Files" / "Ostrel" / "ostrl.lcl", "locale data");
    MakeKeys(true);
    m_hModule = DeviceResourceModule(u"OstrelSetup.dll");
    ASSERT_NE(m_hModule, nullptr);
    ASSERT_TRUE(DllMain(reinterpret_cast<HINSTANCE>(m_hModule), DLL_PROCESS_ATTACH, nullptr));
    DeviceClearUiRecords();
  }
  void TearDown() override {
    DeviceShutdown();
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }

  static void WriteHostFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // The host file's content, or "(missing)".
  static std::string ReadHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(missing)";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path LocaleSource() const { return m_root / "Program Files" / "Ostrel" / "ostrl.lcl"; }
  fs::path LocaleDir() const { return m_root / "Program Files" / "Dovetyn" / "Locals"; }

  // HKCU\Software\Brenvik2 always; its subkey Ostrel when fProduct.
  static void MakeKeys(bool fProduct) {
    HKEY hKey;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Brenvik2", 0, nullptr, 0, 0, nullptr,
                              &hKey, nullptr), ERROR_SUCCESS);
    RegCloseKey(hKey);
    if (!fProduct) return;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Brenvik2\\Ostrel", 0, nullptr, 0, 0,
                              nullptr, &hKey, nullptr), ERROR_SUCCESS);
    RegCloseKey(hKey);
  }

  // The InstDir value's bytes, or empty when there is none; *pdwType gets its type.
  static std::u16string ReadInstDir(DWORD* pdwType, DWORD* pcb) {
    HKEY hKey;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Brenvik2\\Ostrel", 0, 0, &hKey) != ERROR_SUCCESS)
      return u"";
    WCHAR sz[300] = {};
    DWORD cb = sizeof sz;
    LONG lErr = RegQueryValueExW(hKey, u"InstDir", nullptr, pdwType, reinterpret_cast<BYTE*>(sz), &cb);
    RegCloseKey(hKey);
    if (lErr != ERROR_SUCCESS) return u"";
    *pcb = cb;
    return std::u16string(sz, cb / sizeof(WCHAR));
  }

  // The message box texts shown since the last clear; each must have the setup caption and style.
  static std::vector<std::u16string> BoxTexts() {
    std::vector<std::u16string> texts;
    for (const DeviceMessageBoxRecord& r : DeviceMessageBoxes()) {
      EXPECT_EQ(r.caption, u"Ostrel Setup");
      EXPECT_EQ(r.uType, static_cast<UINT>(MB_SETFOREGROUND));
      texts.push_back(r.text);
    }
    return texts;
  }

  fs::path m_root;             // the device root on the host
  HMODULE m_hModule = nullptr; // the library's module (its registered resources)
};

// ---- Install_Init --------------------------------------------------------------------------

struct InitCase {
  BOOL fFirstCall, fPreviouslyInstalled;
  int nResult;
  const char16_t* pszMessage;   // nullptr: no message
};

TEST_F(DevSetupTest, InstallInitAnswersAndMessages) {
  static const InitCase kCases[] = {
      {1, 0, 0, nullptr},
      {1, 1, 0,
       u"Ostrel  is detected on your device. To update the current installation make sure Ostrel "
       u"is closed."},
      {0, 0, 1, u"Not enough space to install Ostrel."},
      {0, 1, 1, u"Not enough space to install Ostrel."},
  };
  for (const InitCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "first " << c.fFirstCall << " installed " << c.fPreviouslyInstalled);
    DeviceClearUiRecords();
    if (c.pszMessage != nullptr) DeviceQueueMessageBoxAnswer(IDOK);  // the user answers the message
    EXPECT_EQ(Install_Init(nullptr, c.fFirstCall, c.fPreviouslyInstalled, kInstallDir), c.nResult);
    std::vector<std::u16string> texts = BoxTexts();
    if (c.pszMessage == nullptr) {
      EXPECT_TRUE(texts.empty());
    } else {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0], c.pszMessage);
    }
  }
}

// ---- Install_Exit --------------------------------------------------------------------------

struct ExitCall {
  WORD aCounts[5];   // failed folders, files, registry keys, registry values, shortcuts
  int nResult;
};

DWORD WINAPI ExitThreadProc(LPVOID pv) {
  ExitCall* p = static_cast<ExitCall*>(pv);
  p->nResult = Install_Exit(nullptr, kInstallDir, p->aCounts[0], p->aCounts[1], p->aCounts[2],
                            p->aCounts[3], p->aCounts[4]);
  return 0;
}

// What the user saw of the success dialog.
struct SuccessSeen {
  bool fShown = false;
  std::u16string caption, product;   // the dialog's caption, control 1003
  bool fFixedText = false;           // the fixed text was among its children
};

// The visible top-level dialog with the setup caption and the product's name (control 1003), or
// NULL. (A message box of the setup has the same caption.)
HWND FindSuccessDialog() {
  HWND ahwnd[256];
  int c = DeviceListWindows(ahwnd, 256);
  for (int i = 0; i < c && i < 256; i++) {
    DeviceWindowInfo wi;
    if (DeviceGetWindowInfo(ahwnd[i], &wi) && wi.nDepth == 0 && (wi.dwStyle & WS_VISIBLE) &&
        std::u16string(wi.szClass) == u"#32770" && std::u16string(wi.szText) == u"Ostrel Setup" &&
        GetDlgItem(ahwnd[i], 1003) != nullptr)
      return ahwnd[i];
  }
  return nullptr;
}

// Runs Install_Exit on an emulated thread, as the Application Manager's; when the success dialog
// shows, reads it and taps its OK button; a message box shown instead is answered OK. Bounded by
// 20 s of real time.
int RunInstallExit(std::initializer_list<WORD> counts, SuccessSeen* pSeen) {
  ExitCall call = {{0, 0, 0, 0, 0}, -1};
  std::copy(counts.begin(), counts.end(), call.aCounts);
  HANDLE hThread = CreateThread(nullptr, 0, ExitThreadProc, &call, 0, nullptr);
  EXPECT_NE(hThread, nullptr);
  if (hThread == nullptr) return -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (WaitForSingleObject(hThread, 0) != WAIT_OBJECT_0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "Install_Exit did not return";
      break;
    }
    HWND hBox = DeviceFindMessageBox(nullptr);
    if (hBox != nullptr && IsWindowVisible(hBox)) {
      DeviceSettle(1000);
      EXPECT_TRUE(DeviceAnswerMessageBox(hBox, u"OK"));
      continue;
    }
    HWND hDlg = FindSuccessDialog();
    if (hDlg == nullptr) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    DeviceSettle(1000);
    pSeen->fShown = true;
    DeviceWindowInfo wi;
    if (DeviceGetWindowInfo(hDlg, &wi)) pSeen->caption = wi.szText;
    if (DeviceGetWindowInfo(GetDlgItem(hDlg, 1003), &wi)) pSeen->product = wi.szText;
    HWND ahwnd[64];
    int c = DeviceListWindows(ahwnd, 64);
    for (int i = 0; i < c && i < 64; i++) {
      if (DeviceGetWindowInfo(ahwnd[i], &wi) && wi.hwndParent == hDlg &&
          std::u16string(wi.szText) == kSuccessText)
        pSeen->fFixedText = true;
    }
    EXPECT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDOK)));
    DeviceSettle(1000);
  }
  CloseHandle(hThread);
  return call.nResult;
}

const char16_t kFailedData[] = u"Some installation data were not copied!\nPlease reinstall Ostrel.";

TEST_F(DevSetupTest, FailedFilesKeysOrValuesUndoTheInstallation) {
  fs::create_directories(LocaleDir());
  WriteHostFile(LocaleDir() / "other.lcl", "other");
  static const std::initializer_list<WORD> kCounts[] = {
      {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {5, 2, 3, 4, 6}};
  for (const auto& counts : kCounts) {
    DeviceClearUiRecords();
    SuccessSeen seen;
    EXPECT_EQ(RunInstallExit(counts, &seen), 1);
    EXPECT_FALSE(seen.fShown);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{kFailedData});
  }
  // Nothing was finished: the locale file stays, InstDir is not written.
  EXPECT_EQ(ReadHostFile(LocaleSource()), "locale data");
  EXPECT_EQ(ReadHostFile(LocaleDir() / "ostrl.lcl"), "(missing)");
  DWORD dwType = 0, cb = 0;
  EXPECT_EQ(ReadInstDir(&dwType, &cb), u"");
}

TEST_F(DevSetupTest, FailedFoldersAndShortcutsAreNotCountedAndTheInstallationEnds) {
  fs::create_directories(LocaleDir());
  WriteHostFile(LocaleDir() / "other.lcl", "other");
  SuccessSeen seen;
  EXPECT_EQ(RunInstallExit({3, 0, 0, 0, 2}, &seen), 0);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_TRUE(seen.fShown);
  EXPECT_EQ(seen.caption, u"Ostrel Setup");
  EXPECT_EQ(seen.product, u"Ostrel Setup");
  EXPECT_TRUE(seen.fFixedText);
  // The locale file moved into the locale folder.
  EXPECT_EQ(ReadHostFile(LocaleDir() / "ostrl.lcl"), "locale data");
  EXPECT_EQ(ReadHostFile(LocaleSource()), "(missing)");
  // InstDir: REG_SZ, the folder with its terminating NUL.
  DWORD dwType = 0, cb = 0;
  std::u16string value = ReadInstDir(&dwType, &cb);
  EXPECT_EQ(dwType, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(cb, 2 * (std::char_traits<char16_t>::length(kInstallDir) + 1));
  EXPECT_EQ(value, std::u16string(kInstallDir) + u'\0');
}

// The locale folder as found: missing, empty, or with a folder as its first entry.
enum LocaleFolder { kNoFolder, kEmptyFolder, kFolderFirst };

TEST_F(DevSetupTest, LocaleFileOnlyDeletedWhenTheLocaleFolderTakesNoFiles) {
  for (LocaleFolder lf : {kNoFolder, kEmptyFolder, kFolderFirst}) {
    SCOPED_TRACE(testing::Message() << "locale folder case " << lf);
    std::error_code ec;
    fs::remove_all(m_root / "Program Files" / "Dovetyn", ec);
    if (lf != kNoFolder) fs::create_directories(LocaleDir());
    if (lf == kFolderFirst) fs::create_directories(LocaleDir() / "sub");
    WriteHostFile(LocaleSource(), "locale data");
    SuccessSeen seen;
    EXPECT_EQ(RunInstallExit({0, 0, 0, 0, 0}, &seen), 0);
    EXPECT_TRUE(seen.fShown);
    EXPECT_EQ(ReadHostFile(LocaleSource()), "(missing)");
    EXPECT_EQ(ReadHostFile(LocaleDir() / "ostrl.lcl"), "(missing)");
  }
}

TEST_F(DevSetupTest, MissingProductKeyUndoesTheInstallationAfterTheLocaleMove) {
  ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Brenvik2\\Ostrel"), ERROR_SUCCESS);
  fs::create_directories(LocaleDir());
  WriteHostFile(LocaleDir() / "other.lcl", "other");
  SuccessSeen seen;
  EXPECT_EQ(RunInstallExit({0, 0, 0, 0, 0}, &seen), 1);
  EXPECT_FALSE(seen.fShown);
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{
                            u"Can not save installation directory. Ostrel setup will be terminated."});
  EXPECT_EQ(ReadHostFile(LocaleDir() / "ostrl.lcl"), "locale data");
  // The subkey is not created.
  HKEY hKey;
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Brenvik2\\Ostrel", 0, 0, &hKey), ERROR_SUCCESS);
}

// ---- Uninstall and unloading ---------------------------------------------------------------

TEST_F(DevSetupTest, UninstallHooksContinueWithoutEffect) {
  EXPECT_EQ(Uninstall_Init(nullptr, kInstallDir), 0);
  EXPECT_EQ(Uninstall_Exit(nullptr), 0);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(ReadHostFile(LocaleSource()), "locale data");
  DWORD dwType = 0, cb = 0;
  EXPECT_EQ(ReadInstDir(&dwType, &cb), u"");
}

TEST_F(DevSetupTest, UnloadingTakesAtLeastOneSecondOfDeviceTime) {
  DWORD dwStart = GetTickCount();
  EXPECT_TRUE(DllMain(reinterpret_cast<HINSTANCE>(m_hModule), DLL_PROCESS_DETACH, nullptr));
  EXPECT_GE(GetTickCount() - dwStart, 1000u);
}

}  // namespace
