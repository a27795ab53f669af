// libFuzzer target: the database loader on plain (de-scrambled) UTF-16 text.
#include "database_fuzz.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbData, size_t cbData) {
  FuzzDatabase(pbData, cbData, FALSE);
  return 0;
}
