// Shared by the calendar's sources: dates, the appointment store and the names of days, months
// and time slots.
#ifndef APPS_CALENDAR_CALENDAR_INTERNAL_H
#define APPS_CALENDAR_CALENDAR_INTERNAL_H

#include "calendar.h"

// ---- Dates: a day is its number of days since 1 January 1970 ------------------------------------
int CalendarDayFromDate(int nYear, int nMonth, int nDayOfMonth);
void CalendarDateFromDay(int nDay, int* pnYear, int* pnMonth, int* pnDayOfMonth);
int CalendarDayFromYmd(DWORD dwYmd);     // yyyymmdd
DWORD CalendarYmdFromDay(int nDay);
int CalendarWeekday(int nDay);           // 0 = Monday ... 6 = Sunday
int CalendarMondayOf(int nDay);          // the Monday of the day's week
int CalendarIsoWeek(int nDay);           // 1 to 53
extern const WCHAR* const g_apszCalendarDayShort[7];    // "Mon" ... "Sun"
extern const WCHAR* const g_apszCalendarDayLong[7];     // "Monday" ... "Sunday"
extern const WCHAR* const g_apszCalendarMonthShort[12]; // "Jan" ... "Dec"
extern const WCHAR* const g_apszCalendarMonthLong[12];  // "January" ... "December"

// The week picker's entry of the week that starts on nMonday: "Week 10, 2 Mar 2026".
void CalendarWeekText(int nMonday, WCHAR* pszOut, int cchOut);

// ---- Time slots of the week grid ------------------------------------------------------------------
struct CalendarSlot {
  int nStartHour;  // first hour of the slot
  int nEndHour;    // hour at which the slot ends
};
// The rows of the grid: work hours (three slots, 09 to 18) or the whole day (four, 06 to 22).
int CalendarSlots(BOOL fWorkHours, const CalendarSlot** ppSlots);
// The slot that holds the minute of the day, or -1.
int CalendarSlotOf(BOOL fWorkHours, int nMinute);

// ---- Appointments ---------------------------------------------------------------------------------
#define CALENDAR_SUBJECT_MAX 40   // characters of a subject, with the terminator
#define CALENDAR_APPT_MAX 200     // appointments the store holds

struct CalendarAppt {
  int nDay;                              // the day
  int nMinute;                           // start, minutes after midnight
  WCHAR szSubject[CALENDAR_SUBJECT_MAX]; // what it is
  int nOrder;                            // place in the store: earlier entries first at one time
};

// Reads every appointment from the registry, ordered by day, start and place in the store; the
// count (0 when the key
// is missing). At most cMax are read.
int CalendarLoadAppointments(CalendarAppt* pAppts, int cMax);
// Replaces the stored appointments with these. FALSE when the registry cannot be written.
BOOL CalendarSaveAppointments(const CalendarAppt* pAppts, int cAppts);
// The sample appointments of a fresh device, around today.
BOOL CalendarSeed(void);

#endif
