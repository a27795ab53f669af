// Files: CreateFileW, ReadFile, WriteFile, positions and sizes, and files and folders by name.
// Every call that can change the disk is first counted as a file operation (filefault.cpp).
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "internal_core.h"
#include "internal_file.h"
#include "internal_handle.h"

namespace {

std::mutex g_openLock;               // guards g_openFiles
std::vector<FileObject*> g_openFiles;  // every open file, for sharing checks

// True when a new handle with dwAccess/dwShare may coexist with the open handles of hostPath.
bool SharingAllows(const std::string& hostPath, DWORD dwAccess, DWORD dwShare) {
  for (const FileObject* f : g_openFiles) {
    if (f->hostPath != hostPath) continue;
    if ((dwAccess & GENERIC_READ) && !(f->dwShare & FILE_SHARE_READ)) return false;
    if ((dwAccess & GENERIC_WRITE) && !(f->dwShare & FILE_SHARE_WRITE)) return false;
    if ((f->dwAccess & GENERIC_READ) && !(dwShare & FILE_SHARE_READ)) return false;
    if ((f->dwAccess & GENERIC_WRITE) && !(dwShare & FILE_SHARE_WRITE)) return false;
  }
  return true;
}

void CloseFileObject(void* p) {
  FileObject* f = static_cast<FileObject*>(p);
  {
    std::lock_guard<std::mutex> lock(g_openLock);
    g_openFiles.erase(std::remove(g_openFiles.begin(), g_openFiles.end(), f), g_openFiles.end());
  }
  close(f->fd);
  delete f;
}

// At shutdown every file still open belongs to a program that ended without closing it (a
// terminated program, a power cut): as on the device, nothing of it survives into the next boot,
// so that the next boot can open the file again.
void ReleaseOrphanFiles() { HandleCloseKind(HANDLE_KIND_FILE); }

const bool g_fShutdownHook = CoreAddShutdownHook(ReleaseOrphanFiles);

bool IsReadOnly(const struct stat& st) { return !(st.st_mode & S_IWUSR); }

BOOL Fail(DWORD dwError) {
  SetLastError(dwError);
  return FALSE;
}

// Writes all of data to fd; false with errno set on failure.
bool WriteAll(int fd, const char* data, size_t cb) {
  while (cb) {
    ssize_t n = write(fd, data, cb);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    cb -= (size_t)n;
  }
  return true;
}

}  // namespace

FileObject* FileFromHandle(HANDLE h) {
  return static_cast<FileObject*>(HandleObject(h, HANDLE_KIND_FILE));
}

bool FileIsOpen(const std::string& hostPath) {
  std::lock_guard<std::mutex> lock(g_openLock);
  for (const FileObject* f : g_openFiles)
    if (f->hostPath == hostPath) return true;
  return false;
}

HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition, DWORD, HANDLE) {
  // Opening may create or truncate the file unless it opens an existing one for reading only.
  if (dwCreationDisposition != OPEN_EXISTING || (dwDesiredAccess & GENERIC_WRITE)) {
    DWORD dwFault = FsBeginOp(DEVFILE_CREATE, lpFileName);
    if (dwFault != NO_ERROR) return SetLastError(dwFault), INVALID_HANDLE_VALUE;
  }
  std::string host;
  bool fExists = false;
  if (!FsResolve(lpFileName, false, &host, &fExists)) return INVALID_HANDLE_VALUE;
  struct stat st;
  if (fExists && stat(host.c_str(), &st) != 0) fExists = false;
  if (fExists && S_ISDIR(st.st_mode)) return SetLastError(ERROR_ACCESS_DENIED), INVALID_HANDLE_VALUE;
  bool fWrite = (dwDesiredAccess & GENERIC_WRITE) != 0;
  int flags = O_CLOEXEC;
  switch (dwCreationDisposition) {
    case CREATE_NEW:
      if (fExists) return SetLastError(ERROR_FILE_EXISTS), INVALID_HANDLE_VALUE;
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      flags |= O_CREAT | O_TRUNC;
      break;
    case OPEN_EXISTING:
      if (!fExists) return SetLastError(ERROR_FILE_NOT_FOUND), INVALID_HANDLE_VALUE;
      break;
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      if (!fWrite) return SetLastError(ERROR_INVALID_PARAMETER), INVALID_HANDLE_VALUE;
      if (!fExists) return SetLastError(ERROR_FILE_NOT_FOUND), INVALID_HANDLE_VALUE;
      flags |= O_TRUNC;
      break;
    default:
      return SetLastError(ERROR_INVALID_PARAMETER), INVALID_HANDLE_VALUE;
  }
  // Truncation needs write access to the file even when the caller asked only to read.
  bool fNeedWrite = fWrite || (fExists && (flags & O_TRUNC));
  if (fExists && fNeedWrite && IsReadOnly(st))
    return SetLastError(ERROR_ACCESS_DENIED), INVALID_HANDLE_VALUE;
  if (dwDesiredAccess & GENERIC_READ) flags |= fNeedWrite ? O_RDWR : O_RDONLY;
  else flags |= fNeedWrite ? O_WRONLY : O_RDONLY;

  std::lock_guard<std::mutex> lock(g_openLock);  // sharing check and open as one step
  if (!SharingAllows(host, dwDesiredAccess, dwShareMode))
    return SetLastError(ERROR_SHARING_VIOLATION), INVALID_HANDLE_VALUE;
  int fd = open(host.c_str(), flags, 0666);
  if (fd < 0) return SetLastError(FsErrorFromErrno(errno)), INVALID_HANDLE_VALUE;
  FileObject* f = new FileObject{fd, dwDesiredAccess & (GENERIC_READ | GENERIC_WRITE),
                                 dwShareMode & (FILE_SHARE_READ | FILE_SHARE_WRITE), host};
  g_openFiles.push_back(f);
  bool fExisted = fExists && (dwCreationDisposition == CREATE_ALWAYS ||
                              dwCreationDisposition == OPEN_ALWAYS);
  SetLastError(fExisted ? ERROR_ALREADY_EXISTS : NO_ERROR);
  return HandleCreate(HANDLE_KIND_FILE, f, CloseFileObject);
}

HANDLE WINAPI CreateFileForMapping(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                   LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                   HANDLE hTemplateFile) {
  return CreateFileW(lpFileName, dwDesiredAccess, dwShareMode, lpSecurityAttributes,
                     dwCreationDisposition, dwFlagsAndAttributes, hTemplateFile);
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  FileObject* f = FileFromHandle(hFile);
  if (!f) return FALSE;
  if (lpOverlapped) return Fail(ERROR_INVALID_PARAMETER);  // the device has no overlapped I/O
  if (!(f->dwAccess & GENERIC_READ)) return Fail(ERROR_ACCESS_DENIED);
  char* p = static_cast<char*>(lpBuffer);
  DWORD total = 0;
  while (total < nNumberOfBytesToRead) {
    ssize_t n = read(f->fd, p + total, nNumberOfBytesToRead - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(FsErrorFromErrno(errno));
    if (n == 0) break;
    total += (DWORD)n;
  }
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
  return TRUE;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  FileObject* f = FileFromHandle(hFile);
  if (!f) return FALSE;
  DWORD dwFault = FsBeginOpOnHost(DEVFILE_WRITE, f->hostPath);
  if (dwFault != NO_ERROR) return Fail(dwFault);
  if (lpOverlapped) return Fail(ERROR_INVALID_PARAMETER);
  if (!(f->dwAccess & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED);
  if (!WriteAll(f->fd, static_cast<const char*>(lpBuffer), nNumberOfBytesToWrite))
    return Fail(FsErrorFromErrno(errno));
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = nNumberOfBytesToWrite;
  return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                            DWORD dwMoveMethod) {
  FileObject* f = FileFromHandle(hFile);
  if (!f) return INVALID_SET_FILE_POINTER;
  int64_t dist = lpDistanceToMoveHigh
                     ? (int64_t)(((uint64_t)(uint32_t)*lpDistanceToMoveHigh << 32) |
                                 (uint32_t)lDistanceToMove)
                     : (int64_t)lDistanceToMove;
  int64_t base = 0;
  if (dwMoveMethod == FILE_CURRENT) {
    base = lseek(f->fd, 0, SEEK_CUR);
  } else if (dwMoveMethod == FILE_END) {
    struct stat st;
    if (fstat(f->fd, &st) != 0) return SetLastError(FsErrorFromErrno(errno)), INVALID_SET_FILE_POINTER;
    base = st.st_size;
  } else if (dwMoveMethod != FILE_BEGIN) {
    return SetLastError(ERROR_INVALID_PARAMETER), INVALID_SET_FILE_POINTER;
  }
  int64_t pos = base + dist;
  if (pos < 0) return SetLastError(ERROR_NEGATIVE_SEEK), INVALID_SET_FILE_POINTER;
  if (lseek(f->fd, pos, SEEK_SET) < 0)
    return SetLastError(FsErrorFromErrno(errno)), INVALID_SET_FILE_POINTER;
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = (LONG)(pos >> 32);
  if ((DWORD)pos == INVALID_SET_FILE_POINTER) SetLastError(NO_ERROR);
  return (DWORD)pos;
}

BOOL WINAPI SetEndOfFile(HANDLE hFile) {
  FileObject* f = FileFromHandle(hFile);
  if (!f) return FALSE;
  DWORD dwFault = FsBeginOpOnHost(DEVFILE_WRITE, f->hostPath);
  if (dwFault != NO_ERROR) return Fail(dwFault);
  if (!(f->dwAccess & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED);
  off_t pos = lseek(f->fd, 0, SEEK_CUR);
  if (pos < 0 || ftruncate(f->fd, pos) != 0) return Fail(FsErrorFromErrno(errno));
  return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  FileObject* f = FileFromHandle(hFile);
  if (!f) return FALSE;
  DWORD dwFault = FsBeginOpOnHost(DEVFILE_FLUSH, f->hostPath);
  if (dwFault != NO_ERROR) return Fail(dwFault);
  if (fsync(f->fd) != 0) return Fail(FsErrorFromErrno(errno));
  return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  FileObject* f = FileFromHandle(hFile);
  struct stat st;
  if (!f) return INVALID_FILE_SIZE;
  if (fstat(f->fd, &st) != 0) return SetLastError(FsErrorFromErrno(errno)), INVALID_FILE_SIZE;
  if (lpFileSizeHigh) *lpFileSizeHigh = (DWORD)((uint64_t)st.st_size >> 32);
  if ((DWORD)st.st_size == INVALID_FILE_SIZE) SetLastError(NO_ERROR);
  return (DWORD)st.st_size;
}

BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
  DWORD dwFault = FsBeginOp(DEVFILE_CREATE, lpExistingFileName, lpNewFileName);
  if (dwFault != NO_ERROR) return Fail(dwFault);
  std::string src, dst;
  bool fSrc = false, fDst = false;
  if (!FsResolve(lpExistingFileName, false, &src, &fSrc)) return FALSE;
  if (!FsResolve(lpNewFileName, false, &dst, &fDst)) return FALSE;
  struct stat st, stDst;
  if (!fSrc || stat(src.c_str(), &st) != 0) return Fail(ERROR_FILE_NOT_FOUND);
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (fDst && stat(dst.c_str(), &stDst) == 0) {
    if (bFailIfExists) return Fail(ERROR_FILE_EXISTS);
    if (stDst.st_dev == st.st_dev && stDst.st_ino == st.st_ino) return Fail(ERROR_SHARING_VIOLATION);
    if (S_ISDIR(stDst.st_mode) || IsReadOnly(stDst)) return Fail(ERROR_ACCESS_DENIED);
    if (FileIsOpen(dst)) return Fail(ERROR_SHARING_VIOLATION);
  }
  int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail(FsErrorFromErrno(errno));
  int out = open(dst.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (bFailIfExists ? O_EXCL : 0),
                 0666);
  if (out < 0) {
    DWORD err = errno == EEXIST ? ERROR_FILE_EXISTS : FsErrorFromErrno(errno);
    close(in);
    return Fail(err);
  }
  char buf[65536];
  bool fOk = true;
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fOk = n == 0;
      break;
    }
    if (!WriteAll(out, buf, (size_t)n)) {
      fOk = false;
      break;
    }
  }
  DWORD err = fOk ? NO_ERROR : FsErrorFromErrno(errno);
  close(in);
  if (close(out) != 0 && fOk) {
    fOk = false;
    err = FsErrorFromErrno(errno);
  }
  if (!fOk) return Fail(err);
  return TRUE;
}

BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
  DWORD dwFault = FsBeginOp(DEVFILE_DELETE, lpFileName);
  if (dwFault != NO_ERROR) return Fail(dwFault);
  std::string host;
  bool fExists = false;
  if (!FsResolve(lpFileName, false, &host, &fExists)) return FALSE;
  struct stat st;
  if (!fExists || lstat(host.c_str(), &st) != 0) return Fail(ERROR_FILE_NOT_FOUND);
  if (S_ISDIR(st.st_mode) || IsReadOnly(st)) return Fail(ERROR_ACCESS_DENIED);
  if (FileIsOpen(host)) return Fail(ERROR_SHARING_VIOLATION);
  if (unlink(host.c_str()) != 0) return Fail(FsErrorFromErrno(errno));
  return TRUE;
}

BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
  DWORD dwFault = FsBeginOp(DEVFILE_RENAME, lpExistingFileName, lpNewFileName);
  if (dwFault != NO_ERROR) return Fail(dwFault);
  std::string src, dst;
  bool fSrc = false, fDst = false;
  if (!FsResolve(lpExistingFileName, false, &src, &fSrc)) return FALSE;
  if (!FsResolve(lpNewFileName, false, &dst, &fDst)) return FALSE;
  struct stat st;
  if (!fSrc || lstat(src.c_str(), &st) != 0) return Fail(ERROR_FILE_NOT_FOUND);
  if (src == FsGetRoot()) return Fail(ERROR_ACCESS_DENIED);
  // A target that differs only in case names the same entry: that is a rename of its case.
  if (fDst && dst != src) return Fail(ERROR_ALREADY_EXISTS);
  if (FileIsOpen(src)) return Fail(ERROR_SHARING_VIOLATION);
  if (dst == src) {  // take the new spelling of the last name
    std::u16string target(lpNewFileName);
    while (!target.empty() && (target.back() == u'\\' || target.back() == u'/')) target.pop_back();
    size_t cut = target.find_last_of(u"\\/");
    std::string name = FsToHost(cut == std::u16string::npos ? target : target.substr(cut + 1));
    dst = src.substr(0, src.rfind('/') + 1) + name;
  }
  if (rename(src.c_str(), dst.c_str()) != 0) return Fail(FsErrorFromErrno(errno));
  return TRUE;
}

BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  DWORD dwFault = FsBeginOp(DEVFILE_CREATE, lpPathName);
  if (dwFault != NO_ERROR) return Fail(dwFault);
  std::string host;
  bool fExists = false;
  if (!FsResolve(lpPathName, false, &host, &fExists)) return FALSE;
  if (fExists) return Fail(ERROR_ALREADY_EXISTS);
  if (mkdir(host.c_str(), 0777) != 0) return Fail(FsErrorFromErrno(errno));
  return TRUE;
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) {
  DWORD dwFault = FsBeginOp(DEVFILE_DELETE, lpPathName);
  if (dwFault != NO_ERROR) return Fail(dwFault);
  std::string host;
  bool fExists = false;
  if (!FsResolve(lpPathName, false, &host, &fExists)) return FALSE;
  struct stat st;
  if (!fExists || lstat(host.c_str(), &st) != 0) return Fail(ERROR_FILE_NOT_FOUND);
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  if (host == FsGetRoot()) return Fail(ERROR_ACCESS_DENIED);
  if (rmdir(host.c_str()) != 0) return Fail(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : FsErrorFromErrno(errno));
  return TRUE;
}

DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
  std::string host;
  bool fExists = false;
  if (!FsResolve(lpFileName, false, &host, &fExists)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (!fExists || stat(host.c_str(), &st) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  return FsAttributes(st.st_mode);
}
