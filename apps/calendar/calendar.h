// Calendar: the handheld's appointment book, \Windows\calendar.exe. One main window of class
// "CalendarMain" with a toolbar, a week picker, a tab control Day / Week / Month with one child
// dialog page per tab, and a status line. The Week page holds a "BOXSELECT" control, a grid of
// selectable boxes (one column per day, one row per time slot) whose texts are the appointments.
// The appointments live in the registry; the week shown, the tab, the toolbar's check buttons and
// the selected boxes are the program's state while it runs. Public names for the tour, the tests
// and the database description.
#ifndef APPS_CALENDAR_CALENDAR_H
#define APPS_CALENDAR_CALENDAR_H

#include "wince.h"

#define CALENDAR_PATH TEXT("\\Windows\\calendar.exe")  // device path in the program table
#define CALENDAR_CLASS TEXT("CalendarMain")             // main window class
#define CALENDAR_TITLE TEXT("Calendar")                 // main window title

// ---- Controls of the main window ----------------------------------------------------------------
#define CALENDAR_IDC_TOOLBAR 100  // ToolbarWindow32: the buttons below
#define CALENDAR_IDC_WEEK 101     // ComboBox (drop-down list): the week shown, one entry per week
#define CALENDAR_IDC_TABS 102     // SysTabControl32: "Day", "Week", "Month"
#define CALENDAR_IDC_STATUS 103   // Static: what is selected in the week
#define CALENDAR_IDC_PAGE_DAY 110    // "#32770" child page of the Day tab
#define CALENDAR_IDC_PAGE_WEEK 111   // "#32770" child page of the Week tab
#define CALENDAR_IDC_PAGE_MONTH 112  // "#32770" child page of the Month tab

enum { CALENDAR_TAB_DAY, CALENDAR_TAB_WEEK, CALENDAR_TAB_MONTH, CALENDAR_TAB_COUNT };

// Toolbar buttons (command ids). The check buttons apply to every view; a tap toggles them (in
// the group "Work week" / "Full week" a tap checks one and unchecks the other) and the program
// reads the new state from the toolbar when the command arrives.
#define CALENDAR_IDM_PREVWEEK 201   // button "Previous week"
#define CALENDAR_IDM_NEXTWEEK 202   // button "Next week"
#define CALENDAR_IDM_WORKWEEK 207   // check group button "Work week": Monday to Friday
#define CALENDAR_IDM_FULLWEEK 208   // check group button "Full week": seven days
#define CALENDAR_IDM_WORKHOURS 204  // check button "Show work hours": 09-18 in three slots, else
                                    // 06-22 in four; appointments outside are hidden
#define CALENDAR_IDM_NEW 205        // button "New": an appointment in every selected box
#define CALENDAR_IDM_TITLE 206      // button whose text names what the current tab shows (the day,
                                    // "Week 10, 2 Mar 2026" or "March 2026"); a tap goes to today

// ---- Pages and the new-appointment dialog: identifiers shared with calendar.rc ----------------------
#include "calendar_ids.h"

// ---- The box-selection control "BOXSELECT" -------------------------------------------------------
// A grid of boxes, column by column: box i is column i / rows, row i % rows. A tap toggles the
// box under the stylus and takes the focus; dragging on from there gives every box of the
// rectangle between the first box and the box under the stylus that same new state. When the
// stylus is lifted the parent gets WM_NOTIFY (idFrom = the control's id, code BXN_SELCHANGE).
// A box-select press (BSM_BOXSELECTDOWN) starts a new selection instead: every box loses its
// selection first, so a press outside every box followed by WM_LBUTTONUP clears the selection.
// The boxes exist only once the owner has filled the grid; until then the control reports no
// box. At most BOX_MAX boxes.
#define CALENDAR_BOX_CLASS TEXT("BOXSELECT")
#define BOX_MAX 32        // boxes of one grid
#define BOX_TEXT_MAX 48   // characters of a box text, with its terminator
#define BXN_SELCHANGE 1   // WM_NOTIFY code: the user changed the selection
#define BSM_SELECTFIRST 0x659  // wParam box, lParam nonzero: that box alone is selected (a new
                               // selection starts there); lParam 0: nothing selected. TRUE/FALSE
#define BSM_GETSELECTION 0x65B // wParam capacity n, lParam DWORD[n]: the selected boxes' indices
                               // in order; returns how many were stored
#define BSM_SETSELECT 0x65C    // wParam box, lParam nonzero to select, 0 to deselect. TRUE/FALSE
#define BSM_GETCOUNT 0x65E     // returns the number of boxes (0 while the grid is not filled)
#define BSM_RESETCONTENT 0x660 // removes every box
#define BSM_SETGRID 0x661      // wParam columns, lParam rows: that many empty, unselected boxes
#define BSM_SETBOXTEXT 0x662   // wParam box, lParam LPCWSTR (cut to BOX_TEXT_MAX - 1)
#define BSM_GETBOXTEXT 0x663   // wParam box, lParam WCHAR[BOX_TEXT_MAX]: returns the length, -1
                               // when there is no such box
#define BSM_GETBOXRECT 0x664   // wParam box, lParam RECT*: the box in client coordinates
#define BSM_GETGRID 0x665      // returns MAKELONG(columns, rows) of the filled grid, 0 before
#define BSM_BOXSELECTDOWN 0x80DE  // box-select press: lParam the client point as for
                                  // WM_LBUTTONDOWN; the stroke goes on with WM_MOUSEMOVE and ends
                                  // with WM_LBUTTONUP

// Registers "BOXSELECT" for the calling process. FALSE when it cannot.
BOOL CalendarRegisterBoxClass(HINSTANCE hInstance);

// ---- Data ---------------------------------------------------------------------------------------
// The appointments: one REG_SZ value per appointment under this key (HKEY_CURRENT_USER), the
// value "yyyymmdd hhmm subject"; the names are "0", "1", ... in order.
#define CALENDAR_REG_KEY TEXT("Software\\Brenvik\\Calendar\\Appointments")
// The emulated device has no clock: "today" is this date (yyyymmdd), the week picker lists
// CALENDAR_WEEKS weeks from CALENDAR_WEEKS_BEFORE weeks before today's week on.
#define CALENDAR_TODAY 20260304
#define CALENDAR_WEEKS 52
#define CALENDAR_WEEKS_BEFORE 12
// The boxes are filled this long after the week or the layout changed, or after the Week page came
// up with an empty grid (the appointments of the week are read from the store first). While the
// Week page is hidden the grid is not built: it stays empty until the page shows again.
#define CALENDAR_FILL_DELAY_MS 300

#endif
