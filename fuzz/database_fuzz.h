// Shared body of the database fuzz targets: loads the data as a templates file, as an
// applications file against fixed templates, and as a bookmarks file, and checks that a loaded
// bookmarks tree written out and loaded again is written out the same.
#ifndef OSTREL_DATABASE_FUZZ_H
#define OSTREL_DATABASE_FUZZ_H

#include <stdint.h>
#include <stdlib.h>

#include "database.h"

static const char kFuzzTemplates[] =
    "0 \"Dialog\" 1 1 0 0 1 0 0 0 0 0 1\r\n"
    "WM_PAUSE; null; 1; null\r\n"
    "\t1 \"Button\" 1 1 0 0 1 0 0 0 0 0 0\r\n"
    "\t1 \"Pane\" 2 1 0 0 1 0 0 0 0 0 0\r\n"
    "\t\t2 \"Inner\" 1 1 0 0 1 0 0 0 0 0 0\r\n"
    "0 \"Self\" 1 1 0 0 1 0 0 0 0 0 0\r\n"
    "\t1 \"\" 1 1 0 1 \"Self\" 1 0 0 0 0 0 0\r\n";

static Node* FuzzLoadTemplates(void) {
  WCHAR szText[sizeof(kFuzzTemplates)];
  for (size_t i = 0; i < sizeof(kFuzzTemplates); i++) szText[i] = (WCHAR)(unsigned char)kFuzzTemplates[i];
  Node* pTemplates = NULL;
  LoadTreeFromData((const BYTE*)szText, (DWORD)((sizeof(kFuzzTemplates) - 1) * sizeof(WCHAR)), FALSE,
                   TEXT("templates"), TEMPLATES_ROOT_NAME, &pTemplates, FALSE);
  return pTemplates;
}

static void FuzzDatabase(const uint8_t* pbData, size_t cbData, BOOL fScrambled) {
  if (cbData > 1 << 20) return;
  DWORD cb = (DWORD)cbData;

  Node* pSelf = NULL;  // the data as its own templates tree
  Node* pRoot = LoadTreeFromData(pbData, cb, fScrambled, TEXT("fuzz"), TEMPLATES_ROOT_NAME, &pSelf, FALSE);
  NodeFree(pRoot);

  Node* pTemplates = FuzzLoadTemplates();
  pRoot = LoadTreeFromData(pbData, cb, fScrambled, TEXT("fuzz"), APPLICATIONS_ROOT_NAME, &pTemplates, FALSE);
  NodeFree(pRoot);
  NodeFree(pTemplates);

  pSelf = NULL;  // released with its tree above; without a root name the first node takes its place
  pRoot = LoadTreeFromData(pbData, cb, fScrambled, TEXT("fuzz"), NULL, &pSelf, FALSE);
  NodeFree(pRoot);

  // Bookmarks: what the writer makes of a loaded tree loads back to the same text.
  pRoot = LoadTreeFromData(pbData, cb, fScrambled, TEXT("fuzz"), BOOKMARKS_ROOT_NAME, NULL, TRUE);
  if (pRoot) {
    DWORD cch1 = 0;
    LPWSTR psz1 = FormatTree(pRoot, TRUE, &cch1);
    if (psz1) {
      Node* pAgain = LoadTreeFromData((const BYTE*)psz1, cch1 * sizeof(WCHAR), FALSE, TEXT("again"),
                                      BOOKMARKS_ROOT_NAME, NULL, TRUE);
      DWORD cch2 = 0;
      LPWSTR psz2 = pAgain ? FormatTree(pAgain, TRUE, &cch2) : NULL;
      if (cch1 > 0 && (!psz2 || cch1 != cch2 || memcmp(psz1, psz2, cch1 * sizeof(WCHAR)) != 0)) abort();
      LocalFree(psz2);
      NodeFree(pAgain);
      LocalFree(psz1);
    }
    NodeFree(pRoot);
  }
}

#endif
