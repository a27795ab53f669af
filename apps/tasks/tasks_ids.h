// Identifiers shared by the Tasks program's resources (tasks.rc) and its code: dialogs, their
// fields and the main window's controls. Plain #defines only, so that the resource compiler
// reads this file too.
#ifndef OSTREL_TASKS_IDS_H
#define OSTREL_TASKS_IDS_H

// ---- Main window ---------------------------------------------------------------------------------
#define IDC_TASKS_LIST 100    // the task list (SysListView32, report view)
#define IDC_TASKS_OPEN 101    // "Open": shows the selected task's form
#define IDC_TASKS_NEW 102     // "New": names a new task (dialog IDD_TASKS_NEW) and opens its form
#define IDC_TASKS_DELETE 103  // "Delete": removes the selected task after a question

// ---- The task form (dialog IDD_TASKS_FORM, window class "ASForm") ----------------------------------
#define IDD_TASKS_FORM 200
#define IDC_TASKS_SUBJECT 201   // Edit
#define IDC_TASKS_STARTS 202    // Edit
#define IDC_TASKS_DUE 203       // Edit
#define IDC_TASKS_REMIND 204    // Edit
#define IDC_TASKS_PRIORITY 205  // ComboBox (drop-down list): Low, Normal, High
#define IDC_TASKS_CATEGORY 206  // ComboBox (drop-down list): the categories
#define IDC_TASKS_DONE 207      // check box "Completed"
#define IDC_TASKS_NOTES 208     // multi-line Edit
#define IDC_TASKS_CONTACT 209   // Edit
#define IDC_TASKS_PHONE 210     // Edit
#define IDC_TASKS_PLACE 211     // Edit
#define IDC_TASKS_PROJECT 212   // Edit (right column)
#define IDC_TASKS_OWNER 213     // Edit (right column)
#define IDC_TASKS_BUDGET 214    // Edit (right column)
#define IDC_TASKS_COMPLETE 215  // ScrollBar (horizontal, right column): percent complete, 0 to 100
#define IDC_TASKS_PERCENT 216   // Static: the percentage the bar shows, "40%"

// ---- The dialog that names a new task ---------------------------------------------------------------
#define IDD_TASKS_NEW 300
#define IDC_TASKS_NEWSUBJECT 301  // Edit

#endif
