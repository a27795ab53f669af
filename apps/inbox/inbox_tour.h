// Inbox's tour step and the user's actions it is made of, shared with the end-to-end tests. Each
// action goes through the simulated user; the reads only ask the windows what they show.
#ifndef OSTREL_APPS_INBOX_TOUR_H
#define OSTREL_APPS_INBOX_TOUR_H

#include <string>

#include "inbox.h"
#include "tour.h"

#define INBOX_TOUR_BOOKMARK "Trip report expenses"

// A message open in the reader: its folder, its subject, and the anchor whose link the user
// taps in its table of contents (NULL: none).
struct InboxTourPlace {
  int nFolder;
  LPCWSTR pszSubject;
  LPCWSTR pszAnchor;
};
extern const InboxTourPlace kInboxTourPlace;      // the bookmarked place
extern const InboxTourPlace kInboxTourElsewhere;  // where the user goes in between

// The user chooses the folder, taps the message in the list and "Open", then taps the link.
// Inbox must be running. False with *pError when something did not happen.
bool InboxTourOpen(const InboxTourPlace& place, std::string* pError);
bool InboxTourChooseFolder(int nFolder, std::string* pError);
bool InboxTourOpenSubject(LPCWSTR pszSubject, std::string* pError);
bool InboxTourTapLink(LPCWSTR pszAnchor, std::string* pError);
// The list index of the message with that subject, -1 when the list does not show it.
int InboxTourFindSubject(HWND hwndList, LPCWSTR pszSubject);
// The reader when it is on screen, else NULL.
HWND InboxReaderOnScreen(void);
// The splash shown while Inbox reads its mail at start, else NULL.
HWND InboxSplashOnScreen(void);
// The user starts Inbox and waits until it has read its mail (the splash is gone).
bool InboxTourStart(std::string* pError);
// What the place shows: the folder chosen, the reader's title, the anchor it names, the view's
// scroll position.
TourFields InboxTourRead(void);

#endif
