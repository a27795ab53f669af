// The device's texts (UTF-16) as UTF-8 and back, for the programs that show them on the
// development machine or take them from it: the database tool, the console, the world's screen
// readers and the tests. Device code does not use it.
#ifndef OSTREL_UTF8_TEXT_H
#define OSTREL_UTF8_TEXT_H

#include <stdint.h>

#include <string>

#include "wince.h"

namespace utf8_text_detail {

inline void AppendUtf8(std::string* pOut, uint32_t c) {
  if (c < 0x80) {
    *pOut += (char)c;
  } else if (c < 0x800) {
    *pOut += (char)(0xC0 | (c >> 6));
    *pOut += (char)(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *pOut += (char)(0xE0 | (c >> 12));
    *pOut += (char)(0x80 | ((c >> 6) & 0x3F));
    *pOut += (char)(0x80 | (c & 0x3F));
  } else {
    *pOut += (char)(0xF0 | (c >> 18));
    *pOut += (char)(0x80 | ((c >> 12) & 0x3F));
    *pOut += (char)(0x80 | ((c >> 6) & 0x3F));
    *pOut += (char)(0x80 | (c & 0x3F));
  }
}

// The length of the UTF-8 sequence that begins with byte b (0: b begins none).
inline int SequenceLength(unsigned char b) {
  if (b < 0x80) return 1;
  if (b >= 0xF0 && b < 0xF8) return 4;
  if (b >= 0xE0) return b < 0xF0 ? 3 : 0;
  if (b >= 0xC0) return 2;
  return 0;
}

}  // namespace utf8_text_detail

// cch units of UTF-16 as UTF-8. A lone surrogate is written as its own three-byte sequence, so any
// text of 16-bit units comes back unchanged through Utf8ToText.
inline std::string TextToUtf8(const WCHAR* pch, size_t cch) {
  std::string out;
  out.reserve(cch);
  for (size_t i = 0; i < cch; i++) {
    uint32_t c = (uint16_t)pch[i];
    uint32_t low = i + 1 < cch ? (uint16_t)pch[i + 1] : 0;
    if (c >= 0xD800 && c < 0xDC00 && low >= 0xDC00 && low < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i++;
    }
    utf8_text_detail::AppendUtf8(&out, c);
  }
  return out;
}

// UTF-8 as UTF-16; a byte that does not begin a whole UTF-8 sequence becomes U+FFFD, and the
// text is read on after it.
inline std::basic_string<WCHAR> Utf8ToText(const std::string& text) {
  std::basic_string<WCHAR> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char b = (unsigned char)text[i];
    int n = utf8_text_detail::SequenceLength(b);
    uint32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    bool fOk = n > 0 && i + n <= text.size();
    for (int k = 1; fOk && k < n; k++) {
      unsigned char t = (unsigned char)text[i + k];
      fOk = (t & 0xC0) == 0x80;
      c = (c << 6) | (t & 0x3F);
    }
    if (!fOk) {
      out += (WCHAR)0xFFFD;
      i++;
      continue;
    }
    i += n;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += (WCHAR)(0xD800 + (c >> 10));
      out += (WCHAR)(0xDC00 + (c & 0x3FF));
    } else {
      out += (WCHAR)c;
    }
  }
  return out;
}

#endif
