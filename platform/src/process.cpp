// Processes: records, CreateProcessW from the program table, the end of a process, module paths.
#define PLATFORM_CORE_PRIVATE
#include "internal_core.h"
#include "internal_handle.h"

#include <algorithm>

ProcRec* CoreNewProc_L(const std::u16string& path, DeviceProgramMain pfnMain) {
  ProcRec* p = new ProcRec();
  p->dwId = g_core.dwNextProcessId;
  g_core.dwNextProcessId += 0x10000;
  p->path = path;
  p->pfnMain = pfnMain;
  p->wShow = SW_SHOW;
  p->pObj = CoreObjNew_L(HANDLE_KIND_PROCESS);
  p->pObj->pProc = p;
  p->pObj->nRefs++;  // held while the process runs
  g_core.procs.push_back(p);
  return p;
}

ProcRec* CoreFindProc_L(DWORD dwId) {
  for (ProcRec* p : g_core.procs)
    if (p->dwId == dwId) return p;
  return nullptr;
}

void CoreFreeProc_L(ProcRec* p) {
  auto it = std::find(g_core.procs.begin(), g_core.procs.end(), p);
  if (it != g_core.procs.end()) g_core.procs.erase(it);
  if (g_core.pHostProc == p) g_core.pHostProc = nullptr;
  delete p;
}

// The last thread of a process has ended (or the host process at shutdown).
static void ProcessEnded_L(ProcRec* p) {
  if (p->fEnded) return;
  p->fEnded = true;
  CoreUnregisterProcessClasses_L(p->dwId);
  CoreObjSignal_L(p->pObj);
  CoreObjRelease_L(p->pObj);  // the running reference
}

// Called on an ending thread with the lock held, after its windows are gone.
void CoreProcessThreadEnded_L(ThreadRec* t) {
  CoreFailPending_L(t);
  t->timers.clear();
  t->fEnded = true;
  ProcRec* p = t->pProc;
  if (t == p->pMain && !p->pfnMain) p->dwExitCode = t->dwExitCode;
  if (t == p->pMain && p->dwExitCode == 0) p->dwExitCode = t->dwExitCode;
  if (g_core.nSettlers) g_core.settleCv.notify_all();
  CoreObjSignal_L(t->pObj);
  if (--p->nThreads == 0) ProcessEnded_L(p);
  CoreMaybeJump_L();
  CoreObjMaybeFree_L(t->pObj);
}

void CoreEndHostProcess_L(void) {
  if (g_core.pHostProc) ProcessEnded_L(g_core.pHostProc);
}

int CoreRunProgramMain(ThreadRec* t) {
  ProcRec* p = t->pProc;
  return p->pfnMain((HINSTANCE)(uintptr_t)p->dwId, nullptr, &p->cmdLine[0], p->wShow);
}

// ---- CreateProcessW ----------------------------------------------------------------------------

static std::u16string FirstWord(const WCHAR* s, const WCHAR** pRest) {
  while (*s == u' ' || *s == u'\t') ++s;
  std::u16string w;
  if (*s == u'"') {
    ++s;
    while (*s && *s != u'"') w += *s++;
    if (*s == u'"') ++s;
  } else {
    while (*s && *s != u' ' && *s != u'\t') w += *s++;
  }
  while (*s == u' ' || *s == u'\t') ++s;
  *pRest = s;
  return w;
}

BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                           LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD dwCreationFlags,
                           LPVOID, LPCWSTR, LPSTARTUPINFOW lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation) {
  if (!CoreSelf()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string name, args;
  if (lpApplicationName && *lpApplicationName) {
    name = lpApplicationName;
    args = CoreStr(lpCommandLine);
  } else if (lpCommandLine) {
    const WCHAR* rest = nullptr;
    name = FirstWord(lpCommandLine, &rest);
    args = rest;
  }
  std::u16string path;
  DeviceProgramMain pfn = nullptr;
  if (name.empty() || !CoreFindProgram(name.c_str(), &path, &pfn)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  CoreLockT lk(g_core.lock);
  ProcRec* p = CoreNewProc_L(path, pfn);
  p->cmdLine = args;
  if (lpStartupInfo && (lpStartupInfo->dwFlags & STARTF_USESHOWWINDOW))
    p->wShow = lpStartupInfo->wShowWindow;
  ThreadRec* t = CoreNewThread_L(p, false);
  p->pMain = t;
  t->nSuspend = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
  HANDLE hProcess = CoreObjHandle_L(p->pObj);
  HANDLE hThread = CoreObjHandle_L(t->pObj);
  if (lpProcessInformation) {
    lpProcessInformation->hProcess = hProcess;
    lpProcessInformation->hThread = hThread;
    lpProcessInformation->dwProcessId = p->dwId;
    lpProcessInformation->dwThreadId = t->dwId;
  }
  CoreStartHostThread_L(t);
  lk.unlock();
  if (!lpProcessInformation) {
    CloseHandle(hProcess);
    CloseHandle(hThread);
  }
  return TRUE;
}

HANDLE DeviceRunProgram(LPCWSTR pszPath, LPCWSTR pszArgs, DWORD* pdwProcessId) {
  std::u16string args = CoreStr(pszArgs);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(pszPath, &args[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                      &pi))
    return nullptr;
  CloseHandle(pi.hThread);
  if (pdwProcessId) *pdwProcessId = pi.dwProcessId;
  return pi.hProcess;
}

static ProcRec* ProcFromHandle_L(HANDLE h) {
  KObject* o = CoreObjFromHandle_L(h);
  if (!o || o->nKind != HANDLE_KIND_PROCESS) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return o->pProc;
}

BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode) {
  ThreadRec* self = CoreSelf();
  if (!self) return FALSE;
  CoreLockT lk(g_core.lock);
  ProcRec* p = ProcFromHandle_L(hProcess);
  if (!p || p == g_core.pHostProc) return FALSE;
  if (p->fEnded) return TRUE;
  p->dwExitCode = uExitCode;
  for (ThreadRec* t : g_core.threads)
    if (t->pProc == p && !t->fEnded && !t->fTerminate) {
      t->fTerminate = true;
      t->dwExitCode = uExitCode;
      CoreWake_L(t);
    }
  if (self->pProc == p) CoreCheckExit_L(self, lk);
  return TRUE;
}

BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  if (!CoreSelf() || !lpExitCode) return FALSE;
  CoreLockT lk(g_core.lock);
  ProcRec* p = ProcFromHandle_L(hProcess);
  if (!p) return FALSE;
  *lpExitCode = p->fEnded ? p->dwExitCode : STILL_ACTIVE;
  return TRUE;
}

DWORD WINAPI GetCurrentProcessId(void) {
  ThreadRec* t = CoreSelf();
  return t ? t->pProc->dwId : 0;
}

HANDLE WINAPI GetCurrentProcess(void) { return (HANDLE)(LONG_PTR)-1; }

HANDLE WINAPI GetOwnerProcess(void) {
  ThreadRec* t = CoreSelf();
  return t ? (HANDLE)(uintptr_t)t->pProc->dwId : nullptr;
}

LPVOID WINAPI MapPtrToProcess(LPVOID lpv, HANDLE) { return lpv; }

// ---- Modules -----------------------------------------------------------------------------------

bool CoreModulePath(HMODULE hModule, std::u16string* pPath) {
  ThreadRec* self = CoreSelf();
  if (!self) return false;
  CoreLockT lk(g_core.lock);
  ProcRec* p = nullptr;
  if (!hModule) {
    p = self->pProc;
  } else {
    KObject* o = CoreObjFromHandle_L((HANDLE)hModule);
    if (o && o->nKind == HANDLE_KIND_PROCESS) p = o->pProc;
  }
  if (!p || p->fEnded) return false;
  *pPath = p->path;
  return true;
}

std::u16string CoreCurrentProgramPath(void) {
  std::u16string path;
  CoreModulePath(nullptr, &path);
  return path;
}

DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  std::u16string path;
  if (!CoreModulePath(hModule, &path)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (!lpFilename || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() + 1 > nSize) {
    path.copy(lpFilename, nSize - 1);
    lpFilename[nSize - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  path.copy(lpFilename, path.size());
  lpFilename[path.size()] = 0;
  return (DWORD)path.size();
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
  ThreadRec* self = CoreSelf();
  if (!self) return nullptr;
  if (!lpModuleName) return (HMODULE)(uintptr_t)self->pProc->dwId;
  CoreLockT lk(g_core.lock);
  for (ProcRec* p : g_core.procs) {
    if (p->fEnded) continue;
    size_t slash = p->path.rfind(u'\\');
    std::u16string file = slash == std::u16string::npos ? p->path : p->path.substr(slash + 1);
    if (CoreStrICmp(p->path.c_str(), lpModuleName) == 0 ||
        CoreStrICmp(file.c_str(), lpModuleName) == 0)
      if (p == self->pProc) return (HMODULE)(uintptr_t)p->dwId;
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}
