// The calendar's place in the bookmark tour: a week with some of its slots selected, on the
// Week tab, with the toolbar's check buttons changed.
#include <string>

#include "calendar.h"
#include "screen_text.h"
#include "tour.h"

namespace {

// Every other lookup in the calendar goes through this window, so each of them gives NULL or a
// failure while the calendar is not running.
HWND CalendarMainWindow(void) { return WorldFindWindow(CALENDAR_CLASS); }

// A direct child of the main window by control id, or NULL when there is no main window.
HWND CalendarItem(int id) {
  HWND hwnd = CalendarMainWindow();
  return hwnd ? GetDlgItem(hwnd, id) : NULL;
}

// The boxes control is a child of the Week page rather than of the main window, so it takes two
// GetDlgItem steps, and each can end in NULL.
HWND CalendarBoxes(void) {
  HWND hwndPage = CalendarItem(CALENDAR_IDC_PAGE_WEEK);
  return hwndPage ? GetDlgItem(hwndPage, CALENDAR_IDC_BOXES) : NULL;
}

// The grid as the program fills it: columns x rows, or 0 while it is empty.
LRESULT CalendarGrid(void) {
  HWND hwnd = CalendarBoxes();
  // The low word holds the columns and the high word the rows, which is how CalendarRead splits
  // the value with LOWORD and HIWORD.
  return hwnd ? SendMessageW(hwnd, BSM_GETGRID, 0, 0) : 0;
}

// Polls through WorldWaitFor until the grid reports exactly these dimensions, packed as
// MAKELONG(columns, rows). For example, 7 days of 3 slots is compared against 0x00030007. On
// timeout it leaves a readable message in *pError and returns false.
bool CalendarWaitGrid(int nColumns, int nRows, std::string* pError) {
  if (WorldWaitFor([&] { return CalendarGrid() == MAKELONG(nColumns, nRows); })) return true;
  *pError = "the week grid did not show " + std::to_string(nColumns) + " days of " +
            std::to_string(nRows) + " slots";
  return false;
}

bool CalendarTapButton(int id, std::string* pError) {
  // On failure the id is reported as a number, because no button text is at hand here.
  if (DeviceTapToolbarButton(CalendarItem(CALENDAR_IDC_TOOLBAR), id)) return true;
  *pError = "no toolbar button " + std::to_string(id);
  return false;
}

bool CalendarTapTab(int nTab, std::string* pError) {
  if (DeviceTapTab(CalendarItem(CALENDAR_IDC_TABS), nTab)) return true;
  *pError = "no tab " + std::to_string(nTab);
  return false;
}

bool CalendarTapBox(int i, std::string* pError) {
  HWND hwnd = CalendarBoxes();
  RECT rc;
  // Taps the middle of the rectangle the control reports for box i. A box at left 10, top 20,
  // right 50, bottom 40 is tapped at (30, 30), and that point is passed to DeviceTap with the
  // boxes window.
  if (hwnd && SendMessageW(hwnd, BSM_GETBOXRECT, (WPARAM)i, (LPARAM)&rc) &&
      DeviceTap(hwnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2))
    return true;
  *pError = "no box " + std::to_string(i);
  return false;
}

bool CalendarChecked(int id) {
  HWND hwnd = CalendarItem(CALENDAR_IDC_TOOLBAR);
  // False also when the toolbar cannot be found, so CalendarSetCheck would then try a tap, which
  // fails and reports the missing button.
  return hwnd && SendMessageW(hwnd, TB_ISBUTTONCHECKED, (WPARAM)id, 0) != 0;
}

bool CalendarBoxSelected(int i) {
  DWORD adwBoxes[BOX_MAX];
  HWND hwnd = CalendarBoxes();
  // Reads up to BOX_MAX selected box indices and searches them in order; with no boxes window the
  // count is 0 and the answer is false.
  int c = hwnd ? (int)SendMessageW(hwnd, BSM_GETSELECTION, BOX_MAX, (LPARAM)adwBoxes) : 0;
  for (int k = 0; k < c; k++)
    if ((int)adwBoxes[k] == i) return true;
  return false;
}

// Boxes tapped at the place: Tuesday and Saturday 09-12, Wednesday 15-18, Sunday 12-15 of the
// week of 9 March (seven days of three work-hour slots).
const int kCalendarTourBoxes[] = {3, 8, 15, 19};

int CalendarWeekIndex(void) {
  HWND hwnd = CalendarItem(CALENDAR_IDC_WEEK);
  // The picker's current index, or -1 when the picker window is missing.
  return hwnd ? (int)SendMessageW(hwnd, CB_GETCURSEL, 0, 0) : -1;
}

// Taps the check button when it does not show the wanted state.
bool CalendarSetCheck(int id, bool fChecked, std::string* pError) {
  // The short-circuit taps only when the shown state differs, so calling this twice with the same
  // wish taps at most once.
  return CalendarChecked(id) == fChecked || CalendarTapButton(id, pError);
}

// From a fresh start (today's week) the user taps "Next week"; from anywhere else he chooses the
// week in the picker. Then he taps the boxes that differ from the wanted selection.
bool CalendarGoToPlace(std::string* pError) {
  HWND hwnd = CalendarMainWindow();
  // A calendar that is already running is reused as it stands; only a missing one is started.
  if (!hwnd) hwnd = WorldStartProgram(CALENDAR_PATH, NULL, CALENDAR_CLASS);
  if (!hwnd) {
    *pError = "the calendar did not start";
    return false;
  }
  // The picker index of the wanted week. If CALENDAR_WEEKS_BEFORE were 4, the wanted index would
  // be 5: at index 4 a single Next week tap reaches it, at 5 nothing is done, and anywhere else
  // the picker is set to 5 directly.
  const int nWeek = CALENDAR_WEEKS_BEFORE + 1;
  // Each step must succeed; the first that fails leaves its message in *pError, and the later
  // steps are not tried.
  if (!CalendarTapTab(CALENDAR_TAB_WEEK, pError) || !CalendarSetCheck(CALENDAR_IDM_WORKHOURS, true, pError) ||
      !CalendarSetCheck(CALENDAR_IDM_FULLWEEK, true, pError))
    return false;
  if (CalendarWeekIndex() == nWeek - 1) {
    if (!CalendarTapButton(CALENDAR_IDM_NEXTWEEK, pError)) return false;
  } else if (CalendarWeekIndex() != nWeek &&
             !DeviceChooseComboItem(CalendarItem(CALENDAR_IDC_WEEK), nWeek)) {
    *pError = "the week could not be chosen";
    return false;
  }
  // Waiting for the 7 x 3 grid makes the selection read below belong to the newly shown week, not
  // the one before.
  if (!CalendarWaitGrid(7, 3, pError)) return false;
  // A tap is taken to flip a box, so only boxes whose selection differs from kCalendarTourBoxes
  // are tapped, and a box already right is left alone.
  for (int i = 0; i < 7 * 3; i++) {
    bool fWanted = false;
    for (int k : kCalendarTourBoxes) fWanted |= k == i;
    bool fSelected = CalendarBoxSelected(i);
    if (fWanted != fSelected && !CalendarTapBox(i, pError)) return false;
  }
  return true;
}

// Builds the ordered name/value pairs the tour compares; missing windows give empty values or "not
// checked" rather than failing.
TourFields CalendarRead(void) {
  TourFields fields;
  HWND hwndTabs = CalendarItem(CALENDAR_IDC_TABS);
  static const char* const s_apszTabs[] = {"Day", "Week", "Month"};
  int nTab = hwndTabs ? (int)SendMessageW(hwndTabs, TCM_GETCURSEL, 0, 0) : -1;
  // An index outside the three names, including -1 for a missing tab control, is shown as an empty
  // value.
  fields.push_back({"tab", nTab >= 0 && nTab < CALENDAR_TAB_COUNT ? s_apszTabs[nTab] : ""});
  static const int s_aidPages[] = {CALENDAR_IDC_PAGE_DAY, CALENDAR_IDC_PAGE_WEEK, CALENDAR_IDC_PAGE_MONTH};
  std::string page;
  // Lists every visible page joined with "+", so one page shows as "Week" and two visible at once
  // as, say, "Day+Week".
  for (int i = 0; i < CALENDAR_TAB_COUNT; i++)
    if (IsWindowVisible(CalendarItem(s_aidPages[i]))) page += std::string(page.empty() ? "" : "+") + s_apszTabs[i];
  fields.push_back({"page shown", page});
  std::string week;
  // Both buttons checked gives "Work week + Full week"; neither gives an empty value.
  if (CalendarChecked(CALENDAR_IDM_WORKWEEK)) week = "Work week";
  if (CalendarChecked(CALENDAR_IDM_FULLWEEK)) week += week.empty() ? "Full week" : " + Full week";
  fields.push_back({"week length", week});
  fields.push_back({"Show work hours", CalendarChecked(CALENDAR_IDM_WORKHOURS) ? "checked" : "not checked"});
  fields.push_back({"week", WindowText(CalendarItem(CALENDAR_IDC_WEEK))});
  LRESULT lGrid = CalendarGrid();
  // MAKELONG(7, 3) reads as "7 days x 3 slots", and 0 (an empty grid) as an empty value.
  fields.push_back({"grid", lGrid ? std::to_string(LOWORD(lGrid)) + " days x " + std::to_string(HIWORD(lGrid)) + " slots" : ""});
  std::string selected;
  HWND hwndBoxes = CalendarBoxes();
  DWORD adwBoxes[BOX_MAX];
  int c = hwndBoxes ? (int)SendMessageW(hwndBoxes, BSM_GETSELECTION, BOX_MAX, (LPARAM)adwBoxes) : 0;
  // Each selected box is written as its index followed by its text in single quotes, with entries
  // separated by ", ".
  for (int k = 0; k < c; k++) {
    WCHAR sz[BOX_TEXT_MAX] = {0};
    SendMessageW(hwndBoxes, BSM_GETBOXTEXT, adwBoxes[k], (LPARAM)sz);
    selected += (k ? ", " : "") + std::to_string(adwBoxes[k]) + " '" + Narrow(sz) + "'";
  }
  fields.push_back({"selected boxes", selected});
  fields.push_back({"status line", WindowText(CalendarItem(CALENDAR_IDC_STATUS))});
  // Zeroed first so that the field is empty when the toolbar is missing.
  WCHAR szTitle[64] = {0};
  HWND hwndToolbar = CalendarItem(CALENDAR_IDC_TOOLBAR);
  if (hwndToolbar) SendMessageW(hwndToolbar, TB_GETBUTTONTEXTW, CALENDAR_IDM_TITLE, (LPARAM)szTitle);
  fields.push_back({"title button", Narrow(szTitle)});
  return fields;
}

// The Month tab of the following week, weekends hidden and all hours shown; the hidden week grid
// is emptied and stays so.
bool CalendarGoElsewhere(std::string* pError) {
  // These buttons are tapped without checking their state, so the result depends on the state
  // CalendarGoToPlace left behind; the Week tab is no longer shown when the grid is expected to
  // empty.
  if (!CalendarTapTab(CALENDAR_TAB_MONTH, pError) || !CalendarTapButton(CALENDAR_IDM_WORKWEEK, pError) ||
      !CalendarTapButton(CALENDAR_IDM_WORKHOURS, pError) || !CalendarTapButton(CALENDAR_IDM_NEXTWEEK, pError))
    return false;
  if (WorldWaitFor([] { return CalendarGrid() == 0; })) return true;
  *pError = "the hidden week grid was not emptied";
  return false;
}

// Fails both when the calendar is not running and when its window stays after closing.
bool CalendarClose(std::string* pError) {
  HWND hwnd = CalendarMainWindow();
  if (hwnd && WorldCloseWindow(hwnd)) return true;
  *pError = "the calendar did not close";
  return false;
}

// Registration runs during static initialization. The handlers are given in the order: go to the
// place, read it, go elsewhere, close.
const bool s_fCalendarTour = TourRegister({560, "Calendar", "a week with boxes selected: Week tab, work hours, "
                                           "the week of 9 March, four slots selected",
                                           "Calendar week", false, NULL, CalendarGoToPlace, CalendarRead,
                                           CalendarGoElsewhere, CalendarClose});

}  // namespace
