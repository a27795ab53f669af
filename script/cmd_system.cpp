// System-state statements: the Active Desktop settings saved into and restored from a bookmark's
// values, the lookup of a recent document in a registry list or in the recent-documents folder,
// and the replacement of the shell's "Explore" window after a program start.
#include "interp.h"

HKEY GetRegistryRoot(LPCWSTR pszName) {
  if (pszName && (_wcsicmp(pszName, TEXT("HKCU")) == 0 ||
                  _wcsicmp(pszName, TEXT("HKEY_CURRENT_USER")) == 0))
    return HKEY_CURRENT_USER;
  return HKEY_LOCAL_MACHINE;
}

// ---- The Active Desktop record ----------------------------------------------------------------------

// The record while it is built: bytes, and how many are in use.
typedef struct DesktopRecord {
  BYTE* pb;  // ACTIVE_DESKTOP_MAX bytes, zeroed
  int cb;    // bytes in use
} DesktopRecord;

static void AppendByte(DesktopRecord* r, BYTE b) { r->pb[r->cb++] = b; }

static void AppendDword(DesktopRecord* r, DWORD dw) {
  for (int i = 0; i < 4; i++) AppendByte(r, (BYTE)(dw >> (8 * i)));
}

// A text with its one-byte length (cut to ACTIVE_DESKTOP_TEXT_MAX characters), little-endian.
static void AppendText(DesktopRecord* r, LPCWSTR psz, int cch) {
  AppendByte(r, (BYTE)cch);
  for (int i = 0; i < cch; i++) {
    AppendByte(r, (BYTE)psz[i]);
    AppendByte(r, (BYTE)(psz[i] >> 8));
  }
}

static int CutLength(LPCWSTR psz) {
  int cch = (int)wcslen(psz);
  return cch > ACTIVE_DESKTOP_TEXT_MAX ? ACTIVE_DESKTOP_TEXT_MAX : cch;
}

static DWORD QueryDword(HKEY hKey, LPCWSTR pszName, DWORD dwPreset) {
  DWORD dw = dwPreset, cb = sizeof(dw);
  if (RegQueryValueExW(hKey, pszName, NULL, NULL, (LPBYTE)&dw, &cb) != ERROR_SUCCESS) return dwPreset;
  return dw;
}

// A text value into psz (cbData bytes of room, one more character kept for the terminator);
// empty when it cannot be read.
static void QueryText(HKEY hKey, LPCWSTR pszName, LPWSTR psz, DWORD cbData) {
  DWORD cb = cbData;
  memset(psz, 0, cbData + sizeof(WCHAR));
  if (RegQueryValueExW(hKey, pszName, NULL, NULL, (LPBYTE)psz, &cb) != ERROR_SUCCESS) psz[0] = 0;
  psz[cbData / sizeof(WCHAR)] = 0;
}

// Appends one item subkey; FALSE when it does not fit into the record (nothing is appended).
static BOOL AppendItem(DesktopRecord* r, HKEY hItem, LPCWSTR pszName) {
  WCHAR szUrl[261], szTitle[101];
  BYTE bOnDesktop = (BYTE)QueryDword(hItem, TEXT("OnDesktop"), 0);
  QueryText(hItem, TEXT("URL"), szUrl, 520);
  QueryText(hItem, TEXT("Title"), szTitle, 200);
  int cchName = CutLength(pszName), cchUrl = CutLength(szUrl), cchTitle = CutLength(szTitle);
  int cbItem = 1 + 2 * cchName + 1 + 1 + 2 * cchUrl + 1 + 2 * cchTitle;
  if (r->cb + cbItem > ACTIVE_DESKTOP_MAX) return FALSE;
  AppendText(r, pszName, cchName);
  AppendByte(r, bOnDesktop);
  AppendText(r, szUrl, cchUrl);
  AppendText(r, szTitle, cchTitle);
  return TRUE;
}

void SaveActiveDesktop(LONG** ppValues) {
  if (!ppValues) return;
  HKEY hKey;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, ACTIVE_DESKTOP_KEY, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
    return;
  DesktopRecord r;
  r.pb = (BYTE*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, ACTIVE_DESKTOP_MAX + 4);
  r.cb = 0;
  if (!r.pb) {
    RegCloseKey(hKey);
    return;
  }
  AppendByte(&r, (BYTE)QueryDword(hKey, TEXT("DesktopEnabled"), 1));
  for (int i = 1; i <= 5; i++) {
    WCHAR szName[16];
    wsprintfW(szName, TEXT("WndHeight%i"), i);
    AppendDword(&r, QueryDword(hKey, szName, 0));
  }
  int nCountAt = r.cb;
  AppendByte(&r, 0);
  int nItems = 0;
  for (DWORD dwIndex = 0; nItems < 255; dwIndex++) {
    WCHAR szName[10];
    DWORD cchName = 10;
    if (RegEnumKeyExW(hKey, dwIndex, szName, &cchName, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
      break;
    HKEY hItem;
    if (RegOpenKeyExW(hKey, szName, 0, KEY_READ, &hItem) != ERROR_SUCCESS) continue;
    BOOL fFits = AppendItem(&r, hItem, szName);
    RegCloseKey(hItem);
    if (!fFits) break;  // the record is full: later items are left out
    nItems++;
  }
  r.pb[nCountAt] = (BYTE)nItems;
  LONG nWords = (r.cb + 3) / 4;
  SIZE_T cbValues = sizeof(LONG) * (SIZE_T)(nWords + 1);
  LONG* pValues = *ppValues ? (LONG*)HeapReAlloc(GetProcessHeap(), 0, *ppValues, cbValues)
                            : (LONG*)HeapAlloc(GetProcessHeap(), 0, cbValues);
  if (pValues) {
    pValues[0] = nWords;
    memcpy(pValues + 1, r.pb, sizeof(LONG) * (size_t)nWords);
    *ppValues = pValues;
  }
  HeapFree(GetProcessHeap(), 0, r.pb);
  RegCloseKey(hKey);
}

// Reading a stored record: never past its W words.
typedef struct DesktopReader {
  const BYTE* pb;  // the record's bytes
  int cb;          // 4 x W
  int nAt;         // next byte
  BOOL fShort;     // the record ended before a field was complete
} DesktopReader;

static BYTE ReadByte(DesktopReader* r) {
  if (r->nAt >= r->cb) {
    r->fShort = TRUE;
    return 0;
  }
  return r->pb[r->nAt++];
}

static DWORD ReadDword(DesktopReader* r) {
  DWORD dw = 0;
  for (int i = 0; i < 4; i++) dw |= (DWORD)ReadByte(r) << (8 * i);
  return dw;
}

// A text with its one-byte length into psz (256 characters of room, terminated).
static int ReadText(DesktopReader* r, LPWSTR psz) {
  int cch = ReadByte(r);
  for (int i = 0; i < cch; i++) {
    WCHAR lo = ReadByte(r);
    psz[i] = (WCHAR)(lo | (ReadByte(r) << 8));
  }
  psz[cch] = 0;
  return cch;
}

static void SetDword(HKEY hKey, LPCWSTR pszName, DWORD dw) {
  RegSetValueExW(hKey, pszName, 0, REG_DWORD, (const BYTE*)&dw, sizeof(dw));
}

static void SetText(HKEY hKey, LPCWSTR pszName, LPCWSTR psz, int cch) {
  RegSetValueExW(hKey, pszName, 0, REG_SZ, (const BYTE*)psz, (DWORD)(2 * cch + 2));
}

void RestoreActiveDesktop(const LONG* pValues) {
  if (!pValues || pValues[0] <= 0) return;
  HKEY hKey;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, ACTIVE_DESKTOP_KEY, 0, KEY_WRITE, &hKey) != ERROR_SUCCESS)
    return;
  DesktopReader r;
  r.pb = (const BYTE*)(pValues + 1);
  r.cb = pValues[0] > ACTIVE_DESKTOP_MAX ? 4 * ACTIVE_DESKTOP_MAX : 4 * (int)pValues[0];
  r.nAt = 0;
  r.fShort = FALSE;
  BYTE bEnabled = ReadByte(&r);
  DWORD adwHeight[5];
  for (int i = 0; i < 5; i++) adwHeight[i] = ReadDword(&r);
  int nItems = ReadByte(&r);
  if (!r.fShort) {
    SetDword(hKey, TEXT("DesktopEnabled"), bEnabled);
    for (int i = 1; i <= 5; i++) {
      WCHAR szName[16];
      wsprintfW(szName, TEXT("WndHeight%i"), i);
      SetDword(hKey, szName, adwHeight[i - 1]);
    }
  }
  for (int n = 0; n < nItems && !r.fShort; n++) {
    WCHAR szName[256], szUrl[256], szTitle[256];
    ReadText(&r, szName);
    BYTE bOnDesktop = ReadByte(&r);
    int cchUrl = ReadText(&r, szUrl);
    int cchTitle = ReadText(&r, szTitle);
    if (r.fShort) break;
    HKEY hItem;
    if (RegOpenKeyExW(hKey, szName, 0, KEY_WRITE, &hItem) != ERROR_SUCCESS) continue;
    SetDword(hItem, TEXT("OnDesktop"), bOnDesktop);
    SetText(hItem, TEXT("URL"), szUrl, cchUrl);
    SetText(hItem, TEXT("Title"), szTitle, cchTitle);
    RegCloseKey(hItem);
  }
  RegCloseKey(hKey);
}

// ---- Recent documents ---------------------------------------------------------------------------------

BOOL FindMruText(HKEY hRoot, LPCWSTR pszKey, LPCWSTR pszText, LPWSTR pszOut, int cchOut) {
  if (!pszText || !pszOut || cchOut <= 0) return FALSE;
  HKEY hKey;
  if (RegOpenKeyExW(hRoot, pszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return FALSE;
  BOOL fFound = FindMruTextInKey(hKey, pszText, pszOut, cchOut);
  RegCloseKey(hKey);
  return fFound;
}

BOOL FindMruTextInKey(HKEY hKey, LPCWSTR pszText, LPWSTR pszOut, int cchOut) {
  if (!pszText || !pszOut || cchOut <= 0) return FALSE;
  // The search ends after the values the key had when it began, and at the first failure other
  // than a value too large for the buffers (passed over): a key deleted meanwhile fails at every
  // index.
  DWORD cValues = 0;
  if (RegQueryInfoKeyW(hKey, NULL, NULL, NULL, NULL, NULL, NULL, &cValues, NULL, NULL, NULL,
                       NULL) != ERROR_SUCCESS)
    return FALSE;
  BOOL fFound = FALSE;
  size_t cchText = wcslen(pszText);
  for (DWORD dwIndex = 0; dwIndex < cValues; dwIndex++) {
    WCHAR szName[16];
    WCHAR szData[262];  // 522 bytes of data and a terminator of our own
    DWORD cchName = 16, dwType = 0, cbData = 522;
    memset(szData, 0, sizeof(szData));
    LONG lErr = RegEnumValueW(hKey, dwIndex, szName, &cchName, NULL, &dwType, (LPBYTE)szData,
                              &cbData);
    if (lErr == ERROR_MORE_DATA) continue;
    if (lErr != ERROR_SUCCESS) break;
    if (dwType != REG_SZ || !szData[0]) continue;
    LPCWSTR pAt = wcsstr(szData, pszText);
    if (!pAt) continue;
    CopyTextCut(pszOut, cchOut, szData);
    fFound = TRUE;
    LPCWSTR pAfter = pAt + cchText;
    if (*pAfter == '.' && !wcschr(pAfter + 1, '.')) break;
  }
  return fFound;
}

BOOL FindRecentShortcut(LPCWSTR pszFolder, LPCWSTR pszText, LPWSTR pszOut, int cchOut) {
  if (!pszOut || cchOut <= 0) return FALSE;
  pszOut[0] = 0;
  if (!pszFolder || !pszText || wcslen(pszFolder) > MAX_PATH - 4) return FALSE;
  WCHAR szPattern[MAX_PATH];
  wsprintfW(szPattern, TEXT("%s%s"), pszFolder, TEXT("*.*"));
  WIN32_FIND_DATAW data;
  HANDLE hFind = FindFirstFileW(szPattern, &data);
  if (hFind == INVALID_HANDLE_VALUE) return FALSE;
  BOOL fFound = FALSE;
  do {
    if (wcslen(pszFolder) + wcslen(data.cFileName) >= MAX_PATH) continue;
    WCHAR szPath[MAX_PATH];
    wsprintfW(szPath, TEXT("%s%s"), pszFolder, data.cFileName);
    WCHAR szTarget[MAX_PATH + 1];
    if (!SHGetShortcutTarget(szPath, szTarget, MAX_PATH)) szTarget[0] = 0;
    szTarget[MAX_PATH] = 0;
    if (!wcsstr(data.cFileName, pszText) && !wcsstr(szTarget, pszText)) continue;
    if (szTarget[0]) {
      size_t cch = wcslen(szTarget);
      if (szTarget[cch - 1] == '"') szTarget[cch - 1] = 0;
      CopyTextCut(pszOut, cchOut, szTarget[0] == '"' ? szTarget + 1 : szTarget);
    } else {
      CopyTextCut(pszOut, cchOut, szPath);
    }
    fFound = TRUE;
  } while (!fFound && FindNextFileW(hFind, &data));
  FindClose(hFind);
  return fFound;
}

// ---- The shell's Explore window ------------------------------------------------------------------------

HWND ResolveExploreWindow(Node* pApp, HWND hwnd) {
  if (!pApp) return hwnd;
  Node* pExplore = FindDescendant(pApp, (LONG_PTR)TEXT("Explore"), FIND_BY_NAME, TRUE, FALSE);
  ClearVisitMarks(pApp);
  if (!pExplore) return hwnd;
  HWND hwndExplore = FindWindowW(TEXT("Explore"), TEXT(""));
  if (!hwndExplore) return hwnd;
  Node temp;
  memset(&temp, 0, sizeof(temp));
  NodeInit(&temp);
  RecordWindow(&temp, hwnd);
  Node* pSnapshot = SnapshotWindow(&temp, hwnd);
  BOOL fLoading = pSnapshot && FindDescendant(pSnapshot, (LONG_PTR)TEXT("LOADWindowClass"),
                                              FIND_BY_NAME, TRUE, FALSE) != NULL;
  NodeFree(pSnapshot);
  HWND hwndResult = hwnd;
  if (!fLoading) {
    // The Explore window is the shell's and is destroyed on the shell's thread: only once the
    // shell has just answered (a bounded exchange that sets the error flag when it does not).
    if (ExchangeMessage(hwndExplore, WM_NULL, 0, 0, NULL)) DestroyWindow(hwndExplore);
    hwndResult = GetForegroundTopWindow();
  }
  LocalFree(temp.pszName);
  return hwndResult;
}

// ---- Statements ------------------------------------------------------------------------------------------

void ExecSaveActiveDesktop(ScriptContext* c) {
  if (c->pBookmark) SaveActiveDesktop(&c->pBookmark->pValues);
}

void ExecRestoreActiveDesktop(ScriptContext* c) {
  if (c->pBookmark) RestoreActiveDesktop(c->pBookmark->pValues);
}

void ExecGetMruRegistryText(ScriptContext* c) {
  Statement* s = c->pStatement;
  LONG_PTR lRoot, lKey, lText;
  if (!ArgEval(c, s->pArg1, &lRoot) || !ArgEval(c, s->pArg2, &lKey) ||
      !ArgEval(c, s->pArg3, &lText))
    return;
  LPCWSTR pszText = (LPCWSTR)lText;
  if (!FindMruText(GetRegistryRoot((LPCWSTR)lRoot), (LPCWSTR)lKey, pszText, c->pszText,
                   STATEMENT_TEXT_CCH))
    FindRecentShortcut(RECENT_FOLDER, pszText, c->pszText, STATEMENT_TEXT_CCH);
  if (!c->pszText[0]) {
    c->nStatus = 0;
    return;
  }
  SetTextResult(c);
}
