// GetLastError / SetLastError: one error code per thread.
#include "wince.h"

static thread_local DWORD t_dwLastError = 0;  // the calling thread's last error

DWORD WINAPI GetLastError(void) { return t_dwLastError; }
void WINAPI SetLastError(DWORD dwErrCode) { t_dwLastError = dwErrCode; }
