// The Calculator of the handheld world (\Windows\calc.exe): a small four-function calculator.
// The shipped database deliberately does not describe it, so a bookmark of it can only start it
// again or bring it to the front. Its public names, for the tour and the tests.
#ifndef APPS_CALC_CALC_H
#define APPS_CALC_CALC_H

#include "wince.h"

#define CALC_PATH TEXT("\\Windows\\calc.exe")
#define CALC_CLASS TEXT("CalcWindow")  // the main window: a dialog of its own class (calc.rc)
#define CALC_TITLE TEXT("Calculator")
#define CALC_SHORTCUT TEXT("\\Windows\\Start Menu\\Programs\\Calculator.lnk")

// The main dialog and its controls: identifiers shared with calc.rc.
#include "calc_ids.h"

// What the agent says when the user saves a bookmark of the Calculator.
#define CALC_SAVE_MESSAGE                                                                         \
  "calc App - application is unknown! You can only run the application.\nTo get advanced "      \
  "features please contact the vendor and update your Ostrel database."

#endif
