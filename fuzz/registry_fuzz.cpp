// Fuzz target for the registry file reader, through the device's own boot and shutdown: any bytes
// as the device folder's registry.txt either boot the device or make the boot fail with an error
// naming the file and line; a registry that boots is saved by the shutdown and must boot again and
// be saved to the same text.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "device.h"
#include "fuzz_target.h"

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

bool WriteAll(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool fOk = fwrite(data, 1, size, f) == size;
  return fclose(f) == 0 && fOk;
}

// Boots a device with no programs on the folder (on the virtual clock) and shuts it down again,
// which saves the registry into the folder. False when the boot failed.
bool BootAndShutdown(const std::string& folder) {
  if (!DeviceBoot(folder.c_str(), NULL, 0, 0.01)) return false;
  DeviceShutdown();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = "/tmp/ostrel-regfuzz-" + std::to_string(getpid());
  static const std::string file = folder + "/registry.txt";
  mkdir(folder.c_str(), 0700);
  if (!WriteAll(file, data, size)) return 0;
  if (!BootAndShutdown(folder)) {
    const char* pszError = DeviceLastError();
    if (strstr(pszError, "registry.txt:") == NULL) abort();  // the error names the file
    return 0;
  }
  std::string saved = ReadAll(file);
  if (!BootAndShutdown(folder)) abort();  // what the device writes, it reads back
  if (ReadAll(file) != saved) abort();    // and it stays the same
  return 0;
}
