// The device fixture and small helpers shared by the emulator's tests.
#include "device_fixture.h"

#include <cstdlib>
#include <filesystem>

std::string MakeTempFolder() {
  std::string base = (std::filesystem::temp_directory_path() / "ostrel-dev-XXXXXX").string();
  if (!mkdtemp(&base[0])) return "";
  return base;
}

void RemoveFolder(const std::string& path) {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void DeviceTest::SetUp() {
  m_folder = MakeTempFolder();
  ASSERT_FALSE(m_folder.empty());
  int n = 0;
  const DeviceProgram* p = Programs(&n);
  ASSERT_TRUE(DeviceBoot(m_folder.c_str(), p, n, TimeScale())) << DeviceLastError();
  SeqReset();
  ASSERT_TRUE(SeqRegisterClass());
}

void DeviceTest::TearDown() {
  DeviceShutdown();
  RemoveFolder(m_folder);
}
