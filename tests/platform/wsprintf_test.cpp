// Tests of wsprintfW: conversions, flags, widths, precisions and the output limit.
#include <gtest/gtest.h>

#include <string>

#include "wince.h"

namespace {

std::u16string Fmt(const WCHAR* fmt, ...) {
  WCHAR buf[1100];
  va_list args;
  va_start(args, fmt);
  int n = wvsprintfW(buf, fmt, args);
  va_end(args);
  EXPECT_EQ(n, (int)wcslen(buf));
  return buf;
}

TEST(Wsprintf, Numbers) {
  struct Case { const WCHAR* fmt; int value; const WCHAR* want; };
  static const Case kCases[] = {
      {u"%d", 0, u"0"},           {u"%i", -42, u"-42"},       {u"%u", -1, u"4294967295"},
      {u"%x", 255, u"ff"},        {u"%X", 255, u"FF"},        {u"%#x", 255, u"0xff"},
      {u"%#X", 171, u"0XAB"},     {u"%5d", 42, u"   42"},     {u"%-5d|", 42, u"42   |"},
      {u"%05d", 42, u"00042"},    {u"%05d", -42, u"-0042"},   {u"%2d", 12345, u"12345"},
      {u"%.4d", 7, u"0007"},      {u"%08X", 0xBEEF, u"0000BEEF"},
      {u"%-05d", 42, u"42000"},   // '-' with '0' pads zeros on the right, as documented
      {u"%li", -2147483647 - 1, u"-2147483648"},
      {u"%lu", -2, u"4294967294"}, {u"%ld", 99, u"99"},       {u"%lx", 4096, u"1000"},
      {u"%i", 2147483647, u"2147483647"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Fmt(c.fmt, c.value), std::u16string(c.want)) << "fmt #" << (&c - kCases);
}

TEST(Wsprintf, TextsAndCharacters) {
  EXPECT_EQ(Fmt(u"Delete '\"%s\"' bookmark. Are you sure?", u"Notes"),
            u"Delete '\"Notes\"' bookmark. Are you sure?");
  EXPECT_EQ(Fmt(u"%s%s", u"\\Windows\\Recent\\", u"*.*"), u"\\Windows\\Recent\\*.*");
  EXPECT_EQ(Fmt(u"[%6s]", u"ab"), u"[    ab]");
  EXPECT_EQ(Fmt(u"[%-6s]", u"ab"), u"[ab    ]");
  EXPECT_EQ(Fmt(u"[%.2s]", u"abcdef"), u"[ab]");
  EXPECT_EQ(Fmt(u"[%ls]", u"wide"), u"[wide]");
  EXPECT_EQ(Fmt(u"[%S|%hs]", "narrow", "caf\xE9"), u"[narrow|caf\x00E9]");
  EXPECT_EQ(Fmt(u"%c%c", u'O', u'\x0416'), u"O\x0416");
  EXPECT_EQ(Fmt(u"%C", 'z'), u"z");
  EXPECT_EQ(Fmt(u"[%s]", (const WCHAR*)nullptr), u"[(null)]");
  EXPECT_EQ(Fmt(u"WndHeight%i", 3), u"WndHeight3");
}

TEST(Wsprintf, PercentAndUnknownConversions) {
  EXPECT_EQ(Fmt(u"100%%"), u"100%");
  EXPECT_EQ(Fmt(u"%q"), u"q");
  EXPECT_EQ(Fmt(u"end%"), u"end");
  EXPECT_EQ(Fmt(u"%d %s %u", 1, u"two", 3u), u"1 two 3");
}

TEST(Wsprintf, OutputIsCutAt1024CharactersWithTerminator) {
  std::u16string longText(2000, u'x');
  WCHAR buf[1100];
  for (WCHAR& c : buf) c = u'#';
  int n = wsprintfW(buf, u"ab%s", longText.c_str());
  EXPECT_EQ(n, 1023);
  EXPECT_EQ(buf[1022], u'x');
  EXPECT_EQ(buf[1023], 0);
  EXPECT_EQ(buf[1024], u'#');  // nothing written past a 1024-character buffer
  n = wsprintfW(buf, u"%2000d", 5);
  EXPECT_EQ(n, 1023);
  EXPECT_EQ(buf[1023], 0);
}

}  // namespace
