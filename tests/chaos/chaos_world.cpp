// The chaos user's knowledge of the handheld: its programs, window paths and texts.
#include "chaos_world.h"

#include <algorithm>
#include <chrono>

#include "agent.h"
#include "agent_install.h"
#include "fixtures.h"

const ChaosProgram g_aChaosPrograms[] = {
    {"notes", u"\\Windows\\notes.exe", true},
    {"contacts", u"\\Windows\\contacts.exe", true},
    {"files", u"\\Windows\\explorer.exe", true},
    {"inbox", u"\\Windows\\inbox.exe", true},
    {"calendar", u"\\Windows\\calendar.exe", true},
    {"tasks", u"\\Windows\\tasks.exe", true},
    {"calc", u"\\Windows\\calc.exe", true},
    {"fxhang", FX_HANG_PATH, true},
    {"help", HELP_PROGRAM_PATH, true},
    {"shell", u"\\Windows\\shell.exe", false},
    {"agent", AGENT_PROGRAM_PATH, false},
    {NULL, NULL, false},
};

const ChaosProgram* ChaosFindProgram(const std::string& key) {
  for (const ChaosProgram* p = g_aChaosPrograms; p->pszKey; ++p)
    if (key == p->pszKey) return p;
  return NULL;
}

std::u16string ChaosProcessPath(DWORD dwProcessId) {
  if (!dwProcessId) return u"";
  WCHAR sz[MAX_PATH];
  DWORD cch = GetModuleFileNameW((HMODULE)(ULONG_PTR)dwProcessId, sz, MAX_PATH);
  if (cch == 0 || cch >= MAX_PATH) return u"";
  return std::u16string(sz, cch);
}

std::string ChaosProgramOfProcess(DWORD dwProcessId) {
  std::u16string path = ChaosProcessPath(dwProcessId);
  for (const ChaosProgram* p = g_aChaosPrograms; p->pszKey; ++p)
    if (!path.empty() && _wcsicmp(path.c_str(), p->pszPath) == 0) return p->pszKey;
  return "";
}

DWORD ChaosWindowProcess(HWND hwnd) {
  DWORD dw = 0;
  if (hwnd) GetWindowThreadProcessId(hwnd, &dw);
  return dw;
}

std::vector<HWND> ChaosProgramWindows(LPCWSTR pszPath) {
  std::vector<HWND> out;
  for (HWND w = GetWindow(NULL, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (!IsWindowVisible(w)) continue;
    std::u16string path = ChaosProcessPath(ChaosWindowProcess(w));
    if (!path.empty() && _wcsicmp(path.c_str(), pszPath) == 0) out.push_back(w);
  }
  return out;
}

std::vector<DWORD> ChaosProgramProcesses(LPCWSTR pszPath) {
  std::vector<DWORD> out;
  HWND ahwnd[512];
  int n = DeviceListWindows(ahwnd, 512);
  for (int i = 0; i < n && i < 512; ++i) {
    DWORD dw = ChaosWindowProcess(ahwnd[i]);
    std::u16string path = ChaosProcessPath(dw);
    if (path.empty() || _wcsicmp(path.c_str(), pszPath) != 0) continue;
    bool fKnown = false;
    for (DWORD d : out) fKnown = fKnown || d == dw;
    if (!fKnown) out.push_back(dw);
  }
  return out;
}

std::string ChaosClassOf(HWND hwnd) {
  DeviceWindowInfo info;
  if (!DeviceGetWindowInfo(hwnd, &info)) return "";
  return Narrow(info.szClass);
}

std::string ChaosWindowTextNoSend(HWND hwnd) {
  DeviceWindowInfo info;
  if (!DeviceGetWindowInfo(hwnd, &info)) return "";
  return Narrow(info.szText);
}

namespace {

// The visible windows at one level: the top-level windows (parent NULL) or the children of a
// window, in z-order.
std::vector<HWND> Level(HWND hwndParent) {
  std::vector<HWND> out;
  for (HWND w = hwndParent ? GetWindow(hwndParent, GW_CHILD) : GetWindow(NULL, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (IsWindowVisible(w)) out.push_back(w);
  return out;
}

}  // namespace

std::string ChaosWindowPath(HWND hwnd) {
  std::vector<HWND> chain;
  for (HWND w = hwnd; w; w = (GetWindowLongW(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : NULL) chain.insert(chain.begin(), w);
  std::string path;
  HWND hwndParent = NULL;
  for (HWND w : chain) {
    std::string cls = ChaosClassOf(w);
    int nPlace = 0;
    for (HWND s : Level(hwndParent)) {
      if (ChaosClassOf(s) == cls) ++nPlace;
      if (s == w) break;
    }
    path += (path.empty() ? "" : "/") + cls + "[" + std::to_string(nPlace) + "]";
    hwndParent = w;
  }
  return path;
}

HWND ChaosResolvePath(const std::string& path) {
  HWND hwnd = NULL;
  size_t i = 0;
  bool fFirst = true;
  while (i < path.size()) {
    size_t slash = path.find('/', i);
    std::string step = path.substr(i, slash == std::string::npos ? std::string::npos : slash - i);
    i = slash == std::string::npos ? path.size() : slash + 1;
    size_t open = step.rfind('[');
    if (open == std::string::npos || step.back() != ']') return NULL;
    std::string cls = step.substr(0, open);
    int nPlace = atoi(step.c_str() + open + 1);
    HWND found = NULL;
    int n = 0;
    for (HWND s : Level(fFirst ? NULL : hwnd)) {
      if (ChaosClassOf(s) == cls && ++n == nPlace) {
        found = s;
        break;
      }
    }
    if (!found) return NULL;
    hwnd = found;
    fFirst = false;
  }
  return hwnd;
}

std::vector<HWND> ChaosSubtree(HWND hwnd) {
  std::vector<HWND> out;
  if (!hwnd || !IsWindowVisible(hwnd)) return out;
  out.push_back(hwnd);
  for (HWND c : Level(hwnd))
    for (HWND d : ChaosSubtree(c)) out.push_back(d);
  return out;
}

bool ChaosWaitFor(const std::function<bool()>& fnDone, DWORD dwMaxRealMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMaxRealMs);
  // On the fast clock a wait for something only the user can bring about (a box that Escape
  // does not close, a program that ignores WM_CLOSE) would otherwise hold the run for its whole
  // host bound: it also ends once the device has lived through that bound, and at least
  // kMinDeviceMs, without it. The user looks again after pauses that grow from 10 ms to 500 ms
  // of device time, so that a long wait costs few looks.
  const DWORD kMinDeviceMs = 120000;
  DWORD dwDeviceBound = std::max(dwMaxRealMs, kMinDeviceMs);
  DWORD dwStart = GetTickCount();
  DWORD dwPause = 10;
  for (;;) {
    if (fnDone()) return true;
    if (std::chrono::steady_clock::now() >= deadline || GetTickCount() - dwStart >= dwDeviceBound) return fnDone();
    DeviceSettle(100);
    if (fnDone()) return true;
    Sleep(dwPause);
    dwPause = std::min<DWORD>(dwPause * 2, 500);
  }
}
