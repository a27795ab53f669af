// Contacts on the world device: its bookmarks (a card on its Work tab with the caret in a field,
// from a closed program and from another place in it; the refusal of a card never saved), what
// restoring does to a card left open, and the program's own store.
#include <cstring>
#include <string>
#include <vector>

#include "contacts.h"
#include "e2e.h"

namespace {

HWND MainWindow() { return FindWindowW(CONTACTS_MAIN_CLASS, NULL); }
HWND CardWindow() { return FindWindowW(CONTACTS_CARD_CLASS, NULL); }
HWND ListOf(HWND hwndMain) { return GetDlgItem(hwndMain, IDC_CONTACTS_LIST); }
HWND FieldOf(HWND hwndCard, int iTab, int nCtrlId) {
  return GetDlgItem(GetDlgItem(hwndCard, IDC_CONTACTS_PAGE_FIRST + iTab), nCtrlId);
}

std::vector<std::string> ListTexts(HWND hwndList) {
  std::vector<std::string> texts;
  int cItems = (int)SendMessageW(hwndList, LVM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < cItems; ++i) texts.push_back(ListViewItemText(hwndList, i));
  return texts;
}

int IndexOf(const std::vector<std::string>& texts, const std::string& text) {
  for (size_t i = 0; i < texts.size(); ++i)
    if (texts[i] == text) return (int)i;
  return -1;
}

// Contacts as the user starts it from the shell: its main window, or NULL.
HWND StartContacts() { return WorldStartProgram(CONTACTS_PATH, NULL, CONTACTS_MAIN_CLASS); }

// Taps the contact in the list and the Open button; the card that came, or NULL.
HWND OpenCard(HWND hwndMain, const char* pszName) {
  HWND hwndList = ListOf(hwndMain);
  int iItem = IndexOf(ListTexts(hwndList), pszName);
  if (iItem < 0 || !DeviceTapListItem(hwndList, iItem)) return NULL;
  DeviceTapButton(GetDlgItem(hwndMain, IDC_CONTACTS_OPEN));
  HWND hwndCard = NULL;
  WorldWaitFor([&] { return (hwndCard = CardWindow()) != NULL; });
  return hwndCard;
}

// Taps a field of the card (its page's tab first), moves the caret to the end and types.
void TypeAtEnd(HWND hwndCard, int iTab, int nCtrlId, const char* pszText) {
  DeviceTapTab(GetDlgItem(hwndCard, IDC_CONTACTS_TABS), iTab);
  DeviceTap(FieldOf(hwndCard, iTab, nCtrlId), 4, 4);
  DevicePressKey(VK_END);
  DeviceType(Widen(pszText).c_str());
}

bool CloseCard(HWND hwndCard, int nButton) {
  DeviceTapButton(GetDlgItem(hwndCard, nButton));
  return WorldWaitFor([] { return CardWindow() == NULL; });
}

std::string StoredField(const char* pszName, ContactsField field) {
  ContactRecord records[32];
  int c = ContactsLoadAll(records, 32);
  for (int i = 0; i < c && i < 32; ++i) {
    WCHAR szName[300];
    ContactsDisplayName(&records[i], szName, 300);
    if (Narrow(szName) == pszName) return Narrow(records[i].aszFields[field]);
  }
  return "(no such contact)";
}

bool BookmarkInMenu(const char* pszName) {
  DeviceClearUiRecords();
  AgentUserChoose({});
  for (const DeviceMenuRecord& menu : DeviceMenus())
    for (const DeviceMenuItem& item : menu.items)
      if (Narrow(item.text) == pszName) return true;
  return false;
}

}  // namespace

TEST_F(WorldTest, ContactsCardRestoresAfterTheProgramCloses) { ExpectTourRestores("Contacts card", TOUR_CLOSE); }

TEST_F(WorldTest, ContactsCardRestoresFromAnotherContact) { ExpectTourRestores("Contacts card", TOUR_ELSEWHERE); }

TEST_F(WorldTest, ContactsListSelectionRestores) {
  // A bookmark of the list alone (the focus in the list, no card), restored while another card
  // is open: the card is ended, the contact selected at the save is selected again (or none when
  // none was) and the list has the focus.
  struct Case {
    const char* pszBookmark;
    const char* pszSelected;  // tapped before saving; "" taps nothing
  };
  const Case cases[] = {{"Eva in the list", "Eva Lindqvist"}, {"Nobody in the list", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszBookmark);
    HWND hwndMain = StartContacts();
    ASSERT_NE(hwndMain, nullptr);
    HWND hwndList = ListOf(hwndMain);
    if (*c.pszSelected) {
      ASSERT_TRUE(DeviceTapListItem(hwndList, IndexOf(ListTexts(hwndList), c.pszSelected)));
    }
    std::string message, error;
    ASSERT_TRUE(AgentUserSave(c.pszBookmark, &message, &error)) << error;
    // Elsewhere: another contact's card open (the focus in it).
    ASSERT_NE(OpenCard(hwndMain, "Ann Lee"), nullptr);
    ASSERT_TRUE(AgentUserRestore(c.pszBookmark, &error)) << error;
    DeviceSettle(2000);
    int iSelected = (int)SendMessageW(hwndList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
    EXPECT_EQ(iSelected < 0 ? "" : ListTexts(hwndList)[(size_t)iSelected], c.pszSelected);
    EXPECT_EQ((HWND)SendMessageW(hwndMain, CONTACTS_WM_GETFOCUS, 0, 0), hwndList);
    EXPECT_EQ(CardWindow(), nullptr);
    ASSERT_TRUE(WorldCloseWindow(hwndMain));
  }
}

TEST_F(WorldTest, ContactsNewCardBookmarkIsRefused) {
  ExpectTourRestores("Contacts new card", TOUR_CLOSE);
  EXPECT_FALSE(BookmarkInMenu("Contacts new card"));
  // The refusal leaves the new card open, untouched, for the user to save (the tour closes the
  // program after a refusal, so the place is reached once more).
  const TourStep* pStep = TourFind("Contacts new card");
  ASSERT_NE(pStep, nullptr);
  std::string error, message;
  ASSERT_TRUE(pStep->pfnGoToPlace(&error)) << error;
  EXPECT_FALSE(AgentUserSave("Contacts new card", &message, &error));
  EXPECT_EQ(message, pStep->pszSaveMessage);
  EXPECT_FALSE(BookmarkInMenu("Contacts new card"));
  HWND hwndCard = CardWindow();
  ASSERT_NE(hwndCard, nullptr);
  EXPECT_EQ(WindowText(hwndCard), "< Name >");
  EXPECT_EQ(WindowText(FieldOf(hwndCard, CONTACTS_TAB_NAME, IDC_CONTACTS_FIRST)), "Gina");
}

TEST_F(WorldTest, ContactsSavedNewCardIsNoLongerRefused) {
  // Once saved, the former new card opens under its name and its bookmark is made.
  HWND hwndMain = StartContacts();
  ASSERT_NE(hwndMain, nullptr);
  DeviceTapButton(GetDlgItem(hwndMain, IDC_CONTACTS_NEW));
  HWND hwndCard = NULL;
  ASSERT_TRUE(WorldWaitFor([&] { return (hwndCard = CardWindow()) != NULL; }));
  DeviceType(u"Gina");
  TypeAtEnd(hwndCard, CONTACTS_TAB_NAME, IDC_CONTACTS_LAST, "Moreau");
  ASSERT_TRUE(CloseCard(hwndCard, IDOK));
  hwndCard = OpenCard(hwndMain, "Gina Moreau");
  ASSERT_NE(hwndCard, nullptr);
  EXPECT_EQ(WindowText(hwndCard), "Gina Moreau");
  std::string message, error;
  EXPECT_TRUE(AgentUserSave("Gina", &message, &error)) << error;
  EXPECT_EQ(message, "");
}

TEST_F(WorldTest, ContactsRestoreEndsACardLeftOpenWithOk) {
  // The bookmark's card is restored while another contact's card is open with a change typed:
  // that card is ended as OK ends it (the change is kept) and the bookmark's card comes.
  const TourStep* pStep = TourFind("Contacts card");
  ASSERT_NE(pStep, nullptr);
  std::string error, message;
  ASSERT_TRUE(pStep->pfnGoToPlace(&error)) << error;
  DeviceSettle(2000);
  TourFields before = pStep->pfnRead();
  ASSERT_TRUE(AgentUserSave("Contacts card", &message, &error)) << error;
  ASSERT_TRUE(CloseCard(CardWindow(), IDCANCEL));
  HWND hwndCard = OpenCard(MainWindow(), "Ben Okafor");
  ASSERT_NE(hwndCard, nullptr);
  TypeAtEnd(hwndCard, CONTACTS_TAB_HOME, IDC_CONTACTS_HOMEPHONE, " ext. 4");
  TourResult r = TourRestoreOnly(*pStep, before);
  EXPECT_TRUE(r.fOk) << r.error << "\nbefore: " << DescribeFields(r.before) << "\nafter:  " << DescribeFields(r.after);
  EXPECT_EQ(StoredField("Ben Okafor", CONTACTS_FIELD_HOMEPHONE), "555-0102 ext. 4");
}

TEST_F(WorldTest, ContactsStoreKeepsWhatOkSavesAfterARestart) {
  HWND hwndMain = StartContacts();
  ASSERT_NE(hwndMain, nullptr);
  // A fresh device shows the six sample people, by name.
  EXPECT_EQ(ListTexts(ListOf(hwndMain)), (std::vector<std::string>{"Ann Lee", "Ben Okafor", "Carla Mendes",
                                                                   "David Novak", "Eva Lindqvist", "Farid Haddad"}));
  // One card changed and taken with OK, another changed and cancelled.
  HWND hwndCard = OpenCard(hwndMain, "Ben Okafor");
  ASSERT_NE(hwndCard, nullptr);
  EXPECT_EQ(WindowText(hwndCard), "Ben Okafor");
  TypeAtEnd(hwndCard, CONTACTS_TAB_WORK, IDC_CONTACTS_COMPANY, " Ltd");
  TypeAtEnd(hwndCard, CONTACTS_TAB_NAME, IDC_CONTACTS_FIRST, "jamin");
  TypeAtEnd(hwndCard, CONTACTS_TAB_NOTES, IDC_CONTACTS_NOTES, "\rNew depot.");
  ASSERT_TRUE(CloseCard(hwndCard, IDOK));
  hwndCard = OpenCard(hwndMain, "Eva Lindqvist");
  ASSERT_NE(hwndCard, nullptr);
  TypeAtEnd(hwndCard, CONTACTS_TAB_HOME, IDC_CONTACTS_HOMEADDRESS, " (old)");
  ASSERT_TRUE(CloseCard(hwndCard, IDCANCEL));
  // The list shows the new name at once.
  EXPECT_GE(IndexOf(ListTexts(ListOf(hwndMain)), "Benjamin Okafor"), 0);
  ASSERT_TRUE(WorldCloseWindow(hwndMain));

  // After a restart the program reads its store back.
  hwndMain = StartContacts();
  ASSERT_NE(hwndMain, nullptr);
  std::vector<std::string> names = ListTexts(ListOf(hwndMain));
  EXPECT_EQ(IndexOf(names, "Ben Okafor"), -1);
  hwndCard = OpenCard(hwndMain, "Benjamin Okafor");
  ASSERT_NE(hwndCard, nullptr);
  EXPECT_EQ(WindowText(hwndCard), "Benjamin Okafor");
  EXPECT_EQ(WindowText(FieldOf(hwndCard, CONTACTS_TAB_WORK, IDC_CONTACTS_COMPANY)), "Okafor Freight Ltd");
  EXPECT_EQ(WindowText(FieldOf(hwndCard, CONTACTS_TAB_NOTES, IDC_CONTACTS_NOTES)), "Prefers mail.\r\nNew depot.");
  EXPECT_EQ(WindowText(FieldOf(hwndCard, CONTACTS_TAB_HOME, IDC_CONTACTS_HOMEPHONE)), "555-0102");
  ASSERT_TRUE(CloseCard(hwndCard, IDCANCEL));
  hwndCard = OpenCard(hwndMain, "Eva Lindqvist");
  ASSERT_NE(hwndCard, nullptr);
  EXPECT_EQ(WindowText(FieldOf(hwndCard, CONTACTS_TAB_HOME, IDC_CONTACTS_HOMEADDRESS)), "31 Ferry Road");
  ASSERT_TRUE(CloseCard(hwndCard, IDCANCEL));
}

TEST_F(WorldTest, ContactsNewCardIsStoredOnlyWithContent) {
  HWND hwndMain = StartContacts();
  ASSERT_NE(hwndMain, nullptr);
  struct Case {
    const char* pszFirst;  // typed into First name ("" types nothing)
    int nButton;           // how the card is left
    size_t cExpected;      // contacts listed afterwards
  };
  const Case cases[] = {
      {"", IDOK, 6},           // an empty new card is not stored
      {"Hugo", IDCANCEL, 6},   // Cancel discards
      {"Hugo", IDOK, 7},       // OK stores it, listed by its name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pszFirst) + (c.nButton == IDOK ? " OK" : " Cancel"));
    DeviceTapButton(GetDlgItem(hwndMain, IDC_CONTACTS_NEW));
    HWND hwndCard = NULL;
    ASSERT_TRUE(WorldWaitFor([&] { return (hwndCard = CardWindow()) != NULL; }));
    EXPECT_EQ(WindowText(hwndCard), "< Name >");
    if (*c.pszFirst) DeviceType(Widen(c.pszFirst).c_str());
    ASSERT_TRUE(CloseCard(hwndCard, c.nButton));
    EXPECT_EQ(ListTexts(ListOf(hwndMain)).size(), c.cExpected);
  }
  EXPECT_GE(IndexOf(ListTexts(ListOf(hwndMain)), "Hugo"), 0);
  EXPECT_EQ(StoredField("Hugo", CONTACTS_FIELD_FIRST), "Hugo");
}

TEST_F(WorldTest, ContactsEnterOpensOnlyFromTheList) {
  // Enter pressed and released in the list opens the selected contact; Enter in the card takes
  // the card with OK, and its release, which reaches the list once the card is gone, opens nothing.
  HWND hwndMain = StartContacts();
  ASSERT_NE(hwndMain, nullptr);
  HWND hwndList = ListOf(hwndMain);
  ASSERT_TRUE(DeviceTapListItem(hwndList, IndexOf(ListTexts(hwndList), "David Novak")));
  DevicePressKey(VK_RETURN);
  HWND hwndCard = NULL;
  ASSERT_TRUE(WorldWaitFor([&] { return (hwndCard = CardWindow()) != NULL; }));
  EXPECT_EQ(WindowText(hwndCard), "David Novak");
  TypeAtEnd(hwndCard, CONTACTS_TAB_WORK, IDC_CONTACTS_COMPANY, " Group");
  DevicePressKey(VK_RETURN);
  ASSERT_TRUE(WorldWaitFor([] { return CardWindow() == NULL; }));
  // On a device whose keys go to the window with the focus when they change, the release of that
  // Enter reaches the list, which has the focus again.
  PostMessageW(hwndList, WM_KEYUP, VK_RETURN, (LPARAM)0xC0000001);
  DeviceSettle(1000);
  EXPECT_EQ(CardWindow(), nullptr);
  EXPECT_EQ((HWND)SendMessageW(hwndMain, CONTACTS_WM_GETFOCUS, 0, 0), hwndList);
  EXPECT_EQ(StoredField("David Novak", CONTACTS_FIELD_COMPANY), "Novak & Sons Group");
  ASSERT_TRUE(WorldCloseWindow(hwndMain));
}
