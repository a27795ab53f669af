// The world as a whole: the boot, the shipped database as the agent loads it, and every bookmark
// of the tour restored after the agent was restarted (read back from BookMark.bmx).
#include <set>

#include "agent.h"
#include "e2e.h"
#include "hook.h"
#include "world.h"

TEST_F(WorldTest, BootInstallsTheDatabaseAndTheAgentLoadsIt) {
  // Every file built from data/ is in the agent's folder, and the agent did not report a
  // missing database (it would have ended).
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(u"\\Program Files\\Ostrel\\*.amx", &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  int cFiles = 0;
  do ++cFiles;
  while (FindNextFileW(h, &fd));
  FindClose(h);
  EXPECT_GE(cFiles, 1);
  EXPECT_TRUE(AgentUserRunning());
  EXPECT_EQ(AgentUserMessages(), "");
  // A fresh device has no bookmarks: the menu offers the save and no bookmark.
  DeviceClearUiRecords();
  ASSERT_TRUE(AgentUserChoose({}));
  std::vector<DeviceMenuRecord> menus = DeviceMenus();
  ASSERT_EQ(menus.size(), 1u);
  std::set<std::string> texts;
  for (const DeviceMenuItem& item : menus[0].items) texts.insert(Narrow(item.text));
  EXPECT_EQ(texts.count("&Save BookMark"), 1u);
  EXPECT_EQ(texts.count("&More BookMarks..."), 0u);
}

TEST_F(WorldTest, EveryTourBookmarkRestoresAfterTheAgentRestarts) {
  std::vector<TourStep> steps = TourSteps();
  if (steps.empty()) GTEST_SKIP() << "no tour steps registered";
  // Save every place, closing each program afterwards.
  std::vector<std::pair<TourStep, TourFields>> saved;
  for (const TourStep& step : steps) {
    if (step.fExpectRefusal) continue;
    SCOPED_TRACE(step.pszBookmark);
    std::string error, message;
    ASSERT_TRUE(step.pfnGoToPlace(&error)) << error;
    DeviceSettle(2000);
    TourFields before = step.pfnRead();
    ASSERT_TRUE(AgentUserSave(step.pszBookmark, &message, &error)) << error;
    ASSERT_TRUE(step.pfnClose(&error)) << error;
    saved.push_back({step, before});
  }
  ASSERT_EQ(AgentUserExit(), 0);
  std::string error;
  ASSERT_TRUE(AgentUserStart(&error)) << error;
  for (const auto& entry : saved) {
    SCOPED_TRACE(entry.first.pszBookmark);
    TourResult r = TourRestoreOnly(entry.first, entry.second);
    EXPECT_TRUE(r.fOk) << r.error << "\nbefore: " << DescribeFields(r.before) << "\nafter:  " << DescribeFields(r.after);
    std::string closeError;
    EXPECT_TRUE(entry.first.pfnClose(&closeError)) << closeError;
  }
}

// The device loses its power while a restore has a program's window hooked. The agent started on
// the device booted again has hooked nothing: the windows of the new boot reuse the handles of the
// old one, so a hook entry left from before the cut would make the agent take the program's new
// window for hooked, never hook it, and at its exit give it the old window's procedure.
TEST_F(WorldTest, AgentAfterAPowerCutStartsWithNoHookedWindow) {
  std::string error;
  // The seeded registry on disk first, as a device keeps it, so that the programs start after the
  // cut as they did before.
  ASSERT_EQ(AgentUserExit(), 0);
  WorldShutdown();
  ASSERT_TRUE(WorldBootFromDisk(m_folder.c_str(), 0.01, &error)) << error;
  ASSERT_TRUE(AgentUserStart(&error)) << error;
  const TourStep* pStep = NULL;
  for (const TourStep& step : TourSteps())
    if (!step.fExpectRefusal && !step.pszSaveMessage && step.pfnGoElsewhere) {
      pStep = TourFind(step.pszBookmark);
      break;
    }
  if (!pStep) GTEST_SKIP() << "no tour step that restores";
  SCOPED_TRACE(pStep->pszBookmark);
  ASSERT_TRUE(pStep->pfnGoToPlace(&error)) << error;
  HWND hwndBefore = GetForegroundWindow();
  ASSERT_TRUE(HookWindow(hwndBefore));  // as a restore does while it runs
  // The entry is the test's own block (made on the test's thread, not the agent's): freed below.
  HookEntry* pLeft = FindHookEntry(hwndBefore);
  ASSERT_NE(pLeft, nullptr);

  DeviceCutPower();
  WorldShutdown();
  ASSERT_TRUE(WorldBootFromDisk(m_folder.c_str(), 0.01, &error)) << error;
  ASSERT_TRUE(AgentUserStart(&error)) << error;
  EXPECT_EQ(g_pHookList, nullptr) << "the new agent holds hook entries of the agent the power cut ended";
  ASSERT_TRUE(pStep->pfnGoToPlace(&error)) << error;
  HWND hwndAfter = GetForegroundWindow();
  EXPECT_FALSE(IsWindowHooked(hwndAfter)) << "the program's new window counts as hooked (same handle: "
                                          << (hwndAfter == hwndBefore) << ")";
  TourResult r = TourRun(*pStep, TOUR_ELSEWHERE);
  EXPECT_TRUE(r.fOk) << r.error << "\nbefore: " << DescribeFields(r.before) << "\nafter:  " << DescribeFields(r.after);
  if (g_pHookList != pLeft) LocalFree(pLeft);  // still listed only when the agent kept it
}
