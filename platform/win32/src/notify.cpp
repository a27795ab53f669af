// SendNotifyMessageW of the device's programs. On the device all programs share one address
// space, so a program may send another program's window, without waiting, a message whose
// parameters point into its own memory (the agent's scripts send EM_GETSEL with the addresses of
// two of their variables, then pause while the program answers). Windows refuses such a message
// between threads (ERROR_MESSAGE_SYNC_ONLY), as it cannot know that the memory stays valid. Here
// the programs are threads of one process: a courier thread delivers those messages with
// SendMessageW, in the order they were sent, and the sender goes on at once, as on the device.
// While the courier holds messages, later notifications take the same way so the order stays.
// A sender that pauses (Sleep) first lets the courier deliver what it handed it (bounded): on the
// device the pause gives the receiving program its turn, and the scripts read the answers after
// it. A receiver that does not answer within a bound does not hold up the rest.
#include "internal.h"

#include <deque>
#include <map>

namespace {

struct Notification {
  HWND hwnd;
  UINT uMsg;
  WPARAM wParam;
  LPARAM lParam;
  DWORD dwSender;  // the sending thread
};

CRITICAL_SECTION g_lock;
INIT_ONCE g_once = INIT_ONCE_STATIC_INIT;
HANDLE g_hWake = NULL;
std::deque<Notification> g_queue;
LONG g_nPending = 0;  // queued, or being delivered
std::map<DWORD, LONG> g_bySender;  // the same, by sending thread

DWORD WINAPI Courier(LPVOID) {
  for (;;) {
    WaitForSingleObject(g_hWake, INFINITE);
    for (;;) {
      Notification n;
      EnterCriticalSection(&g_lock);
      if (g_queue.empty()) {
        LeaveCriticalSection(&g_lock);
        break;
      }
      n = g_queue.front();
      g_queue.pop_front();
      LeaveCriticalSection(&g_lock);
      DWORD_PTR dwResult;
      ::SendMessageTimeoutW(n.hwnd, n.uMsg, n.wParam, n.lParam, SMTO_NORMAL, 5000, &dwResult);
      EnterCriticalSection(&g_lock);
      if (--g_bySender[n.dwSender] == 0) g_bySender.erase(n.dwSender);
      LeaveCriticalSection(&g_lock);
      InterlockedDecrement(&g_nPending);
    }
  }
  return 0;
}

BOOL CALLBACK Start(PINIT_ONCE, PVOID, PVOID*) {
  InitializeCriticalSection(&g_lock);
  g_hWake = CreateEventW(NULL, FALSE, FALSE, NULL);
  HANDLE h = ::CreateThread(NULL, 0, Courier, NULL, 0, NULL);
  if (h) ::CloseHandle(h);
  return g_hWake && h;
}

bool Ready() { return InitOnceExecuteOnce(&g_once, Start, NULL, NULL) != FALSE; }

void Hand(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  EnterCriticalSection(&g_lock);
  InterlockedIncrement(&g_nPending);
  ++g_bySender[GetCurrentThreadId()];
  g_queue.push_back({hwnd, uMsg, wParam, lParam, GetCurrentThreadId()});
  LeaveCriticalSection(&g_lock);
  SetEvent(g_hWake);
}

}  // namespace

bool DevCourierBusy(void) { return InterlockedCompareExchange(&g_nPending, 0, 0) != 0; }

BOOL DevSendNotifyMessageW(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // A window of the calling thread: an ordinary send, done on return.
  if (!IsWindow(hwnd) || ::GetWindowThreadProcessId(hwnd, NULL) == GetCurrentThreadId() || !Ready())
    return ::SendNotifyMessageW(hwnd, uMsg, wParam, lParam);
  if (!DevCourierBusy() && ::SendNotifyMessageW(hwnd, uMsg, wParam, lParam)) return TRUE;
  if (!IsWindow(hwnd)) return FALSE;
  Hand(hwnd, uMsg, wParam, lParam);
  return TRUE;
}

void DevCourierDrain(DWORD dwMaxRealMs) {
  if (!DevCourierBusy()) return;
  DWORD dwStart = GetTickCount();
  for (;;) {
    EnterCriticalSection(&g_lock);
    bool fMine = g_bySender.count(GetCurrentThreadId()) != 0;
    LeaveCriticalSection(&g_lock);
    if (!fMine || GetTickCount() - dwStart >= dwMaxRealMs) return;
    ::Sleep(1);
  }
}
