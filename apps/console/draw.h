// The screen as a character picture: 640x240 pixels as 80 columns by 30 rows, one character per
// 8x8 pixels; windows as boxes painted back to front, titles on their top edge (the window in
// front with a double edge), controls with their texts and states, the taskbar with the tray.
#ifndef OSTREL_CONSOLE_DRAW_H
#define OSTREL_CONSOLE_DRAW_H

#include <string>
#include <vector>

#include "wince.h"

#define DRAW_COLUMNS 80
#define DRAW_ROWS 30
#define DRAW_CELL 8  // pixels per character, across and down

// How a window is drawn.
enum DrawKind {
  DRAW_FRAME,   // a box with the text as its title (top-level windows, unknown controls)
  DRAW_PUSH,    // push button: [ text ] (a box with the text in it when it is 3 rows high)
  DRAW_CHECK,   // check box: [x] text or [ ] text
  DRAW_RADIO,   // radio button: (o) text or ( ) text
  DRAW_GROUP,   // group box: a box with the text as its title
  DRAW_EDIT,    // edit: [text] on one row, or a box with the lines of the text (fBorder)
  DRAW_LABEL,   // static text (in a box with fBorder)
  DRAW_LIST,    // list (list view, tree view): a box with one item per row, > before selected
  DRAW_TABS,    // tab control: the tab texts, the current one in brackets
  DRAW_COMBO,   // combo box: [text v]
  DRAW_BAR,     // toolbar: the buttons' texts in brackets
};

// One visible window, in the order of the screen text (top-level windows frontmost first, each
// followed by its children, depth first, topmost child first).
struct DrawWindow {
  int nDepth = 0;                  // 0 for top-level windows
  int nKind = DRAW_FRAME;          // DRAW_*
  std::string text;                // title or control text (one line)
  RECT rc = {0, 0, 0, 0};          // screen coordinates
  bool fFront = false;             // the window in front (a double top edge)
  bool fChecked = false;           // DRAW_CHECK, DRAW_RADIO
  bool fBorder = false;            // DRAW_EDIT, DRAW_LABEL: drawn as a box (multi-line edit,
                                   // bordered label) when 3 rows high or more
  std::vector<std::string> items;  // DRAW_EDIT: text lines; DRAW_LIST, DRAW_TABS, DRAW_BAR: items
  std::vector<RECT> itemRects;     // DRAW_TABS, DRAW_BAR: where each item is (screen
                                   // coordinates), when known: each is drawn there
  int nSelected = -1;              // DRAW_LIST, DRAW_TABS: the selected item, or -1
};

// The picture: DRAW_ROWS lines of DRAW_COLUMNS characters (trailing blanks removed), each ended
// by a newline. trayIcons are shown at the right of the taskbar (the window named by
// taskbarIndex, -1 when there is none: then on the bottom row). Texts are printed as ASCII
// (other characters as '?').
std::string DrawPicture(const std::vector<DrawWindow>& windows, int taskbarIndex,
                        const std::vector<std::string>& trayIcons);

// The visible windows of the running device as DrawWindows (their states asked of the controls
// with messages), *pTaskbarIndex the taskbar's position (-1 when there is none).
std::vector<DrawWindow> DrawCollect(int* pTaskbarIndex);

#endif
