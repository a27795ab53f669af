// The calendar on the world device: its week bookmark restores from a closed program and from
// the Month tab of another week with other check buttons, also when saved on the Day tab or with
// no slot selected; the week grid follows the check buttons, fills only after a change and only
// while the Week page shows; the box-selection control answers the messages the agent sends it
// and selects rectangles by strokes of the stylus; the title button names the view and the
// bookmark; a new appointment is stored and shown again after a restart.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "agent.h"
#include "e2e.h"
#include "calendar.h"
#include "shell.h"

namespace {

// ---- Helpers ------------------------------------------------------------------------------------

struct CalendarWindows {
  HWND hwndMain = NULL, hwndToolbar = NULL, hwndWeek = NULL, hwndTabs = NULL, hwndStatus = NULL;
  HWND hwndBoxes = NULL, hwndDayList = NULL;
};

// Starts the calendar and finds its windows.
CalendarWindows StartCalendar() {
  CalendarWindows w;
  w.hwndMain = WorldStartProgram(CALENDAR_PATH, NULL, CALENDAR_CLASS);
  if (!w.hwndMain) return w;
  w.hwndToolbar = GetDlgItem(w.hwndMain, CALENDAR_IDC_TOOLBAR);
  w.hwndWeek = GetDlgItem(w.hwndMain, CALENDAR_IDC_WEEK);
  w.hwndTabs = GetDlgItem(w.hwndMain, CALENDAR_IDC_TABS);
  w.hwndStatus = GetDlgItem(w.hwndMain, CALENDAR_IDC_STATUS);
  w.hwndBoxes = GetDlgItem(GetDlgItem(w.hwndMain, CALENDAR_IDC_PAGE_WEEK), CALENDAR_IDC_BOXES);
  w.hwndDayList = GetDlgItem(GetDlgItem(w.hwndMain, CALENDAR_IDC_PAGE_DAY), CALENDAR_IDC_DAY_LIST);
  return w;
}

LRESULT Grid(HWND hwndBoxes) { return SendMessageW(hwndBoxes, BSM_GETGRID, 0, 0); }

bool WaitGrid(HWND hwndBoxes, int nColumns, int nRows) {
  return WorldWaitFor([&] { return Grid(hwndBoxes) == MAKELONG(nColumns, nRows); });
}

std::string BoxText(HWND hwndBoxes, int i) {
  WCHAR sz[BOX_TEXT_MAX] = {0};
  if (SendMessageW(hwndBoxes, BSM_GETBOXTEXT, (WPARAM)i, (LPARAM)sz) < 0) return "<none>";
  return Narrow(sz);
}

std::vector<int> Selection(HWND hwndBoxes, int nCapacity = BOX_MAX) {
  DWORD adw[BOX_MAX];
  int c = (int)SendMessageW(hwndBoxes, BSM_GETSELECTION, (WPARAM)nCapacity, (LPARAM)adw);
  return std::vector<int>(adw, adw + c);
}

bool TapBox(HWND hwndBoxes, int i) {
  RECT rc;
  return SendMessageW(hwndBoxes, BSM_GETBOXRECT, (WPARAM)i, (LPARAM)&rc) &&
         DeviceTap(hwndBoxes, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

POINT BoxCenter(HWND hwndBoxes, int i) {
  RECT rc = {0, 0, 0, 0};
  SendMessageW(hwndBoxes, BSM_GETBOXRECT, (WPARAM)i, (LPARAM)&rc);
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// A stroke on the grid: pressed on the first box, moved over the others, lifted on the last. With
// WM_LBUTTONDOWN it is the user's stroke of the stylus. The box-select press is a program's message
// (the one the agent sends for a box selection), which the stylus never gives: that stroke is
// posted as a program posts it.
bool Stroke(HWND hwndBoxes, UINT uPress, const std::vector<int>& boxes) {
  if (uPress == WM_LBUTTONDOWN) {
    std::vector<POINT> path;
    for (int i : boxes) path.push_back(BoxCenter(hwndBoxes, i));
    return DeviceDrag(hwndBoxes, path.data(), (int)path.size());
  }
  POINT pt = BoxCenter(hwndBoxes, boxes.front());
  if (!PostMessageW(hwndBoxes, uPress, MK_LBUTTON, MAKELPARAM(pt.x, pt.y))) return false;
  for (size_t k = 1; k < boxes.size(); k++) {
    pt = BoxCenter(hwndBoxes, boxes[k]);
    if (!PostMessageW(hwndBoxes, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(pt.x, pt.y))) return false;
  }
  return PostMessageW(hwndBoxes, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y)) != 0;
}

std::string ButtonText(HWND hwndToolbar, int id) {
  WCHAR sz[64] = {0};
  SendMessageW(hwndToolbar, TB_GETBUTTONTEXTW, (WPARAM)id, (LPARAM)sz);
  return Narrow(sz);
}

// The name the agent proposes for a bookmark of the program in front: its naming dialog is opened
// from the tray menu, read and answered "No".
std::string ProposedName() {
  if (!AgentUserChoose({u"&Save BookMark"})) return "<no tray icon>";
  HWND hDlg = NULL;
  if (!WorldWaitFor([&] { return (hDlg = FindWindowW(u"#32770", u"Do you want save bookmark ?")) != NULL; }))
    return "<no naming dialog>";
  std::string proposed = WindowText(GetDlgItem(hDlg, IDC_BOOKMARKNAME));
  if (!DeviceTapButton(GetDlgItem(hDlg, IDCANCEL)) || !WorldWaitFor([&] { return !IsWindow(hDlg); }) ||
      !AgentUserWaitIdle())
    return "<the naming dialog stayed>";
  return proposed;
}

// ---- Bookmarks ----------------------------------------------------------------------------------

TEST_F(WorldTest, CalendarWeekRestoresAfterClose) { ExpectTourRestores("Calendar week", TOUR_CLOSE); }

TEST_F(WorldTest, CalendarWeekRestoresFromMonthTabOfAnotherWeek) {
  ExpectTourRestores("Calendar week", TOUR_ELSEWHERE);
}

// Saved with the focus in the week picker, the grid is not in the saved chain of windows: the
// selection comes back from the value the main window's description collects, after the week.
TEST_F(WorldTest, CalendarSelectionRestoresWithTheFocusInThePicker) {
  const TourStep* pStep = TourFind("Calendar week");
  ASSERT_NE(pStep, nullptr);
  TourStep step = *pStep;
  step.pszBookmark = "Calendar picker";
  step.pfnGoToPlace = [](std::string* pError) {
    if (!TourFind("Calendar week")->pfnGoToPlace(pError)) return false;
    HWND hwndWeek = GetDlgItem(WorldFindWindow(CALENDAR_CLASS), CALENDAR_IDC_WEEK);
    // The same week chosen again: the picker takes the focus and nothing else changes.
    if (DeviceChooseComboItem(hwndWeek, (int)SendMessageW(hwndWeek, CB_GETCURSEL, 0, 0))) return true;
    *pError = "no week picker";
    return false;
  };
  TourResult r = TourRun(step, TOUR_ELSEWHERE);
  EXPECT_TRUE(r.fOk) << r.error << "\nbefore: " << DescribeFields(r.before) << "\nafter:  " << DescribeFields(r.after);
  EXPECT_EQ((size_t)r.cRestored, r.before.size());
}

// Left at the same place with two more boxes selected, both before the first saved one: the
// restore starts a new selection at the first saved box (which deselects every other box, as the
// control's "select first" does), so the extra boxes lose their selection too.
TEST_F(WorldTest, CalendarSelectionRestoreDropsBoxesBeforeTheFirst) {
  const TourStep* pStep = TourFind("Calendar week");
  ASSERT_NE(pStep, nullptr);
  TourStep step = *pStep;
  step.pszBookmark = "Calendar extra";
  step.pfnGoElsewhere = [](std::string* pError) {
    HWND hwndBoxes = GetDlgItem(GetDlgItem(WorldFindWindow(CALENDAR_CLASS), CALENDAR_IDC_PAGE_WEEK), CALENDAR_IDC_BOXES);
    if (TapBox(hwndBoxes, 0) && TapBox(hwndBoxes, 1) && Selection(hwndBoxes) == std::vector<int>{0, 1, 3, 8, 15, 19})
      return true;
    *pError = "the boxes 0 and 1 were not added to the selection";
    return false;
  };
  TourResult r = TourRun(step, TOUR_ELSEWHERE);
  EXPECT_TRUE(r.fOk) << r.error << "\nbefore: " << DescribeFields(r.before) << "\nafter:  " << DescribeFields(r.after);
  EXPECT_EQ((size_t)r.cRestored, r.before.size());
}

// Saved while the new-appointment dialog is open with a subject typed: restoring a closed
// calendar brings back the week and the slots, opens the dialog again and writes the subject back.
HWND NewDialog() { return WorldFindWindow(u"#32770", u"New appointment"); }

TEST_F(WorldTest, CalendarNewAppointmentDialogRestoresWithItsSubject) {
  const TourStep* pStep = TourFind("Calendar week");
  ASSERT_NE(pStep, nullptr);
  TourStep step = *pStep;
  step.pszBookmark = "Calendar new";
  step.pfnGoToPlace = [](std::string* pError) {
    if (!TourFind("Calendar week")->pfnGoToPlace(pError)) return false;
    HWND hwndToolbar = GetDlgItem(WorldFindWindow(CALENDAR_CLASS), CALENDAR_IDC_TOOLBAR);
    if (DeviceTapToolbarButton(hwndToolbar, CALENDAR_IDM_NEW) && NewDialog() && DeviceType(u"Piano")) return true;
    *pError = "the new-appointment dialog did not open";
    return false;
  };
  step.pfnRead = []() {
    TourFields fields = TourFind("Calendar week")->pfnRead();
    HWND hDlg = NewDialog();
    fields.push_back({"dialog", hDlg ? "New appointment" : ""});
    fields.push_back({"subject", hDlg ? WindowText(GetDlgItem(hDlg, CALENDAR_IDC_NEW_SUBJECT)) : ""});
    return fields;
  };
  step.pfnClose = [](std::string* pError) {
    HWND hDlg = NewDialog();
    if (hDlg && DeviceTapButton(GetDlgItem(hDlg, IDCANCEL)) && WorldWaitFor([&] { return !IsWindow(hDlg); }) &&
        WorldCloseWindow(WorldFindWindow(CALENDAR_CLASS)))
      return true;
    *pError = "the calendar did not close";
    return false;
  };
  TourResult r = TourRun(step, TOUR_CLOSE);
  EXPECT_TRUE(r.fOk) << r.error << "\nbefore: " << DescribeFields(r.before) << "\nafter:  " << DescribeFields(r.after)
                     << "\nscreen after restore:\n" << r.screenAfter;
  EXPECT_EQ((size_t)r.cRestored, r.before.size());
  ASSERT_NE(NewDialog(), nullptr);
  // The restored dialog works: OK stores the subject in the four slots.
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(NewDialog(), IDOK)));
  HWND hwndBoxes = GetDlgItem(GetDlgItem(WorldFindWindow(CALENDAR_CLASS), CALENDAR_IDC_PAGE_WEEK), CALENDAR_IDC_BOXES);
  ASSERT_TRUE(WorldWaitFor([&] { return NewDialog() == NULL; }));
  EXPECT_EQ(BoxText(hwndBoxes, 19), "Piano");
  EXPECT_EQ(BoxText(hwndBoxes, 3), "Project review, Piano");
}

// ---- Start --------------------------------------------------------------------------------------

// The seed puts the calendar into the Start menu; it opens on the Day tab with today (Wednesday
// 4 March 2026) and its appointments, weekends shown, all hours.
TEST_F(WorldTest, CalendarStartsFromTheStartMenuOnToday) {
  HWND hTaskbar = WorldFindWindow(SHELL_TASKBAR_CLASS);
  ASSERT_NE(hTaskbar, nullptr);
  DeviceQueueMenuChoice({u"Calendar"});
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hTaskbar, SHELL_START_ID)));
  ASSERT_TRUE(WorldWaitFor([] { return WorldFindWindow(CALENDAR_CLASS) != NULL; }));
  HWND hwndMain = WorldFindWindow(CALENDAR_CLASS);
  EXPECT_EQ(GetForegroundWindow(), hwndMain);
  EXPECT_EQ(SendMessageW(GetDlgItem(hwndMain, CALENDAR_IDC_TABS), TCM_GETCURSEL, 0, 0), CALENDAR_TAB_DAY);
  HWND hwndDayPage = GetDlgItem(hwndMain, CALENDAR_IDC_PAGE_DAY);
  EXPECT_TRUE(IsWindowVisible(hwndDayPage));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwndMain, CALENDAR_IDC_PAGE_WEEK)));
  EXPECT_EQ(WindowText(GetDlgItem(hwndDayPage, CALENDAR_IDC_DAY_TITLE)), "Wednesday 4 March 2026");
  HWND hwndList = GetDlgItem(hwndDayPage, CALENDAR_IDC_DAY_LIST);
  ASSERT_EQ(SendMessageW(hwndList, LVM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(ListViewItemText(hwndList, 0, 0) + " " + ListViewItemText(hwndList, 0, 1), "08:00 Gym");
  EXPECT_EQ(ListViewItemText(hwndList, 1, 0) + " " + ListViewItemText(hwndList, 1, 1), "12:30 Lunch with Ann");
  HWND hwndToolbar = GetDlgItem(hwndMain, CALENDAR_IDC_TOOLBAR);
  EXPECT_TRUE(SendMessageW(hwndToolbar, TB_ISBUTTONCHECKED, CALENDAR_IDM_FULLWEEK, 0));
  EXPECT_FALSE(SendMessageW(hwndToolbar, TB_ISBUTTONCHECKED, CALENDAR_IDM_WORKWEEK, 0));
  EXPECT_FALSE(SendMessageW(hwndToolbar, TB_ISBUTTONCHECKED, CALENDAR_IDM_WORKHOURS, 0));
  EXPECT_EQ(WindowText(GetDlgItem(hwndMain, CALENDAR_IDC_WEEK)), "Week 10, 2 Mar 2026");
}

// ---- The week grid ----------------------------------------------------------------------------------

// Today's week (2 March 2026): the grid of each layout, and where the appointments of
// Wednesday 4 March (Gym at 08:00, Lunch with Ann at 12:30) and Saturday 7 March (Market at
// 10:00) land in it.
TEST_F(WorldTest, CalendarGridFollowsTheCheckButtons) {
  CalendarWindows w = StartCalendar();
  ASSERT_NE(w.hwndMain, nullptr);
  // On the Day tab the week grid is not built.
  EXPECT_FALSE(WorldWaitFor([&] { return Grid(w.hwndBoxes) != 0; }, 1000));
  ASSERT_TRUE(DeviceTapTab(w.hwndTabs, CALENDAR_TAB_WEEK));
  ASSERT_TRUE(WaitGrid(w.hwndBoxes, 7, 4)) << "at start: weekends shown, all hours";
  EXPECT_EQ(WindowText(w.hwndWeek), "Week 10, 2 Mar 2026");
  struct Case {
    int idTap;             // toolbar button tapped
    int nColumns, nRows;   // the grid afterwards
    int iGym, iLunch, iMarket;  // boxes of those appointments, -1 where they do not show
  };
  static const Case s_aCases[] = {
      {CALENDAR_IDM_WORKHOURS, 7, 3, -1, 7, 15},  // 09-12, 12-15, 15-18: Gym before nine
      {CALENDAR_IDM_WORKWEEK, 5, 3, -1, 7, -1},   // Monday to Friday
      {CALENDAR_IDM_WORKHOURS, 5, 4, 8, 9, -1},   // 06-10, 10-14, 14-18, 18-22
      {CALENDAR_IDM_FULLWEEK, 7, 4, 8, 9, 21},
  };
  for (const Case& c : s_aCases) {
    SCOPED_TRACE(std::to_string(c.nColumns) + " x " + std::to_string(c.nRows));
    ASSERT_TRUE(DeviceTapToolbarButton(w.hwndToolbar, c.idTap));
    // Emptied at once, filled once the week's appointments have been read.
    EXPECT_EQ(SendMessageW(w.hwndBoxes, BSM_GETCOUNT, 0, 0), 0);
    ASSERT_TRUE(WaitGrid(w.hwndBoxes, c.nColumns, c.nRows));
    EXPECT_EQ(SendMessageW(w.hwndBoxes, BSM_GETCOUNT, 0, 0), c.nColumns * c.nRows);
    std::vector<std::string> texts;
    for (int i = 0; i < c.nColumns * c.nRows; i++) texts.push_back(BoxText(w.hwndBoxes, i));
    int cWithText = 0;
    for (const std::string& t : texts) cWithText += !t.empty();
    if (c.iGym >= 0) {
      EXPECT_EQ(texts[(size_t)c.iGym], "Gym");
    }
    EXPECT_EQ(texts[(size_t)c.iLunch], "Lunch with Ann");
    if (c.iMarket >= 0) {
      EXPECT_EQ(texts[(size_t)c.iMarket], "Market");
    }
    // Monday's meeting, Tuesday's dentist and the lunch always show; the gym and Thursday's
    // concert only with all hours; the market and Sunday's call only with weekends.
    int cExpected = 3 + (c.nRows == 4) * 2 + (c.nColumns == 7) * 2;
    EXPECT_EQ(cWithText, cExpected);
  }
}

// The week picker and the buttons move the week; every move empties the grid and its
// selection, and the status line says so.
TEST_F(WorldTest, CalendarWeekMovesClearTheSelection) {
  CalendarWindows w = StartCalendar();
  ASSERT_NE(w.hwndMain, nullptr);
  ASSERT_TRUE(DeviceTapTab(w.hwndTabs, CALENDAR_TAB_WEEK));
  ASSERT_TRUE(WaitGrid(w.hwndBoxes, 7, 4));
  ASSERT_TRUE(TapBox(w.hwndBoxes, 9));
  EXPECT_EQ(WindowText(w.hwndStatus), "Selected: Wed 10-14");
  struct Move {
    const char* pszHow;
    bool (*pfn)(const CalendarWindows&);
    const char* pszWeek;
  };
  static const Move s_aMoves[] = {
      {"Next week", [](const CalendarWindows& c) { return DeviceTapToolbarButton(c.hwndToolbar, CALENDAR_IDM_NEXTWEEK); },
       "Week 11, 9 Mar 2026"},
      {"picker", [](const CalendarWindows& c) { return DeviceChooseComboItem(c.hwndWeek, CALENDAR_WEEKS_BEFORE + 3); },
       "Week 13, 23 Mar 2026"},
      {"Previous week", [](const CalendarWindows& c) { return DeviceTapToolbarButton(c.hwndToolbar, CALENDAR_IDM_PREVWEEK); },
       "Week 12, 16 Mar 2026"},
  };
  for (const Move& m : s_aMoves) {
    SCOPED_TRACE(m.pszHow);
    ASSERT_TRUE(TapBox(w.hwndBoxes, 2));
    ASSERT_FALSE(Selection(w.hwndBoxes).empty());
    ASSERT_TRUE(m.pfn(w));
    EXPECT_EQ(WindowText(w.hwndWeek), m.pszWeek);
    ASSERT_TRUE(WaitGrid(w.hwndBoxes, 7, 4));
    EXPECT_TRUE(Selection(w.hwndBoxes).empty());
    EXPECT_EQ(WindowText(w.hwndStatus), "No slot selected");
  }
}

// ---- The box-selection control ------------------------------------------------------------------

// The four messages the agent relies on, on the filled grid of 28 boxes: a new selection starts
// at one box (the others lose theirs), further boxes are set one by one, indices outside the
// grid are refused, and the selection is reported in order up to the capacity given.
TEST_F(WorldTest, CalendarBoxSelectionAnswersTheAgentsMessages) {
  CalendarWindows w = StartCalendar();
  ASSERT_NE(w.hwndMain, nullptr);
  ASSERT_TRUE(DeviceTapTab(w.hwndTabs, CALENDAR_TAB_WEEK));
  ASSERT_TRUE(WaitGrid(w.hwndBoxes, 7, 4));
  ASSERT_TRUE(TapBox(w.hwndBoxes, 0));
  ASSERT_TRUE(TapBox(w.hwndBoxes, 27));
  struct Step {
    UINT uMsg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT lExpected;
    std::vector<int> selection;  // afterwards
  };
  const Step aSteps[] = {
      {BSM_GETCOUNT, 0, 0, 28, {0, 27}},
      {BSM_SELECTFIRST, 5, 1, TRUE, {5}},
      {BSM_SETSELECT, 6, 1, TRUE, {5, 6}},
      {BSM_SETSELECT, 27, 1, TRUE, {5, 6, 27}},
      {BSM_SETSELECT, 6, 0, TRUE, {5, 27}},
      {BSM_SETSELECT, 28, 1, FALSE, {5, 27}},
      {BSM_SELECTFIRST, 28, 1, FALSE, {5, 27}},
      {BSM_SELECTFIRST, 3, 0, TRUE, {}},
  };
  for (const Step& s : aSteps) {
    SCOPED_TRACE("message " + std::to_string(s.uMsg) + " (" + std::to_string(s.wParam) + ", " +
                 std::to_string(s.lParam) + ")");
    EXPECT_EQ(SendMessageW(w.hwndBoxes, s.uMsg, s.wParam, s.lParam), s.lExpected);
    EXPECT_EQ(Selection(w.hwndBoxes), s.selection);
  }
  ASSERT_TRUE(TapBox(w.hwndBoxes, 1));
  ASSERT_TRUE(TapBox(w.hwndBoxes, 4));
  ASSERT_TRUE(TapBox(w.hwndBoxes, 9));
  EXPECT_EQ(Selection(w.hwndBoxes, 2), (std::vector<int>{1, 4}));
  EXPECT_EQ(SendMessageW(w.hwndBoxes, BSM_GETSELECTION, 0, 0), 0) << "no array";
}

// A tap toggles the box and tells the page, which shows the day of the first
// selected box in the Day view and names the slots in the status line.
TEST_F(WorldTest, CalendarTapSelectsAndShowsTheDay) {
  CalendarWindows w = StartCalendar();
  ASSERT_NE(w.hwndMain, nullptr);
  ASSERT_TRUE(DeviceTapTab(w.hwndTabs, CALENDAR_TAB_WEEK));
  ASSERT_TRUE(WaitGrid(w.hwndBoxes, 7, 4));
  ASSERT_TRUE(TapBox(w.hwndBoxes, 6));   // Tuesday 14-18
  ASSERT_TRUE(TapBox(w.hwndBoxes, 24));  // Sunday 06-10
  EXPECT_EQ(Selection(w.hwndBoxes), (std::vector<int>{6, 24}));
  EXPECT_EQ(WindowText(w.hwndStatus), "Selected: Tue 14-18, Sun 06-10");
  HWND hwndDayPage = GetDlgItem(w.hwndMain, CALENDAR_IDC_PAGE_DAY);
  EXPECT_EQ(WindowText(GetDlgItem(hwndDayPage, CALENDAR_IDC_DAY_TITLE)), "Tuesday 3 March 2026");
  ASSERT_EQ(SendMessageW(w.hwndDayList, LVM_GETITEMCOUNT, 0, 0), 1);
  EXPECT_EQ(ListViewItemText(w.hwndDayList, 0, 0) + " " + ListViewItemText(w.hwndDayList, 0, 1), "14:00 Dentist");
  ASSERT_TRUE(TapBox(w.hwndBoxes, 6));
  EXPECT_EQ(Selection(w.hwndBoxes), (std::vector<int>{24}));
  EXPECT_EQ(WindowText(w.hwndStatus), "Selected: Sun 06-10");
  EXPECT_EQ(WindowText(GetDlgItem(hwndDayPage, CALENDAR_IDC_DAY_TITLE)), "Sunday 8 March 2026");
}

// ---- Appointments -------------------------------------------------------------------------------------

// "New" puts the typed subject into every selected slot; the registry keeps it, and a calendar
// started again shows it.
TEST_F(WorldTest, CalendarNewAppointmentIsStoredAndShownAfterRestart) {
  CalendarWindows w = StartCalendar();
  ASSERT_NE(w.hwndMain, nullptr);
  ASSERT_TRUE(DeviceTapTab(w.hwndTabs, CALENDAR_TAB_WEEK));
  ASSERT_TRUE(WaitGrid(w.hwndBoxes, 7, 4));
  ASSERT_TRUE(TapBox(w.hwndBoxes, 13));  // Thursday 10-14
  ASSERT_TRUE(TapBox(w.hwndBoxes, 17));  // Friday 10-14
  ASSERT_TRUE(DeviceTapToolbarButton(w.hwndToolbar, CALENDAR_IDM_NEW));
  HWND hDlg = WorldFindWindow(u"#32770", u"New appointment");
  ASSERT_NE(hDlg, nullptr);
  ASSERT_TRUE(DeviceType(u"Piano lesson"));
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDOK)));
  ASSERT_TRUE(WorldWaitFor([&] { return !IsWindow(hDlg); }));
  EXPECT_EQ(BoxText(w.hwndBoxes, 13), "Piano lesson");
  EXPECT_EQ(BoxText(w.hwndBoxes, 17), "Piano lesson");
  EXPECT_EQ(Selection(w.hwndBoxes), (std::vector<int>{13, 17}));

  HKEY hKey;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, CALENDAR_REG_KEY, 0, 0, &hKey), ERROR_SUCCESS);
  std::vector<std::string> stored;
  for (DWORD i = 0;; i++) {
    WCHAR szName[32], szData[80] = {0};
    DWORD cchName = 32, cbData = sizeof(szData) - sizeof(WCHAR), dwType = 0;
    if (RegEnumValueW(hKey, i, szName, &cchName, NULL, &dwType, (LPBYTE)szData, &cbData) != ERROR_SUCCESS) break;
    stored.push_back(Narrow(szData));
  }
  RegCloseKey(hKey);
  EXPECT_EQ(stored.size(), 18u);
  EXPECT_NE(std::find(stored.begin(), stored.end(), "20260305 1000 Piano lesson"), stored.end());
  EXPECT_NE(std::find(stored.begin(), stored.end(), "20260306 1000 Piano lesson"), stored.end());

  ASSERT_TRUE(WorldCloseWindow(w.hwndMain));
  w = StartCalendar();
  ASSERT_NE(w.hwndMain, nullptr);
  ASSERT_TRUE(DeviceTapTab(w.hwndTabs, CALENDAR_TAB_WEEK));
  ASSERT_TRUE(WaitGrid(w.hwndBoxes, 7, 4));
  EXPECT_EQ(BoxText(w.hwndBoxes, 13), "Piano lesson");
  EXPECT_EQ(BoxText(w.hwndBoxes, 17), "Piano lesson");
  EXPECT_TRUE(Selection(w.hwndBoxes).empty());
}

// Without a selected slot, "New" says what to do and stores nothing.
TEST_F(WorldTest, CalendarNewWithoutSelectionAsksForSlots) {
  CalendarWindows w = StartCalendar();
  ASSERT_NE(w.hwndMain, nullptr);
  ASSERT_TRUE(DeviceTapTab(w.hwndTabs, CALENDAR_TAB_WEEK));
  ASSERT_TRUE(WaitGrid(w.hwndBoxes, 7, 4));
  size_t cBefore = DeviceMessageBoxes().size();
  DeviceQueueMessageBoxAnswer(IDOK);
  ASSERT_TRUE(DeviceTapToolbarButton(w.hwndToolbar, CALENDAR_IDM_NEW));
  ASSERT_TRUE(WorldWaitFor([&] { return DeviceMessageBoxes().size() > cBefore; }));
  EXPECT_EQ(DeviceMessageBoxes().back().text, u"Select one or more slots of the week first.");
  EXPECT_EQ(WorldFindWindow(u"#32770", u"New appointment"), nullptr);
}

// Saved on the Day tab, showing the day of the first selected slot: restored from the Month tab
// of another week and layout, whose hidden grid is empty, the Week page is brought up so that the
// grid of the saved week is built and its slots selected, then the Day tab comes back.
TEST_F(WorldTest, CalendarDayTabBookmarkRestoresTheSlotsOfItsWeek) {
  const TourStep* pStep = TourFind("Calendar week");
  ASSERT_NE(pStep, nullptr);
  TourStep step = *pStep;
  step.pszBookmark = "Calendar day";
  step.pfnGoToPlace = [](std::string* pError) {
    if (!TourFind("Calendar week")->pfnGoToPlace(pError)) return false;
    if (DeviceTapTab(GetDlgItem(WorldFindWindow(CALENDAR_CLASS), CALENDAR_IDC_TABS), CALENDAR_TAB_DAY)) return true;
    *pError = "no Day tab";
    return false;
  };
  step.pfnRead = []() {
    TourFields fields = TourFind("Calendar week")->pfnRead();
    HWND hwndDayPage = GetDlgItem(WorldFindWindow(CALENDAR_CLASS), CALENDAR_IDC_PAGE_DAY);
    fields.push_back({"day view", WindowText(GetDlgItem(hwndDayPage, CALENDAR_IDC_DAY_TITLE))});
    return fields;
  };
  TourResult r = TourRun(step, TOUR_ELSEWHERE);
  EXPECT_TRUE(r.fOk) << r.error << "\nbefore: " << DescribeFields(r.before) << "\nafter:  " << DescribeFields(r.after);
  EXPECT_EQ((size_t)r.cRestored, r.before.size());
  ASSERT_FALSE(r.before.empty());
  EXPECT_EQ(r.before.back().value, "Tuesday 10 March 2026");
}

// ---- Restoring what the calendar still shows ---------------------------------------------------

// Saved with no slot selected, left at the same week, layout and tab with two slots tapped: the
// saved selection has no box to set, so the restore clears the slots left selected (a box-select
// press outside every box and the lift), and the status line says so again.
TEST_F(WorldTest, CalendarRestoreClearsSlotsLeftSelected) {
  const TourStep* pStep = TourFind("Calendar week");
  ASSERT_NE(pStep, nullptr);
  TourStep step = *pStep;
  step.pszBookmark = "Calendar nothing selected";
  step.pfnGoToPlace = [](std::string* pError) {
    if (!TourFind("Calendar week")->pfnGoToPlace(pError)) return false;
    HWND hwndBoxes = GetDlgItem(GetDlgItem(WorldFindWindow(CALENDAR_CLASS), CALENDAR_IDC_PAGE_WEEK), CALENDAR_IDC_BOXES);
    for (int i : Selection(hwndBoxes))
      if (!TapBox(hwndBoxes, i)) break;
    if (Selection(hwndBoxes).empty()) return true;
    *pError = "the slots were not deselected";
    return false;
  };
  step.pfnGoElsewhere = [](std::string* pError) {
    HWND hwndMain = WorldFindWindow(CALENDAR_CLASS);
    HWND hwndBoxes = GetDlgItem(GetDlgItem(hwndMain, CALENDAR_IDC_PAGE_WEEK), CALENDAR_IDC_BOXES);
    if (TapBox(hwndBoxes, 0) && TapBox(hwndBoxes, 5) && Selection(hwndBoxes) == std::vector<int>{0, 5} &&
        WindowText(GetDlgItem(hwndMain, CALENDAR_IDC_STATUS)) == "Selected: Mon 09-12, Tue 15-18")
      return true;
    *pError = "the boxes 0 and 5 were not selected";
    return false;
  };
  TourResult r = TourRun(step, TOUR_ELSEWHERE);
  EXPECT_TRUE(r.fOk) << r.error << "\nbefore: " << DescribeFields(r.before) << "\nafter:  " << DescribeFields(r.after);
  EXPECT_EQ((size_t)r.cRestored, r.before.size());
  HWND hwndMain = WorldFindWindow(CALENDAR_CLASS);
  EXPECT_EQ(WindowText(GetDlgItem(hwndMain, CALENDAR_IDC_STATUS)), "No slot selected");
}

// ---- Strokes of the stylus on the grid ------------------------------------------------------------

// A stroke from one box to another gives the whole rectangle between them the new state of the
// first box (selected when it was not, deselected when it was); a box-select press starts a new
// selection there; the parent hears of it when the stylus is lifted (status line, Day view).
TEST_F(WorldTest, CalendarStrokesSelectRectangles) {
  CalendarWindows w = StartCalendar();
  ASSERT_NE(w.hwndMain, nullptr);
  ASSERT_TRUE(DeviceTapTab(w.hwndTabs, CALENDAR_TAB_WEEK));
  ASSERT_TRUE(WaitGrid(w.hwndBoxes, 7, 4));  // box i: day i / 4, slot i % 4
  struct Case {
    const char* pszWhat;
    UINT uPress;
    std::vector<int> stroke;     // boxes the stylus passes, pressed on the first, lifted on the last
    std::vector<int> selection;  // afterwards
    const char* pszStatus;
  };
  const Case aCases[] = {
      {"a stroke over Mon-Wed 10-18", WM_LBUTTONDOWN, {1, 6, 10}, {1, 2, 5, 6, 9, 10},
       "Selected: Mon 10-14, Mon 14-18, Tue 10-14, Tue 14-18, Wed 10-14, Wed 14-18"},
      {"back to a smaller rectangle", WM_LBUTTONDOWN, {12, 17, 13}, {1, 2, 5, 6, 9, 10, 12, 13},
       "Selected: Mon 10-14, Mon 14-18, Tue 10-14, Tue 14-18, Wed 10-14, Wed 14-18, Thu 06-10, Thu 10-14"},
      {"from a selected box: deselects", WM_LBUTTONDOWN, {5, 10}, {1, 2, 12, 13},
       "Selected: Mon 10-14, Mon 14-18, Thu 06-10, Thu 10-14"},
      {"a tap", WM_LBUTTONDOWN, {27}, {1, 2, 12, 13, 27},
       "Selected: Mon 10-14, Mon 14-18, Thu 06-10, Thu 10-14, Sun 18-22"},
      {"a box-select press: a new selection", BSM_BOXSELECTDOWN, {16, 21}, {16, 17, 20, 21},
       "Selected: Fri 06-10, Fri 10-14, Sat 06-10, Sat 10-14"},
  };
  for (const Case& c : aCases) {
    SCOPED_TRACE(c.pszWhat);
    ASSERT_TRUE(Stroke(w.hwndBoxes, c.uPress, c.stroke));
    EXPECT_TRUE(WorldWaitFor([&] { return WindowText(w.hwndStatus) == c.pszStatus; })) << WindowText(w.hwndStatus);
    EXPECT_EQ(Selection(w.hwndBoxes), c.selection);
  }
  HWND hwndDayPage = GetDlgItem(w.hwndMain, CALENDAR_IDC_PAGE_DAY);
  EXPECT_EQ(WindowText(GetDlgItem(hwndDayPage, CALENDAR_IDC_DAY_TITLE)), "Friday 6 March 2026");
  // A box-select press outside every box, then the lift: nothing is selected.
  ASSERT_TRUE(PostMessageW(w.hwndBoxes, BSM_BOXSELECTDOWN, 0, MAKELPARAM(-1, -1)));
  ASSERT_TRUE(PostMessageW(w.hwndBoxes, WM_LBUTTONUP, 0, MAKELPARAM(-1, -1)));
  EXPECT_TRUE(WorldWaitFor([&] { return WindowText(w.hwndStatus) == "No slot selected"; })) << WindowText(w.hwndStatus);
  EXPECT_TRUE(Selection(w.hwndBoxes).empty());
}

// ---- The title button ----------------------------------------------------------------------------

// The title button names what the current tab shows, and the agent proposes that as the name of a
// bookmark; a tap on it goes back to today.
TEST_F(WorldTest, CalendarTitleNamesTheViewAndTheBookmark) {
  CalendarWindows w = StartCalendar();
  ASSERT_NE(w.hwndMain, nullptr);
  struct Case {
    const char* pszWhat;
    bool (*pfn)(const CalendarWindows&);
    const char* pszTitle;
    bool fAskAgent;  // also open the agent's naming dialog
  };
  static const Case s_aCases[] = {
      {"at start", [](const CalendarWindows&) { return true; }, "Wednesday 4 March 2026", true},
      {"Week tab",
       [](const CalendarWindows& c) { return DeviceTapTab(c.hwndTabs, CALENDAR_TAB_WEEK) && WaitGrid(c.hwndBoxes, 7, 4); },
       "Week 10, 2 Mar 2026", true},
      {"a Friday slot tapped", [](const CalendarWindows& c) { return TapBox(c.hwndBoxes, 17); }, "Week 10, 2 Mar 2026", false},
      {"Day tab", [](const CalendarWindows& c) { return DeviceTapTab(c.hwndTabs, CALENDAR_TAB_DAY) != 0; },
       "Friday 6 March 2026", true},
      {"week of 6 April chosen",
       [](const CalendarWindows& c) { return DeviceChooseComboItem(c.hwndWeek, CALENDAR_WEEKS_BEFORE + 5) != 0; },
       "Friday 10 April 2026", false},
      {"Month tab", [](const CalendarWindows& c) { return DeviceTapTab(c.hwndTabs, CALENDAR_TAB_MONTH) != 0; },
       "April 2026", true},
      {"title tapped: today", [](const CalendarWindows& c) { return DeviceTapToolbarButton(c.hwndToolbar, CALENDAR_IDM_TITLE) != 0; },
       "March 2026", false},
      {"Day tab of today", [](const CalendarWindows& c) { return DeviceTapTab(c.hwndTabs, CALENDAR_TAB_DAY) != 0; },
       "Wednesday 4 March 2026", false},
  };
  for (const Case& c : s_aCases) {
    SCOPED_TRACE(c.pszWhat);
    ASSERT_TRUE(c.pfn(w));
    EXPECT_EQ(ButtonText(w.hwndToolbar, CALENDAR_IDM_TITLE), c.pszTitle);
    if (c.fAskAgent) {
      EXPECT_EQ(ProposedName(), c.pszTitle);
    }
  }
  EXPECT_EQ(WindowText(w.hwndWeek), "Week 10, 2 Mar 2026");
}

}  // namespace
