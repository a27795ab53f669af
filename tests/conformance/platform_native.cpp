// Start-up of the emulator build: boots the emulated device on a fresh host folder beside the
// test program, and shuts it down after the last test.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "compat.h"
#include "device.h"

namespace {
const char* const kDeviceDir = "conformance_device";
const WCHAR kChildPath[] = TEXT("\\Windows\\confchild.exe");
WCHAR g_szChildArgs[] = TEXT("--child-window");  // CONF_CHILD_ARG

int ChildEntry(HINSTANCE, HINSTANCE, LPWSTR, int) { return ConfChildMain(); }
const DeviceProgram kPrograms[] = {{kChildPath, ChildEntry}};
}  // namespace

bool ConfPlatformStart() {
  std::error_code ec;
  std::filesystem::remove_all(kDeviceDir, ec);  // a fresh device: no registry, no files
  std::filesystem::create_directories(std::string(kDeviceDir) + "/Windows", ec);
  if (ec) {
    std::printf("cannot make the device folder %s: %s\n", kDeviceDir, ec.message().c_str());
    return false;
  }
  if (!DeviceBoot(kDeviceDir, kPrograms, 1, 1.0)) {
    std::printf("DeviceBoot failed: %s\n", DeviceLastError());
    return false;
  }
  return true;
}

void ConfPlatformStop() { DeviceShutdown(); }

const WCHAR* ConfScratchDir() { return TEXT("\\conftest"); }

const WCHAR* ConfChildPath() { return kChildPath; }
WCHAR* ConfChildCommandLine() { return g_szChildArgs; }
