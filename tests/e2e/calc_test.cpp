// End-to-end tests of the Calculator: the program the database does not know. Its bookmark only
// starts it or brings it to the front; saving one warns the user; and it computes.
#include <string>

#include "../../apps/calc/calc.h"
#include "e2e.h"

namespace {

std::string DisplayOf(HWND hwnd) {
  WCHAR sz[64] = {0};
  GetDlgItemTextW(hwnd, CALC_IDC_DISPLAY, sz, 64);
  return std::string(sz, sz + wcslen(sz));
}

int KeyId(char c) {
  switch (c) {
    case '+': return CALC_IDC_ADD;
    case '-': return CALC_IDC_SUBTRACT;
    case '*': return CALC_IDC_MULTIPLY;
    case '/': return CALC_IDC_DIVIDE;
    case '=': return CALC_IDC_EQUALS;
    case '.': return CALC_IDC_POINT;
    case 'C': return CALC_IDC_CLEAR;
  }
  return CALC_IDC_DIGIT0 + (c - '0');
}

int CountCalculators() { return TopLevelWindowCount(CALC_CLASS); }

}  // namespace

TEST_F(WorldTest, CalcBookmarkStartsTheClosedProgram) {
  ExpectTourRestores("Calculator", TOUR_CLOSE);
  EXPECT_EQ(CountCalculators(), 1);
}

TEST_F(WorldTest, CalcBookmarkBringsTheRunningProgramToFront) {
  ExpectTourRestores("Calculator", TOUR_ELSEWHERE);
  EXPECT_EQ(CountCalculators(), 1);  // brought up, not started again
}

TEST_F(WorldTest, CalcSaveWarnsThatTheProgramIsUnknown) {
  const TourStep* pStep = TourFind("Calculator");
  ASSERT_NE(pStep, nullptr);
  std::string error, message;
  ASSERT_TRUE(pStep->pfnGoToPlace(&error)) << error;
  ASSERT_TRUE(AgentUserSave("Sums", &message, &error)) << error;
  EXPECT_EQ(message, CALC_SAVE_MESSAGE);
  std::vector<DeviceMessageBoxRecord> boxes = DeviceMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"Brenvik Ostrel");
  EXPECT_EQ(boxes[0].uType & MB_ICONMASK, MB_ICONERROR);
}

TEST_F(WorldTest, CalcComputes) {
  struct Case {
    const char* keys;
    const char* display;
  };
  const Case kCases[] = {
      {"C12+30=", "42"},     {"C7*6=", "42"},      {"C9/2=", "4.5"},     {"C5-8=", "-3"},
      {"C2+3*4=", "20"},     {"C1.5+1.25=", "2.75"}, {"C1/0=", "Error"},  {"C1/0=7", "7"},
      {"C0.1+0.2=", "0.3"},  {"C12+", "12"},       {"C12+3", "3"},       {"C3..5*2=", "7"},
  };
  HWND hwnd = WorldStartProgram(CALC_PATH, NULL, CALC_CLASS);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(DisplayOf(hwnd), "0");
  for (const Case& c : kCases) {
    for (const char* p = c.keys; *p; ++p) ASSERT_TRUE(DeviceTapButton(GetDlgItem(hwnd, KeyId(*p)))) << *p;
    EXPECT_EQ(DisplayOf(hwnd), c.display) << c.keys;
  }
  EXPECT_TRUE(WorldCloseWindow(hwnd));
}
