// Processes of the device on Windows: every program of the table runs as threads of this one
// process, with a process identifier and a process handle of its own (CreateProcessW,
// ShellExecuteExW, GetModuleFileNameW with a process, exit codes), and its fixed pauses counted.
#include "internal.h"

#include <algorithm>

namespace {

// Allocated by the creating thread and deleted by the new thread as its first step; it carries the
// process so that the thread can join it before any program code runs.
struct StartBlock {
  DevProcess* pProcess;
  LPTHREAD_START_ROUTINE pfn;  // a thread of CreateThread (NULL for a program's main thread)
  LPVOID pParam;
};

// The main thread of a program: WinMain with the program's resource module and arguments; the
// program ends when it returns.
DWORD WINAPI ProgramThread(LPVOID pv) {
  StartBlock* pStart = (StartBlock*)pv;
  DevProcess* p = pStart->pProcess;
  // Freed before joining; p stays valid because processes are never freed while booted.
  delete pStart;
  DevJoinThread(p, true);
  // WinMain takes a writable command line, so the arguments are copied into a null-terminated
  // buffer of their own.
  std::vector<WCHAR> args(p->args.begin(), p->args.end());
  args.push_back(0);
  int nCode = p->pfnMain(DevResourceModuleOf(p->path), NULL, args.data(), SW_SHOW);
  DevLeaveThread();
  // Done after the thread has left its process; only classes no other program still holds are
  // unregistered.
  DevReleaseClasses(p);
  {
    DevLock lk;
    // The exit code is stored before hEnded is set, so DevGetExitCodeProcess reads the final code
    // whenever it finds the event set.
    p->dwExitCode = (DWORD)nCode;
  }
  SetEvent(p->hEnded);
  return (DWORD)nCode;
}

// A thread made by CreateThread inside a program: it joins that program's process.
DWORD WINAPI JoinedThread(LPVOID pv) {
  // Copied by value before the block is deleted, so pfn and pParam outlive it.
  StartBlock start = *(StartBlock*)pv;
  delete (StartBlock*)pv;
  DevJoinThread(start.pProcess, false);
  DWORD dwCode = start.pfn(start.pParam);
  DevLeaveThread();
  return dwCode;
}

// The process handle is a duplicate of the hEnded event, so waiting on it waits for the program to
// end; the handles table lets the other Dev functions recognise it. On failure NULL is returned
// and nothing is recorded.
HANDLE NewProcessHandle(DevProcess* p) {
  HANDLE h = NULL;
  if (!DuplicateHandle(GetCurrentProcess(), p->hEnded, GetCurrentProcess(), &h, SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, 0))
    return NULL;
  DevLock lk;
  Dev().handles[h] = p;
  return h;
}

// The first word of a command line (quoted or not) and the rest after the blanks.
WStr FirstWord(const WStr& s, WStr* pRest) {
  // For ` "\a b.exe"  x y` the leading blank is skipped, the word is `\a b.exe`, end steps past
  // the closing quote and the blanks, and the rest is `x y`. An unclosed quote makes the word run
  // to the end. Only spaces count as blanks.
  size_t i = 0;
  while (i < s.size() && s[i] == L' ') ++i;
  size_t end;
  WStr word;
  if (i < s.size() && s[i] == L'"') {
    end = s.find(L'"', i + 1);
    if (end == WStr::npos) end = s.size();
    word = s.substr(i + 1, end - i - 1);
    if (end < s.size()) ++end;
  } else {
    end = s.find(L' ', i);
    if (end == WStr::npos) end = s.size();
    word = s.substr(i, end - i);
  }
  while (end < s.size() && s[end] == L' ') ++end;
  *pRest = s.substr(end);
  return word;
}

DevProcess* CurrentProcess() {
  DevProcess* p = DevProcessOfThread(GetCurrentThreadId());
  // A thread registered with no device process counts as the host's.
  return p ? p : Dev().pHost;
}

}  // namespace

DevProcess* DevProcessOfThread(DWORD dwThreadId) {
  DevLock lk;
  auto it = Dev().threads.find(dwThreadId);
  return it == Dev().threads.end() ? nullptr : it->second.pProcess;
}

DevProcess* DevProcessById(DWORD dwProcessId) {
  DevLock lk;
  for (DevProcess* p : Dev().processes)
    if (p->dwId == dwProcessId) return p;
  return nullptr;
}

DevProcess* DevProcessByHandle(HANDLE h) {
  DevLock lk;
  auto it = Dev().handles.find(h);
  return it == Dev().handles.end() ? nullptr : it->second;
}

bool DevFindProgram(const WStr& nameIn, DevProgram* pProgram) {
  WStr name = nameIn;
  if (name.empty()) return false;
  size_t slash = name.rfind(L'\\');
  WStr file = slash == WStr::npos ? name : name.substr(slash + 1);
  if (file.find(L'.') == WStr::npos) name += L".exe";
  // A file part without a dot gets .exe. "calc" tries "\Windows\calc.exe", then "\calc.exe";
  // "apps\x" tries "\apps\x.exe"; "\x.exe" is tried as given. The first try that matches a table
  // path, ignoring case, wins.
  std::vector<WStr> tries;
  if (name[0] == L'\\') {
    tries.push_back(name);
  } else if (slash != WStr::npos) {
    tries.push_back(L"\\" + name);
  } else {
    tries.push_back(L"\\Windows\\" + name);
    tries.push_back(L"\\" + name);
  }
  DevLock lk;
  for (const WStr& t : tries)
    for (const DevProgram& prog : Dev().programs)
      if (DevIEqual(prog.path, t)) {
        *pProgram = prog;
        return true;
      }
  return false;
}

BOOL DevCreateProcessW(LPCWSTR pszImage, LPWSTR pszCmdLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                       DWORD dwFlags, LPVOID, LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION ppi) {
  WStr name, args;
  // With an image name the whole command line is the arguments; otherwise its first word names the
  // program. With neither, the name stays empty and the lookup fails.
  if (pszImage && *pszImage) {
    name = pszImage;
    args = pszCmdLine ? pszCmdLine : L"";
  } else if (pszCmdLine) {
    name = FirstWord(pszCmdLine, &args);
  }
  DevProgram prog;
  if (!Dev().fBooted || !DevFindProgram(name, &prog)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  DevProcess* p = new DevProcess;
  p->path = prog.path;
  p->args = args;
  p->pfnMain = prog.pfnMain;
  p->hEnded = CreateEventW(NULL, TRUE, FALSE, NULL);
  {
    DevLock lk;
    // Identifiers step by 0x10 under the lock, so concurrent creations get distinct ones: the
    // first process gets 0x4D000010, the next 0x4D000020.
    p->dwId = Dev().dwNextId;
    Dev().dwNextId += 0x10;
    Dev().processes.push_back(p);
  }
  DWORD dwThreadId = 0;
  // Created suspended; it is resumed below unless the caller asked for CREATE_SUSPENDED, in which
  // case the caller resumes it through the returned thread handle.
  HANDLE hThread = ::CreateThread(NULL, 0, ProgramThread, new StartBlock{p, nullptr, nullptr}, CREATE_SUSPENDED, &dwThreadId);
  if (!hThread) return FALSE;
  p->dwMainThreadId = dwThreadId;
  {
    // The thread belongs to its process before it runs, so that its first window has an owner.
    DevLock lk;
    Dev().threads[dwThreadId].pProcess = p;
    Dev().threads[dwThreadId].fMain = true;
  }
  HANDLE hProcess = NewProcessHandle(p);
  if (!(dwFlags & CREATE_SUSPENDED)) ResumeThread(hThread);
  if (ppi) {
    ppi->hProcess = hProcess;
    ppi->hThread = hThread;
    ppi->dwProcessId = p->dwId;
    ppi->dwThreadId = dwThreadId;
  } else {
    // Without ppi both handles are closed; the program keeps running, and its end is still
    // signalled through the process's own hEnded event.
    DevCloseHandle(hProcess);
    ::CloseHandle(hThread);
  }
  return TRUE;
}

// Runs a program by device path; the caller gets the process handle, and closing it with
// DevCloseHandle also drops it from the handle table.
HANDLE DeviceRunProgram(LPCWSTR pszPath, LPCWSTR pszArgs, DWORD* pdwProcessId) {
  WStr args = pszArgs ? pszArgs : L"";
  std::vector<WCHAR> cmd(args.begin(), args.end());
  cmd.push_back(0);
  PROCESS_INFORMATION pi = {};
  if (!DevCreateProcessW(pszPath, cmd.data(), NULL, NULL, FALSE, 0, NULL, NULL, NULL, &pi)) return NULL;
  ::CloseHandle(pi.hThread);
  if (pdwProcessId) *pdwProcessId = pi.dwProcessId;
  return pi.hProcess;
}

// ShellExecuteExW: a program, or a document with the program that the device's registry
// associates with its extension (HKEY_CLASSES_ROOT\.ext -> class -> Shell\Open\Command).
static bool ReadClassText(const WStr& subKey, WStr* pText) {
  HKEY hKey = NULL;
  // Reads the default value of a key under the device's classes root. Values that fail to read,
  // are not REG_SZ or are empty count as missing; the buffer holds one character more than cb
  // allows, so it always stays terminated.
  if (RegOpenKeyExW(DevRegRoot(HKEY_CLASSES_ROOT), subKey.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  WCHAR sz[1025] = {0};
  DWORD cb = 1024 * sizeof(WCHAR), type = 0;
  LONG r = RegQueryValueExW(hKey, NULL, NULL, &type, (LPBYTE)sz, &cb);
  ::RegCloseKey(hKey);
  if (r != ERROR_SUCCESS || type != REG_SZ) return false;
  *pText = sz;
  return !pText->empty();
}

BOOL DevShellExecuteExW(SHELLEXECUTEINFOW* pInfo) {
  if (!pInfo || pInfo->cbSize != sizeof(SHELLEXECUTEINFOW) || !pInfo->lpFile) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pInfo->hProcess = NULL;
  WStr verb = pInfo->lpVerb ? pInfo->lpVerb : L"";
  WStr file = pInfo->lpFile;
  // Failure reports an SE_ERR code in hInstApp and sets the last error.
  auto fail = [&](int nSe, DWORD dwErr) {
    pInfo->hInstApp = (HINSTANCE)(INT_PTR)nSe;
    SetLastError(dwErr);
    return FALSE;
  };
  // Only an empty verb or "open" is supported.
  if (!verb.empty() && !DevIEqual(verb, L"open")) return fail(SE_ERR_NOASSOC, ERROR_NOT_SUPPORTED);
  size_t dot = file.find_last_of(L'.'), slash = file.find_last_of(L"\\/");
  // An extension counts only when its dot follows the last slash: "\My Documents\a.txt" gives
  // ".txt", "\dir.d\file" gives none.
  WStr ext = dot == WStr::npos || (slash != WStr::npos && dot < slash) ? WStr() : file.substr(dot);
  WStr program, args;
  if (DevIEqual(ext, L".exe")) {
    program = file;
    args = pInfo->lpParameters ? pInfo->lpParameters : L"";
  } else {
    WStr className, command;
    if (!ReadClassText(ext, &className) || !ReadClassText(className + L"\\Shell\\Open\\Command", &command))
      return fail(SE_ERR_NOASSOC, ERROR_FILE_NOT_FOUND);
    WStr rest;
    // For the command `"\Windows\viewer.exe" %1` and the file `\a.txt`, the program is
    // `\Windows\viewer.exe` and the arguments become `\a.txt`. Only the first %1 is replaced;
    // without one the file is appended after a blank.
    program = FirstWord(command, &rest);
    size_t pct = rest.find(L"%1");
    if (pct != WStr::npos) rest.replace(pct, 2, file);
    else rest = rest.empty() ? file : rest + L" " + file;
    args = rest;
  }
  std::vector<WCHAR> cmd(args.begin(), args.end());
  cmd.push_back(0);
  PROCESS_INFORMATION pi = {};
  if (!DevCreateProcessW(program.c_str(), cmd.data(), NULL, NULL, FALSE, 0, NULL, NULL, NULL, &pi))
    return fail(SE_ERR_FNF, GetLastError());
  ::CloseHandle(pi.hThread);
  if (pInfo->fMask & SEE_MASK_NOCLOSEPROCESS) pInfo->hProcess = pi.hProcess;
  else DevCloseHandle(pi.hProcess);
  // A value above 32 in hInstApp reports success to ShellExecute callers.
  pInfo->hInstApp = (HINSTANCE)(INT_PTR)33;
  return TRUE;
}

// The current process identifier cast to a HANDLE, not an entry of the handles table.
HANDLE DevGetOwnerProcess(void) { return (HANDLE)(ULONG_PTR)DevGetCurrentProcessId(); }

DWORD DevGetCurrentProcessId(void) {
  DevProcess* p = CurrentProcess();
  // Outside any device process, with no host recorded, the real process identifier is returned.
  return p ? p->dwId : ::GetCurrentProcessId();
}

DWORD DevGetModuleFileNameW(HMODULE hModule, LPWSTR pszName, DWORD cchName) {
  DevProcess* p = nullptr;
  if (!hModule) p = CurrentProcess();
  else if (!(p = DevProcessById((DWORD)(ULONG_PTR)hModule))) p = DevProcessByHandle((HANDLE)hModule);
  if (!p) return ::GetModuleFileNameW(hModule, pszName, cchName);
  if (cchName == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // At most cchName - 1 characters are copied and the result is always terminated; on truncation
  // cchName is returned with ERROR_INSUFFICIENT_BUFFER. A 14-character path with cchName 10 copies
  // 9 and returns 10.
  size_t n = std::min<size_t>(p->path.size(), cchName - 1);
  memcpy(pszName, p->path.c_str(), n * sizeof(WCHAR));
  pszName[n] = 0;
  if (n < p->path.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return cchName;
  }
  return (DWORD)n;
}

BOOL DevGetExitCodeProcess(HANDLE hProcess, LPDWORD pdwCode) {
  DevProcess* p = DevProcessByHandle(hProcess);
  if (!p) return ::GetExitCodeProcess(hProcess, pdwCode);
  DevLock lk;
  *pdwCode = WaitForSingleObject(p->hEnded, 0) == WAIT_OBJECT_0 ? p->dwExitCode : STILL_ACTIVE;
  return TRUE;
}

BOOL DevCloseHandle(HANDLE h) {
  {
    DevLock lk;
    // Dropped from the table before the real close, so a later handle with the same value is not
    // taken for this process.
    Dev().handles.erase(h);
  }
  return ::CloseHandle(h);
}

HANDLE DevCreateThread(LPSECURITY_ATTRIBUTES pSa, SIZE_T cbStack, LPTHREAD_START_ROUTINE pfn, LPVOID pParam,
                       DWORD dwFlags, LPDWORD pdwThreadId) {
  DevProcess* p = CurrentProcess();
  DWORD dwId = 0;
  // Always created suspended so that its table entry exists before it runs; p is the host when the
  // creator belongs to no device process.
  HANDLE h = ::CreateThread(pSa, cbStack, JoinedThread, new StartBlock{p, pfn, pParam}, dwFlags | CREATE_SUSPENDED, &dwId);
  if (!h) return NULL;
  {
    DevLock lk;
    Dev().threads[dwId].pProcess = p;
  }
  if (!(dwFlags & CREATE_SUSPENDED)) ResumeThread(h);
  if (pdwThreadId) *pdwThreadId = dwId;
  return h;
}

// 0 and INFINITE pass unchanged; other times are multiplied by the time scale with a floor of 1.
// 100 ms at 0.25 gives 25; 3 ms at 0.1 gives 0.3, raised to 1, so a timed pause never becomes a
// bare yield.
static DWORD Scaled(DWORD dwMs) {
  if (dwMs == 0 || dwMs == INFINITE) return dwMs;
  double d = dwMs * Dev().dTimeScale;
  return d < 1 ? 1 : (DWORD)d;
}

// Records the boot count so the destructor can tell whether the thread record still exists;
// threads missing from the table get no mark.
DevWaitMark::DevWaitMark() : pThread(nullptr), nBoot(0) {
  DevLock lk;
  nBoot = Dev().nBoot;
  auto it = Dev().threads.find(GetCurrentThreadId());
  if (it == Dev().threads.end()) return;
  pThread = &it->second;
  InterlockedIncrement(&pThread->nWaiting);
}

DevWaitMark::~DevWaitMark() {
  DevLock lk;
  // The thread tables are emptied when the device shuts down: the mark goes with them.
  if (pThread && Dev().fBooted && Dev().nBoot == nBoot) InterlockedDecrement(&pThread->nWaiting);
}

void DevSleep(DWORD dwMs) {
  if (dwMs != INFINITE) {
    DevLock lk;
    // The requested time is counted, not the scaled one; INFINITE adds nothing.
    if (DevProcess* p = CurrentProcess()) p->msPaused += dwMs;
  }
  // This thread's notifications get up to 2000 real ms to be delivered; the mark comes after, so
  // the thread counts as idle only while it actually sleeps.
  DevCourierDrain(2000);
  DevWaitMark mark;
  ::Sleep(Scaled(dwMs));
}

DWORD DevSuspendThread(HANDLE hThread) {
  // Only a thread suspending itself is marked idle.
  if (GetThreadId(hThread) != GetCurrentThreadId()) return ::SuspendThread(hThread);
  DevWaitMark mark;  // suspended until another thread resumes it
  return ::SuspendThread(hThread);
}

DWORD DevWaitForSingleObject(HANDLE h, DWORD dwMs) {
  DWORD r;
  {
    DevWaitMark mark;
    r = ::WaitForSingleObject(h, Scaled(dwMs));
  }
  // Only a finite wait that timed out adds to the pauses, counting the full requested time.
  if (r == WAIT_TIMEOUT && dwMs != 0 && dwMs != INFINITE) {
    DevLock lk;
    if (DevProcess* p = CurrentProcess()) p->msPaused += dwMs;
  }
  return r;
}

double DeviceProcessPausedMs(DWORD dwProcessId) {
  DevLock lk;
  // DevProcessById takes the lock again, which the re-entrant lock allows; an unknown identifier
  // gives 0.
  DevProcess* p = DevProcessById(dwProcessId);
  return p ? p->msPaused : 0.0;
}

// A scale that is not positive resets to 1.0.
void DeviceSetTimeScale(double dTimeScale) { Dev().dTimeScale = dTimeScale > 0 ? dTimeScale : 1.0; }
double DeviceGetTimeScale(void) { return Dev().dTimeScale; }

int DeviceCurrentMessageKind(void) {
  // The notify flag is checked first, so a notification reports DEVMSG_NOTIFY even when the send
  // flag is also set.
  DWORD dw = InSendMessageEx(NULL);
  if (dw & ISMEX_NOTIFY) return DEVMSG_NOTIFY;
  if (dw & ISMEX_SEND) return DEVMSG_SENT;
  return DEVMSG_NONE;  // FIXME: a posted message being dispatched is not told apart on Windows
}
