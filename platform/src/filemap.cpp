// File mappings: CreateFileMappingW on a file or on memory, views, flushing them back.
//
// A mapping of a file holds its own memory (a memory file filled from the file when the mapping
// is made): every view of the mapping shows that memory, and what a program writes into a view
// reaches the file only when the view is flushed or unmapped. Each of those is a counted file
// operation (filefault.cpp), so that a power cut before it leaves the file as it was.
#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "internal_core.h"
#include "internal_file.h"
#include "internal_handle.h"

namespace {

const uint64_t kGranularity = 65536;  // views start at multiples of this

// A mapping (HANDLE_KIND_MAPPING). It lives while its handle or any of its views does.
struct MappingObject {
  int fd;               // the memory file behind the views of a file mapping, -1 for memory
  int fileFd;           // own descriptor of the mapped file, -1 for a mapping of memory
  std::string hostPath; // the mapped file (for the file operations' log)
  bool fWritable;       // PAGE_READWRITE
  uint64_t cbSize;      // size of the mapping
  void* pMemory;        // the memory of a mapping of memory (NULL for a file)
  size_t cbMemory;      // length of pMemory as allocated
  int nRefs;            // 1 for the handle + 1 per view + 1 per flush in progress
};

// A view given out by MapViewOfFile.
struct View {
  MappingObject* pMapping;  // the mapping it shows
  size_t cb;                // bytes of the view
  bool fOwnMap;             // munmap the view itself (views of files)
  uint64_t offset;          // where the view starts in the mapping (and in the file)
  bool fWrite;              // mapped with FILE_MAP_WRITE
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
  if (m->fileFd >= 0) close(m->fileFd);
  if (m->pMemory) munmap(m->pMemory, m->cbMemory);
  delete m;
}

// At shutdown the views and mappings still there belong to programs that ended without releasing
// them (a terminated program, a power cut): their views go, unwritten, and so do the mappings.
void ReleaseOrphanMappings() {
  std::map<uintptr_t, View> views;
  {
    std::lock_guard<std::mutex> lock(g_mapLock);
    views.swap(g_views);
    for (auto& entry : views) {
      if (entry.second.fOwnMap) munmap(reinterpret_cast<void*>(entry.first), entry.second.cb);
      ReleaseLocked(entry.second.pMapping);
    }
  }
  HandleCloseKind(HANDLE_KIND_MAPPING);
}

const bool g_fShutdownHook = CoreAddShutdownHook(ReleaseOrphanMappings);

void CloseMappingObject(void* p) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  ReleaseLocked(static_cast<MappingObject*>(p));
}

HANDLE FailNull(DWORD dwError) {
  SetLastError(dwError);
  return nullptr;
}

// Copies cb bytes from the start of file descriptor from to the start of to; false with errno.
bool CopyStart(int from, int to, uint64_t cb) {
  char buf[65536];
  uint64_t done = 0;
  while (done < cb) {
    size_t want = cb - done < sizeof buf ? (size_t)(cb - done) : sizeof buf;
    ssize_t n = pread(from, buf, want, (off_t)done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;  // the file is shorter: the rest stays zero
    for (ssize_t w = 0; w < n;) {
      ssize_t m = pwrite(to, buf + w, (size_t)(n - w), (off_t)(done + (uint64_t)w));
      if (m < 0 && errno == EINTR) continue;
      if (m < 0) return false;
      w += m;
    }
    done += (uint64_t)n;
  }
  return true;
}

// Writes cb bytes at p to the file at offset; false with errno.
bool WriteBack(int fd, const char* p, size_t cb, uint64_t offset) {
  while (cb) {
    ssize_t n = pwrite(fd, p, cb, (off_t)offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    p += n;
    cb -= (size_t)n;
    offset += (uint64_t)n;
  }
  return true;
}

// Holds a reference to a mapping for the length of a file operation on it (which may end the
// calling thread by a power cut: the reference is dropped on the way out all the same).
struct MappingRef {
  MappingObject* m;
  ~MappingRef() {
    std::lock_guard<std::mutex> lock(g_mapLock);
    ReleaseLocked(m);
  }
};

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
    m = new MappingObject{-1, -1, std::string(), fWritable, cb, mem, len, 1};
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
      DWORD dwFault = FsBeginOpOnHost(DEVFILE_WRITE, f->hostPath);
      if (dwFault != NO_ERROR) return FailNull(dwFault);
      if (ftruncate(f->fd, (off_t)cb) != 0) return FailNull(FsErrorFromErrno(errno));
    }
    int memFd = memfd_create("ostrel-mapping", MFD_CLOEXEC);
    if (memFd < 0) return FailNull(FsErrorFromErrno(errno));
    if (ftruncate(memFd, (off_t)cb) != 0 || !CopyStart(f->fd, memFd, cb)) {
      DWORD err = FsErrorFromErrno(errno);
      close(memFd);
      return FailNull(err);
    }
    int fd = fcntl(f->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
      DWORD err = FsErrorFromErrno(errno);
      close(memFd);
      return FailNull(err);
    }
    m = new MappingObject{memFd, fd, f->hostPath, fWritable, cb, nullptr, 0, 1};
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
  g_views[(uintptr_t)base] = View{m, (size_t)cb, fOwnMap, offset, fWrite};
  return base;
}

BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress) {
  View v;
  {
    std::lock_guard<std::mutex> lock(g_mapLock);
    auto it = g_views.find((uintptr_t)lpBaseAddress);
    if (it == g_views.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    v = it->second;
    g_views.erase(it);
  }
  // The view and its reference go whatever becomes of the write-back.
  struct Unmap {
    const View& v;
    LPCVOID p;
    ~Unmap() {
      if (v.fOwnMap) munmap(const_cast<void*>(p), v.cb);
      std::lock_guard<std::mutex> lock(g_mapLock);
      ReleaseLocked(v.pMapping);
    }
  } unmap{v, lpBaseAddress};
  if (!v.fOwnMap || !v.fWrite) return TRUE;
  // A view written into goes back to the file as a whole.
  DWORD dwFault = FsBeginOpOnHost(DEVFILE_WRITE, v.pMapping->hostPath);
  if (dwFault != NO_ERROR) {
    SetLastError(dwFault);
    return FALSE;
  }
  if (!WriteBack(v.pMapping->fileFd, static_cast<const char*>(lpBaseAddress), v.cb, v.offset)) {
    SetLastError(FsErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush) {
  uintptr_t addr = (uintptr_t)lpBaseAddress;
  View v;
  uintptr_t base;
  {
    std::lock_guard<std::mutex> lock(g_mapLock);
    auto it = g_views.upper_bound(addr);
    if (it == g_views.begin()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    --it;
    base = it->first;
    v = it->second;
    if (addr >= base + v.cb) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    if (!v.fOwnMap) return TRUE;  // memory has no file to write to
    v.pMapping->nRefs++;
  }
  MappingRef ref{v.pMapping};
  size_t cb = dwNumberOfBytesToFlush ? dwNumberOfBytesToFlush : base + v.cb - addr;
  if (cb > base + v.cb - addr) cb = base + v.cb - addr;
  DWORD dwFault = FsBeginOpOnHost(DEVFILE_FLUSH, v.pMapping->hostPath);
  if (dwFault != NO_ERROR) {
    SetLastError(dwFault);
    return FALSE;
  }
  if (!WriteBack(v.pMapping->fileFd, reinterpret_cast<const char*>(addr), cb, v.offset + (addr - base))) {
    SetLastError(FsErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}
