// Tests of the wide-string functions, the Windows text functions and the code-page conversions.
#include <gtest/gtest.h>

#include <string>

#include "wince.h"

namespace {

std::u16string S(const WCHAR* p) { return p ? std::u16string(p) : std::u16string(u"<null>"); }
// UTF-8 form of a text, for failure messages.
std::string U8(const WCHAR* p) {
  char b[256];
  return WideCharToMultiByte(CP_UTF8, 0, p, -1, b, sizeof b, nullptr, nullptr) ? b : "?";
}
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(WideString, LengthCopyConcatenate) {
  WCHAR buf[32];
  EXPECT_EQ(wcslen(u""), 0u);
  EXPECT_EQ(wcslen(u"\x00E9t\x00E9"), 3u);
  EXPECT_EQ(wcscpy(buf, u"abc"), buf);
  EXPECT_EQ(S(wcscat(buf, u"de")), u"abcde");
  EXPECT_EQ(S(wcsncat(buf, u"fghij", 2)), u"abcdefg");
  EXPECT_EQ(lstrlenW(nullptr), 0);
  EXPECT_EQ(lstrlenW(buf), 7);
  EXPECT_EQ(S(lstrcatW(lstrcpyW(buf, u"x"), u"y")), u"xy");
}

TEST(WideString, NCopyPadsOrLeavesUnterminated) {
  WCHAR buf[6];
  for (WCHAR& c : buf) c = u'#';
  wcsncpy(buf, u"ab", 5);
  EXPECT_EQ(std::u16string(buf, 6), std::u16string(u"ab\0\0\0#", 6));
  wcsncpy(buf, u"abcdefg", 3);
  EXPECT_EQ(std::u16string(buf, 6), std::u16string(u"abc\0\0#", 6));
}

TEST(WideString, LstrcpynAlwaysTerminatesWithinTheLimit) {
  struct Case { const WCHAR* src; int max; const WCHAR* want; };
  static const Case kCases[] = {
      {u"hello", 10, u"hello"}, {u"hello", 6, u"hello"}, {u"hello", 5, u"hell"},
      {u"hello", 1, u""},       {u"", 4, u""},
  };
  for (const Case& c : kCases) {
    WCHAR buf[12];
    for (WCHAR& w : buf) w = u'#';
    EXPECT_EQ(lstrcpynW(buf, c.src, c.max), buf);
    EXPECT_EQ(S(buf), S(c.want)) << "max " << c.max;
    EXPECT_EQ(buf[c.max], u'#') << "wrote past the limit, max " << c.max;
  }
}

TEST(WideString, Comparisons) {
  struct Case { const WCHAR* a; const WCHAR* b; int cmp; int icmp; };
  static const Case kCases[] = {
      {u"abc", u"abc", 0, 0},
      {u"abc", u"ABC", 1, 0},
      {u"ABC", u"abd", -1, -1},
      {u"ab", u"abc", -1, -1},
      {u"\\Windows\\Notes.EXE", u"\\windows\\notes.exe", -1, 0},
      {u"A_", u"AB", 1, -1},          // lower-casing puts '_' before letters
      {u"\x00C9T\x00C9", u"\x00E9t\x00E9", -1, 0},  // Latin-1 letters
      {u"\x0416", u"\x0436", -1, 0},  // Cyrillic
      {u"\xFFFF", u"a", 1, 1},        // compared as unsigned 16-bit units
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Sign(wcscmp(c.a, c.b)), c.cmp) << "wcscmp";
    EXPECT_EQ(lstrcmpW(c.a, c.b), c.cmp) << "lstrcmpW";
    EXPECT_EQ(Sign(_wcsicmp(c.a, c.b)), c.icmp) << "_wcsicmp";
    EXPECT_EQ(lstrcmpiW(c.a, c.b), c.icmp) << "lstrcmpiW";
  }
  EXPECT_EQ(wcsncmp(u"abcX", u"abcY", 3), 0);
  EXPECT_LT(wcsncmp(u"abcX", u"abcY", 4), 0);
  EXPECT_EQ(_wcsnicmp(u"NOTES.exe", u"notes.txt", 6), 0);
  EXPECT_NE(_wcsnicmp(u"NOTES.exe", u"notes.txt", 7), 0);
  EXPECT_EQ(_wcsnicmp(u"ab", u"AB", 10), 0);  // stops at the terminator
}

TEST(WideString, Searches) {
  const WCHAR* s = u"\\Windows\\Recent\\a.lnk";
  EXPECT_EQ(wcsstr(s, u"Recent"), s + 9);
  EXPECT_EQ(wcsstr(s, u"recent"), nullptr);  // case-sensitive
  EXPECT_EQ(wcsstr(s, u""), s);
  const WCHAR* t = u"aaab";
  EXPECT_EQ(wcsstr(t, u"aab"), t + 1);
  EXPECT_EQ(wcschr(s, u'\\'), s);
  EXPECT_EQ(wcsrchr(s, u'\\'), s + 15);
  EXPECT_EQ(wcschr(s, u'#'), nullptr);
  EXPECT_EQ(wcschr(s, 0), s + wcslen(s));
  EXPECT_EQ(wcsrchr(s, 0), s + wcslen(s));
}

TEST(WideString, CaseConversion) {
  WCHAR buf[] = u"Abc-\x00E9\x00DF\x0101\x03B1\x0436\x00FF";
  EXPECT_EQ(S(_wcsupr(buf)), u"ABC-\x00C9\x00DF\x0100\x0391\x0416\x0178");
  EXPECT_EQ(S(_wcslwr(buf)), u"abc-\x00E9\x00DF\x0101\x03B1\x0436\x00FF");
  WCHAR buf2[] = u"mixed Case";
  EXPECT_EQ(CharUpperW(buf2), buf2);
  EXPECT_EQ(S(buf2), u"MIXED CASE");
  EXPECT_EQ(S(CharLowerW(buf2)), u"mixed case");
  // A single character in the low word of the argument.
  EXPECT_EQ((WCHAR)(uintptr_t)CharUpperW((LPWSTR)(uintptr_t)u'q'), u'Q');
  EXPECT_EQ((WCHAR)(uintptr_t)CharLowerW((LPWSTR)(uintptr_t)u'\x00C0'), u'\x00E0');
  EXPECT_EQ(towupper(u'1'), u'1');
  EXPECT_EQ(towlower(u'\x0131'), u'\x0131');  // dotless i has no partner in this table
}

TEST(WideString, Classification) {
  struct Case { WCHAR c; bool space, digit, xdigit, alpha, upper; };
  static const Case kCases[] = {
      {u' ', true, false, false, false, false},   {u'\t', true, false, false, false, false},
      {u'\r', true, false, false, false, false},  {0xA0, true, false, false, false, false},
      {u'7', false, true, true, false, false},    {u'f', false, false, true, true, false},
      {u'G', false, false, false, true, true},    {u'_', false, false, false, false, false},
      {0xC9, false, false, false, true, true},    {0x3C9, false, false, false, true, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(iswspace(c.c) != 0, c.space) << (int)c.c;
    EXPECT_EQ(iswdigit(c.c) != 0, c.digit) << (int)c.c;
    EXPECT_EQ(iswxdigit(c.c) != 0, c.xdigit) << (int)c.c;
    EXPECT_EQ(iswalpha(c.c) != 0, c.alpha) << (int)c.c;
    EXPECT_EQ(iswupper(c.c) != 0, c.upper) << (int)c.c;
    EXPECT_EQ(iswalnum(c.c) != 0, c.alpha || c.digit) << (int)c.c;
  }
}

TEST(WideString, Numbers) {
  struct Case { const WCHAR* s; int base; long value; int used; };
  static const Case kCases[] = {
      {u"42", 10, 42, 2},          {u"  -17x", 10, -17, 5},   {u"+8", 10, 8, 2},
      {u"0x1F", 16, 31, 4},        {u"0x1F", 0, 31, 4},       {u"017", 0, 15, 3},
      {u"1F", 16, 31, 2},          {u"0xZ", 16, 0, 1},        {u"abc", 10, 0, 0},
      {u"", 10, 0, 0},             {u"2147483647", 10, 2147483647L, 10},
      {u"2147483648", 10, 2147483647L, 10},                   // saturates at the 32-bit limit
      {u"-2147483648", 10, -2147483647L - 1, 11},
      {u"-99999999999", 10, -2147483647L - 1, 12},
  };
  for (const Case& c : kCases) {
    WCHAR* end = nullptr;
    EXPECT_EQ(wcstol(c.s, &end, c.base), c.value) << U8(c.s);
    EXPECT_EQ(end - c.s, c.used) << U8(c.s);
  }
  EXPECT_EQ(_wtoi(u" 123abc"), 123);
  EXPECT_EQ(_wtoi(u"-5"), -5);
  EXPECT_EQ(_wtol(u"junk"), 0);
  EXPECT_EQ(wcstoul(u"4294967295", nullptr, 10), 4294967295ul);
  EXPECT_EQ(wcstoul(u"4294967296", nullptr, 10), 4294967295ul);
  EXPECT_EQ(wcstoul(u"-1", nullptr, 10), 4294967295ul);
  EXPECT_EQ(wcstoul(u"FFFFFFFF", nullptr, 16), 0xFFFFFFFFul);
}

TEST(WideString, NumberToText) {
  WCHAR buf[40];
  EXPECT_EQ(S(_itow(0, buf, 10)), u"0");
  EXPECT_EQ(S(_itow(-2147483647 - 1, buf, 10)), u"-2147483648");
  EXPECT_EQ(S(_itow(255, buf, 16)), u"ff");
  EXPECT_EQ(S(_itow(-1, buf, 16)), u"ffffffff");  // negative only in radix 10
  EXPECT_EQ(S(_ltow(5, buf, 2)), u"101");
}

TEST(WideString, CharNextStopsAtTheEnd) {
  const WCHAR* s = u"ab";
  EXPECT_EQ(CharNextW(s), s + 1);
  EXPECT_EQ(CharNextW(s + 2), s + 2);
}

TEST(CodePage, RoundTrips) {
  struct Case { UINT cp; const char* bytes; const WCHAR* text; };
  static const Case kCases[] = {
      {CP_ACP, "plain", u"plain"},
      {CP_ACP, "caf\xE9 \x80 \x9F", u"caf\x00E9 \x20AC \x0178"},  // Windows-1252
      {CP_UTF8, "caf\xC3\xA9 \xE2\x82\xAC", u"caf\x00E9 \x20AC"},
      {CP_UTF8, "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},              // outside the BMP
  };
  for (const Case& c : kCases) {
    int need = MultiByteToWideChar(c.cp, 0, c.bytes, -1, nullptr, 0);
    EXPECT_EQ(need, (int)wcslen(c.text) + 1) << c.bytes;
    WCHAR w[64];
    ASSERT_EQ(MultiByteToWideChar(c.cp, 0, c.bytes, -1, w, 64), need);
    EXPECT_EQ(S(w), S(c.text));
    char b[64];
    int nb = WideCharToMultiByte(c.cp, 0, c.text, -1, b, 64, nullptr, nullptr);
    EXPECT_EQ(nb, (int)strlen(c.bytes) + 1);
    EXPECT_STREQ(b, c.bytes);
  }
}

TEST(CodePage, ErrorsAndDefaults) {
  WCHAR w[4];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "hello", -1, w, 4), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xFF", 2, w, 4), 2);
  EXPECT_EQ(w[1], 0xFFFD);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC0\x80", 3, w, 4), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_UNICODE_TRANSLATION);
  EXPECT_EQ(MultiByteToWideChar(12345, 0, "a", 1, w, 4), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);

  char b[8];
  BOOL fUsed = FALSE;
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a\x0416", 2, b, 8, "*", &fUsed), 2);
  EXPECT_EQ(b[1], '*');
  EXPECT_TRUE(fUsed);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, b, 8, "*", nullptr), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\x20AC", 1, b, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\xD800x", 2, b, 8, nullptr, nullptr), 4);
  EXPECT_EQ(std::string(b, 4), "\xEF\xBF\xBDx");  // a lone surrogate
}

}  // namespace
