// Parsing, copying and releasing of script statements, their operands and node paths.
#include "script.h"

VariableTable g_aVariables;  // %1 .. %10, zero at start

static LPWSTR FindChar(LPWSTR psz, WCHAR c) {
  for (; *psz; psz++) {
    if (*psz == c) return psz;
  }
  return NULL;
}

// Compares a text, trimmed of leading white space and trailing blanks and tabs, with a word
// without regard to case (ASCII words only).
static BOOL IsTrimmedWord(LPCWSTR pszText, const char* pszWord) {
  if (!pszText) return FALSE;
  LPCWSTR p = SkipSpace(pszText);
  LPCWSTR pEnd = p + wcslen(p);
  while (pEnd > p && (pEnd[-1] == ' ' || pEnd[-1] == '\t')) pEnd--;
  for (; *pszWord; pszWord++, p++) {
    if (p == pEnd) return FALSE;
    WCHAR c = *p;
    if (c >= 'A' && c <= 'Z') c = (WCHAR)(c - 'A' + 'a');
    if (c != (WCHAR)*pszWord) return FALSE;
  }
  return p == pEnd;
}

BOOL IsNullWord(LPCWSTR pszText) { return IsTrimmedWord(pszText, "null") || IsTrimmedWord(pszText, "nil"); }

BOOL IsInWord(LPCWSTR pszText) { return IsTrimmedWord(pszText, "in"); }

void OperandInit(Operand* pOperand) {
  pOperand->nKind = OPERAND_IMMEDIATE;
  pOperand->nValue = -1;
  pOperand->pData = NULL;
  pOperand->fNot = FALSE;
  pOperand->nSlot = 0;
}

// Variable number n (1-based as written) to a table index kept within 0 .. VARIABLE_COUNT - 1.
static LONG_PTR VariableIndex(LONG n) {
  if (n < 1) return 0;
  if (n > VARIABLE_COUNT) return VARIABLE_COUNT - 1;
  return n - 1;
}

static int SelectorOf(WCHAR c) {
  switch (c) {
    case 'P': case 'p': return SELECTOR_P;
    case 'T': case 't': return SELECTOR_T;
    case 'N': case 'n': return SELECTOR_N;
    case 'M': case 'm': return SELECTOR_M;
    case 'I': case 'i': return SELECTOR_I;
    case 'D': case 'd': return SELECTOR_D;
    case 'B': case 'b': return SELECTOR_B;
    case 'S': case 's': return SELECTOR_S;
    default: return -1;
  }
}

int OperandParse(Operand* pOperand, LPWSTR pszText) {
  if (!pOperand) return -1;
  if (!pszText) {
    pOperand->nKind = OPERAND_IMMEDIATE;
    pOperand->nValue = 0;
    return pOperand->nKind;
  }
  LPWSTR p = TrimBlanks(SkipSpace(pszText));
  if (*p == '!') {
    pOperand->fNot = TRUE;
    p++;
  }
  if (*p == '"') {
    pOperand->nKind = OPERAND_STRING;
    p++;
    LPWSTR pEnd = FindChar(p, '"');
    pOperand->pData = StringDuplicate(p, pEnd ? (int)(pEnd - p) : -1);
    return pOperand->nKind;
  }
  if (*p == '%') {
    int nSelector = SelectorOf(p[1]);
    if (nSelector >= 0) {
      pOperand->nKind = OPERAND_NODEREF;
      pOperand->nValue = nSelector;
      p += 2;
      if (nSelector == SELECTOR_S && *p >= '0' && *p <= '9') {
        pOperand->nSlot = *p - '0';
        p++;
      }
      p = SkipSpace(p);
      if (*p) {
        NodePath* pPath = (NodePath*)LocalAlloc(LPTR, sizeof(NodePath));
        if (pPath) NodePathParse(pPath, p);
        pOperand->pData = pPath;
      }
      return pOperand->nKind;
    }
    pOperand->nKind = OPERAND_VARIABLE;
    pOperand->nValue = VariableIndex(DecimalToLong(p + 1, NULL));
    return pOperand->nKind;
  }
  if (*p == '&') {
    pOperand->nKind = OPERAND_VARADDR;
    p++;
    if (*p == '%') p++;
    pOperand->nValue = VariableIndex(DecimalToLong(p, NULL));
    return pOperand->nKind;
  }
  pOperand->nKind = OPERAND_IMMEDIATE;
  pOperand->nValue = DecimalToLong(p, NULL);
  return pOperand->nKind;
}

NodePath* NodePathParse(NodePath* pPath, LPCWSTR pszText) {
  if (!pPath) return NULL;
  pPath->nSteps = 0;
  LPCWSTR p = SkipSpace(pszText);
  if (!p || *p != '(') return pPath;
  p++;
  // Each number runs up to the next ","; without one up to the next ")" or the end, and is the
  // last. Reading a number stops at its first non-digit, so the end of its text needs no mark.
  for (;;) {
    LPCWSTR pComma = p;
    while (*pComma && *pComma != ',') pComma++;
    pPath->aSteps[pPath->nSteps++] = DecimalToLong(SkipSpace(p), NULL);
    if (!*pComma || pPath->nSteps == NODEPATH_MAX_STEPS) break;
    p = pComma + 1;
  }
  return pPath;
}

// Allocates an Operand, parses pszText into it and stores it in *ppOperand, unless the text is a
// null word. FALSE only when memory runs out.
static BOOL ParseArgument(LPWSTR pszText, Operand** ppOperand) {
  if (IsNullWord(pszText)) return TRUE;
  Operand* pOperand = (Operand*)LocalAlloc(LPTR, sizeof(Operand));
  if (!pOperand) return FALSE;
  OperandInit(pOperand);
  OperandParse(pOperand, pszText);
  *ppOperand = pOperand;
  return TRUE;
}

// Cuts the text at the next ";" and returns what follows it, or NULL when there is no ";".
static LPWSTR CutAtSemicolon(LPWSTR psz) {
  LPWSTR p = FindChar(psz, ';');
  if (!p) return NULL;
  *p = 0;
  return p + 1;
}

static void StatementInit(Statement* pStatement) {
  memset(pStatement, 0, sizeof(*pStatement));
  pStatement->nPhase = PHASE_RESTORE;
}

Statement* StatementParse(LPWSTR pszLine) {
  if (!pszLine) return NULL;
  Statement* pStatement = (Statement*)LocalAlloc(LPTR, sizeof(Statement));
  if (!pStatement) return NULL;
  StatementInit(pStatement);

  LPWSTR p = SkipSpace(pszLine);
  LPWSTR pSeparator = FindChar(p, '=');
  if (!pSeparator) {
    pSeparator = FindChar(p, '?');
    if (pSeparator) pStatement->fCondition = TRUE;
  }
  if (pSeparator) {
    *pSeparator = 0;
    Operand* pDest = (Operand*)LocalAlloc(LPTR, sizeof(Operand));
    if (!pDest) goto fail;
    OperandInit(pDest);
    OperandParse(pDest, p);
    pStatement->pDest = pDest;
    p = SkipSpace(pSeparator + 1);
  }
  {
    LPWSTR pszKeyword = p;
    p = CutAtSemicolon(p);
    if (!p) goto fail;
    pStatement->uMsg = KeywordToCode(pszKeyword);

    LPWSTR pszArg1 = SkipSpace(p);
    p = CutAtSemicolon(pszArg1);
    if (!p) goto fail;
    LPWSTR pszArg2 = SkipSpace(p);
    p = CutAtSemicolon(pszArg2);
    if (!p) goto fail;
    LPWSTR pszArg3 = SkipSpace(p);
    LPWSTR pszPhase = CutAtSemicolon(pszArg3);
    if (!pszPhase) TrimLineEnd(pszArg3);

    if (!ParseArgument(pszArg1, &pStatement->pArg1)) goto fail;
    if (!ParseArgument(pszArg2, &pStatement->pArg2)) goto fail;
    if (!ParseArgument(pszArg3, &pStatement->pArg3)) goto fail;
    if (pszPhase) {
      pszPhase = TrimLineEnd(SkipSpace(pszPhase));
      pStatement->nPhase = IsInWord(pszPhase) ? PHASE_CAPTURE : PHASE_RESTORE;
    }
  }
  return pStatement;

fail:
  StatementFreeList(pStatement);
  return NULL;
}

BOOL OperandCopy(Operand* pDest, const Operand* pSource) {
  pDest->nKind = pSource->nKind;
  pDest->nValue = pSource->nValue;
  pDest->fNot = pSource->fNot;
  pDest->nSlot = pSource->nSlot;
  pDest->pData = NULL;
  if (!pSource->pData) return TRUE;
  if (pSource->nKind == OPERAND_STRING) {
    pDest->pData = StringDuplicate((LPCWSTR)pSource->pData, -1);
  } else if (pSource->nKind == OPERAND_NODEREF) {
    const NodePath* pPath = (const NodePath*)pSource->pData;
    NodePath* pCopy = (NodePath*)LocalAlloc(LPTR, sizeof(NodePath));
    if (pCopy) {
      int n = pPath->nSteps;
      if (n < 0) n = 0;
      if (n > NODEPATH_MAX_STEPS) n = NODEPATH_MAX_STEPS;
      pCopy->nSteps = n;
      for (int i = 0; i < n; i++) pCopy->aSteps[i] = pPath->aSteps[i];
    }
    pDest->pData = pCopy;
  }
  return pDest->pData != NULL;
}

void OperandRelease(Operand* pOperand) {
  if (!pOperand) return;
  if (pOperand->pData && (pOperand->nKind == OPERAND_STRING || pOperand->nKind == OPERAND_NODEREF)) {
    LocalFree(pOperand->pData);
  }
  pOperand->pData = NULL;
}

static void OperandFree(Operand* pOperand) {
  if (!pOperand) return;
  OperandRelease(pOperand);
  LocalFree(pOperand);
}

// A new Operand copied from pSource, or NULL for NULL; *pfFailed is set when memory runs out.
static Operand* OperandDuplicate(const Operand* pSource, BOOL* pfFailed) {
  if (!pSource) return NULL;
  Operand* pCopy = (Operand*)LocalAlloc(LPTR, sizeof(Operand));
  if (!pCopy || !OperandCopy(pCopy, pSource)) {
    *pfFailed = TRUE;
    OperandFree(pCopy);
    return NULL;
  }
  return pCopy;
}

Statement* StatementCopyList(const Statement* pFirst) {
  Statement* pHead = NULL;
  Statement* pLast = NULL;
  for (const Statement* pSource = pFirst; pSource; pSource = pSource->pNext) {
    Statement* pCopy = (Statement*)LocalAlloc(LPTR, sizeof(Statement));
    if (!pCopy) {
      StatementFreeList(pHead);
      return NULL;
    }
    pCopy->nPhase = pSource->nPhase;
    pCopy->lResult = pSource->lResult;
    pCopy->uMsg = pSource->uMsg;
    pCopy->fCondition = pSource->fCondition;
    pCopy->pPrev = pLast;
    if (pLast) pLast->pNext = pCopy; else pHead = pCopy;
    pLast = pCopy;
    BOOL fFailed = FALSE;
    pCopy->pDest = OperandDuplicate(pSource->pDest, &fFailed);
    pCopy->pArg1 = OperandDuplicate(pSource->pArg1, &fFailed);
    pCopy->pArg2 = OperandDuplicate(pSource->pArg2, &fFailed);
    pCopy->pArg3 = OperandDuplicate(pSource->pArg3, &fFailed);
    if (fFailed) {
      StatementFreeList(pHead);
      return NULL;
    }
  }
  return pHead;
}

void StatementFreeList(Statement* pFirst) {
  // Iterative, so that a long script cannot exhaust the stack.
  while (pFirst) {
    Statement* pNext = pFirst->pNext;
    OperandFree(pFirst->pDest);
    OperandFree(pFirst->pArg1);
    OperandFree(pFirst->pArg2);
    OperandFree(pFirst->pArg3);
    StatementTextRelease(pFirst);
    LocalFree(pFirst);
    pFirst = pNext;
  }
}
