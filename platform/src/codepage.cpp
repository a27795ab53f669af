// MultiByteToWideChar / WideCharToMultiByte: Windows-1252 (the device's ANSI code page) and UTF-8.
#include "wince.h"

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the five unassigned bytes map to the same control code.
const WCHAR kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

WCHAR From1252(unsigned char b) { return (b >= 0x80 && b <= 0x9F) ? kHigh1252[b - 0x80] : b; }

// The Windows-1252 byte for w, or -1 when the code page has none.
int To1252(WCHAR w) {
  if (w < 0x80 || (w >= 0xA0 && w <= 0xFF)) return w;
  for (int i = 0; i < 32; ++i)
    if (kHigh1252[i] == w) return 0x80 + i;
  return -1;
}

bool IsAnsi(UINT cp) { return cp == CP_ACP || cp == CP_OEMCP || cp == 1252; }

// Decodes one UTF-8 sequence at s (n bytes left); *pUsed bytes consumed; U+FFFD and *pBad when
// malformed (overlong, surrogate, beyond U+10FFFF, cut short).
uint32_t DecodeUtf8(const unsigned char* s, int n, int* pUsed, bool* pBad) {
  *pBad = false;
  *pUsed = 1;
  unsigned char b = s[0];
  if (b < 0x80) return b;
  int extra = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 ? (b <= 0xEF ? 2 : 0) : b >= 0xC2 ? 1 : 0;
  if (!extra) { *pBad = true; return 0xFFFD; }
  uint32_t cp = b & (0x3F >> extra);
  int i = 1;
  for (; i <= extra; ++i) {
    if (i >= n || (s[i] & 0xC0) != 0x80) break;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  *pUsed = i;
  if (i <= extra) { *pBad = true; return 0xFFFD; }
  static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    *pBad = true;
    return 0xFFFD;
  }
  return cp;
}

// Appends w to the output (counting only when out is NULL); false when the output is full.
bool Emit(LPWSTR out, int cap, int* pn, WCHAR w) {
  if (out) {
    if (*pn >= cap) return false;
    out[*pn] = w;
  }
  ++*pn;
  return true;
}

bool EmitByte(LPSTR out, int cap, int* pn, unsigned char b) {
  if (out) {
    if (*pn >= cap) return false;
    out[*pn] = (char)b;
  }
  ++*pn;
  return true;
}

}  // namespace

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                               int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar) {
  if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (cchWideChar > 0 && !lpWideCharStr) || (!IsAnsi(CodePage) && CodePage != CP_UTF8)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int cb = cbMultiByte == -1 ? (int)strlen(lpMultiByteStr) + 1 : cbMultiByte;
  LPWSTR out = cchWideChar ? lpWideCharStr : nullptr;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
  int n = 0;
  for (int i = 0; i < cb;) {
    uint32_t cp;
    if (CodePage == CP_UTF8) {
      int used;
      bool fBad;
      cp = DecodeUtf8(s + i, cb - i, &used, &fBad);
      if (fBad && (dwFlags & MB_ERR_INVALID_CHARS)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
      }
      i += used;
    } else {
      cp = From1252(s[i++]);
    }
    bool fOk = cp >= 0x10000 ? Emit(out, cchWideChar, &n, (WCHAR)(0xD800 + ((cp - 0x10000) >> 10))) &&
                                   Emit(out, cchWideChar, &n, (WCHAR)(0xDC00 + (cp & 0x3FF)))
                             : Emit(out, cchWideChar, &n, (WCHAR)cp);
    if (!fOk) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
  }
  return n;
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                               LPBOOL lpUsedDefaultChar) {
  bool fUtf8 = CodePage == CP_UTF8;
  if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (cbMultiByte > 0 && !lpMultiByteStr) || (!IsAnsi(CodePage) && !fUtf8) ||
      (fUtf8 && (lpDefaultChar || lpUsedDefaultChar))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int cch = cchWideChar;
  if (cch == -1) {
    cch = 0;
    while (lpWideCharStr[cch]) ++cch;
    ++cch;
  }
  LPSTR out = cbMultiByte ? lpMultiByteStr : nullptr;
  unsigned char cDefault = lpDefaultChar ? (unsigned char)*lpDefaultChar : '?';
  if (lpUsedDefaultChar) *lpUsedDefaultChar = FALSE;
  int n = 0;
  for (int i = 0; i < cch;) {
    WCHAR w = lpWideCharStr[i++];
    bool fOk = true;
    if (!fUtf8) {
      int b = To1252(w);
      if (b < 0) {
        b = cDefault;
        if (lpUsedDefaultChar) *lpUsedDefaultChar = TRUE;
      }
      fOk = EmitByte(out, cbMultiByte, &n, (unsigned char)b);
    } else {
      uint32_t cp = w;
      if (w >= 0xD800 && w <= 0xDBFF && i < cch && lpWideCharStr[i] >= 0xDC00 &&
          lpWideCharStr[i] <= 0xDFFF) {
        cp = 0x10000 + ((uint32_t)(w - 0xD800) << 10) + (lpWideCharStr[i++] - 0xDC00);
      } else if (w >= 0xD800 && w <= 0xDFFF) {
        cp = 0xFFFD;  // a lone surrogate
      }
      unsigned char bytes[4];
      int nb;
      if (cp < 0x80) { bytes[0] = (unsigned char)cp; nb = 1; }
      else if (cp < 0x800) { bytes[0] = 0xC0 | (cp >> 6); bytes[1] = 0x80 | (cp & 0x3F); nb = 2; }
      else if (cp < 0x10000) {
        bytes[0] = 0xE0 | (cp >> 12); bytes[1] = 0x80 | ((cp >> 6) & 0x3F);
        bytes[2] = 0x80 | (cp & 0x3F); nb = 3;
      } else {
        bytes[0] = 0xF0 | (cp >> 18); bytes[1] = 0x80 | ((cp >> 12) & 0x3F);
        bytes[2] = 0x80 | ((cp >> 6) & 0x3F); bytes[3] = 0x80 | (cp & 0x3F); nb = 4;
      }
      int start = n;
      for (int k = 0; k < nb && fOk; ++k) fOk = EmitByte(out, cbMultiByte, &n, bytes[k]);
      if (!fOk) n = start;
    }
    if (!fOk) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
  }
  return n;
}
