// Tasks: the handheld's to-do program (\Windows\tasks.exe). A list of tasks and, for one task at
// a time, a form larger than the screen (window class "ASForm") that scrolls its fields with its
// own scroll bars. Its public constants: where it lives and keeps its tasks, its window classes,
// control identifiers and messages, for the tour and the tests.
#ifndef OSTREL_TASKS_H
#define OSTREL_TASKS_H

#include "wince.h"
#include "tasks_ids.h"

#define TASKS_PATH TEXT("\\Windows\\tasks.exe")
#define TASKS_MAIN_CLASS TEXT("TasksMain")  // the main window: the task list and its buttons
#define TASKS_MAIN_TITLE TEXT("Tasks")
#define TASKS_FORM_CLASS TEXT("ASForm")     // the task form, titled with the task's subject;
                                            // owned by the main window, which it disables

// The tasks live in the registry: one subkey per task under TASKS_REG_KEY, named by the task's
// number ("1", "2", ...), which is also the item data of its row in the list.
#define TASKS_REG_ROOT HKEY_CURRENT_USER
#define TASKS_REG_KEY TEXT("Software\\Samples\\Tasks")
// Values of a task's key: texts (REG_SZ) but for the priority and the completed flag (REG_DWORD).
#define TASKS_VAL_SUBJECT TEXT("Subject")
#define TASKS_VAL_STARTS TEXT("Starts")
#define TASKS_VAL_DUE TEXT("Due")
#define TASKS_VAL_REMIND TEXT("Remind")
#define TASKS_VAL_PRIORITY TEXT("Priority")  // 0 Low, 1 Normal, 2 High
#define TASKS_VAL_CATEGORY TEXT("Category")  // one of the category combo box's entries
#define TASKS_VAL_DONE TEXT("Done")          // 1 when completed
#define TASKS_VAL_NOTES TEXT("Notes")
#define TASKS_VAL_CONTACT TEXT("Contact")
#define TASKS_VAL_PHONE TEXT("Phone")
#define TASKS_VAL_PLACE TEXT("Place")
#define TASKS_VAL_PROJECT TEXT("Project")
#define TASKS_VAL_OWNER TEXT("Owner")
#define TASKS_VAL_BUDGET TEXT("Budget")
#define TASKS_VAL_COMPLETE TEXT("Complete")  // REG_DWORD: percent complete, 0 to 100

// The form's "Complete" bar: a tap on an arrow moves it by TASKS_COMPLETE_LINE percent, a tap on
// its track by TASKS_COMPLETE_PAGE; a tapped bar takes the focus.
#define TASKS_COMPLETE_LINE 5
#define TASKS_COMPLETE_PAGE 25

// The seeded tasks: numbers 1 to TASKS_SEED_COUNT, listed in that order.
#define TASKS_SEED_COUNT 10
#define TASKS_SEED_DENTIST TEXT("Book the dentist")      // task 3
#define TASKS_SEED_REPORT TEXT("Quarterly report")       // task 5
#define TASKS_SEED_TYRES TEXT("Change the winter tyres")  // task 8

// The list's columns: subject, priority, due, category.
#define TASKS_COLUMN_SUBJECT 0
#define TASKS_COLUMN_PRIORITY 1

// Each scroll position of the form moves its fields by this many pixels, in both directions.
#define TASKS_SCROLL_UNIT 10

// Asked of the main window or a form (SendMessageW, no parameters): the identifier of its control
// (a form: its field) that has the focus, 0 when the focus is elsewhere.
#define TASKS_FM_FOCUSFIELD (WM_APP + 0x40)

#endif
