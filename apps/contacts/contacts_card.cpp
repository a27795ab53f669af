// The Contacts card: a modal dialog of the program's own class "Dialog" holding a tab control and
// one child dialog per tab (the page of the selected tab shown, the others hidden). OK hands the
// typed fields back to the caller; Cancel leaves the caller's record as it was.
#include <string.h>

#include "contacts.h"

namespace {

// The card's working state, kept in DWLP_USER for the life of the dialog.
typedef struct ContactsCard {
  ContactRecord typed;                     // the fields as last read from the pages
  BOOL fNew;                               // a card never saved: titled CONTACTS_NEW_TITLE
  HWND ahwndPages[CONTACTS_PAGE_COUNT];    // the page dialogs, by tab
} ContactsCard;

const int s_anPageTemplates[CONTACTS_PAGE_COUNT] = {IDD_CONTACTS_PAGE_NAME, IDD_CONTACTS_PAGE_HOME,
                                                    IDD_CONTACTS_PAGE_WORK, IDD_CONTACTS_PAGE_NOTES};
const LPCWSTR s_apszTabs[CONTACTS_PAGE_COUNT] = {TEXT("Name"), TEXT("Home"), TEXT("Work"), TEXT("Notes")};

ContactsCard* ContactsCardState(HWND hDlg) { return (ContactsCard*)GetWindowLongPtrW(hDlg, DWLP_USER); }

// The pages only hold their controls; the card does the work.
INT_PTR CALLBACK ContactsPageDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

void ContactsCardAddTabs(HWND hwndTabs) {
  for (int i = 0; i < CONTACTS_PAGE_COUNT; ++i) {
    TCITEMW item;
    memset(&item, 0, sizeof(item));
    item.mask = TCIF_TEXT;
    item.pszText = (LPWSTR)s_apszTabs[i];
    SendMessageW(hwndTabs, TCM_INSERTITEMW, (WPARAM)i, (LPARAM)&item);
  }
}

// Creates the page dialogs below the row of tabs, each with its own control id; FALSE when one
// could not be made.
BOOL ContactsCardCreatePages(HWND hDlg, ContactsCard* pCard) {
  HINSTANCE hInstance = (HINSTANCE)GetWindowLongPtrW(hDlg, GWLP_HINSTANCE);
  RECT rc = {4, 20, 236, 90};  // dialog units, as in contacts.rc
  MapDialogRect(hDlg, &rc);
  for (int i = 0; i < CONTACTS_PAGE_COUNT; ++i) {
    HWND hwndPage = CreateDialogParamW(hInstance, MAKEINTRESOURCEW(s_anPageTemplates[i]), hDlg, ContactsPageDlgProc, 0);
    if (!hwndPage) return FALSE;
    SetWindowLongPtrW(hwndPage, GWLP_ID, IDC_CONTACTS_PAGE_FIRST + i);
    MoveWindow(hwndPage, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, FALSE);
    pCard->ahwndPages[i] = hwndPage;
  }
  return TRUE;
}

void ContactsCardFillFields(ContactsCard* pCard) {
  const ContactsFieldInfo* pFields = ContactsFields();
  for (int i = 0; i < CONTACTS_FIELD_COUNT; ++i)
    SetDlgItemTextW(pCard->ahwndPages[pFields[i].nTab], pFields[i].nCtrlId, pCard->typed.aszFields[i]);
}

void ContactsCardReadFields(ContactsCard* pCard) {
  const ContactsFieldInfo* pFields = ContactsFields();
  for (int i = 0; i < CONTACTS_FIELD_COUNT; ++i) {
    HWND hwndPage = pCard->ahwndPages[pFields[i].nTab];
    if (hwndPage && IsWindow(hwndPage))
      GetDlgItemTextW(hwndPage, pFields[i].nCtrlId, pCard->typed.aszFields[i], CONTACTS_FIELD_CCH);
  }
}

// Shows the page of tab iTab and hides the others; a focus left in a hidden page moves to the tabs.
void ContactsCardShowPage(HWND hDlg, ContactsCard* pCard, int iTab) {
  if (iTab < 0 || iTab >= CONTACTS_PAGE_COUNT) return;
  for (int i = 0; i < CONTACTS_PAGE_COUNT; ++i) ShowWindow(pCard->ahwndPages[i], i == iTab ? SW_SHOW : SW_HIDE);
  HWND hwndFocus = GetFocus();
  for (int i = 0; i < CONTACTS_PAGE_COUNT; ++i) {
    if (i != iTab && hwndFocus && IsChild(pCard->ahwndPages[i], hwndFocus))
      SetFocus(GetDlgItem(hDlg, IDC_CONTACTS_TABS));
  }
}

INT_PTR ContactsCardOnInit(HWND hDlg, ContactsCard* pCard) {
  SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)pCard);
  WCHAR szTitle[2 * CONTACTS_FIELD_CCH + 4];
  if (pCard->fNew)
    wcscpy(szTitle, CONTACTS_NEW_TITLE);
  else
    ContactsDisplayName(&pCard->typed, szTitle, (int)(sizeof(szTitle) / sizeof(szTitle[0])));
  SetWindowTextW(hDlg, szTitle);
  ContactsCardAddTabs(GetDlgItem(hDlg, IDC_CONTACTS_TABS));
  if (!ContactsCardCreatePages(hDlg, pCard)) {
    EndDialog(hDlg, IDCANCEL);
    return FALSE;
  }
  ContactsCardFillFields(pCard);
  ContactsCardShowPage(hDlg, pCard, CONTACTS_TAB_NAME);
  SetFocus(GetDlgItem(pCard->ahwndPages[CONTACTS_TAB_NAME], IDC_CONTACTS_FIRST));
  return FALSE;  // the focus is set
}

// The tab control is known by its window: a notification forwarded on its behalf may carry
// another control id.
INT_PTR ContactsCardOnNotify(HWND hDlg, ContactsCard* pCard, const NMHDR* pHeader) {
  if (!pHeader || pHeader->hwndFrom != GetDlgItem(hDlg, IDC_CONTACTS_TABS)) return FALSE;
  if (pHeader->code == TCN_SELCHANGING) {
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, FALSE);  // every page may be left
    return TRUE;
  }
  if (pHeader->code == TCN_SELCHANGE)
    ContactsCardShowPage(hDlg, pCard, (int)SendMessageW(pHeader->hwndFrom, TCM_GETCURSEL, 0, 0));
  return FALSE;
}

INT_PTR ContactsCardOnCommand(HWND hDlg, ContactsCard* pCard, int nId) {
  if (nId != IDOK && nId != IDCANCEL) return FALSE;
  if (nId == IDOK) ContactsCardReadFields(pCard);
  EndDialog(hDlg, nId);
  return TRUE;
}

INT_PTR CALLBACK ContactsCardDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  ContactsCard* pCard = uMsg == WM_INITDIALOG ? (ContactsCard*)lParam : ContactsCardState(hDlg);
  if (!pCard) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      return ContactsCardOnInit(hDlg, pCard);
    case WM_NOTIFY:
      return ContactsCardOnNotify(hDlg, pCard, (const NMHDR*)lParam);
    case WM_COMMAND:
      return ContactsCardOnCommand(hDlg, pCard, LOWORD(wParam));
    case WM_DESTROY:
      // A card ended from outside (EndDialog with IDOK) keeps what was typed, as OK does.
      ContactsCardReadFields(pCard);
      return FALSE;
  }
  return FALSE;
}

// The card's window class: a dialog class of the program's own, as the resource names it.
void ContactsRegisterCardClass(HINSTANCE hInstance) {
  WNDCLASSW wc;
  memset(&wc, 0, sizeof(wc));
  wc.lpfnWndProc = DefDlgProcW;
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hInstance = hInstance;
  wc.lpszClassName = CONTACTS_CARD_CLASS;
  RegisterClassW(&wc);  // fails harmlessly when this process registered it already
}

}  // namespace

INT_PTR ContactsShowCard(HINSTANCE hInstance, HWND hwndOwner, ContactRecord* pRecord, BOOL fNew) {
  ContactsRegisterCardClass(hInstance);
  ContactsCard card;
  memset(&card, 0, sizeof(card));
  card.typed = *pRecord;
  card.fNew = fNew;
  INT_PTR nResult = DialogBoxParamW(hInstance, MAKEINTRESOURCEW(IDD_CONTACTS_CARD), hwndOwner, ContactsCardDlgProc,
                                    (LPARAM)&card);
  if (nResult == IDOK) {
    DWORD dwId = pRecord->dwId;
    *pRecord = card.typed;
    pRecord->dwId = dwId;
  }
  return nResult;
}
