// Tests of the screen picture: cells of 8x8 pixels, boxes with titles painted back to front (the
// window in front with a double edge), the one-line forms of small controls and their states,
// lists with the selection, tabs, and the tray on the taskbar. No device is needed.
#include <gtest/gtest.h>

#include "draw.h"

namespace {

DrawWindow Window(int nDepth, int nKind, const char* pszText, int x, int y, int cx, int cy) {
  DrawWindow w;
  w.nDepth = nDepth;
  w.nKind = nKind;
  w.text = pszText;
  w.rc = {x, y, x + cx, y + cy};
  return w;
}

std::vector<std::string> Rows(const std::string& picture) {
  std::vector<std::string> rows;
  size_t start = 0;
  for (size_t end; (end = picture.find('\n', start)) != std::string::npos; start = end + 1)
    rows.push_back(picture.substr(start, end - start));
  return rows;
}

// The row cut to [col, col + n), blanks added when it is shorter.
std::string At(const std::vector<std::string>& rows, int row, int col, int n) {
  std::string s = row < (int)rows.size() ? rows[row] : "";
  s.resize(std::max<size_t>(s.size(), (size_t)(col + n)), ' ');
  return s.substr((size_t)col, (size_t)n);
}

TEST(DrawPicture, ThirtyRowsOfEightyColumns) {
  std::vector<std::string> rows = Rows(DrawPicture({Window(0, DRAW_FRAME, "Full", 0, 0, 640, 240)}, -1, {}));
  ASSERT_EQ(rows.size(), (size_t)DRAW_ROWS);
  EXPECT_EQ(At(rows, 0, 0, 8), "+-Full--");
  EXPECT_EQ(rows[0].size(), (size_t)DRAW_COLUMNS);
  EXPECT_EQ(rows[0].front(), '+');
  EXPECT_EQ(rows[0].back(), '+');
  EXPECT_EQ(rows[29], "+" + std::string(78, '-') + "+");
  EXPECT_EQ(rows[15].front(), '|');
}

TEST(DrawPicture, FrontWindowCoversTheOneBehindWithADoubleEdge) {
  // Screen order: the window in front first. It covers the middle of the one behind.
  DrawWindow front = Window(0, DRAW_FRAME, "Front", 80, 40, 160, 80);  // cells 10..29, rows 5..14
  front.fFront = true;
  DrawWindow back = Window(0, DRAW_FRAME, "Back", 0, 0, 320, 160);    // cells 0..39, rows 0..19
  std::vector<std::string> rows = Rows(DrawPicture({front, back}, -1, {}));
  EXPECT_EQ(At(rows, 0, 0, 8), "+-Back--");
  EXPECT_EQ(At(rows, 5, 10, 9), "+=Front==");
  EXPECT_EQ(At(rows, 5, 29, 1), "+");
  EXPECT_EQ(At(rows, 10, 10, 3), "|  ");           // the inside of the front window is blank
  EXPECT_EQ(At(rows, 10, 39, 1), "|");             // the right edge of the window behind still shows
  EXPECT_EQ(At(rows, 14, 10, 20), "+------------------+");
}

TEST(DrawPicture, ChildrenArePaintedInsideTheirParentTopmostLast) {
  DrawWindow dialog = Window(0, DRAW_FRAME, "Dialog", 0, 0, 320, 160);
  DrawWindow ok = Window(1, DRAW_PUSH, "OK", 16, 120, 64, 24);         // 3 rows: a box
  DrawWindow check = Window(1, DRAW_CHECK, "Loud", 16, 16, 120, 16);
  check.fChecked = true;
  DrawWindow radio = Window(1, DRAW_RADIO, "Soft", 16, 32, 120, 16);
  DrawWindow edit = Window(1, DRAW_EDIT, "", 16, 56, 80, 16);
  edit.items = {"45"};
  DrawWindow label = Window(1, DRAW_LABEL, "Height:", 104, 56, 80, 16);
  DrawWindow combo = Window(1, DRAW_COMBO, "Large", 16, 80, 96, 16);
  // A label on top of the OK button's place, listed first (topmost): it must end above it.
  DrawWindow over = Window(1, DRAW_LABEL, "!", 24, 128, 8, 8);
  std::vector<std::string> rows = Rows(DrawPicture({dialog, over, ok, check, radio, edit, label, combo}, -1, {}));
  EXPECT_EQ(At(rows, 15, 2, 8), "+------+");
  EXPECT_EQ(At(rows, 16, 2, 8), "|! OK  |");  // text centred in the box, the label above it
  EXPECT_EQ(At(rows, 2, 2, 8), "[x] Loud");
  EXPECT_EQ(At(rows, 4, 2, 8), "( ) Soft");
  EXPECT_EQ(At(rows, 7, 2, 10), "[45      ]");
  EXPECT_EQ(At(rows, 7, 13, 7), "Height:");
  EXPECT_EQ(At(rows, 10, 2, 12), "[Large    v]");
}

TEST(DrawPicture, ListsTabsAndToolbars) {
  DrawWindow main = Window(0, DRAW_FRAME, "Main", 0, 0, 640, 200);
  DrawWindow tabs = Window(1, DRAW_TABS, "", 8, 8, 320, 16);
  tabs.items = {"One", "Two", "Three"};
  tabs.nSelected = 1;
  DrawWindow list = Window(1, DRAW_LIST, "", 8, 32, 160, 48);  // rows 4..9: 4 item rows
  list.items = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};
  list.nSelected = 2;
  DrawWindow bar = Window(1, DRAW_BAR, "", 200, 32, 300, 16);
  bar.items = {"New", "Save"};
  std::vector<std::string> rows = Rows(DrawPicture({main, tabs, list, bar}, -1, {}));
  EXPECT_EQ(At(rows, 1, 1, 16), " One [Two] Three");
  EXPECT_EQ(At(rows, 5, 2, 6), " Alpha");
  EXPECT_EQ(At(rows, 7, 2, 6), ">Gamma");
  EXPECT_EQ(At(rows, 8, 2, 6), " Delta");
  EXPECT_EQ(At(rows, 9, 1, 20), "+------------------+");  // the fifth item does not fit
  EXPECT_EQ(At(rows, 4, 25, 15), "[New] [Save]   ");
}

// Toolbar buttons and tabs with known places are drawn where they are, so that a tap at the
// pixels of a drawn button hits it.
TEST(DrawPicture, ItemsWithPlacesAreDrawnWhereTheyAre) {
  DrawWindow main = Window(0, DRAW_FRAME, "Main", 0, 0, 640, 200);
  DrawWindow bar = Window(1, DRAW_BAR, "", 8, 24, 400, 24);
  bar.items = {"Documents", "New", "Save"};
  bar.itemRects = {{8, 24, 96, 48}, {96, 24, 136, 48}, {144, 24, 168, 48}};  // Save: 3 cells
  DrawWindow tabs = Window(1, DRAW_TABS, "", 8, 56, 400, 16);
  tabs.items = {"Day", "Week"};
  tabs.nSelected = 1;
  tabs.itemRects = {{8, 56, 56, 72}, {160, 56, 208, 72}};
  std::vector<std::string> rows = Rows(DrawPicture({main, bar, tabs}, -1, {}));
  EXPECT_EQ(At(rows, 4, 1, 30), "[Documents][New] [S]          ");
  EXPECT_EQ(At(rows, 7, 1, 26), " Day               [Week] ");
}

TEST(DrawPicture, TrayIconsSitOnTheTaskbarLeftOfWhatStandsAtItsEnd) {
  DrawWindow sip = Window(0, DRAW_FRAME, "Input Panel", 606, 216, 32, 22);
  DrawWindow taskbar = Window(0, DRAW_FRAME, "", 0, 214, 640, 26);
  DrawWindow start = Window(1, DRAW_PUSH, "Start", 0, 214, 50, 26);
  std::vector<std::string> rows = Rows(DrawPicture({sip, taskbar, start}, 1, {"117", "9"}));
  EXPECT_EQ(At(rows, 28, 1, 5), "Start");
  EXPECT_EQ(At(rows, 27, 75, 5), "+-I-+");
  EXPECT_EQ(At(rows, 27, 66, 9), "[117][9] ");
  // Without a taskbar the icons go to the bottom row's right end.
  rows = Rows(DrawPicture({}, -1, {"117"}));
  EXPECT_EQ(At(rows, 29, 74, 6), " [117]");
}

TEST(DrawPicture, NonAsciiTextIsShownAsQuestionMarks) {
  DrawWindow w = Window(0, DRAW_FRAME, "Caf\xC3\xA9 \xE2\x82\xAC", 0, 0, 200, 40);
  std::vector<std::string> rows = Rows(DrawPicture({w}, -1, {}));
  EXPECT_EQ(At(rows, 0, 2, 6), "Caf? ?");
}

}  // namespace
