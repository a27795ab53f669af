// The canonical dump of a database tree: nodes with their matching fields, bookmark fields and
// statements, one per line.
#include "dump.h"

std::string TextToUtf8(const WCHAR* pch, size_t cch) {
  std::string s;
  for (size_t i = 0; i < cch; i++) {
    uint32_t c = pch[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < cch && pch[i + 1] >= 0xDC00 && pch[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (pch[i + 1] - 0xDC00);
      i++;
    }
    if (c < 0x80) {
      s += (char)c;
    } else if (c < 0x800) {
      s += (char)(0xC0 | (c >> 6));
      s += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      s += (char)(0xE0 | (c >> 12));
      s += (char)(0x80 | ((c >> 6) & 0x3F));
      s += (char)(0x80 | (c & 0x3F));
    } else {
      s += (char)(0xF0 | (c >> 18));
      s += (char)(0x80 | ((c >> 12) & 0x3F));
      s += (char)(0x80 | ((c >> 6) & 0x3F));
      s += (char)(0x80 | (c & 0x3F));
    }
  }
  return s;
}

std::u16string Utf8ToText(const std::string& s) {
  std::u16string w;
  for (size_t i = 0; i < s.size();) {
    unsigned char b = (unsigned char)s[i];
    int n = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    uint32_t c = n == 0 ? b : n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
    bool fOk = n >= 0 && i + n < s.size();
    for (int k = 1; fOk && k <= n; k++) {
      unsigned char t = (unsigned char)s[i + k];
      fOk = (t & 0xC0) == 0x80;
      c = (c << 6) | (t & 0x3F);
    }
    if (!fOk) {  // a malformed byte stands for itself as U+FFFD
      w += (char16_t)0xFFFD;
      i++;
      continue;
    }
    i += n + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      w += (char16_t)(0xD800 + (c >> 10));
      w += (char16_t)(0xDC00 + (c & 0x3FF));
    } else {
      w += (char16_t)c;
    }
  }
  return w;
}

static std::string Text(const WCHAR* psz) {
  if (!psz) return "";
  size_t n = 0;
  while (psz[n]) n++;
  return TextToUtf8(psz, n);
}

static std::string Quoted(const WCHAR* psz) { return "\"" + Text(psz) + "\""; }

std::string DumpOperand(const Operand* p) {
  if (!p) return "null";
  std::string s = p->fNot ? "!" : "";
  switch (p->nKind) {
    case OPERAND_IMMEDIATE:
      return s + "imm:" + std::to_string((long long)p->nValue);
    case OPERAND_VARIABLE:
      return s + "var:" + std::to_string((long long)p->nValue);
    case OPERAND_STRING:
      return s + "str:" + Quoted((const WCHAR*)p->pData);
    case OPERAND_VARADDR:
      return s + "addr:" + std::to_string((long long)p->nValue);
    case OPERAND_NODEREF: {
      static const char s_szSelectors[] = "PTNMIDBS";
      s += "ref:";
      s += p->nValue >= 0 && p->nValue < 8 ? s_szSelectors[p->nValue] : '?';
      if (p->nValue == SELECTOR_S) s += std::to_string(p->nSlot);
      if (const NodePath* pPath = (const NodePath*)p->pData) {
        s += "(";
        for (int i = 0; i < pPath->nSteps; i++) s += (i ? "," : "") + std::to_string(pPath->aSteps[i]);
        s += ")";
      }
      return s;
    }
    default:
      return s + "kind" + std::to_string(p->nKind) + ":" + std::to_string((long long)p->nValue);
  }
}

static void DumpStatement(std::string* pOut, const Statement* p, int nDepth) {
  char szMsg[16];
  snprintf(szMsg, sizeof(szMsg), "%X", p->uMsg);
  pOut->append(2 * nDepth, ' ');
  *pOut += "stmt phase=" + std::to_string(p->nPhase) + " msg=0x" + szMsg + " cond=" +
           std::to_string(p->fCondition) + " dest=" + DumpOperand(p->pDest) + " a1=" + DumpOperand(p->pArg1) +
           " a2=" + DumpOperand(p->pArg2) + " a3=" + DumpOperand(p->pArg3) + "\n";
}

static void DumpNode(std::string* pOut, const Node* p, int nDepth, bool fExtended) {
  pOut->append(2 * nDepth, ' ');
  *pOut += p->pszName ? Quoted(p->pszName) : "-";
  *pOut += " ord=" + std::to_string(p->nOrdinal) + " req=" + std::to_string(p->fRequired) +
           " fg=" + std::to_string(p->fForeground) + " tpl=" + std::to_string(p->fTemplate) +
           " kids=" + std::to_string(p->fMatchChildren) + " text=" + std::to_string(p->fHasText) +
           " any=" + std::to_string(p->fAnyName) + " cmpord=" + std::to_string(p->fCompareOrdinal) +
           " cmpid=" + std::to_string(p->fCompareCtrlId) + " id=" + std::to_string(p->nCtrlId) +
           " close=" + std::to_string(p->dwCloseFlags) + " stmts=" + std::to_string(p->nStatements);
  if (fExtended) {
    if (p->fHasValue) *pOut += " value=" + std::to_string((long long)p->lValue);
    if (p->pValues) {
      LONG n = p->pValues[0];
      *pOut += " values=" + std::to_string(n) + ":";
      for (LONG i = 1; i <= n; i++) *pOut += (i > 1 ? "," : "") + std::to_string(p->pValues[i]);
    }
    *pOut += " strings=" + std::to_string(p->nStrings) + ":";
    for (int i = 0; i < p->nStrings && i < NODE_STRING_COUNT; i++) *pOut += (i ? "," : "") + Quoted(p->pszStrings[i]);
    *pOut += " menuroot=" + std::to_string((long long)p->fMenuRoot);
    if (p->pszDisplayName) *pOut += " display=" + Quoted(p->pszDisplayName);
    if (p->pszText) *pOut += " ptext=" + Quoted(p->pszText);
  }
  *pOut += "\n";
  for (const Statement* s = p->pScript; s; s = s->pNext) DumpStatement(pOut, s, nDepth + 1);
}

std::string DumpTree(const Node* pRoot, bool fExtended) {
  std::string out;
  // Pre-order without recursion, so that deep trees print as well.
  const Node* p = pRoot;
  int nDepth = 0;
  while (p) {
    DumpNode(&out, p, nDepth, fExtended);
    if (p->pChild) {
      p = p->pChild;
      nDepth++;
      continue;
    }
    while (p != pRoot && !p->pNext) {
      p = p->pParent;
      nDepth--;
    }
    if (p == pRoot) break;
    p = p->pNext;
  }
  return out;
}
