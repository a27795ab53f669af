// The canonical dump of a database tree: nodes with their matching fields, bookmark fields and
// statements, one per line.
#include "dump.h"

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
