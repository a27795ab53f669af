// Tour step of the Calculator, "the unknown program": the database does not describe it, so the
// save warns that only the program can be restored and makes a program-only bookmark; restoring
// starts the Calculator (closed case) or brings it to the front (another program in front).
#include <string>

#include "calc.h"
#include "screen_text.h"
#include "tour.h"

namespace {

bool CalcTourTap(HWND hwnd, int id) { return DeviceTapButton(GetDlgItem(hwnd, id)); }

// The Calculator in front with 12 + 30 = worked out on its display.
bool CalcTourGoToPlace(std::string* pError) {
  HWND hwnd = WorldFindWindow(CALC_CLASS);
  if (hwnd)
    DeviceBringToFront(hwnd);
  else
    hwnd = WorldStartProgram(CALC_PATH, NULL, CALC_CLASS);
  if (!hwnd) {
    *pError = "the Calculator did not start";
    return false;
  }
  const int aKeys[] = {CALC_IDC_CLEAR, CALC_IDC_DIGIT0 + 1, CALC_IDC_DIGIT0 + 2, CALC_IDC_ADD,
                       CALC_IDC_DIGIT0 + 3, CALC_IDC_DIGIT0, CALC_IDC_EQUALS};
  for (int id : aKeys) {
    if (!CalcTourTap(hwnd, id)) {
      *pError = "cannot tap a key of the Calculator";
      return false;
    }
  }
  std::string shown = WindowText(GetDlgItem(hwnd, CALC_IDC_DISPLAY));
  if (shown != "42") {
    *pError = "the Calculator shows " + shown + " instead of 42";
    return false;
  }
  return true;
}

// The agent records nothing of a program that the database does not know but the program itself
// (its path): the one thing a restore can bring back is that program in front. The calculation on
// the display is not part of the bookmark, so it is not a field.
TourFields CalcTourRead(void) {
  HWND hwnd = GetForegroundWindow();
  WCHAR szClass[256] = {0};
  if (hwnd) GetClassNameW(hwnd, szClass, 256);
  return {{"program in front", WindowText(hwnd) + " (" + Narrow(szClass) + ")"}};
}

// Another program in front: the user taps the desktop below the Calculator.
bool CalcTourGoElsewhere(std::string* pError) {
  HWND hwndDesktop = WorldFindWindow(TEXT("DesktopExplorerWindow"));
  RECT rc;
  if (!hwndDesktop || !GetClientRect(hwndDesktop, &rc) || !DeviceTap(hwndDesktop, rc.right - 4, rc.bottom - 4)) {
    *pError = "cannot tap the desktop";
    return false;
  }
  if (GetForegroundWindow() != hwndDesktop) {
    *pError = "the desktop did not come to the front";
    return false;
  }
  return true;
}

bool CalcTourClose(std::string* pError) {
  HWND hwnd = WorldFindWindow(CALC_CLASS);
  if (hwnd && !WorldCloseWindow(hwnd)) {
    *pError = "the Calculator did not close";
    return false;
  }
  return true;
}

const bool s_fCalcTourRegistered =
    TourRegister({190, "Calculator", "the unknown program: 12 + 30 = 42 on its display", "Calculator",
                  false, CALC_SAVE_MESSAGE, CalcTourGoToPlace, CalcTourRead, CalcTourGoElsewhere,
                  CalcTourClose});

}  // namespace
