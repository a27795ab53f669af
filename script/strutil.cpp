// String helpers of the script parser and the database loader: skipping, trimming, blanks,
// decimal numbers, copies and cut copies, all on NUL-terminated wide strings.
#include "script.h"

static inline BOOL IsSpaceChar(WCHAR c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

static inline BOOL InSet(WCHAR c, LPCWSTR pszSet) {
  for (; *pszSet; pszSet++) {
    if (*pszSet == c) return TRUE;
  }
  return FALSE;
}

LPWSTR SkipSpace(LPCWSTR psz) {
  if (!psz) return NULL;
  while (IsSpaceChar(*psz)) psz++;
  return (LPWSTR)psz;
}

LPWSTR SkipChars(LPCWSTR psz, LPCWSTR pszSet) {
  if (!psz) return NULL;
  if (!pszSet) return (LPWSTR)psz;
  while (*psz && InSet(*psz, pszSet)) psz++;
  return (LPWSTR)psz;
}

LPWSTR TrimRight(LPWSTR psz, LPCWSTR pszSet) {
  if (!psz || !pszSet) return psz;
  size_t n = wcslen(psz);
  while (n > 0 && InSet(psz[n - 1], pszSet)) n--;
  psz[n] = 0;
  return psz;
}

LPWSTR TrimBlanks(LPWSTR psz) { return TrimRight(psz, TEXT(" \t")); }

LPWSTR TrimLineEnd(LPWSTR psz) { return TrimRight(psz, TEXT("\r\n")); }

LPWSTR FindBlank(LPCWSTR psz) {
  if (!psz) return NULL;
  for (; *psz; psz++) {
    if (*psz == ' ' || *psz == '\t') return (LPWSTR)psz;
  }
  return NULL;
}

LONG DecimalToLong(LPCWSTR psz, LPCWSTR* ppEnd) {
  if (!psz) {
    if (ppEnd) *ppEnd = psz;
    return 0;
  }
  LPCWSTR p = psz;
  BOOL fNegative = FALSE;
  if (*p == '-' || *p == '+') {
    fNegative = *p == '-';
    p++;
  }
  if (*p < '0' || *p > '9') {
    if (ppEnd) *ppEnd = psz;
    return 0;
  }
  DWORD dwValue = 0;  // unsigned arithmetic: wraps modulo 2^32 without undefined behaviour
  for (; *p >= '0' && *p <= '9'; p++) dwValue = dwValue * 10u + (DWORD)(*p - '0');
  if (fNegative) dwValue = 0u - dwValue;
  if (ppEnd) *ppEnd = p;
  return (LONG)dwValue;
}

LPWSTR StringDuplicate(LPCWSTR psz, int cch) {
  if (!psz) return NULL;
  size_t n = cch < 0 ? wcslen(psz) : (size_t)cch;
  LPWSTR pszCopy = (LPWSTR)LocalAlloc(LMEM_FIXED, (n + 1) * sizeof(WCHAR));
  if (!pszCopy) return NULL;
  memcpy(pszCopy, psz, n * sizeof(WCHAR));
  pszCopy[n] = 0;
  return pszCopy;
}

void CopyTextCut(LPWSTR pszDest, int cchDest, LPCWSTR pszSource) {
  if (!pszDest || cchDest <= 0) return;
  int i = 0;
  if (pszSource)
    for (; i < cchDest - 1 && pszSource[i]; i++) pszDest[i] = pszSource[i];
  pszDest[i] = 0;
}

LPWSTR AppendTextCut(LPWSTR pszDest, int cchDest, LPCWSTR pszSource) {
  if (!pszDest) return NULL;
  int cchHeld = (int)wcslen(pszDest);
  CopyTextCut(pszDest + cchHeld, cchDest - cchHeld, pszSource);
  return pszDest;
}
