// The worker thread: runs one save or restore request each time the window thread resumes it,
// then suspends itself until the next one.
#include "agent.h"

#include "bookmarks.h"

DWORD WINAPI WorkerThreadProc(LPVOID) {
  while (g_fWorkerRun) {
    SetWorkerBusy(1);
    if (g_fSaveRequest) {
      SaveBookmark();
    } else {
      HCURSOR hPrevious = SetCursor(LoadCursorW(NULL, IDC_WAIT));
      RestoreBookmark();
      SetCursor(hPrevious);
    }
    SetWorkerBusy(0);
    InterlockedIncrement(&g_nWorkerRequests);
    SuspendThread(g_hWorkerThread);
  }
  ExitThread(0);
  return 0;
}
