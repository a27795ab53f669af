// Resource numbers of Contacts, shared by contacts.rc and the program (plain defines, so that the
// resource compiler reads this file too).
#ifndef OSTREL_APPS_CONTACTS_RES_H
#define OSTREL_APPS_CONTACTS_RES_H

// The card and its pages.
#define IDD_CONTACTS_CARD 200
#define IDD_CONTACTS_PAGE_NAME 201
#define IDD_CONTACTS_PAGE_HOME 202
#define IDD_CONTACTS_PAGE_WORK 203
#define IDD_CONTACTS_PAGE_NOTES 204
#define IDC_CONTACTS_TABS 1100  // SysTabControl32: Name, Home, Work, Notes

// Edit fields of the pages.
#define IDC_CONTACTS_FIRST 1201  // Name page
#define IDC_CONTACTS_LAST 1202
#define IDC_CONTACTS_HOMEPHONE 1301  // Home page
#define IDC_CONTACTS_HOMEADDRESS 1302
#define IDC_CONTACTS_COMPANY 1401  // Work page
#define IDC_CONTACTS_WORKPHONE 1402
#define IDC_CONTACTS_NOTES 1501  // Notes page (multi-line)

#endif
