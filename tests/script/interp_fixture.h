// Helpers of the interpreter tests: nodes and scripts built from short texts, operands parsed
// from their written form, texts read back, and a device fixture booted with the fixture
// programs.
#ifndef TESTS_SCRIPT_INTERP_FIXTURE_H
#define TESTS_SCRIPT_INTERP_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_fixture.h"
#include "hook.h"
#include "node.h"
#include "scfix.h"
#include "script.h"
#include "winmodel.h"

inline std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }
inline std::string Narrow(LPCWSTR psz) {
  std::string s;
  for (; psz && *psz; ++psz) s += (char)*psz;
  return s;
}
inline std::string TextAt(LONG_PTR lValue) { return Narrow((LPCWSTR)lValue); }

// A new extended node named pszName, appended to pParent (when given) with the ordinal nOrdinal
// (-1: numbered after the previous child), bound to hwnd.
inline Node* AddNode(Node* pParent, const char* pszName, LONG nOrdinal = -1, HWND hwnd = NULL) {
  Node* pNode = NodeCreateExtended(Widen(pszName).c_str());
  pNode->fAnyName = FALSE;
  pNode->hwnd = hwnd;
  if (pParent) {
    NodeAppendChild(pParent, pNode, TRUE);
    pNode->pParent = pParent;
  }
  if (nOrdinal >= 0) pNode->nOrdinal = nOrdinal;
  return pNode;
}

// Parses each line and appends it to the node's script (a line that does not parse fails the
// test).
inline void SetScript(Node* pNode, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    std::u16string text = Widen(line);
    Statement* s = StatementParse(&text[0]);
    ASSERT_NE(s, nullptr) << line;
    pNode->pScript = StatementAppend(pNode->pScript, s);
    pNode->nStatements++;
  }
}

// The n-th statement (from 0) of the node's script.
inline Statement* NthStatement(Node* pNode, int n) {
  Statement* s = pNode->pScript;
  while (s && n-- > 0) s = s->pNext;
  return s;
}

// One operand parsed from its written form; released when the holder goes.
struct OperandHolder {
  Operand op;
  explicit OperandHolder(const char* pszText) {
    OperandInit(&op);
    std::u16string text = Widen(pszText);
    OperandParse(&op, &text[0]);
  }
  ~OperandHolder() { OperandRelease(&op); }
};

// A device booted with the fixture programs; the error flag, the variables and the hooks are
// reset around each test.
class ScriptDeviceTest : public DeviceTest {
 protected:
  const DeviceProgram* Programs(int* pcPrograms) override { return ScPrograms(pcPrograms); }
  void SetUp() override {
    DeviceTest::SetUp();
    g_fScriptError = 0;
    for (LONG_PTR& v : g_aVariables) v = 0;
    SeqReset();
  }
  void TearDown() override {
    g_pfnScRecord = nullptr;
    UnhookAllWindows();
    DisarmNotifyCapture();
    g_fScriptError = 0;
    for (LONG_PTR& v : g_aVariables) v = 0;
    DeviceTest::TearDown();
  }
};

#endif
