// Tests of the parsing half of the script language: statements, operands, node paths, keywords,
// copies of scripts and the string helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "script.h"

namespace {

// Widens each byte of the narrow text to one UTF-16 unit without decoding it. The cast through
// unsigned char keeps bytes from 0x80 up from being sign-extended.
std::u16string W(const char* psz) {
  std::u16string s;
  for (; *psz; psz++) s += (char16_t)(unsigned char)*psz;
  return s;
}

// Narrows each unit back by keeping only its low byte, so expectations can be written as narrow
// strings. A NULL pointer gives an empty string.
std::string A(const WCHAR* psz) {
  std::string s;
  for (; psz && *psz; psz++) s += (char)*psz;
  return s;
}

// An operand in the form of the database tool's dump: null, imm:n, var:i, str:"t", addr:i,
// ref:X[slot](steps).
std::string Describe(const Operand* p) {
  // A missing operand prints as "null", which is how the null and nil fields of a line appear in
  // the expected strings.
  if (!p) return "null";
  // A leading "!" marks an operand written with a "!" prefix, as in "!%N(2)" or "!0".
  std::string s = p->fNot ? "!" : "";
  switch (p->nKind) {
    case OPERAND_IMMEDIATE: return s + "imm:" + std::to_string(p->nValue);
    case OPERAND_VARIABLE: return s + "var:" + std::to_string(p->nValue);
    case OPERAND_STRING: return s + "str:\"" + A((const WCHAR*)p->pData) + "\"";
    case OPERAND_VARADDR: return s + "addr:" + std::to_string(p->nValue);
    case OPERAND_NODEREF: {
      s += "ref:";
      // The low three bits of nValue index the eight selector letters, so "%t" prints as ref:T.
      s += "PTNMIDBS"[p->nValue & 7];
      // Only the S selector carries a slot number, printed right after the letter, so a bare "%S"
      // prints as S0.
      if (p->nValue == SELECTOR_S) s += std::to_string(p->nSlot);
      // Parentheses are printed whenever a path is attached, even one with no steps, so "ref:P()"
      // (empty path) differs from "ref:P" (no path).
      if (const NodePath* pPath = (const NodePath*)p->pData) {
        s += "(";
        for (int i = 0; i < pPath->nSteps; i++) s += (i ? "," : "") + std::to_string(pPath->aSteps[i]);
        s += ")";
      }
      return s;
    }
  }
  // A kind not handled above prints with its number, so it shows up in the mismatch message
  // instead of going unnoticed.
  return s + "kind?" + std::to_string(p->nKind);
}

std::string Describe(const Statement* p) {
  char szMsg[16];
  // %X prints the code in upper-case hex with no leading zeros, giving msg=0x80CA or msg=0xD in
  // the expected strings.
  snprintf(szMsg, sizeof(szMsg), "%X", p->uMsg);
  // cond is 1 when the destination was written with "?", and 0 with "=" or with no destination.
  return "phase=" + std::to_string(p->nPhase) + " msg=0x" + szMsg + " cond=" +
         std::to_string(p->fCondition) + " dest=" + Describe(p->pDest) + " a1=" + Describe(p->pArg1) +
         " a2=" + Describe(p->pArg2) + " a3=" + Describe(p->pArg3);
}

// Parses a line (copied, since the parser cuts it up) and describes it; "reject" for NULL.
std::string ParseLine(const char* pszLine) {
  std::u16string s = W(pszLine);
  // &s[0] hands the parser a writable buffer. s outlives every use of the statement, because
  // Describe runs before this function returns.
  Statement* p = StatementParse(&s[0]);
  if (!p) return "reject";
  std::string d = Describe(p);
  // The statement is freed before returning, so only its text description leaves this helper.
  StatementFreeList(p);
  return d;
}

std::string ParseOperand(const char* pszText) {
  std::u16string s = W(pszText);
  Operand op;
  OperandInit(&op);
  // The returned kind must equal the kind stored in the operand, which the check below confirms
  // for every case.
  int nKind = OperandParse(&op, &s[0]);
  std::string d = Describe(&op);
  EXPECT_EQ(nKind, op.nKind);
  // Runs only after Describe has read the operand's data. The Operand itself lives on the stack.
  OperandRelease(&op);
  return d;
}

struct LineCase {
  const char* pszLine;
  const char* pszExpected;
};

TEST(StatementParse, SpellingsOfTheSameStatement) {
  // Every spelling must reduce to the same statement. Keywords and null/nil match in any case, and
  // blanks and CR LF around fields are dropped. A trailing ";" or a fifth field other than IN
  // leaves phase 1, and "500abc" reads as 500. The numeric forms 32970 and WM_USER+31946 both
  // equal 0x80CA.
  static const LineCase cases[] = {
      {"WM_PAUSE; null; 500; null", "phase=1 msg=0x80CA cond=0 dest=null a1=null a2=imm:500 a3=null"},
      {"wm_pause;null;500;null", "phase=1 msg=0x80CA cond=0 dest=null a1=null a2=imm:500 a3=null"},
      {"  WM_PAUSE ;NULL; 500 ;Nil\r\n", "phase=1 msg=0x80CA cond=0 dest=null a1=null a2=imm:500 a3=null"},
      {"\tWm_Pause; nil ;+500;null;", "phase=1 msg=0x80CA cond=0 dest=null a1=null a2=imm:500 a3=null"},
      {"32970; null; 500; null; restore", "phase=1 msg=0x80CA cond=0 dest=null a1=null a2=imm:500 a3=null"},
      {"WM_USER+31946; null; 500abc; null", "phase=1 msg=0x80CA cond=0 dest=null a1=null a2=imm:500 a3=null"},
  };
  for (const LineCase& c : cases) EXPECT_EQ(ParseLine(c.pszLine), c.pszExpected) << c.pszLine;
}

TEST(StatementParse, Phase) {
  // Phase 0 appears only when the fifth field is exactly IN once blanks and line ends are trimmed.
  // Extra text, a sixth field, or IN in the fourth field leaves phase 1.
  static const LineCase cases[] = {
      {"wm_pause;null;500;null; in", "0"},     {"WM_PAUSE; null; 500; null; IN\r\n", "0"},
      {"WM_PAUSE; null; 500; null;IN \t", "0"}, {"WM_PAUSE; null; 500; null; IN x", "1"},
      {"WM_PAUSE; null; 500; null; IN;", "1"}, {"WM_PAUSE; null; 500; null;", "1"},
      {"WM_PAUSE; null; 500; null", "1"},      {"WM_PAUSE; null; 500; IN", "1"},
  };
  for (const LineCase& c : cases) {
    std::string d = ParseLine(c.pszLine);
    // The first seven characters are "phase=" plus one digit, so only the phase is compared.
    EXPECT_EQ(d.substr(0, 7), std::string("phase=") + c.pszExpected) << c.pszLine;
  }
}

TEST(StatementParse, DestinationsConditionsAndOperands) {
  // Text before the first "=" or "?" is the destination, and "?" sets the condition flag. In "%2 =
  // %1 ? WM_PAUSE" everything after the "=" forms the keyword, which matches no name and gives
  // code 0. An empty field reads as imm:0. Fields split at every ";", even inside quotes, so the
  // string keeps only "two words".
  static const LineCase cases[] = {
      {"%S0 = WM_GETTEXT; %P(1,3); null; null; IN",
       "phase=0 msg=0xD cond=0 dest=ref:S0 a1=ref:P(1,3) a2=null a3=null"},
      {"%1 ? WM_GOTOACTION; null; 3; null", "phase=1 msg=0x80DF cond=1 dest=var:0 a1=null a2=imm:3 a3=null"},
      {"%1 = WM_SETTEXT; %P; null; \"a=b\"", "phase=1 msg=0xC cond=0 dest=var:0 a1=ref:P a2=null a3=str:\"a=b\""},
      {"%2 = %1 ? WM_PAUSE; 1; 2; 3", "phase=1 msg=0x0 cond=0 dest=var:1 a1=imm:1 a2=imm:2 a3=imm:3"},
      {"WM_PAUSE; ; 500; null", "phase=1 msg=0x80CA cond=0 dest=null a1=imm:0 a2=imm:500 a3=null"},
      {"WM_SETTEXT; %P; null; \"two words; and more\"",
       "phase=1 msg=0xC cond=0 dest=null a1=ref:P a2=null a3=str:\"two words\""},
      {"&%3 = WM_COMMAND; !%N(2); -7; \"\"", "phase=1 msg=0x111 cond=0 dest=addr:2 a1=!ref:N(2) a2=imm:-7 a3=str:\"\""},
  };
  for (const LineCase& c : cases) EXPECT_EQ(ParseLine(c.pszLine), c.pszExpected) << c.pszLine;
}

TEST(StatementParse, RejectsLinesThatAreNotStatements) {
  // A statement needs at least four ";"-separated fields after any destination. Without a
  // destination, an "=" inside quotes is taken as the destination mark, which leaves too little
  // text after it.
  static const char* const lines[] = {
      "WM_PAUSE; null; 500",               // two ";"
      "WM_PAUSE",                          // none
      "",                                  // empty
      "   \r\n",                           // blank
      "WM_SETTEXT; %P; null; \"a=b\"",     // split at the "=" inside the quotes
      "%1 = WM_PAUSE; null",               // too few after the destination
  };
  for (const char* psz : lines) EXPECT_EQ(ParseLine(psz), "reject") << psz;
  // A NULL line also yields NULL rather than a statement.
  EXPECT_EQ(StatementParse(NULL), nullptr);
}

struct OperandCase {
  const char* pszText;
  const char* pszExpected;
};

TEST(OperandParse, EveryForm) {
  // Immediates read an optional sign and decimal digits and stop at any other character. So
  // "0x10", "abc" and "" are 0, and "4294967295" wraps to -1. Variable and address numbers are
  // one-based and clamped to 0..9: "%1" is var:0, "%11" is var:9, "%-3" is var:0 and "&99" is
  // addr:9. A string ends at its closing quote or at the end of the text. A node ref reads one
  // slot digit, and any leftover text attaches an empty path, as "%P abc" and "%S12" show.
  static const OperandCase cases[] = {
      {"500", "imm:500"},        {" -12abc \t", "imm:-12"},   {"abc", "imm:0"},
      {"0x10", "imm:0"},         {"", "imm:0"},               {"+7", "imm:7"},
      {"4294967295", "imm:-1"},  {"%1", "var:0"},             {"%0", "var:0"},
      {"%X", "var:0"},           {"%10", "var:9"},            {"%11", "var:9"},
      {"%-3", "var:0"},          {"&4", "addr:3"},            {"&%4", "addr:3"},
      {"&0", "addr:0"},          {"&99", "addr:9"},           {"\"hello world\"", "str:\"hello world\""},
      {"\"open", "str:\"open\""}, {"\"\"", "str:\"\""},        {"  \"a\"b  ", "str:\"a\""},
      {"%S3(1,2)", "ref:S3(1,2)"}, {"%s(4)", "ref:S0(4)"},     {"%S", "ref:S0"},
      {"%P abc", "ref:P()"},     {"!%P(1)", "!ref:P(1)"},      {"%t", "ref:T"},
      {"%N(-1)", "ref:N(-1)"},   {"%P (2, 1)", "ref:P(2,1)"},  {"%m()", "ref:M(0)"},
      {"%I", "ref:I"},           {"%d", "ref:D"},              {"%B(1)", "ref:B(1)"},
      {"%S12", "ref:S1()"},      {"!0", "!imm:0"},             {"!\"x\"", "!str:\"x\""},
  };
  for (const OperandCase& c : cases) EXPECT_EQ(ParseOperand(c.pszText), c.pszExpected) << c.pszText;
}

TEST(OperandParse, NullTextIsImmediateZero) {
  // OperandInit leaves nValue at -1, so the later 0 proves that OperandParse set it.
  Operand op;
  OperandInit(&op);
  EXPECT_EQ(op.nValue, -1);
  EXPECT_EQ(OperandParse(&op, NULL), OPERAND_IMMEDIATE);
  EXPECT_EQ(op.nValue, 0);
}

struct PathCase {
  const char* pszText;
  std::vector<LONG> steps;
};

TEST(NodePathParse, Steps) {
  // At most ten steps are kept, and "()" yields a single step of 0. A missing ")" still keeps the
  // steps read. Text that does not start with "(" after blanks gives no steps.
  static const PathCase cases[] = {
      {"(2, 1)", {2, 1}},
      {"( 2 ,1 ) ", {2, 1}},
      {"()", {0}},
      {"(-1)", {-1}},
      {"(3", {3}},
      {"(1,2,3,4,5,6,7,8,9,10,11,12)", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"abc", {}},
      {"", {}},
      {"  (7)", {7}},
  };
  for (const PathCase& c : cases) {
    NodePath path;
    // nSteps starts non-zero so each case proves the parser resets it, even when nothing is read.
    path.nSteps = 99;
    std::u16string s = W(c.pszText);
    // The parser returns the path it was handed, and the step comparison below reads that same
    // object.
    ASSERT_EQ(NodePathParse(&path, s.c_str()), &path);
    EXPECT_EQ(std::vector<LONG>(path.aSteps, path.aSteps + path.nSteps), c.steps) << c.pszText;
  }
  NodePath path;
  // A NULL text still leaves an empty path.
  NodePathParse(&path, NULL);
  EXPECT_EQ(path.nSteps, 0);
}

struct KeywordCase {
  const char* pszKeyword;
  UINT uCode;
};

TEST(KeywordToCode, NamesNumbersAndOffsets) {
  // The character between a name and its offset does not act as a sign: "WM_USER - 5" still adds
  // 5, while "WM_USER+-5" subtracts 5, giving 0x3FB. Offsets are decimal only, so "+0x80" adds 0.
  // An unknown name counts as 0 but keeps its offset, so "unknown+3" is 3. Names must match whole:
  // "WM_GETTEXTX" is 0, and "WM_COMMANDWAIT" is not taken for WM_COMMAND.
  static const KeywordCase cases[] = {
      {"WM_USER+5", 0x405},      {"WM_USER - 5", 0x405},    {"wm_user+5", 0x405},
      {"1029", 0x405},           {"  WM_USER +  5 ", 0x405}, {"WM_USER+-5", 0x3FB},
      {"WM_USER+0x80", 0x400},   {"unknown", 0},            {"unknown+3", 3},
      {"32968", WM_EXECUTE},     {"WM_COMMAND", 0x111},     {"WM_COMMANDWAIT", 0x80DC},
      {"wm_gettext", 0xD},       {"WM_GETTEXTX", 0},        {"TVM_SETFOCUSEDITEM", 0x80D3},
      {"WM_WAIT_NOTIFY_MESSAGE", 0x83F3}, {"WM_LBUTTONDOWNBOXSELECT", 0x80DE},
      {"EM_GETSEL", 0xB0},       {"WM_SAVE_ACTIVEDESKTOP", 0x80E0}, {"", 0},
  };
  for (const KeywordCase& c : cases) {
    std::u16string s = W(c.pszKeyword);
    EXPECT_EQ(KeywordToCode(&s[0]), c.uCode) << c.pszKeyword;
  }
  EXPECT_EQ(KeywordToCode(NULL), 0u);
}

TEST(KeywordToCode, WholeTableInAnyCase) {
  // The count pins the table size, so adding or removing a keyword requires updating this check.
  ASSERT_EQ(g_nKeywords, 56);
  for (int i = 0; i < g_nKeywords; i++) {
    // Each name is copied into a writable string because the loop below lower-cases it in place.
    std::u16string s = g_aKeywords[i].pszKeyword;
    for (char16_t& c : s) {
      if (c >= 'A' && c <= 'Z') c = (char16_t)(c - 'A' + 'a');
    }
    // No earlier keyword may shadow a later one, in any case.
    EXPECT_EQ(KeywordToCode(&s[0]), g_aKeywords[i].uCode) << A(g_aKeywords[i].pszKeyword);
  }
}

TEST(StatementCopyList, DeepCopyInOrder) {
  const char* lines[] = {"%1 = WM_GETTEXT; %P(1,2); null; \"abc\"", "WM_PAUSE; null; 500; null; IN",
                         "%S2 ? WM_SETTEXT; %N; 1; \"x\""};
  // The three parsed statements are chained by hand through pPrev and pNext to form the list to
  // copy.
  Statement* pHead = NULL;
  Statement* pLast = NULL;
  for (const char* psz : lines) {
    std::u16string s = W(psz);
    Statement* p = StatementParse(&s[0]);
    ASSERT_NE(p, nullptr);
    p->pPrev = pLast;
    if (pLast) pLast->pNext = p; else pHead = p;
    pLast = p;
  }
  // A non-zero result on the head shows that lResult is carried into the copy.
  pHead->lResult = 77;
  Statement* pCopy = StatementCopyList(pHead);
  const Statement* q = pCopy;
  const Statement* qPrev = NULL;
  // Walks source and copy side by side. Each copy node must be a distinct node with the same
  // description and result, and its pPrev must point to the previous copy node.
  for (const Statement* p = pHead; p; p = p->pNext, qPrev = q, q = q->pNext) {
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    EXPECT_EQ(Describe(q), Describe(p));
    EXPECT_EQ(q->lResult, p->lResult);
    EXPECT_EQ(q->pPrev, qPrev);
    const Operand* aSource[] = {p->pDest, p->pArg1, p->pArg2, p->pArg3};
    const Operand* aCopy[] = {q->pDest, q->pArg1, q->pArg2, q->pArg3};
    // Every present operand, and any data it holds, must be a new allocation, so freeing the
    // source leaves the copy intact.
    for (int i = 0; i < 4; i++) {
      if (!aSource[i]) continue;
      EXPECT_NE(aCopy[i], aSource[i]);
      if (aSource[i]->pData) {
        EXPECT_NE(aCopy[i]->pData, aSource[i]->pData);
      }
    }
  }
  // The copy must end where the source ends.
  EXPECT_EQ(q, nullptr);
  StatementFreeList(pHead);
  // The copy lives on alone.
  EXPECT_EQ(Describe(pCopy), "phase=1 msg=0xD cond=0 dest=var:0 a1=ref:P(1,2) a2=null a3=str:\"abc\"");
  StatementFreeList(pCopy);
  // Copying NULL gives NULL, and freeing NULL is accepted.
  EXPECT_EQ(StatementCopyList(NULL), nullptr);
  StatementFreeList(NULL);
}

TEST(StringHelpers, SkipTrimFind) {
  // SkipSpace passes over space, tab, CR, LF, vertical tab and form feed.
  std::u16string s = W(" \t\r\n\v\fx y");
  EXPECT_EQ(A(SkipSpace(s.c_str())), "x y");
  // SkipChars skips only leading characters from the given set and keeps trailing ones.
  EXPECT_EQ(A(SkipChars(TEXT("  \r\n\tabc "), TEXT(" \t\r\n"))), "abc ");
  std::u16string t = W("abc \t \t");
  // TrimBlanks cuts trailing blanks in place and returns the same text; an all-blank text becomes
  // empty.
  EXPECT_EQ(A(TrimBlanks(&t[0])), "abc");
  std::u16string u = W("abc\r\n\r\n");
  // TrimLineEnd cuts every trailing CR and LF, not just one pair.
  EXPECT_EQ(A(TrimLineEnd(&u[0])), "abc");
  std::u16string v = W(" \t ");
  EXPECT_EQ(A(TrimBlanks(&v[0])), "");
  // u now holds "abc", and TrimRight cuts trailing characters found in the set, leaving "a".
  EXPECT_EQ(A(TrimRight(&u[0], TEXT("bc"))), "a");
  // FindBlank returns a pointer to the first blank, here the tab, or NULL when there is none.
  EXPECT_EQ(A(FindBlank(TEXT("ab\tc d"))), "\tc d");
  EXPECT_EQ(FindBlank(TEXT("abc")), nullptr);
  // Each helper maps a NULL text to NULL.
  EXPECT_EQ(SkipSpace(NULL), nullptr);
  EXPECT_EQ(SkipChars(NULL, TEXT(" ")), nullptr);
  EXPECT_EQ(TrimBlanks(NULL), nullptr);
  EXPECT_EQ(FindBlank(NULL), nullptr);
}

// The one text-cutting pair of the code base: every fixed buffer of the agent is filled through
// it, so a cut must stop at the buffer's last cell and never write past it.
TEST(StringHelpers, CopyAndAppendCutToTheBuffer) {
  // cchDest counts cells including the terminator. Copying "abcdef" into 5 gives "abcd". Appending
  // it to "xy" with 5 gives "xyab", because the existing text uses part of the same 5. A start
  // text that already fills the size, like "xyzw" in 5, stays unchanged. A NULL source empties a
  // copy and leaves an append alone.
  struct {
    const char* pszStart;   // what the buffer holds before (Append only)
    const char* pszSource;  // NULL: no source
    int cchDest;            // the size handed in
    const char* pszCopy;    // CopyTextCut's result
    const char* pszAppend;  // AppendTextCut's result
  } cases[] = {
      {"", "abc", 8, "abc", "abc"},       {"xy", "abc", 8, "abc", "xyabc"},
      {"xy", "abcdef", 5, "abcd", "xyab"}, {"xyzw", "abc", 5, "abc", "xyzw"},
      {"xy", "abc", 1, "", "xy"},         {"xy", NULL, 8, "", "xy"},
      {"", "", 8, "", ""},                {"xy", "abcdefgh", 8, "abcdefg", "xyabcde"},
  };
  // The guard fills the whole buffer first, so any write past the allowed cells shows up as a
  // changed cell.
  const WCHAR kGuard = 0x7E7E;
  for (const auto& c : cases) {
    // Each case runs twice on a freshly filled buffer: once as a copy, once as an append.
    for (int nAppend = 0; nAppend < 2; nAppend++) {
      WCHAR sz[16];
      for (WCHAR& ch : sz) ch = kGuard;
      std::u16string start = W(c.pszStart), source = c.pszSource ? W(c.pszSource) : u"";
      // The start text is copied with its terminator, and the cells after it keep the guard.
      for (size_t i = 0; i <= start.size(); i++) sz[i] = start.c_str()[i];
      LPCWSTR pszSource = c.pszSource ? source.c_str() : NULL;
      if (nAppend) {
        EXPECT_EQ(AppendTextCut(sz, c.cchDest, pszSource), sz);
      } else {
        CopyTextCut(sz, c.cchDest, pszSource);
      }
      EXPECT_EQ(A(sz), nAppend ? c.pszAppend : c.pszCopy) << c.pszSource << " " << nAppend;
      // Nothing is written past the buffer handed in (nor past a start text longer than it).
      int cchUsed = std::max(c.cchDest, (int)start.size() + 1);
      for (int i = cchUsed; i < 16; i++) EXPECT_EQ(sz[i], kGuard) << c.pszSource << " at " << i;
    }
  }
  // No buffer, or no room at all: nothing is written.
  WCHAR sz[2] = {kGuard, kGuard};
  // A size of 0 and a NULL buffer both write nothing. AppendTextCut returns the buffer it was
  // given, or NULL when there is none.
  CopyTextCut(sz, 0, TEXT("abc"));
  CopyTextCut(NULL, 8, TEXT("abc"));
  EXPECT_EQ(AppendTextCut(NULL, 8, TEXT("abc")), nullptr);
  EXPECT_EQ(sz[0], kGuard);
}

TEST(StringHelpers, DecimalToLong) {
  // DecimalToLong takes an optional sign and decimal digits and sets pEnd just past the last
  // character used. A lone "-" uses nothing and gives 0. Values wrap in 32 bits, so "4294967295"
  // gives -1.
  struct {
    const char* psz;
    LONG lValue;
    size_t cchUsed;
  } cases[] = {{"123abc", 123, 3}, {"-45", -45, 3}, {"+6 7", 6, 2}, {"abc", 0, 0}, {"-", 0, 0},
               {"2147483647", 2147483647, 10}, {"4294967295", -1, 10}, {"-2147483648", (LONG)0x80000000u, 11}};
  for (const auto& c : cases) {
    std::u16string s = W(c.psz);
    LPCWSTR pEnd = NULL;
    EXPECT_EQ(DecimalToLong(s.c_str(), &pEnd), c.lValue) << c.psz;
    EXPECT_EQ((size_t)(pEnd - s.c_str()), c.cchUsed) << c.psz;
  }
}

}  // namespace
