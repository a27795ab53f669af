// The emulator clock: emulator milliseconds since boot, running at a time scale (1 = real time).
#define PLATFORM_CORE_PRIVATE
#include "internal_core.h"

#include <chrono>
#include <thread>

namespace {

typedef std::chrono::steady_clock Clock;

std::mutex s_clockLock;                        // guards the four below (a leaf lock)
double s_dScale = 1.0;                         // the time scale set at boot
double s_dRate = 1.0;                          // emulator ms per real ms while threads run
Clock::time_point s_realBase = Clock::now();   // real time at s_dEmuBase
double s_dEmuBase = 0.0;                       // emulator ms at s_realBase

double NowLocked() {
  std::chrono::duration<double, std::milli> d = Clock::now() - s_realBase;
  return s_dEmuBase + d.count() * s_dRate;
}

void SetScaleLocked(double dScale) {
  s_dScale = dScale > 0 ? dScale : 1.0;
  // Below 1 the clock is virtual: it runs at real speed while threads work and jumps over the
  // time in which every emulated thread waits (CoreClockJump_L), so that pauses end in the
  // order of their deadlines whatever the host's scheduling.
  s_dRate = s_dScale < 1.0 ? 1.0 : 1.0 / s_dScale;
}

}  // namespace

void CoreClockReset(double dScale) {
  std::lock_guard<std::mutex> lk(s_clockLock);
  SetScaleLocked(dScale);
  s_realBase = Clock::now();
  s_dEmuBase = 0.0;
}

bool CoreClockVirtual_L(void) {
  std::lock_guard<std::mutex> lk(s_clockLock);
  return s_dScale < 1.0;
}

void CoreClockJump_L(double dEmuMs) {
  std::lock_guard<std::mutex> lk(s_clockLock);
  if (dEmuMs <= NowLocked()) return;
  s_realBase = Clock::now();
  s_dEmuBase = dEmuMs;
}

double CoreNowMs_L(void) {
  std::lock_guard<std::mutex> lk(s_clockLock);
  return NowLocked();
}

double CoreNowMs(void) { return CoreNowMs_L(); }

double CoreScale_L(void) {
  std::lock_guard<std::mutex> lk(s_clockLock);
  return s_dScale;
}

std::chrono::steady_clock::time_point CoreRealDeadline_L(double dDeadlineMs) {
  std::lock_guard<std::mutex> lk(s_clockLock);
  double dRealMs = (dDeadlineMs - s_dEmuBase) / s_dRate;
  if (dRealMs > 1e12) dRealMs = 1e12;
  return s_realBase + std::chrono::duration_cast<Clock::duration>(
                          std::chrono::duration<double, std::milli>(dRealMs));
}

void DeviceSetTimeScale(double dTimeScale) {
  if (!(dTimeScale > 0)) return;
  {
    std::lock_guard<std::mutex> lk(s_clockLock);
    double now = NowLocked();
    s_realBase = Clock::now();
    s_dEmuBase = now;
    SetScaleLocked(dTimeScale);
  }
  // Timed waits recompute their real deadlines.
  CoreLockT lk(g_core.lock);
  for (ThreadRec* t : g_core.threads) CoreWake_L(t);
}

double DeviceGetTimeScale(void) { return CoreScale_L(); }

double DeviceProcessPausedMs(DWORD dwProcessId) {
  CoreLockT lk(g_core.lock);
  ProcRec* p = CoreFindProc_L(dwProcessId);
  return p ? p->dPausedMs : 0.0;
}

DWORD WINAPI GetTickCount(void) { return (DWORD)(uint64_t)CoreNowMs_L(); }

void WINAPI Sleep(DWORD dwMilliseconds) {
  ThreadRec* t = CoreSelf();
  if (!t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
    return;
  }
  CoreLockT lk(g_core.lock);
  CoreCheckExit_L(t, lk);
  if (dwMilliseconds == 0) {
    lk.unlock();
    std::this_thread::yield();
    return;
  }
  bool fScaled = CoreScale_L() < 1.0;
  double dBound = dwMilliseconds < 2000 ? (double)dwMilliseconds : 2000.0;
  if (fScaled) {
    lk.unlock();
    CoreSettle(t, dBound);
    lk.lock();
  }
  if (t->pProc && dwMilliseconds != INFINITE) t->pProc->dPausedMs += dwMilliseconds;
  double dDeadline = CoreNowMs_L() + (dwMilliseconds == INFINITE ? 1e15 : (double)dwMilliseconds);
  while (CoreNowMs_L() < dDeadline) {
    CoreCheckExit_L(t, lk);
    CoreBlock_L(t, lk, BLOCK_SLEEP, dDeadline);
  }
  if (fScaled) {
    // Threads whose pauses ended before this one run first, as they would at real speed.
    lk.unlock();
    CoreSettle(t, dBound);
  }
}
