// What the Tasks program's own files share: the task record and its store, the main window's
// services that the form calls, and the form's creation.
#ifndef OSTREL_TASKS_INTERNAL_H
#define OSTREL_TASKS_INTERNAL_H

#include "tasks.h"

#define TASKS_TEXT_MAX 256  // characters of a task's text field, terminator included
#define TASKS_PRIORITY_COUNT 3
#define TASKS_TASKBAR_CY 26  // the shell's taskbar at the bottom of the screen: the program's
                             // windows cover the screen above it

// One task as the store keeps it.
typedef struct TasksRecord {
  int nId;                          // the task's number (its registry key)
  WCHAR szSubject[TASKS_TEXT_MAX];  // shown in the list and as the form's title
  WCHAR szStarts[TASKS_TEXT_MAX];
  WCHAR szDue[TASKS_TEXT_MAX];
  WCHAR szRemind[TASKS_TEXT_MAX];
  DWORD dwPriority;                 // 0 Low, 1 Normal, 2 High
  WCHAR szCategory[TASKS_TEXT_MAX];
  DWORD dwDone;                     // 1 when completed
  DWORD dwComplete;                 // percent complete, 0 to 100
  WCHAR szNotes[TASKS_TEXT_MAX * 4];
  WCHAR szContact[TASKS_TEXT_MAX];
  WCHAR szPhone[TASKS_TEXT_MAX];
  WCHAR szPlace[TASKS_TEXT_MAX];
  WCHAR szProject[TASKS_TEXT_MAX];
  WCHAR szOwner[TASKS_TEXT_MAX];
  WCHAR szBudget[TASKS_TEXT_MAX];
} TasksRecord;

extern HINSTANCE g_hTasksInstance;  // the program's instance (its resources)

// ---- Store (tasks_store.cpp) ------------------------------------------------------------------------
// The priority's name ("Low", "Normal", "High"); "Normal" for a value out of range.
LPCWSTR TasksPriorityName(DWORD dwPriority);
// The categories offered by the form, NULL-terminated.
extern const LPCWSTR g_apszTasksCategories[];
// Fills *pTask from the task's key; FALSE when there is no such task. Missing values read as
// empty texts (priority Normal).
BOOL TasksLoad(int nId, TasksRecord* pTask);
// Writes every field of the task to its key (created when missing); FALSE on failure.
BOOL TasksSave(const TasksRecord* pTask);
// Removes the task's key; FALSE when it could not.
BOOL TasksDelete(int nId);
// The numbers of the stored tasks in ascending order: writes at most cMax, returns how many exist.
int TasksListIds(int* pnIds, int cMax);
// Writes the seeded tasks (a fresh device); FALSE when one could not be written.
BOOL TasksSeed(void);
// A number no stored task uses (one more than the highest).
int TasksNextId(void);
// An empty task (priority Normal, first category) with the given number and subject.
void TasksInitRecord(TasksRecord* pTask, int nId, LPCWSTR pszSubject);

// ---- Main window (tasks_main.cpp) ---------------------------------------------------------------------
// The form saved the task: its row shows the new values.
void TasksMainTaskSaved(const TasksRecord* pTask);
// The form hwndForm is going: when it is the open one, the main window takes the input back.
void TasksMainFormClosed(HWND hwndForm);

// ---- Form (tasks_form.cpp) ------------------------------------------------------------------------------
// Registers the "ASForm" class; FALSE on failure.
BOOL TasksFormRegister(HINSTANCE hInstance);
// Opens the form of the task, owned by hwndOwner; the form window, or NULL when the task cannot be
// read or the window not made.
HWND TasksFormOpen(HWND hwndOwner, int nId);
// The task the form shows; 0 when hwndForm is not a task form.
int TasksFormTaskId(HWND hwndForm);
// Lets the form see a key of the program's message loop first (paging keys scroll it); TRUE when
// the form used the message.
BOOL TasksFormPreTranslate(HWND hwndForm, const MSG* pMsg);

#endif
