// Booting and shutting down the emulated device.
#define PLATFORM_CORE_PRIVATE
#include "../src/internal_core.h"
#include "../src/internal_fs.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

std::string s_lastError;     // why the last boot failed
std::string s_registryPath;  // host path of the registry file of the running device

}  // namespace

const char* DeviceLastError(void) { return s_lastError.c_str(); }

bool DeviceMountRoot(const char* pszHostDir) {
  return pszHostDir && *pszHostDir && FsSetRoot(pszHostDir);
}

bool DeviceIsBooted(void) {
  CoreLockT lk(g_core.lock);
  return g_core.fBooted;
}

bool DeviceBoot(const char* pszHostDir, const DeviceProgram* pPrograms, int cPrograms,
                double dTimeScale) {
  s_lastError.clear();
  if (DeviceIsBooted()) {
    s_lastError = "a device is already running";
    return false;
  }
  struct stat st;
  if (!pszHostDir || stat(pszHostDir, &st) != 0 || !S_ISDIR(st.st_mode) ||
      !FsSetRoot(pszHostDir)) {
    s_lastError = std::string("not a folder: ") + (pszHostDir ? pszHostDir : "(null)");
    return false;
  }
  s_registryPath = std::string(pszHostDir) + "/registry.txt";
  std::string err;
  if (!RegLoadFromFile(s_registryPath, &err)) {
    s_lastError = err.empty() ? "cannot read " + s_registryPath : err;
    RegReset();
    FsSetRoot("");
    return false;
  }
  CoreProgramTableSet(pPrograms, cPrograms);
  CoreClockReset(dTimeScale);
  CoreKeysReset();
  {
    CoreLockT lk(g_core.lock);
    g_core.fBooted = true;
    g_core.nBootGen++;
    g_core.dwNextThreadId = 0x00000106;
    g_core.dwNextProcessId = 0x00420002;
    g_core.nextAtom = 0xC000;
    g_core.nLiveHost = 0;
    CoreWindowsInit_L();
    g_core.pHostProc = CoreNewProc_L(u"\\Windows\\devhost.exe", nullptr);
    CoreAdoptAs_L(g_core.pHostProc);
  }
  CoreRunBootHooks();
  return true;
}

void DeviceShutdown(void) {
  ThreadRec* self = CoreSelf();
  if (!self) return;
  // End every emulated thread: each leaves at its next wait and destroys its windows.
  {
    CoreLockT lk(g_core.lock);
    for (ThreadRec* t : g_core.threads)
      if (!t->fEnded && !t->fAdopted) {
        t->fTerminate = true;
        CoreWake_L(t);
      }
  }
  {
    CoreLockT lk(g_core.lock);
    auto start = std::chrono::steady_clock::now();
    while (g_core.nLiveHost > 0) {
      // Answer messages they send us while they end.
      if (CoreProcessOneSent_L(self, lk)) continue;
      self->nBlock = BLOCK_SETTLING;
      g_core.liveCv.wait_for(lk, std::chrono::milliseconds(5));
      self->nBlock = BLOCK_RUNNING;
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) {
        fprintf(stderr, "DeviceShutdown: an emulated thread does not end; giving up\n");
        abort();
      }
    }
  }
  CoreJoinFinished();
  // The adopted threads: this one's windows are destroyed with their messages.
  CoreDestroyThreadWindows(self);
  {
    CoreLockT lk(g_core.lock);
    for (ThreadRec* t : std::vector<ThreadRec*>(g_core.threads))
      if (t->fAdopted && !t->fEnded) {
        CoreFreeThreadWindowsSilently_L(t);
        t->fCleanup = true;
        CoreProcessThreadEnded_L(t);
      }
    CoreEndHostProcess_L();
  }
  CoreJoinFinished();
  CoreRunShutdownHooks();
  if (!FsPowerIsOff()) RegSaveToFile(s_registryPath);  // after a power cut nothing is written
  RegReset();
  std::vector<std::thread> hosts;
  {
    CoreLockT lk(g_core.lock);
    for (ThreadRec* t : g_core.threads)
      if (t->host.joinable()) hosts.push_back(std::move(t->host));
  }
  for (std::thread& th : hosts) th.join();
  {
    CoreLockT lk(g_core.lock);
    CoreWindowsReset_L();
    // Records still held by open handles.
    for (ThreadRec* t : g_core.threads) delete t;
    g_core.threads.clear();
    for (ThreadRec* t : g_core.retired) delete t;
    g_core.retired.clear();
    for (ProcRec* p : g_core.procs) delete p;
    g_core.procs.clear();
    CoreKernelResetAll_L();
    g_core.pHostProc = nullptr;
    g_core.fBooted = false;
    g_core.nBootGen++;
  }
  CoreForgetSelf();
  FsSetRoot("");
}
