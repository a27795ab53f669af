// Start-up of the Windows build: loads the common controls and names the scratch folder.
#include "compat.h"

static WCHAR g_szScratch[MAX_PATH];
static WCHAR g_szChild[MAX_PATH];
static WCHAR g_szChildCmd[MAX_PATH + 40];

bool ConfPlatformStart() {
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_TAB_CLASSES |
                                              ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  if (!InitCommonControlsEx(&icc)) return false;
  DWORD n = GetTempPathW(MAX_PATH - 20, g_szScratch);
  if (n == 0 || n >= MAX_PATH - 20) return false;
  lstrcatW(g_szScratch, L"ostrel_conf");
  n = GetModuleFileNameW(nullptr, g_szChild, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  lstrcpyW(g_szChildCmd, L"\"");
  lstrcatW(g_szChildCmd, g_szChild);
  lstrcatW(g_szChildCmd, L"\" " CONF_CHILD_ARG);
  return true;
}

void ConfPlatformStop() {}

const WCHAR* ConfScratchDir() { return g_szScratch; }

const WCHAR* ConfChildPath() { return g_szChild; }
WCHAR* ConfChildCommandLine() { return g_szChildCmd; }
