// The database writer: formats a bookmarks tree as node lines (with values blocks), scrambles the
// text and replaces the bookmarks file through a temporary file.
#include "database.h"

// The text being collected in the working buffer.
typedef struct TextBuffer {
  LPWSTR pch;      // the buffer (local heap)
  DWORD cch;       // characters used
  DWORD cchAlloc;  // characters allocated
  DWORD cchMax;    // characters the working buffer may hold at most (1 MiB)
  BOOL fOverflow;  // something did not fit: the text is unusable
} TextBuffer;

#define WRITE_BUFFER_START 8192  // characters allocated at first

// Makes room for cch more characters: the buffer starts small and doubles, up to the limit.
static BOOL Reserve(TextBuffer* pBuffer, DWORD cch) {
  if (pBuffer->fOverflow) return FALSE;
  if (cch <= pBuffer->cchAlloc - pBuffer->cch) return TRUE;
  if (cch > pBuffer->cchMax - pBuffer->cch) {
    pBuffer->fOverflow = TRUE;
    return FALSE;
  }
  DWORD cchNew = pBuffer->cchAlloc;
  while (cchNew - pBuffer->cch < cch) cchNew = cchNew * 2 < pBuffer->cchMax ? cchNew * 2 : pBuffer->cchMax;
  LPWSTR pchNew = (LPWSTR)LocalReAlloc(pBuffer->pch, cchNew * sizeof(WCHAR), LMEM_MOVEABLE);
  if (!pchNew) {
    pBuffer->fOverflow = TRUE;
    return FALSE;
  }
  pBuffer->pch = pchNew;
  pBuffer->cchAlloc = cchNew;
  return TRUE;
}

static void AppendChars(TextBuffer* pBuffer, LPCWSTR pch, DWORD cch) {
  if (!Reserve(pBuffer, cch)) return;
  memcpy(pBuffer->pch + pBuffer->cch, pch, cch * sizeof(WCHAR));
  pBuffer->cch += cch;
}

static void AppendChar(TextBuffer* pBuffer, WCHAR c) { AppendChars(pBuffer, &c, 1); }

// " %u" of a 32-bit value, or " %i" when fSigned.
static void AppendNumber(TextBuffer* pBuffer, DWORD dwValue, BOOL fSigned) {
  WCHAR sz[12];
  int n = (int)(sizeof(sz) / sizeof(sz[0]));
  BOOL fNegative = fSigned && (LONG)dwValue < 0;
  DWORD dw = fNegative ? 0u - dwValue : dwValue;
  do {
    sz[--n] = (WCHAR)('0' + dw % 10);
    dw /= 10;
  } while (dw);
  if (fNegative) sz[--n] = '-';
  AppendChar(pBuffer, ' ');
  AppendChars(pBuffer, sz + n, (DWORD)(sizeof(sz) / sizeof(sz[0])) - n);
}

static void AppendInt(TextBuffer* pBuffer, LONG_PTR lValue) { AppendNumber(pBuffer, (DWORD)lValue, TRUE); }

// " \"text\"" with the text cut to cchMax characters. A double quote would end the field and a
// CR or LF the line, so they are written as an apostrophe and a blank: the line loads back whole.
static void AppendQuoted(TextBuffer* pBuffer, LPCWSTR psz, int cchMax) {
  AppendChar(pBuffer, ' ');
  AppendChar(pBuffer, '"');
  if (psz) {
    for (int i = 0; i < cchMax && psz[i]; i++) {
      WCHAR c = psz[i];
      if (c == '"') c = '\'';
      else if (c == '\r' || c == '\n') c = ' ';
      AppendChar(pBuffer, c);
    }
  }
  AppendChar(pBuffer, '"');
}

// One node line, and the values block after it when there are 4 values or more.
static void AppendNodeLine(TextBuffer* pBuffer, const Node* pNode, int nLevel) {
  for (int i = 0; i < nLevel; i++) AppendChar(pBuffer, '\t');
  AppendInt(pBuffer, nLevel);
  AppendQuoted(pBuffer, pNode->pszName, DB_NAME_MAX);

  BOOL fWriteText = pNode->fHasText && pNode->pszText;
  AppendNumber(pBuffer, (DWORD)pNode->nOrdinal + 1u, TRUE);
  AppendInt(pBuffer, pNode->fRequired);
  AppendInt(pBuffer, pNode->fForeground);
  AppendInt(pBuffer, 0);  // template: bookmarks name none, so no template name follows
  AppendInt(pBuffer, pNode->fMatchChildren);
  AppendInt(pBuffer, fWriteText ? 1 : 0);

  AppendInt(pBuffer, pNode->fCompareCtrlId);
  AppendNumber(pBuffer, pNode->nCtrlId, FALSE);
  AppendInt(pBuffer, pNode->fCompareOrdinal);
  AppendInt(pBuffer, (LONG)pNode->dwCloseFlags);
  AppendInt(pBuffer, 0);  // statement count: no script lines are written

  if (fWriteText) AppendQuoted(pBuffer, pNode->pszText, DB_TEXT_MAX);
  AppendInt(pBuffer, pNode->fHasValue);
  if (pNode->fHasValue) AppendInt(pBuffer, (LONG)pNode->lValue);

  LONG nValues = pNode->pValues ? pNode->pValues[0] : 0;
  if (nValues < 0) nValues = 0;
  AppendInt(pBuffer, nValues);
  if (nValues <= 3) {
    for (LONG i = 1; i <= nValues; i++) AppendInt(pBuffer, pNode->pValues[i]);
  }

  int nStrings = pNode->nStrings;
  if (nStrings < 0) nStrings = 0;
  if (nStrings > NODE_STRING_COUNT) nStrings = NODE_STRING_COUNT;
  AppendInt(pBuffer, nStrings);
  for (int i = 0; i < nStrings; i++) AppendQuoted(pBuffer, pNode->pszStrings[i], DB_TEXT_MAX);

  if (pNode->pszDisplayName) {
    AppendInt(pBuffer, pNode->fMenuRoot);
    if (nLevel == 0 && !pNode->pszDisplayName[0]) {
      // An empty display name would load back as none, and the bookmark would lose its menu
      // root flag: it is stored as the label the menu shows for it.
      WCHAR szLabel[DB_TEXT_MAX + 1];
      AppendQuoted(pBuffer, NodeFormatLabel(pNode, szLabel, DB_TEXT_MAX + 1), DB_TEXT_MAX);
    } else {
      AppendQuoted(pBuffer, pNode->pszDisplayName, DB_TEXT_MAX);
    }
  }
  AppendChars(pBuffer, TEXT("\r\n"), 2);

  if (nValues >= 4) {
    // The whole array as held in memory (count and values, 32-bit little-endian), then CR LF.
    // Its size in bytes is even, so it occupies whole characters of the text.
    size_t cchBlock = 2 * ((size_t)nValues + 1);
    if (cchBlock > pBuffer->cchMax - pBuffer->cch) {
      pBuffer->fOverflow = TRUE;
      return;
    }
    AppendChars(pBuffer, (LPCWSTR)pNode->pValues, (DWORD)cchBlock);
    AppendChars(pBuffer, TEXT("\r\n"), 2);
  }
}

// Writes pStart and its subtree in pre-order, pStart at level 0.
static void AppendSubtree(TextBuffer* pBuffer, const Node* pStart) {
  const Node* p = pStart;
  int nLevel = 0;
  for (;;) {
    AppendNodeLine(pBuffer, p, nLevel);
    if (pBuffer->fOverflow) return;
    if (p->pChild) {
      p = p->pChild;
      nLevel++;
      continue;
    }
    while (p != pStart && !p->pNext) {
      p = p->pParent;
      nLevel--;
    }
    if (p == pStart) return;
    p = p->pNext;
  }
}

LPWSTR FormatTree(Node* pRoot, BOOL fChildrenOnly, DWORD* pcch) {
  if (pcch) *pcch = 0;
  if (!pRoot) return NULL;
  // The text may grow to the 1 MiB working buffer; it is allocated as it grows.
  TextBuffer buffer = {NULL, 0, WRITE_BUFFER_START, DB_WRITE_BUFFER_BYTES / sizeof(WCHAR), FALSE};
  buffer.pch = (LPWSTR)LocalAlloc(LMEM_FIXED, WRITE_BUFFER_START * sizeof(WCHAR));
  if (!buffer.pch) return NULL;
  if (fChildrenOnly) {
    for (const Node* p = pRoot->pChild; p && !buffer.fOverflow; p = p->pNext) AppendSubtree(&buffer, p);
  } else {
    AppendSubtree(&buffer, pRoot);
  }
  if (buffer.fOverflow) {
    LocalFree(buffer.pch);
    return NULL;
  }
  if (pcch) *pcch = buffer.cch;
  return buffer.pch;
}

// pszPath followed by pszSuffix in szOut (MAX_PATH characters); FALSE when it does not fit.
static BOOL PathWithSuffix(LPWSTR szOut, LPCWSTR pszPath, LPCWSTR pszSuffix) {
  size_t cchPath = wcslen(pszPath);
  size_t cchSuffix = wcslen(pszSuffix);
  if (cchPath + cchSuffix >= MAX_PATH) return FALSE;
  memcpy(szOut, pszPath, cchPath * sizeof(WCHAR));
  memcpy(szOut + cchPath, pszSuffix, (cchSuffix + 1) * sizeof(WCHAR));
  return TRUE;
}

// Creates pszPath holding exactly cb bytes of pbText scrambled for writing. FALSE on any failure.
static BOOL WriteScrambledFile(LPCWSTR pszPath, const BYTE* pbText, DWORD cb) {
  HANDLE hFile = CreateFileForMapping(pszPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS,
                                      NULL);
  if (hFile == INVALID_HANDLE_VALUE) return FALSE;
  BOOL fOk = TRUE;
  if (cb > 0) {
    fOk = FALSE;
    HANDLE hMapping = CreateFileMappingW(hFile, NULL, PAGE_READWRITE, 0, cb, NULL);
    if (hMapping) {
      BYTE* pbView = (BYTE*)MapViewOfFile(hMapping, FILE_MAP_WRITE, 0, 0, 0);
      if (pbView) {
        ScrambleData(pbView, pbText, cb, SCRAMBLE_WRITE);
        fOk = FlushViewOfFile(pbView, 0);
        if (!UnmapViewOfFile(pbView)) fOk = FALSE;
      }
      CloseHandle(hMapping);
    }
    if (fOk && GetFileSize(hFile, NULL) != cb) fOk = FALSE;
  }
  if (!CloseHandle(hFile)) fOk = FALSE;
  return fOk;
}

static BOOL FileExists(LPCWSTR pszPath) { return GetFileAttributesW(pszPath) != INVALID_FILE_ATTRIBUTES; }

BOOL RecoverTreeFile(LPCWSTR pszPath, LPWSTR pszLoad) {
  if (pszLoad) pszLoad[0] = 0;
  if (!pszPath) return FALSE;
  if (pszLoad && !PathWithSuffix(pszLoad, pszPath, TEXT(""))) return FALSE;
  if (FileExists(pszPath)) return TRUE;
  WCHAR szTemp[MAX_PATH];
  WCHAR szBackup[MAX_PATH];
  if (!PathWithSuffix(szTemp, pszPath, TEXT(".tmp")) || !PathWithSuffix(szBackup, pszPath, TEXT(".bak"))) {
    return FALSE;
  }
  // The temporary file is renamed only once it is written whole, so when it is whole it holds
  // the newest bookmarks; otherwise the backup holds the bookmarks as they were before.
  LPCWSTR pszCopy = NULL;
  if (IsWholeTreeFile(szTemp)) pszCopy = szTemp;
  else if (FileExists(szBackup)) pszCopy = szBackup;
  if (!pszCopy) return FALSE;
  if (MoveFileW(pszCopy, pszPath)) return TRUE;
  if (pszLoad) PathWithSuffix(pszLoad, pszCopy, TEXT(""));
  return TRUE;
}

int WriteTree(LPCWSTR pszPath, Node* pRoot, BOOL fChildrenOnly) {
  if (!pszPath || !pRoot) return 0;
  WCHAR szTemp[MAX_PATH];
  WCHAR szBackup[MAX_PATH];
  if (!PathWithSuffix(szTemp, pszPath, TEXT(".tmp")) || !PathWithSuffix(szBackup, pszPath, TEXT(".bak"))) {
    return 0;
  }
  // A copy that an earlier write cut short left in place of the file goes back first: the steps
  // below then keep it until the new file has replaced it.
  RecoverTreeFile(pszPath, NULL);
  DWORD cch = 0;
  LPWSTR pszText = FormatTree(pRoot, fChildrenOnly, &cch);
  if (!pszText) return 0;
  BOOL fOk = WriteScrambledFile(szTemp, (const BYTE*)pszText, cch * sizeof(WCHAR));
  LocalFree(pszText);
  if (!fOk) {
    DeleteFileW(szTemp);
    return 0;
  }

  // The new file replaces the old one. MoveFileW does not replace an existing file, so the old
  // file steps aside as "<path>.bak" first and comes back when the new one cannot take its
  // place; the bookmarks are on disk under one of the three names at every moment, and a power
  // loss between the two renames is mended by RecoverTreeFile. The backup is deleted only while
  // the file itself is there.
  BOOL fHadOld = FileExists(pszPath);
  if (fHadOld) {
    DeleteFileW(szBackup);
    if (!MoveFileW(pszPath, szBackup)) {
      DeleteFileW(szTemp);
      return 0;
    }
  }
  if (!MoveFileW(szTemp, pszPath)) {
    if (fHadOld) MoveFileW(szBackup, pszPath);
    DeleteFileW(szTemp);
    return 0;
  }
  if (fHadOld) DeleteFileW(szBackup);
  return 1;
}
