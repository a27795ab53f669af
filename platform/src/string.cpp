// The CE C runtime's wide-string functions and the Windows text functions, on WCHAR texts.
#include <climits>

#include "wince.h"

namespace {

// Upper-case partner of a lower-case letter, or 0 when c is not one.
WCHAR UpperOf(WCHAR c) {
  if (c >= u'a' && c <= u'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;            // Latin-1
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x137 && c != 0x131 && (c & 1)) return c - 1;  // Latin Extended-A
  if (c >= 0x139 && c <= 0x148 && !(c & 1)) return c - 1;
  if (c >= 0x14A && c <= 0x177 && (c & 1)) return c - 1;
  if ((c == 0x17A || c == 0x17C || c == 0x17E)) return c - 1;
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;         // Greek
  if (c == 0x3C2) return 0x3A3;                                        // final sigma
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;                       // Cyrillic
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return 0;
}

// Lower-case partner of an upper-case letter, or 0 when c is not one.
WCHAR LowerOf(WCHAR c) {
  if (c >= u'A' && c <= u'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x137 && c != 0x130 && !(c & 1)) return c + 1;
  if (c >= 0x139 && c <= 0x148 && (c & 1)) return c + 1;
  if (c >= 0x14A && c <= 0x177 && !(c & 1)) return c + 1;
  if ((c == 0x179 || c == 0x17B || c == 0x17D)) return c + 1;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return 0;
}

int Compare(WCHAR a, WCHAR b) { return (int)a - (int)b; }

// Digit value of c in bases up to 36, or 99.
int DigitValue(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  return 99;
}

// Reads a number as wcstol/wcstoul do: the magnitude (saturated at 2^32), the sign and the end.
// false when no digit was read.
bool ParseNumber(const WCHAR* s, int base, unsigned long long* pMag, bool* pNeg,
                 const WCHAR** pEnd) {
  const WCHAR* p = s;
  while (iswspace(*p)) ++p;
  *pNeg = false;
  if (*p == u'+' || *p == u'-') *pNeg = (*p++ == u'-');
  if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') &&
      DigitValue(p[2]) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = (p[0] == u'0') ? 8 : 10;
  }
  if (base < 2 || base > 36) return false;
  unsigned long long mag = 0;
  const WCHAR* digits = p;
  for (; DigitValue(*p) < base; ++p) {
    mag = mag * base + DigitValue(*p);
    if (mag > 0x100000000ull) mag = 0x100000000ull;  // saturate: enough to detect overflow
  }
  if (p == digits) return false;
  *pMag = mag;
  *pEnd = p;
  return true;
}

WCHAR* FormatUnsigned(unsigned long v, bool fNeg, WCHAR* buf, int radix) {
  WCHAR tmp[40];
  int n = 0;
  if (radix < 2 || radix > 36) radix = 10;
  do {
    int d = (int)(v % radix);
    tmp[n++] = (WCHAR)(d < 10 ? u'0' + d : u'a' + d - 10);
    v /= radix;
  } while (v);
  WCHAR* out = buf;
  if (fNeg) *out++ = u'-';
  while (n) *out++ = tmp[--n];
  *out = 0;
  return buf;
}

}  // namespace

WCHAR towupper(WCHAR c) { WCHAR u = UpperOf(c); return u ? u : c; }
WCHAR towlower(WCHAR c) { WCHAR l = LowerOf(c); return l ? l : c; }
int iswupper(WCHAR c) { return LowerOf(c) != 0; }
int iswlower(WCHAR c) { return UpperOf(c) != 0 || c == 0xDF; }
int iswalpha(WCHAR c) { return iswupper(c) || iswlower(c) || c == 0xAA || c == 0xBA; }
int iswdigit(WCHAR c) { return c >= u'0' && c <= u'9'; }
int iswalnum(WCHAR c) { return iswalpha(c) || iswdigit(c); }
int iswxdigit(WCHAR c) { return DigitValue(c) < 16; }
int iswspace(WCHAR c) { return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0; }

size_t wcslen(const WCHAR* s) {
  const WCHAR* p = s;
  while (*p) ++p;
  return (size_t)(p - s);
}

WCHAR* wcscpy(WCHAR* dst, const WCHAR* src) {
  WCHAR* d = dst;
  while ((*d++ = *src++) != 0) {}
  return dst;
}

WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t n) {
  size_t i = 0;
  for (; i < n && src[i]; ++i) dst[i] = src[i];
  for (; i < n; ++i) dst[i] = 0;
  return dst;
}

WCHAR* wcscat(WCHAR* dst, const WCHAR* src) {
  wcscpy(dst + wcslen(dst), src);
  return dst;
}

WCHAR* wcsncat(WCHAR* dst, const WCHAR* src, size_t n) {
  WCHAR* d = dst + wcslen(dst);
  for (size_t i = 0; i < n && src[i]; ++i) *d++ = src[i];
  *d = 0;
  return dst;
}

int wcscmp(const WCHAR* a, const WCHAR* b) {
  for (; *a && *a == *b; ++a, ++b) {}
  return Compare(*a, *b);
}

int wcsncmp(const WCHAR* a, const WCHAR* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i] || !a[i]) return Compare(a[i], b[i]);
  }
  return 0;
}

int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    WCHAR ca = towlower(a[i]), cb = towlower(b[i]);
    if (ca != cb || !ca) return Compare(ca, cb);
  }
  return 0;
}

int _wcsicmp(const WCHAR* a, const WCHAR* b) { return _wcsnicmp(a, b, (size_t)-1); }

WCHAR* wcsstr(const WCHAR* s, const WCHAR* sub) {
  if (!*sub) return const_cast<WCHAR*>(s);
  for (; *s; ++s) {
    size_t i = 0;
    while (sub[i] && s[i] == sub[i]) ++i;
    if (!sub[i]) return const_cast<WCHAR*>(s);
  }
  return nullptr;
}

WCHAR* wcschr(const WCHAR* s, WCHAR c) {
  for (;; ++s) {
    if (*s == c) return const_cast<WCHAR*>(s);
    if (!*s) return nullptr;
  }
}

WCHAR* wcsrchr(const WCHAR* s, WCHAR c) {
  const WCHAR* found = nullptr;
  for (;; ++s) {
    if (*s == c) found = s;
    if (!*s) return const_cast<WCHAR*>(found);
  }
}

WCHAR* _wcsupr(WCHAR* s) {
  for (WCHAR* p = s; *p; ++p) *p = towupper(*p);
  return s;
}

WCHAR* _wcslwr(WCHAR* s) {
  for (WCHAR* p = s; *p; ++p) *p = towlower(*p);
  return s;
}

long wcstol(const WCHAR* s, WCHAR** endptr, int base) {
  unsigned long long mag = 0;
  bool fNeg = false;
  const WCHAR* end = s;
  long v = 0;
  if (ParseNumber(s, base, &mag, &fNeg, &end)) {
    if (fNeg) v = mag > 0x80000000ull ? (long)INT32_MIN : -(long)mag;
    else v = mag > 0x7FFFFFFFull ? (long)INT32_MAX : (long)mag;
  }
  if (endptr) *endptr = const_cast<WCHAR*>(end);
  return v;
}

unsigned long wcstoul(const WCHAR* s, WCHAR** endptr, int base) {
  unsigned long long mag = 0;
  bool fNeg = false;
  const WCHAR* end = s;
  unsigned long v = 0;
  if (ParseNumber(s, base, &mag, &fNeg, &end)) {
    if (mag > 0xFFFFFFFFull) v = 0xFFFFFFFFul;
    else v = fNeg ? (unsigned long)(uint32_t)(0u - (uint32_t)mag) : (unsigned long)mag;
  }
  if (endptr) *endptr = const_cast<WCHAR*>(end);
  return v;
}

int _wtoi(const WCHAR* s) { return (int)wcstol(s, nullptr, 10); }
long _wtol(const WCHAR* s) { return wcstol(s, nullptr, 10); }

WCHAR* _ltow(long value, WCHAR* buf, int radix) {
  int32_t v = (int32_t)value;  // the device's long is 32 bits
  if (radix == 10 && v < 0) return FormatUnsigned(0ul - (unsigned long)(int64_t)v, true, buf, 10);
  return FormatUnsigned((uint32_t)v, false, buf, radix);
}

WCHAR* _itow(int value, WCHAR* buf, int radix) { return _ltow(value, buf, radix); }

int WINAPI lstrlenW(LPCWSTR s) { return s ? (int)wcslen(s) : 0; }
LPWSTR WINAPI lstrcpyW(LPWSTR dst, LPCWSTR src) { return wcscpy(dst, src); }
LPWSTR WINAPI lstrcatW(LPWSTR dst, LPCWSTR src) { return wcscat(dst, src); }

LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int iMaxLength) {
  if (iMaxLength <= 0) return dst;
  int i = 0;
  for (; i < iMaxLength - 1 && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b) {
  int r = wcscmp(a ? a : u"", b ? b : u"");
  return (r > 0) - (r < 0);
}

int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  int r = _wcsicmp(a ? a : u"", b ? b : u"");
  return (r > 0) - (r < 0);
}

LPWSTR WINAPI CharUpperW(LPWSTR psz) {
  if (((uintptr_t)psz >> 16) == 0) return (LPWSTR)(uintptr_t)towupper((WCHAR)(uintptr_t)psz);
  return _wcsupr(psz);
}

LPWSTR WINAPI CharLowerW(LPWSTR psz) {
  if (((uintptr_t)psz >> 16) == 0) return (LPWSTR)(uintptr_t)towlower((WCHAR)(uintptr_t)psz);
  return _wcslwr(psz);
}

LPWSTR WINAPI CharNextW(LPCWSTR psz) {
  return const_cast<LPWSTR>(*psz ? psz + 1 : psz);
}
