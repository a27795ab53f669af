// Inbox's bookmark tour: a message open in the reader at one of its anchors. The user chooses
// the Sent folder, opens "Trip report" and taps "Expenses" in its table of contents; elsewhere
// is another message of another folder, open at another anchor.
#include <string>

#include "inbox.h"
#include "inbox_tour.h"
#include "screen_text.h"
#include "tour.h"

namespace {

bool Fail(std::string* pError, const std::string& what) {
  if (pError) *pError = what;
  return false;
}

bool ShowPlace(const InboxTourPlace& place, std::string* pError) {
  return InboxTourStart(pError) && InboxTourOpen(place, pError);
}

bool GoToPlace(std::string* pError) { return ShowPlace(kInboxTourPlace, pError); }

bool GoElsewhere(std::string* pError) { return InboxTourOpen(kInboxTourElsewhere, pError); }

TourFields Read(void) { return InboxTourRead(); }

// The user closes the reader (its caption's X), then the main window.
bool Close(std::string* pError) {
  HWND hwndReader = InboxReaderOnScreen();
  if (hwndReader) {
    PostMessageW(hwndReader, WM_CLOSE, 0, 0);
    if (!WorldWaitFor([&] { return !IsWindow(hwndReader); })) return Fail(pError, "the reader stays open");
  }
  HWND hwndMain = WorldFindWindow(INBOX_MAIN_CLASS);
  if (hwndMain && !WorldCloseWindow(hwndMain)) return Fail(pError, "Inbox stays open");
  return true;
}

const bool s_fTourRegistered = TourRegister({640, "Inbox", "Sent, \"Trip report\" open at its Expenses anchor",
                                             INBOX_TOUR_BOOKMARK, false, NULL, GoToPlace, Read, GoElsewhere,
                                             Close});

}  // namespace

const InboxTourPlace kInboxTourPlace = {INBOX_FOLDER_SENT, TEXT("Trip report"), TEXT("expenses")};
const InboxTourPlace kInboxTourElsewhere = {INBOX_FOLDER_INBOX, TEXT("Quarterly figures"), TEXT("outlook")};

HWND InboxReaderOnScreen(void) { return WorldFindWindow(INBOX_READER_CLASS); }

HWND InboxSplashOnScreen(void) { return WorldFindWindow(INBOX_SPLASH_CLASS, INBOX_SPLASH_TITLE); }

bool InboxTourStart(std::string* pError) {
  if (!WorldStartProgram(INBOX_PATH, NULL, INBOX_MAIN_CLASS)) return Fail(pError, "Inbox did not start");
  if (!WorldWaitFor([] { return InboxSplashOnScreen() == NULL; })) return Fail(pError, "Inbox keeps reading its mail");
  return true;
}

int InboxTourFindSubject(HWND hwndList, LPCWSTR pszSubject) {
  int cItems = (int)SendMessageW(hwndList, LVM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < cItems; i++)
    if (ListViewItemTextWide(hwndList, i, 1) == pszSubject) return i;
  return -1;
}

bool InboxTourChooseFolder(int nFolder, std::string* pError) {
  HWND hwndMain = WorldFindWindow(INBOX_MAIN_CLASS);
  if (!hwndMain) return Fail(pError, "no Inbox window");
  DeviceBringToFront(hwndMain);
  HWND hwndFolder = GetDlgItem(hwndMain, IDC_INBOX_FOLDER);
  if (SendMessageW(hwndFolder, CB_GETCURSEL, 0, 0) != nFolder && !DeviceChooseComboItem(hwndFolder, nFolder))
    return Fail(pError, "the folder could not be chosen");
  if (!WorldWaitFor([&] { return SendMessageW(hwndFolder, CB_GETCURSEL, 0, 0) == nFolder; }))
    return Fail(pError, "the folder choice stays elsewhere");
  return true;
}

bool InboxTourOpenSubject(LPCWSTR pszSubject, std::string* pError) {
  HWND hwndMain = WorldFindWindow(INBOX_MAIN_CLASS);
  if (!hwndMain) return Fail(pError, "no Inbox window");
  DeviceBringToFront(hwndMain);
  HWND hwndList = GetDlgItem(hwndMain, IDC_INBOX_LIST);
  int iItem = InboxTourFindSubject(hwndList, pszSubject);
  if (iItem < 0) return Fail(pError, "no message \"" + Narrow(pszSubject) + "\" in the list");
  if (!DeviceTapListItem(hwndList, iItem) || !DeviceTapButton(GetDlgItem(hwndMain, IDC_INBOX_OPEN)))
    return Fail(pError, "the message could not be opened");
  if (!WorldWaitFor([&] {
        HWND hwndReader = InboxReaderOnScreen();
        return hwndReader && WindowText(hwndReader) == Narrow(pszSubject) && GetForegroundWindow() == hwndReader;
      }))
    return Fail(pError, "the reader does not show \"" + Narrow(pszSubject) + "\"");
  return true;
}

bool InboxTourTapLink(LPCWSTR pszAnchor, std::string* pError) {
  HWND hwndReader = InboxReaderOnScreen();
  HWND hwndView = hwndReader ? GetDlgItem(hwndReader, IDC_READER_VIEW) : NULL;
  if (!hwndView) return Fail(pError, "no reader");
  int nLine = (int)SendMessageW(hwndView, IHV_FINDLINK, 0, (LPARAM)pszAnchor);
  int nTop = GetScrollPos(hwndView, SB_VERT);
  RECT rc;
  GetClientRect(hwndView, &rc);
  int y = (nLine - nTop) * INBOX_VIEW_LINE_HEIGHT + INBOX_VIEW_LINE_HEIGHT / 2;
  if (nLine < 0 || y < 0 || y >= rc.bottom) return Fail(pError, "no link to \"" + Narrow(pszAnchor) + "\" in sight");
  if (!DeviceTap(hwndView, 20, y)) return Fail(pError, "the tap on the link failed");
  std::string shown = Narrow(INBOX_ANCHOR_PREFIX) + Narrow(pszAnchor);
  if (!WorldWaitFor([&] { return WindowText(GetDlgItem(hwndReader, IDC_READER_ANCHOR)) == shown; }))
    return Fail(pError, "the view did not go to \"" + Narrow(pszAnchor) + "\"");
  return true;
}

bool InboxTourOpen(const InboxTourPlace& place, std::string* pError) {
  return InboxTourChooseFolder(place.nFolder, pError) && InboxTourOpenSubject(place.pszSubject, pError) &&
         (!place.pszAnchor || InboxTourTapLink(place.pszAnchor, pError));
}

TourFields InboxTourRead(void) {
  HWND hwndMain = WorldFindWindow(INBOX_MAIN_CLASS);
  HWND hwndReader = InboxReaderOnScreen();
  HWND hwndView = hwndReader ? GetDlgItem(hwndReader, IDC_READER_VIEW) : NULL;
  return TourFields{
      {"folder", WindowText(hwndMain ? GetDlgItem(hwndMain, IDC_INBOX_FOLDER) : NULL)},
      {"message", WindowText(hwndReader)},
      {"anchor", WindowText(hwndReader ? GetDlgItem(hwndReader, IDC_READER_ANCHOR) : NULL)},
      {"scroll position", hwndView ? std::to_string(GetScrollPos(hwndView, SB_VERT)) : std::string()},
  };
}
