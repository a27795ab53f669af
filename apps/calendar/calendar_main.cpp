// The calendar's main window: toolbar, week picker, the Day / Week / Month tabs with their pages,
// the status line; the new-appointment dialog; the program's entry point and registration.
#include <string.h>

#include "calendar_internal.h"
#include "world.h"

namespace {

const int kMainCx = 640;           // pixels of the main window: the screen above the taskbar
const int kMainCy = 214;
const int kToolbarCy = 26;         // pixels of the toolbar
const int kRowCy = 20;             // pixels of the row of the week picker and the tabs
const int kStatusCy = 16;          // pixels of the status line
const UINT_PTR kFillTimer = 1;     // fills the week grid once the week's appointments are read
const int kListColumnCx = 120;     // pixels of a list column

// The running calendar (one per device: a second start activates the first).
struct CalendarState {
  HINSTANCE hInstance;                 // the program's instance (resources)
  HWND hwndMain;                       // main window
  HWND hwndToolbar, hwndWeek, hwndTabs, hwndStatus;  // its controls
  HWND ahwndPage[CALENDAR_TAB_COUNT];  // the page of each tab
  HWND hwndBoxes;                      // the week grid on the Week page
  int nFirstMonday;   // the first week of the picker
  int nWeek;          // the week shown: index in the picker
  int nDay;           // the day of the week the Day view shows, 0 = Monday
  int nTab;           // the tab shown
  BOOL fWeekends;     // "Full week" (else "Work week")
  BOOL fWorkHours;    // "Show work hours"
  int cAppts;                          // appointments read from the store
  CalendarAppt aAppts[CALENDAR_APPT_MAX];
};

CalendarState s_cal;

int CalendarMonday(void) { return s_cal.nFirstMonday + s_cal.nWeek * 7; }
int CalendarColumns(void) { return s_cal.fWeekends ? 7 : 5; }
int CalendarRows(void) {
  const CalendarSlot* pSlots;
  return CalendarSlots(s_cal.fWorkHours, &pSlots);
}

// Whether the options let an appointment show: weekends and the hours outside work hours hide.
BOOL CalendarShows(const CalendarAppt& a) {
  if (!s_cal.fWeekends && CalendarWeekday(a.nDay) >= 5) return FALSE;
  if (s_cal.fWorkHours && CalendarSlotOf(TRUE, a.nMinute) < 0) return FALSE;
  return TRUE;
}

// ---- Views ----------------------------------------------------------------------------------------

void ListAddColumns(HWND hwndList, const WCHAR* const* apszColumns, int cColumns) {
  for (int i = 0; i < cColumns; i++) {
    LVCOLUMNW col;
    memset(&col, 0, sizeof(col));
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = kListColumnCx;
    col.pszText = (LPWSTR)apszColumns[i];
    SendMessageW(hwndList, LVM_INSERTCOLUMNW, (WPARAM)i, (LPARAM)&col);
  }
}

void ListAdd(HWND hwndList, const WCHAR* const* apszTexts, int cTexts) {
  LVITEMW item;
  memset(&item, 0, sizeof(item));
  item.mask = LVIF_TEXT;
  item.iItem = (int)SendMessageW(hwndList, LVM_GETITEMCOUNT, 0, 0);
  item.pszText = (LPWSTR)apszTexts[0];
  int i = (int)SendMessageW(hwndList, LVM_INSERTITEMW, 0, (LPARAM)&item);
  for (int k = 1; k < cTexts; k++) {
    memset(&item, 0, sizeof(item));
    item.iSubItem = k;
    item.pszText = (LPWSTR)apszTexts[k];
    SendMessageW(hwndList, LVM_SETITEMTEXTW, (WPARAM)i, (LPARAM)&item);
  }
}

void TimeText(int nMinute, WCHAR* psz) { wsprintfW(psz, TEXT("%02d:%02d"), nMinute / 60, nMinute % 60); }

// "Wednesday 4 March 2026": the day the Day view shows.
void CalendarDayText(WCHAR* psz) {
  int y, m, d;
  CalendarDateFromDay(CalendarMonday() + s_cal.nDay, &y, &m, &d);
  wsprintfW(psz, TEXT("%s %d %s %d"), g_apszCalendarDayLong[s_cal.nDay], d, g_apszCalendarMonthLong[m - 1], y);
}

// "March 2026": the month the Month view shows, that of the week's Thursday.
void CalendarMonthText(WCHAR* psz) {
  int y, m, d;
  CalendarDateFromDay(CalendarMonday() + 3, &y, &m, &d);
  wsprintfW(psz, TEXT("%s %d"), g_apszCalendarMonthLong[m - 1], y);
}

void CalendarShowDay(void) {
  HWND hwndPage = s_cal.ahwndPage[CALENDAR_TAB_DAY];
  int nDay = CalendarMonday() + s_cal.nDay;
  WCHAR sz[1024];
  CalendarDayText(sz);
  SetDlgItemTextW(hwndPage, CALENDAR_IDC_DAY_TITLE, sz);
  HWND hwndList = GetDlgItem(hwndPage, CALENDAR_IDC_DAY_LIST);
  SendMessageW(hwndList, LVM_DELETEALLITEMS, 0, 0);
  for (int i = 0; i < s_cal.cAppts; i++) {
    const CalendarAppt& a = s_cal.aAppts[i];
    if (a.nDay != nDay || !CalendarShows(a)) continue;
    WCHAR szTime[16];
    TimeText(a.nMinute, szTime);
    const WCHAR* apsz[] = {szTime, a.szSubject};
    ListAdd(hwndList, apsz, 2);
  }
}

// The month of the week's Thursday.
void CalendarShowMonth(void) {
  HWND hwndPage = s_cal.ahwndPage[CALENDAR_TAB_MONTH];
  int y, m, d;
  CalendarDateFromDay(CalendarMonday() + 3, &y, &m, &d);
  WCHAR sz[1024];
  CalendarMonthText(sz);
  SetDlgItemTextW(hwndPage, CALENDAR_IDC_MONTH_TITLE, sz);
  HWND hwndList = GetDlgItem(hwndPage, CALENDAR_IDC_MONTH_LIST);
  SendMessageW(hwndList, LVM_DELETEALLITEMS, 0, 0);
  for (int i = 0; i < s_cal.cAppts; i++) {
    const CalendarAppt& a = s_cal.aAppts[i];
    int ay, am, ad;
    CalendarDateFromDay(a.nDay, &ay, &am, &ad);
    if (ay != y || am != m || !CalendarShows(a)) continue;
    WCHAR szDay[32], szTime[16];
    wsprintfW(szDay, TEXT("%s %d"), g_apszCalendarDayShort[CalendarWeekday(a.nDay)], ad);
    TimeText(a.nMinute, szTime);
    const WCHAR* apsz[] = {szDay, szTime, a.szSubject};
    ListAdd(hwndList, apsz, 3);
  }
}

// "Tue 09-12" of box i of the current grid.
void BoxLabel(int i, WCHAR* psz) {
  const CalendarSlot* pSlots;
  int cRows = CalendarSlots(s_cal.fWorkHours, &pSlots);
  wsprintfW(psz, TEXT("%s %02d-%02d"), g_apszCalendarDayShort[i / cRows],
            pSlots[i % cRows].nStartHour, pSlots[i % cRows].nEndHour);
}

int CalendarSelection(DWORD* pdwBoxes) {
  return (int)SendMessageW(s_cal.hwndBoxes, BSM_GETSELECTION, BOX_MAX, (LPARAM)pdwBoxes);
}

// The status line names the selected slots.
void CalendarShowStatus(void) {
  DWORD adwBoxes[BOX_MAX];
  int c = CalendarSelection(adwBoxes);
  WCHAR sz[1024];
  if (c == 0) {
    wcscpy(sz, TEXT("No slot selected"));
  } else {
    wcscpy(sz, TEXT("Selected:"));
    for (int k = 0; k < c; k++) {
      WCHAR szLabel[32];
      BoxLabel((int)adwBoxes[k], szLabel);
      if (wcslen(sz) + wcslen(szLabel) + 3 >= 200) break;
      wcscat(sz, k == 0 ? TEXT(" ") : TEXT(", "));
      wcscat(sz, szLabel);
    }
  }
  SetWindowTextW(s_cal.hwndStatus, sz);
}

// The title button names what the current tab shows. The toolbar keeps a button's text as it
// was added, so the button is put back with the new text at the same place.
void CalendarShowTitle(void) {
  WCHAR sz[64];
  int nTab = (int)SendMessageW(s_cal.hwndTabs, TCM_GETCURSEL, 0, 0);
  if (nTab == CALENDAR_TAB_DAY) CalendarDayText(sz);
  else if (nTab == CALENDAR_TAB_MONTH) CalendarMonthText(sz);
  else CalendarWeekText(CalendarMonday(), sz, 64);
  int i = (int)SendMessageW(s_cal.hwndToolbar, TB_COMMANDTOINDEX, CALENDAR_IDM_TITLE, 0);
  TBBUTTON button;
  if (i < 0 || !SendMessageW(s_cal.hwndToolbar, TB_GETBUTTON, (WPARAM)i, (LPARAM)&button)) return;
  SendMessageW(s_cal.hwndToolbar, TB_DELETEBUTTON, (WPARAM)i, 0);
  button.iString = (INT_PTR)sz;
  SendMessageW(s_cal.hwndToolbar, TB_INSERTBUTTONW, (WPARAM)i, (LPARAM)&button);
}

// The texts of the filled grid: the subjects that start in each slot.
void CalendarFillTexts(void) {
  int cRows = CalendarRows(), cBoxes = CalendarColumns() * cRows;
  WCHAR aszText[BOX_MAX][BOX_TEXT_MAX];
  memset(aszText, 0, sizeof(aszText));
  for (int i = 0; i < s_cal.cAppts; i++) {
    const CalendarAppt& a = s_cal.aAppts[i];
    int nColumn = a.nDay - CalendarMonday(), nRow = CalendarSlotOf(s_cal.fWorkHours, a.nMinute);
    if (nColumn < 0 || nColumn >= CalendarColumns() || nRow < 0 || !CalendarShows(a)) continue;
    WCHAR* psz = aszText[nColumn * cRows + nRow];
    size_t cch = wcslen(psz);
    if (cch) wcsncat(psz, TEXT(", "), BOX_TEXT_MAX - 1 - cch);
    wcsncat(psz, a.szSubject, BOX_TEXT_MAX - 1 - wcslen(psz));
  }
  for (int i = 0; i < cBoxes; i++) SendMessageW(s_cal.hwndBoxes, BSM_SETBOXTEXT, (WPARAM)i, (LPARAM)aszText[i]);
}

// The grid is built only while the Week page shows: an empty grid is filled once the week's
// appointments have been read (the timer), a moment after the page came up or after the week or
// the layout changed under it. Hidden, it stays empty until the page is shown again.
void CalendarScheduleFill(void) {
  if (s_cal.nTab == CALENDAR_TAB_WEEK && SendMessageW(s_cal.hwndBoxes, BSM_GETCOUNT, 0, 0) == 0)
    SetTimer(s_cal.hwndMain, kFillTimer, CALENDAR_FILL_DELAY_MS, NULL);
}

// The week or the layout changed: the grid is emptied at once (and filled again as above); the
// other views follow now.
void CalendarWeekChanged(void) {
  if (!s_cal.fWeekends && s_cal.nDay > 4) s_cal.nDay = 4;
  SendMessageW(s_cal.hwndBoxes, BSM_RESETCONTENT, 0, 0);
  CalendarScheduleFill();
  CalendarShowDay();
  CalendarShowMonth();
  CalendarShowStatus();
  CalendarShowTitle();
}

void CalendarOnFillTimer(void) {
  KillTimer(s_cal.hwndMain, kFillTimer);
  s_cal.cAppts = CalendarLoadAppointments(s_cal.aAppts, CALENDAR_APPT_MAX);
  SendMessageW(s_cal.hwndBoxes, BSM_SETGRID, (WPARAM)CalendarColumns(), (LPARAM)CalendarRows());
  CalendarFillTexts();
  CalendarShowStatus();
}

// The selection changed (a tap, or a restore that tells the page): the Day view shows the day
// of the first selected box.
void CalendarSelectionChanged(void) {
  DWORD adwBoxes[BOX_MAX];
  if (CalendarSelection(adwBoxes) > 0) {
    s_cal.nDay = (int)adwBoxes[0] / CalendarRows();
    CalendarShowDay();
    CalendarShowTitle();
  }
  CalendarShowStatus();
}

void CalendarShowPage(int nTab) {
  s_cal.nTab = nTab;
  for (int i = 0; i < CALENDAR_TAB_COUNT; i++)
    ShowWindow(s_cal.ahwndPage[i], i == nTab ? SW_SHOW : SW_HIDE);
  CalendarShowTitle();
  CalendarScheduleFill();
}

void CalendarGoToWeek(int nWeek) {
  if (nWeek < 0 || nWeek >= CALENDAR_WEEKS || nWeek == s_cal.nWeek) return;
  s_cal.nWeek = nWeek;
  SendMessageW(s_cal.hwndWeek, CB_SETCURSEL, (WPARAM)nWeek, 0);
  CalendarWeekChanged();
}

// The title button: today's week, and today in the Day view.
void CalendarGoToToday(void) {
  int nToday = CalendarDayFromYmd(CALENDAR_TODAY);
  CalendarGoToWeek((nToday - s_cal.nFirstMonday) / 7);
  s_cal.nDay = CalendarWeekday(nToday);
  if (!s_cal.fWeekends && s_cal.nDay > 4) s_cal.nDay = 4;
  CalendarShowDay();
  CalendarShowTitle();
}

// ---- The new-appointment dialog -------------------------------------------------------------------

INT_PTR CALLBACK CalendarNewDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
      SetFocus(GetDlgItem(hDlg, CALENDAR_IDC_NEW_SUBJECT));
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        WCHAR* pszOut = (WCHAR*)GetWindowLongPtrW(hDlg, GWLP_USERDATA);
        GetDlgItemTextW(hDlg, CALENDAR_IDC_NEW_SUBJECT, pszOut, CALENDAR_SUBJECT_MAX);
        EndDialog(hDlg, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(hDlg, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// An appointment with the typed subject at the start of every selected slot, stored at once.
void CalendarNewAppointment(void) {
  DWORD adwBoxes[BOX_MAX];
  int c = CalendarSelection(adwBoxes);
  if (c == 0) {
    MessageBoxW(s_cal.hwndMain, TEXT("Select one or more slots of the week first."),
                CALENDAR_TITLE, MB_OK | MB_ICONINFORMATION);
    return;
  }
  WCHAR szSubject[CALENDAR_SUBJECT_MAX] = {0};
  if (DialogBoxParamW(s_cal.hInstance, MAKEINTRESOURCEW(CALENDAR_IDD_NEW), s_cal.hwndMain,
                      CalendarNewDlgProc, (LPARAM)szSubject) != IDOK ||
      !szSubject[0])
    return;
  const CalendarSlot* pSlots;
  int cRows = CalendarSlots(s_cal.fWorkHours, &pSlots);
  s_cal.cAppts = CalendarLoadAppointments(s_cal.aAppts, CALENDAR_APPT_MAX);
  for (int k = 0; k < c && s_cal.cAppts < CALENDAR_APPT_MAX; k++) {
    CalendarAppt& a = s_cal.aAppts[s_cal.cAppts++];
    a.nDay = CalendarMonday() + (int)adwBoxes[k] / cRows;
    a.nMinute = pSlots[adwBoxes[k] % cRows].nStartHour * 60;
    wcscpy(a.szSubject, szSubject);
  }
  if (!CalendarSaveAppointments(s_cal.aAppts, s_cal.cAppts))
    MessageBoxW(s_cal.hwndMain, TEXT("The appointment could not be saved."), CALENDAR_TITLE,
                MB_OK | MB_ICONERROR);
  s_cal.cAppts = CalendarLoadAppointments(s_cal.aAppts, CALENDAR_APPT_MAX);
  CalendarFillTexts();
  CalendarShowDay();
  CalendarShowMonth();
}

// ---- Pages ----------------------------------------------------------------------------------------

// The page's controls fill it: a title line on top when it has one, the list or the grid below.
void CalendarLayoutPage(HWND hwndPage) {
  RECT rc;
  GetClientRect(hwndPage, &rc);
  HWND hwndTitle = NULL, hwndBody = NULL;
  for (HWND h = GetWindow(hwndPage, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    int id = GetDlgCtrlID(h);
    if (id == CALENDAR_IDC_DAY_TITLE || id == CALENDAR_IDC_MONTH_TITLE) hwndTitle = h;
    else hwndBody = h;
  }
  int y = 0;
  if (hwndTitle) {
    MoveWindow(hwndTitle, 0, 0, rc.right, 14, TRUE);
    y = 16;
  }
  if (hwndBody) MoveWindow(hwndBody, 0, y, rc.right, rc.bottom - y, TRUE);
}

INT_PTR CALLBACK CalendarPageDlgProc(HWND hDlg, UINT uMsg, WPARAM, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG: return FALSE;
    case WM_SIZE: CalendarLayoutPage(hDlg); return TRUE;
    case WM_NOTIFY: {
      const NMHDR* pHdr = (const NMHDR*)lParam;
      if (pHdr && pHdr->idFrom == CALENDAR_IDC_BOXES && pHdr->code == BXN_SELCHANGE) {
        CalendarSelectionChanged();
        return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

// ---- Main window ----------------------------------------------------------------------------------

BOOL CalendarCreateToolbar(HWND hwnd) {
  s_cal.hwndToolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, TEXT(""), WS_CHILD | WS_VISIBLE, 0, 0,
                                      kMainCx, kToolbarCy, hwnd,
                                      (HMENU)(INT_PTR)CALENDAR_IDC_TOOLBAR, s_cal.hInstance, NULL);
  if (!s_cal.hwndToolbar) return FALSE;
  static const struct {
    int id;
    BYTE fsStyle;
    const WCHAR* pszText;
  } s_aButtons[] = {
      {CALENDAR_IDM_PREVWEEK, TBSTYLE_BUTTON, TEXT("Previous week")},
      {CALENDAR_IDM_NEXTWEEK, TBSTYLE_BUTTON, TEXT("Next week")},
      {0, TBSTYLE_SEP, NULL},
      {CALENDAR_IDM_WORKWEEK, TBSTYLE_CHECKGROUP, TEXT("Work week")},
      {CALENDAR_IDM_FULLWEEK, TBSTYLE_CHECKGROUP, TEXT("Full week")},
      {0, TBSTYLE_SEP, NULL},
      {CALENDAR_IDM_WORKHOURS, TBSTYLE_CHECK, TEXT("Show work hours")},
      {0, TBSTYLE_SEP, NULL},
      {CALENDAR_IDM_NEW, TBSTYLE_BUTTON, TEXT("New")},
      {0, TBSTYLE_SEP, NULL},
      {CALENDAR_IDM_TITLE, TBSTYLE_BUTTON, TEXT("Today")},
  };
  const int c = (int)(sizeof(s_aButtons) / sizeof(s_aButtons[0]));
  TBBUTTON aButtons[c];
  memset(aButtons, 0, sizeof(aButtons));
  for (int i = 0; i < c; i++) {
    aButtons[i].iBitmap = i;
    aButtons[i].idCommand = s_aButtons[i].id;
    aButtons[i].fsStyle = s_aButtons[i].fsStyle;
    aButtons[i].fsState = TBSTATE_ENABLED;
    if (s_aButtons[i].id == (s_cal.fWeekends ? CALENDAR_IDM_FULLWEEK : CALENDAR_IDM_WORKWEEK))
      aButtons[i].fsState |= TBSTATE_CHECKED;
    if (s_aButtons[i].id == CALENDAR_IDM_WORKHOURS && s_cal.fWorkHours) aButtons[i].fsState |= TBSTATE_CHECKED;
    aButtons[i].iString = s_aButtons[i].pszText ? (INT_PTR)s_aButtons[i].pszText : -1;
  }
  SendMessageW(s_cal.hwndToolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  return SendMessageW(s_cal.hwndToolbar, TB_ADDBUTTONSW, (WPARAM)c, (LPARAM)aButtons) != 0;
}

BOOL CalendarCreateWeekPicker(HWND hwnd) {
  s_cal.hwndWeek = CreateWindowExW(0, WC_COMBOBOXW, TEXT(""), WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST,
                                   4, kToolbarCy + 2, 200, 120, hwnd,
                                   (HMENU)(INT_PTR)CALENDAR_IDC_WEEK, s_cal.hInstance, NULL);
  if (!s_cal.hwndWeek) return FALSE;
  for (int i = 0; i < CALENDAR_WEEKS; i++) {
    WCHAR sz[64];
    CalendarWeekText(s_cal.nFirstMonday + i * 7, sz, 64);
    SendMessageW(s_cal.hwndWeek, CB_ADDSTRING, 0, (LPARAM)sz);
  }
  SendMessageW(s_cal.hwndWeek, CB_SETCURSEL, (WPARAM)s_cal.nWeek, 0);
  return TRUE;
}

BOOL CalendarCreateTabs(HWND hwnd) {
  s_cal.hwndTabs = CreateWindowExW(0, WC_TABCONTROLW, TEXT(""), WS_CHILD | WS_VISIBLE, 210,
                                   kToolbarCy + 2, kMainCx - 220, kRowCy, hwnd,
                                   (HMENU)(INT_PTR)CALENDAR_IDC_TABS, s_cal.hInstance, NULL);
  if (!s_cal.hwndTabs) return FALSE;
  static const WCHAR* const s_apszTabs[CALENDAR_TAB_COUNT] = {TEXT("Day"), TEXT("Week"), TEXT("Month")};
  for (int i = 0; i < CALENDAR_TAB_COUNT; i++) {
    TCITEMW item;
    memset(&item, 0, sizeof(item));
    item.mask = TCIF_TEXT;
    item.pszText = (LPWSTR)s_apszTabs[i];
    SendMessageW(s_cal.hwndTabs, TCM_INSERTITEMW, (WPARAM)i, (LPARAM)&item);
  }
  SendMessageW(s_cal.hwndTabs, TCM_SETCURSEL, CALENDAR_TAB_DAY, 0);
  return TRUE;
}

BOOL CalendarCreatePages(HWND hwnd) {
  static const int s_aidd[CALENDAR_TAB_COUNT] = {CALENDAR_IDD_DAY, CALENDAR_IDD_WEEK, CALENDAR_IDD_MONTH};
  static const int s_aid[CALENDAR_TAB_COUNT] = {CALENDAR_IDC_PAGE_DAY, CALENDAR_IDC_PAGE_WEEK,
                                                CALENDAR_IDC_PAGE_MONTH};
  int y = kToolbarCy + kRowCy + 6;
  for (int i = 0; i < CALENDAR_TAB_COUNT; i++) {
    HWND h = CreateDialogParamW(s_cal.hInstance, MAKEINTRESOURCEW(s_aidd[i]), hwnd,
                                CalendarPageDlgProc, 0);
    if (!h) return FALSE;
    SetWindowLongW(h, GWL_ID, s_aid[i]);
    MoveWindow(h, 4, y, kMainCx - 8, kMainCy - y - kStatusCy - 30, TRUE);
    CalendarLayoutPage(h);
    s_cal.ahwndPage[i] = h;
  }
  static const WCHAR* const s_apszDay[] = {TEXT("Time"), TEXT("Appointment")};
  static const WCHAR* const s_apszMonth[] = {TEXT("Day"), TEXT("Time"), TEXT("Appointment")};
  ListAddColumns(GetDlgItem(s_cal.ahwndPage[CALENDAR_TAB_DAY], CALENDAR_IDC_DAY_LIST), s_apszDay, 2);
  ListAddColumns(GetDlgItem(s_cal.ahwndPage[CALENDAR_TAB_MONTH], CALENDAR_IDC_MONTH_LIST), s_apszMonth, 3);
  s_cal.hwndBoxes = GetDlgItem(s_cal.ahwndPage[CALENDAR_TAB_WEEK], CALENDAR_IDC_BOXES);
  return s_cal.hwndBoxes != NULL;
}

LRESULT CalendarOnCreate(HWND hwnd) {
  s_cal.hwndMain = hwnd;
  if (!CalendarCreateToolbar(hwnd) || !CalendarCreateWeekPicker(hwnd) || !CalendarCreateTabs(hwnd) ||
      !CalendarCreatePages(hwnd))
    return -1;
  s_cal.hwndStatus = CreateWindowExW(0, WC_STATICW, TEXT(""), WS_CHILD | WS_VISIBLE, 4,
                                     kMainCy - kStatusCy - 28, kMainCx - 8, kStatusCy, hwnd,
                                     (HMENU)(INT_PTR)CALENDAR_IDC_STATUS, s_cal.hInstance, NULL);
  if (!s_cal.hwndStatus) return -1;
  CalendarShowPage(CALENDAR_TAB_DAY);
  CalendarWeekChanged();
  return 0;
}

// "Show work hours" was tapped (or set by someone else who then sent the command): the toolbar
// holds the state.
void CalendarOnWorkHours(void) {
  BOOL fChecked = SendMessageW(s_cal.hwndToolbar, TB_ISBUTTONCHECKED, CALENDAR_IDM_WORKHOURS, 0) != 0;
  if (s_cal.fWorkHours == fChecked) return;
  s_cal.fWorkHours = fChecked;
  CalendarWeekChanged();
}

// "Work week" or "Full week" was chosen. The command names the week; the group is set to match,
// since whoever checked the button from outside may have left the other one checked too.
void CalendarOnWeekLength(int id) {
  BOOL fWeekends = id == CALENDAR_IDM_FULLWEEK;
  SendMessageW(s_cal.hwndToolbar, TB_CHECKBUTTON, CALENDAR_IDM_FULLWEEK, MAKELONG(fWeekends, 0));
  SendMessageW(s_cal.hwndToolbar, TB_CHECKBUTTON, CALENDAR_IDM_WORKWEEK, MAKELONG(!fWeekends, 0));
  if (s_cal.fWeekends == fWeekends) return;
  s_cal.fWeekends = fWeekends;
  CalendarWeekChanged();
}

void CalendarOnCommand(WPARAM wParam) {
  switch (LOWORD(wParam)) {
    case CALENDAR_IDM_PREVWEEK: CalendarGoToWeek(s_cal.nWeek - 1); break;
    case CALENDAR_IDM_NEXTWEEK: CalendarGoToWeek(s_cal.nWeek + 1); break;
    case CALENDAR_IDM_WORKWEEK:
    case CALENDAR_IDM_FULLWEEK: CalendarOnWeekLength(LOWORD(wParam)); break;
    case CALENDAR_IDM_WORKHOURS: CalendarOnWorkHours(); break;
    case CALENDAR_IDM_NEW: CalendarNewAppointment(); break;
    case CALENDAR_IDM_TITLE: CalendarGoToToday(); break;
    case CALENDAR_IDC_WEEK:
      if (HIWORD(wParam) == CBN_SELCHANGE)
        CalendarGoToWeek((int)SendMessageW(s_cal.hwndWeek, CB_GETCURSEL, 0, 0));
      break;
  }
}

LRESULT CalendarOnNotify(const NMHDR* pHdr) {
  if (pHdr && pHdr->idFrom == CALENDAR_IDC_TABS && pHdr->code == TCN_SELCHANGE)
    CalendarShowPage((int)SendMessageW(s_cal.hwndTabs, TCM_GETCURSEL, 0, 0));
  return 0;
}

LRESULT CALLBACK CalendarWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE: return CalendarOnCreate(hwnd);
    case WM_COMMAND: CalendarOnCommand(wParam); return 0;
    case WM_NOTIFY: return CalendarOnNotify((const NMHDR*)lParam);
    case WM_TIMER:
      if (wParam == kFillTimer) CalendarOnFillTimer();
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
  }
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

// Starts on the Day tab of today's week, weekends shown, all hours; a second start brings the
// running calendar to the front.
int CalendarMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int) {
  HWND hwndRunning = FindWindowW(CALENDAR_CLASS, NULL);
  if (hwndRunning) {
    SetForegroundWindow(hwndRunning);
    return 0;
  }
  memset(&s_cal, 0, sizeof(s_cal));
  s_cal.hInstance = hInstance;
  int nToday = CalendarDayFromYmd(CALENDAR_TODAY);
  s_cal.nFirstMonday = CalendarMondayOf(nToday) - CALENDAR_WEEKS_BEFORE * 7;
  s_cal.nWeek = CALENDAR_WEEKS_BEFORE;
  s_cal.nDay = CalendarWeekday(nToday);
  s_cal.fWeekends = TRUE;
  s_cal.fWorkHours = FALSE;
  s_cal.cAppts = CalendarLoadAppointments(s_cal.aAppts, CALENDAR_APPT_MAX);
  WNDCLASSW wc;
  memset(&wc, 0, sizeof(wc));
  wc.lpfnWndProc = CalendarWndProc;
  wc.hInstance = hInstance;
  wc.lpszClassName = CALENDAR_CLASS;
  if (!RegisterClassW(&wc) || !CalendarRegisterBoxClass(hInstance)) return 1;
  HWND hwnd = CreateWindowExW(0, CALENDAR_CLASS, CALENDAR_TITLE,
                              WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, kMainCx,
                              kMainCy, NULL, NULL, hInstance, NULL);
  if (!hwnd) return 1;
  SetForegroundWindow(hwnd);
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return (int)msg.wParam;
}

BOOL CalendarSeedDevice(void) { return CalendarSeed(); }

const bool s_fCalendarRegistered =
    WorldRegisterApp({CALENDAR_PATH, CalendarMain, CalendarSeedDevice, FALSE, 560});

}  // namespace
