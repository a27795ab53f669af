// The shell's Active Desktop settings: read from and written to the registry key that the desktop
// shows, and the sample settings of a fresh device.
#include "shell.h"

namespace {

// Returns dwDefault when the value is missing, is not a REG_DWORD, or does not hold exactly four
// bytes.
DWORD ReadDword(HKEY hKey, LPCWSTR pszName, DWORD dwDefault) {
  DWORD dw = 0, cb = sizeof(dw), dwType = 0;
  if (RegQueryValueExW(hKey, pszName, NULL, &dwType, (LPBYTE)&dw, &cb) != ERROR_SUCCESS ||
      dwType != REG_DWORD || cb != sizeof(dw))
    return dwDefault;
  return dw;
}

std::basic_string<WCHAR> ReadString(HKEY hKey, LPCWSTR pszName) {
  WCHAR sz[261];
  // One WCHAR is held back from the size given to the registry, so with the buffer zeroed first
  // the text always ends in a zero; a value too long for the buffer makes the query fail and
  // yields an empty string.
  DWORD cb = sizeof(sz) - sizeof(WCHAR), dwType = 0;
  memset(sz, 0, sizeof(sz));
  if (RegQueryValueExW(hKey, pszName, NULL, &dwType, (LPBYTE)sz, &cb) != ERROR_SUCCESS ||
      dwType != REG_SZ)
    return std::basic_string<WCHAR>();
  return std::basic_string<WCHAR>(sz);
}

void WriteDword(HKEY hKey, LPCWSTR pszName, DWORD dw) {
  RegSetValueExW(hKey, pszName, 0, REG_DWORD, (const BYTE*)&dw, sizeof(dw));
}

void WriteString(HKEY hKey, LPCWSTR pszName, const std::basic_string<WCHAR>& s) {
  // The size passed includes the terminating zero.
  RegSetValueExW(hKey, pszName, 0, REG_SZ, (const BYTE*)s.c_str(),
                 (DWORD)((s.size() + 1) * sizeof(WCHAR)));
}

// Index 0 gives "WndHeight1", index 4 gives "WndHeight5"; the names fit easily in the callers'
// 16-character buffers.
void HeightName(int i, WCHAR* psz) { wsprintfW(psz, TEXT("WndHeight%i"), i + 1); }

}  // namespace

bool operator==(const ShellDesktopItem& a, const ShellDesktopItem& b) {
  return a.name == b.name && a.fOnDesktop == b.fOnDesktop && a.url == b.url && a.title == b.title;
}

// Items are compared in order, so the same items listed in a different order count as different
// settings.
bool operator==(const ShellActiveDesktop& a, const ShellActiveDesktop& b) {
  if (a.fEnabled != b.fEnabled || a.items != b.items) return false;
  for (int i = 0; i < SHELL_HEIGHTS; i++)
    if (a.aHeights[i] != b.aHeights[i]) return false;
  return true;
}

BOOL ShellReadActiveDesktop(ShellActiveDesktop* pad) {
  *pad = ShellActiveDesktop();
  HKEY hKey = NULL;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, SHELL_AD_KEY, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
    return FALSE;
  // Only the low byte decides: a stored 0x100 reads as disabled, and a missing value reads as
  // enabled.
  pad->fEnabled = (ReadDword(hKey, TEXT("DesktopEnabled"), 1) & 0xFF) != 0;
  for (int i = 0; i < SHELL_HEIGHTS; i++) {
    WCHAR szName[16];
    HeightName(i, szName);
    pad->aHeights[i] = ReadDword(hKey, szName, 0);
  }
  for (DWORD dwIndex = 0;; dwIndex++) {
    WCHAR szSub[64];
    // cch is both input and output, so it is set to the buffer size again on every pass.
    DWORD cch = 64;
    // Enumeration stops at the first failure, normally when dwIndex passes the last subkey.
    if (RegEnumKeyExW(hKey, dwIndex, szSub, &cch, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
    HKEY hItem = NULL;
    // A subkey that cannot be opened is skipped and the next index is tried.
    if (RegOpenKeyExW(hKey, szSub, 0, KEY_READ, &hItem) != ERROR_SUCCESS) continue;
    ShellDesktopItem item;
    item.name = szSub;
    item.fOnDesktop = (ReadDword(hItem, TEXT("OnDesktop"), 0) & 0xFF) != 0;
    item.url = ReadString(hItem, TEXT("URL"));
    item.title = ReadString(hItem, TEXT("Title"));
    RegCloseKey(hItem);
    pad->items.push_back(item);
  }
  RegCloseKey(hKey);
  return TRUE;
}

BOOL ShellWriteActiveDesktop(const ShellActiveDesktop& ad) {
  HKEY hKey = NULL;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, SHELL_AD_KEY, 0, NULL, 0, KEY_WRITE, NULL, &hKey, NULL) !=
      ERROR_SUCCESS)
    return FALSE;
  WriteDword(hKey, TEXT("DesktopEnabled"), ad.fEnabled ? 1 : 0);
  for (int i = 0; i < SHELL_HEIGHTS; i++) {
    WCHAR szName[16];
    HeightName(i, szName);
    WriteDword(hKey, szName, ad.aHeights[i]);
  }
  // Becomes FALSE if any item's subkey cannot be created; the remaining items are still written.
  // Subkeys absent from ad are left in the registry.
  BOOL fOk = TRUE;
  for (const ShellDesktopItem& item : ad.items) {
    HKEY hItem = NULL;
    if (RegCreateKeyExW(hKey, item.name.c_str(), 0, NULL, 0, KEY_WRITE, NULL, &hItem, NULL) !=
        ERROR_SUCCESS) {
      fOk = FALSE;
      continue;
    }
    WriteDword(hItem, TEXT("OnDesktop"), item.fOnDesktop ? 1 : 0);
    WriteString(hItem, TEXT("URL"), item.url);
    WriteString(hItem, TEXT("Title"), item.title);
    RegCloseKey(hItem);
  }
  RegCloseKey(hKey);
  return fOk;
}

std::vector<ShellDesktopItem> ShellShownItems(const ShellActiveDesktop& ad) {
  std::vector<ShellDesktopItem> shown;
  // When disabled, no panes are shown, whatever each item's "OnDesktop" says.
  if (!ad.fEnabled) return shown;
  for (const ShellDesktopItem& item : ad.items)
    if (item.fOnDesktop) shown.push_back(item);
  return shown;
}

int ShellPaneHeight(const ShellActiveDesktop& ad, int i) {
  // With heights {60, 30, 0, 0, 0}: pane 0 is 60, pane 2 is 40 (the default), and pane 5 is also
  // 40.
  if (i >= 0 && i < SHELL_HEIGHTS && ad.aHeights[i] != 0) return (int)ad.aHeights[i];
  return SHELL_PANE_DEFAULT_CY;
}

ShellActiveDesktop ShellSampleActiveDesktop(void) {
  ShellActiveDesktop ad;
  ad.fEnabled = true;
  ad.aHeights[0] = 60;
  ad.aHeights[1] = 30;
  ad.aHeights[2] = 0;
  ad.aHeights[3] = 0;
  ad.aHeights[4] = 0;
  // Subkeys in name order, as the registry lists them.
  ad.items = {
      {TEXT("Calendar"), true, TEXT("file://\\Windows\\Desktop\\calendar.htm"), TEXT("Today's appointments")},
      {TEXT("News"), false, TEXT("http://news.example.com/handheld"), TEXT("Headlines")},
      {TEXT("Tasks"), true, TEXT("file://\\Windows\\Desktop\\tasks.htm"), TEXT("Open tasks")},
      {TEXT("Weather"), false, TEXT("http://weather.example.com/today"), TEXT("Weather")},
  };
  return ad;
}
