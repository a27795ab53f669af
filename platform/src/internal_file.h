// Emulator-internal: what the file, search, mapping and shortcut families share: resolving device
// paths to host paths, host errors as Windows errors, and open file objects. Not part of the
// device API.
#ifndef PLATFORM_INTERNAL_FILE_H
#define PLATFORM_INTERNAL_FILE_H

#include <string>

#include "device.h"
#include "internal_fs.h"
#include "wince.h"

// Resolves a device path to a host path. Every component is matched to an existing host entry
// without regard to case; only the last may be missing (*pfExists is then false, and the host
// path names the entry to create with the case given). fAllowWild lets the last component hold
// '*' and '?' (file search). On failure sets the last error (ERROR_PATH_NOT_FOUND: no root, a
// missing or non-folder intermediate; ERROR_INVALID_NAME: "..", forbidden characters, empty
// path) and returns false.
bool FsResolve(LPCWSTR pszDevicePath, bool fAllowWild, std::string* pHostPath, bool* pfExists);

// FILE_ATTRIBUTE_* for a host st_mode: folders FILE_ATTRIBUTE_DIRECTORY, files
// FILE_ATTRIBUTE_ARCHIVE plus FILE_ATTRIBUTE_READONLY when the owner may not write.
DWORD FsAttributes(unsigned int stMode);

// The Windows error for a host errno value.
DWORD FsErrorFromErrno(int err);

// UTF-8 (host names) from and to UTF-16 (device names).
std::string FsToHost(const std::u16string& name);
std::u16string FsToDevice(const std::string& name);

// An open file (HANDLE_KIND_FILE).
struct FileObject {
  int fd;                 // host file descriptor
  DWORD dwAccess;         // GENERIC_READ / GENERIC_WRITE granted
  DWORD dwShare;          // FILE_SHARE_* allowed to other handles
  std::string hostPath;   // resolved host path, for sharing checks
};

// The file behind h, or NULL (ERROR_INVALID_HANDLE).
FileObject* FileFromHandle(HANDLE h);
// True when a handle to hostPath is open (deleting or moving it then fails).
bool FileIsOpen(const std::string& hostPath);

// ---- Counting and faults (filefault.cpp; the contract is in device.h) -------------------------
// Every file operation that changes what is on disk calls this before it acts, with its kind
// (DEVFILE_*) and the device paths it was given (for the log; the second for MoveFileW and
// CopyFileW, may be NULL). NO_ERROR: go ahead. Otherwise the operation must do nothing and fail
// with the returned error. Call it with no lock of the file families held: at the operation a
// power cut is armed for, an emulated calling thread ends inside this call.
DWORD FsBeginOp(int nKind, LPCWSTR pszPath, LPCWSTR pszPath2 = nullptr);
// The same for an operation on an open file or view, named by the file's host path.
DWORD FsBeginOpOnHost(int nKind, const std::string& hostPath);

#endif
