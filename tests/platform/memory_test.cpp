// Tests of the local and process heaps.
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

}  // namespace
