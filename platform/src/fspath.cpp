// The device root and the mapping of device paths ("\Windows\notes.exe") to host paths.
#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include <mutex>
#include <vector>

#include "internal_file.h"

namespace {

// Keeps one host folder as the device root and turns device paths into host paths beneath it.
// FsSetRoot stores the resolved root under g_rootLock, and FsResolve works on a copy of it.
// FsResolve splits the device path on either slash and refuses "..", bad characters, and wildcards
// outside the last component. It then walks the components, matching host entries without regard
// to case. Every component but the last must be an existing folder, while a missing last one still
// yields a path with *pfExists false.
std::mutex g_rootLock;  // guards g_root
std::string g_root;     // host folder that is "\", without a trailing slash

bool IsSeparator(WCHAR c) { return c == u'\\' || c == u'/'; }

// True when c may appear in a device file name.
bool IsNameChar(WCHAR c, bool fAllowWild) {
  if (c < 0x20) return false;
  switch (c) {
    case u'<': case u'>': case u':': case u'"': case u'|': return false;
    case u'*': case u'?': return fAllowWild;
    default: return true;
  }
}

// The name of the entry of host folder dir that equals name without regard to case, or "".
std::string FindEntryNoCase(const std::string& dir, const std::string& name) {
  struct stat st;
  // lstat looks at the entry itself rather than its link target, so a dangling symlink spelled
  // exactly still matches without a directory scan.
  if (lstat((dir + "/" + name).c_str(), &st) == 0) return name;  // exact spelling first
  std::u16string want = FsToDevice(name);
  std::string found;
  DIR* d = opendir(dir.c_str());
  if (!d) return found;
  while (dirent* e = readdir(d)) {
    std::u16string have = FsToDevice(e->d_name);
    // When several entries differ only in case and none matches the exact spelling, the first one
    // readdir returns wins.
    if (have != u"." && have != u".." && _wcsicmp(have.c_str(), want.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

bool FsSetRoot(const std::string& hostDir) {
  if (hostDir.empty()) {  // the device shuts down: no file system until the next root
    std::lock_guard<std::mutex> lock(g_rootLock);
    g_root.clear();
    return true;
  }
  char* real = realpath(hostDir.c_str(), nullptr);
  if (!real) return false;
  std::string root = real;
  free(real);
  struct stat st;
  // realpath has already resolved symlinks, so this checks that the final target is a folder.
  if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (root.size() > 1 && root.back() == '/') root.pop_back();
  FsResetFaults();
  std::lock_guard<std::mutex> lock(g_rootLock);
  // Without this, a root of "/" would give "//name"; with it, "\etc" becomes "/./etc".
  g_root = root == "/" ? "/." : root;  // paths are built as root + "/name"
  return true;
}

std::string FsGetRoot() {
  std::lock_guard<std::mutex> lock(g_rootLock);
  return g_root;
}

bool FsHostPath(LPCWSTR pszDevicePath, std::string* pHostPath) {
  bool fExists = false;
  return FsResolve(pszDevicePath, false, pHostPath, &fExists);
}

bool FsResolve(LPCWSTR pszDevicePath, bool fAllowWild, std::string* pHostPath, bool* pfExists) {
  std::string path = FsGetRoot();
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  // A path of only separators, such as "\", passes this check and resolves to the root itself with
  // *pfExists true.
  if (!pszDevicePath || !*pszDevicePath) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  // Split into components; "." and empty components are dropped, ".." is refused so that no
  // path climbs out of the root.
  std::vector<std::u16string> parts;
  for (const WCHAR* p = pszDevicePath; *p;) {
    while (IsSeparator(*p)) ++p;
    const WCHAR* start = p;
    while (*p && !IsSeparator(*p)) ++p;
    std::u16string part(start, p);
    if (part.empty() || part == u".") continue;
    bool fLast = true;
    // fLast stays true when only separators follow, so in "\dir\*.txt\" the "*.txt" component may
    // hold wildcards but "\*\x" is refused.
    for (const WCHAR* q = p; *q; ++q) fLast = fLast && IsSeparator(*q);
    if (part == u"..") {
      SetLastError(ERROR_INVALID_NAME);
      return false;
    }
    for (WCHAR c : part) {
      if (!IsNameChar(c, fAllowWild && fLast)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
      }
    }
    parts.push_back(part);
  }
  *pfExists = true;
  // *pfExists is set before the walk and is cleared only when the last component is missing.
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string name = FsToHost(parts[i]);
    std::string entry = FindEntryNoCase(path, name);
    bool fLast = i + 1 == parts.size();
    if (entry.empty()) {
      if (!fLast) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
      }
      *pfExists = false;
      // The caller's spelling is kept for a new name, so "\Docs\New.txt" gives root +
      // "/Docs/New.txt".
      entry = name;
    }
    path += "/" + entry;
    struct stat st;
    // stat follows symlinks, so a link to a folder may stand in the middle of a path.
    if (!fLast && (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
  }
  *pHostPath = path;
  return true;
}

DWORD FsAttributes(unsigned int stMode) {
  if (S_ISDIR(stMode)) return FILE_ATTRIBUTE_DIRECTORY;
  // Only the owner write bit counts: mode 0644 gives ARCHIVE, and 0444 gives ARCHIVE | READONLY.
  return FILE_ATTRIBUTE_ARCHIVE | ((stMode & S_IWUSR) ? 0 : FILE_ATTRIBUTE_READONLY);
}

DWORD FsErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EISDIR: case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC: return ERROR_DISK_FULL;
    case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_GEN_FAILURE;
  }
}

std::string FsToHost(const std::u16string& name) {
  if (name.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, name.data(), (int)name.size(), nullptr, 0, nullptr,
                              nullptr);
  // A failed conversion (n <= 0) yields an empty string instead of an error.
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, name.data(), (int)name.size(), &out[0], n, nullptr, nullptr);
  return out;
}

std::u16string FsToDevice(const std::string& name) {
  if (name.empty()) return std::u16string();
  int n = MultiByteToWideChar(CP_UTF8, 0, name.data(), (int)name.size(), nullptr, 0);
  std::u16string out(n > 0 ? n : 0, u'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, name.data(), (int)name.size(), &out[0], n);
  return out;
}
