// Start-up of the Windows build: loads the common controls and names the scratch folder.
#include "compat.h"

static WCHAR g_szScratch[MAX_PATH];

bool ConfPlatformStart() {
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_TAB_CLASSES |
                                              ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  if (!InitCommonControlsEx(&icc)) return false;
  DWORD n = GetTempPathW(MAX_PATH - 20, g_szScratch);
  if (n == 0 || n >= MAX_PATH - 20) return false;
  lstrcatW(g_szScratch, L"ostrel_conf");
  return true;
}

bool ConfPlatformStop() { return true; }

const WCHAR* ConfScratchDir() { return g_szScratch; }
