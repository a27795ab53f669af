// Base types, handles, macros and error codes of the Windows CE API, as the device code sees them.
// Sizes follow 64-bit Windows: LONG and DWORD are 32 bits, the *_PTR types and message
// parameters are pointer-sized, texts are UTF-16 (WCHAR is char16_t).
#ifndef WINCE_BASE_H
#define WINCE_BASE_H

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY
#define WINAPIV
#define CONST const
#define VOID void
#ifndef UNICODE
// Defined only when the build has not set it already, so a value given on the command line is
// kept.
#define UNICODE 1
#endif
#ifndef _UNICODE
#define _UNICODE 1
#endif

// BOOL is a 32-bit int, not C++ bool: TRUE is 1 and FALSE is 0, but callers should test for
// nonzero rather than compare with TRUE.
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
// Fixed-width types keep DWORD, LONG and ULONG at 32 bits even on 64-bit hosts where unsigned long
// is 64 bits.
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int INT;
typedef unsigned int UINT;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
// char16_t makes u"..." literals match LPCWSTR directly, so the device's texts are UTF-16 on every
// host.
typedef char16_t WCHAR;
typedef WCHAR TCHAR;
typedef BYTE BOOLEAN;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef ULONG_PTR SIZE_T;
// WPARAM is unsigned and LPARAM and LRESULT are signed, all pointer-sized, so a pointer fits in
// any message parameter or result.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef float FLOAT;

typedef void *PVOID, *LPVOID;
typedef const void *LPCVOID;
typedef BOOL *LPBOOL, *PBOOL;
typedef BYTE *LPBYTE, *PBYTE;
typedef WORD *LPWORD, *PWORD;
typedef DWORD *LPDWORD, *PDWORD;
typedef LONG *LPLONG, *PLONG;
typedef INT *LPINT;
typedef UINT *LPUINT;
typedef CHAR *LPSTR, *PSTR;
typedef const CHAR *LPCSTR, *PCSTR;
typedef WCHAR *LPWSTR, *PWSTR;
typedef const WCHAR *LPCWSTR, *PCWSTR;
typedef TCHAR *LPTSTR, *PTSTR;
typedef const TCHAR *LPCTSTR, *PCTSTR;

// Pastes u onto a literal: TEXT("ab") becomes u"ab", a char16_t array. It works only on literals,
// not on variables.
#define TEXT(s) u##s
#define _T(s) u##s
#define L_(s) u##s

// Handles are opaque; window handles are small numbers that fit in 32 bits.
#define WINCE_DECLARE_HANDLE(name) struct name##__ { int unused; }; typedef struct name##__ *name
// HANDLE is a plain void pointer, so kernel handles convert freely. The struct-pointer handles
// below are distinct types, so passing an HMENU where an HWND is expected does not compile.
typedef void *HANDLE;
typedef HANDLE *PHANDLE, *LPHANDLE;
WINCE_DECLARE_HANDLE(HWND);
WINCE_DECLARE_HANDLE(HINSTANCE);
WINCE_DECLARE_HANDLE(HMENU);
WINCE_DECLARE_HANDLE(HICON);
WINCE_DECLARE_HANDLE(HBITMAP);
WINCE_DECLARE_HANDLE(HBRUSH);
WINCE_DECLARE_HANDLE(HPEN);
WINCE_DECLARE_HANDLE(HFONT);
WINCE_DECLARE_HANDLE(HDC);
WINCE_DECLARE_HANDLE(HKEY);
WINCE_DECLARE_HANDLE(HRSRC);
WINCE_DECLARE_HANDLE(HRGN);
WINCE_DECLARE_HANDLE(HIMAGELIST);
// HMODULE is the same type as HINSTANCE (and HCURSOR as HICON), so either name is accepted
// wherever the other is expected.
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;
typedef HANDLE HGDIOBJ;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HKEY *PHKEY;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
// This is the all-ones pointer, not NULL. Functions that fail with INVALID_HANDLE_VALUE must be
// checked against it, and those that return NULL against NULL.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define INFINITE 0xFFFFFFFFu
#define MAX_PATH 260

// The cast to DWORD_PTR lets these take pointers and negative values. LOWORD(0x12345678) is 0x5678
// and HIWORD is 0x1234; HIWORD drops bits above 31.
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
#define MAKEWORD(a, b) ((WORD)(((BYTE)(((DWORD_PTR)(a)) & 0xff)) | ((WORD)((BYTE)(((DWORD_PTR)(b)) & 0xff))) << 8))
// Each half is cut to 16 bits first: MAKELONG(0x5678, 0x1234) gives 0x12345678, and MAKELONG(-1,
// 0) gives 0x0000FFFF.
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
// Going through DWORD zero-extends the value: MAKELPARAM(0, 0x8000) is the positive 0x80000000 in
// a 64-bit LPARAM, not a negative number.
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// A value below 65536 counts as an integer identifier rather than a string pointer.
// MAKEINTRESOURCEW keeps only 16 bits, so 70000 becomes 4464.
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW

typedef struct tagRECT { LONG left; LONG top; LONG right; LONG bottom; } RECT, *PRECT, *LPRECT;
typedef const RECT *LPCRECT;
typedef struct tagPOINT { LONG x; LONG y; } POINT, *PPOINT, *LPPOINT;
typedef struct tagSIZE { LONG cx; LONG cy; } SIZE, *PSIZE, *LPSIZE;
typedef struct _FILETIME { DWORD dwLowDateTime; DWORD dwHighDateTime; } FILETIME, *PFILETIME, *LPFILETIME;
typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;                // size of this record
  LPVOID lpSecurityDescriptor;  // ignored on the device
  BOOL bInheritHandle;          // ignored on the device
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef LRESULT (CALLBACK *WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR (CALLBACK *DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (CALLBACK *TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef INT_PTR (WINAPI *FARPROC)();

// Error codes (GetLastError), with their documented values.
#define ERROR_SUCCESS 0L
// Same value as ERROR_SUCCESS. DeviceFileOp.dwError holds it for an operation that went ahead.
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NO_MORE_FILES 18L
// After a power cut, every file operation fails with this error, and every process ends with it as
// its exit code.
#define ERROR_NOT_READY 21L
#define ERROR_WRITE_FAULT 29L
#define ERROR_GEN_FAILURE 31L
#define ERROR_READ_FAULT 30L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_EOF 38L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_DIRECTORY 267L
#define ERROR_INVALID_ADDRESS 487L
#define ERROR_TIMEOUT 1460L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_FILE_INVALID 1006L
#define ERROR_MAPPED_ALIGNMENT 1132L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_POPUP_ALREADY_ACTIVE 1446L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_KEY_DELETED 1018L

// The error chosen by DeviceFailFileOp is reported through this call after the faulted operation
// fails.
DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD dwErrCode);

#endif
