// Fuzz target for the registry file reader: any bytes either load or give an error naming the
// file and line; a file that loads is saved and must load again to the same text.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "../platform/src/internal_fs.h"
#include "wince.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::string text;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  return text;
}

std::string TempPath(const char* name) {
  return std::string("/tmp/ostrel-regfuzz-") + std::to_string(getpid()) + "-" + name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string in = TempPath("in"), out = TempPath("out"), again = TempPath("again");
  FILE* f = fopen(in.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  std::string error;
  if (!RegLoadFromFile(in, &error)) {
    if (error.compare(0, in.size() + 1, in + ":") != 0) abort();  // the error names the file
    return 0;
  }
  if (!RegSaveToFile(out)) abort();
  if (!RegLoadFromFile(out, &error)) abort();  // what we write, we read back
  if (!RegSaveToFile(again)) abort();
  if (ReadAll(out) != ReadAll(again)) abort();  // and it stays the same
  RegReset();
  return 0;
}
