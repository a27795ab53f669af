// Address checks: IsBadReadPtr, IsBadWritePtr and IsBadCodePtr on NULL, a number taken for an
// address, live data, pages given back with VirtualFree and read-only or inaccessible pages.
#include "harness.h"

#include <cstdio>

namespace {

INT_PTR WINAPI SomeFunction() { return 7; }

}  // namespace

CONF_TEST(Memory, BadPointersByKindOfMemory) {
  static BYTE s_abData[64];
  BYTE abStack[32];
  const SIZE_T cbPage = 4096;  // the page of x86 and x86-64 hosts
  // Two pages reserved, the first committed read-write: the second cannot be touched.
  BYTE* pReadWrite = (BYTE*)VirtualAlloc(nullptr, 2 * cbPage, MEM_RESERVE, PAGE_READWRITE);
  REQUIRE(pReadWrite != nullptr);
  CHECK_EQ(pReadWrite, VirtualAlloc(pReadWrite, cbPage, MEM_COMMIT, PAGE_READWRITE));
  BYTE* pReadOnly = (BYTE*)VirtualAlloc(nullptr, cbPage, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY);
  BYTE* pNoAccess = (BYTE*)VirtualAlloc(nullptr, cbPage, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
  BYTE* pFreed = (BYTE*)VirtualAlloc(nullptr, cbPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  REQUIRE(pReadWrite && pReadOnly && pNoAccess && pFreed);
  pFreed[0] = 1;
  CHECK(VirtualFree(pFreed, 0, MEM_RELEASE));
  BYTE* pHeap = (BYTE*)LocalAlloc(LPTR, 100);
  REQUIRE(pHeap != nullptr);
  struct Case {
    const char* pszWhat;
    const void* p;
    UINT_PTR cb;
    BOOL fBadRead;
    BOOL fBadWrite;
  };
  const Case cases[] = {
      {"NULL", nullptr, 1, TRUE, TRUE},
      {"NULL, no bytes", nullptr, 0, FALSE, FALSE},
      {"a number as an address", (const void*)(UINT_PTR)0x1234, 2, TRUE, TRUE},
      {"static data", s_abData, sizeof(s_abData), FALSE, FALSE},
      {"the stack", abStack, sizeof(abStack), FALSE, FALSE},
      {"a heap block", pHeap, 100, FALSE, FALSE},
      {"a read-write page", pReadWrite, cbPage, FALSE, FALSE},
      {"a read-only page", pReadOnly, cbPage, FALSE, TRUE},
      {"a page without access", pNoAccess, 1, TRUE, TRUE},
      {"a page given back", pFreed, 1, TRUE, TRUE},
      {"a read-write page and the reserved one after it", pReadWrite + cbPage - 1, 2, TRUE, TRUE},
      {"a reserved page", pReadWrite + cbPage, 1, TRUE, TRUE},
  };
  for (const Case& c : cases) {
    if (!CHECK_EQ(c.fBadRead, IsBadReadPtr(c.p, c.cb) ? TRUE : FALSE))
      std::printf("    (read: %s)\n", c.pszWhat);
    if (!CHECK_EQ(c.fBadWrite, IsBadWritePtr((LPVOID)c.p, c.cb) ? TRUE : FALSE))
      std::printf("    (write: %s)\n", c.pszWhat);
  }
  CHECK_EQ(0, pHeap[0]);  // nothing was written
  CHECK(!IsBadCodePtr((FARPROC)SomeFunction));
  CHECK(IsBadCodePtr((FARPROC)pFreed));
  // A page made read-only afterwards.
  DWORD flOld = 0;
  CHECK(VirtualProtect(pReadWrite, cbPage, PAGE_READONLY, &flOld));
  CHECK_EQ((DWORD)PAGE_READWRITE, flOld);
  CHECK(!IsBadReadPtr(pReadWrite, cbPage));
  CHECK(IsBadWritePtr(pReadWrite, 1));
  LocalFree(pHeap);
  CHECK(VirtualFree(pReadWrite, 0, MEM_RELEASE));
  CHECK(VirtualFree(pReadOnly, 0, MEM_RELEASE));
  CHECK(VirtualFree(pNoAccess, 0, MEM_RELEASE));
}
