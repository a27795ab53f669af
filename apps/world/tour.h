// Bookmark tours: a program of the world brought to a place, the place saved as a bookmark
// through the tray menu, the program closed or moved elsewhere, the bookmark restored, and every
// field of the place compared before and after. The main demo runs every registered step; the
// end-to-end tests run them one by one.
#ifndef OSTREL_TOUR_H
#define OSTREL_TOUR_H

#include <string>
#include <vector>

#include "world.h"

// One thing the user sees at the place: "card", "tab", "field with the caret", "caret", ...
struct TourField {
  std::string name;   // what it is
  std::string value;  // what the program shows ("" when it shows nothing)
};
typedef std::vector<TourField> TourFields;

// How the user leaves the place between save and restore.
enum TourLeave {
  TOUR_CLOSE,      // closes the program (every window of it)
  TOUR_ELSEWHERE,  // stays in the program but goes to another place in it
};

// A place in a program and how to get there, read it and leave it. The functions run on the
// test's (or demo's) thread and act only through the simulated user (device.h, device_ui.h) and
// by reading the program's windows with messages; each returns false with *pError on failure.
struct TourStep {
  int nOrder;               // place in the tour (the desktop shell's programs in 100s)
  const char* pszProgram;   // "Contacts"
  const char* pszPlace;     // "Ann Lee's card, Notes tab, caret after 'call'"
  const char* pszBookmark;  // the name the user types when saving
  bool fExpectRefusal;      // the save is refused (with the message box pszSaveMessage); the
                            // step ends there
  const char* pszSaveMessage;  // the message box text the save shows (a refusal, or a warning
                               // before the naming dialog, as for a program the database does
                               // not know); NULL: the save shows none
  // Starts the program (or finds it) and brings it to the place, leaving it in front.
  bool (*pfnGoToPlace)(std::string* pError);
  // The fields of the place as the program shows them now (the program must be in front).
  TourFields (*pfnRead)(void);
  // Leaves the place without closing the program (TOUR_ELSEWHERE); NULL when the step has no
  // other place.
  bool (*pfnGoElsewhere)(std::string* pError);
  // Closes the program as the user would (TOUR_CLOSE).
  bool (*pfnClose)(std::string* pError);
};

// Registers a step (static storage); true so that it can initialise a static.
bool TourRegister(const TourStep& step);
// Every registered step, ordered by nOrder.
std::vector<TourStep> TourSteps(void);
// The registered step of that program and bookmark name; NULL when none.
const TourStep* TourFind(const char* pszBookmark);

// What one run of a step gave.
struct TourResult {
  bool fOk = false;          // every field back (or the refusal as expected)
  std::string error;         // why not, when !fOk
  TourFields before;         // read at the place before saving
  TourFields after;          // read after the restore
  std::string screenBefore;  // DeviceScreenText before saving
  std::string screenAfter;   // DeviceScreenText after restoring
  double msSave = 0;         // device time from the menu choice to the bookmark written
  double msSavePauses = 0;   // of which fixed pauses of the agent (sleeps, waits run out)
  double msRestore = 0;      // device time from the menu choice to the restore done
  double msRestorePauses = 0;
  int cRestored = 0;         // fields equal after the restore
};

// Runs a step on a booted world with the agent running: go to the place, read, save, leave (as
// how says), restore, read again.
TourResult TourRun(const TourStep& step, TourLeave how);
// Restores an already saved step's bookmark and compares with before (a run's fields).
TourResult TourRestoreOnly(const TourStep& step, const TourFields& before);

// Prints a result as two screens side by side and a line per field: restored or not.
void TourPrint(const TourStep& step, const TourResult& result, FILE* out);

#endif
