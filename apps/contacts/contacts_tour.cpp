// Tour steps of Contacts: a contact's card on its third tab with the caret placed in a field, and
// a new card that was never saved (whose bookmark the agent refuses). The user acts through taps
// and keys only; the fields are read from the windows as the screen shows them.
#include <string>

#include "contacts.h"
#include "device.h"
#include "screen_text.h"
#include "tour.h"

namespace {

const WCHAR kCardContact[] = TEXT("Carla Mendes");  // the card the first step opens
const WCHAR kOtherContact[] = TEXT("Ann Lee");      // selected when the user goes elsewhere
const WCHAR kNewFirstName[] = TEXT("Gina");          // typed into the new card

HWND ContactsTourMain() { return FindWindowW(CONTACTS_MAIN_CLASS, NULL); }

// The open card of the running Contacts: a top-level "Dialog" window of its process.
HWND ContactsTourCard() {
  HWND hwndMain = ContactsTourMain();
  if (!hwndMain) return NULL;
  DWORD dwMain = 0;
  GetWindowThreadProcessId(hwndMain, &dwMain);
  for (HWND hwnd = GetWindow(NULL, GW_CHILD); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
    WCHAR szClass[64];
    DWORD dwProcess = 0;
    GetWindowThreadProcessId(hwnd, &dwProcess);
    if (dwProcess == dwMain && IsWindowVisible(hwnd) && GetClassNameW(hwnd, szClass, 64) &&
        _wcsicmp(szClass, CONTACTS_CARD_CLASS) == 0)
      return hwnd;
  }
  return NULL;
}

HWND ContactsTourPage(HWND hwndCard, int iTab) {
  return hwndCard ? GetDlgItem(hwndCard, IDC_CONTACTS_PAGE_FIRST + iTab) : NULL;
}

int ContactsTourFindItem(HWND hwndList, LPCWSTR pszName) {
  int cItems = (int)SendMessageW(hwndList, LVM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < cItems; ++i)
    if (ListViewItemTextWide(hwndList, i) == pszName) return i;
  return -1;
}

std::string ContactsTourSelectedItem(HWND hwndList) {
  int iItem = (int)SendMessageW(hwndList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
  return iItem < 0 ? std::string() : ListViewItemText(hwndList, iItem);
}

// Taps the card's Cancel button and waits until the card is gone; true when no card is open.
bool ContactsTourCancelCard(std::string* pError) {
  HWND hwndCard = ContactsTourCard();
  if (!hwndCard) return true;
  DeviceTapButton(GetDlgItem(hwndCard, IDCANCEL));
  if (!WorldWaitFor([] { return ContactsTourCard() == NULL; })) {
    *pError = "the card did not close on Cancel";
    return false;
  }
  return true;
}

// Contacts in front with its list showing and no card open (started when it does not run).
HWND ContactsTourShowList(std::string* pError) {
  HWND hwndMain = ContactsTourMain();
  if (!hwndMain) hwndMain = WorldStartProgram(CONTACTS_PATH, NULL, CONTACTS_MAIN_CLASS);
  if (!hwndMain) {
    *pError = "Contacts did not start";
    return NULL;
  }
  if (!ContactsTourCancelCard(pError)) return NULL;
  DeviceBringToFront(hwndMain);
  return hwndMain;
}

bool ContactsTourTapContact(HWND hwndMain, LPCWSTR pszName, std::string* pError) {
  HWND hwndList = GetDlgItem(hwndMain, IDC_CONTACTS_LIST);
  int iItem = ContactsTourFindItem(hwndList, pszName);
  if (iItem < 0 || !DeviceTapListItem(hwndList, iItem)) {
    *pError = "no contact " + Narrow(pszName) + " in the list";
    return false;
  }
  return true;
}

HWND ContactsTourWaitCard(std::string* pError) {
  HWND hwndCard = NULL;
  if (!WorldWaitFor([&] { return (hwndCard = ContactsTourCard()) != NULL; })) *pError = "no card came";
  return hwndCard;
}

// ---- Reading the place ----

std::string ContactsTourTabText(HWND hwndTabs) {
  int iTab = (int)SendMessageW(hwndTabs, TCM_GETCURSEL, 0, 0);
  if (iTab < 0) return "";
  WCHAR sz[64];
  TCITEMW item = {};
  item.mask = TCIF_TEXT;
  item.pszText = sz;
  item.cchTextMax = 64;
  sz[0] = 0;
  SendMessageW(hwndTabs, TCM_GETITEMW, (WPARAM)iTab, (LPARAM)&item);
  return Narrow(sz);
}

// The card's title and tab, the field with the focus (by its label), that field's text and caret,
// and the contact selected in the list.
TourFields ContactsTourReadCard() {
  TourFields fields;
  HWND hwndMain = ContactsTourMain();
  HWND hwndCard = ContactsTourCard();
  fields.push_back({"card", hwndCard ? WindowText(hwndCard) : "(no card)"});
  fields.push_back({"tab", hwndCard ? ContactsTourTabText(GetDlgItem(hwndCard, IDC_CONTACTS_TABS)) : ""});
  HWND hwndFocus = hwndMain ? (HWND)SendMessageW(hwndMain, CONTACTS_WM_GETFOCUS, 0, 0) : NULL;
  const ContactsFieldInfo* pField = hwndFocus ? ContactsFieldByCtrlId(GetDlgCtrlID(hwndFocus)) : NULL;
  fields.push_back({"field with the focus", pField ? Narrow(pField->pszLabel) : "(none)"});
  std::string text, caret;
  if (pField) {
    DWORD dwStart = 0, dwEnd = 0;
    SendMessageW(hwndFocus, EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
    caret = std::to_string(dwStart) + (dwEnd != dwStart ? "-" + std::to_string(dwEnd) : "");
    text = WindowText(hwndFocus);
  }
  fields.push_back({"field text", text});
  fields.push_back({"caret", caret});
  fields.push_back({"list selection", hwndMain ? ContactsTourSelectedItem(GetDlgItem(hwndMain, IDC_CONTACTS_LIST)) : ""});
  return fields;
}

// ---- Step 1: a card on its third tab with the caret in a field ----

bool ContactsTourGoToCard(std::string* pError) {
  HWND hwndMain = ContactsTourShowList(pError);
  if (!hwndMain || !ContactsTourTapContact(hwndMain, kCardContact, pError)) return false;
  DevicePressKey(VK_RETURN);  // Enter in the list opens the selected contact
  HWND hwndCard = ContactsTourWaitCard(pError);
  if (!hwndCard) return false;
  if (!DeviceTapTab(GetDlgItem(hwndCard, IDC_CONTACTS_TABS), CONTACTS_TAB_WORK)) {
    *pError = "cannot tap the Work tab";
    return false;
  }
  HWND hwndCompany = GetDlgItem(ContactsTourPage(hwndCard, CONTACTS_TAB_WORK), IDC_CONTACTS_COMPANY);
  if (!hwndCompany || !IsWindowVisible(hwndCompany) || !DeviceTap(hwndCompany, 8, 6)) {
    *pError = "the Company field is not shown";
    return false;
  }
  // The caret three characters before the end of the company name.
  DevicePressKey(VK_END);
  for (int i = 0; i < 3; ++i) DevicePressKey(VK_LEFT);
  return true;
}

bool ContactsTourCardElsewhere(std::string* pError) {
  HWND hwndMain = ContactsTourShowList(pError);
  return hwndMain && ContactsTourTapContact(hwndMain, kOtherContact, pError);
}

bool ContactsTourClose(std::string* pError) {
  if (!ContactsTourCancelCard(pError)) return false;
  HWND hwndMain = ContactsTourMain();
  if (hwndMain && !WorldCloseWindow(hwndMain)) {
    *pError = "Contacts did not close";
    return false;
  }
  return true;
}

// ---- Step 2: a new card, never saved ----

bool ContactsTourGoToNewCard(std::string* pError) {
  HWND hwndMain = ContactsTourShowList(pError);
  if (!hwndMain) return false;
  DeviceTapButton(GetDlgItem(hwndMain, IDC_CONTACTS_NEW));
  if (!ContactsTourWaitCard(pError)) return false;
  DeviceType(kNewFirstName);  // the card opens with the focus in First name
  return true;
}

bool ContactsTourNewCardElsewhere(std::string* pError) { return ContactsTourShowList(pError) != NULL; }

const bool s_fCardStep = TourRegister({300, "Contacts", "Carla Mendes's card, Work tab, caret in Company",
                                       "Contacts card", false, NULL, ContactsTourGoToCard, ContactsTourReadCard,
                                       ContactsTourCardElsewhere, ContactsTourClose});

// The agent refuses the bookmark of a card never saved, then reports that nothing was saved.
const bool s_fNewCardStep = TourRegister(
    {301, "Contacts", "a new card, not saved yet", "Contacts new card", true,
     "The Contact is new. Please save it and continue with the bookmark. | Error in bookmark saving. Please "
     "contact the vendor to update your Ostrel database.",
     ContactsTourGoToNewCard, ContactsTourReadCard, ContactsTourNewCardElsewhere, ContactsTourClose});

}  // namespace
