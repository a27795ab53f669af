// The world's boot: a fresh device with every registered sample program, the agent with the
// shipped database, the programs' seeds and the desktop shell.
#include "world.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "agent.h"
#include "agent_install.h"
#include "agent_user.h"
#include "device_ui.h"
#include "screen_text.h"

namespace {

std::vector<WorldApp>& Apps() {
  static std::vector<WorldApp> s_apps;
  return s_apps;
}

bool g_fBooted = false;

// Copies a host file into the device as the given device path; false on failure.
bool CopyIntoDevice(const std::filesystem::path& host, const std::basic_string<WCHAR>& devicePath) {
  std::ifstream in(host, std::ios::binary);
  if (!in) return false;
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  HANDLE h = CreateFileW(devicePath.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD cb = 0;
  BOOL fOk = bytes.empty() || WriteFile(h, bytes.data(), (DWORD)bytes.size(), &cb, NULL);
  CloseHandle(h);
  return fOk && cb == bytes.size();
}

// Copies every database file of the build into the agent's folder.
bool InstallDatabase(std::string* pError) {
  std::error_code ec;
  int cFiles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(WorldDataDir(), ec)) {
    std::string name = entry.path().filename().string();
    std::basic_string<WCHAR> device = std::basic_string<WCHAR>(AGENT_FOLDER) + TEXT("\\") + Widen(name);
    if (!CopyIntoDevice(entry.path(), device)) {
      *pError = "cannot copy the database file " + name + " into the device";
      return false;
    }
    ++cFiles;
  }
  if (ec || cFiles == 0) {
    *pError = std::string("no database files in ") + WorldDataDir();
    return false;
  }
  return true;
}

bool PrepareFolder(const char* pszHostDir, std::string* pError) {
  std::error_code ec;
  std::filesystem::create_directories(pszHostDir, ec);
  for (const auto& entry : std::filesystem::directory_iterator(pszHostDir, ec)) std::filesystem::remove_all(entry.path(), ec);
  if (ec) {
    *pError = std::string("cannot prepare the device folder ") + pszHostDir + ": " + ec.message();
    return false;
  }
  return true;
}

bool BootFails(std::string* pError, const std::string& why) {
  *pError = why;
  WorldShutdown();
  return false;
}

}  // namespace

bool WorldRegisterApp(const WorldApp& app) {
  Apps().push_back(app);
  return true;
}

const char* WorldDataDir(void) { return OSTREL_DATA_DIR; }

// Boots the device on the folder with every registered program in its table and the agent
// installed; the registered programs, in boot order, in *pApps.
static BOOL BootDevice(const char* pszHostDir, double dTimeScale, std::vector<WorldApp>* pApps, std::string* pError) {
  std::vector<WorldApp>& apps = *pApps;
  apps = Apps();
  std::stable_sort(apps.begin(), apps.end(), [](const WorldApp& a, const WorldApp& b) { return a.nBootOrder < b.nBootOrder; });
  std::vector<DeviceProgram> table;
  for (const WorldApp& app : apps) table.push_back({app.pszPath, app.pfnMain});
  if (!DeviceBoot(pszHostDir, table.data(), (int)table.size(), dTimeScale)) {
    *pError = std::string("the device did not boot: ") + DeviceLastError();
    return FALSE;
  }
  g_fBooted = true;
  if (!AgentInstall()) return BootFails(pError, "the agent could not be installed");
  return TRUE;
}

// Starts the boot programs (the desktop shell) and waits for the taskbar.
static BOOL StartBootPrograms(const std::vector<WorldApp>& apps, std::string* pError) {
  bool fShell = false;
  for (const WorldApp& app : apps) {
    if (!app.fBootStart) continue;
    HANDLE h = DeviceRunProgram(app.pszPath, NULL, NULL);
    if (!h) {
      std::basic_string<WCHAR> path = app.pszPath;
      return BootFails(pError, "cannot start " + std::string(path.begin(), path.end()));
    }
    CloseHandle(h);
    fShell = true;
  }
  if (fShell && !WorldWaitFor([] { return WorldFindWindow(TEXT("HHTaskBar")) != NULL; }))
    return BootFails(pError, "the shell's taskbar did not come");
  DeviceSettle(2000);
  DeviceClearUiRecords();
  return TRUE;
}

BOOL WorldBoot(const char* pszHostDir, double dTimeScale, std::string* pError) {
  std::string ignored;
  if (!pError) pError = &ignored;
  if (g_fBooted) WorldShutdown();
  if (!PrepareFolder(pszHostDir, pError)) return FALSE;
  std::vector<WorldApp> apps;
  if (!BootDevice(pszHostDir, dTimeScale, &apps, pError)) return FALSE;
  if (!InstallDatabase(pError)) return BootFails(pError, *pError);
  for (const WorldApp& app : apps) {
    if (app.pfnSeed && !app.pfnSeed()) {
      std::basic_string<WCHAR> path = app.pszPath;
      return BootFails(pError, "the seed of " + std::string(path.begin(), path.end()) + " failed");
    }
  }
  return StartBootPrograms(apps, pError);
}

BOOL WorldBootFromDisk(const char* pszHostDir, double dTimeScale, std::string* pError) {
  std::string ignored;
  if (!pError) pError = &ignored;
  if (g_fBooted) WorldShutdown();
  std::vector<WorldApp> apps;
  if (!BootDevice(pszHostDir, dTimeScale, &apps, pError)) return FALSE;
  return StartBootPrograms(apps, pError);
}

void WorldShutdown(void) {
  if (!g_fBooted) return;
  g_fBooted = false;
  DeviceShutdown();
  AgentUserForget();
}

bool WorldWaitFor(const std::function<bool()>& fnDone, DWORD dwMaxRealMs, DWORD dwPollMs) {
  // Bounded by the host's clock: on a virtual device clock a pause may take no real time at all.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMaxRealMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (fnDone()) return true;
    DeviceSettle(dwPollMs < 50 ? 50 : 100);
    if (fnDone()) return true;
    Sleep(dwPollMs);
  }
  return fnDone();
}

HWND WorldFindWindow(LPCWSTR pszClass, LPCWSTR pszTitle) {
  for (HWND w = GetWindow(NULL, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (!IsWindowVisible(w)) continue;
    WCHAR sz[256];
    GetClassNameW(w, sz, 256);
    if (_wcsicmp(sz, pszClass) != 0) continue;
    if (pszTitle && WindowTextWide(w) != pszTitle) continue;
    return w;
  }
  return NULL;
}

HWND WorldStartProgram(LPCWSTR pszPath, LPCWSTR pszArgs, LPCWSTR pszClass) {
  HANDLE h = DeviceRunProgram(pszPath, pszArgs, NULL);
  if (!h) return NULL;
  CloseHandle(h);
  HWND hwnd = NULL;
  WorldWaitFor([&] {
    hwnd = WorldFindWindow(pszClass);
    return hwnd && GetForegroundWindow() == hwnd;
  });
  return hwnd && GetForegroundWindow() == hwnd ? hwnd : NULL;
}

// The visible top-level windows of a process, other than hwndExcept and the windows it owns.
static int CountOtherWindows(DWORD dwProcessId, HWND hwndExcept) {
  int n = 0;
  for (HWND w = GetWindow(NULL, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    DWORD dw = 0;
    GetWindowThreadProcessId(w, &dw);
    if (dw != dwProcessId || !IsWindowVisible(w) || w == hwndExcept) continue;
    HWND hwndOwner = GetWindow(w, GW_OWNER);
    if (hwndExcept && hwndOwner == hwndExcept) continue;
    ++n;
  }
  return n;
}

BOOL WorldCloseWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return TRUE;
  DWORD dwProcessId = 0;
  GetWindowThreadProcessId(hwnd, &dwProcessId);
  bool fLast = CountOtherWindows(dwProcessId, hwnd) == 0;
  PostMessageW(hwnd, WM_CLOSE, 0, 0);
  if (!WorldWaitFor([&] { return !IsWindow(hwnd); })) return FALSE;
  // The program ends with its last window: then wait until nothing of it is left on screen.
  if (!fLast) return TRUE;
  return WorldWaitFor([&] { return CountOtherWindows(dwProcessId, NULL) == 0; }) ? TRUE : FALSE;
}
