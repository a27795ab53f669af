// Booting the device on Windows: the host folder becomes the root of a drive that is made the
// current drive (so "\Windows\notes.exe" resolves inside it), the device's registry is a key of
// its own emptied at boot, the program table is copied and the tray starts. Also the files and
// registry calls whose Windows CE behaviour desktop Windows lacks.
#include "internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Activations of the device threads' top-level windows so far (see ActivateHook).
volatile LONG g_nActivations = 0;

const WCHAR kRegistryKey[] = L"Software\\Ostrel Device";
const WCHAR kMarker[] = L"ostrel-device-root.marker";
const WCHAR kProbeClass[] = L"OstrelDeviceProbe";

LRESULT CALLBACK ProbeWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case DEV_WM_PROBE:  // asked from another thread: is anything waiting in this thread's queue?
      return HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_INPUT | QS_PAINT | QS_SENDMESSAGE)) != 0;
    case DEV_WM_DESTROY:
      return DestroyWindow((HWND)wParam);
    case DEV_WM_FOREGROUND:
      // Only the latest activation of the device counts: one that came later (in another thread)
      // has the front, and this thread's window stays its active window behind it.
      if ((LONG)lParam == g_nActivations && GetActiveWindow() == (HWND)wParam && IsWindowVisible((HWND)wParam))
        SetForegroundWindow((HWND)wParam);
      return 0;
  }
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

// Windows CE brings a top-level window that a program activates to the front, whichever thread
// is in front; desktop Windows keeps the foreground with the thread the user works in. Every
// activation of a device thread's top-level window is followed by bringing it to the front.
LRESULT CALLBACK ActivateHook(int nCode, WPARAM wParam, LPARAM lParam) {
  if (nCode == HCBT_ACTIVATE) {
    HWND hwnd = (HWND)wParam;
    HWND hProbe = NULL;
    {
      DevLock lk;
      auto it = Dev().threads.find(GetCurrentThreadId());
      if (it != Dev().threads.end()) hProbe = it->second.hProbe;
    }
    if (hProbe && !(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) {
      LONG n = InterlockedIncrement(&g_nActivations);
      if (GetForegroundWindow() != hwnd) PostMessageW(hProbe, DEV_WM_FOREGROUND, (WPARAM)hwnd, (LPARAM)n);
    }
  }
  return CallNextHookEx(NULL, nCode, wParam, lParam);
}

// The device gives a thread that is activated again the focus where it was when the thread lost
// the foreground to another thread (the agent's tray menu comes and goes over a program, and the
// program's control keeps the focus); desktop Windows gives it to the activated window itself
// (DefWindowProc on WM_ACTIVATE). Before the window hears WM_ACTIVATE (WA_INACTIVE) for another
// thread's window, the thread's focus is kept; after an activation whose default action left the
// focus on the window itself, that control gets it back.
HWND* SavedFocusOfThisThread() {
  auto it = Dev().threads.find(GetCurrentThreadId());
  return it == Dev().threads.end() ? nullptr : &it->second.hwndFocusSaved;
}

LRESULT CALLBACK FocusKeepHook(int nCode, WPARAM wParam, LPARAM lParam) {
  const CWPSTRUCT* p = (const CWPSTRUCT*)lParam;
  if (nCode == HC_ACTION && p->message == WM_ACTIVATE && LOWORD(p->wParam) == WA_INACTIVE) {
    HWND hwndNew = (HWND)p->lParam;
    HWND hwndFocus = GetFocus();
    bool fOtherThread = !hwndNew || ::GetWindowThreadProcessId(hwndNew, NULL) != GetCurrentThreadId();
    if (fOtherThread && hwndFocus && IsChild(p->hwnd, hwndFocus)) {
      DevLock lk;
      if (HWND* phwnd = SavedFocusOfThisThread()) *phwnd = hwndFocus;
    }
  }
  return CallNextHookEx(NULL, nCode, wParam, lParam);
}

LRESULT CALLBACK FocusBackHook(int nCode, WPARAM wParam, LPARAM lParam) {
  const CWPRETSTRUCT* p = (const CWPRETSTRUCT*)lParam;
  if (nCode == HC_ACTION && p->message == WM_ACTIVATE && LOWORD(p->wParam) != WA_INACTIVE) {
    HWND hwndSaved = NULL;
    {
      DevLock lk;
      if (HWND* phwnd = SavedFocusOfThisThread()) {
        hwndSaved = *phwnd;
        *phwnd = NULL;
      }
    }
    if (hwndSaved && IsWindow(hwndSaved) && IsChild(p->hwnd, hwndSaved) && GetFocus() == p->hwnd &&
        IsWindowVisible(hwndSaved) && IsWindowEnabled(hwndSaved))
      SetFocus(hwndSaved);
  }
  return CallNextHookEx(NULL, nCode, wParam, lParam);
}

bool Fail(const std::string& why) {
  Dev().lastError = why;
  return false;
}

// True when "X:\marker" is the marker file just written into the host folder.
bool DriveShowsFolder(WCHAR ch) {
  WCHAR sz[64];
  wsprintfW(sz, L"%c:\\%s", ch, kMarker);
  return GetFileAttributesW(sz) != INVALID_FILE_ATTRIBUTES;
}

// Makes a drive letter show the host folder: DefineDosDeviceW on Windows; under Wine, which keeps
// its drives as links in the prefix's dosdevices folder, a link made there beforehand by the
// script that runs the program (tests/wine/run_wine_tour.sh) is found by the marker file.
bool MapDrive(const WStr& folder) {
  WStr marker = folder + L"\\" + kMarker;
  HANDLE h = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return Fail("cannot write into the device folder " + DevNarrow(folder));
  ::CloseHandle(h);
  DWORD dwDrives = GetLogicalDrives();
  for (WCHAR ch = L'D'; ch <= L'Y'; ++ch)
    if ((dwDrives & (1u << (ch - L'A'))) && DriveShowsFolder(ch)) {
      Dev().chDrive = ch;
      break;
    }
  if (!Dev().chDrive) {
    for (WCHAR ch = L'O'; ch <= L'Y' && !Dev().chDrive; ++ch) {
      if (dwDrives & (1u << (ch - L'A'))) continue;
      WCHAR szDrive[3] = {ch, L':', 0};
      if (!DefineDosDeviceW(0, szDrive, folder.c_str())) continue;
      if (DriveShowsFolder(ch)) {
        Dev().chDrive = ch;
        Dev().fDefinedDrive = true;
      } else {
        DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, szDrive, folder.c_str());
      }
    }
  }
  DeleteFileW(marker.c_str());
  if (!Dev().chDrive)
    return Fail("no drive letter shows the device folder " + DevNarrow(folder) +
                " (under Wine, link <prefix>/dosdevices/o: to it before starting the program)");
  WCHAR szRoot[4] = {Dev().chDrive, L':', L'\\', 0};
  if (!SetCurrentDirectoryW(szRoot)) return Fail("cannot make the device drive current");
  return true;
}

void UnmapDrive(const WStr& folder) {
  if (!Dev().fDefinedDrive) return;
  WCHAR szDrive[3] = {Dev().chDrive, L':', 0};
  DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, szDrive, folder.c_str());
  Dev().fDefinedDrive = false;
}

// The device's registry: HKEY_CURRENT_USER\Software\Ostrel Device\<root>, emptied at boot.
bool OpenRegistry() {
  RegDeleteTreeW(HKEY_CURRENT_USER, kRegistryKey);
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kRegistryKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &Dev().hkRoot, NULL) != ERROR_SUCCESS)
    return Fail("cannot make the device's registry key");
  struct { const WCHAR* name; HKEY* ph; } roots[] = {{L"HKEY_LOCAL_MACHINE", &Dev().hkLocalMachine},
                                                     {L"HKEY_CURRENT_USER", &Dev().hkCurrentUser},
                                                     {L"HKEY_CLASSES_ROOT", &Dev().hkClassesRoot}};
  for (auto& r : roots)
    if (RegCreateKeyExW(Dev().hkRoot, r.name, 0, NULL, 0, KEY_ALL_ACCESS, NULL, r.ph, NULL) != ERROR_SUCCESS)
      return Fail("cannot make the device's registry key");
  return true;
}

void CloseRegistry() {
  for (HKEY* ph : {&Dev().hkLocalMachine, &Dev().hkCurrentUser, &Dev().hkClassesRoot, &Dev().hkRoot}) {
    if (*ph) ::RegCloseKey(*ph);
    *ph = NULL;
  }
}

WStr g_folder;  // the host folder of the running device

}  // namespace

volatile LONG g_fDevUserActive = 0;
void DevUserActive(void) { InterlockedExchange(&g_fDevUserActive, 1); }

DevState& Dev() {
  static DevState* s_pState = [] {
    DevState* p = new DevState;
    InitializeCriticalSection(&p->lock);
    return p;
  }();
  return *s_pState;
}

WStr DevWiden(const std::string& s) {
  if (s.empty()) return WStr();
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), NULL, 0);
  WStr w((size_t)n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), &w[0], n);
  return w;
}

std::string DevNarrow(const WStr& s) {
  if (s.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), (int)s.size(), NULL, 0, NULL, NULL);
  std::string out((size_t)n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.data(), (int)s.size(), &out[0], n, NULL, NULL);
  return out;
}

WStr DevLower(WStr s) {
  if (!s.empty()) CharLowerBuffW(&s[0], (DWORD)s.size());
  return s;
}

bool DevIEqual(const WStr& a, const WStr& b) { return DevLower(a) == DevLower(b); }

void DevJoinThread(DevProcess* p, bool fMain) {
  static ATOM s_atom = [] {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ProbeWndProc;
    wc.hInstance = GetModuleHandleW(NULL);
    wc.lpszClassName = kProbeClass;
    return RegisterClassW(&wc);
  }();
  (void)s_atom;
  HWND hProbe = CreateWindowExW(0, kProbeClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, GetModuleHandleW(NULL), NULL);
  HHOOK hHook = SetWindowsHookExW(WH_CBT, ActivateHook, NULL, GetCurrentThreadId());
  HHOOK hKeep = SetWindowsHookExW(WH_CALLWNDPROC, FocusKeepHook, NULL, GetCurrentThreadId());
  HHOOK hBack = SetWindowsHookExW(WH_CALLWNDPROCRET, FocusBackHook, NULL, GetCurrentThreadId());
  DevLock lk;
  DevThread& t = Dev().threads[GetCurrentThreadId()];
  t.pProcess = p;
  t.hProbe = hProbe;
  t.hActivateHook = hHook;
  t.hFocusHook = hKeep;
  t.hFocusBackHook = hBack;
  t.fMain = t.fMain || fMain;
}

void DevLeaveThread(void) {
  HWND hProbe = NULL;
  {
    DevLock lk;
    auto it = Dev().threads.find(GetCurrentThreadId());
    if (it == Dev().threads.end()) return;
    hProbe = it->second.hProbe;
    if (it->second.hActivateHook) UnhookWindowsHookEx(it->second.hActivateHook);
    it->second.hActivateHook = NULL;
    if (it->second.hFocusHook) UnhookWindowsHookEx(it->second.hFocusHook);
    if (it->second.hFocusBackHook) UnhookWindowsHookEx(it->second.hFocusBackHook);
    it->second.hFocusHook = it->second.hFocusBackHook = NULL;
    it->second.hwndFocusSaved = NULL;
    // The thread stays known (its process) until the device shuts down, so that its windows,
    // destroyed when it ends, are still the device's meanwhile; it is no longer probed.
    it->second.hProbe = NULL;
    it->second.fMain = false;
  }
  if (hProbe) ::DestroyWindow(hProbe);
}

HINSTANCE DevResourceModuleOf(const WStr& path) {
  size_t slash = path.rfind(L'\\');
  WStr file = DevLower(slash == WStr::npos ? path : path.substr(slash + 1));
  size_t dot = file.rfind(L'.');
  WStr base = dot == WStr::npos ? file : file.substr(0, dot);
  DevLock lk;
  auto it = Dev().resourceModules.find(file);
  if (it != Dev().resourceModules.end()) return it->second;
  // The program's resources are a resource library beside this program: res\<name>.dll.
  WCHAR szExe[MAX_PATH];
  DWORD n = ::GetModuleFileNameW(NULL, szExe, MAX_PATH);
  WStr dir(szExe, n);
  dir = dir.substr(0, dir.rfind(L'\\') + 1);
  HMODULE h = LoadLibraryW((dir + L"res\\" + base + L".dll").c_str());
  if (!h) h = GetModuleHandleW(NULL);
  Dev().resourceModules[file] = h;
  return h;
}

bool DeviceRegisterResources(LPCWSTR, const BYTE*, size_t) { return true; }  // resources are libraries here

HMODULE DeviceResourceModule(LPCWSTR pszFileName) { return DevResourceModuleOf(pszFileName); }

bool DeviceBoot(const char* pszHostDir, const DeviceProgram* pPrograms, int cPrograms, double dTimeScale) {
  DevState& d = Dev();
  d.lastError.clear();
  if (d.fBooted) return Fail("a device already runs");
  WCHAR szFull[MAX_PATH];
  WStr folder = DevWiden(pszHostDir);
  if (!GetFullPathNameW(folder.c_str(), MAX_PATH, szFull, NULL)) return Fail("bad device folder");
  folder = szFull;
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  DWORD dwAttr = GetFileAttributesW(folder.c_str());
  if (dwAttr == INVALID_FILE_ATTRIBUTES || !(dwAttr & FILE_ATTRIBUTE_DIRECTORY))
    return Fail(std::string("the device folder ") + pszHostDir + " does not exist");
  d.chDrive = 0;
  if (!MapDrive(folder)) return false;
  if (!OpenRegistry()) {
    UnmapDrive(folder);
    return false;
  }
  g_folder = folder;
  {
    DevLock lk;
    d.programs.clear();
    for (int i = 0; i < cPrograms; ++i) d.programs.push_back({pPrograms[i].pszPath, pPrograms[i].pfnMain});
    d.dTimeScale = dTimeScale > 0 ? dTimeScale : 1.0;
    DevProcess* pHost = new DevProcess;
    pHost->dwId = d.dwNextId;
    d.dwNextId += 0x10;
    pHost->path = L"\\Windows\\devhost.exe";
    pHost->hEnded = CreateEventW(NULL, TRUE, FALSE, NULL);
    pHost->fHost = true;
    d.pHost = pHost;
    d.processes.push_back(pHost);
    d.threads[GetCurrentThreadId()].pProcess = pHost;
    d.fBooted = true;
    ++d.nBoot;
  }
  DevTrayStart();
  return true;
}

void DeviceShutdown(void) {
  DevState& d = Dev();
  if (!d.fBooted) return;
  // Every program is asked to end (WM_QUIT ends its message loop) and given a few seconds.
  std::vector<HANDLE> waits;
  {
    DevLock lk;
    for (DevProcess* p : d.processes)
      if (!p->fHost && WaitForSingleObject(p->hEnded, 0) == WAIT_TIMEOUT) {
        PostThreadMessageW(p->dwMainThreadId, WM_QUIT, 0, 0);
        waits.push_back(p->hEnded);
      }
  }
  DWORD dwStart = GetTickCount();
  for (HANDLE h : waits) {
    DWORD dwSpent = GetTickCount() - dwStart;
    ::WaitForSingleObject(h, dwSpent >= 5000 ? 0 : 5000 - dwSpent);
  }
  DevTrayStop();
  {
    DevLock lk;
    d.fBooted = false;
    d.threads.clear();
    d.handles.clear();
    d.programs.clear();
    d.pHost = nullptr;
    // Classes of programs that did not end in time stay registered but held by nobody.
    for (DevClass& c : d.classes) c.holders.clear();
    // The records of processes whose threads may still run are kept: a late thread reads them.
  }
  CloseRegistry();
  WCHAR szTemp[MAX_PATH];
  if (GetTempPathW(MAX_PATH, szTemp)) SetCurrentDirectoryW(szTemp);
  UnmapDrive(g_folder);
}

bool DeviceIsBooted(void) { return Dev().fBooted; }
const char* DeviceLastError(void) { return Dev().lastError.c_str(); }

bool DeviceAddProgram(LPCWSTR pszPath, DeviceProgramMain pfnMain) {
  DevLock lk;
  if (!Dev().fBooted) return false;
  for (DevProgram& p : Dev().programs)
    if (DevIEqual(p.path, pszPath)) {
      p.pfnMain = pfnMain;
      return true;
    }
  Dev().programs.push_back({pszPath, pfnMain});
  return true;
}

// ---- registry ----

HKEY DevRegRoot(HKEY hKey) {
  if (hKey == HKEY_LOCAL_MACHINE && Dev().hkLocalMachine) return Dev().hkLocalMachine;
  if (hKey == HKEY_CURRENT_USER && Dev().hkCurrentUser) return Dev().hkCurrentUser;
  if (hKey == HKEY_CLASSES_ROOT && Dev().hkClassesRoot) return Dev().hkClassesRoot;
  return hKey;
}

LONG DevRegDeleteKeyW(HKEY hKey, LPCWSTR pszSubKey) {
  HKEY hRoot = DevRegRoot(hKey);
  if (!pszSubKey || !*pszSubKey) return ERROR_INVALID_PARAMETER;
  LONG r = RegDeleteTreeW(hRoot, pszSubKey);  // Windows CE deletes the subkeys too
  if (r != ERROR_SUCCESS) return r;
  return ::RegDeleteKeyW(hRoot, pszSubKey);
}

LONG DevRegOpenKeyExW(HKEY hKey, LPCWSTR pszSubKey, DWORD dwOptions, REGSAM sam, PHKEY phkResult) {
  return RegOpenKeyExW(DevRegRoot(hKey), pszSubKey, dwOptions, sam ? sam : KEY_ALL_ACCESS, phkResult);
}

LONG DevRegCreateKeyExW(HKEY hKey, LPCWSTR pszSubKey, DWORD dwReserved, LPWSTR pszClass, DWORD dwOptions,
                        REGSAM sam, LPSECURITY_ATTRIBUTES pSa, PHKEY phkResult, LPDWORD pdwDisposition) {
  return RegCreateKeyExW(DevRegRoot(hKey), pszSubKey, dwReserved, pszClass, dwOptions, sam ? sam : KEY_ALL_ACCESS,
                         pSa, phkResult, pdwDisposition);
}

LONG DevRegCloseKey(HKEY hKey) {
  if (hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CURRENT_USER || hKey == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
  return ::RegCloseKey(hKey);
}

// ---- files ----

static bool IsDotEntry(const WIN32_FIND_DATAW* p) {
  return (p->cFileName[0] == L'.' && p->cFileName[1] == 0) ||
         (p->cFileName[0] == L'.' && p->cFileName[1] == L'.' && p->cFileName[2] == 0);
}

HANDLE DevFindFirstFileW(LPCWSTR pszPattern, LPWIN32_FIND_DATAW pData) {
  HANDLE h = ::FindFirstFileW(pszPattern, pData);
  if (h == INVALID_HANDLE_VALUE || !IsDotEntry(pData)) return h;
  if (DevFindNextFileW(h, pData)) return h;
  FindClose(h);
  SetLastError(ERROR_FILE_NOT_FOUND);
  return INVALID_HANDLE_VALUE;
}

BOOL DevFindNextFileW(HANDLE hFind, LPWIN32_FIND_DATAW pData) {
  for (;;) {
    if (!::FindNextFileW(hFind, pData)) return FALSE;
    if (!IsDotEntry(pData)) return TRUE;
  }
}

// Shortcut files: "NN#target" on the first line (UTF-16 with a byte-order mark, else UTF-8).
BOOL SHGetShortcutTarget(LPWSTR pszShortcut, LPWSTR pszTarget, int cbMax) {
  if (!pszTarget || cbMax <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pszTarget[0] = 0;
  HANDLE h = CreateFileW(pszShortcut, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  char buf[4096];
  DWORD cb = 0;
  BOOL fRead = ReadFile(h, buf, sizeof buf, &cb, NULL);
  ::CloseHandle(h);
  if (!fRead) return FALSE;
  WStr text;
  if (cb >= 2 && (unsigned char)buf[0] == 0xFF && (unsigned char)buf[1] == 0xFE)
    text.assign((const WCHAR*)(buf + 2), (cb - 2) / 2);
  else
    text = DevWiden(std::string(buf, cb));
  size_t i = 0;
  unsigned count = 0;
  while (i < text.size() && i < 9 && text[i] >= L'0' && text[i] <= L'9') count = count * 10 + (text[i++] - L'0');
  if (i == 0 || i >= text.size() || text[i] != L'#') {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  ++i;
  size_t end = text.find_first_of(L"\r\n", i);
  WStr line = text.substr(i, end == WStr::npos ? WStr::npos : end - i);
  if (count == 0 || line.empty()) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  WStr target = line.substr(0, count);
  if (target.size() >= (size_t)cbMax) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  memcpy(pszTarget, target.c_str(), (target.size() + 1) * sizeof(WCHAR));
  return TRUE;
}

DWORD SHCreateShortcut(LPWSTR pszShortcut, LPWSTR pszTarget) {
  if (!pszTarget || !*pszTarget || wcslen(pszTarget) > 256) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WCHAR szCount[16];
  wsprintfW(szCount, L"%u#", (unsigned)wcslen(pszTarget));
  std::string bytes = DevNarrow(WStr(szCount) + pszTarget);
  HANDLE h = CreateFileW(pszShortcut, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  DWORD cb = 0;
  BOOL fOk = WriteFile(h, bytes.data(), (DWORD)bytes.size(), &cb, NULL);
  DWORD dwErr = fOk ? NO_ERROR : GetLastError();
  ::CloseHandle(h);
  if (!fOk) {
    DeleteFileW(pszShortcut);
    SetLastError(dwErr);
    return FALSE;
  }
  return TRUE;
}

// ---- host services of the Windows build ----

char* mkdtemp(char* pszTemplate) {
  size_t n = strlen(pszTemplate);
  if (n < 6 || strcmp(pszTemplate + n - 6, "XXXXXX") != 0) return NULL;
  // A POSIX template ("/tmp/name-XXXXXX") is made under the Windows temporary folder.
  const char* pszName = strrchr(pszTemplate, '/');
  pszName = pszName ? pszName + 1 : pszTemplate;
  char szTemp[MAX_PATH];
  DWORD cch = GetTempPathA(MAX_PATH, szTemp);
  if (!cch || cch + strlen(pszName) >= MAX_PATH) return NULL;
  static unsigned s_seed = (unsigned)GetTickCount() ^ (unsigned)::GetCurrentProcessId();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = std::string(szTemp) + pszName;
    s_seed = s_seed * 1103515245u + 12345u;
    char szDigits[8];
    snprintf(szDigits, sizeof szDigits, "%06u", (s_seed >> 8) % 1000000u);
    path.replace(path.size() - 6, 6, szDigits);
    if (CreateDirectoryA(path.c_str(), NULL)) {
      if (path.size() > n) return NULL;  // the caller's buffer is too short for the Windows path
      strcpy(pszTemplate, path.c_str());
      return pszTemplate;
    }
  }
  return NULL;
}

const char* DevHostDataDir(void) {
  static std::string s_dir = [] {
    WCHAR szExe[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(NULL, szExe, MAX_PATH);
    WStr dir(szExe, n);
    return DevNarrow(dir.substr(0, dir.rfind(L'\\') + 1) + L"data");
  }();
  return s_dir.c_str();
}
