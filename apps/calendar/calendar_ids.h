// Identifiers shared by the calendar's resources (calendar.rc) and its code: its dialogs and their
// controls. Plain #defines only, so that the resource compiler reads this file too.
#ifndef OSTREL_CALENDAR_IDS_H
#define OSTREL_CALENDAR_IDS_H

// The pages of the three tabs.
#define CALENDAR_IDD_DAY 400
#define CALENDAR_IDC_DAY_TITLE 401   // Static: "Wednesday 4 March 2026"
#define CALENDAR_IDC_DAY_LIST 402    // SysListView32 (report): columns Time, Appointment
#define CALENDAR_IDD_WEEK 410
#define CALENDAR_IDC_BOXES 411       // BOXSELECT: the week's slots
#define CALENDAR_IDD_MONTH 420
#define CALENDAR_IDC_MONTH_TITLE 421 // Static: "March 2026"
#define CALENDAR_IDC_MONTH_LIST 422  // SysListView32 (report): columns Day, Time, Appointment

// The new-appointment dialog, owned by the main window; caption "New appointment".
#define CALENDAR_IDD_NEW 430
#define CALENDAR_IDC_NEW_SUBJECT 431  // Edit: the subject

#endif
