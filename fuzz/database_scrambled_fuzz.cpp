// libFuzzer target: the database loader on scrambled data, as stored in the files.
#include "database_fuzz.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbData, size_t cbData) {
  FuzzDatabase(pbData, cbData, TRUE);
  return 0;
}
