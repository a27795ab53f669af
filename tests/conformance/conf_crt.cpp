// The C runtime's wide-string search as the agent's class-name patterns use it: wcsstr, with the
// empty texts that a pattern ending in '*' searches for.
#include "harness.h"

#include <cstdio>
#include <string>

namespace {

struct SearchCase {
  const WCHAR* pszText;  // searched
  const WCHAR* pszFind;  // searched for
  int nAt;               // offset of the answer in pszText, -1 for NULL
};

const SearchCase kSearches[] = {
    {TEXT("SysListView32"), TEXT("View"), 7},
    {TEXT("SysListView32"), TEXT("view"), -1},  // case counts
    {TEXT("abcabc"), TEXT("cab"), 2},
    {TEXT("abc"), TEXT("abcd"), -1},            // longer than the text
    {TEXT("Edit"), TEXT(""), 0},                // the empty text is found at the start
    {TEXT("ab"), TEXT("b"), 1},                 // at the very end
};

int Offset(const WCHAR* pszText, const WCHAR* pszFound) { return pszFound ? (int)(pszFound - pszText) : -1; }

std::string Narrow(const WCHAR* psz) {
  std::string s;
  for (; *psz; ++psz) s += *psz < 0x80 ? (char)*psz : '?';
  return s;
}

}  // namespace

CONF_TEST(Crt, WcsstrFindsTheFirstOccurrence) {
  for (const SearchCase& c : kSearches) {
    int nAt = Offset(c.pszText, wcsstr(c.pszText, c.pszFind));
    char szDetail[160];
    snprintf(szDetail, sizeof szDetail, "\"%s\" in \"%s\": expected %d, got %d", Narrow(c.pszFind).c_str(),
             Narrow(c.pszText).c_str(), c.nAt, nAt);
    ConfCheck(nAt == c.nAt, __FILE__, __LINE__, "wcsstr", szDetail);
  }
}

// The empty text searched for in an empty text is found: the text itself. (MatchClassName does
// this for a pattern "Edit*" against the class "Edit": the rest after the star in the rest of the
// name.)
CONF_TEST(Crt, WcsstrEmptyInEmpty) {
  static const WCHAR szEmpty[] = TEXT("");
  const WCHAR* pszFound = wcsstr(szEmpty, TEXT(""));
  TODO_WINE("Wine's wcsstr gives NULL for an empty text searched in an empty one") {
    CHECK(pszFound == szEmpty);
  }
  CHECK(wcsstr(szEmpty, TEXT("a")) == nullptr);
}
