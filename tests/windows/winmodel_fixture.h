// Helpers of the window-model tests: a device fixture booted with the fixture programs, and a
// small notation for Node trees (to build descriptions and live trees, and to print them).
//
// Notation: node := {flags}* name {flags}* [ "(" node ("," node)* ")" ]; flags between braces:
//   o  fRequired = 0          f  fForeground          a  fAnyName        c  fMatchChildren = 0
//   nK fCompareOrdinal, nOrdinal = K                  iK fCompareCtrlId, nCtrlId = K
//   hK hwnd = K               pK dwProcessId = K
// Without n, nOrdinal is the node's position among its siblings. With fAutoHwnd, every node
// without h gets hwnd = its position in pre-order, counted from 1.
#ifndef TESTS_WINDOWS_WINMODEL_FIXTURE_H
#define TESTS_WINDOWS_WINMODEL_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "device_fixture.h"
#include "fixtures.h"
#include "hook.h"
#include "winmodel.h"

class FixtureDeviceTest : public DeviceTest {
 protected:
  const DeviceProgram* Programs(int* pcPrograms) override { return FixturePrograms(pcPrograms); }
  void SetUp() override {
    DeviceTest::SetUp();
    g_fScriptError = 0;
    g_pfnFixtureRecord = SeqRecord;
  }
  void TearDown() override {
    UnhookAllWindows();
    DisarmNotifyCapture();
    g_pfnFixtureRecord = nullptr;
    g_hAgentWnd = nullptr;
    DeviceTest::TearDown();
  }
};

namespace treenote {

inline std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }
inline std::string Narrow(LPCWSTR psz) {
  std::string s;
  for (; psz && *psz; ++psz) s += (char)*psz;
  return s;
}

inline long ReadNumber(const char*& p) {
  long n = 0;
  bool fNeg = *p == '-';
  if (fNeg) ++p;
  while (*p >= '0' && *p <= '9') n = n * 10 + (*p++ - '0');
  return fNeg ? -n : n;
}

inline void ParseFlags(const char*& p, Node* pNode, bool* pfHwnd) {
  while (*p == '{') {
    ++p;
    while (*p && *p != '}') {
      char c = *p++;
      switch (c) {
        case 'o': pNode->fRequired = FALSE; break;
        case 'f': pNode->fForeground = TRUE; break;
        case 'a': pNode->fAnyName = TRUE; break;
        case 'c': pNode->fMatchChildren = FALSE; break;
        case 'n': pNode->fCompareOrdinal = TRUE; pNode->nOrdinal = ReadNumber(p); break;
        case 'i': pNode->fCompareCtrlId = TRUE; pNode->nCtrlId = (DWORD)ReadNumber(p); break;
        case 'h': pNode->hwnd = (HWND)(LONG_PTR)ReadNumber(p); *pfHwnd = true; break;
        case 'p': pNode->dwProcessId = (DWORD)ReadNumber(p); break;
      }
    }
    if (*p == '}') ++p;
  }
}

inline Node* ParseNode(const char*& p, Node* pParent, int* pnCounter, bool fAutoHwnd) {
  Node* pNode = NodeCreate();
  pNode->pParent = pParent;
  bool fHwnd = false;
  ParseFlags(p, pNode, &fHwnd);
  std::string name;
  while (*p && *p != '(' && *p != ')' && *p != ',' && *p != '{') name += *p++;
  pNode->pszName = StringDuplicate(Widen(name).c_str(), -1);
  ParseFlags(p, pNode, &fHwnd);
  ++*pnCounter;
  if (fAutoHwnd && !fHwnd) pNode->hwnd = (HWND)(LONG_PTR)*pnCounter;
  if (*p == '(') {
    ++p;
    Node* pLast = nullptr;
    LONG nPos = 0;
    while (*p && *p != ')') {
      Node* pChild = ParseNode(p, pNode, pnCounter, fAutoHwnd);
      if (!pChild->fCompareOrdinal) pChild->nOrdinal = nPos;
      ++nPos;
      if (pLast) pLast->pNext = pChild; else pNode->pChild = pChild;
      pLast = pChild;
      if (*p == ',') ++p;
    }
    if (*p == ')') ++p;
  }
  return pNode;
}

// A tree from the notation; owned by the caller (NodeFree).
inline Node* ParseTree(const char* pszSpec, bool fAutoHwnd = false) {
  int nCounter = 0;
  return ParseNode(pszSpec, nullptr, &nCounter, fAutoHwnd);
}

// "Name:hwnd+" per node (+ when fMatched), children in parentheses.
inline std::string Bindings(const Node* pNode) {
  std::string s = Narrow(pNode->pszName) + ":" + std::to_string((long long)(LONG_PTR)pNode->hwnd) +
                  (pNode->fMatched ? "+" : "");
  if (pNode->pChild) {
    s += "(";
    for (const Node* c = pNode->pChild; c; c = c->pNext) s += Bindings(c) + (c->pNext ? "," : "");
    s += ")";
  }
  return s;
}

// "Name:ordinal#ctrlid" per node (#id only when nonzero), children in brackets.
inline std::string Shape(const Node* pNode) {
  std::string s = Narrow(pNode->pszName) + ":" + std::to_string(pNode->nOrdinal);
  if (pNode->nCtrlId) s += "#" + std::to_string(pNode->nCtrlId);
  if (pNode->pChild) {
    s += "[";
    for (const Node* c = pNode->pChild; c; c = c->pNext) s += Shape(c) + (c->pNext ? "," : "");
    s += "]";
  }
  return s;
}

}  // namespace treenote

#endif
