// Tests of the local and process heaps, of virtual memory and of the address checks.
#include <gtest/gtest.h>

#include "wince.h"

namespace {

TEST(LocalHeap, ZeroInitAndSize) {
  BYTE* p = static_cast<BYTE*>(LocalAlloc(LPTR, 100));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(p[i], 0) << i;
  EXPECT_EQ(LocalSize(p), 100u);
  EXPECT_EQ(LocalFree(p), nullptr);
  EXPECT_EQ(LocalFree(nullptr), nullptr);
}

TEST(LocalHeap, ReAllocGrowsOnlyWhenMoveable) {
  BYTE* p = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, 8));
  ASSERT_NE(p, nullptr);
  memset(p, 0xAB, 8);
  // A fixed block may shrink in place but cannot grow without LMEM_MOVEABLE.
  EXPECT_EQ(LocalReAlloc(p, 4, 0), p);
  EXPECT_EQ(LocalSize(p), 4u);
  SetLastError(0);
  EXPECT_EQ(LocalReAlloc(p, 64, 0), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(p[3], 0xAB);  // the block is still intact
  BYTE* q = static_cast<BYTE*>(LocalReAlloc(p, 64, LMEM_MOVEABLE | LMEM_ZEROINIT));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(LocalSize(q), 64u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(q[i], 0xAB) << i;
  for (int i = 4; i < 64; ++i) EXPECT_EQ(q[i], 0) << i;  // bytes added are zeroed
  LocalFree(q);
}

TEST(ProcessHeap, AllocReAllocFree) {
  HANDLE heap = GetProcessHeap();
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(GetProcessHeap(), heap);
  DWORD* p = static_cast<DWORD*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 2 * sizeof(DWORD)));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0u);
  EXPECT_EQ(p[1], 0u);
  p[0] = 1;
  p[1] = 7;
  // Growing an array one element at a time keeps the elements already there.
  for (DWORD n = 3; n <= 40; ++n) {
    DWORD* q = static_cast<DWORD*>(HeapReAlloc(heap, 0, p, n * sizeof(DWORD)));
    ASSERT_NE(q, nullptr);
    p = q;
    p[n - 1] = n;
  }
  EXPECT_EQ(p[0], 1u);
  EXPECT_EQ(p[1], 7u);
  EXPECT_EQ(p[39], 40u);
  EXPECT_EQ(HeapSize(heap, 0, p), 40 * sizeof(DWORD));
  EXPECT_TRUE(HeapFree(heap, 0, p));
}

TEST(ProcessHeap, ReAllocZeroesAddedBytesAndRefusesInPlaceGrowth) {
  HANDLE heap = GetProcessHeap();
  BYTE* p = static_cast<BYTE*>(HeapAlloc(heap, 0, 4));
  ASSERT_NE(p, nullptr);
  memset(p, 0x11, 4);
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 100), nullptr);
  BYTE* q = static_cast<BYTE*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 16));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q[3], 0x11);
  for (int i = 4; i < 16; ++i) EXPECT_EQ(q[i], 0) << i;
  EXPECT_EQ(HeapReAlloc(heap, 0, nullptr, 16), nullptr);  // no implicit allocation
  // The local and process heaps are one heap.
  EXPECT_EQ(LocalSize(q), 16u);
  EXPECT_EQ(LocalFree(q), nullptr);
}

TEST(ProcessHeap, WrongHeapHandleFails) {
  int notAHeap = 0;
  SetLastError(0);
  EXPECT_EQ(HeapAlloc(&notAHeap, 0, 4), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

TEST(MemoryMacros, ZeroCopyFillMove) {
  BYTE a[8];
  FillMemory(a, sizeof a, 0x5A);
  EXPECT_EQ(a[7], 0x5A);
  ZeroMemory(a, 4);
  EXPECT_EQ(a[3], 0);
  EXPECT_EQ(a[4], 0x5A);
  BYTE b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  CopyMemory(a, b, 8);
  EXPECT_EQ(a[7], 8);
  MoveMemory(a + 1, a, 7);  // overlapping
  EXPECT_EQ(a[1], 1);
  EXPECT_EQ(a[7], 7);
}

// ---- Virtual memory and the address checks -------------------------------------------------------

const SIZE_T kPage = 4096;  // one page of the host (the checks below hold for larger pages too)

// Two committed pages of the protection; released when the holder goes.
struct Pages {
  BYTE* p;
  explicit Pages(DWORD flProtect, SIZE_T cb = 2 * kPage)
      : p(static_cast<BYTE*>(VirtualAlloc(nullptr, cb, MEM_RESERVE | MEM_COMMIT, flProtect))) {}
  ~Pages() {
    if (p) VirtualFree(p, 0, MEM_RELEASE);
  }
};

INT_PTR WINAPI SomeFunction() { return 7; }

// What each check answers for each kind of memory: live data, a number taken for an address,
// a region given back, pages without access, read-only pages, and ranges across their edges.
TEST(AddressChecks, ReadAndWriteAccessByKindOfMemory) {
  static BYTE s_abData[64];
  static const BYTE s_abConst[64] = {1};
  BYTE abStack[32];
  Pages readWrite(PAGE_READWRITE), readOnly(PAGE_READONLY), noAccess(PAGE_NOACCESS);
  ASSERT_NE(readWrite.p, nullptr);
  ASSERT_NE(readOnly.p, nullptr);
  ASSERT_NE(noAccess.p, nullptr);
  BYTE* pFreed = static_cast<BYTE*>(VirtualAlloc(nullptr, kPage, MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(pFreed, nullptr);
  pFreed[0] = 1;
  ASSERT_TRUE(VirtualFree(pFreed, 0, MEM_RELEASE));
  BYTE* pHeap = static_cast<BYTE*>(LocalAlloc(LPTR, 100));
  ASSERT_NE(pHeap, nullptr);
  struct Case {
    const char* pszWhat;
    const void* p;
    UINT_PTR cb;
    BOOL fBadRead;
    BOOL fBadWrite;
  };
  const Case kCases[] = {
      {"NULL", nullptr, 1, TRUE, TRUE},
      {"NULL, no bytes", nullptr, 0, FALSE, FALSE},
      {"a number as an address", (const void*)(UINT_PTR)0x1234, 2, TRUE, TRUE},
      {"static data", s_abData, sizeof(s_abData), FALSE, FALSE},
      {"constant data", s_abConst, sizeof(s_abConst), FALSE, TRUE},
      {"the stack", abStack, sizeof(abStack), FALSE, FALSE},
      {"a heap block", pHeap, 100, FALSE, FALSE},
      {"read-write pages", readWrite.p, 2 * kPage, FALSE, FALSE},
      {"read-only pages", readOnly.p, 2 * kPage, FALSE, TRUE},
      {"the last byte of read-only pages", readOnly.p + 2 * kPage - 1, 1, FALSE, TRUE},
      {"pages without access", noAccess.p, 1, TRUE, TRUE},
      {"the last byte of pages without access", noAccess.p + 2 * kPage - 1, 1, TRUE, TRUE},
      {"a region given back", pFreed, 1, TRUE, TRUE},
      {"a range that wraps", (const void*)(UINT_PTR)-16, 32, TRUE, TRUE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    EXPECT_EQ(IsBadReadPtr(c.p, c.cb), c.fBadRead);
    EXPECT_EQ(IsBadWritePtr(const_cast<void*>(c.p), c.cb), c.fBadWrite);
  }
  EXPECT_EQ(pHeap[0], 0);  // the checks wrote nothing
  LocalFree(pHeap);
  EXPECT_FALSE(IsBadCodePtr((FARPROC)SomeFunction));
  EXPECT_TRUE(IsBadCodePtr((FARPROC)pFreed));
  EXPECT_TRUE(IsBadCodePtr(nullptr));
}

// A range is good only when every page of it is: the first byte of a range may be fine while a
// later page is not.
TEST(AddressChecks, RangeThatRunsIntoABadPage) {
  Pages pages(PAGE_READWRITE, 3 * kPage);
  ASSERT_NE(pages.p, nullptr);
  DWORD flOld = 0;
  ASSERT_TRUE(VirtualProtect(pages.p + kPage, kPage, PAGE_NOACCESS, &flOld));
  EXPECT_EQ(flOld, (DWORD)PAGE_READWRITE);
  EXPECT_FALSE(IsBadReadPtr(pages.p, kPage));
  EXPECT_TRUE(IsBadReadPtr(pages.p + kPage - 2, 4));   // ends two bytes into the bad page
  EXPECT_TRUE(IsBadReadPtr(pages.p, 3 * kPage));       // over it
  EXPECT_FALSE(IsBadReadPtr(pages.p + 2 * kPage, kPage));
  EXPECT_TRUE(IsBadWritePtr(pages.p + kPage - 1, 2));
  ASSERT_TRUE(VirtualProtect(pages.p + kPage, kPage, PAGE_READONLY, &flOld));
  EXPECT_EQ(flOld, (DWORD)PAGE_NOACCESS);
  EXPECT_FALSE(IsBadReadPtr(pages.p, 3 * kPage));
  EXPECT_TRUE(IsBadWritePtr(pages.p, 3 * kPage));
  EXPECT_FALSE(IsBadWritePtr(pages.p + 2 * kPage, kPage));
}

// Reserved pages cannot be touched until committed; a decommit empties them again.
TEST(VirtualMemory, ReserveCommitDecommitRelease) {
  BYTE* p = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * kPage, MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(IsBadReadPtr(p, 1));
  EXPECT_EQ(VirtualAlloc(p + kPage, kPage, MEM_COMMIT, PAGE_READWRITE), p + kPage);
  EXPECT_TRUE(IsBadReadPtr(p, 1));
  EXPECT_FALSE(IsBadWritePtr(p + kPage, kPage));
  p[kPage] = 42;
  DWORD flOld;
  SetLastError(0);
  EXPECT_FALSE(VirtualProtect(p, kPage, PAGE_READONLY, &flOld));  // not committed
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_ADDRESS);
  EXPECT_TRUE(VirtualFree(p + kPage, kPage, MEM_DECOMMIT));
  EXPECT_TRUE(IsBadReadPtr(p + kPage, 1));
  EXPECT_EQ(VirtualAlloc(p + kPage, 1, MEM_COMMIT, PAGE_READONLY), p + kPage);
  EXPECT_EQ(p[kPage], 0);  // committed again: zeroed
  EXPECT_TRUE(IsBadWritePtr(p + kPage, 1));
  SetLastError(0);
  EXPECT_FALSE(VirtualFree(p, kPage, MEM_RELEASE));  // a release takes the whole region
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
  EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE));  // once only
  EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_EQ(VirtualAlloc(nullptr, kPage, MEM_COMMIT, 0x99), nullptr);
}

}  // namespace
