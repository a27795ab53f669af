// GetVersionEx: the device reports Windows CE 2.0.
#include <cstring>

#include "wince.h"

BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInfo) {
  if (lpVersionInfo == nullptr || lpVersionInfo->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  lpVersionInfo->dwMajorVersion = 2;
  lpVersionInfo->dwMinorVersion = 0;
  lpVersionInfo->dwBuildNumber = 0;
  lpVersionInfo->dwPlatformId = VER_PLATFORM_WIN32_CE;
  std::memset(lpVersionInfo->szCSDVersion, 0, sizeof lpVersionInfo->szCSDVersion);
  return TRUE;
}
