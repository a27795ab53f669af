// Faults of the file system: every file operation that changes what is on disk is counted and
// logged here before it acts, and a fault armed by a test may refuse it or cut the device's power
// at it. The contract is in device.h ("Faults of the file system").
#define PLATFORM_CORE_PRIVATE
#include "internal_core.h"
#include "internal_file.h"

#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace {

const size_t kLogMax = 4096;  // operations kept for DeviceGetFileOp

// A fault waiting for its operation.
struct ArmedFault {
  DWORD dwProcessId;  // the process whose operations count (0: every process)
  int nKinds;         // DEVFILE_* mask of the kinds that count
  DWORD nLeft;        // operations to go: the fault fires when this reaches 0
  DWORD dwError;      // the error of a failure
  bool fPowerCut;     // cut the power instead of failing
};

std::mutex g_faultLock;                    // guards everything below
DWORD g_dwSerial = 0;                      // operations counted since the boot
std::map<DWORD, DWORD> g_perProcess;       // operations counted per process
std::deque<DeviceFileOp> g_log;            // the last kLogMax operations, oldest first
std::vector<ArmedFault> g_faults;          // faults not yet fired, in the order armed
bool g_fPowerOff = false;                  // the power was cut; cleared with the next root

// Copies a device path into szOut (MAX_PATH), cut to fit; "" for NULL.
void CopyPath(LPCWSTR psz, WCHAR* szOut) {
  size_t n = 0;
  for (; psz && psz[n] && n < MAX_PATH - 1; ++n) szOut[n] = psz[n];
  szOut[n] = 0;
}

// A host path below the device root as a device path ("\Program Files\x").
std::u16string DevicePathOf(const std::string& hostPath) {
  std::string root = FsGetRoot();
  std::string rel = hostPath;
  if (!root.empty() && rel.compare(0, root.size(), root) == 0) rel = rel.substr(root.size());
  std::u16string dev = FsToDevice(rel);
  for (char16_t& c : dev)
    if (c == u'/') c = u'\\';
  if (dev.empty() || dev[0] != u'\\') dev.insert(dev.begin(), u'\\');
  return dev;
}

// Ends every emulated program: each thread leaves at its next wait, as when its process is
// terminated; the exit code of every process is ERROR_NOT_READY. Then, when the caller is an
// emulated thread of a program that is still running, it ends here.
void StopEveryProgram() {
  ThreadRec* self = CoreSelf();
  if (!self) return;
  CoreLockT lk(g_core.lock);
  for (ProcRec* p : g_core.procs)
    if (p != g_core.pHostProc && !p->fEnded) p->dwExitCode = ERROR_NOT_READY;
  for (ThreadRec* t : g_core.threads)
    if (!t->fEnded && !t->fAdopted && !t->fTerminate) {
      t->fTerminate = true;
      t->dwExitCode = ERROR_NOT_READY;
      CoreWake_L(t);
    }
  CoreCheckExit_L(self, lk);
}

}  // namespace

DWORD FsBeginOp(int nKind, LPCWSTR pszPath, LPCWSTR pszPath2) {
  DWORD dwProcessId = GetCurrentProcessId();
  DWORD dwError = NO_ERROR;
  bool fCut = false;
  {
    std::lock_guard<std::mutex> lock(g_faultLock);
    DeviceFileOp op;
    memset(&op, 0, sizeof op);
    op.dwSerial = ++g_dwSerial;
    op.nKind = nKind;
    op.dwProcessId = dwProcessId;
    CopyPath(pszPath, op.szPath);
    CopyPath(pszPath2, op.szPath2);
    g_perProcess[dwProcessId]++;
    if (g_fPowerOff) {
      dwError = ERROR_NOT_READY;
    } else {
      for (size_t i = 0; i < g_faults.size(); ++i) {
        ArmedFault& f = g_faults[i];
        if (!(f.nKinds & nKind) || (f.dwProcessId && f.dwProcessId != dwProcessId)) continue;
        if (--f.nLeft > 0) continue;
        fCut = f.fPowerCut;
        dwError = fCut ? ERROR_NOT_READY : f.dwError;
        g_faults.erase(g_faults.begin() + (long)i);
        break;
      }
      if (fCut) g_fPowerOff = true;
    }
    op.dwError = dwError;
    g_log.push_back(op);
    if (g_log.size() > kLogMax) g_log.pop_front();
  }
  if (fCut) StopEveryProgram();
  return dwError;
}

void FsResetFaults(void) {
  std::lock_guard<std::mutex> lock(g_faultLock);
  g_dwSerial = 0;
  g_perProcess.clear();
  g_log.clear();
  g_faults.clear();
  g_fPowerOff = false;
}

DWORD FsBeginOpOnHost(int nKind, const std::string& hostPath) {
  return FsBeginOp(nKind, DevicePathOf(hostPath).c_str());
}

bool FsPowerIsOff(void) {
  std::lock_guard<std::mutex> lock(g_faultLock);
  return g_fPowerOff;
}

DWORD DeviceFileOpCount(DWORD dwProcessId) {
  std::lock_guard<std::mutex> lock(g_faultLock);
  if (!dwProcessId) return g_dwSerial;
  auto it = g_perProcess.find(dwProcessId);
  return it == g_perProcess.end() ? 0 : it->second;
}

bool DeviceGetFileOp(DWORD dwSerial, DeviceFileOp* pOp) {
  std::lock_guard<std::mutex> lock(g_faultLock);
  if (g_log.empty() || dwSerial < g_log.front().dwSerial || dwSerial > g_log.back().dwSerial) return false;
  *pOp = g_log[dwSerial - g_log.front().dwSerial];
  return true;
}

static bool Arm(DWORD dwProcessId, int nKinds, DWORD n, DWORD dwError, bool fPowerCut) {
  if (n == 0 || !(nKinds & DEVFILE_ANY)) return false;
  std::lock_guard<std::mutex> lock(g_faultLock);
  g_faults.push_back(ArmedFault{dwProcessId, nKinds & DEVFILE_ANY, n, dwError, fPowerCut});
  return true;
}

bool DeviceFailFileOp(DWORD dwProcessId, int nKinds, DWORD n, DWORD dwError) {
  if (dwError == NO_ERROR) return false;
  return Arm(dwProcessId, nKinds, n, dwError, false);
}

bool DeviceCutPowerAtFileOp(DWORD dwProcessId, int nKinds, DWORD n) {
  return Arm(dwProcessId, nKinds, n, ERROR_NOT_READY, true);
}

void DeviceCutPower(void) {
  {
    std::lock_guard<std::mutex> lock(g_faultLock);
    g_fPowerOff = true;
  }
  StopEveryProgram();
}

bool DevicePowerIsOff(void) { return FsPowerIsOff(); }

void DeviceClearFileFaults(void) {
  std::lock_guard<std::mutex> lock(g_faultLock);
  g_faults.clear();
}
