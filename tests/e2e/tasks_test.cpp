// End-to-end scenarios of the Tasks program: its bookmark of a scrolled task form restored from a
// closed program and from another task's form, and the program's own behaviour (the form scrolls
// its fields with its own scroll bars; a form edited and OK'd is stored and shows again, closing
// the form drops the changes).
#include <string.h>

#include <algorithm>
#include <string>

#include "e2e.h"
#include "tasks.h"

namespace {

// A value of a task's registry key, as the device stores it.
std::string StoredText(int nId, LPCWSTR pszValue) {
  std::string number = std::to_string(nId);
  std::u16string path = std::u16string(TASKS_REG_KEY) + u"\\" + Widen(number);
  HKEY hKey = NULL;
  if (RegOpenKeyExW(TASKS_REG_ROOT, path.c_str(), 0, 0, &hKey) != ERROR_SUCCESS) return "(no task)";
  WCHAR sz[512] = {0};
  DWORD dwType = 0, cb = sizeof(sz);
  LONG lResult = RegQueryValueExW(hKey, pszValue, NULL, &dwType, (LPBYTE)sz, &cb);
  RegCloseKey(hKey);
  if (lResult != ERROR_SUCCESS) return "(no value)";
  if (dwType == REG_DWORD) {
    DWORD dw = 0;
    memcpy(&dw, sz, sizeof(dw));
    return std::to_string(dw);
  }
  return Narrow(sz);
}

// The text of a cell of the main window's list.
std::string Cell(HWND hwndList, int iRow, int iColumn) { return ListViewItemText(hwndList, iRow, iColumn); }

int RowOf(HWND hwndList, const std::string& subject) {
  int cItems = (int)SendMessageW(hwndList, LVM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < cItems; i++)
    if (Cell(hwndList, i, 0) == subject) return i;
  return -1;
}

// Starts tasks.exe (its list in front); the main window.
HWND StartTasks() {
  HWND hwnd = WorldStartProgram(TASKS_PATH, NULL, TASKS_MAIN_CLASS);
  EXPECT_NE(hwnd, nullptr);
  return hwnd;
}

// Taps the row showing the subject and "Open"; the form once it is in front.
HWND OpenTask(HWND hwndMain, const std::string& subject) {
  HWND hwndList = GetDlgItem(hwndMain, IDC_TASKS_LIST);
  int iRow = RowOf(hwndList, subject);
  EXPECT_GE(iRow, 0) << subject;
  if (iRow < 0) return NULL;
  DeviceTapListItem(hwndList, iRow);
  DeviceTapButton(GetDlgItem(hwndMain, IDC_TASKS_OPEN));
  HWND hwndForm = NULL;
  WorldWaitFor([&] {
    hwndForm = WorldFindWindow(TASKS_FORM_CLASS);
    return hwndForm && GetForegroundWindow() == hwndForm;
  });
  EXPECT_NE(hwndForm, nullptr) << subject;
  return hwndForm;
}

// Waits until the window is gone.
bool Gone(HWND hwnd) {
  return WorldWaitFor([&] { return !IsWindow(hwnd); });
}

}  // namespace

// ---- Bookmarks -------------------------------------------------------------------------------------

TEST_F(WorldTest, TasksScrolledFormRestoresAfterTheProgramClosed) {
  ExpectTourRestores("Dentist task form", TOUR_CLOSE);
}

TEST_F(WorldTest, TasksScrolledFormRestoresOverAnotherTasksForm) {
  ExpectTourRestores("Dentist task form", TOUR_ELSEWHERE);
}

// At the end of the page and the left edge, where one position more is out of range.
TEST_F(WorldTest, TasksFormAtItsEndRestoresAfterTheProgramClosed) {
  ExpectTourRestores("Tyres task form end", TOUR_CLOSE);
}

TEST_F(WorldTest, TasksFormAtItsEndRestoresOverAnotherTasksForm) {
  ExpectTourRestores("Tyres task form end", TOUR_ELSEWHERE);
}

// The focus in a drop-down list: found again below the reopened form by its id and class.
TEST_F(WorldTest, TasksFocusedCategoryRestoresAfterTheProgramClosed) {
  ExpectTourRestores("Tyres task category", TOUR_CLOSE);
}

TEST_F(WorldTest, TasksFocusedCategoryRestoresOverAnotherTasksForm) {
  ExpectTourRestores("Tyres task category", TOUR_ELSEWHERE);
}

// The percent complete bar moved (not yet saved) and focused: its position comes back through the
// form, which moves the thumb and the percentage beside it.
TEST_F(WorldTest, TasksMovedCompleteBarRestoresAfterTheProgramClosed) {
  ExpectTourRestores("Dentist task complete", TOUR_CLOSE);
}

TEST_F(WorldTest, TasksMovedCompleteBarRestoresOverAnotherTasksForm) {
  ExpectTourRestores("Dentist task complete", TOUR_ELSEWHERE);
}

// The list with a task selected: restoring over another task's open form closes that form.
TEST_F(WorldTest, TasksSelectedTaskRestoresAfterTheProgramClosed) {
  ExpectTourRestores("Report task in the list", TOUR_CLOSE);
}

TEST_F(WorldTest, TasksSelectedTaskRestoresOverAnotherTasksForm) {
  ExpectTourRestores("Report task in the list", TOUR_ELSEWHERE);
}

// ---- The program -----------------------------------------------------------------------------------

// The form is larger than the screen in both directions: its bars have real ranges, every tap on
// an arrow moves the fields by one unit, a tap on the track a page, and the positions stop at
// the ends of the ranges.
TEST_F(WorldTest, TasksFormScrollsItsFieldsWithItsOwnBars) {
  HWND hwndMain = StartTasks();
  ASSERT_NE(hwndMain, nullptr);
  HWND hwndForm = OpenTask(hwndMain, Narrow(TASKS_SEED_REPORT));
  ASSERT_NE(hwndForm, nullptr);
  EXPECT_EQ(WindowText(hwndForm), Narrow(TASKS_SEED_REPORT));
  RECT rcClient;
  GetClientRect(hwndForm, &rcClient);
  HWND hwndDue = GetDlgItem(hwndForm, IDC_TASKS_DUE);
  auto fieldAt = [&](HWND hwnd) {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    MapWindowPoints(NULL, hwndForm, (LPPOINT)&rc, 2);
    return std::make_pair((int)rc.left, (int)rc.top);
  };
  const std::pair<int, int> dueAtTop = fieldAt(hwndDue);
  for (int nBar : {SB_HORZ, SB_VERT}) {
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(hwndForm, nBar, &si));
    int cxyClient = nBar == SB_HORZ ? rcClient.right : rcClient.bottom;
    EXPECT_EQ(si.nPage, (UINT)(cxyClient / TASKS_SCROLL_UNIT)) << nBar;
    EXPECT_GT(si.nMax + 1, (int)si.nPage) << "the page is larger than the form in bar " << nBar;
    EXPECT_EQ(si.nPos, 0) << nBar;
  }
  struct Tap {
    int x, y;                 // where on the form (client coordinates, bars outside)
    int nHorz, nVert;         // the positions afterwards
  };
  const int cx = rcClient.right, cy = rcClient.bottom;
  SCROLLINFO siVert = {};
  siVert.cbSize = sizeof(siVert);
  siVert.fMask = SIF_ALL;
  GetScrollInfo(hwndForm, SB_VERT, &siVert);
  const int nPage = (int)siVert.nPage, nVertMax = siVert.nMax - nPage + 1;
  const Tap aTaps[] = {
      {cx + 6, cy - 6, 0, 1},                  // down arrow
      {cx + 6, cy - 6, 0, 2},                  // down arrow again
      {cx - 6, cy + 6, 1, 2},                  // right arrow
      {cx + 6, 6, 1, 1},                       // up arrow
      {cx + 6, cy - 20, 1, 1 + nPage},         // the track below the thumb: a page down
      {cx + 6, cy - 20, 1, nVertMax},          // and again: stops at the end
      {cx + 6, cy - 6, 1, nVertMax},           // the down arrow at the end changes nothing
      {6, cy + 6, 0, nVertMax},                // left arrow
  };
  int i = 0;
  for (const Tap& tap : aTaps) {
    SCOPED_TRACE("tap " + std::to_string(i++));
    ASSERT_TRUE(DeviceTap(hwndForm, tap.x, tap.y));
    int nHorz = GetScrollPos(hwndForm, SB_HORZ), nVert = GetScrollPos(hwndForm, SB_VERT);
    EXPECT_EQ(nHorz, tap.nHorz);
    EXPECT_EQ(nVert, tap.nVert);
    std::pair<int, int> at = fieldAt(hwndDue);
    EXPECT_EQ(at.first, dueAtTop.first - nHorz * TASKS_SCROLL_UNIT);
    EXPECT_EQ(at.second, dueAtTop.second - nVert * TASKS_SCROLL_UNIT);
  }
  // Tab to a field that lies above the visible part: the form scrolls it into view.
  DevicePressKey(VK_TAB);
  EXPECT_EQ((int)SendMessageW(hwndForm, TASKS_FM_FOCUSFIELD, 0, 0), IDC_TASKS_STARTS);
  std::pair<int, int> startsAt = fieldAt(GetDlgItem(hwndForm, IDC_TASKS_STARTS));
  EXPECT_GE(startsAt.second, 0);
  EXPECT_LT(startsAt.second, cy);
  // The paging keys scroll the form a page, whichever field has the focus.
  const int nVertAfterTab = GetScrollPos(hwndForm, SB_VERT);
  DevicePressKey(VK_NEXT);
  EXPECT_EQ(GetScrollPos(hwndForm, SB_VERT), std::min(nVertAfterTab + nPage, nVertMax));
  EXPECT_EQ(fieldAt(hwndDue).second, dueAtTop.second - GetScrollPos(hwndForm, SB_VERT) * TASKS_SCROLL_UNIT);
  DevicePressKey(VK_PRIOR);
  EXPECT_EQ(GetScrollPos(hwndForm, SB_VERT), nVertAfterTab);
  EXPECT_EQ((int)SendMessageW(hwndForm, TASKS_FM_FOCUSFIELD, 0, 0), IDC_TASKS_STARTS);
}

// The "Complete" bar does not move by itself: the form moves its thumb on each command, keeps it
// within 0 to 100, shows the percentage beside it and gives a tapped bar the focus; a thumb
// position sent to the form (as a drag, or the agent, gives it) is taken as it is. OK stores the
// percentage.
TEST_F(WorldTest, TasksCompleteBarMovesWithTapsAndIsStored) {
  const int nDentist = 3;  // the seeded dentist task's number, 0% complete
  HWND hwndMain = StartTasks();
  ASSERT_NE(hwndMain, nullptr);
  HWND hwndForm = OpenTask(hwndMain, Narrow(TASKS_SEED_DENTIST));
  ASSERT_NE(hwndForm, nullptr);
  HWND hwndBar = GetDlgItem(hwndForm, IDC_TASKS_COMPLETE);
  HWND hwndPercent = GetDlgItem(hwndForm, IDC_TASKS_PERCENT);
  ASSERT_NE(hwndBar, nullptr);
  EXPECT_EQ(GetScrollPos(hwndBar, SB_CTL), 0);
  EXPECT_EQ(WindowText(hwndPercent), "0%");
  RECT rcClient;
  GetClientRect(hwndForm, &rcClient);
  for (int i = 0; i < 20; i++) DeviceTap(hwndForm, rcClient.right - 6, rcClient.bottom + 6);  // into view
  RECT rc;
  GetClientRect(hwndBar, &rc);
  const int xRightArrow = rc.right - 4, xLeftArrow = 4, xTrackEnd = rc.right - 30, xTrackStart = 20;
  const struct {
    int x;
    int nExpected;
  } aTaps[] = {
      {xTrackEnd, 25}, {xTrackEnd, 50}, {xRightArrow, 55}, {xTrackStart, 30},
      {xLeftArrow, 25}, {xTrackStart, 0}, {xLeftArrow, 0},  // stops at 0
  };
  for (const auto& t : aTaps) {
    DeviceTap(hwndBar, t.x, rc.bottom / 2);
    EXPECT_EQ(GetScrollPos(hwndBar, SB_CTL), t.nExpected) << "tap at " << t.x;
    EXPECT_EQ(WindowText(hwndPercent), std::to_string(t.nExpected) + "%");
  }
  EXPECT_EQ((int)SendMessageW(hwndForm, TASKS_FM_FOCUSFIELD, 0, 0), IDC_TASKS_COMPLETE);
  for (int i = 0; i < 30; i++) DeviceTap(hwndBar, xRightArrow, rc.bottom / 2);
  EXPECT_EQ(GetScrollPos(hwndBar, SB_CTL), 100);  // stops at 100
  SendMessageW(hwndForm, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 70), (LPARAM)hwndBar);
  EXPECT_EQ(GetScrollPos(hwndBar, SB_CTL), 70);
  EXPECT_EQ(WindowText(hwndPercent), "70%");
  EXPECT_EQ(GetScrollPos(hwndForm, SB_HORZ), 20);  // the form's own bar did not move
  ASSERT_TRUE(DeviceTapCaptionOk(hwndForm));
  ASSERT_TRUE(Gone(hwndForm));
  EXPECT_EQ(StoredText(nDentist, TASKS_VAL_COMPLETE), "70");
  hwndForm = OpenTask(hwndMain, Narrow(TASKS_SEED_DENTIST));
  ASSERT_NE(hwndForm, nullptr);
  EXPECT_EQ(GetScrollPos(GetDlgItem(hwndForm, IDC_TASKS_COMPLETE), SB_CTL), 70);
  EXPECT_EQ(WindowText(GetDlgItem(hwndForm, IDC_TASKS_PERCENT)), "70%");
}

// A form edited and OK'd stores the task: the registry holds the new values, the list shows
// them, and the form shows them again after the program was closed and started again. A form
// closed with its X drops what was typed.
TEST_F(WorldTest, TasksFormOkStoresTheTaskAndCloseDropsTheChanges) {
  const int nDentist = 3;  // the seeded dentist task's number
  HWND hwndMain = StartTasks();
  ASSERT_NE(hwndMain, nullptr);
  HWND hwndForm = OpenTask(hwndMain, Narrow(TASKS_SEED_DENTIST));
  ASSERT_NE(hwndForm, nullptr);
  // The subject has the focus: the user adds to it, picks High and Holiday, ticks Completed and
  // types a note at the end of the notes.
  ASSERT_EQ((int)SendMessageW(hwndForm, TASKS_FM_FOCUSFIELD, 0, 0), IDC_TASKS_SUBJECT);
  DeviceTap(GetDlgItem(hwndForm, IDC_TASKS_SUBJECT), 600, 5);  // the caret after the text
  DeviceType(u" again");
  DeviceChooseComboItem(GetDlgItem(hwndForm, IDC_TASKS_PRIORITY), 2);
  DeviceChooseComboItem(GetDlgItem(hwndForm, IDC_TASKS_CATEGORY), 5);
  DeviceTapButton(GetDlgItem(hwndForm, IDC_TASKS_DONE));
  DeviceTap(GetDlgItem(hwndForm, IDC_TASKS_NOTES), 5, 5);
  DeviceType(u" Paid.");
  ASSERT_TRUE(DeviceTapCaptionOk(hwndForm));
  ASSERT_TRUE(Gone(hwndForm));
  const std::string subject = Narrow(TASKS_SEED_DENTIST) + " again";
  EXPECT_EQ(StoredText(nDentist, TASKS_VAL_SUBJECT), subject);
  EXPECT_EQ(StoredText(nDentist, TASKS_VAL_PRIORITY), "2");
  EXPECT_EQ(StoredText(nDentist, TASKS_VAL_CATEGORY), "Holiday");
  EXPECT_EQ(StoredText(nDentist, TASKS_VAL_DONE), "1");
  EXPECT_EQ(StoredText(nDentist, TASKS_VAL_NOTES),
            "Ask for a morning appointment.\r\nBring the insurance card.\r\nCheck the bill. Paid.");
  EXPECT_EQ(StoredText(nDentist, TASKS_VAL_DUE), "Fri 15 Jan");  // untouched fields stay
  HWND hwndList = GetDlgItem(hwndMain, IDC_TASKS_LIST);
  int iRow = RowOf(hwndList, subject);
  ASSERT_GE(iRow, 0);
  EXPECT_EQ(Cell(hwndList, iRow, TASKS_COLUMN_PRIORITY), "High");
  EXPECT_TRUE(IsWindowEnabled(hwndMain));
  EXPECT_EQ(GetForegroundWindow(), hwndMain);

  // Typed and closed with the X: nothing changes.
  hwndForm = OpenTask(hwndMain, subject);
  ASSERT_NE(hwndForm, nullptr);
  DeviceType(u"Lost ");
  DeviceChooseComboItem(GetDlgItem(hwndForm, IDC_TASKS_PRIORITY), 0);
  PostMessageW(hwndForm, WM_CLOSE, 0, 0);
  ASSERT_TRUE(Gone(hwndForm));
  EXPECT_EQ(StoredText(nDentist, TASKS_VAL_SUBJECT), subject);
  EXPECT_EQ(StoredText(nDentist, TASKS_VAL_PRIORITY), "2");

  // Read back by a new start of the program.
  ASSERT_TRUE(WorldCloseWindow(hwndMain));
  hwndMain = StartTasks();
  ASSERT_NE(hwndMain, nullptr);
  hwndForm = OpenTask(hwndMain, subject);
  ASSERT_NE(hwndForm, nullptr);
  EXPECT_EQ(WindowText(hwndForm), subject);
  EXPECT_EQ(WindowText(GetDlgItem(hwndForm, IDC_TASKS_SUBJECT)), subject);
  EXPECT_EQ(WindowText(GetDlgItem(hwndForm, IDC_TASKS_PRIORITY)), "High");
  EXPECT_EQ(WindowText(GetDlgItem(hwndForm, IDC_TASKS_CATEGORY)), "Holiday");
  EXPECT_EQ(SendMessageW(GetDlgItem(hwndForm, IDC_TASKS_DONE), BM_GETCHECK, 0, 0), BST_CHECKED);
}

// New asks for the subject, stores the task, lists and selects it and opens its form; Delete asks
// first and removes the task from the store and the list only when the user says Yes.
TEST_F(WorldTest, TasksNewAndDeleteKeepTheStoreAndTheListInStep) {
  const int nNew = TASKS_SEED_COUNT + 1;
  HWND hwndMain = StartTasks();
  ASSERT_NE(hwndMain, nullptr);
  HWND hwndList = GetDlgItem(hwndMain, IDC_TASKS_LIST);
  ASSERT_EQ(SendMessageW(hwndList, LVM_GETITEMCOUNT, 0, 0), TASKS_SEED_COUNT);
  DeviceTapButton(GetDlgItem(hwndMain, IDC_TASKS_NEW));
  HWND hDlg = NULL;
  ASSERT_TRUE(WorldWaitFor([&] { return (hDlg = WorldFindWindow(u"#32770", u"New task")) != NULL; }));
  DeviceType(u"Call the plumber");
  DeviceTapButton(GetDlgItem(hDlg, IDOK));
  HWND hwndForm = NULL;
  ASSERT_TRUE(WorldWaitFor([&] {
    hwndForm = WorldFindWindow(TASKS_FORM_CLASS, u"Call the plumber");
    return hwndForm && GetForegroundWindow() == hwndForm;
  }));
  EXPECT_EQ(StoredText(nNew, TASKS_VAL_SUBJECT), "Call the plumber");
  EXPECT_EQ(StoredText(nNew, TASKS_VAL_PRIORITY), "1");
  EXPECT_EQ(WindowText(GetDlgItem(hwndForm, IDC_TASKS_PRIORITY)), "Normal");
  PostMessageW(hwndForm, WM_CLOSE, 0, 0);
  ASSERT_TRUE(Gone(hwndForm));
  int iRow = RowOf(hwndList, "Call the plumber");
  ASSERT_EQ(iRow, TASKS_SEED_COUNT);
  EXPECT_EQ((int)SendMessageW(hwndList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), iRow);

  struct Answer {
    int nAnswer;       // what the user presses in the question
    bool fRemains;     // the task is still stored and listed afterwards
  };
  for (const Answer& a : {Answer{IDNO, true}, Answer{IDYES, false}}) {
    SCOPED_TRACE(a.nAnswer == IDYES ? "Yes" : "No");
    DeviceClearUiRecords();
    DeviceQueueMessageBoxAnswer(a.nAnswer);
    DeviceTapButton(GetDlgItem(hwndMain, IDC_TASKS_DELETE));
    ASSERT_TRUE(WorldWaitFor([] { return !DeviceMessageBoxes().empty(); }));
    EXPECT_EQ(Narrow(DeviceMessageBoxes()[0].text), "Delete the task \"Call the plumber\"?");
    DeviceSettle(2000);
    EXPECT_EQ(RowOf(hwndList, "Call the plumber") >= 0, a.fRemains);
    EXPECT_EQ(StoredText(nNew, TASKS_VAL_SUBJECT), a.fRemains ? "Call the plumber" : "(no task)");
  }
  EXPECT_EQ(SendMessageW(hwndList, LVM_GETITEMCOUNT, 0, 0), TASKS_SEED_COUNT);
  EXPECT_EQ(StoredText(TASKS_SEED_COUNT, TASKS_VAL_SUBJECT), "Return the library books");
}
