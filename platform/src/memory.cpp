// The local heap and the process heap: one heap of fixed blocks that remember their size.
#include <cstdlib>
#include <cstring>

#include "wince.h"

namespace {

// Every block starts with this header; the caller's bytes follow it, 16-byte aligned.
struct alignas(16) BlockHeader {
  SIZE_T cbSize;  // size the caller asked for
  DWORD dwMagic;  // kBlockMagic while the block is live
};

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
