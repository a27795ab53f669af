// The calendar's dates, time slots and appointment store (one registry value per appointment).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "calendar_internal.h"

// Indexed by CalendarWeekday, so index 0 is Monday; day 0 (1970-01-01) gives index 3, Thursday.
const WCHAR* const g_apszCalendarDayShort[7] = {TEXT("Mon"), TEXT("Tue"), TEXT("Wed"), TEXT("Thu"),
                                                TEXT("Fri"), TEXT("Sat"), TEXT("Sun")};
const WCHAR* const g_apszCalendarDayLong[7] = {TEXT("Monday"), TEXT("Tuesday"), TEXT("Wednesday"),
                                               TEXT("Thursday"), TEXT("Friday"), TEXT("Saturday"),
                                               TEXT("Sunday")};
const WCHAR* const g_apszCalendarMonthShort[12] = {
    TEXT("Jan"), TEXT("Feb"), TEXT("Mar"), TEXT("Apr"), TEXT("May"), TEXT("Jun"),
    TEXT("Jul"), TEXT("Aug"), TEXT("Sep"), TEXT("Oct"), TEXT("Nov"), TEXT("Dec")};
// Indexed by month minus one, as CalendarWeekText does with the short names.
const WCHAR* const g_apszCalendarMonthLong[12] = {
    TEXT("January"), TEXT("February"), TEXT("March"),     TEXT("April"),
    TEXT("May"),     TEXT("June"),     TEXT("July"),      TEXT("August"),
    TEXT("September"), TEXT("October"), TEXT("November"), TEXT("December")};

// ---- Dates ----------------------------------------------------------------------------------------

// Days since 1970-01-01 of a proleptic Gregorian date (eras of 400 years).
int CalendarDayFromDate(int y, int m, int d) {
  // Counts the year from 1 March, so January and February belong to the previous year and a leap
  // day falls at the end of the counted year.
  y -= m <= 2;
  // Floor division, so years before 0 land in the era below rather than rounding towards zero.
  int era = (y >= 0 ? y : y - 399) / 400;
  int yoe = y - era * 400;
  // Day of the year from 1 March: March 1 gives 0, February 29 gives 365.
  int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Subtracting 719468 makes 1970-01-01 day 0. For example, 2026-03-04: era 5, yoe 26, doy 3, doe
  // 9499, so 730485 + 9499 - 719468 = 20516.
  return era * 146097 + doe - 719468;
}

// Inverse of CalendarDayFromDate: day 20516 gives 2026, 3, 4.
void CalendarDateFromDay(int nDay, int* pnYear, int* pnMonth, int* pnDayOfMonth) {
  int z = nDay + 719468;
  int era = (z >= 0 ? z : z - 146096) / 146097;
  int doe = z - era * 146097;
  // Removes the leap days of the era before dividing by 365, so the last day of a leap year stays
  // in that year.
  int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int y = yoe + era * 400;
  int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int mp = (5 * doy + 2) / 153;
  int d = doy - (153 * mp + 2) / 5 + 1;
  int m = mp < 10 ? mp + 3 : mp - 9;
  *pnYear = y + (m <= 2);
  *pnMonth = m;
  *pnDayOfMonth = d;
}

// Splits yyyymmdd with decimal arithmetic: 20260304 gives 2026, 3, 4.
int CalendarDayFromYmd(DWORD dwYmd) {
  return CalendarDayFromDate((int)(dwYmd / 10000), (int)(dwYmd / 100 % 100), (int)(dwYmd % 100));
}

DWORD CalendarYmdFromDay(int nDay) {
  int y, m, d;
  CalendarDateFromDay(nDay, &y, &m, &d);
  return (DWORD)(y * 10000 + m * 100 + d);
}

// 1970-01-01 was a Thursday.
int CalendarWeekday(int nDay) { return ((nDay % 7) + 7 + 3) % 7; }

// The Monday on or before the day. Adding 10 in CalendarWeekday keeps the result 0 to 6 for
// negative days too. Day 20516 is a Wednesday (2), so its Monday is 20514.
int CalendarMondayOf(int nDay) { return nDay - CalendarWeekday(nDay); }

// The week belongs to the year of its Thursday and is counted from that year's first Thursday.
int CalendarIsoWeek(int nDay) {
  // The year of the week's Thursday decides the week number. For Monday 20514, Thursday 20517 is
  // 2026-03-05; (20517 - 20454) / 7 + 1 = 10.
  int nThursday = CalendarMondayOf(nDay) + 3;
  int y, m, d;
  CalendarDateFromDay(nThursday, &y, &m, &d);
  return (nThursday - CalendarDayFromDate(y, 1, 1)) / 7 + 1;
}

void CalendarWeekText(int nMonday, WCHAR* pszOut, int cchOut) {
  int y, m, d;
  CalendarDateFromDay(nMonday, &y, &m, &d);
  WCHAR sz[1024];
  wsprintfW(sz, TEXT("Week %d, %d %s %d"), CalendarIsoWeek(nMonday), d,
            g_apszCalendarMonthShort[m - 1], y);
  // Cuts the text to cchOut - 1 characters and always ends it, so cchOut must be at least 1.
  wcsncpy(pszOut, sz, (size_t)cchOut - 1);
  pszOut[cchOut - 1] = 0;
}

// ---- Time slots -----------------------------------------------------------------------------------

static const CalendarSlot s_aWorkSlots[] = {{9, 12}, {12, 15}, {15, 18}};
// Each slot covers whole hours, from the start hour up to but not including the end hour.
static const CalendarSlot s_aDaySlots[] = {{6, 10}, {10, 14}, {14, 18}, {18, 22}};

int CalendarSlots(BOOL fWorkHours, const CalendarSlot** ppSlots) {
  *ppSlots = fWorkHours ? s_aWorkSlots : s_aDaySlots;
  return fWorkHours ? (int)(sizeof(s_aWorkSlots) / sizeof(s_aWorkSlots[0]))
                    : (int)(sizeof(s_aDaySlots) / sizeof(s_aDaySlots[0]));
}

// Slot index of a minute of the day, or -1 outside every slot. 12:30 is minute 750: slot 1 in both
// layouts. 08:00 (480) is -1 with work hours.
int CalendarSlotOf(BOOL fWorkHours, int nMinute) {
  const CalendarSlot* pSlots;
  int c = CalendarSlots(fWorkHours, &pSlots);
  for (int i = 0; i < c; i++)
    if (nMinute >= pSlots[i].nStartHour * 60 && nMinute < pSlots[i].nEndHour * 60) return i;
  return -1;
}

// ---- The store ------------------------------------------------------------------------------------

// "yyyymmdd hhmm subject" into an appointment; FALSE when the text is not one.
static BOOL ParseAppt(const WCHAR* psz, CalendarAppt* pAppt) {
  WCHAR* pEnd = NULL;
  long lYmd = wcstol(psz, &pEnd, 10);
  // Needs a space right after each number; the date range rejects years outside 1900 to 2999.
  if (!pEnd || *pEnd != ' ' || lYmd < 19000101 || lYmd > 29991231) return FALSE;
  long lHm = wcstol(pEnd + 1, &pEnd, 10);
  // 0930 parses as 930: hour 9, minute 30, so minute 570.
  if (!pEnd || *pEnd != ' ' || lHm < 0 || lHm / 100 > 23 || lHm % 100 > 59) return FALSE;
  pAppt->nDay = CalendarDayFromYmd((DWORD)lYmd);
  pAppt->nMinute = (int)(lHm / 100 * 60 + lHm % 100);
  // A longer subject is cut to CALENDAR_SUBJECT_MAX - 1 characters.
  wcsncpy(pAppt->szSubject, pEnd + 1, CALENDAR_SUBJECT_MAX - 1);
  pAppt->szSubject[CALENDAR_SUBJECT_MAX - 1] = 0;
  return TRUE;
}

static int CompareAppts(const void* a, const void* b) {
  const CalendarAppt* pa = (const CalendarAppt*)a;
  const CalendarAppt* pb = (const CalendarAppt*)b;
  if (pa->nDay != pb->nDay) return pa->nDay < pb->nDay ? -1 : 1;
  if (pa->nMinute != pb->nMinute) return pa->nMinute < pb->nMinute ? -1 : 1;
  // Equal times keep the order of the registry value names, since qsort alone does not keep the
  // order of equal items.
  if (pa->nOrder != pb->nOrder) return pa->nOrder < pb->nOrder ? -1 : 1;
  return 0;
}

// Returns how many appointments were stored, sorted by day, minute and value name. A missing key
// gives 0, and no more than cMax are read.
int CalendarLoadAppointments(CalendarAppt* pAppts, int cMax) {
  HKEY hKey;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, CALENDAR_REG_KEY, 0, 0, &hKey) != ERROR_SUCCESS) return 0;
  int c = 0;
  for (DWORD i = 0; c < cMax; i++) {
    WCHAR szName[32];
    WCHAR szData[80];
    // One WCHAR is kept free for the terminator written after the call.
    DWORD cchName = 32, cbData = sizeof(szData) - sizeof(WCHAR), dwType = 0;
    LONG l = RegEnumValueW(hKey, i, szName, &cchName, NULL, &dwType, (LPBYTE)szData, &cbData);
    if (l == ERROR_NO_MORE_ITEMS) break;
    // Values that are not strings, or that cannot be read, are skipped, and so are texts that do
    // not parse.
    if (l != ERROR_SUCCESS || dwType != REG_SZ) continue;
    szData[cbData / sizeof(WCHAR)] = 0;
    if (!ParseAppt(szData, &pAppts[c])) continue;
    pAppts[c].nOrder = _wtoi(szName);  // the values are named by their place
    c++;
  }
  RegCloseKey(hKey);
  qsort(pAppts, (size_t)c, sizeof(CalendarAppt), CompareAppts);
  return c;
}

BOOL CalendarSaveAppointments(const CalendarAppt* pAppts, int cAppts) {
  // Deleting the key first means values of removed appointments do not linger. The names are
  // renumbered 0, 1, … in array order.
  RegDeleteKeyW(HKEY_CURRENT_USER, CALENDAR_REG_KEY);
  HKEY hKey;
  DWORD dwDisposition = 0;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, CALENDAR_REG_KEY, 0, NULL, 0, 0, NULL, &hKey,
                      &dwDisposition) != ERROR_SUCCESS)
    return FALSE;
  BOOL fOk = TRUE;
  // Stops at the first value that cannot be written; the values written before it stay.
  for (int i = 0; i < cAppts && fOk; i++) {
    WCHAR szName[16];
    WCHAR szData[1024];
    wsprintfW(szName, TEXT("%d"), i);
    // Minute 570 is written as "0930".
    wsprintfW(szData, TEXT("%lu %02d%02d %s"), CalendarYmdFromDay(pAppts[i].nDay),
              pAppts[i].nMinute / 60, pAppts[i].nMinute % 60, pAppts[i].szSubject);
    fOk = RegSetValueExW(hKey, szName, 0, REG_SZ, (const BYTE*)szData,
                         (DWORD)((wcslen(szData) + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
  }
  RegCloseKey(hKey);
  return fOk;
}

BOOL CalendarSeed(void) {
  static const struct {
    DWORD dwYmd;
    int nHm;
    const WCHAR* pszSubject;
  } s_aSeed[] = {
      {20260225, 1000, TEXT("Car service")},    {20260302, 930, TEXT("Team meeting")},
      {20260303, 1400, TEXT("Dentist")},        {20260304, 800, TEXT("Gym")},
      {20260304, 1230, TEXT("Lunch with Ann")}, {20260305, 1900, TEXT("Concert")},
      {20260307, 1000, TEXT("Market")},         {20260308, 1600, TEXT("Call Mum")},
      {20260310, 900, TEXT("Project review")},  {20260311, 1500, TEXT("Budget meeting")},
      {20260313, 2000, TEXT("Dinner with Bob")},{20260314, 1100, TEXT("Tennis")},
      {20260317, 1000, TEXT("Training")},       {20260319, 1300, TEXT("Lunch with Eva")},
      {20260325, 930, TEXT("Board meeting")},   {20260401, 1200, TEXT("Birthday lunch")},
  };
  const int c = (int)(sizeof(s_aSeed) / sizeof(s_aSeed[0]));
  CalendarAppt aAppts[c];
  for (int i = 0; i < c; i++) {
    aAppts[i].nDay = CalendarDayFromYmd(s_aSeed[i].dwYmd);
    aAppts[i].nMinute = s_aSeed[i].nHm / 100 * 60 + s_aSeed[i].nHm % 100;
    wcscpy(aAppts[i].szSubject, s_aSeed[i].pszSubject);
  }
  // nOrder is not set here; CalendarSaveAppointments names the values by their place in the array.
  if (!CalendarSaveAppointments(aAppts, c)) return FALSE;
  // The Start menu's entry.
  HANDLE h = CreateFileW(TEXT("\\Windows\\Start Menu\\Programs\\Calendar.lnk"), GENERIC_WRITE, 0,
                         NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return TRUE;  // no Start menu folder: the program still runs
  // A shortcut holds the length of its target, "#" and the target.
  static const char s_szTarget[] = "\\Windows\\calendar.exe";
  char szShortcut[64];
  // The target has 21 characters, so the file holds "21#\Windows\calendar.exe", with no terminator
  // written.
  int cch = snprintf(szShortcut, sizeof(szShortcut), "%d#%s", (int)strlen(s_szTarget), s_szTarget);
  DWORD cb = 0;
  WriteFile(h, szShortcut, (DWORD)cch, &cb, NULL);
  CloseHandle(h);
  return TRUE;
}
