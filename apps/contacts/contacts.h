// Contacts (\Windows\contacts.exe): a list of people and a tabbed card for each. Public names of
// the program for its tour and tests: paths, window classes, control ids, the store, the records.
//
// The main window "Contacts" holds a report list (one item per contact, the text of the first
// column the contact's name) and the buttons New and Open. Open (the button, or Enter in the
// list) shows the selected contact's card; New shows an empty card titled "< Name >". The card
// is a modal dialog of class "Dialog" titled with the contact's name, holding a tab control with
// the pages Name, Home, Work and Notes (child dialogs, one per tab, the others hidden) and the
// buttons OK (saves the card to the store) and Cancel (discards it). The contacts live in the
// registry, one key per contact below CONTACTS_STORE_KEY.
#ifndef OSTREL_APPS_CONTACTS_H
#define OSTREL_APPS_CONTACTS_H

#include "wince.h"
#include "contacts_res.h"

#define CONTACTS_PATH TEXT("\\Windows\\contacts.exe")
#define CONTACTS_MAIN_CLASS TEXT("Contacts")     // the main window
#define CONTACTS_MAIN_TITLE TEXT("Contacts")
#define CONTACTS_CARD_CLASS TEXT("Dialog")       // the card (a dialog of the program's own class)
#define CONTACTS_NEW_TITLE TEXT("< Name >")      // title of a card that was never saved
#define CONTACTS_NONAME_TITLE TEXT("(No name)")  // title of a saved contact without a name

// Main window children.
#define IDC_CONTACTS_LIST 1001  // SysListView32, report view: Name, Phone
#define IDC_CONTACTS_NEW 1002   // "New" button (also the command of a new card)
#define IDC_CONTACTS_OPEN 1003  // "Open" button (also the command that opens the selected card)

// The card (dialog IDD_CONTACTS_CARD of contacts.rc), its pages and fields: contacts_res.h.
#define IDC_CONTACTS_PAGE_FIRST 1110  // control id of page i is IDC_CONTACTS_PAGE_FIRST + i
#define CONTACTS_PAGE_COUNT 4
enum { CONTACTS_TAB_NAME, CONTACTS_TAB_HOME, CONTACTS_TAB_WORK, CONTACTS_TAB_NOTES };

// Sent to the main window (any thread): answers the window that has the focus on the program's
// thread, also while a card is open. Changes nothing; for readers of the screen such as the tour.
#define CONTACTS_WM_GETFOCUS (WM_APP + 40)

// The store: HKEY_CURRENT_USER\CONTACTS_STORE_KEY holds the DWORD value "NextId" and one subkey
// per contact named by its id in decimal, with one REG_SZ value per field (ContactsFields).
#define CONTACTS_STORE_KEY TEXT("Software\\Brenvik Samples\\Contacts")

#define CONTACTS_FIELD_CCH 128  // room of each field, terminator included

// One contact as the program keeps it.
typedef struct ContactRecord {
  DWORD dwId;                                // key in the store; 0 for a contact never saved
  WCHAR aszFields[7][CONTACTS_FIELD_CCH];    // indexed by ContactsField
} ContactRecord;

typedef enum ContactsField {
  CONTACTS_FIELD_FIRST,
  CONTACTS_FIELD_LAST,
  CONTACTS_FIELD_HOMEPHONE,
  CONTACTS_FIELD_HOMEADDRESS,
  CONTACTS_FIELD_COMPANY,
  CONTACTS_FIELD_WORKPHONE,
  CONTACTS_FIELD_NOTES,
  CONTACTS_FIELD_COUNT
} ContactsField;

// What the program knows of each field: where it is stored and shown.
typedef struct ContactsFieldInfo {
  LPCWSTR pszValue;  // registry value name
  LPCWSTR pszLabel;  // what the user reads beside the field ("Company")
  int nCtrlId;       // the edit control
  int nTab;          // the page that shows it (CONTACTS_TAB_*)
} ContactsFieldInfo;
// The table of every field, CONTACTS_FIELD_COUNT entries in ContactsField order.
const ContactsFieldInfo* ContactsFields(void);
// The entry of the field whose edit control is nCtrlId; NULL when none.
const ContactsFieldInfo* ContactsFieldByCtrlId(int nCtrlId);

// ---- The store (contacts_store.cpp) ----
// Reads every contact, ordered by display name (then by id), into pRecords (room for cMax).
// Returns how many the store holds (may exceed cMax); -1 when the store cannot be opened.
int ContactsLoadAll(ContactRecord* pRecords, int cMax);
// Reads one contact; FALSE when the store has no contact dwId.
BOOL ContactsLoad(DWORD dwId, ContactRecord* pRecord);
// Writes the contact; a record with dwId 0 gets the next free id first. FALSE on failure.
BOOL ContactsSave(ContactRecord* pRecord);
// The name the list and the card title show: "First Last" with blanks trimmed;
// CONTACTS_NONAME_TITLE when both are empty. A saved name that reads like CONTACTS_NEW_TITLE is
// shown in quotes, so that only a card never saved carries that title.
void ContactsDisplayName(const ContactRecord* pRecord, LPWSTR pszName, int cchName);
// TRUE when every field of the record is empty.
BOOL ContactsIsEmpty(const ContactRecord* pRecord);
// Writes the six sample contacts when the store does not exist yet (the world's seed).
BOOL ContactsSeed(void);

// ---- The card (contacts_card.cpp) ----
// Shows the card of pRecord modally, owned by hwndOwner; fNew titles it CONTACTS_NEW_TITLE.
// On OK the fields typed are in *pRecord and the result is IDOK; otherwise *pRecord is unchanged.
INT_PTR ContactsShowCard(HINSTANCE hInstance, HWND hwndOwner, ContactRecord* pRecord, BOOL fNew);

// The program's entry point (contacts_main.cpp).
int ContactsMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR pszCmdLine, int nShow);

#endif
