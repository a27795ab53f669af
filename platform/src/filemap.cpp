// File mappings: CreateFileMappingW on a file or on memory, views, flushing them back.
#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "internal_file.h"
#include "internal_handle.h"

namespace {

const uint64_t kGranularity = 65536;  // views start at multiples of this

// A mapping (HANDLE_KIND_MAPPING). It lives while its handle or any of its views does.
struct MappingObject {
  int fd;            // own descriptor of the mapped file, -1 for a mapping of memory
  bool fWritable;    // PAGE_READWRITE
  uint64_t cbSize;   // size of the mapping
  void* pMemory;     // the memory of a mapping of memory (NULL for a file)
  size_t cbMemory;   // length of pMemory as allocated
  int nRefs;         // 1 for the handle + 1 per view
};

// A view given out by MapViewOfFile.
struct View {
  MappingObject* pMapping;  // the mapping it shows
  size_t cb;                // bytes of the view
  bool fOwnMap;             // munmap the view itself (views of files)
};

std::mutex g_mapLock;                 // guards every MappingObject's nRefs and g_views
std::map<uintptr_t, View> g_views;    // views by base address

size_t PageRound(uint64_t cb) {
  uint64_t page = (uint64_t)sysconf(_SC_PAGESIZE);
  return (size_t)((cb + page - 1) / page * page);
}

// Drops one reference; frees the mapping at the last. Called with g_mapLock held.
void ReleaseLocked(MappingObject* m) {
  if (--m->nRefs > 0) return;
  if (m->fd >= 0) close(m->fd);
  if (m->pMemory) munmap(m->pMemory, m->cbMemory);
  delete m;
}

void CloseMappingObject(void* p) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  ReleaseLocked(static_cast<MappingObject*>(p));
}

HANDLE FailNull(DWORD dwError) {
  SetLastError(dwError);
  return nullptr;
}

}  // namespace

HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect,
                                 DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCWSTR) {
  DWORD prot = flProtect & 0xFF;
  if (prot != PAGE_READONLY && prot != PAGE_READWRITE) return FailNull(ERROR_INVALID_PARAMETER);
  bool fWritable = prot == PAGE_READWRITE;
  uint64_t cb = ((uint64_t)dwMaximumSizeHigh << 32) | dwMaximumSizeLow;
  MappingObject* m = nullptr;
  if (hFile == INVALID_HANDLE_VALUE) {
    if (cb == 0) return FailNull(ERROR_INVALID_PARAMETER);
    size_t len = PageRound(cb);
    void* mem = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) return FailNull(ERROR_NOT_ENOUGH_MEMORY);
    m = new MappingObject{-1, fWritable, cb, mem, len, 1};
  } else {
    FileObject* f = FileFromHandle(hFile);
    if (!f) return nullptr;
    DWORD need = fWritable ? (GENERIC_READ | GENERIC_WRITE) : GENERIC_READ;
    if ((f->dwAccess & need) != need) return FailNull(ERROR_ACCESS_DENIED);
    struct stat st;
    if (fstat(f->fd, &st) != 0) return FailNull(FsErrorFromErrno(errno));
    uint64_t cbFile = (uint64_t)st.st_size;
    if (cb == 0) {
      if (cbFile == 0) return FailNull(ERROR_FILE_INVALID);
      cb = cbFile;
    } else if (cb > cbFile) {
      if (!fWritable) return FailNull(ERROR_ACCESS_DENIED);
      if (ftruncate(f->fd, (off_t)cb) != 0) return FailNull(FsErrorFromErrno(errno));
    }
    int fd = fcntl(f->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return FailNull(FsErrorFromErrno(errno));
    m = new MappingObject{fd, fWritable, cb, nullptr, 0, 1};
  }
  SetLastError(NO_ERROR);
  return HandleCreate(HANDLE_KIND_MAPPING, m, CloseMappingObject);
}

LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess,
                            DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                            SIZE_T dwNumberOfBytesToMap) {
  MappingObject* m = static_cast<MappingObject*>(HandleObject(hFileMappingObject, HANDLE_KIND_MAPPING));
  if (!m) return nullptr;
  bool fWrite = (dwDesiredAccess & FILE_MAP_WRITE) != 0;
  // FIXME: no copy-on-write views. (FILE_MAP_ALL_ACCESS holds the FILE_MAP_COPY bit too.)
  if (dwDesiredAccess == FILE_MAP_COPY) return FailNull(ERROR_INVALID_PARAMETER);
  if (!(dwDesiredAccess & (FILE_MAP_READ | FILE_MAP_WRITE))) return FailNull(ERROR_INVALID_PARAMETER);
  if (fWrite && !m->fWritable) return FailNull(ERROR_ACCESS_DENIED);
  uint64_t offset = ((uint64_t)dwFileOffsetHigh << 32) | dwFileOffsetLow;
  if (offset % kGranularity) return FailNull(ERROR_MAPPED_ALIGNMENT);
  if (offset >= m->cbSize) return FailNull(ERROR_ACCESS_DENIED);
  uint64_t cb = dwNumberOfBytesToMap ? dwNumberOfBytesToMap : m->cbSize - offset;
  if (cb > m->cbSize - offset) return FailNull(ERROR_ACCESS_DENIED);
  void* base;
  bool fOwnMap = m->fd >= 0;
  if (fOwnMap) {
    int prot = PROT_READ | (fWrite ? PROT_WRITE : 0);
    base = mmap(nullptr, (size_t)cb, prot, MAP_SHARED, m->fd, (off_t)offset);
    if (base == MAP_FAILED) return FailNull(FsErrorFromErrno(errno));
  } else {
    // FIXME: views of memory are always writable, even when asked for FILE_MAP_READ only.
    base = static_cast<char*>(m->pMemory) + offset;
  }
  std::lock_guard<std::mutex> lock(g_mapLock);
  ++m->nRefs;
  g_views[(uintptr_t)base] = View{m, (size_t)cb, fOwnMap};
  return base;
}

BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  auto it = g_views.find((uintptr_t)lpBaseAddress);
  if (it == g_views.end()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  View v = it->second;
  g_views.erase(it);
  if (v.fOwnMap) munmap(const_cast<void*>(lpBaseAddress), v.cb);
  ReleaseLocked(v.pMapping);
  return TRUE;
}

BOOL WINAPI FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  uintptr_t addr = (uintptr_t)lpBaseAddress;
  auto it = g_views.upper_bound(addr);
  if (it == g_views.begin()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  --it;
  uintptr_t base = it->first;
  const View& v = it->second;
  if (addr >= base + v.cb) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  if (!v.fOwnMap) return TRUE;  // memory has no file to write to
  size_t cb = dwNumberOfBytesToFlush ? dwNumberOfBytesToFlush : base + v.cb - addr;
  if (cb > base + v.cb - addr) cb = base + v.cb - addr;
  uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
  uintptr_t start = addr / page * page;
  if (msync(reinterpret_cast<void*>(start), addr + cb - start, MS_SYNC) != 0) {
    SetLastError(FsErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}
