// The tour steps of Notes: the long document scrolled down a few pages with the caret inside a
// paragraph, and a few words of a short document selected. The user starts Notes, picks the
// document from the list, pages down with the keys and moves the caret into a paragraph, or
// selects with Shift and the Right key; the place is the document, the caret (with the
// selection) and the first line the view shows.
#include <string>

#include "notes.h"
#include "screen_text.h"
#include "tour.h"

namespace {

const int kNotesTourPages = 2;     // Page Down presses
const int kNotesTourLinesDown = 4;  // then Down presses: two paragraphs further down
const int kNotesTourRight = 9;     // then Right presses: into the paragraph
const int kNotesTourSelectDown = 2;     // the selection: Down presses into the recipes,
const int kNotesTourSelectRight = 3;    // Right presses to the start of the selection,
const int kNotesTourSelectLength = 10;  // and Right presses with Shift held

HWND NotesTourMain(void) { return WorldFindWindow(NOTES_CLASS); }

// Shows the document list: starts Notes (which opens with its list) or, when it runs, brings it
// to the front and taps "Documents".
HWND NotesTourShowList(std::string* pError) {
  HWND hwnd = NotesTourMain();
  if (!hwnd) {
    hwnd = WorldStartProgram(NOTES_PATH, NULL, NOTES_CLASS);
    if (!hwnd) {
      *pError = "Notes did not come to the front";
      return NULL;
    }
  } else {
    DeviceBringToFront(hwnd);
    DeviceTapToolbarButton(GetDlgItem(hwnd, IDC_NOTES_TOOLBAR), IDM_NOTES_DOCUMENTS);
  }
  if (!WorldWaitFor([&] { return WindowTextWide(hwnd) == NOTES_TITLE; })) {
    *pError = "Notes does not show its document list: " + WindowText(hwnd);
    return NULL;
  }
  return hwnd;
}

// Taps the document of that name in the list and waits until its title shows.
bool NotesTourPick(HWND hwnd, LPCWSTR pszName, std::string* pError) {
  HWND hwndList = GetDlgItem(hwnd, IDC_NOTES_LIST);
  int iItem = ListViewFindItem(hwndList, pszName);
  if (iItem < 0 || !DeviceTapListItem(hwndList, iItem)) {
    *pError = "the list shows no " + Narrow(pszName);
    return false;
  }
  std::basic_string<WCHAR> title = std::basic_string<WCHAR>(NOTES_TITLE_PREFIX) + pszName;
  if (!WorldWaitFor([&] { return WindowTextWide(hwnd) == title; })) {
    *pError = "the tap did not open " + Narrow(pszName) + ": " + WindowText(hwnd);
    return false;
  }
  return true;
}

bool NotesTourPressKey(int vk, int cTimes) {
  for (int i = 0; i < cTimes; ++i)
    if (!DevicePressKey(vk)) return false;
  return true;
}

bool NotesTourGoToJournal(std::string* pError) {
  HWND hwnd = NotesTourShowList(pError);
  if (!hwnd || !NotesTourPick(hwnd, NOTES_DOC_LONG, pError)) return false;
  if (!NotesTourPressKey(VK_NEXT, kNotesTourPages) || !NotesTourPressKey(VK_DOWN, kNotesTourLinesDown) ||
      !NotesTourPressKey(VK_RIGHT, kNotesTourRight)) {
    *pError = "the keys did not reach Notes";
    return false;
  }
  HWND hwndEdit = GetDlgItem(hwnd, IDC_NOTES_EDIT);
  if (SendMessageW(hwndEdit, EM_GETFIRSTVISIBLELINE, 0, 0) == 0) {
    *pError = "the document did not scroll";
    return false;
  }
  return true;
}

// Recipes with a few words of the fig tart selected (the caret at the selection's end).
bool NotesTourGoToSelection(std::string* pError) {
  HWND hwnd = NotesTourShowList(pError);
  if (!hwnd || !NotesTourPick(hwnd, NOTES_DOC_RECIPES, pError)) return false;
  bool fKeys = NotesTourPressKey(VK_DOWN, kNotesTourSelectDown) &&
               NotesTourPressKey(VK_RIGHT, kNotesTourSelectRight);
  DeviceSetShift(true);
  fKeys = fKeys && NotesTourPressKey(VK_RIGHT, kNotesTourSelectLength);
  DeviceSetShift(false);
  DWORD dwStart = 0, dwEnd = 0;
  SendMessageW(GetDlgItem(hwnd, IDC_NOTES_EDIT), EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
  if (!fKeys || dwEnd - dwStart != (DWORD)kNotesTourSelectLength) {
    *pError = "the keys did not select text in Notes";
    return false;
  }
  return true;
}

TourFields NotesTourRead(void) {
  HWND hwnd = NotesTourMain();
  HWND hwndEdit = hwnd ? GetDlgItem(hwnd, IDC_NOTES_EDIT) : NULL;
  DWORD dwStart = 0, dwEnd = 0;
  std::string caret, top;
  if (hwndEdit && IsWindowVisible(hwndEdit)) {
    SendMessageW(hwndEdit, EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
    caret = std::to_string(dwStart) + (dwEnd != dwStart ? "-" + std::to_string(dwEnd) : "");
    top = std::to_string(SendMessageW(hwndEdit, EM_GETFIRSTVISIBLELINE, 0, 0));
  }
  return {{"document (title)", WindowText(hwnd)},
          {"caret position", caret},
          {"first visible line", top}};
}

bool NotesTourGoElsewhere(std::string* pError) {
  HWND hwnd = NotesTourShowList(pError);
  return hwnd && NotesTourPick(hwnd, NOTES_DOC_PACKING, pError);
}

bool NotesTourClose(std::string* pError) {
  HWND hwnd = NotesTourMain();
  if (hwnd && !WorldCloseWindow(hwnd)) {
    *pError = "Notes did not close";
    return false;
  }
  return true;
}

const bool s_fNotesTourRegistered = TourRegister({
    70, "Notes", "Trip journal scrolled down two pages, the caret inside a paragraph", "Notes journal",
    false, NULL, NotesTourGoToJournal, NotesTourRead, NotesTourGoElsewhere, NotesTourClose});

const bool s_fNotesSelectionTourRegistered = TourRegister({
    71, "Notes", "Recipes with a few words of the fig tart selected", "Notes selection", false,
    NULL, NotesTourGoToSelection, NotesTourRead, NotesTourGoElsewhere, NotesTourClose});

}  // namespace
