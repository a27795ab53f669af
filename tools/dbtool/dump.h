// The canonical text form of a loaded database tree, one node per line, used by "dbtool dump".
#ifndef OSTREL_DBTOOL_DUMP_H
#define OSTREL_DBTOOL_DUMP_H

#include <string>

#include "database.h"
#include "utf8_text.h"  // TextToUtf8, Utf8ToText

// One operand: null, imm:n, var:i, str:"t", addr:i, ref:X[slot][(steps)], "!" in front for fNot.
std::string DumpOperand(const Operand* pOperand);
// The tree under pRoot in pre-order, two blanks of indentation per depth, each node followed by
// its statements one step deeper. fExtended adds the bookmark fields of every node.
std::string DumpTree(const Node* pRoot, bool fExtended);

#endif
