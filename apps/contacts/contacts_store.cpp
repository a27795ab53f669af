// The Contacts store: one registry key per contact below HKEY_CURRENT_USER\CONTACTS_STORE_KEY,
// the field table, display names, and the sample contacts of a fresh device.
#include <stdlib.h>
#include <string.h>

#include "contacts.h"

namespace {

// Indexed by ContactsField, so its order must follow that enum; nTab picks the page a card reads
// the field from.
const ContactsFieldInfo s_aFields[CONTACTS_FIELD_COUNT] = {
    {TEXT("First"), TEXT("First name"), IDC_CONTACTS_FIRST, CONTACTS_TAB_NAME},
    {TEXT("Last"), TEXT("Last name"), IDC_CONTACTS_LAST, CONTACTS_TAB_NAME},
    {TEXT("HomePhone"), TEXT("Home phone"), IDC_CONTACTS_HOMEPHONE, CONTACTS_TAB_HOME},
    {TEXT("HomeAddress"), TEXT("Home address"), IDC_CONTACTS_HOMEADDRESS, CONTACTS_TAB_HOME},
    {TEXT("Company"), TEXT("Company"), IDC_CONTACTS_COMPANY, CONTACTS_TAB_WORK},
    {TEXT("WorkPhone"), TEXT("Work phone"), IDC_CONTACTS_WORKPHONE, CONTACTS_TAB_WORK},
    {TEXT("Notes"), TEXT("Notes"), IDC_CONTACTS_NOTES, CONTACTS_TAB_NOTES},
};

// Value of the store key holding the id that the next new contact gets.
const WCHAR kNextId[] = TEXT("NextId");

// The sample people of a fresh device, in ContactsField order.
const LPCWSTR s_aapszSeed[][CONTACTS_FIELD_COUNT] = {
    {TEXT("Ann"), TEXT("Lee"), TEXT("555-0101"), TEXT("12 Birch Road"), TEXT("Lee Design"), TEXT("555-0111"),
     TEXT("Call about the spring fair.")},
    {TEXT("Ben"), TEXT("Okafor"), TEXT("555-0102"), TEXT("4 Harbour Lane"), TEXT("Okafor Freight"),
     TEXT("555-0112"), TEXT("Prefers mail.")},
    {TEXT("Carla"), TEXT("Mendes"), TEXT("555-0103"), TEXT("77 Quarry Street"), TEXT("Mendes Architects"),
     TEXT("555-0113"), TEXT("Plans for the new library.")},
    {TEXT("David"), TEXT("Novak"), TEXT("555-0104"), TEXT("9 Mill Court"), TEXT("Novak & Sons"), TEXT("555-0114"),
     TEXT("")},
    {TEXT("Eva"), TEXT("Lindqvist"), TEXT("555-0105"), TEXT("31 Ferry Road"), TEXT("Northwind Clinic"),
     TEXT("555-0115"), TEXT("Birthday in May.")},
    {TEXT("Farid"), TEXT("Haddad"), TEXT("555-0106"), TEXT("5 Orchard Row"), TEXT("Haddad Bakery"),
     TEXT("555-0116"), TEXT("Order bread for Friday.")},
};

// Copies at most cchTo - 1 characters and always ends with a terminator; a NULL source gives an
// empty text. E.g. "Contacts" with cchTo 5 gives "Cont".
void CopyText(LPWSTR pszTo, LPCWSTR pszFrom, int cchTo) {
  int i = 0;
  for (; pszFrom && pszFrom[i] && i < cchTo - 1; ++i) pszTo[i] = pszFrom[i];
  pszTo[i] = 0;
}

// fCreate makes the key when it is missing (saving); without it a missing store gives NULL, which
// loading and seeding read as no store.
HKEY OpenStore(BOOL fCreate) {
  HKEY hKey = NULL;
  LONG lResult;
  if (fCreate) {
    DWORD dwDisposition = 0;
    lResult = RegCreateKeyExW(HKEY_CURRENT_USER, CONTACTS_STORE_KEY, 0, NULL, 0, 0, NULL, &hKey, &dwDisposition);
  } else {
    lResult = RegOpenKeyExW(HKEY_CURRENT_USER, CONTACTS_STORE_KEY, 0, 0, &hKey);
  }
  return lResult == ERROR_SUCCESS ? hKey : NULL;
}

// A DWORD has at most 10 decimal digits, so the callers' 16-character buffers hold any id.
void IdToKeyName(DWORD dwId, LPWSTR pszName) { wsprintfW(pszName, TEXT("%u"), (unsigned)dwId); }

// Reads the fields of one contact key; missing values read as empty texts.
void ReadFields(HKEY hContact, ContactRecord* pRecord) {
  for (int i = 0; i < CONTACTS_FIELD_COUNT; ++i) {
    DWORD dwType = 0, cb = sizeof(pRecord->aszFields[i]);
    // Cleared first, so a failed read or a value of another type leaves an empty field.
    pRecord->aszFields[i][0] = 0;
    if (RegQueryValueExW(hContact, s_aFields[i].pszValue, NULL, &dwType, (LPBYTE)pRecord->aszFields[i], &cb) !=
            ERROR_SUCCESS ||
        dwType != REG_SZ)
      pRecord->aszFields[i][0] = 0;
    // A stored string that fills the buffer exactly comes back without a terminator; the last slot
    // is forced to one.
    pRecord->aszFields[i][CONTACTS_FIELD_CCH - 1] = 0;
  }
}

BOOL WriteFields(HKEY hContact, const ContactRecord* pRecord) {
  for (int i = 0; i < CONTACTS_FIELD_COUNT; ++i) {
    const WCHAR* psz = pRecord->aszFields[i];
    // Byte count with the terminator: "Ann" is 4 characters, 8 bytes.
    DWORD cb = (DWORD)((wcslen(psz) + 1) * sizeof(WCHAR));
    // Stops at the first value that fails; the values before it stay written.
    if (RegSetValueExW(hContact, s_aFields[i].pszValue, 0, REG_SZ, (const BYTE*)psz, cb) != ERROR_SUCCESS)
      return FALSE;
  }
  return TRUE;
}

DWORD ReadNextId(HKEY hStore) {
  DWORD dwNext = 0, dwType = 0, cb = sizeof(dwNext);
  if (RegQueryValueExW(hStore, kNextId, NULL, &dwType, (LPBYTE)&dwNext, &cb) != ERROR_SUCCESS || dwType != REG_DWORD)
    dwNext = 0;
  // A missing, mistyped or zero NextId gives 1, so no contact gets id 0, the mark of a record
  // never saved.
  return dwNext == 0 ? 1 : dwNext;
}

int CompareByName(const void* a, const void* b) {
  const ContactRecord* pa = (const ContactRecord*)a;
  const ContactRecord* pb = (const ContactRecord*)b;
  WCHAR szA[2 * CONTACTS_FIELD_CCH], szB[2 * CONTACTS_FIELD_CCH];
  ContactsDisplayName(pa, szA, 2 * CONTACTS_FIELD_CCH);
  ContactsDisplayName(pb, szB, 2 * CONTACTS_FIELD_CCH);
  // Case-insensitive on the display name, then by id: two "Ann Lee" with ids 7 and 3 sort 3 first,
  // so equal names always come out in the same order.
  int n = _wcsicmp(szA, szB);
  if (n != 0) return n;
  return pa->dwId < pb->dwId ? -1 : pa->dwId > pb->dwId ? 1 : 0;
}

}  // namespace

const ContactsFieldInfo* ContactsFields(void) { return s_aFields; }

const ContactsFieldInfo* ContactsFieldByCtrlId(int nCtrlId) {
  for (const ContactsFieldInfo& f : s_aFields) {
    if (f.nCtrlId == nCtrlId) return &f;
  }
  return NULL;
}

void ContactsDisplayName(const ContactRecord* pRecord, LPWSTR pszName, int cchName) {
  if (cchName <= 0) return;
  WCHAR szName[2 * CONTACTS_FIELD_CCH + 4];
  // First "" and last "Lee" give " Lee", which the trimming below turns into "Lee".
  wsprintfW(szName, TEXT("%s %s"), pRecord->aszFields[CONTACTS_FIELD_FIRST], pRecord->aszFields[CONTACTS_FIELD_LAST]);
  // Trim the blanks at both ends (an empty first or last name leaves one).
  WCHAR* pszStart = szName;
  while (*pszStart == ' ') ++pszStart;
  size_t n = wcslen(pszStart);
  while (n > 0 && pszStart[n - 1] == ' ') pszStart[--n] = 0;
  // Both names empty leave only the blank, trimmed to nothing.
  if (n == 0) {
    CopyText(pszName, CONTACTS_NONAME_TITLE, cchName);
  } else if (_wcsicmp(pszStart, CONTACTS_NEW_TITLE) == 0) {
    // Reached only for a name equal to the new-card title in any case, such as first "<" and last
    // "name >", shown as "< name >" in double quotes.
    WCHAR szQuoted[sizeof(szName) / sizeof(WCHAR) + 2];
    wsprintfW(szQuoted, TEXT("\"%s\""), pszStart);
    CopyText(pszName, szQuoted, cchName);
  } else {
    CopyText(pszName, pszStart, cchName);
  }
}

// Only the first character of each field is checked.
BOOL ContactsIsEmpty(const ContactRecord* pRecord) {
  for (int i = 0; i < CONTACTS_FIELD_COUNT; ++i) {
    if (pRecord->aszFields[i][0]) return FALSE;
  }
  return TRUE;
}

BOOL ContactsLoad(DWORD dwId, ContactRecord* pRecord) {
  HKEY hStore = OpenStore(FALSE);
  if (!hStore) return FALSE;
  WCHAR szKey[16];
  IdToKeyName(dwId, szKey);
  HKEY hContact = NULL;
  // FALSE when either the store or the contact's key is missing; *pRecord is then left as it was.
  BOOL fOk = RegOpenKeyExW(hStore, szKey, 0, 0, &hContact) == ERROR_SUCCESS;
  if (fOk) {
    pRecord->dwId = dwId;
    ReadFields(hContact, pRecord);
    RegCloseKey(hContact);
  }
  RegCloseKey(hStore);
  return fOk;
}

int ContactsLoadAll(ContactRecord* pRecords, int cMax) {
  HKEY hStore = OpenStore(FALSE);
  if (!hStore) return -1;
  int cFound = 0;
  WCHAR szKey[32];
  for (DWORD i = 0;; ++i) {
    DWORD cchKey = 32;
    // Enumeration ends at the first index that does not succeed, normally the one past the last
    // key.
    if (RegEnumKeyExW(hStore, i, szKey, &cchKey, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
    DWORD dwId = (DWORD)wcstoul(szKey, NULL, 10);
    HKEY hContact = NULL;
    // Subkeys whose names do not read as a nonzero decimal number, such as "abc" or "0", are
    // passed over and not counted.
    if (dwId == 0 || RegOpenKeyExW(hStore, szKey, 0, 0, &hContact) != ERROR_SUCCESS) continue;
    // Past cMax, contacts are counted but not read: the array then holds the first cMax met in
    // enumeration order, sorted among themselves.
    if (cFound < cMax) {
      pRecords[cFound].dwId = dwId;
      ReadFields(hContact, &pRecords[cFound]);
    }
    RegCloseKey(hContact);
    ++cFound;
  }
  RegCloseKey(hStore);
  // Sorts only the entries that were filled.
  qsort(pRecords, (size_t)(cFound < cMax ? cFound : cMax), sizeof(ContactRecord), CompareByName);
  return cFound;
}

BOOL ContactsSave(ContactRecord* pRecord) {
  HKEY hStore = OpenStore(TRUE);
  if (!hStore) return FALSE;
  DWORD dwId = pRecord->dwId;
  BOOL fNew = dwId == 0;
  // A new contact takes NextId as its key.
  if (fNew) dwId = ReadNextId(hStore);
  WCHAR szKey[16];
  IdToKeyName(dwId, szKey);
  HKEY hContact = NULL;
  DWORD dwDisposition = 0;
  // Opens the key when it exists, so saving a known id overwrites its values in place.
  BOOL fOk = RegCreateKeyExW(hStore, szKey, 0, NULL, 0, 0, NULL, &hContact, &dwDisposition) == ERROR_SUCCESS;
  if (fOk) {
    fOk = WriteFields(hContact, pRecord);
    RegCloseKey(hContact);
  }
  // NextId moves on only after the fields were written: NextId 7 makes key "7" and then stores 8.
  if (fOk && fNew) {
    DWORD dwNext = dwId + 1;
    fOk = RegSetValueExW(hStore, kNextId, 0, REG_DWORD, (const BYTE*)&dwNext, sizeof(dwNext)) == ERROR_SUCCESS;
  }
  // The caller's record gets its id only on success; a failed new save keeps dwId 0.
  if (fOk) pRecord->dwId = dwId;
  RegCloseKey(hStore);
  return fOk;
}

BOOL ContactsSeed(void) {
  // The store key's existence alone decides: an existing store, even an empty one, is left as it
  // is.
  HKEY hStore = OpenStore(FALSE);
  if (hStore) {
    RegCloseKey(hStore);
    return TRUE;  // a device that already has contacts keeps them
  }
  for (const auto& apszPerson : s_aapszSeed) {
    ContactRecord record;
    memset(&record, 0, sizeof(record));
    for (int i = 0; i < CONTACTS_FIELD_COUNT; ++i) CopyText(record.aszFields[i], apszPerson[i], CONTACTS_FIELD_CCH);
    // The first save creates the store key; a failure stops the seeding and returns FALSE, keeping
    // the contacts written before it.
    if (!ContactsSave(&record)) return FALSE;
  }
  return TRUE;
}
