// Contacts: the main window with the list of contacts and the New and Open buttons, the program's
// entry point and its registration in the world.
#include <stdlib.h>
#include <string.h>

#include "contacts.h"
#include "world.h"

namespace {

// ContactsFillList reads at most this many records into one heap block, so a store holding more
// shows only this many.
const int kMaxContacts = 200;  // contacts the list shows

HWND ContactsList(HWND hwnd) { return GetDlgItem(hwnd, IDC_CONTACTS_LIST); }

// Inserts column i with its header text and a width of cx pixels; column 0 holds the item text,
// column 1 the first subitem.
void ContactsAddColumn(HWND hwndList, int i, LPCWSTR pszText, int cx) {
  LVCOLUMNW column;
  memset(&column, 0, sizeof(column));
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = cx;
  column.pszText = (LPWSTR)pszText;
  SendMessageW(hwndList, LVM_INSERTCOLUMNW, (WPARAM)i, (LPARAM)&column);
}

// The index of the item of contact dwId, or -1.
int ContactsFindItem(HWND hwndList, DWORD dwId) {
  // Walks every item and compares its lParam, where ContactsFillList stored the contact's id; an
  // item whose data cannot be read is passed over.
  int cItems = (int)SendMessageW(hwndList, LVM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < cItems; ++i) {
    LVITEMW item;
    memset(&item, 0, sizeof(item));
    item.mask = LVIF_PARAM;
    item.iItem = i;
    if (SendMessageW(hwndList, LVM_GETITEMW, 0, (LPARAM)&item) && (DWORD)item.lParam == dwId) return i;
  }
  return -1;
}

void ContactsSelectItem(HWND hwndList, int iItem) {
  // A -1 from ContactsFindItem (no such contact) selects nothing.
  if (iItem < 0) return;
  LVITEMW item;
  memset(&item, 0, sizeof(item));
  // Setting both selected and focused moves the keyboard caret with the selection.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(hwndList, LVM_SETITEMSTATE, (WPARAM)iItem, (LPARAM)&item);
  SendMessageW(hwndList, LVM_ENSUREVISIBLE, (WPARAM)iItem, FALSE);
}

// Fills the list from the store, each item's data its contact's id; selects contact dwSelect
// (0: none).
void ContactsFillList(HWND hwndList, DWORD dwSelect) {
  // The list is rebuilt from nothing each time, which is why the selection is set again at the
  // end.
  SendMessageW(hwndList, LVM_DELETEALLITEMS, 0, 0);
  ContactRecord* pRecords = (ContactRecord*)malloc(sizeof(ContactRecord) * kMaxContacts);
  if (!pRecords) return;
  int cRecords = ContactsLoadAll(pRecords, kMaxContacts);
  // ContactsLoadAll counts every contact but fills only cMax: 250 in the store leave cRecords at
  // 200. Its -1 for a missing store runs the loop zero times.
  if (cRecords > kMaxContacts) cRecords = kMaxContacts;
  for (int i = 0; i < cRecords; ++i) {
    WCHAR szName[2 * CONTACTS_FIELD_CCH + 4];
    ContactsDisplayName(&pRecords[i], szName, (int)(sizeof(szName) / sizeof(szName[0])));
    LVITEMW item;
    memset(&item, 0, sizeof(item));
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i;
    item.pszText = szName;
    item.lParam = (LPARAM)pRecords[i].dwId;
    // The returned index is used for the phone subitem below.
    int iItem = (int)SendMessageW(hwndList, LVM_INSERTITEMW, 0, (LPARAM)&item);
    item.mask = LVIF_TEXT;
    // Subitem 1 is the Phone column, filled with the home phone.
    item.iSubItem = 1;
    item.pszText = pRecords[i].aszFields[CONTACTS_FIELD_HOMEPHONE];
    SendMessageW(hwndList, LVM_SETITEMTEXTW, (WPARAM)iItem, (LPARAM)&item);
  }
  // The list keeps its own copies of the texts, so the records can be freed here.
  free(pRecords);
  if (dwSelect) ContactsSelectItem(hwndList, ContactsFindItem(hwndList, dwSelect));
}

BOOL ContactsMainOnCreate(HWND hwnd) {
  HINSTANCE hInstance = (HINSTANCE)GetWindowLongPtrW(hwnd, GWLP_HINSTANCE);
  HWND hwndList = CreateWindowExW(0, WC_LISTVIEWW, TEXT(""),
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                                  4, 4, 380, 170, hwnd, (HMENU)(INT_PTR)IDC_CONTACTS_LIST, hInstance, NULL);
  HWND hwndNew = CreateWindowExW(0, TEXT("Button"), TEXT("&New"), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                 392, 4, 70, 24, hwnd, (HMENU)(INT_PTR)IDC_CONTACTS_NEW, hInstance, NULL);
  HWND hwndOpen = CreateWindowExW(0, TEXT("Button"), TEXT("&Open"), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                  392, 34, 70, 24, hwnd, (HMENU)(INT_PTR)IDC_CONTACTS_OPEN, hInstance, NULL);
  // A child that could not be made fails WM_CREATE, so CreateWindowExW in ContactsMain returns
  // NULL and the program ends with 1.
  if (!hwndList || !hwndNew || !hwndOpen) return FALSE;
  ContactsAddColumn(hwndList, 0, TEXT("Name"), 230);
  ContactsAddColumn(hwndList, 1, TEXT("Phone"), 140);
  ContactsFillList(hwndList, 0);
  return TRUE;
}

// Shows the card of a record and, when the user took it with OK, stores it and shows it in the
// list. An empty new card is not stored.
void ContactsEditRecord(HWND hwnd, ContactRecord* pRecord, BOOL fNew) {
  HINSTANCE hInstance = (HINSTANCE)GetWindowLongPtrW(hwnd, GWLP_HINSTANCE);
  // Only IDOK copies the typed fields into *pRecord, keeping its dwId; anything else leaves it as
  // it was and nothing is saved.
  if (ContactsShowCard(hInstance, hwnd, pRecord, fNew) != IDOK) return;
  // An existing contact emptied on its card is still saved; only a new card with all seven fields
  // empty is dropped.
  if (fNew && ContactsIsEmpty(pRecord)) return;
  if (!ContactsSave(pRecord)) {
    MessageBoxW(hwnd, TEXT("The contact could not be saved."), CONTACTS_MAIN_TITLE, MB_OK | MB_ICONERROR);
    return;
  }
  // ContactsSave has given a new record its id by now, so the refilled list selects the contact
  // just written.
  ContactsFillList(ContactsList(hwnd), pRecord->dwId);
}

void ContactsMainOnOpen(HWND hwnd) {
  HWND hwndList = ContactsList(hwnd);
  // Searching from -1 finds the first selected item; with single selection that is the one
  // selected, and -1 when none, so Open then does nothing.
  int iItem = (int)SendMessageW(hwndList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
  if (iItem < 0) return;
  LVITEMW item;
  memset(&item, 0, sizeof(item));
  item.mask = LVIF_PARAM;
  item.iItem = iItem;
  SendMessageW(hwndList, LVM_GETITEMW, 0, (LPARAM)&item);
  ContactRecord record;
  // The card gets all seven fields from the store, not the two the list shows; a contact whose key
  // is gone opens nothing.
  if (!ContactsLoad((DWORD)item.lParam, &record)) return;
  ContactsEditRecord(hwnd, &record, FALSE);
}

void ContactsMainOnNew(HWND hwnd) {
  ContactRecord record;
  // dwId 0 marks a contact never saved, so ContactsSave gives it the next free id.
  memset(&record, 0, sizeof(record));
  ContactsEditRecord(hwnd, &record, TRUE);
}

// Return in the list (NM_RETURN, as the key goes down there) opens the selected contact as the
// Open button does, once the list has handled the key.
LRESULT ContactsMainOnNotify(HWND hwnd, const NMHDR* pnm) {
  if (pnm->idFrom == IDC_CONTACTS_LIST && pnm->code == (UINT)NM_RETURN)
    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDC_CONTACTS_OPEN, BN_CLICKED),
                 (LPARAM)GetDlgItem(hwnd, IDC_CONTACTS_OPEN));
  return 0;
}

LRESULT CALLBACK ContactsMainWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE:
      return ContactsMainOnCreate(hwnd) ? 0 : -1;
    case WM_COMMAND:
      // Only the low word is checked, so a click on Open and the command posted for Return act
      // alike.
      if (LOWORD(wParam) == IDC_CONTACTS_OPEN) ContactsMainOnOpen(hwnd);
      if (LOWORD(wParam) == IDC_CONTACTS_NEW) ContactsMainOnNew(hwnd);
      return 0;
    case WM_NOTIFY:
      return ContactsMainOnNotify(hwnd, (const NMHDR*)lParam);
    case WM_SETFOCUS:
      // Focus given to the main window is passed on to the list, so the keyboard works there at
      // once.
      SetFocus(ContactsList(hwnd));
      return 0;
    case CONTACTS_WM_GETFOCUS:
      // A message sent from another thread is handled on this thread, so GetFocus reports this
      // thread's focus window, a control of an open card included.
      return (LRESULT)GetFocus();
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

BOOL ContactsRegisterMainClass(HINSTANCE hInstance) {
  WNDCLASSW wc;
  memset(&wc, 0, sizeof(wc));
  wc.lpfnWndProc = ContactsMainWndProc;
  wc.hInstance = hInstance;
  wc.lpszClassName = CONTACTS_MAIN_CLASS;
  return RegisterClassW(&wc) != 0;
}

// Runs when this file's statics are initialized, before ContactsMain is called, handing the world
// the program's path, entry point and seed function.
const bool s_fContactsRegistered = WorldRegisterApp({CONTACTS_PATH, ContactsMain, ContactsSeed, FALSE, 300});

}  // namespace

int ContactsMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int nShow) {
  // One Contacts at a time: a second start brings the first one to the front.
  HWND hwndRunning = FindWindowW(CONTACTS_MAIN_CLASS, NULL);
  if (hwndRunning) {
    SetForegroundWindow(hwndRunning);
    return 0;
  }
  if (!ContactsRegisterMainClass(hInstance)) return 1;
  // No sizing border: the children sit at fixed pixel positions inside a 480 by 200 window.
  HWND hwnd = CreateWindowExW(0, CONTACTS_MAIN_CLASS, CONTACTS_MAIN_TITLE, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0,
                              0, 480, 200, NULL, NULL, hInstance, NULL);
  if (!hwnd) return 1;
  ShowWindow(hwnd, nShow);
  SetForegroundWindow(hwnd);
  SetFocus(ContactsList(hwnd));
  MSG msg;
  // GetMessageW gives 0 for WM_QUIT and -1 on error; both end the loop.
  while (GetMessageW(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return (int)msg.wParam;
}
