// Address checks (IsBadReadPtr, IsBadWritePtr, IsBadCodePtr) and virtual memory (VirtualAlloc,
// VirtualFree, VirtualProtect) on the host's pages.
//
// The checks never touch the memory they are asked about: a read is probed by letting the kernel
// copy one byte of each page (process_vm_readv on our own process), which reports EFAULT for a
// page that cannot be read instead of faulting; write access is read from the kernel's list of
// our mappings (/proc/self/maps), since every way of probing a write through the kernel would
// write. Both answer for the page protection exactly and work the same under the sanitizers.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <errno.h>
#include <inttypes.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <vector>

#include "wince.h"

namespace {

uintptr_t PageSize() {
  static const uintptr_t s_cbPage = (uintptr_t)sysconf(_SC_PAGESIZE);
  return s_cbPage;
}

uintptr_t PageStart(uintptr_t a) { return a & ~(PageSize() - 1); }

// The last byte of [lp, lp + cb), or false when the range wraps past the end of the address space.
bool LastByte(const void* lp, UINT_PTR cb, uintptr_t* pLast) {
  uintptr_t a = (uintptr_t)lp;
  if (cb - 1 > UINTPTR_MAX - a) return false;
  *pLast = a + (cb - 1);
  return true;
}

// ---- The kernel's list of our mappings ----------------------------------------------------------

struct Mapping {
  uintptr_t start;  // first byte
  uintptr_t end;    // one past the last byte
  bool fRead;       // 'r' in the permissions
  bool fWrite;      // 'w'
};

std::vector<Mapping> ReadMappings() {
  std::vector<Mapping> list;
  FILE* f = fopen("/proc/self/maps", "re");
  if (!f) return list;
  char line[512];
  while (fgets(line, sizeof(line), f)) {
    uintptr_t start = 0, end = 0;
    char perms[8] = {0};
    if (sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %7s", &start, &end, perms) == 3)
      list.push_back({start, end, perms[0] == 'r', perms[1] == 'w'});
    // A line longer than the buffer (a long path) is read on in pieces that do not parse.
  }
  fclose(f);
  return list;
}

// Every byte of [a, last] lies in mappings that allow the access (fWrite: writing, else reading).
bool MappingsAllow(uintptr_t a, uintptr_t last, bool fWrite) {
  std::vector<Mapping> list = ReadMappings();
  if (list.empty()) return false;
  uintptr_t at = a;
  for (;;) {
    const Mapping* m = nullptr;
    for (const Mapping& c : list)
      if (c.start <= at && at < c.end) m = &c;
    if (!m || !(fWrite ? m->fWrite : m->fRead)) return false;
    if (last < m->end) return true;
    at = m->end;  // the range goes on in the next mapping
  }
}

// ---- Reads through the kernel ---------------------------------------------------------------------

enum { PROBE_OK, PROBE_FAULT, PROBE_UNAVAILABLE };

// Lets the kernel copy the byte at a; PROBE_UNAVAILABLE when the host refuses the call itself
// (a kernel without it, or a sandbox that forbids it).
int ProbeByte(uintptr_t a) {
  char b;
  struct iovec local = {&b, 1};
  struct iovec remote = {(void*)a, 1};
  if (process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == 1) return PROBE_OK;
  return (errno == ENOSYS || errno == EPERM) ? PROBE_UNAVAILABLE : PROBE_FAULT;
}

bool CanRead(uintptr_t a, uintptr_t last) {
  // Protection is per page: one byte of each page tells for the whole page.
  for (uintptr_t page = PageStart(a), at = a;; at = page) {
    int r = ProbeByte(at);
    if (r == PROBE_UNAVAILABLE) return MappingsAllow(a, last, false);
    if (r == PROBE_FAULT) return false;
    if (PageStart(last) == page) return true;
    page += PageSize();
  }
}

// ---- Regions of VirtualAlloc ---------------------------------------------------------------------

struct Region {
  size_t cb;                    // whole pages
  std::vector<DWORD> aProtect;  // per page: the committed protection, 0 while not committed
};

std::mutex g_regionLock;
std::map<uintptr_t, Region> g_regions;  // by base address

// The host protection of a PAGE_* value; false for a value that is not one.
bool HostProtection(DWORD flProtect, int* pProt) {
  switch (flProtect) {
    case PAGE_NOACCESS: *pProt = PROT_NONE; return true;
    case PAGE_READONLY: *pProt = PROT_READ; return true;
    case PAGE_READWRITE: *pProt = PROT_READ | PROT_WRITE; return true;
    case PAGE_EXECUTE: *pProt = PROT_EXEC; return true;
    case PAGE_EXECUTE_READ: *pProt = PROT_READ | PROT_EXEC; return true;
    case PAGE_EXECUTE_READWRITE: *pProt = PROT_READ | PROT_WRITE | PROT_EXEC; return true;
  }
  return false;
}

// The region holding [a, a + cb) and the index of its first page; NULL when none holds it whole.
Region* RegionOf_L(uintptr_t a, size_t cb, size_t* piPage) {
  auto it = g_regions.upper_bound(a);
  if (it == g_regions.begin()) return nullptr;
  --it;
  uintptr_t base = it->first;
  Region& r = it->second;
  if (a - base >= r.cb || cb > r.cb - (a - base)) return nullptr;
  *piPage = (a - base) / PageSize();
  return &r;
}

BOOL Fail(DWORD dwError) {
  SetLastError(dwError);
  return FALSE;
}

// Gives pages [a, a + cb) of region r (first page iPage) the protection, committing them.
bool CommitPages_L(Region* r, size_t iPage, uintptr_t a, size_t cb, DWORD flProtect) {
  int prot;
  if (!HostProtection(flProtect, &prot)) return false;
  if (mprotect((void*)a, cb, prot) != 0) return false;
  for (size_t i = 0; i < cb / PageSize(); i++) r->aProtect[iPage + i] = flProtect;
  return true;
}

}  // namespace

BOOL WINAPI IsBadReadPtr(const void* lp, UINT_PTR ucb) {
  if (ucb == 0) return FALSE;
  uintptr_t last;
  if (!LastByte(lp, ucb, &last)) return TRUE;
  return CanRead((uintptr_t)lp, last) ? FALSE : TRUE;
}

BOOL WINAPI IsBadWritePtr(LPVOID lp, UINT_PTR ucb) {
  if (ucb == 0) return FALSE;
  uintptr_t last;
  if (!LastByte(lp, ucb, &last)) return TRUE;
  return MappingsAllow((uintptr_t)lp, last, true) ? FALSE : TRUE;
}

BOOL WINAPI IsBadCodePtr(FARPROC lpfn) { return IsBadReadPtr((const void*)lpfn, 1); }

LPVOID WINAPI VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType,
                           DWORD flProtect) {
  int prot;
  if (dwSize == 0 || !HostProtection(flProtect, &prot) ||
      !(flAllocationType & (MEM_COMMIT | MEM_RESERVE)) ||
      (flAllocationType & ~(DWORD)(MEM_COMMIT | MEM_RESERVE))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(g_regionLock);
  if (lpAddress) {
    // Committing pages of a region made before.
    uintptr_t a = PageStart((uintptr_t)lpAddress);
    size_t cb = (size_t)(PageStart((uintptr_t)lpAddress + dwSize - 1) + PageSize() - a);
    size_t iPage;
    Region* r = RegionOf_L(a, cb, &iPage);
    if (!r) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return nullptr;
    }
    if (!(flAllocationType & MEM_COMMIT)) return (LPVOID)a;
    if (!CommitPages_L(r, iPage, a, cb, flProtect)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    return (LPVOID)a;
  }
  size_t cb = (size_t)((dwSize + PageSize() - 1) & ~(PageSize() - 1));
  BOOL fCommit = (flAllocationType & MEM_COMMIT) != 0;
  void* p = mmap(nullptr, cb, fCommit ? prot : PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Region& r = g_regions[(uintptr_t)p];
  r.cb = cb;
  r.aProtect.assign(cb / PageSize(), fCommit ? flProtect : 0);
  return p;
}

BOOL WINAPI VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType) {
  std::lock_guard<std::mutex> guard(g_regionLock);
  uintptr_t a = (uintptr_t)lpAddress;
  if (dwFreeType == MEM_RELEASE) {
    auto it = g_regions.find(a);
    if (it == g_regions.end() || dwSize != 0) return Fail(ERROR_INVALID_PARAMETER);
    munmap(lpAddress, it->second.cb);
    g_regions.erase(it);
    return TRUE;
  }
  if (dwFreeType != MEM_DECOMMIT || dwSize == 0) return Fail(ERROR_INVALID_PARAMETER);
  uintptr_t start = PageStart(a);
  size_t cb = (size_t)(PageStart(a + dwSize - 1) + PageSize() - start);
  size_t iPage;
  Region* r = RegionOf_L(start, cb, &iPage);
  if (!r) return Fail(ERROR_INVALID_PARAMETER);
  // Fresh inaccessible pages in place: their contents go, as with a decommit on the device.
  if (mmap((void*)start, cb, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
      MAP_FAILED)
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  for (size_t i = 0; i < cb / PageSize(); i++) r->aProtect[iPage + i] = 0;
  return TRUE;
}

BOOL WINAPI VirtualProtect(LPVOID lpAddress, SIZE_T dwSize, DWORD flNewProtect,
                           PDWORD lpflOldProtect) {
  if (!lpflOldProtect || dwSize == 0) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> guard(g_regionLock);
  uintptr_t start = PageStart((uintptr_t)lpAddress);
  size_t cb = (size_t)(PageStart((uintptr_t)lpAddress + dwSize - 1) + PageSize() - start);
  size_t iPage;
  Region* r = RegionOf_L(start, cb, &iPage);
  if (!r) return Fail(ERROR_INVALID_ADDRESS);
  for (size_t i = 0; i < cb / PageSize(); i++)
    if (r->aProtect[iPage + i] == 0) return Fail(ERROR_INVALID_ADDRESS);  // not committed
  DWORD flOld = r->aProtect[iPage];
  if (!CommitPages_L(r, iPage, start, cb, flNewProtect)) return Fail(ERROR_INVALID_PARAMETER);
  *lpflOldProtect = flOld;
  return TRUE;
}
