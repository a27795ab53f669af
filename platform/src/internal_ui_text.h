// Emulator-internal: small UTF-16 text helpers shared by the user-interface families.
#ifndef PLATFORM_INTERNAL_UI_TEXT_H
#define PLATFORM_INTERNAL_UI_TEXT_H

#include <string>

#include "wince.h"

// Length of a NUL-terminated text; 0 for NULL.
inline size_t UiLen(LPCWSTR psz) {
  size_t n = 0;
  if (psz != nullptr)
    while (psz[n] != 0) ++n;
  return n;
}

// The text as a string; empty for NULL.
inline std::u16string UiStr(LPCWSTR psz) { return psz ? std::u16string(psz, UiLen(psz)) : std::u16string(); }

// Upper case of one character (ASCII and Latin-1 letters).
inline WCHAR UiUpperChar(WCHAR c) {
  if (c >= u'a' && c <= u'z') return static_cast<WCHAR>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<WCHAR>(c - 32);
  return c;
}

// Upper-case copy.
inline std::u16string UiUpper(const std::u16string& s) {
  std::u16string r(s);
  for (auto& c : r) c = UiUpperChar(c);
  return r;
}

// Equal without regard to case.
inline bool UiIEqual(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UiUpperChar(a[i]) != UiUpperChar(b[i])) return false;
  return true;
}

// The text without its mnemonic marks, as a button or menu item shows it: each '&' is dropped and
// "&&" stands for one '&'.
inline std::u16string UiWithoutMarks(const std::u16string& s) {
  std::u16string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'&') {
      if (i + 1 < s.size() && s[i + 1] == u'&') r += s[++i];
      continue;
    }
    r += s[i];
  }
  return r;
}

// Copies s into pszOut of cchOut characters, cut to cchOut - 1 and NUL-terminated; returns the
// characters copied (0 and nothing written when pszOut is NULL or cchOut < 1).
inline int UiCopyOut(const std::u16string& s, LPWSTR pszOut, int cchOut) {
  if (pszOut == nullptr || cchOut < 1) return 0;
  size_t n = s.size() < static_cast<size_t>(cchOut - 1) ? s.size() : static_cast<size_t>(cchOut - 1);
  s.copy(pszOut, n);
  pszOut[n] = 0;
  return static_cast<int>(n);
}

// UTF-8 form of a UTF-16 text (unpaired surrogates become U+FFFD), for the screen and tests.
inline std::string UiUtf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// UTF-16 form of a UTF-8 text (malformed bytes become U+FFFD).
inline std::u16string UiFromUtf8(const std::string& s) {
  std::u16string out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    uint32_t c = 0xFFFD;
    size_t n = 1;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0 && i + 1 < s.size()) {
      c = ((b & 0x1Fu) << 6) | (s[i + 1] & 0x3F);
      n = 2;
    } else if ((b & 0xF0) == 0xE0 && i + 2 < s.size()) {
      c = ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3F);
      n = 3;
    } else if ((b & 0xF8) == 0xF0 && i + 3 < s.size()) {
      c = ((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3F);
      n = 4;
    }
    i += n;
    if (c >= 0x10000 && c <= 0x10FFFF) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c > 0xFFFF ? 0xFFFD : c);
    }
  }
  return out;
}

#endif
