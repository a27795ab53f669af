// A GoogleTest fixture that boots an emulated device on a fresh temporary folder with a small
// time scale, and shuts it down (removing the folder) after the test.
#ifndef TESTS_PLATFORM_DEVICE_FIXTURE_H
#define TESTS_PLATFORM_DEVICE_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "device.h"
#include "msgseq.h"

// Makes a new empty folder under the system's temporary folder; "" on failure.
std::string MakeTempFolder();
// Removes a folder and everything in it.
void RemoveFolder(const std::string& path);
// Carries out everything queued for the calling thread (sent and posted messages) without waiting.
void PumpMessages();

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The program table the device boots with (none by default).
  virtual const DeviceProgram* Programs(int* pcPrograms) {
    *pcPrograms = 0;
    return nullptr;
  }
  virtual double TimeScale() { return 0.01; }
  std::string m_folder;  // the device root on the host
};

#endif
