// The Tasks program's store: every task is a registry key under TASKS_REG_KEY named by its number,
// with one value per field; and the ten tasks that a fresh device starts with.
#include <string.h>

#include "tasks_internal.h"

// Indexed by a task's dwPriority: 0 is Low, 1 Normal and 2 High. TasksPriorityName and TasksLoad
// both fall back to index 1 for any value outside the table.
static const LPCWSTR s_apszTasksPriorities[TASKS_PRIORITY_COUNT] = {TEXT("Low"), TEXT("Normal"),
                                                                      TEXT("High")};

// The NULL entry ends the list, so it can be walked without a count. Entry 0, "None", is the
// category that TasksInitRecord gives every new record.
const LPCWSTR g_apszTasksCategories[] = {TEXT("None"),    TEXT("Business"), TEXT("Personal"),
                                         TEXT("Errands"), TEXT("Family"),   TEXT("Holiday"),
                                         NULL};

LPCWSTR TasksPriorityName(DWORD dwPriority) {
  // An out-of-range priority shows as "Normal" rather than indexing past the table, which matches
  // the default TasksLoad uses when it clamps.
  return dwPriority < TASKS_PRIORITY_COUNT ? s_apszTasksPriorities[dwPriority]
                                           : s_apszTasksPriorities[1];
}

// The registry path of a task's key.
static void TasksKeyPath(int nId, WCHAR* pszPath, int cchPath) {
  // Sixteen characters hold any int in decimal, sign included: "-2147483648" needs 11 plus the
  // terminator.
  WCHAR szId[16];
  wsprintfW(szId, TEXT("%d"), nId);
  int cchKey = (int)wcslen(TASKS_REG_KEY);
  // The path needs the key, a backslash, the digits and a terminator. For id 12 that is
  // wcslen(TASKS_REG_KEY) + 4, which must not exceed cchPath. When it does not fit, the caller
  // gets an empty string instead of an overrun.
  if (cchKey + 1 + (int)wcslen(szId) + 1 > cchPath) {
    pszPath[0] = 0;
    return;
  }
  wcscpy(pszPath, TASKS_REG_KEY);
  wcscat(pszPath, TEXT("\\"));
  wcscat(pszPath, szId);
}

static void TasksReadText(HKEY hKey, LPCWSTR pszName, WCHAR* pszText, DWORD cchText) {
  // RegQueryValueExW counts in bytes, so the character capacity is converted here; a value longer
  // than the buffer fails the query and reads as empty.
  DWORD dwType = 0, cb = cchText * sizeof(WCHAR);
  pszText[0] = 0;
  if (RegQueryValueExW(hKey, pszName, NULL, &dwType, (LPBYTE)pszText, &cb) != ERROR_SUCCESS ||
      dwType != REG_SZ) {
    // Clears the text again because a failed or wrong-typed query may already have copied bytes
    // into the buffer.
    pszText[0] = 0;
    return;
  }
  // Stored REG_SZ data need not end in a terminator, so the last character is forced to zero to
  // keep the field a proper string.
  pszText[cchText - 1] = 0;
}

// Returns dwDefault when the value is missing, cannot be read into a DWORD, or has another type.
// That lets records written without a field still load.
static DWORD TasksReadNumber(HKEY hKey, LPCWSTR pszName, DWORD dwDefault) {
  DWORD dwType = 0, dwValue = 0, cb = sizeof(dwValue);
  if (RegQueryValueExW(hKey, pszName, NULL, &dwType, (LPBYTE)&dwValue, &cb) != ERROR_SUCCESS ||
      dwType != REG_DWORD)
    return dwDefault;
  return dwValue;
}

static BOOL TasksWriteText(HKEY hKey, LPCWSTR pszName, LPCWSTR pszText) {
  // The byte count includes the terminator: "Ann" is 4 characters, so 8 bytes.
  DWORD cb = (DWORD)((wcslen(pszText) + 1) * sizeof(WCHAR));
  return RegSetValueExW(hKey, pszName, 0, REG_SZ, (const BYTE*)pszText, cb) == ERROR_SUCCESS;
}

static BOOL TasksWriteNumber(HKEY hKey, LPCWSTR pszName, DWORD dwValue) {
  return RegSetValueExW(hKey, pszName, 0, REG_DWORD, (const BYTE*)&dwValue, sizeof(dwValue)) ==
         ERROR_SUCCESS;
}

// Returns FALSE for a nonpositive id or a key that will not open, leaving *pTask untouched.
// Otherwise every field is filled, with a missing text becoming empty.
BOOL TasksLoad(int nId, TasksRecord* pTask) {
  WCHAR szPath[64];
  TasksKeyPath(nId, szPath, 64);
  HKEY hKey = NULL;
  if (nId <= 0 || RegOpenKeyExW(TASKS_REG_ROOT, szPath, 0, 0, &hKey) != ERROR_SUCCESS)
    return FALSE;
  memset(pTask, 0, sizeof(*pTask));
  pTask->nId = nId;
  TasksReadText(hKey, TASKS_VAL_SUBJECT, pTask->szSubject, TASKS_TEXT_MAX);
  TasksReadText(hKey, TASKS_VAL_STARTS, pTask->szStarts, TASKS_TEXT_MAX);
  TasksReadText(hKey, TASKS_VAL_DUE, pTask->szDue, TASKS_TEXT_MAX);
  TasksReadText(hKey, TASKS_VAL_REMIND, pTask->szRemind, TASKS_TEXT_MAX);
  // Priority defaults to 1 (Normal) when absent, and a stored value of 3 or more is also reset to
  // 1, so TasksPriorityName never sees an index past the table.
  pTask->dwPriority = TasksReadNumber(hKey, TASKS_VAL_PRIORITY, 1);
  if (pTask->dwPriority >= TASKS_PRIORITY_COUNT) pTask->dwPriority = 1;
  TasksReadText(hKey, TASKS_VAL_CATEGORY, pTask->szCategory, TASKS_TEXT_MAX);
  // Any nonzero Done value is normalised to 1.
  pTask->dwDone = TasksReadNumber(hKey, TASKS_VAL_DONE, 0) != 0;
  // Done is read first because it picks Complete's default: a key with Done = 1 and no Complete
  // value loads as 100%, one with Done = 0 as 0%.
  pTask->dwComplete = TasksReadNumber(hKey, TASKS_VAL_COMPLETE, pTask->dwDone ? 100 : 0);
  if (pTask->dwComplete > 100) pTask->dwComplete = 100;
  // Notes have a buffer four times the size of the other text fields; TasksSeed uses the same
  // limit.
  TasksReadText(hKey, TASKS_VAL_NOTES, pTask->szNotes, TASKS_TEXT_MAX * 4);
  TasksReadText(hKey, TASKS_VAL_CONTACT, pTask->szContact, TASKS_TEXT_MAX);
  TasksReadText(hKey, TASKS_VAL_PHONE, pTask->szPhone, TASKS_TEXT_MAX);
  TasksReadText(hKey, TASKS_VAL_PLACE, pTask->szPlace, TASKS_TEXT_MAX);
  TasksReadText(hKey, TASKS_VAL_PROJECT, pTask->szProject, TASKS_TEXT_MAX);
  TasksReadText(hKey, TASKS_VAL_OWNER, pTask->szOwner, TASKS_TEXT_MAX);
  TasksReadText(hKey, TASKS_VAL_BUDGET, pTask->szBudget, TASKS_TEXT_MAX);
  RegCloseKey(hKey);
  return TRUE;
}

// Creates the task's key if absent, so saving serves both new and existing ids.
BOOL TasksSave(const TasksRecord* pTask) {
  WCHAR szPath[64];
  TasksKeyPath(pTask->nId, szPath, 64);
  HKEY hKey = NULL;
  DWORD dwDisposition = 0;
  if (pTask->nId <= 0 || RegCreateKeyExW(TASKS_REG_ROOT, szPath, 0, NULL, 0, 0, NULL, &hKey,
                                         &dwDisposition) != ERROR_SUCCESS)
    return FALSE;
  // The && chain stops at the first failed write, so values written before it stay in the
  // registry. The key is closed on either outcome.
  BOOL fOk = TasksWriteText(hKey, TASKS_VAL_SUBJECT, pTask->szSubject) &&
             TasksWriteText(hKey, TASKS_VAL_STARTS, pTask->szStarts) &&
             TasksWriteText(hKey, TASKS_VAL_DUE, pTask->szDue) &&
             TasksWriteText(hKey, TASKS_VAL_REMIND, pTask->szRemind) &&
             TasksWriteNumber(hKey, TASKS_VAL_PRIORITY, pTask->dwPriority) &&
             TasksWriteText(hKey, TASKS_VAL_CATEGORY, pTask->szCategory) &&
             TasksWriteNumber(hKey, TASKS_VAL_DONE, pTask->dwDone) &&
             TasksWriteNumber(hKey, TASKS_VAL_COMPLETE, pTask->dwComplete) &&
             TasksWriteText(hKey, TASKS_VAL_NOTES, pTask->szNotes) &&
             TasksWriteText(hKey, TASKS_VAL_CONTACT, pTask->szContact) &&
             TasksWriteText(hKey, TASKS_VAL_PHONE, pTask->szPhone) &&
             TasksWriteText(hKey, TASKS_VAL_PLACE, pTask->szPlace) &&
             TasksWriteText(hKey, TASKS_VAL_PROJECT, pTask->szProject) &&
             TasksWriteText(hKey, TASKS_VAL_OWNER, pTask->szOwner) &&
             TasksWriteText(hKey, TASKS_VAL_BUDGET, pTask->szBudget);
  RegCloseKey(hKey);
  return fOk;
}

BOOL TasksDelete(int nId) {
  WCHAR szPath[64];
  TasksKeyPath(nId, szPath, 64);
  // The id check comes first, so a nonpositive id fails without touching the registry.
  return nId > 0 && RegDeleteKeyW(TASKS_REG_ROOT, szPath) == ERROR_SUCCESS;
}

// Returns how many numeric subkeys exist, which can exceed cMax. pnIds receives at most cMax of
// them: the smallest ones, in ascending order.
int TasksListIds(int* pnIds, int cMax) {
  HKEY hKey = NULL;
  if (RegOpenKeyExW(TASKS_REG_ROOT, TASKS_REG_KEY, 0, 0, &hKey) != ERROR_SUCCESS) return 0;
  int cIds = 0;
  // Enumeration runs until RegEnumKeyExW reports an error, normally when the index passes the last
  // subkey.
  for (DWORD i = 0;; i++) {
    WCHAR szName[32];
    DWORD cchName = 32;
    if (RegEnumKeyExW(hKey, i, szName, &cchName, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
    // A name that does not start with a number parses as 0 and is skipped along with negative
    // ones.
    int nId = (int)wcstol(szName, NULL, 10);
    if (nId <= 0) continue;
    // Insertion into the sorted part that fits in the caller's array.
    int nAt = cIds < cMax ? cIds : cMax;
    // Example with cMax = 2 and subkeys 3, 1, 2: 3 gives [3]. Then 1 shifts 3 right, giving [1,3].
    // For 2, nAt starts at 2, and 3 is not copied to slot 2 since that slot is past the array.
    // Then 2 lands in slot 1, giving [1,2], and the function returns 3.
    while (nAt > 0 && pnIds[nAt - 1] > nId) {
      if (nAt < cMax) pnIds[nAt] = pnIds[nAt - 1];
      nAt--;
    }
    if (nAt < cMax) pnIds[nAt] = nId;
    cIds++;
  }
  RegCloseKey(hKey);
  return cIds;
}

// The next free id is one past the largest listed, so an empty store yields 1.
int TasksNextId(void) {
  int anIds[256];
  int cIds = TasksListIds(anIds, 256);
  int nMax = 0;
  // cIds counts every subkey, so the loop is also bounded by the array's 256 slots.
  for (int i = 0; i < cIds && i < 256; i++)
    if (anIds[i] > nMax) nMax = anIds[i];
  return nMax + 1;
}

void TasksInitRecord(TasksRecord* pTask, int nId, LPCWSTR pszSubject) {
  // Zeroing the record first leaves every text field empty and terminated; it also terminates a
  // subject that wcsncpy truncates at TASKS_TEXT_MAX - 1.
  memset(pTask, 0, sizeof(*pTask));
  pTask->nId = nId;
  wcsncpy(pTask->szSubject, pszSubject, TASKS_TEXT_MAX - 1);
  pTask->dwPriority = 1;
  wcscpy(pTask->szCategory, g_apszTasksCategories[0]);
}

// ---- The seed ------------------------------------------------------------------------------------

typedef struct TasksSeedEntry {
  LPCWSTR pszSubject, pszStarts, pszDue, pszRemind;
  // An index into the priority table: 0, 1 or 2.
  DWORD dwPriority;
  LPCWSTR pszCategory;
  // 0 or 1; TasksSeed derives the percent complete from it.
  DWORD dwDone;
  LPCWSTR pszNotes, pszContact, pszPhone, pszPlace, pszProject, pszOwner, pszBudget;
} TasksSeedEntry;

// Entry i is saved as task i + 1. Three subjects come from the TASKS_SEED_ macros, which the
// bookmark tours use to find their rows in the list.
static const TasksSeedEntry s_aTasksSeed[TASKS_SEED_COUNT] = {
    {TEXT("Renew the passport"), TEXT("Mon 4 Jan"), TEXT("Fri 29 Jan"), TEXT("08:30"), 2,
     TEXT("Personal"), 0, TEXT("Two photos, the old passport and the form from the town hall."),
     TEXT("Town hall"), TEXT("555-0140"), TEXT("Market square 1"), TEXT(""), TEXT("Ann"),
     TEXT("60")},
    {TEXT("Team meeting notes"), TEXT("Tue 5 Jan"), TEXT("Tue 5 Jan"), TEXT(""), 1,
     TEXT("Business"), 1, TEXT("Send the minutes to everyone before noon."), TEXT("Mark Berg"),
     TEXT("555-0111"), TEXT("Room 4"), TEXT("Harbour"), TEXT("Ann"), TEXT("")},
    {TASKS_SEED_DENTIST, TEXT("Wed 6 Jan"), TEXT("Fri 15 Jan"), TEXT("09:00"), 1,
     TEXT("Personal"), 0,
     TEXT("Ask for a morning appointment.\r\nBring the insurance card.\r\nCheck the bill."),
     TEXT("Dr Lind"), TEXT("555-0187"), TEXT("Elm street 12"), TEXT(""), TEXT("Ann"), TEXT("")},
    {TEXT("Buy a birthday present"), TEXT("Thu 7 Jan"), TEXT("Sat 16 Jan"), TEXT("17:00"), 1,
     TEXT("Family"), 0, TEXT("Something for the garden; not another scarf."), TEXT("Eva"),
     TEXT("555-0123"), TEXT("Garden centre"), TEXT(""), TEXT("Ann"), TEXT("40")},
    {TASKS_SEED_REPORT, TEXT("Mon 11 Jan"), TEXT("Fri 22 Jan"), TEXT("10:00"), 2,
     TEXT("Business"), 0,
     TEXT("Sales by region, the new price list, and the outlook for spring. Ask finance for the "
          "final figures of December before drafting the summary."),
     TEXT("Paul Holm"), TEXT("555-0199"), TEXT("Head office"), TEXT("Harbour"), TEXT("Ann"),
     TEXT("")},
    {TEXT("Water the plants"), TEXT("Tue 12 Jan"), TEXT("Tue 12 Jan"), TEXT(""), 0,
     TEXT("Errands"), 0, TEXT("The fern needs less than the palm."), TEXT(""), TEXT(""),
     TEXT("Home"), TEXT(""), TEXT("Ann"), TEXT("")},
    {TEXT("Plan the summer holiday"), TEXT("Wed 13 Jan"), TEXT("Sun 28 Feb"), TEXT(""), 0,
     TEXT("Holiday"), 0, TEXT("Coast or mountains? Compare ferries and cabins."), TEXT("Travel agent"),
     TEXT("555-0155"), TEXT(""), TEXT(""), TEXT("Ann"), TEXT("2000")},
    {TASKS_SEED_TYRES, TEXT("Thu 14 Jan"), TEXT("Sat 23 Jan"), TEXT("12:00"), 1,
     TEXT("Errands"), 0, TEXT("The garage keeps the summer set."), TEXT("City Garage"),
     TEXT("555-0166"), TEXT("Ring road 40"), TEXT(""), TEXT("Ann"), TEXT("80")},
    {TEXT("Pay the electricity bill"), TEXT("Fri 15 Jan"), TEXT("Mon 25 Jan"), TEXT("09:00"), 2,
     TEXT("Personal"), 0, TEXT("Account number on the last invoice."), TEXT(""), TEXT(""),
     TEXT(""), TEXT(""), TEXT("Ann"), TEXT("95")},
    {TEXT("Return the library books"), TEXT("Mon 18 Jan"), TEXT("Wed 20 Jan"), TEXT(""), 0,
     TEXT("Errands"), 0, TEXT("Three novels and the atlas."), TEXT("City library"),
     TEXT("555-0102"), TEXT("Library lane 2"), TEXT(""), TEXT("Ann"), TEXT("")},
};

static void TasksCopyField(WCHAR* pszTo, LPCWSTR pszFrom, int cchTo) {
  // Copies at most cchTo - 1 characters and always terminates, so a seed text longer than its
  // field is cut, not overrun.
  wcsncpy(pszTo, pszFrom, (size_t)cchTo - 1);
  pszTo[cchTo - 1] = 0;
}

// Writes each seed entry under ids 1 to TASKS_SEED_COUNT, overwriting tasks already stored under
// those ids. It stops at the first failed save and returns FALSE, and the tasks saved before it
// remain.
BOOL TasksSeed(void) {
  for (int i = 0; i < TASKS_SEED_COUNT; i++) {
    const TasksSeedEntry& e = s_aTasksSeed[i];
    TasksRecord task;
    // TasksInitRecord supplies the id, the subject and zeroed fields. The category it sets is
    // replaced from the entry a few lines below.
    TasksInitRecord(&task, i + 1, e.pszSubject);
    TasksCopyField(task.szStarts, e.pszStarts, TASKS_TEXT_MAX);
    TasksCopyField(task.szDue, e.pszDue, TASKS_TEXT_MAX);
    TasksCopyField(task.szRemind, e.pszRemind, TASKS_TEXT_MAX);
    task.dwPriority = e.dwPriority;
    TasksCopyField(task.szCategory, e.pszCategory, TASKS_TEXT_MAX);
    task.dwDone = e.dwDone;
    task.dwComplete = e.dwDone ? 100 : 0;  // the seeded tasks are either done or not begun
    TasksCopyField(task.szNotes, e.pszNotes, TASKS_TEXT_MAX * 4);
    TasksCopyField(task.szContact, e.pszContact, TASKS_TEXT_MAX);
    TasksCopyField(task.szPhone, e.pszPhone, TASKS_TEXT_MAX);
    TasksCopyField(task.szPlace, e.pszPlace, TASKS_TEXT_MAX);
    TasksCopyField(task.szProject, e.pszProject, TASKS_TEXT_MAX);
    TasksCopyField(task.szOwner, e.pszOwner, TASKS_TEXT_MAX);
    TasksCopyField(task.szBudget, e.pszBudget, TASKS_TEXT_MAX);
    if (!TasksSave(&task)) return FALSE;
  }
  return TRUE;
}
