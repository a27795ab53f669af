// The database loader: lists the files of a pattern, de-scrambles each one and builds a Node tree
// from its node lines and script lines, expanding templates on the way.
#include "database.h"

LOADREPORTPROC g_pfnLoadReport = NULL;

#define TEMPLATE_FILE_DEPTH_MAX 8  // template files loaded from inside template files

// The template files whose loading is in progress, innermost first: a file naming one of them
// again is a cycle and is not loaded.
typedef struct LoadChain {
  LPCWSTR pszPattern;             // the template file being loaded
  const struct LoadChain* pOuter;  // the load that named it, or NULL
  int nDepth;                     // 1 for a template file named by a top-level load
} LoadChain;

// One load (one LoadTree call): where the nodes go and how lines are read.
typedef struct LoadState {
  LPCWSTR pszRootName;       // root name, or NULL: the first node is the root
  Node** ppTemplatesRoot;    // variable holding the templates root, or NULL
  BOOL fBookmarks;           // extended nodes with the bookmark fields
  const LoadChain* pChain;   // template files in progress (NULL at the top level)
  Node* pRoot;               // the named root, or a holder of the first node when unnamed
  LPCWSTR pszFile;           // file being read, for reports
  int* pnDropped;            // counts the lines dropped, or NULL
} LoadState;

// Reads the lines of one file's text.
typedef struct LineReader {
  const WCHAR* pch;     // next character
  const WCHAR* pchEnd;  // end of the text
  int nLine;            // number of the line read last (1-based)
} LineReader;

// A text field: characters between a pair of double quotes inside the line buffer.
typedef struct TextField {
  LPCWSTR pch;  // first character
  int cch;      // number of characters
} TextField;

// The fields of one node line.
typedef struct NodeLine {
  LONG nLevel;
  TextField name;
  LONG anField[11];  // fields 3 to 13 (field 6 is anField[3])
  TextField templateName;
  // bookmark fields
  TextField text;
  BOOL fHasText;
  LONG fHasValue;
  LONG lValue;
  LONG nValues;
  LONG aInline[3];
  LONG nStrings;
  TextField aStrings[NODE_STRING_COUNT];
  LONG fMenuRoot;
  TextField display;
} NodeLine;

#define FIELD_ORDINAL 0
#define FIELD_REQUIRED 1
#define FIELD_FOREGROUND 2
#define FIELD_TEMPLATE 3
#define FIELD_MATCH_CHILDREN 4
#define FIELD_HAS_TEXT 5
#define FIELD_COMPARE_CTRLID 6
#define FIELD_CTRLID 7
#define FIELD_COMPARE_ORDINAL 8
#define FIELD_CLOSE_FLAGS 9
#define FIELD_STATEMENTS 10

static const char* const s_apszFieldNames[11] = {
    "ordinal",     "required",           "foreground",      "template",  "match children",
    "has text",    "compare control id", "control id",      "compare ordinal",
    "close flags", "statement count",
};

// ---- Reports ---------------------------------------------------------------------------------

static void Report(const LoadState* pState, int nLine, const char* pszReason, const TextField* pName) {
  if (pState->pnDropped) (*pState->pnDropped)++;
  if (!g_pfnLoadReport) return;
  WCHAR szReason[200];
  int n = 0;
  for (; *pszReason && n < 150; pszReason++) szReason[n++] = (WCHAR)(BYTE)*pszReason;
  if (pName) {
    szReason[n++] = ' ';
    szReason[n++] = '"';
    for (int i = 0; i < pName->cch && n < 195; i++) szReason[n++] = pName->pch[i];
    szReason[n++] = '"';
  }
  szReason[n] = 0;
  g_pfnLoadReport(pState->pszFile ? pState->pszFile : TEXT(""), nLine, szReason);
}

// ---- Lines -----------------------------------------------------------------------------------

#define LINE_NONE 0      // no data left
#define LINE_OK 1        // a line is in the buffer
#define LINE_TOO_LONG 2  // a line longer than the limit was read and dropped

// Reads the next line into pszLine (room for cchMax characters and a NUL). A line ends after its
// second CR or LF character, at a NUL (consumed) or at the end of the data. Leading blanks and
// tabs (the indentation) are not stored and do not count towards the limit; a longer line is
// consumed whole and reported as LINE_TOO_LONG.
static int ReadLine(LineReader* pReader, LPWSTR pszLine, int cchMax) {
  const WCHAR* p = pReader->pch;
  const WCHAR* pEnd = pReader->pchEnd;
  if (p >= pEnd) return LINE_NONE;
  while (p < pEnd && (*p == ' ' || *p == '\t')) p++;
  int cch = 0;
  int nBreaks = 0;
  BOOL fTooLong = FALSE;
  while (p < pEnd) {
    WCHAR c = *p++;
    if (c == 0) break;
    if (cch < cchMax) {
      pszLine[cch++] = c;
    } else {
      fTooLong = TRUE;
    }
    if ((c == '\r' || c == '\n') && ++nBreaks == 2) break;
  }
  pszLine[cch] = 0;
  pReader->pch = p;
  pReader->nLine++;
  return fTooLong ? LINE_TOO_LONG : LINE_OK;
}

// The line's content after blanks, tabs, CR and LF, or NULL for a blank line or a comment.
static LPWSTR LineContent(LPWSTR pszLine) {
  LPWSTR p = pszLine;
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') p++;
  if (*p == 0 || *p == ';') return NULL;
  return p;
}

// ---- Fields ----------------------------------------------------------------------------------

// The next integer token: FALSE when no token is left on the line.
static BOOL ReadIntField(LPCWSTR* pp, LONG* plValue) {
  LPCWSTR p = *pp;
  while (*p == ' ' || *p == '\t') p++;
  if (*p == 0) return FALSE;
  *plValue = DecimalToLong(p, NULL);
  while (*p && *p != ' ' && *p != '\t') p++;
  *pp = p;
  return TRUE;
}

// The next text between double quotes: FALSE when the line holds no further pair.
static BOOL ReadTextField(LPCWSTR* pp, TextField* pField) {
  LPCWSTR p = *pp;
  while (*p && *p != '"') p++;
  if (*p == 0) return FALSE;
  LPCWSTR pStart = ++p;
  while (*p && *p != '"') p++;
  if (*p == 0) return FALSE;
  pField->pch = pStart;
  pField->cch = (int)(p - pStart);
  *pp = p + 1;
  return TRUE;
}

// A copy of a text field cut to cchMax characters, or NULL for an empty text.
static LPWSTR CopyField(const TextField* pField, int cchMax) {
  if (pField->cch <= 0) return NULL;
  return StringDuplicate(pField->pch, pField->cch < cchMax ? pField->cch : cchMax);
}

// Parses a node line (line end already cut). FALSE when the line is dropped; the reason is
// reported.
static BOOL ParseNodeLine(const LoadState* pState, int nLine, LPCWSTR p, NodeLine* pLine) {
  memset(pLine, 0, sizeof(*pLine));
  if (!ReadIntField(&p, &pLine->nLevel)) {
    Report(pState, nLine, "missing field 1 (level)", NULL);
    return FALSE;
  }
  if (pLine->nLevel < 0) {
    Report(pState, nLine, "negative level", NULL);
    return FALSE;
  }
  if (!ReadTextField(&p, &pLine->name)) {
    Report(pState, nLine, "missing field 2 (name)", NULL);
    return FALSE;
  }
  for (int i = 0; i < 11; i++) {
    if (!ReadIntField(&p, &pLine->anField[i])) {
      char szReason[64];
      int n = 0;
      const char* pszPrefix = "missing field ";
      while (*pszPrefix) szReason[n++] = *pszPrefix++;
      int nField = i + 3;
      if (nField >= 10) szReason[n++] = (char)('0' + nField / 10);
      szReason[n++] = (char)('0' + nField % 10);
      szReason[n++] = ' ';
      szReason[n++] = '(';
      for (const char* q = s_apszFieldNames[i]; *q; q++) szReason[n++] = *q;
      szReason[n++] = ')';
      szReason[n] = 0;
      Report(pState, nLine, szReason, NULL);
      return FALSE;
    }
    if (i == FIELD_TEMPLATE && pLine->anField[i] != 0 && !ReadTextField(&p, &pLine->templateName)) {
      Report(pState, nLine, "missing template name", NULL);
      return FALSE;
    }
  }
  if (!pState->fBookmarks) return TRUE;

  // Bookmark fields 14 to 22.
  if (pLine->anField[FIELD_HAS_TEXT]) pLine->fHasText = ReadTextField(&p, &pLine->text);
  if (!ReadIntField(&p, &pLine->fHasValue)) pLine->fHasValue = 0;
  if (pLine->fHasValue && !ReadIntField(&p, &pLine->lValue)) pLine->fHasValue = 0;
  if (!ReadIntField(&p, &pLine->nValues)) {
    Report(pState, nLine, "missing field 17 (value count)", NULL);
    return FALSE;
  }
  if (pLine->nValues < 0) {
    Report(pState, nLine, "negative value count", NULL);
    return FALSE;
  }
  if (pLine->nValues <= 3) {
    for (int i = 0; i < pLine->nValues; i++) {
      if (!ReadIntField(&p, &pLine->aInline[i])) {
        Report(pState, nLine, "missing field 18 (values)", NULL);
        return FALSE;
      }
    }
  }
  if (!ReadIntField(&p, &pLine->nStrings)) {
    Report(pState, nLine, "missing field 19 (string count)", NULL);
    return FALSE;
  }
  if (pLine->nStrings < 0 || pLine->nStrings > NODE_STRING_COUNT) {
    Report(pState, nLine, "string count outside 0 to 5", NULL);
    return FALSE;
  }
  for (int i = 0; i < pLine->nStrings; i++) {
    if (!ReadTextField(&p, &pLine->aStrings[i])) {
      Report(pState, nLine, "missing field 20 (strings)", NULL);
      return FALSE;
    }
  }
  if (!ReadIntField(&p, &pLine->fMenuRoot)) pLine->fMenuRoot = 0;
  if (!ReadTextField(&p, &pLine->display)) pLine->display.cch = 0;
  return TRUE;
}

// Reads the values block that follows a bookmark line with a count of 4 or more into a new
// array (process heap). NULL when the block runs past the end of the data (the reader then stays
// after the line, so that the lines after it are still read) or does not start with the count
// (the reader then stands after the block).
static LONG* ReadValuesBlock(const LoadState* pState, LineReader* pReader, LONG nValues) {
  size_t cchBlock = 2 * ((size_t)nValues + 1);  // 4 bytes per word
  size_t cchLeft = (size_t)(pReader->pchEnd - pReader->pch);
  if (cchBlock > cchLeft) {
    Report(pState, pReader->nLine, "values block runs past the end of the data", NULL);
    return NULL;
  }
  const WCHAR* pBlock = pReader->pch;
  pReader->pch += cchBlock;
  pReader->nLine++;
  if (pReader->pchEnd - pReader->pch >= 2 && pReader->pch[0] == '\r' && pReader->pch[1] == '\n') {
    pReader->pch += 2;
  }
  LONG nFirst;
  memcpy(&nFirst, pBlock, sizeof(nFirst));
  if (nFirst != nValues) {
    Report(pState, pReader->nLine, "values block does not start with the value count", NULL);
    return NULL;
  }
  LONG* pValues = (LONG*)HeapAlloc(GetProcessHeap(), 0, cchBlock * sizeof(WCHAR));
  if (pValues) memcpy(pValues, pBlock, cchBlock * sizeof(WCHAR));
  return pValues;
}

// ---- Nodes -----------------------------------------------------------------------------------

// Stores fields 3 to 12 of the line (and the name when not empty) into the node.
static void StoreDescription(Node* pNode, const NodeLine* pLine) {
  if (pLine->name.cch > 0) {
    LPWSTR pszName = CopyField(&pLine->name, DB_NAME_MAX);
    if (pszName) {
      LocalFree(pNode->pszName);
      pNode->pszName = pszName;
    }
  }
  const LONG* a = pLine->anField;
  pNode->nOrdinal = (LONG)((DWORD)a[FIELD_ORDINAL] - 1u);
  pNode->fRequired = a[FIELD_REQUIRED];
  pNode->fForeground = a[FIELD_FOREGROUND];
  pNode->fTemplate = a[FIELD_TEMPLATE];
  pNode->fMatchChildren = a[FIELD_MATCH_CHILDREN];
  pNode->fHasText = a[FIELD_HAS_TEXT];
  pNode->fCompareCtrlId = a[FIELD_COMPARE_CTRLID];
  pNode->nCtrlId = (DWORD)a[FIELD_CTRLID];
  pNode->fCompareOrdinal = a[FIELD_COMPARE_ORDINAL];
  pNode->dwCloseFlags = (DWORD)a[FIELD_CLOSE_FLAGS];
}

// Stores the bookmark fields 14 to 22 (the values array is stored by the caller).
static void StoreBookmarkFields(Node* pNode, const NodeLine* pLine) {
  if (pLine->fHasText) pNode->pszText = CopyField(&pLine->text, DB_TEXT_MAX);
  pNode->fHasValue = pLine->fHasValue;
  pNode->lValue = pLine->fHasValue ? pLine->lValue : 0;
  pNode->nStrings = pLine->nStrings;
  for (int i = 0; i < pLine->nStrings; i++) pNode->pszStrings[i] = CopyField(&pLine->aStrings[i], DB_TEXT_MAX);
  if (pLine->display.cch > 0) {
    pNode->pszDisplayName = CopyField(&pLine->display, DB_TEXT_MAX);
    pNode->fMenuRoot = pLine->fMenuRoot;
  }
}

static BOOL IsAncestorOrSelf(const Node* pCandidate, const Node* pNode) {
  for (; pNode; pNode = pNode->pParent) {
    if (pNode == pCandidate) return TRUE;
  }
  return FALSE;
}

static Node* LoadTreeChained(LPCWSTR pszPattern, LPCWSTR pszRootName, Node** ppTemplatesRoot,
                             BOOL fBookmarks, const LoadChain* pChain);

// Expands the template the line names into pNode (linked into the tree, still without its own
// values). Returns the last node of the cloned subtree in pre-order, or NULL when nothing was
// cloned (unknown template, or a template that contains the node itself).
static Node* ExpandTemplate(const LoadState* pState, int nLine, Node* pNode, const NodeLine* pLine) {
  Node* pTemplates = *pState->ppTemplatesRoot;
  WCHAR szName[DB_TEXT_MAX + 1];
  int cch = pLine->templateName.cch < DB_TEXT_MAX ? pLine->templateName.cch : DB_TEXT_MAX;
  memcpy(szName, pLine->templateName.pch, cch * sizeof(WCHAR));
  szName[cch] = 0;

  for (const Node* p = pTemplates->pChild; p; p = p->pNext) {
    if (p->pszName && _wcsicmp(p->pszName, szName) == 0) {
      // A template that names itself, directly or through the templates it uses, would be
      // cloned into its own subtree without end.
      if (IsAncestorOrSelf(p, pNode)) {
        Report(pState, nLine, "template names itself:", &pLine->templateName);
        return NULL;
      }
      return NodeCloneSubtree(p, pNode);
    }
  }

  // Not a template of the tree: the name is the path of a template file.
  int nDepth = pState->pChain ? pState->pChain->nDepth + 1 : 1;
  for (const LoadChain* pLink = pState->pChain; pLink; pLink = pLink->pOuter) {
    if (_wcsicmp(pLink->pszPattern, szName) == 0) {
      Report(pState, nLine, "template file names itself:", &pLine->templateName);
      return NULL;
    }
  }
  if (nDepth > TEMPLATE_FILE_DEPTH_MAX) {
    Report(pState, nLine, "template files nested too deeply:", &pLine->templateName);
    return NULL;
  }
  LoadChain link = {szName, pState->pChain, nDepth};
  Node* pTree = LoadTreeChained(szName, NULL, pState->ppTemplatesRoot, FALSE, &link);
  if (!pTree) {
    Report(pState, nLine, "unknown template", &pLine->templateName);
    return NULL;
  }
  Node* pLast = NodeCloneSubtree(pTree, pNode);
  NodeAppendChild(*pState->ppTemplatesRoot, pTree, FALSE);
  return pLast;
}

// Reads up to nCount Statements for pNode and inserts them, in file order, before the Statements
// the node already holds (those of its template). Returns the number of Statements read.
static int ReadScript(const LoadState* pState, LineReader* pReader, Node* pNode, LONG nCount) {
  WCHAR szLine[DB_SCRIPT_LINE_MAX + 1];
  Statement* pLastOwn = NULL;  // the node's own Statements go first, in file order
  int nRead = 0;
  while (nRead < nCount) {
    int nResult = ReadLine(pReader, szLine, DB_SCRIPT_LINE_MAX);
    if (nResult == LINE_NONE) break;
    if (nResult == LINE_TOO_LONG) {
      Report(pState, pReader->nLine, "script line longer than 600 characters", NULL);
      continue;
    }
    LPWSTR pszContent = LineContent(szLine);
    if (!pszContent) continue;
    Statement* pStatement = StatementParse(pszContent);
    if (!pStatement) {
      Report(pState, pReader->nLine, "script line does not parse", NULL);
      continue;
    }
    // Insert after the last own Statement (position 0, 1, 2, ... before a template's script).
    if (pLastOwn) {
      pStatement->pPrev = pLastOwn;
      pStatement->pNext = pLastOwn->pNext;
      if (pLastOwn->pNext) pLastOwn->pNext->pPrev = pStatement;
      pLastOwn->pNext = pStatement;
    } else {
      pStatement->pPrev = NULL;
      pStatement->pNext = pNode->pScript;
      if (pNode->pScript) pNode->pScript->pPrev = pStatement;
      pNode->pScript = pStatement;
    }
    pLastOwn = pStatement;
    nRead++;
  }
  return nRead;
}

// NodeAppendChild with numbering, without walking the child list when pLast, a child of
// pParent made just before, is still its last child (the common case while reading a file).
static void AppendChildAfter(Node* pParent, Node* pLast, Node* pNode) {
  if (!pLast && !pParent->pChild) {
    NodeAppendChild(pParent, pNode, TRUE);
  } else if (pLast && pLast->pParent == pParent && !pLast->pNext) {
    pLast->pNext = pNode;
    pNode->pParent = pParent;
    pNode->pNext = NULL;
    pNode->nOrdinal = (LONG)((DWORD)pLast->nOrdinal + 1u);
  } else {
    NodeAppendChild(pParent, pNode, TRUE);
  }
}

// The tree-building position inside one file.
typedef struct BuildPosition {
  Node* pCurrent;  // node made last
  Node* pParent;   // its parent
  long long nLevel;  // its level (-1 at the start of a file)
  Node* pBase;     // the node the file's lines go under; going up stops there
} BuildPosition;

// Reads the lines of one text and builds its nodes.
static void LoadText(LoadState* pState, const WCHAR* pchText, size_t cch, Node* pBase) {
  LineReader reader = {pchText, pchText + cch, 0};
  BuildPosition pos = {pBase, pBase, -1, pBase};
  WCHAR szLine[DB_NODE_LINE_MAX + 1];
  NodeLine line;

  for (;;) {
    int nResult = ReadLine(&reader, szLine, DB_NODE_LINE_MAX);
    if (nResult == LINE_NONE) break;
    if (nResult == LINE_TOO_LONG) {
      Report(pState, reader.nLine, "node line too long", NULL);
      continue;
    }
    LPWSTR pszContent = LineContent(szLine);
    if (!pszContent) continue;
    int nLine = reader.nLine;
    TrimLineEnd(pszContent);
    if (!ParseNodeLine(pState, nLine, pszContent, &line)) continue;

    LONG* pValues = NULL;
    if (pState->fBookmarks && line.nValues >= 4) {
      pValues = ReadValuesBlock(pState, &reader, line.nValues);
      if (!pValues) continue;
    }
    Node* pNode = pState->fBookmarks ? NodeCreateExtended(NULL) : NodeCreate();
    if (!pNode) {
      if (pValues) HeapFree(GetProcessHeap(), 0, pValues);
      continue;
    }

    // Place the node by its level.
    if (line.nLevel > pos.nLevel) {
      AppendChildAfter(pos.pCurrent, NULL, pNode);
      pos.pParent = pos.pCurrent;
    } else if (line.nLevel == pos.nLevel) {
      AppendChildAfter(pos.pParent, pos.pCurrent, pNode);
    } else {
      Node* pFrom = pos.pCurrent;  // the child of p on the way up
      Node* p = pos.pParent;
      for (long long i = line.nLevel; i < pos.nLevel && p != pos.pBase; i++) {
        pFrom = p;
        p = p->pParent;
      }
      AppendChildAfter(p, pFrom, pNode);
      pos.pParent = p;
    }
    if (!pState->pszRootName && pState->ppTemplatesRoot && !*pState->ppTemplatesRoot &&
        !pState->fBookmarks && pNode->pParent == pState->pRoot && pState->pRoot->pChild == pNode) {
      *pState->ppTemplatesRoot = pNode;  // the first node is the templates root at once
    }

    // Templates are expanded only when a templates root exists (it may have been set by this
    // very file), never in the bookmarks file.
    Node* pLast = NULL;
    if (line.anField[FIELD_TEMPLATE] && !pState->fBookmarks && pState->ppTemplatesRoot &&
        *pState->ppTemplatesRoot) {
      pLast = ExpandTemplate(pState, nLine, pNode, &line);
    }
    int nTemplateStatements = pLast ? pNode->nStatements : 0;
    StoreDescription(pNode, &line);
    if (pState->fBookmarks) {
      StoreBookmarkFields(pNode, &line);
      if (line.nValues >= 1 && line.nValues <= 3) {
        pValues = (LONG*)HeapAlloc(GetProcessHeap(), 0, (line.nValues + 1) * sizeof(LONG));
        if (pValues) {
          pValues[0] = line.nValues;
          for (int i = 0; i < line.nValues; i++) pValues[i + 1] = line.aInline[i];
        }
      }
      pNode->pValues = pValues;
    }
    int nOwn = line.anField[FIELD_STATEMENTS] > 0
                   ? ReadScript(pState, &reader, pNode, line.anField[FIELD_STATEMENTS])
                   : 0;
    pNode->nStatements = nTemplateStatements + nOwn;

    if (pLast) {
      pNode->fTemplate = FALSE;
      pos.nLevel = line.nLevel + NodeLastChainDepth(pNode);
      pos.pCurrent = pLast;
      pos.pParent = pLast->pParent;
    } else {
      pos.nLevel = line.nLevel;
      pos.pCurrent = pNode;
    }
  }
}

// Loads one file's bytes (de-scrambled through a working copy when fScrambled).
static void LoadBytes(LoadState* pState, const BYTE* pbData, DWORD cbData, BOOL fScrambled) {
  if (cbData == 0) return;
  WCHAR* pchCopy = (WCHAR*)LocalAlloc(LMEM_FIXED, cbData);
  if (!pchCopy) return;  // no working copy: the file is skipped rather than read scrambled
  if (fScrambled) {
    ScrambleData((BYTE*)pchCopy, pbData, cbData, SCRAMBLE_READ);
  } else {
    memcpy(pchCopy, pbData, cbData);
  }
  if (!pState->pRoot) {
    // With a root name the root is made by the first file that opens; without one, a holder
    // keeps the file's top-level nodes while loading and only the first is kept.
    pState->pRoot = pState->fBookmarks ? NodeCreateExtended(pState->pszRootName) : NodeCreate();
    if (pState->pRoot && pState->pszRootName && !pState->fBookmarks) {
      LocalFree(pState->pRoot->pszName);
      pState->pRoot->pszName = StringDuplicate(pState->pszRootName, -1);
      pState->pRoot->fAnyName = IsRootMarker(pState->pRoot);
    }
    if (pState->pRoot && pState->pszRootName && !pState->fBookmarks && pState->ppTemplatesRoot &&
        !*pState->ppTemplatesRoot) {
      *pState->ppTemplatesRoot = pState->pRoot;
    }
  }
  if (pState->pRoot) {
    // Without a root name, the files after the first go under the first node made.
    Node* pBase = pState->pRoot;
    if (!pState->pszRootName && pState->pRoot->pChild) pBase = pState->pRoot->pChild;
    LoadText(pState, pchCopy, cbData / sizeof(WCHAR), pBase);
  }
  LocalFree(pchCopy);
}

// The result of a load: the root, or without a root name the first node (the holder and any
// further top-level nodes are released).
static Node* FinishLoad(LoadState* pState) {
  Node* pRoot = pState->pRoot;
  if (!pRoot || pState->pszRootName) return pRoot;
  Node* pFirst = pRoot->pChild;
  if (pFirst) NodeUnlinkChild(pRoot, pFirst);
  NodeFree(pRoot);
  return pFirst;
}

Node* LoadTreeFromData(const BYTE* pbData, DWORD cbData, BOOL fScrambled, LPCWSTR pszFileName,
                       LPCWSTR pszRootName, Node** ppTemplatesRoot, BOOL fBookmarks) {
  LoadState state = {pszRootName, ppTemplatesRoot, fBookmarks, NULL, NULL, pszFileName, NULL};
  if (pbData && cbData > 0) LoadBytes(&state, pbData, cbData, fScrambled);
  return FinishLoad(&state);
}

// Maps one file and loads it; files that are empty or cannot be opened or mapped are skipped.
static void LoadFile(LoadState* pState, LPCWSTR pszPath) {
  HANDLE hFile = CreateFileForMapping(pszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, NULL);
  if (hFile == INVALID_HANDLE_VALUE) return;
  DWORD cbFile = GetFileSize(hFile, NULL);
  if (cbFile != 0 && cbFile != INVALID_FILE_SIZE) {
    HANDLE hMapping = CreateFileMappingW(hFile, NULL, PAGE_READONLY, 0, 0, NULL);
    if (hMapping) {
      const BYTE* pbView = (const BYTE*)MapViewOfFile(hMapping, FILE_MAP_READ, 0, 0, 0);
      if (pbView) {
        pState->pszFile = pszPath;
        LoadBytes(pState, pbView, cbFile, TRUE);
        UnmapViewOfFile(pbView);
      }
      CloseHandle(hMapping);
    }
  }
  CloseHandle(hFile);
}

static Node* LoadTreeChained(LPCWSTR pszPattern, LPCWSTR pszRootName, Node** ppTemplatesRoot,
                             BOOL fBookmarks, const LoadChain* pChain) {
  if (!pszPattern) return NULL;
  WIN32_FIND_DATAW fd;
  HANDLE hFind = FindFirstFileW(pszPattern, &fd);
  if (hFind == INVALID_HANDLE_VALUE) return NULL;

  // The folder of every file is the pattern's folder: up to and including its last backslash.
  WCHAR szPath[MAX_PATH];
  size_t cchDir = 0;
  for (size_t i = 0; pszPattern[i]; i++) {
    if (pszPattern[i] == '\\') cchDir = i + 1;
  }
  LoadState state = {pszRootName, ppTemplatesRoot, fBookmarks, pChain, NULL, NULL, NULL};
  if (cchDir < MAX_PATH) {
    memcpy(szPath, pszPattern, cchDir * sizeof(WCHAR));
    do {
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      if (fd.nFileSizeLow == 0 && fd.nFileSizeHigh == 0) continue;
      size_t cchName = wcslen(fd.cFileName);
      if (cchDir + cchName >= MAX_PATH) continue;
      memcpy(szPath + cchDir, fd.cFileName, (cchName + 1) * sizeof(WCHAR));
      LoadFile(&state, szPath);
    } while (FindNextFileW(hFind, &fd));
  }
  FindClose(hFind);
  state.pszFile = NULL;
  return FinishLoad(&state);
}

Node* LoadTree(LPCWSTR pszPattern, LPCWSTR pszRootName, Node** ppTemplatesRoot, BOOL fBookmarks) {
  return LoadTreeChained(pszPattern, pszRootName, ppTemplatesRoot, fBookmarks, NULL);
}

BOOL IsWholeTreeFile(LPCWSTR pszPath) {
  HANDLE hFile = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (hFile == INVALID_HANDLE_VALUE) return FALSE;
  BOOL fWhole = FALSE;
  DWORD cbFile = GetFileSize(hFile, NULL);
  // The writer's text is whole UTF-16 lines: an even number of bytes, at least one line end.
  BYTE* pbData = (cbFile != INVALID_FILE_SIZE && cbFile >= 4 && cbFile % 2 == 0) ? (BYTE*)LocalAlloc(LMEM_FIXED, cbFile) : NULL;
  WCHAR* pchText = pbData ? (WCHAR*)LocalAlloc(LMEM_FIXED, cbFile) : NULL;
  DWORD cbRead = 0;
  if (pchText && ReadFile(hFile, pbData, cbFile, &cbRead, NULL) && cbRead == cbFile) {
    ScrambleData((BYTE*)pchText, pbData, cbFile, SCRAMBLE_READ);
    DWORD cch = cbFile / sizeof(WCHAR);
    if (pchText[cch - 2] == '\r' && pchText[cch - 1] == '\n') {
      int nDropped = 0;
      LoadState state = {BOOKMARKS_ROOT_NAME, NULL, TRUE, NULL, NULL, pszPath, &nDropped};
      LoadBytes(&state, pbData, cbFile, TRUE);
      Node* pRoot = FinishLoad(&state);
      fWhole = pRoot && pRoot->pChild && nDropped == 0;
      NodeFree(pRoot);
    }
  }
  if (pchText) LocalFree(pchText);
  if (pbData) LocalFree(pbData);
  CloseHandle(hFile);
  return fWhole;
}
