// The registry API: keys, values, enumeration, on the in-memory tree.
#include <time.h>

#include <algorithm>
#include <map>

#include "internal_fs.h"
#include "internal_registry.h"

std::mutex g_regLock;

namespace {

RegKey g_roots[kRegRootCount] = {
    {u"HKEY_CLASSES_ROOT", nullptr, {}, {}, {0, 0}, 1, false},
    {u"HKEY_CURRENT_USER", nullptr, {}, {}, {0, 0}, 1, false},
    {u"HKEY_LOCAL_MACHINE", nullptr, {}, {}, {0, 0}, 1, false},
    {u"HKEY_USERS", nullptr, {}, {}, {0, 0}, 1, false},
};
std::map<uintptr_t, RegKey*> g_openKeys;  // open key handles
uintptr_t g_nextKey = 0x100;              // next key handle value

const size_t kMaxKeyName = 255;      // characters in one key name
const size_t kMaxValueName = 16383;  // characters in a value name

FILETIME Now() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  uint64_t t = ((uint64_t)ts.tv_sec + 11644473600ull) * 10000000ull + (uint64_t)ts.tv_nsec / 100;
  return FILETIME{(DWORD)t, (DWORD)(t >> 32)};
}

// Detaches key from its parent and frees every part that no handle holds.
void DeleteSubtree(RegKey* key) {
  for (RegKey* child : key->children) DeleteSubtree(child);
  key->children.clear();
  key->values.clear();
  key->fDeleted = true;
  key->pParent = nullptr;
  if (key->nOpen == 0) delete key;
}

// The key behind a handle (a root constant or an open key), or NULL.
RegKey* KeyOf(HKEY hKey, LONG* pErr) {
  uintptr_t v = reinterpret_cast<uintptr_t>(hKey);
  for (int i = 0; i < kRegRootCount; ++i) {
    if (v == (uintptr_t)(intptr_t)(int32_t)(0x80000000u + i)) return &g_roots[i];
  }
  auto it = g_openKeys.find(v);
  if (it == g_openKeys.end()) {
    *pErr = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  if (it->second->fDeleted) {
    *pErr = ERROR_KEY_DELETED;
    return nullptr;
  }
  return it->second;
}

HKEY NewHandle(RegKey* key) {
  uintptr_t v = g_nextKey;
  g_nextKey += 4;
  ++key->nOpen;
  g_openKeys[v] = key;
  return reinterpret_cast<HKEY>(v);
}

// Splits "a\b\c" into names; false (ERROR_INVALID_PARAMETER) for a name too long.
bool SplitPath(LPCWSTR path, std::vector<std::u16string>* pParts) {
  if (!path) return true;
  std::u16string part;
  for (const WCHAR* p = path;; ++p) {
    if (*p == u'\\' || *p == 0) {
      if (part.size() > kMaxKeyName) return false;
      if (!part.empty()) pParts->push_back(part);
      part.clear();
      if (!*p) return true;
    } else {
      part += *p;
    }
  }
}

std::u16string NameOf(LPCWSTR p) { return p ? std::u16string(p) : std::u16string(); }

// Copies name into buf of *pcch characters with its terminator; ERROR_MORE_DATA when it does not fit.
LONG CopyName(const std::u16string& name, LPWSTR buf, LPDWORD pcch, bool fCheckOnly) {
  if (!pcch) return ERROR_INVALID_PARAMETER;
  if (name.size() + 1 > *pcch || !buf) {
    *pcch = (DWORD)name.size() + 1;
    return ERROR_MORE_DATA;
  }
  if (fCheckOnly) return ERROR_SUCCESS;
  memcpy(buf, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  *pcch = (DWORD)name.size();
  return ERROR_SUCCESS;
}

bool NameLess(const RegKey* a, const RegKey* b) {
  return _wcsicmp(a->name.c_str(), b->name.c_str()) < 0;
}

}  // namespace

RegKey* RegRoot(int i) { return &g_roots[i]; }

RegKey* RegRootByName(const std::u16string& name) {
  for (RegKey& root : g_roots)
    if (_wcsicmp(root.name.c_str(), name.c_str()) == 0) return &root;
  return nullptr;
}

RegKey* RegFindChild(RegKey* key, const std::u16string& name) {
  for (RegKey* child : key->children)
    if (_wcsicmp(child->name.c_str(), name.c_str()) == 0) return child;
  return nullptr;
}

RegKey* RegGetChild(RegKey* key, const std::u16string& name, bool* pfCreated) {
  RegKey* child = RegFindChild(key, name);
  *pfCreated = child == nullptr;
  if (child) return child;
  child = new RegKey{name, key, {}, {}, Now(), 0, false};
  auto at = std::upper_bound(key->children.begin(), key->children.end(), child, NameLess);
  key->children.insert(at, child);
  key->ftLastWrite = child->ftLastWrite;
  return child;
}

RegValue* RegFindValue(RegKey* key, const std::u16string& name) {
  for (RegValue& v : key->values)
    if (_wcsicmp(v.name.c_str(), name.c_str()) == 0) return &v;
  return nullptr;
}

void RegPutValue(RegKey* key, const std::u16string& name, DWORD dwType, const BYTE* pData,
                 size_t cbData) {
  RegValue* v = RegFindValue(key, name);
  if (!v) {
    key->values.push_back(RegValue{name, dwType, {}});
    v = &key->values.back();
  }
  v->dwType = dwType;
  v->data.assign(pData, pData + cbData);
  key->ftLastWrite = Now();
}

void RegClearLocked() {
  for (RegKey& root : g_roots) {
    for (RegKey* child : root.children) DeleteSubtree(child);
    root.children.clear();
    root.values.clear();
  }
}

void RegReset() {
  std::lock_guard<std::mutex> lock(g_regLock);
  RegClearLocked();
  for (auto& kv : g_openKeys) {
    RegKey* key = kv.second;
    if (--key->nOpen == 0 && key->fDeleted) delete key;
  }
  g_openKeys.clear();
}

// Follows the backslash-separated path lpSubKey down from key (NULL or "" names key itself).
// The caller holds g_regLock.
static LONG FindSubKey(RegKey* key, LPCWSTR lpSubKey, RegKey** ppFound) {
  std::vector<std::u16string> parts;
  if (!SplitPath(lpSubKey, &parts)) return ERROR_INVALID_PARAMETER;
  for (const std::u16string& part : parts) {
    key = RegFindChild(key, part);
    if (!key) return ERROR_FILE_NOT_FOUND;
  }
  *ppFound = key;
  return ERROR_SUCCESS;
}

LONG WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(g_regLock);
  LONG err = ERROR_SUCCESS;
  RegKey* key = KeyOf(hKey, &err);
  if (!key) return err;
  err = FindSubKey(key, lpSubKey, &key);
  if (err != ERROR_SUCCESS) return err;
  *phkResult = NewHandle(key);
  return ERROR_SUCCESS;
}

LONG WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM,
                            LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(g_regLock);
  LONG err = ERROR_SUCCESS;
  RegKey* key = KeyOf(hKey, &err);
  if (!key) return err;
  std::vector<std::u16string> parts;
  if (!SplitPath(lpSubKey, &parts)) return ERROR_INVALID_PARAMETER;
  bool fCreated = false;
  for (const std::u16string& part : parts) key = RegGetChild(key, part, &fCreated);
  if (lpdwDisposition) *lpdwDisposition = fCreated ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *phkResult = NewHandle(key);
  return ERROR_SUCCESS;
}

LONG WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType,
                             LPBYTE lpData, LPDWORD lpcbData) {
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(g_regLock);
  LONG err = ERROR_SUCCESS;
  RegKey* key = KeyOf(hKey, &err);
  if (!key) return err;
  const RegValue* v = RegFindValue(key, NameOf(lpValueName));
  if (!v) return ERROR_FILE_NOT_FOUND;
  if (lpType) *lpType = v->dwType;
  if (!lpcbData) return ERROR_SUCCESS;
  DWORD cb = (DWORD)v->data.size();
  if (lpData && *lpcbData < cb) {
    *lpcbData = cb;
    return ERROR_MORE_DATA;
  }
  if (lpData && cb) memcpy(lpData, v->data.data(), cb);
  *lpcbData = cb;
  return ERROR_SUCCESS;
}

LONG WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType,
                           const BYTE* lpData, DWORD cbData) {
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  std::u16string name = NameOf(lpValueName);
  if (name.size() > kMaxValueName) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(g_regLock);
  LONG err = ERROR_SUCCESS;
  RegKey* key = KeyOf(hKey, &err);
  if (!key) return err;
  RegPutValue(key, name, dwType, lpData, cbData);
  return ERROR_SUCCESS;
}

LONG WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcName, LPDWORD,
                          LPWSTR lpClass, LPDWORD lpcClass, PFILETIME lpftLastWriteTime) {
  std::lock_guard<std::mutex> lock(g_regLock);
  LONG err = ERROR_SUCCESS;
  RegKey* key = KeyOf(hKey, &err);
  if (!key) return err;
  if (dwIndex >= key->children.size()) return ERROR_NO_MORE_ITEMS;
  const RegKey* child = key->children[dwIndex];
  err = CopyName(child->name, lpName, lpcName, false);
  if (err != ERROR_SUCCESS) return err;
  if (lpClass && lpcClass && *lpcClass) *lpClass = 0;
  if (lpcClass) *lpcClass = 0;
  if (lpftLastWriteTime) *lpftLastWriteTime = child->ftLastWrite;
  return ERROR_SUCCESS;
}

LONG WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcValueName,
                          LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(g_regLock);
  LONG err = ERROR_SUCCESS;
  RegKey* key = KeyOf(hKey, &err);
  if (!key) return err;
  if (dwIndex >= key->values.size()) return ERROR_NO_MORE_ITEMS;
  const RegValue& v = key->values[dwIndex];
  DWORD cb = (DWORD)v.data.size();
  if (lpType) *lpType = v.dwType;
  LONG nameErr = CopyName(v.name, lpValueName, lpcValueName, true);
  bool fDataFits = !lpData || *lpcbData >= cb;
  if (nameErr != ERROR_SUCCESS || !fDataFits) {
    if (lpcbData) *lpcbData = cb;
    return nameErr == ERROR_INVALID_PARAMETER ? nameErr : ERROR_MORE_DATA;
  }
  CopyName(v.name, lpValueName, lpcValueName, false);
  if (lpData && cb) memcpy(lpData, v.data.data(), cb);
  if (lpcbData) *lpcbData = cb;
  return ERROR_SUCCESS;
}

LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  std::lock_guard<std::mutex> lock(g_regLock);
  LONG err = ERROR_SUCCESS;
  RegKey* key = KeyOf(hKey, &err);
  if (!key) return err;
  std::u16string name = NameOf(lpValueName);
  for (auto it = key->values.begin(); it != key->values.end(); ++it) {
    if (_wcsicmp(it->name.c_str(), name.c_str()) == 0) {
      key->values.erase(it);
      key->ftLastWrite = Now();
      return ERROR_SUCCESS;
    }
  }
  return ERROR_FILE_NOT_FOUND;
}

LONG WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  std::lock_guard<std::mutex> lock(g_regLock);
  LONG err = ERROR_SUCCESS;
  RegKey* key = KeyOf(hKey, &err);
  if (!key) return err;
  err = FindSubKey(key, lpSubKey, &key);
  if (err != ERROR_SUCCESS) return err;
  RegKey* parent = key->pParent;
  if (!parent) return ERROR_ACCESS_DENIED;  // a root
  parent->children.erase(std::find(parent->children.begin(), parent->children.end(), key));
  parent->ftLastWrite = Now();
  DeleteSubtree(key);
  return ERROR_SUCCESS;
}

LONG WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcClass, LPDWORD,
                             LPDWORD lpcSubKeys, LPDWORD lpcMaxSubKeyLen, LPDWORD lpcMaxClassLen,
                             LPDWORD lpcValues, LPDWORD lpcMaxValueNameLen, LPDWORD lpcMaxValueLen,
                             LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
  std::lock_guard<std::mutex> lock(g_regLock);
  LONG err = ERROR_SUCCESS;
  RegKey* key = KeyOf(hKey, &err);
  if (!key) return err;
  DWORD maxKey = 0, maxName = 0, maxData = 0;
  for (const RegKey* child : key->children) maxKey = std::max(maxKey, (DWORD)child->name.size());
  for (const RegValue& v : key->values) {
    maxName = std::max(maxName, (DWORD)v.name.size());
    maxData = std::max(maxData, (DWORD)v.data.size());
  }
  if (lpClass && lpcClass && *lpcClass) *lpClass = 0;
  if (lpcClass) *lpcClass = 0;
  if (lpcSubKeys) *lpcSubKeys = (DWORD)key->children.size();
  if (lpcMaxSubKeyLen) *lpcMaxSubKeyLen = maxKey;
  if (lpcMaxClassLen) *lpcMaxClassLen = 0;
  if (lpcValues) *lpcValues = (DWORD)key->values.size();
  if (lpcMaxValueNameLen) *lpcMaxValueNameLen = maxName;
  if (lpcMaxValueLen) *lpcMaxValueLen = maxData;
  if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
  if (lpftLastWriteTime) *lpftLastWriteTime = key->ftLastWrite;
  return ERROR_SUCCESS;
}

LONG WINAPI RegCloseKey(HKEY hKey) {
  std::lock_guard<std::mutex> lock(g_regLock);
  uintptr_t v = reinterpret_cast<uintptr_t>(hKey);
  for (int i = 0; i < kRegRootCount; ++i)
    if (v == (uintptr_t)(intptr_t)(int32_t)(0x80000000u + i)) return ERROR_SUCCESS;
  auto it = g_openKeys.find(v);
  if (it == g_openKeys.end()) return ERROR_INVALID_HANDLE;
  RegKey* key = it->second;
  g_openKeys.erase(it);
  if (--key->nOpen == 0 && key->fDeleted) delete key;
  return ERROR_SUCCESS;
}
