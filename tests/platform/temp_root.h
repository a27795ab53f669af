// Test fixture: a fresh host folder as the device root "\", removed after the test, with helpers
// that make and read host files behind the device's back.
#ifndef TESTS_PLATFORM_TEMP_ROOT_H
#define TESTS_PLATFORM_TEMP_ROOT_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../../platform/src/internal_handle.h"
#include "device.h"
#include "wince.h"

class TempRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ostrel-root-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    ASSERT_TRUE(DeviceMountRoot(root_.c_str()));
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Writes a host file below the root (rel uses '/'), making its folders.
  void MakeFile(const std::string& rel, const std::string& content) {
    std::filesystem::path p = std::filesystem::path(root_) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  void MakeDir(const std::string& rel) {
    std::filesystem::create_directories(std::filesystem::path(root_) / rel);
  }
  std::string ReadHost(const std::string& rel) {
    std::ifstream in(std::filesystem::path(root_) / rel, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool HostExists(const std::string& rel) {
    return std::filesystem::exists(std::filesystem::path(root_) / rel);
  }
  // Closes a file or mapping handle the way device code does.
  static bool Close(HANDLE h) { return CloseHandle(h) != FALSE; }

  std::string root_;  // the host folder that is "\"
};

#endif
