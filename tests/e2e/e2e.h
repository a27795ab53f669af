// The end-to-end fixture: a fresh world device (every sample program, the shipped database, the
// desktop shell) with the agent running, on a virtual clock; shut down after each test.
#ifndef TESTS_E2E_E2E_H
#define TESTS_E2E_E2E_H

#include <gtest/gtest.h>

#include <string>

#include "agent_user.h"
#include "screen_text.h"
#include "tour.h"

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs a registered tour step and expects every field back (or the refusal it expects).
  void ExpectTourRestores(const char* pszBookmark, TourLeave how);
  std::string m_folder;  // the device root on the host
};

// "name=value; ..." of the fields, for failure messages.
std::string DescribeFields(const TourFields& fields);

#endif
