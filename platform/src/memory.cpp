// The local heap and the process heap: one heap of fixed blocks that remember their size.
//
// The blocks of the device's programs are kept in a list whose links are stored disguised, so
// that the leak checker of the sanitizer build still reports a block its program forgot. When the
// device loses its power (device.h), its programs end wherever they stand and never free what
// they hold; their blocks then move to a plain list where they stay reachable: lost as the
// device's memory is, never reported as leaks, and never reused while a pointer to one may remain.
#define PLATFORM_CORE_PRIVATE
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "internal_core.h"
#include "internal_fs.h"
#include "wince.h"

namespace {

// Every block starts with this header; the caller's bytes follow it, 16-byte aligned.
struct alignas(16) BlockHeader {
  SIZE_T cbSize;    // size the caller asked for
  DWORD dwMagic;    // kBlockMagic while the block is live
  DWORD nList;      // the list it is in: LIST_NONE, LIST_PROGRAM or LIST_LOST
  uintptr_t uNext;  // that list's links (disguised in LIST_PROGRAM, plain in LIST_LOST)
  uintptr_t uPrev;
};

enum { LIST_NONE = 0, LIST_PROGRAM = 1, LIST_LOST = 2 };

const uintptr_t kDisguise = (uintptr_t)0xA5C3A5C3A5C3A5C3ull;  // no heap address looks like this
uintptr_t Disguise(BlockHeader* h) { return h ? (uintptr_t)h ^ kDisguise : 0; }
BlockHeader* Undisguise(uintptr_t u) { return u ? reinterpret_cast<BlockHeader*>(u ^ kDisguise) : nullptr; }

std::mutex g_programLock;     // guards the two below and the links of listed blocks
uintptr_t g_uFirstProgram;    // the first block of the list of program blocks, disguised
BlockHeader* g_pFirstLost;    // blocks of the programs a power loss ended, linked by plain
                              // pointers (a plain global: the leak checker, which looks after
                              // the static destructors, still finds them)

// True on a thread of an emulated program (not a host thread that calls the emulator).
bool OnProgramThread() {
  ThreadRec* t = CoreSelfNoLock();
  return t && !t->fAdopted;
}

void ListBlock(BlockHeader* h) {
  std::lock_guard<std::mutex> lock(g_programLock);
  h->nList = LIST_PROGRAM;
  h->uPrev = 0;
  h->uNext = g_uFirstProgram;
  if (BlockHeader* next = Undisguise(g_uFirstProgram)) next->uPrev = Disguise(h);
  g_uFirstProgram = Disguise(h);
}

void UnlistBlock(BlockHeader* h) {
  std::lock_guard<std::mutex> lock(g_programLock);
  if (h->nList == LIST_PROGRAM) {
    BlockHeader* prev = Undisguise(h->uPrev);
    BlockHeader* next = Undisguise(h->uNext);
    if (prev) prev->uNext = h->uNext;
    else g_uFirstProgram = h->uNext;
    if (next) next->uPrev = h->uPrev;
  } else if (h->nList == LIST_LOST) {  // lost memory a later program still freed
    BlockHeader* prev = reinterpret_cast<BlockHeader*>(h->uPrev);
    BlockHeader* next = reinterpret_cast<BlockHeader*>(h->uNext);
    if (prev) prev->uNext = h->uNext;
    else g_pFirstLost = next;
    if (next) next->uPrev = h->uPrev;
  }
  h->nList = LIST_NONE;
}

// At shutdown after a power loss: every program block still listed is kept as lost memory.
void KeepLostBlocks() {
  if (!FsPowerIsOff()) return;
  std::lock_guard<std::mutex> lock(g_programLock);
  for (BlockHeader* h = Undisguise(g_uFirstProgram); h;) {
    BlockHeader* next = Undisguise(h->uNext);
    h->nList = LIST_LOST;
    h->uPrev = 0;
    h->uNext = reinterpret_cast<uintptr_t>(g_pFirstLost);
    if (g_pFirstLost) g_pFirstLost->uPrev = reinterpret_cast<uintptr_t>(h);
    g_pFirstLost = h;
    h = next;
  }
  g_uFirstProgram = 0;
}

const bool g_fShutdownHook = CoreAddShutdownHook(KeepLostBlocks);

const DWORD kBlockMagic = 0x4F53424Bu;  // marks a live block
int g_processHeap;                      // its address is the process heap's handle

BlockHeader* HeaderOf(LPCVOID p) {
  return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(p)) -
                                        sizeof(BlockHeader));
}

void* BlockAlloc(SIZE_T cb, bool fZero) {
  if (cb > (SIZE_T)0x7FFFFFFF) {  // the device cannot hold more than 2 GiB in one block
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* raw = fZero ? calloc(1, sizeof(BlockHeader) + cb) : malloc(sizeof(BlockHeader) + cb);
  if (!raw) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  BlockHeader* h = static_cast<BlockHeader*>(raw);
  h->cbSize = cb;
  h->dwMagic = kBlockMagic;
  h->nList = LIST_NONE;
  h->uNext = h->uPrev = 0;
  if (OnProgramThread()) ListBlock(h);
  return h + 1;
}

// A live block's header, or NULL (ERROR_INVALID_PARAMETER) for a pointer that is not one.
BlockHeader* LiveHeader(LPCVOID p) {
  BlockHeader* h = HeaderOf(p);
  if (h->dwMagic != kBlockMagic) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return h;
}

void BlockFree(BlockHeader* h) {
  UnlistBlock(h);
  h->dwMagic = 0;
  free(h);
}

// Resizes a block; fMove allows a new address. NULL on failure, the block unchanged.
void* BlockReAlloc(void* p, SIZE_T cb, bool fMove, bool fZero) {
  BlockHeader* h = LiveHeader(p);
  if (!h) return nullptr;
  SIZE_T cbOld = h->cbSize;
  if (cb <= cbOld) {  // shrinking always stays in place
    h->cbSize = cb;
    return p;
  }
  if (!fMove) {  // FIXME: the device may sometimes grow a block in place; we never do
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* pNew = BlockAlloc(cb, false);
  if (!pNew) return nullptr;
  memcpy(pNew, p, cbOld);
  if (fZero) memset(static_cast<char*>(pNew) + cbOld, 0, cb - cbOld);
  BlockFree(h);
  return pNew;
}

bool IsProcessHeap(HANDLE hHeap) {
  if (hHeap == &g_processHeap) return true;
  SetLastError(ERROR_INVALID_HANDLE);
  return false;
}

}  // namespace

HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  return BlockAlloc(uBytes, (uFlags & LMEM_ZEROINIT) != 0);
}

HLOCAL WINAPI LocalFree(HLOCAL hMem) {
  if (!hMem) return nullptr;
  BlockHeader* h = LiveHeader(hMem);
  if (!h) return hMem;
  BlockFree(h);
  return nullptr;
}

HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) {
  if (!hMem) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return BlockReAlloc(hMem, uBytes, (uFlags & LMEM_MOVEABLE) != 0, (uFlags & LMEM_ZEROINIT) != 0);
}

UINT WINAPI LocalSize(HLOCAL hMem) {
  if (!hMem) return 0;
  BlockHeader* h = LiveHeader(hMem);
  return h ? static_cast<UINT>(h->cbSize) : 0;
}

HANDLE WINAPI GetProcessHeap(void) { return &g_processHeap; }

LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
  if (!IsProcessHeap(hHeap)) return nullptr;
  return BlockAlloc(dwBytes, (dwFlags & HEAP_ZERO_MEMORY) != 0);
}

LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) {
  if (!IsProcessHeap(hHeap)) return nullptr;
  if (!lpMem) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return BlockReAlloc(lpMem, dwBytes, (dwFlags & HEAP_REALLOC_IN_PLACE_ONLY) == 0,
                      (dwFlags & HEAP_ZERO_MEMORY) != 0);
}

BOOL WINAPI HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem) {
  if (!IsProcessHeap(hHeap)) return FALSE;
  if (!lpMem) return TRUE;
  BlockHeader* h = LiveHeader(lpMem);
  if (!h) return FALSE;
  BlockFree(h);
  return TRUE;
}

SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD, LPCVOID lpMem) {
  if (!IsProcessHeap(hHeap) || !lpMem) return (SIZE_T)-1;
  BlockHeader* h = LiveHeader(lpMem);
  return h ? h->cbSize : (SIZE_T)-1;
}
