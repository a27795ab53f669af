// The device's C runtime where the host's differs from its documented behaviour. Defined here, in
// the program itself, these take the place of the host C runtime's functions of the same name for
// all the code of the Windows build.
#include "internal.h"

extern "C" {

// wcsstr: the first occurrence of pszFind in psz; psz itself when pszFind is empty (also when psz
// is empty), NULL when there is none. Wine's C runtime answers NULL for an empty text searched for
// an empty one, which made class-name patterns ending in '*' ("Edit*") miss the bare name.
wchar_t* wcsstr(const wchar_t* psz, const wchar_t* pszFind) {
  if (!*pszFind) return (wchar_t*)psz;
  for (; *psz; ++psz) {
    const wchar_t* a = psz;
    const wchar_t* b = pszFind;
    while (*a && *a == *b) ++a, ++b;
    if (!*b) return (wchar_t*)psz;
  }
  return nullptr;
}

}  // extern "C"
