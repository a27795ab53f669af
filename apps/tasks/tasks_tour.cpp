// The Tasks program's bookmark tours: a task's form scrolled down and to the right, with other
// entries chosen in its two drop-down lists and the caret in a field; a form scrolled to the end
// of its page at its left edge, where a restore's nudge of one position and back must not leave
// the form a position off; and a task selected in the list. Everything is done as the
// user does it (taps on the list, the buttons, the form's scroll bar arrows, the drop-down lists
// and the field); the place is read from the windows.
#include <string>

#include "device.h"
#include "screen_text.h"
#include "tasks.h"
#include "tour.h"

namespace {

const char kDentistBookmark[] = "Dentist task form";
const char kTyresBookmark[] = "Tyres task form end";
const char kCategoryBookmark[] = "Tyres task category";
const int kCategoryHoliday = 5;  // the category list's entry "Holiday"
const char kCompleteBookmark[] = "Dentist task complete";
const int kScrollToComplete = 20;  // taps on the form's right arrow that bring the Complete bar in
const int kScrollDown = 5;   // taps on the form's down arrow
const int kScrollRight = 3;  // taps on the form's right arrow
const int kCaretChars = 4;   // the tap in the Due field puts the caret after "Fri "
const int kCharWidth = 6;    // pixels per character of an edit field's text

HWND TasksMainWindow() { return WorldFindWindow(TASKS_MAIN_CLASS); }
HWND TasksForm() { return WorldFindWindow(TASKS_FORM_CLASS); }

// The row of the list that shows the subject, -1 when none does.
int TasksRowOf(HWND hwndList, LPCWSTR pszSubject) {
  int cItems = (int)SendMessageW(hwndList, LVM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < cItems; i++)
    if (ListViewItemTextWide(hwndList, i) == pszSubject) return i;
  return -1;
}

// Closes the form as the caption's X does (the changes are dropped) and waits until it is gone.
bool TasksCloseForm(std::string* pError) {
  HWND hwndForm = TasksForm();
  if (!hwndForm) return true;
  PostMessageW(hwndForm, WM_CLOSE, 0, 0);
  if (!WorldWaitFor([&] { return !IsWindow(hwndForm); })) {
    *pError = "the task form did not close";
    return false;
  }
  return true;
}

// Starts the program (or finds it) with no form open.
HWND TasksStartAtList(std::string* pError) {
  HWND hwndMain = TasksMainWindow();
  if (!hwndMain) hwndMain = WorldStartProgram(TASKS_PATH, NULL, TASKS_MAIN_CLASS);
  if (!hwndMain) {
    *pError = "tasks.exe did not show its list";
    return NULL;
  }
  if (!TasksCloseForm(pError)) return NULL;
  DeviceBringToFront(hwndMain);
  return hwndMain;
}

// Taps the task's row and "Open"; waits until the form titled with its subject is in front.
HWND TasksOpenForm(HWND hwndMain, LPCWSTR pszSubject, std::string* pError) {
  HWND hwndList = GetDlgItem(hwndMain, IDC_TASKS_LIST);
  int iRow = TasksRowOf(hwndList, pszSubject);
  if (iRow < 0 || !DeviceTapListItem(hwndList, iRow)) {
    *pError = "no row shows \"" + Narrow(pszSubject) + "\"";
    return NULL;
  }
  DeviceTapButton(GetDlgItem(hwndMain, IDC_TASKS_OPEN));
  HWND hwndForm = NULL;
  WorldWaitFor([&] {
    hwndForm = WorldFindWindow(TASKS_FORM_CLASS, pszSubject);
    return hwndForm && GetForegroundWindow() == hwndForm;
  });
  if (!hwndForm || GetForegroundWindow() != hwndForm) {
    *pError = "the form of \"" + Narrow(pszSubject) + "\" did not come to the front";
    return NULL;
  }
  return hwndForm;
}

// A tap on an arrow of the form's own scroll bars: the bottom arrow of the vertical bar or the
// right arrow of the horizontal one (just outside the client area, where the bars lie).
void TapFormArrow(HWND hwndForm, int nBar) {
  RECT rc;
  GetClientRect(hwndForm, &rc);
  if (nBar == SB_VERT)
    DeviceTap(hwndForm, rc.right + 6, rc.bottom - 6);
  else
    DeviceTap(hwndForm, rc.right - 6, rc.bottom + 6);
}

bool DentistGoToPlace(std::string* pError) {
  HWND hwndMain = TasksStartAtList(pError);
  if (!hwndMain) return false;
  HWND hwndForm = TasksOpenForm(hwndMain, TASKS_SEED_DENTIST, pError);
  if (!hwndForm) return false;
  for (int i = 0; i < kScrollDown; i++) TapFormArrow(hwndForm, SB_VERT);
  for (int i = 0; i < kScrollRight; i++) TapFormArrow(hwndForm, SB_HORZ);
  if (GetScrollPos(hwndForm, SB_VERT) != kScrollDown || GetScrollPos(hwndForm, SB_HORZ) != kScrollRight) {
    *pError = "the form did not scroll with its arrows";
    return false;
  }
  DeviceChooseComboItem(GetDlgItem(hwndForm, IDC_TASKS_PRIORITY), 2);  // High
  DeviceChooseComboItem(GetDlgItem(hwndForm, IDC_TASKS_CATEGORY), 3);  // Errands
  DeviceTap(GetDlgItem(hwndForm, IDC_TASKS_DUE), kCaretChars * kCharWidth + 2, 5);
  if ((int)SendMessageW(hwndForm, TASKS_FM_FOCUSFIELD, 0, 0) != IDC_TASKS_DUE) {
    *pError = "the tap did not put the caret into the Due field";
    return false;
  }
  return true;
}

// The tyres task's form paged down to the end of its page (two taps on the vertical bar's track),
// left edge, caret in the Place field after "Ring ".
bool TyresGoToPlace(std::string* pError) {
  HWND hwndMain = TasksStartAtList(pError);
  if (!hwndMain) return false;
  HWND hwndForm = TasksOpenForm(hwndMain, TASKS_SEED_TYRES, pError);
  if (!hwndForm) return false;
  RECT rc;
  GetClientRect(hwndForm, &rc);
  for (int i = 0; i < 2; i++) DeviceTap(hwndForm, rc.right + 6, rc.bottom - 30);
  SCROLLINFO si = {};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  GetScrollInfo(hwndForm, SB_VERT, &si);
  if (si.nPos != si.nMax - (int)si.nPage + 1 || GetScrollPos(hwndForm, SB_HORZ) != 0) {
    *pError = "the form did not page down to its end";
    return false;
  }
  DeviceTap(GetDlgItem(hwndForm, IDC_TASKS_PLACE), 5 * kCharWidth + 2, 5);
  if ((int)SendMessageW(hwndForm, TASKS_FM_FOCUSFIELD, 0, 0) != IDC_TASKS_PLACE) {
    *pError = "the tap did not put the caret into the Place field";
    return false;
  }
  return true;
}

// The tyres task's form at its top, a new category chosen from its drop-down list, which keeps
// the focus (no caret: the field with the focus is a drop-down list).
bool CategoryGoToPlace(std::string* pError) {
  HWND hwndMain = TasksStartAtList(pError);
  if (!hwndMain) return false;
  HWND hwndForm = TasksOpenForm(hwndMain, TASKS_SEED_TYRES, pError);
  if (!hwndForm) return false;
  DeviceChooseComboItem(GetDlgItem(hwndForm, IDC_TASKS_CATEGORY), kCategoryHoliday);
  if ((int)SendMessageW(hwndForm, TASKS_FM_FOCUSFIELD, 0, 0) != IDC_TASKS_CATEGORY) {
    *pError = "choosing a category did not leave the focus in the Category list";
    return false;
  }
  return true;
}

// The dentist task's form scrolled right to its "Complete" bar (0% as seeded), moved by a tap on
// its track (a page: 25%) and one on its right arrow (5% more): 30%, the bar with the focus.
bool CompleteGoToPlace(std::string* pError) {
  HWND hwndMain = TasksStartAtList(pError);
  if (!hwndMain) return false;
  HWND hwndForm = TasksOpenForm(hwndMain, TASKS_SEED_DENTIST, pError);
  if (!hwndForm) return false;
  for (int i = 0; i < kScrollToComplete; i++) TapFormArrow(hwndForm, SB_HORZ);
  HWND hwndBar = GetDlgItem(hwndForm, IDC_TASKS_COMPLETE);
  RECT rc;
  GetClientRect(hwndBar, &rc);
  DeviceTap(hwndBar, rc.right - 30, rc.bottom / 2);  // the track right of the thumb
  DeviceTap(hwndBar, rc.right - 4, rc.bottom / 2);   // the right arrow
  if (GetScrollPos(hwndBar, SB_CTL) != TASKS_COMPLETE_PAGE + TASKS_COMPLETE_LINE) {
    *pError = "the taps did not move the Complete bar to 30%";
    return false;
  }
  if ((int)SendMessageW(hwndForm, TASKS_FM_FOCUSFIELD, 0, 0) != IDC_TASKS_COMPLETE) {
    *pError = "the tapped Complete bar did not take the focus";
    return false;
  }
  return true;
}

// The list with the report task tapped (selected, focused, the list has the focus).
bool ReportGoToPlace(std::string* pError) {
  HWND hwndMain = TasksStartAtList(pError);
  if (!hwndMain) return false;
  HWND hwndList = GetDlgItem(hwndMain, IDC_TASKS_LIST);
  int iRow = TasksRowOf(hwndList, TASKS_SEED_REPORT);
  if (iRow < 0 || !DeviceTapListItem(hwndList, iRow)) {
    *pError = "no row shows the report task";
    return false;
  }
  if ((int)SendMessageW(hwndMain, TASKS_FM_FOCUSFIELD, 0, 0) != IDC_TASKS_LIST) {
    *pError = "the tap did not give the list the focus";
    return false;
  }
  return true;
}

// Elsewhere from the list: the dentist task's form is open (and the list disabled behind it).
bool ReportGoElsewhere(std::string* pError) {
  HWND hwndMain = TasksStartAtList(pError);
  return hwndMain && TasksOpenForm(hwndMain, TASKS_SEED_DENTIST, pError) != NULL;
}

// The text of the first row that has the state (LVNI_SELECTED, LVNI_FOCUSED).
std::string RowWith(HWND hwndList, UINT uState) {
  int iRow = hwndList ? (int)SendMessageW(hwndList, LVM_GETNEXTITEM, (WPARAM)-1, uState) : -1;
  return iRow >= 0 ? ListViewItemText(hwndList, iRow) : std::string();
}

TourFields TasksReadList(void) {
  HWND hwndMain = TasksMainWindow();
  HWND hwndList = hwndMain ? GetDlgItem(hwndMain, IDC_TASKS_LIST) : NULL;
  int nFocus = hwndMain ? (int)SendMessageW(hwndMain, TASKS_FM_FOCUSFIELD, 0, 0) : 0;
  TourFields fields;
  fields.push_back({"selected task", RowWith(hwndList, LVNI_SELECTED)});
  fields.push_back({"focused task", RowWith(hwndList, LVNI_FOCUSED)});
  fields.push_back({"list in front", hwndMain && GetForegroundWindow() == hwndMain ? "yes" : "no"});
  fields.push_back({"list enabled", hwndMain && IsWindowEnabled(hwndMain) ? "yes" : "no"});
  fields.push_back({"open form", WindowText(TasksForm())});
  fields.push_back({"control with the focus", nFocus == IDC_TASKS_LIST ? "task list" : std::to_string(nFocus)});
  return fields;
}

// What the field is called on the form.
std::string FieldName(int nId) {
  static const struct {
    int nId;
    const char* pszName;
  } aNames[] = {{IDC_TASKS_SUBJECT, "Subject"}, {IDC_TASKS_STARTS, "Starts"},   {IDC_TASKS_DUE, "Due"},
                {IDC_TASKS_REMIND, "Remind at"}, {IDC_TASKS_PRIORITY, "Priority"},
                {IDC_TASKS_CATEGORY, "Category"}, {IDC_TASKS_DONE, "Completed"},
                {IDC_TASKS_NOTES, "Notes"},     {IDC_TASKS_CONTACT, "Contact"}, {IDC_TASKS_PHONE, "Phone"},
                {IDC_TASKS_PLACE, "Place"},     {IDC_TASKS_PROJECT, "Project"}, {IDC_TASKS_OWNER, "Owner"},
                {IDC_TASKS_BUDGET, "Budget"},   {IDC_TASKS_COMPLETE, "Complete"}};
  for (const auto& n : aNames)
    if (n.nId == nId) return n.pszName;
  return nId ? "field " + std::to_string(nId) : "";
}

// Where a field shows in the form (client coordinates): it follows the scroll bars.
std::string FieldAt(HWND hwndForm, int nId) {
  HWND hwndField = GetDlgItem(hwndForm, nId);
  if (!hwndField) return "";
  RECT rc;
  GetWindowRect(hwndField, &rc);
  MapWindowPoints(NULL, hwndForm, (LPPOINT)&rc, 2);
  return std::to_string(rc.left) + "," + std::to_string(rc.top);
}

TourFields TasksReadForm(void) {
  HWND hwndMain = TasksMainWindow();
  HWND hwndForm = TasksForm();
  HWND hwndList = hwndMain ? GetDlgItem(hwndMain, IDC_TASKS_LIST) : NULL;
  std::string selected;
  if (hwndList) {
    int iRow = (int)SendMessageW(hwndList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
    if (iRow >= 0) selected = ListViewItemText(hwndList, iRow);
  }
  TourFields fields;
  fields.push_back({"selected task", selected});
  fields.push_back({"form in front", hwndForm && GetForegroundWindow() == hwndForm ? "yes" : "no"});
  fields.push_back({"form title", WindowText(hwndForm)});
  fields.push_back({"vertical scroll position", hwndForm ? std::to_string(GetScrollPos(hwndForm, SB_VERT)) : ""});
  fields.push_back({"horizontal scroll position", hwndForm ? std::to_string(GetScrollPos(hwndForm, SB_HORZ)) : ""});
  fields.push_back({"Due field at", hwndForm ? FieldAt(hwndForm, IDC_TASKS_DUE) : ""});
  fields.push_back({"Place field at", hwndForm ? FieldAt(hwndForm, IDC_TASKS_PLACE) : ""});
  fields.push_back({"priority", hwndForm ? WindowText(GetDlgItem(hwndForm, IDC_TASKS_PRIORITY)) : ""});
  fields.push_back({"category", hwndForm ? WindowText(GetDlgItem(hwndForm, IDC_TASKS_CATEGORY)) : ""});
  HWND hwndBar = hwndForm ? GetDlgItem(hwndForm, IDC_TASKS_COMPLETE) : NULL;
  fields.push_back({"Complete bar position", hwndBar ? std::to_string(GetScrollPos(hwndBar, SB_CTL)) : ""});
  fields.push_back({"percent complete shown", hwndForm ? WindowText(GetDlgItem(hwndForm, IDC_TASKS_PERCENT)) : ""});
  int nFocus = hwndForm ? (int)SendMessageW(hwndForm, TASKS_FM_FOCUSFIELD, 0, 0) : 0;
  fields.push_back({"field with the caret", FieldName(nFocus)});
  DWORD dwStart = 0;
  if (nFocus) SendMessageW(GetDlgItem(hwndForm, nFocus), EM_GETSEL, (WPARAM)&dwStart, 0);
  fields.push_back({"caret", nFocus ? std::to_string(dwStart) : ""});
  return fields;
}

// Elsewhere: the form closed without saving, another task's form opened (at its top).
bool TasksGoElsewhere(std::string* pError) {
  HWND hwndMain = TasksStartAtList(pError);
  return hwndMain && TasksOpenForm(hwndMain, TASKS_SEED_REPORT, pError) != NULL;
}

bool TasksClose(std::string* pError) {
  if (!TasksCloseForm(pError)) return false;
  HWND hwndMain = TasksMainWindow();
  if (hwndMain && !WorldCloseWindow(hwndMain)) {
    *pError = "tasks.exe did not end";
    return false;
  }
  return true;
}

const bool s_fDentistStep = TourRegister({800, "Tasks",
                                          "the dentist task's form scrolled down and right, "
                                          "priority High, category Errands, caret in Due after 'Fri '",
                                          kDentistBookmark, false, NULL, DentistGoToPlace, TasksReadForm,
                                          TasksGoElsewhere, TasksClose});
const bool s_fReportStep = TourRegister({802, "Tasks", "the report task selected in the list, the list with the focus",
                                         "Report task in the list", false, NULL, ReportGoToPlace, TasksReadList,
                                         ReportGoElsewhere, TasksClose});
const bool s_fTyresStep = TourRegister({801, "Tasks",
                                        "the tyres task's form paged down to its end at the left edge, "
                                        "caret in Place after 'Ring '",
                                        kTyresBookmark, false, NULL, TyresGoToPlace, TasksReadForm,
                                        TasksGoElsewhere, TasksClose});
const bool s_fCategoryStep = TourRegister({803, "Tasks",
                                           "the tyres task's form at its top, category Holiday, "
                                           "the focus in the Category list",
                                           kCategoryBookmark, false, NULL, CategoryGoToPlace, TasksReadForm,
                                           TasksGoElsewhere, TasksClose});
const bool s_fCompleteStep = TourRegister({804, "Tasks",
                                           "the dentist task's form scrolled right to its Complete bar, "
                                           "moved to 30% and with the focus",
                                           kCompleteBookmark, false, NULL, CompleteGoToPlace, TasksReadForm,
                                           TasksGoElsewhere, TasksClose});

}  // namespace
