// Inbox's sample mail on a fresh device: a dozen messages in the three folders, the longer ones
// HTML with a table of contents that links to the anchors of their sections.
#include <string>

#include "inbox_internal.h"

namespace {

struct SeedSection {
  const char* pszAnchor;   // <a name="...">
  const char* pszHeading;  // the section's heading and its entry in the table of contents
};

struct SeedMessage {
  int nFolder;
  int nObjectId;
  const char* pszFrom;
  const char* pszSubject;
  const char* pszDate;
  const char* pszIntro;             // first paragraph (plain messages: the whole text)
  SeedSection aSections[6];         // HTML messages: the sections, ended by a NULL anchor
};

const char* const kSentences[] = {
    "We met at the usual place and went through the list item by item.",
    "Most of the points are settled; two need another look next week.",
    "The numbers below are from the latest report and may still change.",
    "Please send corrections by Thursday so that the final copy can go out.",
    "Thanks to everyone who helped, the day went better than planned.",
    "A copy of the full notes is kept in the shared folder.",
    "Questions can go to the list or straight to me.",
};

const SeedMessage kMessages[] = {
    {INBOX_FOLDER_INBOX, 1001, "Ann Lee", "Weekly team notes", "2026-12-07 09:15",
     "Here are the notes of Monday's meeting.",
     {{"actions", "Actions"}, {"decisions", "Decisions"}, {"next-week", "Next week"}, {NULL, NULL}}},
    {INBOX_FOLDER_INBOX, 1002, "Tom Berg", "Lunch on Friday?", "2026-12-06 12:02",
     "Shall we try the new place on the corner on Friday?\nI can book a table for one o'clock.", {{NULL, NULL}}},
    {INBOX_FOLDER_INBOX, 1003, "Finance Office", "Quarterly figures", "2026-12-05 16:40",
     "The figures for the third quarter are in.",
     {{"summary", "Summary"}, {"sales", "Sales"}, {"costs", "Costs"}, {"outlook", "Outlook"}, {NULL, NULL}}},
    {INBOX_FOLDER_INBOX, 1004, "City Library", "Books due soon", "2026-12-04 08:00",
     "Two of your books are due on 12 December.\nYou can renew them at the desk or by phone.", {{NULL, NULL}}},
    {INBOX_FOLDER_INBOX, 1005, "Conference Desk", "Conference programme", "2026-12-02 10:30",
     "The programme of the winter conference is ready.",
     {{"monday", "Monday"}, {"tuesday", "Tuesday"}, {"wednesday", "Wednesday"}, {"venue", "Venue"}, {NULL, NULL}}},
    {INBOX_FOLDER_INBOX, 1006, "Mia Chen", "Re: invoice 2291", "2026-11-30 14:25",
     "The invoice was paid on Friday.\nThe receipt is attached to the original mail.", {{NULL, NULL}}},
    {INBOX_FOLDER_SENT, 1007, "Me", "Trip report", "2026-12-03 18:05",
     "A short report of the trip to the northern office.",
     {{"travel", "Travel"}, {"day-one", "Day one"}, {"day-two", "Day two"}, {"expenses", "Expenses"},
      {"follow-up", "Follow-up"}, {NULL, NULL}}},
    {INBOX_FOLDER_SENT, 1008, "Me", "Re: Lunch on Friday?", "2026-12-06 12:30",
     "Friday at one is fine.\nSee you there.", {{NULL, NULL}}},
    {INBOX_FOLDER_SENT, 1009, "Me", "Garden plan", "2026-11-28 20:10",
     "My plan for the shared garden next spring.",
     {{"beds", "Beds"}, {"planting", "Planting"}, {"watering", "Watering"}, {"tools", "Tools"}, {NULL, NULL}}},
    {INBOX_FOLDER_SENT, 1010, "Me", "Photos from the weekend", "2026-11-24 21:45",
     "The photos are on the card I gave you.\nThe best ones are near the end.", {{NULL, NULL}}},
    {INBOX_FOLDER_DRAFTS, 1011, "Me", "Club newsletter", "2026-12-08 07:50",
     "Draft of the December newsletter.",
     {{"news", "News"}, {"events", "Events"}, {"members", "Members"}, {NULL, NULL}}},
    {INBOX_FOLDER_DRAFTS, 1012, "Me", "Holiday request", "2026-12-01 11:11",
     "I would like to take the week after New Year off.\nThe handover notes are ready.", {{NULL, NULL}}},
};

// The HTML body: title, introduction, table of contents, then each section under its anchor.
std::string HtmlBody(const SeedMessage& m) {
  std::string s = std::string("<h1>") + m.pszSubject + "</h1>\r\n<p>" + m.pszIntro + "</p>\r\n<ul>\r\n";
  for (const SeedSection* p = m.aSections; p->pszAnchor; p++)
    s += std::string("<li><a href=\"#") + p->pszAnchor + "\">" + p->pszHeading + "</a></li>\r\n";
  s += "</ul>\r\n";
  int k = 0;
  for (const SeedSection* p = m.aSections; p->pszAnchor; p++, k++) {
    s += std::string("<h2><a name=\"") + p->pszAnchor + "\"></a>" + p->pszHeading + "</h2>\r\n";
    for (int j = 0; j < 5; j++)
      s += std::string("<p>") + kSentences[(k * 3 + j) % (sizeof(kSentences) / sizeof(kSentences[0]))] +
           "</p>\r\n";
  }
  return s;
}

}  // namespace

BOOL InboxSeed(void) {
  for (const SeedMessage& m : kMessages) {
    BOOL fHtml = m.aSections[0].pszAnchor != NULL;
    std::string body = fHtml ? HtmlBody(m) : std::string(m.pszIntro) + "\r\n";
    if (!InboxWriteMessageFile(m.nFolder, m.nObjectId, m.pszFrom, m.pszSubject, m.pszDate, fHtml, body.c_str()))
      return FALSE;
  }
  HKEY hKey;
  DWORD dwDisposition, dwSort = INBOX_SORT_DATE;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, INBOX_REG_KEY, 0, NULL, 0, 0, NULL, &hKey, &dwDisposition) != ERROR_SUCCESS)
    return FALSE;
  LONG lResult = RegSetValueExW(hKey, INBOX_REG_SORT, 0, REG_DWORD, (const BYTE*)&dwSort, sizeof(dwSort));
  RegCloseKey(hKey);
  return lResult == ERROR_SUCCESS;
}
