// The end-to-end fixture: boots the world and starts the agent; runs tour steps.
#include "e2e.h"

#include "device_fixture.h"

void WorldTest::SetUp() {
  m_folder = MakeTempFolder();
  ASSERT_FALSE(m_folder.empty());
  std::string error;
  // Each step needs the one before it: the world boots inside the fresh temp folder, and the agent
  // starts only on a booted world; a failed assert ends SetUp there.
  ASSERT_TRUE(WorldBoot(m_folder.c_str(), 0.01, &error)) << error;
  ASSERT_TRUE(AgentUserStart(&error)) << error;
}

void WorldTest::TearDown() {
  // The agent is asked to exit only while it still runs, and must exit with code zero.
  if (AgentUserRunning()) {
    EXPECT_EQ(AgentUserExit(), 0);
  }
  WorldShutdown();
  RemoveFolder(m_folder);
}

std::string DescribeFields(const TourFields& fields) {
  std::string s;
  // For example, fields a=1 and b=2 give "a=1; b=2"; no fields give an empty string.
  for (const TourField& f : fields) s += (s.empty() ? "" : "; ") + f.name + "=" + f.value;
  return s;
}

void WorldTest::ExpectTourRestores(const char* pszBookmark, TourLeave how) {
  const TourStep* pStep = TourFind(pszBookmark);
  ASSERT_NE(pStep, nullptr) << pszBookmark;
  TourResult r = TourRun(*pStep, how);
  EXPECT_TRUE(r.fOk) << r.error << "\nbefore: " << DescribeFields(r.before) << "\nafter:  " << DescribeFields(r.after)
                     << "\nscreen after restore:\n" << r.screenAfter;
  // A step that expects a refusal skips these checks; any other step must have captured fields and
  // restored every one of them.
  if (!pStep->fExpectRefusal) {
    EXPECT_FALSE(r.before.empty());
    EXPECT_EQ((size_t)r.cRestored, r.before.size());
  }
}
