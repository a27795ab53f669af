// Files, file search, file mappings and shortcuts.
//
// The device's file system is a host folder that is the root "\". Paths are absolute, use "\"
// (or "/") between names, and name files without regard to case: each name is matched against
// the existing entries case-insensitively, and a new entry keeps the case it was given. A path
// with a ".." component or a character that names may not hold (< > : " | and control
// characters) is refused with ERROR_INVALID_NAME; a path never reaches outside the root.
// Every failure sets the last error (GetLastError).
#ifndef WINCE_FILE_H
#define WINCE_FILE_H

#include "wince/base.h"

// ---- Records and constants -------------------------------------------------------------------
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_INROM 0x00000040
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

typedef struct _OVERLAPPED {
  ULONG_PTR Internal;      // reserved
  ULONG_PTR InternalHigh;  // reserved
  DWORD Offset;            // low 32 bits of the file position
  DWORD OffsetHigh;        // high 32 bits of the file position
  HANDLE hEvent;           // event signalled at the end
} OVERLAPPED, *LPOVERLAPPED;

// The Windows CE layout: dwOID where the desktop has two reserved words, and no short name.
typedef struct _WIN32_FIND_DATAW {
  DWORD dwFileAttributes;      // FILE_ATTRIBUTE_* (folders: FILE_ATTRIBUTE_DIRECTORY)
  FILETIME ftCreationTime;     // FIXME: the host keeps no creation time; the last write time
  FILETIME ftLastAccessTime;   // last access
  FILETIME ftLastWriteTime;    // last write
  DWORD nFileSizeHigh;         // size, high 32 bits
  DWORD nFileSizeLow;          // size, low 32 bits
  DWORD dwOID;                 // FIXME: object-store identifier; always 0 here
  WCHAR cFileName[MAX_PATH];   // the name without its folder
} WIN32_FIND_DATAW, *PWIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;
typedef WIN32_FIND_DATAW WIN32_FIND_DATA;
typedef LPWIN32_FIND_DATAW LPWIN32_FIND_DATA;

// ---- File search -----------------------------------------------------------------------------
// Lists the entries of a folder whose names match the last component of lpFileName, which may
// hold "*" (any run of characters) and "?" (any one character); names are matched without regard
// to case, and "*.*" also matches names without a dot. Entries come in the order of their names
// (case-insensitive). The first entry goes to *lpFindFileData. INVALID_HANDLE_VALUE when nothing
// matches (ERROR_FILE_NOT_FOUND) or the folder does not exist (ERROR_PATH_NOT_FOUND). The handle
// is closed with FindClose.
HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
// The next entry; FALSE with ERROR_NO_MORE_FILES after the last one.
BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
BOOL WINAPI FindClose(HANDLE hFindFile);
#define FindFirstFile FindFirstFileW
#define FindNextFile FindNextFileW

// ---- Files -----------------------------------------------------------------------------------
// Opens or creates a file; the handle is closed with CloseHandle. Sharing is honoured between
// open handles: an open whose access another handle's share mode does not allow, or whose share
// mode does not allow another handle's access, fails with ERROR_SHARING_VIOLATION. CREATE_ALWAYS
// and OPEN_ALWAYS on an existing file succeed with the last error ERROR_ALREADY_EXISTS; CREATE_NEW
// on one fails with ERROR_FILE_EXISTS; OPEN_EXISTING and TRUNCATE_EXISTING on a missing one fail
// with ERROR_FILE_NOT_FOUND (ERROR_PATH_NOT_FOUND when its folder is missing). A folder or a
// read-only file opened for writing gives ERROR_ACCESS_DENIED. lpSecurityAttributes and
// hTemplateFile are ignored; lpOverlapped below must be NULL.
HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// Windows CE: a file opened for mapping; here the same as CreateFileW.
HANDLE WINAPI CreateFileForMapping(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                   LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                   HANDLE hTemplateFile);
// Reads up to nNumberOfBytesToRead bytes at the file position; *lpNumberOfBytesRead is 0 at the end.
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
// The new position's low 32 bits (high ones in *lpDistanceToMoveHigh when given);
// INVALID_SET_FILE_POINTER with ERROR_NEGATIVE_SEEK before the start.
DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                            DWORD dwMoveMethod);
// Cuts or extends the file at the file position.
BOOL WINAPI SetEndOfFile(HANDLE hFile);
BOOL WINAPI FlushFileBuffers(HANDLE hFile);
// The size's low 32 bits (high ones in *lpFileSizeHigh when given); INVALID_FILE_SIZE on failure.
DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
#define CreateFile CreateFileW

// ---- Files and folders by name ---------------------------------------------------------------
// Copies a file; with bFailIfExists an existing target fails with ERROR_FILE_EXISTS. Copying a
// file onto itself fails with ERROR_SHARING_VIOLATION and leaves it intact.
BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);
// Deletes a file (not a folder: ERROR_ACCESS_DENIED; an open file: ERROR_SHARING_VIOLATION).
BOOL WINAPI DeleteFileW(LPCWSTR lpFileName);
// Renames or moves a file or folder; an existing target fails with ERROR_ALREADY_EXISTS.
BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName);
BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// Removes an empty folder (ERROR_DIR_NOT_EMPTY otherwise).
BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName);
// FILE_ATTRIBUTE_* of a file or folder, or INVALID_FILE_ATTRIBUTES when it does not exist.
// Files are FILE_ATTRIBUTE_ARCHIVE, plus FILE_ATTRIBUTE_READONLY when the host forbids writing.
DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName);
#define CopyFile CopyFileW
#define DeleteFile DeleteFileW
#define MoveFile MoveFileW
#define CreateDirectory CreateDirectoryW
#define RemoveDirectory RemoveDirectoryW
#define GetFileAttributes GetFileAttributesW

// ---- File mappings ---------------------------------------------------------------------------
#define PAGE_NOACCESS 0x01
#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04
#define PAGE_WRITECOPY 0x08
#define SEC_COMMIT 0x08000000
#define FILE_MAP_COPY 0x0001
#define FILE_MAP_WRITE 0x0002
#define FILE_MAP_READ 0x0004
#define FILE_MAP_ALL_ACCESS 0x000F001F

// A mapping of hFile (from CreateFileW or CreateFileForMapping), or with INVALID_HANDLE_VALUE of
// zeroed memory of the given size. A size of 0 means the file's size (an empty file then fails
// with ERROR_FILE_INVALID); a larger size with PAGE_READWRITE extends the file. PAGE_READWRITE on
// a file not opened for writing gives ERROR_ACCESS_DENIED. NULL on failure. The mapping keeps
// its own hold on the file, so hFile may be closed before the mapping. Closed with CloseHandle;
// the memory stays until the last view is unmapped as well.
// FIXME: lpName is ignored (every mapping is unnamed).
HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes,
                                 DWORD flProtect, DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                                 LPCWSTR lpName);
// A view of the mapping from the given offset (a multiple of 65536, else ERROR_MAPPED_ALIGNMENT)
// for dwNumberOfBytesToMap bytes (0: to the end). FILE_MAP_WRITE needs a PAGE_READWRITE mapping
// (else ERROR_ACCESS_DENIED). The views of one mapping share its memory, filled from the file
// when the mapping was made: what is written into one is seen at once by the others, and
// reaches the file (ReadFile, other mappings) when the view is flushed or unmapped. NULL on
// failure.
LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess,
                            DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                            SIZE_T dwNumberOfBytesToMap);
// Unmaps the view starting at lpBaseAddress (the address MapViewOfFile gave); a view of a file
// mapped with FILE_MAP_WRITE is first written back to the file (FALSE when that fails: the view
// is gone all the same).
BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress);
// Writes the view's changed bytes (from lpBaseAddress, dwNumberOfBytesToFlush bytes or 0: the
// whole view) back to the file; TRUE with nothing to do for a view of memory.
BOOL WINAPI FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush);
#define CreateFileMapping CreateFileMappingW

// ---- Shortcuts -------------------------------------------------------------------------------
// A Windows CE shortcut file holds one line of text "NN#target": the target's length in
// characters, '#', and the target (a path, possibly quoted, possibly followed by arguments), e.g.
// "18#\Windows\notes.exe". The file's text is UTF-16LE when it starts with a byte-order mark,
// else UTF-8, else Windows-1252.
// Copies the target of the shortcut szShortcut into szTarget (cbMax characters with the
// terminator): the first NN characters after '#', within the first line; a count beyond the end
// of the line gives the whole line (FIXME: the device shell's handling of a wrong count is not
// documented). Fails (FALSE) when the file cannot be read (its error), when it is malformed
// (ERROR_INVALID_DATA: no number before '#', a count of 0, an empty target, or a file larger than
// 4096 bytes) or when the target does not fit (ERROR_INSUFFICIENT_BUFFER); szTarget is then left
// empty (when cbMax > 0).
BOOL WINAPI SHGetShortcutTarget(LPWSTR szShortcut, LPWSTR szTarget, int cbMax);
// Creates the shortcut file szShortcut pointing at szTarget (at most 256 characters), written as
// UTF-8. FALSE when the file exists already (ERROR_FILE_EXISTS) or cannot be written.
DWORD WINAPI SHCreateShortcut(LPWSTR szShortcut, LPWSTR szTarget);

#endif
