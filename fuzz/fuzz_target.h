// The entry point libFuzzer calls with each input; every fuzz target defines it once.
#ifndef OSTREL_FUZZ_TARGET_H
#define OSTREL_FUZZ_TARGET_H

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbData, size_t cbData);

#endif
