// File search: FindFirstFileW, FindNextFileW, FindClose with "*" and "?" wild cards.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "internal_core.h"
#include "internal_file.h"
#include "internal_handle.h"

namespace {

// A search in progress (HANDLE_KIND_FIND): every match, listed when the search starts.
struct FindObject {
  std::vector<WIN32_FIND_DATAW> entries;  // the matches in name order
  size_t next;                            // the entry FindNextFileW gives next
};

void CloseFindObject(void* p) { delete static_cast<FindObject*>(p); }

// At shutdown the searches still open belong to programs that ended without closing them.
void ReleaseOrphanSearches() { HandleCloseKind(HANDLE_KIND_FIND); }

const bool g_fShutdownHook = CoreAddShutdownHook(ReleaseOrphanSearches);

// True when name matches pattern ('*' any run, '?' any one character), without regard to case.
bool MatchWild(const WCHAR* pat, const WCHAR* name) {
  const WCHAR* star = nullptr;  // last '*' seen and the name position it stands for
  const WCHAR* starName = nullptr;
  while (*name) {
    if (*pat == u'*') {
      star = pat++;
      starName = name;
    } else if (*pat == u'?' || (*pat && towlower(*pat) == towlower(*name))) {
      ++pat;
      ++name;
    } else if (star) {
      pat = star + 1;
      name = ++starName;
    } else {
      return false;
    }
  }
  while (*pat == u'*') ++pat;
  return *pat == 0;
}

// Windows rule: a pattern ending in ".*" also matches names without an extension ("*.*" matches
// every name, "notes.*" matches "notes").
bool MatchPattern(const std::u16string& pat, const std::u16string& name) {
  if (MatchWild(pat.c_str(), name.c_str())) return true;
  size_t n = pat.size();
  if (n >= 2 && pat[n - 2] == u'.' && pat[n - 1] == u'*' && name.find(u'.') == std::u16string::npos)
    return MatchWild(pat.substr(0, n - 2).c_str(), name.c_str());
  return false;
}

FILETIME ToFileTime(const struct timespec& ts) {
  // FILETIME counts 100 ns units since 1601-01-01.
  uint64_t t = ((uint64_t)ts.tv_sec + 11644473600ull) * 10000000ull + (uint64_t)ts.tv_nsec / 100;
  return FILETIME{(DWORD)t, (DWORD)(t >> 32)};
}

bool FillEntry(const std::string& hostPath, const std::u16string& name, WIN32_FIND_DATAW* pData) {
  struct stat st;
  if (name.size() >= MAX_PATH || stat(hostPath.c_str(), &st) != 0) return false;
  memset(pData, 0, sizeof *pData);
  pData->dwFileAttributes = FsAttributes(st.st_mode);
  pData->ftLastWriteTime = ToFileTime(st.st_mtim);
  pData->ftCreationTime = pData->ftLastWriteTime;
  pData->ftLastAccessTime = ToFileTime(st.st_atim);
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : (uint64_t)st.st_size;
  pData->nFileSizeHigh = (DWORD)(size >> 32);
  pData->nFileSizeLow = (DWORD)size;
  memcpy(pData->cFileName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  return true;
}

bool NameLess(const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
  int r = _wcsicmp(a.cFileName, b.cFileName);
  return r != 0 ? r < 0 : wcscmp(a.cFileName, b.cFileName) < 0;
}

}  // namespace

HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  if (!lpFileName || !lpFindFileData) return SetLastError(ERROR_INVALID_PARAMETER), INVALID_HANDLE_VALUE;
  // Split into the folder and the pattern (the last component).
  std::u16string path(lpFileName);
  size_t cut = path.find_last_of(u"\\/");
  std::u16string folder = cut == std::u16string::npos ? u"\\" : path.substr(0, cut + 1);
  std::u16string pattern = cut == std::u16string::npos ? path : path.substr(cut + 1);
  if (pattern.empty()) return SetLastError(ERROR_FILE_NOT_FOUND), INVALID_HANDLE_VALUE;
  // Check the pattern's characters with the resolver, then resolve the folder itself.
  std::string hostFolder, ignored;
  bool fExists = false;
  if (!FsResolve((folder + pattern).c_str(), true, &ignored, &fExists)) return INVALID_HANDLE_VALUE;
  if (!FsResolve(folder.c_str(), false, &hostFolder, &fExists)) return INVALID_HANDLE_VALUE;
  struct stat st;
  if (!fExists || stat(hostFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return SetLastError(ERROR_PATH_NOT_FOUND), INVALID_HANDLE_VALUE;
  DIR* d = opendir(hostFolder.c_str());
  if (!d) return SetLastError(FsErrorFromErrno(errno)), INVALID_HANDLE_VALUE;
  FindObject* find = new FindObject{{}, 0};
  while (dirent* e = readdir(d)) {
    std::string hostName = e->d_name;
    if (hostName == "." || hostName == "..") continue;
    std::u16string name = FsToDevice(hostName);
    if (!MatchPattern(pattern, name)) continue;
    WIN32_FIND_DATAW data;
    if (FillEntry(hostFolder + "/" + hostName, name, &data)) find->entries.push_back(data);
  }
  closedir(d);
  if (find->entries.empty()) {
    delete find;
    return SetLastError(ERROR_FILE_NOT_FOUND), INVALID_HANDLE_VALUE;
  }
  std::sort(find->entries.begin(), find->entries.end(), NameLess);
  *lpFindFileData = find->entries[0];
  find->next = 1;
  SetLastError(NO_ERROR);
  return HandleCreate(HANDLE_KIND_FIND, find, CloseFindObject);
}

BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  FindObject* find = static_cast<FindObject*>(HandleObject(hFindFile, HANDLE_KIND_FIND));
  if (!find) return FALSE;
  if (find->next >= find->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *lpFindFileData = find->entries[find->next++];
  return TRUE;
}

BOOL WINAPI FindClose(HANDLE hFindFile) {
  if (!HandleObject(hFindFile, HANDLE_KIND_FIND)) return FALSE;
  return HandleClose(hFindFile) ? TRUE : FALSE;
}
