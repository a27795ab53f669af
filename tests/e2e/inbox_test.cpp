// Inbox on the world device: the bookmark of a message open at an anchor restores from a closed
// program and from another message; it finds its message by the record's object id after the
// list's order changed (new mail in front, another sort order); what the description captures;
// a bookmark whose message is gone opens no other message in its place; a restore from a closed
// Inbox waits for the splash of its first reading, however long a large mailbox takes; a restore
// empties a quick find that hides its message and cancels a Go to dialog left open; the splash,
// the quick find, the list's item data, the sort setting and the view's place behave as the
// program promises.
#include <string>
#include <vector>

#include "e2e.h"
#include "database.h"
#include "node.h"
#include "../../apps/inbox/inbox.h"
#include "../../apps/inbox/inbox_tour.h"

namespace {

// ---- Bookmarks ----------------------------------------------------------------------------------

TEST_F(WorldTest, InboxTripReportRestoresAfterClose) { ExpectTourRestores(INBOX_TOUR_BOOKMARK, TOUR_CLOSE); }

TEST_F(WorldTest, InboxTripReportRestoresFromAnotherMessage) {
  ExpectTourRestores(INBOX_TOUR_BOOKMARK, TOUR_ELSEWHERE);
}

// ---- Helpers ------------------------------------------------------------------------------------

HWND MainWindow() { return WorldFindWindow(INBOX_MAIN_CLASS); }
HWND ListWindow() { return GetDlgItem(MainWindow(), IDC_INBOX_LIST); }

// The record behind list item i (the list's item data), or NULL.
const InboxMessage* ItemRecord(HWND hwndList, int i) {
  LVITEMW item;
  memset(&item, 0, sizeof(item));
  item.mask = LVIF_PARAM;
  item.iItem = i;
  if (!SendMessageW(hwndList, LVM_GETITEMW, 0, (LPARAM)&item)) return nullptr;
  return (const InboxMessage*)item.lParam;
}

int SelectedIndex() { return (int)SendMessageW(ListWindow(), LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED); }

// The subjects of the list, in the order shown.
std::vector<std::string> ListSubjects() {
  std::vector<std::string> subjects;
  HWND hwndList = ListWindow();
  int c = (int)SendMessageW(hwndList, LVM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < c; i++) {
    const InboxMessage* p = ItemRecord(hwndList, i);
    subjects.push_back(p ? Narrow(p->szSubject) : "?");
  }
  return subjects;
}

// A message file in the folder, as new mail arrives: newer than everything seeded.
void DeliverMail(int nFolder, int nId, const char* pszSubject) {
  ASSERT_TRUE(InboxWriteMessageFile(nFolder, nId, "Ann Lee", pszSubject, "2026-12-12 08:30", FALSE,
                                    "Arrived after the bookmark.\r\n"));
}

void StartInbox() {
  std::string error;
  ASSERT_TRUE(InboxTourStart(&error)) << error;
}

void GoToTourPlace() {
  std::string error;
  StartInbox();
  ASSERT_TRUE(InboxTourOpen(kInboxTourPlace, &error)) << error;
}

// Saves the program in front; the save shows no message box on the way.
void Save(const char* pszName) {
  std::string message, error;
  ASSERT_TRUE(AgentUserSave(pszName, &message, &error)) << error;
  EXPECT_EQ(message, "");
}

// ---- The message is found by its object id, not by its place in the list ----------------------

// Each case saves the tour's place, then changes the list's order before the restore: mail
// arrives in front of the message, or the user sorts the list another way.
struct OrderChange {
  const char* pszWhat;
  bool fClose;                 // the program is closed before the change
  void (*pfnChange)(void);     // the change, done as the user (or the mail) does it
};

void NewMailWhileClosed() { DeliverMail(INBOX_FOLDER_SENT, 2001, "Budget for the next trip"); }

void NewMailFetched() {
  DeliverMail(INBOX_FOLDER_SENT, 2002, "Budget for the next trip");
  DeviceBringToFront(MainWindow());
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(MainWindow(), IDC_INBOX_GETMAIL)));
}

void SortedBySubject() {
  DeviceBringToFront(MainWindow());
  ASSERT_TRUE(DeviceChooseComboItem(GetDlgItem(MainWindow(), IDC_INBOX_SORT), INBOX_SORT_SUBJECT));
}

TEST_F(WorldTest, InboxBookmarkFindsItsMessageByIdAfterTheOrderChanged) {
  static const OrderChange kChanges[] = {
      {"new mail while Inbox was closed", true, NewMailWhileClosed},
      {"new mail fetched with Get mail", false, NewMailFetched},
      {"list sorted by subject", false, SortedBySubject},
  };
  int nCase = 0;
  for (const OrderChange& change : kChanges) {
    SCOPED_TRACE(change.pszWhat);
    std::string name = std::string("Inbox order ") + std::to_string(++nCase), error;
    GoToTourPlace();
    TourFields before = InboxTourRead();
    int iBefore = SelectedIndex();
    Save(name.c_str());

    if (change.fClose) {
      ASSERT_TRUE(TourFind(INBOX_TOUR_BOOKMARK)->pfnClose(&error)) << error;
    } else {
      ASSERT_TRUE(InboxTourOpen(kInboxTourElsewhere, &error)) << error;
      ASSERT_TRUE(InboxTourChooseFolder(kInboxTourPlace.nFolder, &error)) << error;
    }
    change.pfnChange();
    if (!change.fClose) {
      // The place of the saved message in the list is no longer the saved one.
      int iNow = InboxTourFindSubject(ListWindow(), kInboxTourPlace.pszSubject);
      ASSERT_GE(iNow, 0);
      EXPECT_NE(iNow, iBefore);
    }

    ASSERT_TRUE(AgentUserRestore(name.c_str(), &error)) << error;
    TourFields after = InboxTourRead();
    EXPECT_EQ(DescribeFields(after), DescribeFields(before));
    int iAfter = SelectedIndex();
    ASSERT_GE(iAfter, 0);
    EXPECT_NE(iAfter, iBefore) << "the list's order did not change";
    const InboxMessage* pSelected = ItemRecord(ListWindow(), iAfter);
    ASSERT_NE(pSelected, nullptr);
    EXPECT_EQ(Narrow(pSelected->szSubject), Narrow(kInboxTourPlace.pszSubject));
    ASSERT_TRUE(TourFind(INBOX_TOUR_BOOKMARK)->pfnClose(&error)) << error;
  }
}

// ---- What the description captures --------------------------------------------------------------

// The saved bookmark holds the folder's name and the message's object id on the main window's
// node, and the view's place "<file>#<anchor>" with the anchor alone on the reader's node.
TEST_F(WorldTest, InboxBookmarkHoldsFolderObjectIdAndAnchor) {
  GoToTourPlace();
  Save("Inbox captured");
  Node* pRoot = LoadTree(TEXT("\\Program Files\\Ostrel\\BookMark.bmx"), TEXT("Win32 bookmarks tree"), NULL, TRUE);
  ASSERT_NE(pRoot, nullptr);
  Node* pTop = pRoot->pChild;
  while (pTop && pTop->pNext) pTop = pTop->pNext;  // the bookmark saved last
  ASSERT_NE(pTop, nullptr);
  EXPECT_EQ(Narrow(pTop->pszDisplayName), "Inbox captured");
  Node* pMain = pTop->pChild;
  ASSERT_NE(pMain, nullptr);
  EXPECT_EQ(Narrow(pMain->pszName), "InboxMain");
  EXPECT_EQ(Narrow(pMain->pszStrings[0]), "Sent");
  EXPECT_TRUE(pMain->fHasValue);
  EXPECT_EQ(pMain->lValue, 1007);  // "Trip report"
  Node* pReader = pMain->pChild;
  ASSERT_NE(pReader, nullptr);
  EXPECT_EQ(Narrow(pReader->pszName), "InboxReader");
  EXPECT_EQ(Narrow(pReader->pszStrings[0]), "m1007.eml#expenses");
  EXPECT_EQ(Narrow(pReader->pszStrings[1]), "expenses");
  NodeFree(pRoot);
}

// A bookmark saved with the Go to dialog open (the focus in its anchor list) brings the dialog
// back over the message at its anchor, after Inbox was closed.
TEST_F(WorldTest, InboxBookmarkWithTheGoToDialogOpenRestoresIt) {
  GoToTourPlace();
  HWND hwndReader = InboxReaderOnScreen();
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hwndReader, IDC_READER_GOTO)));
  HWND hDlg = WorldFindWindow(TEXT("#32770"), INBOX_GOTO_TITLE);
  ASSERT_NE(hDlg, nullptr);
  TourFields before = InboxTourRead();
  Save("Inbox go to");
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDCANCEL)));
  ASSERT_TRUE(WorldWaitFor([&] { return !IsWindow(hDlg); }));
  std::string error;
  ASSERT_TRUE(TourFind(INBOX_TOUR_BOOKMARK)->pfnClose(&error)) << error;

  ASSERT_TRUE(AgentUserRestore("Inbox go to", &error)) << error;
  ASSERT_TRUE(WorldWaitFor([&] { return (hDlg = WorldFindWindow(TEXT("#32770"), INBOX_GOTO_TITLE)) != NULL; }));
  EXPECT_EQ(GetForegroundWindow(), hDlg);
  EXPECT_EQ(GetParent(hDlg), InboxReaderOnScreen());
  EXPECT_EQ(DescribeFields(InboxTourRead()), DescribeFields(before));
  EXPECT_EQ(WindowText(GetDlgItem(hDlg, IDC_GOTO_LIST)), Narrow(kInboxTourPlace.pszAnchor));
}

// A bookmark whose message was deleted meanwhile stops in the folder it names: the search by id
// fails, so no other message (such as the one that took its place in the list) is selected or
// opened in the reader.
TEST_F(WorldTest, InboxBookmarkOfADeletedMessageOpensNoOtherMessage) {
  GoToTourPlace();
  Save("Inbox gone");
  std::string error;
  ASSERT_TRUE(TourFind(INBOX_TOUR_BOOKMARK)->pfnClose(&error)) << error;
  WCHAR szPath[MAX_PATH];
  InboxMessagePath(INBOX_FOLDER_SENT, 1007, szPath);
  ASSERT_TRUE(DeleteFileW(szPath));
  AgentUserRestore("Inbox gone", &error);
  ASSERT_NE(MainWindow(), nullptr);
  EXPECT_EQ(InboxTourRead()[0].value, "Sent");
  EXPECT_EQ(ListSubjects(), (std::vector<std::string>{"Re: Lunch on Friday?", "Garden plan", "Photos from the weekend"}));
  EXPECT_EQ(SelectedIndex(), -1);
  EXPECT_EQ(InboxReaderOnScreen(), nullptr);
}

// ---- The program's own behaviour ------------------------------------------------------------------

// Every item's data is the address of its message's record: word 1 is the object id written in
// the message's file. Records keep their address when the list is sorted again or new mail is
// fetched, and the selected message stays selected.
TEST_F(WorldTest, InboxListItemsCarryTheirMessageRecords) {
  StartInbox();
  std::string error;
  ASSERT_TRUE(InboxTourChooseFolder(INBOX_FOLDER_SENT, &error)) << error;
  HWND hwndList = ListWindow();
  EXPECT_EQ(ListSubjects(), (std::vector<std::string>{"Re: Lunch on Friday?", "Trip report", "Garden plan",
                                                      "Photos from the weekend"}));
  const InboxMessage* pTrip = ItemRecord(hwndList, 1);
  ASSERT_NE(pTrip, nullptr);
  const LONG_PTR* plWords = (const LONG_PTR*)pTrip;
  EXPECT_EQ(plWords[0], INBOX_RECORD_MARK);
  EXPECT_EQ(plWords[(INBOX_OBSID_SELECTOR >> 8) & 0xFF], 1007);
  ASSERT_TRUE(DeviceTapListItem(hwndList, 1));

  DeliverMail(INBOX_FOLDER_SENT, 2003, "Budget for the next trip");
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(MainWindow(), IDC_INBOX_GETMAIL)));
  EXPECT_EQ(ListSubjects(), (std::vector<std::string>{"Budget for the next trip", "Re: Lunch on Friday?",
                                                      "Trip report", "Garden plan", "Photos from the weekend"}));
  EXPECT_EQ(SelectedIndex(), 2);
  EXPECT_EQ(ItemRecord(hwndList, 2), pTrip);
  EXPECT_EQ(ItemRecord(hwndList, 0)->lObjectId, 2003);

  ASSERT_TRUE(DeviceChooseComboItem(GetDlgItem(MainWindow(), IDC_INBOX_SORT), INBOX_SORT_SUBJECT));
  EXPECT_EQ(ListSubjects(), (std::vector<std::string>{"Budget for the next trip", "Garden plan",
                                                      "Photos from the weekend", "Re: Lunch on Friday?",
                                                      "Trip report"}));
  EXPECT_EQ(SelectedIndex(), 4);
  EXPECT_EQ(ItemRecord(hwndList, 4), pTrip);
}

// The sort order is a setting: Inbox started again lists by the order last chosen.
TEST_F(WorldTest, InboxKeepsItsSortOrder) {
  StartInbox();
  std::string error;
  ASSERT_TRUE(DeviceChooseComboItem(GetDlgItem(MainWindow(), IDC_INBOX_SORT), INBOX_SORT_SENDER));
  ASSERT_TRUE(WorldCloseWindow(MainWindow()));
  StartInbox();
  EXPECT_EQ(SendMessageW(GetDlgItem(MainWindow(), IDC_INBOX_SORT), CB_GETCURSEL, 0, 0), INBOX_SORT_SENDER);
  std::vector<std::string> subjects = ListSubjects();
  ASSERT_EQ(subjects.size(), 6u);
  EXPECT_EQ(subjects.front(), "Weekly team notes");  // Ann Lee
  EXPECT_EQ(subjects[1], "Books due soon");           // City Library
  EXPECT_EQ(subjects.back(), "Lunch on Friday?");     // Tom Berg
}

// At start Inbox reads its mail behind a splash: a window of class "static" (exactly), first
// of the top-level windows, visible, that does not take the front from the main window. The
// list is empty until the splash is gone; then it shows the folder, and the program's class
// "static" no longer stands in for the system's "Static" labels (the reader's anchor label).
TEST_F(WorldTest, InboxReadsItsMailBehindASplash) {
  HWND hwndMain = WorldStartProgram(INBOX_PATH, NULL, INBOX_MAIN_CLASS);
  ASSERT_NE(hwndMain, nullptr);
  HWND hwndSplash = GetWindow(NULL, GW_CHILD);
  ASSERT_NE(hwndSplash, nullptr);
  WCHAR sz[100] = {0};
  GetClassNameW(hwndSplash, sz, 100);
  EXPECT_EQ(Narrow(sz), "static");
  EXPECT_EQ(WindowText(hwndSplash), Narrow(INBOX_SPLASH_TITLE));
  EXPECT_TRUE(IsWindowVisible(hwndSplash));
  EXPECT_EQ(GetForegroundWindow(), hwndMain);
  EXPECT_EQ(SendMessageW(ListWindow(), LVM_GETITEMCOUNT, 0, 0), 0);

  ASSERT_TRUE(WorldWaitFor([&] { return !IsWindow(hwndSplash); }));
  EXPECT_EQ(ListSubjects(), (std::vector<std::string>{"Weekly team notes", "Lunch on Friday?", "Quarterly figures",
                                                      "Books due soon", "Conference programme", "Re: invoice 2291"}));
  std::string error;
  ASSERT_TRUE(InboxTourOpenSubject(TEXT("Quarterly figures"), &error)) << error;
  GetClassNameW(GetDlgItem(InboxReaderOnScreen(), IDC_READER_ANCHOR), sz, 100);
  EXPECT_EQ(Narrow(sz), "Static");
}

// A large mailbox: reading it at start takes longer than the agent waits for a window to appear
// (about ten seconds), and none of Inbox's windows can be matched while the splash shows. The
// restore from a closed Inbox waits for the splash first, then restores the place.
TEST_F(WorldTest, InboxRestoreWaitsUntilALargeMailboxIsRead) {
  GoToTourPlace();
  TourFields before = InboxTourRead();
  Save("Inbox large");
  std::string error;
  ASSERT_TRUE(TourFind(INBOX_TOUR_BOOKMARK)->pfnClose(&error)) << error;
  const int cDelivered = 150;
  for (int i = 0; i < cDelivered; i++)
    ASSERT_TRUE(InboxWriteMessageFile(INBOX_FOLDER_DRAFTS, 3000 + i, "Me", "Note", "2026-11-01 10:00", FALSE,
                                      "A note.\r\n"));

  DWORD dwStart = GetTickCount();
  ASSERT_TRUE(AgentUserRestore("Inbox large", &error)) << error;
  EXPECT_GT(GetTickCount() - dwStart, (DWORD)(cDelivered * INBOX_READ_STEP_MS));
  EXPECT_EQ(InboxSplashOnScreen(), nullptr);
  EXPECT_EQ(DescribeFields(InboxTourRead()), DescribeFields(before));
}

// The quick find narrows the list with each character typed (sender or subject, any case); a
// text nothing holds empties it; Escape empties the field, the whole folder comes back and the
// message selected before is selected again.
TEST_F(WorldTest, InboxQuickFindNarrowsTheListAsItIsTyped) {
  StartInbox();
  HWND hwndFind = GetDlgItem(MainWindow(), IDC_INBOX_FIND);
  ASSERT_TRUE(DeviceTapListItem(ListWindow(), 2));  // "Quarterly figures"
  ASSERT_TRUE(DeviceTap(hwndFind, 5, 5));
  struct Step {
    LPCWSTR pszTyped;  // NULL: Escape
    std::vector<std::string> shown;
  };
  const std::vector<std::string> kAll = {"Weekly team notes", "Lunch on Friday?", "Quarterly figures",
                                         "Books due soon", "Conference programme", "Re: invoice 2291"};
  const Step kSteps[] = {
      {TEXT("f"), {"Lunch on Friday?", "Quarterly figures", "Conference programme"}},
      {TEXT("i"), {"Quarterly figures"}},  // figures, Finance Office
      {TEXT("zz"), {}},
      {NULL, kAll},
      {TEXT("LEE"), {"Weekly team notes"}},  // the sender Ann Lee
      {NULL, kAll},
  };
  std::string typed;
  for (const Step& step : kSteps) {
    if (step.pszTyped) {
      ASSERT_TRUE(DeviceType(step.pszTyped));
      typed += Narrow(step.pszTyped);
    } else {
      ASSERT_TRUE(DevicePressKey(VK_ESCAPE));
      typed.clear();
    }
    SCOPED_TRACE("quick find \"" + typed + "\"");
    EXPECT_EQ(WindowText(hwndFind), typed);
    EXPECT_EQ(ListSubjects(), step.shown);
  }
  EXPECT_EQ(SelectedIndex(), 2);
}

// What the user left in the way when the saved message is restored: a quick find that hides the
// message, or the Go to dialog open over another message (with another anchor chosen in it, not
// yet taken). The restore empties the quick find, cancels the dialog and shows the saved place.
struct LeftInTheWay {
  const char* pszWhat;
  void (*pfnLeave)(void);
};

void LeaveAQuickFind() {
  HWND hwndReader = InboxReaderOnScreen();
  PostMessageW(hwndReader, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WorldWaitFor([&] { return !IsWindow(hwndReader); }));
  ASSERT_TRUE(DeviceTap(GetDlgItem(MainWindow(), IDC_INBOX_FIND), 5, 5));
  ASSERT_TRUE(DeviceType(TEXT("garden")));
  ASSERT_EQ(ListSubjects(), (std::vector<std::string>{"Garden plan"}));
}

void LeaveTheGoToDialog() {
  std::string error;
  ASSERT_TRUE(InboxTourOpen(kInboxTourElsewhere, &error)) << error;
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(InboxReaderOnScreen(), IDC_READER_GOTO)));
  HWND hDlg = WorldFindWindow(TEXT("#32770"), INBOX_GOTO_TITLE);
  ASSERT_NE(hDlg, nullptr);
  ASSERT_TRUE(DeviceChooseComboItem(GetDlgItem(hDlg, IDC_GOTO_LIST), 0));
}

TEST_F(WorldTest, InboxRestoreClearsWhatWasLeftInTheWay) {
  static const LeftInTheWay kCases[] = {
      {"a quick find that hides the message", LeaveAQuickFind},
      {"the Go to dialog open over another message", LeaveTheGoToDialog},
  };
  int nCase = 0;
  for (const LeftInTheWay& left : kCases) {
    SCOPED_TRACE(left.pszWhat);
    std::string name = std::string("Inbox in the way ") + std::to_string(++nCase), error;
    GoToTourPlace();
    TourFields before = InboxTourRead();
    Save(name.c_str());
    left.pfnLeave();

    ASSERT_TRUE(AgentUserRestore(name.c_str(), &error)) << error;
    EXPECT_EQ(DescribeFields(InboxTourRead()), DescribeFields(before));
    EXPECT_EQ(WorldFindWindow(TEXT("#32770"), INBOX_GOTO_TITLE), nullptr);
    EXPECT_EQ(GetForegroundWindow(), InboxReaderOnScreen());
    EXPECT_EQ(WindowText(GetDlgItem(MainWindow(), IDC_INBOX_FIND)), "");
    EXPECT_EQ(ListSubjects().size(), 4u);
    ASSERT_TRUE(TourFind(INBOX_TOUR_BOOKMARK)->pfnClose(&error)) << error;
  }
}

// The places the view reported to the reader (IHVN_LOCATION), recorded by a procedure put in
// front of the reader's own.
std::vector<std::string> g_reported;
WNDPROC g_pfnReaderProc = nullptr;

LRESULT CALLBACK RecordReports(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_NOTIFY && ((const NMHDR*)lParam)->code == IHVN_LOCATION)
    g_reported.push_back(((const InboxViewNotify*)lParam)->pszText);
  return CallWindowProcW(g_pfnReaderProc, hwnd, uMsg, wParam, lParam);
}

// The Go to dialog lists the message's anchors and sends the view to the one chosen; the view
// keeps its anchor and its scroll position (also after the user scrolled on) when the reader
// lays the message out again after a change of size, and shows the next message from its top.
// Each settled place is reported once to the reader as "<file>#<anchor>".
TEST_F(WorldTest, InboxViewKeepsItsPlaceWhenLaidOutAgain) {
  std::string error;
  StartInbox();
  ASSERT_TRUE(InboxTourOpenSubject(TEXT("Quarterly figures"), &error)) << error;
  HWND hwndReader = InboxReaderOnScreen();
  HWND hwndView = GetDlgItem(hwndReader, IDC_READER_VIEW);
  g_reported.clear();
  g_pfnReaderProc = (WNDPROC)SetWindowLongPtrW(hwndReader, GWLP_WNDPROC, (LONG_PTR)RecordReports);
  ASSERT_NE(g_pfnReaderProc, nullptr);

  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hwndReader, IDC_READER_GOTO)));
  HWND hDlg = WorldFindWindow(TEXT("#32770"), INBOX_GOTO_TITLE);
  ASSERT_NE(hDlg, nullptr);
  HWND hwndAnchors = GetDlgItem(hDlg, IDC_GOTO_LIST);
  ASSERT_EQ(SendMessageW(hwndAnchors, CB_GETCOUNT, 0, 0), 4);  // summary, sales, costs, outlook
  ASSERT_TRUE(DeviceChooseComboItem(hwndAnchors, 2));
  ASSERT_TRUE(DeviceTapButton(GetDlgItem(hDlg, IDOK)));
  ASSERT_TRUE(WorldWaitFor([&] { return !IsWindow(hDlg); }));
  EXPECT_EQ(InboxTourRead()[2].value, "Anchor: costs");
  int nCosts = GetScrollPos(hwndView, SB_VERT);
  EXPECT_GT(nCosts, 0);
  EXPECT_EQ(g_reported, (std::vector<std::string>{"m1003.eml#costs"}));

  ASSERT_TRUE(DeviceTap(hwndView, 20, 4));  // the heading on the top line: no link, the view gets the focus
  EXPECT_EQ(GetScrollPos(hwndView, SB_VERT), nCosts);
  DevicePressKey(VK_DOWN);
  DevicePressKey(VK_DOWN);
  EXPECT_EQ(GetScrollPos(hwndView, SB_VERT), nCosts + 2);
  RECT rc;
  GetWindowRect(hwndReader, &rc);
  MoveWindow(hwndReader, rc.left, rc.top, rc.right - rc.left + 1, rc.bottom - rc.top + 1, TRUE);
  Sleep(1000);  // the reader feeds the view again once the size has settled
  EXPECT_EQ(g_reported, (std::vector<std::string>{"m1003.eml#costs", "m1003.eml#costs"}));
  EXPECT_EQ(GetScrollPos(hwndView, SB_VERT), nCosts + 2);
  EXPECT_EQ(InboxTourRead()[2].value, "Anchor: costs");

  ASSERT_TRUE(InboxTourOpenSubject(TEXT("Conference programme"), &error)) << error;
  EXPECT_EQ(g_reported.back(), "m1005.eml#");
  EXPECT_EQ(GetScrollPos(hwndView, SB_VERT), 0);
  EXPECT_EQ(InboxTourRead()[2].value, "Anchor: (none)");
  SetWindowLongPtrW(hwndReader, GWLP_WNDPROC, (LONG_PTR)g_pfnReaderProc);
}

}  // namespace
