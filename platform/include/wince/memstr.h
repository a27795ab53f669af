// Memory (local and process heaps) and the CE C runtime's wide-string functions on WCHAR.
//
// WCHAR is char16_t here, so the wide-string functions below are C++ overloads taking WCHAR
// texts; they never collide with the C library's wchar_t (32-bit) functions of the same name.
// Character classes and case mappings cover ASCII, Latin-1, Latin Extended-A, Greek and
// Cyrillic. FIXME: other scripts are left unchanged by the case functions and count as neither
// letters nor digits.
#ifndef WINCE_MEMSTR_H
#define WINCE_MEMSTR_H

// The C library's wide-character headers come first, so that the std:: names they bring in
// (std::wcstol, used by std::stol, and the others) stay single functions and never pick up the
// WCHAR overloads below.
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "wince/base.h"

// ---- Memory blocks ---------------------------------------------------------------------------
#define ZeroMemory(p, n) memset((p), 0, (n))
#define FillMemory(p, n, b) memset((p), (b), (n))
#define CopyMemory(d, s, n) memcpy((d), (s), (n))
#define MoveMemory(d, s, n) memmove((d), (s), (n))

// ---- Local heap ------------------------------------------------------------------------------
// The local heap and the process heap are one heap (as on the device): a block from LocalAlloc
// may be given to HeapFree and the other way round.
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define NONZEROLPTR LMEM_FIXED

// A block of uBytes (0 gives a valid empty block), zeroed with LMEM_ZEROINIT. The handle is the
// block's address, also with LMEM_MOVEABLE (FIXME: no LocalLock; the device's moveable blocks
// need it). NULL when memory runs out (ERROR_NOT_ENOUGH_MEMORY).
HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes);
// Releases a block. NULL on success (also for NULL); hMem when it fails.
HLOCAL WINAPI LocalFree(HLOCAL hMem);
// Resizes a block; with LMEM_MOVEABLE the block may move (the old address is then invalid),
// without it a block that must grow fails (NULL, ERROR_NOT_ENOUGH_MEMORY) and stays as it was.
// LMEM_ZEROINIT zeroes the bytes added.
HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags);
// The size asked for the block, 0 for NULL.
UINT WINAPI LocalSize(HLOCAL hMem);

// ---- Process heap ----------------------------------------------------------------------------
#define HEAP_NO_SERIALIZE 0x00000001
#define HEAP_GENERATE_EXCEPTIONS 0x00000004
#define HEAP_ZERO_MEMORY 0x00000008
#define HEAP_REALLOC_IN_PLACE_ONLY 0x00000010

// The one heap of the process; never NULL, never to be destroyed.
HANDLE WINAPI GetProcessHeap(void);
// A block of dwBytes, zeroed with HEAP_ZERO_MEMORY; NULL when memory runs out or hHeap is not the
// process heap. FIXME: HEAP_GENERATE_EXCEPTIONS raises nothing; failures return NULL.
LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
// Resizes lpMem (which must not be NULL); the block may move unless HEAP_REALLOC_IN_PLACE_ONLY is
// given. HEAP_ZERO_MEMORY zeroes the bytes added. NULL on failure, the old block then unchanged.
LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes);
// Releases lpMem; TRUE also for NULL.
BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);
// The size of the block, (SIZE_T)-1 on failure.
SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem);

// ---- Address checks ------------------------------------------------------------------------
// Answer from the host's page tables, through the kernel, without touching the memory: a probe
// never faults, whatever the address (unmapped, PROT_NONE, freed, a number taken for an address).
// A range that wraps past the end of the address space is bad. A size of 0 is never bad.
// FIXME: as on the device, the answer holds only at the moment of the call; another thread may
// change the memory's protection right after.
// Nonzero when some byte of [lp, lp + ucb) cannot be read.
BOOL WINAPI IsBadReadPtr(const void* lp, UINT_PTR ucb);
// Nonzero when some byte of [lp, lp + ucb) cannot be written. Nothing is written.
BOOL WINAPI IsBadWritePtr(LPVOID lp, UINT_PTR ucb);
// Nonzero when the byte at lpfn cannot be read (as IsBadReadPtr of one byte).
BOOL WINAPI IsBadCodePtr(FARPROC lpfn);

// ---- Virtual memory --------------------------------------------------------------------------
// Whole pages from the host (the PAGE_* protections are those of file mappings, wince/file.h).
#define MEM_COMMIT 0x00001000
#define MEM_RESERVE 0x00002000
#define MEM_DECOMMIT 0x00004000
#define MEM_RELEASE 0x00008000
#define PAGE_EXECUTE 0x10
#define PAGE_EXECUTE_READ 0x20
#define PAGE_EXECUTE_READWRITE 0x40

// New zeroed pages of at least dwSize bytes with the protection flProtect (PAGE_NOACCESS,
// PAGE_READONLY, PAGE_READWRITE or an execute form), reserved and committed at once: MEM_RESERVE
// alone gives pages that cannot be touched until a MEM_COMMIT of the same address, which makes
// them accessible with its protection. NULL (ERROR_INVALID_PARAMETER) for a size of 0, an
// unknown protection or type; NULL (ERROR_NOT_ENOUGH_MEMORY) when the host has no memory left.
// FIXME: a lpAddress that does not come from an earlier VirtualAlloc is refused
// (ERROR_INVALID_ADDRESS); the device may place a new region there.
LPVOID WINAPI VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType,
                           DWORD flProtect);
// MEM_RELEASE with dwSize 0: gives back the whole region that VirtualAlloc made at lpAddress; its
// pages are no longer mapped afterwards. MEM_DECOMMIT: the pages of [lpAddress, lpAddress +
// dwSize) become inaccessible (and are zeroed when committed again). FALSE with
// ERROR_INVALID_PARAMETER otherwise.
BOOL WINAPI VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType);
// Sets the protection of the pages of [lpAddress, lpAddress + dwSize) within one region from
// VirtualAlloc; *lpflOldProtect (required) receives the protection of the first page.
BOOL WINAPI VirtualProtect(LPVOID lpAddress, SIZE_T dwSize, DWORD flNewProtect,
                           PDWORD lpflOldProtect);

// ---- C runtime wide-string functions (WCHAR texts, NUL-terminated) ---------------------------
size_t wcslen(const WCHAR* s);
WCHAR* wcscpy(WCHAR* dst, const WCHAR* src);
// Copies at most n characters; pads with NULs up to n; no terminator when src has n or more.
WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t n);
WCHAR* wcscat(WCHAR* dst, const WCHAR* src);
// Appends at most n characters of src, then always a terminator.
WCHAR* wcsncat(WCHAR* dst, const WCHAR* src, size_t n);
// Comparisons give <0, 0 or >0 by 16-bit code unit values.
int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t n);
// Case-insensitive: both texts are compared as if converted to lower case (so '_' sorts before
// letters).
int _wcsicmp(const WCHAR* a, const WCHAR* b);
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t n);
// First occurrence of sub in s (s itself when sub is empty), or NULL.
WCHAR* wcsstr(const WCHAR* s, const WCHAR* sub);
// First / last occurrence of c in s; the terminator itself can be found. NULL when absent.
WCHAR* wcschr(const WCHAR* s, WCHAR c);
WCHAR* wcsrchr(const WCHAR* s, WCHAR c);
// Convert s in place and return it.
WCHAR* _wcsupr(WCHAR* s);
WCHAR* _wcslwr(WCHAR* s);

WCHAR towupper(WCHAR c);
WCHAR towlower(WCHAR c);
int iswspace(WCHAR c);   // space, \t \n \v \f \r, U+00A0
int iswdigit(WCHAR c);   // '0' to '9'
int iswxdigit(WCHAR c);  // '0'-'9', 'a'-'f', 'A'-'F'
int iswalpha(WCHAR c);   // letters of the scripts above
int iswalnum(WCHAR c);
int iswupper(WCHAR c);
int iswlower(WCHAR c);

// Numbers: leading white space, an optional sign, then digits. Results are the device's 32-bit
// values: out-of-range numbers give the nearest 32-bit limit (LONG for wcstol/_wtol/_wtoi, DWORD
// for wcstoul). Base 0 reads "0x" as hexadecimal and a leading 0 as octal; base 16 accepts "0x".
// *endptr (when endptr is not NULL) receives the address of the first character not used, or s
// when no number was read.
long wcstol(const WCHAR* s, WCHAR** endptr, int base);
unsigned long wcstoul(const WCHAR* s, WCHAR** endptr, int base);
int _wtoi(const WCHAR* s);
long _wtol(const WCHAR* s);
// value written in radix (2 to 36) into buf (at least 33 characters); negative only in radix 10.
WCHAR* _itow(int value, WCHAR* buf, int radix);
WCHAR* _ltow(long value, WCHAR* buf, int radix);

// ---- Windows text functions ------------------------------------------------------------------
int WINAPI lstrlenW(LPCWSTR s);                              // 0 for NULL
LPWSTR WINAPI lstrcpyW(LPWSTR dst, LPCWSTR src);
// Copies at most iMaxLength - 1 characters and always a terminator (iMaxLength > 0).
LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int iMaxLength);
LPWSTR WINAPI lstrcatW(LPWSTR dst, LPCWSTR src);
// FIXME: the device compares by the locale's word sort; these compare code units (lstrcmpiW after
// lower-casing), which agrees on equality and on plain letters and digits.
int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b);
int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b);
// With a text: converts it in place and returns it. With a single character in the low word of
// the argument (high bits zero): returns the converted character the same way.
LPWSTR WINAPI CharUpperW(LPWSTR psz);
LPWSTR WINAPI CharLowerW(LPWSTR psz);
// The next character, or psz itself at the terminator.
LPWSTR WINAPI CharNextW(LPCWSTR psz);
#define lstrlen lstrlenW
#define lstrcpy lstrcpyW
#define lstrcpyn lstrcpynW
#define lstrcat lstrcatW
#define lstrcmp lstrcmpW
#define lstrcmpi lstrcmpiW
#define CharUpper CharUpperW
#define CharLower CharLowerW
#define CharNext CharNextW

// ---- Code pages ------------------------------------------------------------------------------
// CP_ACP and CP_OEMCP are Windows-1252 on the emulated device (Western European); CP_UTF8 is
// UTF-8 (malformed bytes become U+FFFD; lone surrogates are written as U+FFFD).
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001
#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_COMPOSITECHECK 0x00000200
#define WC_DEFAULTCHAR 0x00000040
#define WC_NO_BEST_FIT_CHARS 0x00000400

// cbMultiByte -1: the source is NUL-terminated and the terminator is converted too. With
// cchWideChar 0 the result is the number of characters needed. 0 on failure with
// ERROR_INSUFFICIENT_BUFFER (output too small), ERROR_INVALID_PARAMETER (bad pointers or code
// page), or ERROR_NO_UNICODE_TRANSLATION (MB_ERR_INVALID_CHARS and malformed UTF-8).
int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                               int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar);
// The reverse. Characters that Windows-1252 cannot hold become lpDefaultChar (or '?') and set
// *lpUsedDefaultChar; with CP_UTF8 both must be NULL (else ERROR_INVALID_PARAMETER).
int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr,
                               int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                               LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);

// ---- Formatting ------------------------------------------------------------------------------
// Formats into lpOut and returns the number of characters stored, without the terminator.
// Conversions: %s (WCHAR text; %ls too), %S and %hs (8-bit text, read as Windows-1252), %c (WCHAR,
// passed as int), %C and %hc (8-bit char), %d %i (int), %u (unsigned), %x %X (hexadecimal),
// %ld %li %lu %lx (32-bit LONG / DWORD, as on the device: pass LONG or DWORD, not a 64-bit long),
// %% ; flags '-' (left-justify), '0' (pad with zeros), '#' (0x prefix); a width; a precision
// (".n": the least digits of a number, the most characters of a text). A NULL text prints
// "(null)". An unknown conversion character is copied as it is.
// The output is limited to 1024 characters including the terminator: longer output is cut, so
// a buffer of 1024 characters is never overrun.
int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...);
int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist);
#define wsprintf wsprintfW
#define wvsprintf wvsprintfW

#endif
