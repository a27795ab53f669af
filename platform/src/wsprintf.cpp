// wsprintfW / wvsprintfW: the Windows formatter, limited to 1024 output characters.
#include "wince.h"

namespace {

const int kMaxOutput = 1024;  // characters, terminator included

// The output buffer with its limit; characters beyond the limit are dropped.
struct Out {
  LPWSTR p;  // the caller's buffer
  int n;     // characters stored so far
};

void Put(Out* o, WCHAR c) {
  if (o->n < kMaxOutput - 1) o->p[o->n++] = c;
}

void PutN(Out* o, WCHAR c, int count) {
  for (int i = 0; i < count; ++i) Put(o, c);
}

// A Windows-1252 byte as a WCHAR.
WCHAR FromAnsi(char ch) {
  WCHAR w = 0;
  return MultiByteToWideChar(CP_ACP, 0, &ch, 1, &w, 1) == 1 ? w : (WCHAR)(unsigned char)ch;
}

// One conversion's options.
struct Conversion {
  bool fLeft;    // '-': justify left, pad on the right
  bool fZero;    // '0': pad with zeros
  bool fPrefix;  // '#': 0x / 0X before hexadecimal numbers
  int nWidth;    // least characters, 0 when absent
  int nPrec;     // -1 when absent
};

// Writes body (nBody characters; prefix and digits) padded to the width. Zeros go between the
// prefix and the digits on the left, or after the body when justified left (as documented).
void PutField(Out* o, const Conversion& s, const WCHAR* prefix, const WCHAR* body, int nBody) {
  int nPrefix = 0;
  while (prefix[nPrefix]) ++nPrefix;
  int pad = s.nWidth - nPrefix - nBody;
  if (pad < 0) pad = 0;
  if (!s.fLeft && !s.fZero) PutN(o, u' ', pad);
  for (int i = 0; i < nPrefix; ++i) Put(o, prefix[i]);
  if (!s.fLeft && s.fZero) PutN(o, u'0', pad);
  for (int i = 0; i < nBody; ++i) Put(o, body[i]);
  if (s.fLeft) PutN(o, s.fZero ? u'0' : u' ', pad);
}

void PutNumber(Out* o, const Conversion& s, uint32_t mag, bool fNeg, int base, bool fUpper) {
  WCHAR digits[40];
  int n = 0;
  const char* set = fUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  do {
    digits[n++] = (WCHAR)set[mag % base];
    mag /= base;
  } while (mag);
  int prec = s.nPrec < 1 ? 1 : (s.nPrec > 32 ? 32 : s.nPrec);
  while (n < prec) digits[n++] = u'0';
  WCHAR body[40];
  for (int i = 0; i < n; ++i) body[i] = digits[n - 1 - i];
  const WCHAR* prefix = u"";
  if (fNeg) prefix = u"-";
  else if (s.fPrefix && base == 16) prefix = fUpper ? u"0X" : u"0x";
  PutField(o, s, prefix, body, n);
}

void PutText(Out* o, const Conversion& s, LPCWSTR wide, LPCSTR narrow) {
  if (!wide && !narrow) wide = u"(null)";
  int len = 0;
  if (wide) while (wide[len] && (s.nPrec < 0 || len < s.nPrec)) ++len;
  else while (narrow[len] && (s.nPrec < 0 || len < s.nPrec)) ++len;
  int pad = s.nWidth - len;
  if (pad < 0) pad = 0;
  WCHAR cPad = s.fZero ? u'0' : u' ';
  if (!s.fLeft) PutN(o, cPad, pad);
  for (int i = 0; i < len; ++i) Put(o, wide ? wide[i] : FromAnsi(narrow[i]));
  if (s.fLeft) PutN(o, cPad, pad);
}

}  // namespace

int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list args) {
  Out o{lpOut, 0};
  const WCHAR* f = lpFmt;
  while (*f) {
    if (*f != u'%') {
      Put(&o, *f++);
      continue;
    }
    ++f;
    Conversion s{false, false, false, 0, -1};
    for (;; ++f) {
      if (*f == u'-') s.fLeft = true;
      else if (*f == u'0') s.fZero = true;
      else if (*f == u'#') s.fPrefix = true;
      else break;
    }
    while (*f >= u'0' && *f <= u'9') s.nWidth = s.nWidth * 10 + (*f++ - u'0');
    if (s.nWidth > kMaxOutput) s.nWidth = kMaxOutput;
    if (*f == u'.') {
      ++f;
      s.nPrec = 0;
      while (*f >= u'0' && *f <= u'9') s.nPrec = s.nPrec * 10 + (*f++ - u'0');
      if (s.nPrec > kMaxOutput) s.nPrec = kMaxOutput;
    }
    bool fLong = false, fShort = false;
    if (*f == u'l') { fLong = true; ++f; }
    else if (*f == u'h') { fShort = true; ++f; }
    WCHAR type = *f;
    if (!type) break;
    ++f;
    switch (type) {
      case u'd':
      case u'i': {
        int32_t v = (int32_t)va_arg(args, int);  // %ld: the device's LONG is 32 bits
        uint32_t mag = v < 0 ? 0u - (uint32_t)v : (uint32_t)v;
        PutNumber(&o, s, mag, v < 0, 10, false);
        break;
      }
      case u'u':
        PutNumber(&o, s, (uint32_t)va_arg(args, unsigned int), false, 10, false);
        break;
      case u'x':
      case u'X':
        PutNumber(&o, s, (uint32_t)va_arg(args, unsigned int), false, 16, type == u'X');
        break;
      case u'c':
      case u'C': {
        int c = va_arg(args, int);
        bool fNarrow = type == u'c' ? fShort : !fLong;
        WCHAR w[2] = {fNarrow ? FromAnsi((char)c) : (WCHAR)c, 0};
        PutText(&o, s, w, nullptr);
        break;
      }
      case u's':
      case u'S': {
        bool fNarrow = type == u's' ? fShort : !fLong;
        if (fNarrow) PutText(&o, s, nullptr, va_arg(args, LPCSTR));
        else PutText(&o, s, va_arg(args, LPCWSTR), nullptr);
        break;
      }
      default:  // "%%" and unknown conversions give the character itself
        Put(&o, type);
        break;
    }
  }
  lpOut[o.n] = 0;
  return o.n;
}

int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...) {
  va_list args;
  va_start(args, lpFmt);
  int n = wvsprintfW(lpOut, lpFmt, args);
  va_end(args);
  return n;
}
