// libFuzzer target: StatementParse on one UTF-16 script line, and a copy of what it gives.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "script.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbData, size_t cbData) {
  std::vector<WCHAR> line(cbData / 2 + 1, 0);
  memcpy(line.data(), pbData, cbData / 2 * 2);
  Statement* pStatement = StatementParse(line.data());
  Statement* pCopy = StatementCopyList(pStatement);
  if (pStatement && !pCopy) __builtin_trap();
  StatementFreeList(pStatement);
  StatementFreeList(pCopy);
  return 0;
}
