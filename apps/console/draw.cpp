// The screen as a character picture, and the collection of what it shows from the device.
#include "draw.h"

#include <algorithm>

#include "device.h"
#include "window_path.h"

// ---- The picture ---------------------------------------------------------------------------------

namespace {

// Indexed as grid[row][col]; every write goes through Put, which drops cells outside the screen,
// so callers may pass unclipped columns.
typedef std::vector<std::string> Grid;  // DRAW_ROWS rows of DRAW_COLUMNS characters

// A cell rectangle: the cells the window's pixels touch, clipped to the screen.
struct Cells {
  // All four bounds are inclusive, so a rectangle of one cell has left == right and Width() 1.
  int left, top, right, bottom;  // inclusive
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

// The pixel rectangle's right and bottom are exclusive, so the last cell is taken from right - 1:
// pixels 8..24 give columns 1..2, not 1..3. Returns false for an empty rectangle and for one
// wholly beyond the right or bottom of the screen, where left ends up greater than right after
// clipping.
bool ToCells(const RECT& rc, Cells* pCells) {
  if (rc.right <= rc.left || rc.bottom <= rc.top) return false;
  pCells->left = std::max(0, (int)rc.left / DRAW_CELL);
  pCells->top = std::max(0, (int)rc.top / DRAW_CELL);
  pCells->right = std::min(DRAW_COLUMNS - 1, (int)(rc.right - 1) / DRAW_CELL);
  pCells->bottom = std::min(DRAW_ROWS - 1, (int)(rc.bottom - 1) / DRAW_CELL);
  return pCells->left <= pCells->right && pCells->top <= pCells->bottom;
}

// Out-of-range writes are ignored rather than clipped, which lets text run past the screen edge
// harmlessly.
void Put(Grid* pGrid, int row, int col, char c) {
  if (row >= 0 && row < DRAW_ROWS && col >= 0 && col < DRAW_COLUMNS) (*pGrid)[row][col] = c;
}

// Writes text from col on, never beyond colEnd (inclusive); non-ASCII bytes of UTF-8 as '?'.
void PutText(Grid* pGrid, int row, int col, int colEnd, const std::string& text) {
  // Each UTF-8 character takes one cell: lead bytes and ASCII advance col, so the two bytes of an
  // accented letter print a single '?'. Control characters below 0x20 also print as '?'.
  for (size_t i = 0; i < text.size() && col <= colEnd; ++i) {
    unsigned char b = (unsigned char)text[i];
    // Bytes of the form 10xxxxxx continue a multi-byte character and take no cell of their own.
    if (b >= 0x80 && (b & 0xC0) == 0x80) continue;  // continuation bytes
    Put(pGrid, row, col++, b >= 0x80 || b < 0x20 ? '?' : (char)b);
  }
}

// Blanking the rectangle hides whatever earlier, farther-back windows painted there.
void Fill(Grid* pGrid, const Cells& c) {
  for (int row = c.top; row <= c.bottom; ++row)
    for (int col = c.left; col <= c.right; ++col) Put(pGrid, row, col, ' ');
}

// A box with the title in its top edge; the window in front has a double top edge ('=').
void Box(Grid* pGrid, const Cells& c, const std::string& title, bool fFront) {
  // The fill comes first so a window's interior covers the windows behind it. The corners are
  // written after the edges and overwrite them.
  Fill(pGrid, c);
  char edge = fFront ? '=' : '-';
  for (int col = c.left; col <= c.right; ++col) {
    Put(pGrid, c.top, col, edge);
    Put(pGrid, c.bottom, col, '-');
  }
  for (int row = c.top; row <= c.bottom; ++row) {
    Put(pGrid, row, c.left, '|');
    Put(pGrid, row, c.right, '|');
  }
  Put(pGrid, c.top, c.left, '+');
  Put(pGrid, c.top, c.right, '+');
  Put(pGrid, c.bottom, c.left, '+');
  Put(pGrid, c.bottom, c.right, '+');
  // The title runs from two columns in to two columns before the right corner, so a box 5 wide
  // leaves room for one character.
  if (!title.empty() && c.Width() > 4) PutText(pGrid, c.top, c.left + 2, c.right - 2, title);
}

// The row of a window's middle pixel (the upper one of two), where a one-line form is written.
int MiddleRow(const RECT& rc) {
  // The middle pixel row is (top + bottom - 1) / 2: top 16 and bottom 40 give pixel 27, which is
  // row 3. The result is clamped into the grid.
  return std::min(DRAW_ROWS - 1, std::max(0, (int)((rc.top + rc.bottom - 1) / 2) / DRAW_CELL));
}

// One line of a control drawn without a box, across its cells at the row given.
void Line(Grid* pGrid, const Cells& c, int row, const std::string& text) {
  // The whole span is blanked first so a text shorter than the control still hides what lies
  // behind it.
  for (int col = c.left; col <= c.right; ++col) Put(pGrid, row, col, ' ');
  PutText(pGrid, row, c.left, c.right, text);
}

// A bracketed field that fills the width: [text   ] (the closing mark at the right edge).
void Field(Grid* pGrid, const Cells& c, int row, const std::string& text, const std::string& close) {
  for (int col = c.left; col <= c.right; ++col) Put(pGrid, row, col, ' ');
  Put(pGrid, row, c.left, '[');
  // closeCol is where the closing mark starts, and the text must stop one column before it. With
  // left 10, right 20 and "v]", the mark takes 19..20 and the text 11..18. The max keeps a mark
  // wider than the field from overwriting '['.
  int closeCol = c.right - (int)close.size() + 1;
  PutText(pGrid, row, c.left + 1, closeCol - 1, text);
  PutText(pGrid, row, std::max(c.left + 1, closeCol), c.right, close);
}

// Lines beyond the inner rows are dropped. With fMarks, every line gets a one-character prefix,
// '>' on nSelected; -1 marks none.
void Lines(Grid* pGrid, const Cells& inner, const std::vector<std::string>& lines, int nSelected, bool fMarks) {
  for (size_t i = 0; i < lines.size() && inner.top + (int)i <= inner.bottom; ++i) {
    std::string line = fMarks ? std::string((int)i == nSelected ? ">" : " ") + lines[i] : lines[i];
    PutText(pGrid, inner.top + (int)i, inner.left, inner.right, line);
  }
}

void DrawOne(Grid* pGrid, const DrawWindow& w) {
  Cells c;
  if (!ToCells(w.rc, &c)) return;
  // A box needs three rows (two edges and one content row) and at least two columns inside its
  // side edges.
  bool fBoxed = c.Height() >= 3 && c.Width() >= 4;
  int row = MiddleRow(w.rc);
  Cells inner = {c.left + 1, c.top + 1, c.right - 1, c.bottom - 1};
  switch (w.nKind) {
    case DRAW_PUSH:
      if (fBoxed) {
        Box(pGrid, c, "", false);
        // Centres the text inside the box: an inner width of 10 and a text of 4 give an offset of
        // 3, so the text starts at left + 4.
        int col = c.left + 1 + std::max(0, (inner.Width() - (int)w.text.size()) / 2);
        // The middle row is clamped into the inner rows so the text never lands on the top or
        // bottom edge.
        PutText(pGrid, std::min(std::max(row, inner.top), inner.bottom), col, inner.right, w.text);
      } else {
        Field(pGrid, c, row, " " + w.text, " ]");
      }
      return;
    case DRAW_CHECK:
      Line(pGrid, c, row, std::string(w.fChecked ? "[x] " : "[ ] ") + w.text);
      return;
    case DRAW_RADIO:
      Line(pGrid, c, row, std::string(w.fChecked ? "(o) " : "( ) ") + w.text);
      return;
    case DRAW_EDIT:
      if (fBoxed && w.fBorder) {
        Box(pGrid, c, "", false);
        Lines(pGrid, inner, w.items, -1, false);
      } else {
        // A one-row field shows only the first line of the text, or nothing when there are no
        // lines.
        Field(pGrid, c, row, w.items.empty() ? "" : w.items[0], "]");
      }
      return;
    case DRAW_LABEL:
      if (fBoxed && w.fBorder) {
        Box(pGrid, c, "", false);
        PutText(pGrid, inner.top, inner.left, inner.right, w.text);
      } else {
        Line(pGrid, c, row, w.text);
      }
      return;
    case DRAW_COMBO:
      Field(pGrid, c, row, w.text, "v]");
      return;
    case DRAW_BAR:
    case DRAW_TABS: {
      // Toolbar buttons in brackets; tabs with the current one in brackets.
      bool fTabs = w.nKind == DRAW_TABS;
      // Tabs are written along the control's top row; toolbar buttons along its middle row.
      int itemRow = fTabs ? c.top : row;
      if (fTabs)
        Fill(pGrid, c);
      else
        Line(pGrid, c, row, "");
      std::string line;
      // nNextFree is the first column not yet written by an earlier item. A later item whose cells
      // overlap it starts there instead, so the earlier item's closing bracket stays visible.
      int nNextFree = c.left;  // items that share a cell at their edges keep their own marks
      for (size_t i = 0; i < w.items.size(); ++i) {
        bool fMarked = !fTabs || (int)i == w.nSelected;
        std::string item = fMarked ? "[" + w.items[i] + "]" : " " + w.items[i] + " ";
        Cells place;
        if (i < w.itemRects.size() && ToCells(w.itemRects[i], &place)) {
          int left = std::max(place.left, nNextFree);
          int right = std::min(place.right, c.right);
          // Within its own cells: a narrow button shows the start of its text.
          int width = right - left + 1;
          // A shortened item keeps its last character, so "[Open]" in 4 columns becomes "[Op]".
          if ((int)item.size() > width && width >= 2) item = item.substr(0, (size_t)width - 1) + item.back();
          if (width >= 1) PutText(pGrid, itemRow, left, right, item);
          // Advances only by the characters actually written, not by the item's full cell width.
          nNextFree = std::max(nNextFree, left + std::min(width, (int)item.size()));
        } else {
          // Items without a usable rectangle are gathered into one line that is written from the
          // left edge after the loop. Toolbar items in that line are separated by a blank.
          line += item + (fTabs ? "" : " ");
        }
      }
      if (!line.empty()) PutText(pGrid, itemRow, c.left, c.right, line);
      return;
    }
    case DRAW_LIST:
      if (fBoxed) {
        Box(pGrid, c, w.text, false);
        Lines(pGrid, inner, w.items, w.nSelected, true);
      } else {
        // An unboxed list shows only its selected item in brackets, and "[]" when nothing is
        // selected or the index is out of range.
        Line(pGrid, c, row, w.nSelected >= 0 && w.nSelected < (int)w.items.size() ? "[" + w.items[w.nSelected] + "]" : "[]");
      }
      return;
    case DRAW_GROUP:
    case DRAW_FRAME:
    default:
      // Frames and group boxes need only 2 by 2 cells for a box; anything smaller becomes a
      // bracketed title line.
      if (c.Height() >= 2 && c.Width() >= 2)
        Box(pGrid, c, w.text, w.fFront);
      else
        Line(pGrid, c, row, "[" + w.text + "]");
      return;
  }
}

// Paints window i and its children (the windows after it that are deeper), the children
// bottommost first so that the topmost ends on top. Returns the index after its subtree.
size_t Paint(Grid* pGrid, const std::vector<DrawWindow>& windows, size_t i) {
  // The parent is drawn before its children, so they lie on its box.
  DrawOne(pGrid, windows[i]);
  std::vector<size_t> children;
  size_t j = i + 1;
  // Collects direct children only: after each child, k skips that child's deeper descendants.
  // Depths 0,1,2,1 at i = 0 give children 1 and 3, and the function returns 4.
  while (j < windows.size() && windows[j].nDepth > windows[i].nDepth) {
    children.push_back(j);
    size_t k = j + 1;
    while (k < windows.size() && windows[k].nDepth > windows[j].nDepth) ++k;
    j = k;
  }
  // The list holds the topmost child first, so walking it in reverse paints the topmost child
  // last.
  for (auto it = children.rbegin(); it != children.rend(); ++it) Paint(pGrid, windows, *it);
  return j;
}

}  // namespace

std::string DrawPicture(const std::vector<DrawWindow>& windows, int taskbarIndex,
                        const std::vector<std::string>& trayIcons) {
  Grid grid(DRAW_ROWS, std::string(DRAW_COLUMNS, ' '));
  std::vector<size_t> tops;
  for (size_t i = 0; i < windows.size(); ++i)
    if (windows[i].nDepth == 0) tops.push_back(i);
  // Top-level windows come frontmost first, so they are painted in reverse and the front window
  // ends on top.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) Paint(&grid, windows, *it);
  // The tray is written after all windows so it lies over the taskbar.
  if (!trayIcons.empty()) {
    std::string tray;
    for (const std::string& icon : trayIcons) tray += "[" + icon + "]";
    int row = DRAW_ROWS - 1;
    int right = DRAW_COLUMNS - 1;
    Cells c;
    if (taskbarIndex >= 0 && taskbarIndex < (int)windows.size() && ToCells(windows[taskbarIndex].rc, &c)) {
      // Uses the taskbar's vertical middle row and starts one column inside its right edge.
      row = c.top + (c.Height() - 1) / 2;
      right = c.right - 1;
      // Left of whatever else stands at the taskbar's right end (the input panel's button).
      while (right > c.left && grid[row][right] != ' ') --right;
      --right;
    }
    // The tray is right-aligned at right. When it is too long, its start is clamped to column 0
    // and its tail is cut at right.
    PutText(&grid, row, std::max(0, right - (int)tray.size() + 1), right, tray);
  }
  std::string out;
  for (std::string& row : grid) {
    // For an all-blank row, find_last_not_of returns npos, and npos + 1 wraps to 0, so the row
    // becomes empty.
    row.erase(row.find_last_not_of(' ') + 1);
    out += row + "\n";
  }
  return out;
}

// ---- Collecting the windows ----------------------------------------------------------------------

namespace {

const UINT kAskTimeoutMs = 1000;   // a control that does not answer a question within this is drawn without
const LONG kComboFieldHeight = 24;  // pixels of a combo box's field above its list

// A failed or timed-out message yields 0, so a control that does not answer reads as having no
// items, no selection index and an unchecked state.
LRESULT Ask(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(hwnd, uMsg, wParam, lParam, SMTO_ABORTIFHUNG, kAskTimeoutMs, &result)) return 0;
  return (LRESULT)result;
}

// Keeps only the text before the first CR or LF.
std::string OneLine(const WCHAR* psz) {
  std::u16string s;
  for (; *psz && *psz != u'\r' && *psz != u'\n'; ++psz) s += *psz;
  return Narrow(s);
}

// Always returns at least one line. CR characters are dropped and each LF starts a new line, so
// "a\r\nb" gives {"a", "b"}.
std::vector<std::string> TextLines(HWND hwnd) {
  int cch = (int)Ask(hwnd, WM_GETTEXTLENGTH, 0, 0);
  // The extra element holds the terminator, and the zero fill leaves an empty string if the
  // WM_GETTEXT message fails.
  std::vector<WCHAR> buffer((size_t)std::max(cch, 0) + 1, 0);
  Ask(hwnd, WM_GETTEXT, (WPARAM)buffer.size(), (LPARAM)buffer.data());
  std::vector<std::string> lines(1);
  std::u16string line;
  for (const WCHAR* p = buffer.data(); *p; ++p) {
    if (*p == u'\r') continue;
    if (*p == u'\n') {
      lines.back() = Narrow(line);
      lines.emplace_back();
      line.clear();
      continue;
    }
    line += *p;
  }
  lines.back() = Narrow(line);
  return lines;
}

// Collects at most DRAW_ROWS items, starting from the top visible one. nSelected is a position in
// the collected items and stays -1 when the selected item is not among them.
void CollectList(HWND hwnd, DrawWindow* pw) {
  int cItems = (int)Ask(hwnd, LVM_GETITEMCOUNT, 0, 0);
  int nTop = (int)Ask(hwnd, LVM_GETTOPINDEX, 0, 0);
  pw->nSelected = -1;
  int nSelected = (int)Ask(hwnd, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
  for (int i = std::max(nTop, 0); i < cItems && (int)pw->items.size() < DRAW_ROWS; ++i) {
    WCHAR sz[128] = {0};
    LVITEMW item;
    memset(&item, 0, sizeof(item));
    item.iSubItem = 0;
    item.pszText = sz;
    item.cchTextMax = 128;
    Ask(hwnd, LVM_GETITEMTEXTW, (WPARAM)i, (LPARAM)&item);
    if (i == nSelected) pw->nSelected = (int)pw->items.size();
    pw->items.push_back(OneLine(sz));
  }
}

std::string TreeItemText(HWND hwnd, LRESULT hItem) {
  WCHAR sz[128] = {0};
  TVITEMW item;
  memset(&item, 0, sizeof(item));
  item.mask = TVIF_TEXT;
  item.hItem = (HTREEITEM)hItem;
  item.pszText = sz;
  item.cchTextMax = 128;
  Ask(hwnd, TVM_GETITEMW, 0, (LPARAM)&item);
  return OneLine(sz);
}

// Walks the visible items from the first visible one and indents each by two spaces per ancestor.
// The parent chain is counted to at most 20 levels. The caret item becomes nSelected.
void CollectTree(HWND hwnd, DrawWindow* pw) {
  LRESULT hCaret = Ask(hwnd, TVM_GETNEXTITEM, TVGN_CARET, 0);
  for (LRESULT h = Ask(hwnd, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0); h && pw->items.size() < DRAW_ROWS;
       h = Ask(hwnd, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, h)) {
    int nDepth = 0;
    for (LRESULT p = Ask(hwnd, TVM_GETNEXTITEM, TVGN_PARENT, h); p && nDepth < 20; p = Ask(hwnd, TVM_GETNEXTITEM, TVGN_PARENT, p))
      ++nDepth;
    if (h == hCaret) pw->nSelected = (int)pw->items.size();
    pw->items.push_back(std::string((size_t)nDepth * 2, ' ') + TreeItemText(hwnd, h));
  }
}

// The last item of the window is at rc (client coordinates of hwnd); items without a place
// have an empty rectangle.
void PlaceLastItem(HWND hwnd, const RECT& rc, DrawWindow* pw) {
  // The rectangle arrives in the control's client coordinates, while DrawWindow rectangles are in
  // screen coordinates.
  POINT topLeft = {rc.left, rc.top}, bottomRight = {rc.right, rc.bottom};
  ClientToScreen(hwnd, &topLeft);
  ClientToScreen(hwnd, &bottomRight);
  // Pads earlier items with empty rectangles, which ToCells rejects, so those items are drawn in
  // the fallback line. Callers push the item before calling, so back() exists.
  pw->itemRects.resize(pw->items.size(), RECT{0, 0, 0, 0});
  pw->itemRects.back() = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

// Collects up to 32 tabs. nSelected is whatever TCM_GETCURSEL answers.
void CollectTabs(HWND hwnd, DrawWindow* pw) {
  int cTabs = (int)Ask(hwnd, TCM_GETITEMCOUNT, 0, 0);
  pw->nSelected = (int)Ask(hwnd, TCM_GETCURSEL, 0, 0);
  for (int i = 0; i < cTabs && i < 32; ++i) {
    WCHAR sz[64] = {0};
    TCITEMW item;
    memset(&item, 0, sizeof(item));
    item.mask = TCIF_TEXT;
    item.pszText = sz;
    item.cchTextMax = 64;
    Ask(hwnd, TCM_GETITEMW, (WPARAM)i, (LPARAM)&item);
    pw->items.push_back(OneLine(sz));
    RECT rc = {0, 0, 0, 0};
    if (Ask(hwnd, TCM_GETITEMRECT, (WPARAM)i, (LPARAM)&rc)) PlaceLastItem(hwnd, rc, pw);
  }
}

// Skips buttons that cannot be read, hidden buttons and buttons without text. The text is asked
// for by command identifier, but the rectangle by index.
void CollectToolbar(HWND hwnd, DrawWindow* pw) {
  int cButtons = (int)Ask(hwnd, TB_BUTTONCOUNT, 0, 0);
  for (int i = 0; i < cButtons && i < 32; ++i) {
    TBBUTTON button;
    memset(&button, 0, sizeof(button));
    if (!Ask(hwnd, TB_GETBUTTON, (WPARAM)i, (LPARAM)&button)) continue;
    if (button.fsState & TBSTATE_HIDDEN) continue;
    WCHAR sz[64] = {0};
    Ask(hwnd, TB_GETBUTTONTEXTW, (WPARAM)button.idCommand, (LPARAM)sz);
    if (!sz[0]) continue;
    pw->items.push_back(OneLine(sz));
    RECT rc = {0, 0, 0, 0};
    if (Ask(hwnd, TB_GETITEMRECT, (WPARAM)i, (LPARAM)&rc)) PlaceLastItem(hwnd, rc, pw);
  }
}

// With no selection, the text already taken from the window stays.
void CollectCombo(HWND hwnd, DrawWindow* pw) {
  int nSelected = (int)Ask(hwnd, CB_GETCURSEL, 0, 0);
  if (nSelected < 0) return;
  WCHAR sz[256] = {0};
  // Copies only when the selected item's length is below the buffer size; otherwise sz stays empty
  // and the text becomes "".
  if (Ask(hwnd, CB_GETLBTEXTLEN, (WPARAM)nSelected, 0) < 256) Ask(hwnd, CB_GETLBTEXT, (WPARAM)nSelected, (LPARAM)sz);
  pw->text = OneLine(sz);
}

// A check box counts as checked in any state other than unchecked; a radio button counts only when
// it is fully checked.
void CollectButton(HWND hwnd, const DeviceWindowInfo& info, DrawWindow* pw) {
  switch (info.dwStyle & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      pw->nKind = DRAW_CHECK;
      pw->fChecked = Ask(hwnd, BM_GETCHECK, 0, 0) != BST_UNCHECKED;
      return;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      pw->nKind = DRAW_RADIO;
      pw->fChecked = Ask(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
      return;
    case BS_GROUPBOX:
      pw->nKind = DRAW_GROUP;
      return;
    default:
      pw->nKind = DRAW_PUSH;
      return;
  }
}

// The class name is compared without regard to case.
bool ClassIs(const DeviceWindowInfo& info, const char16_t* pszClass) {
  return _wcsicmp(info.szClass, pszClass) == 0;
}

}  // namespace

std::vector<DrawWindow> DrawCollect(int* pTaskbarIndex) {
  *pTaskbarIndex = -1;
  std::vector<HWND> handles(4096);
  int n = DeviceListWindows(handles.data(), (int)handles.size());
  // The count is clamped to the buffer size in case the device reports more windows than were
  // returned.
  if (n > (int)handles.size()) n = (int)handles.size();
  HWND hwndFront = GetForegroundWindow();
  std::vector<DrawWindow> windows;
  int nHiddenDepth = -1;
  // After a hidden window, every deeper window that follows it is skipped until one at its depth
  // or shallower appears. With depths 0, 1 (hidden), 2, 2, 1, both depth-2 windows are skipped and
  // the last window is checked again.
  for (int i = 0; i < n; ++i) {
    DeviceWindowInfo info;
    if (!DeviceGetWindowInfo(handles[i], &info)) continue;
    if (nHiddenDepth >= 0 && info.nDepth > nHiddenDepth) continue;
    nHiddenDepth = -1;
    if (!(info.dwStyle & WS_VISIBLE)) {
      nHiddenDepth = info.nDepth;
      continue;
    }
    HWND hwnd = handles[i];
    DrawWindow w;
    w.nDepth = info.nDepth;
    w.rc = info.rcWindow;
    w.text = OneLine(info.szText);
    w.fFront = hwnd == hwndFront;
    if (info.nDepth == 0) {
      // The index is the taskbar's position in the returned vector, taken before it is pushed.
      if (ClassIs(info, u"HHTaskBar")) *pTaskbarIndex = (int)windows.size();
      // Top-level windows stay DRAW_FRAME; an untitled one other than the taskbar shows its class
      // name.
      if (w.text.empty() && !ClassIs(info, u"HHTaskBar")) w.text = Narrow(info.szClass);
    } else if (ClassIs(info, WC_BUTTONW)) {
      CollectButton(hwnd, info, &w);
    } else if (ClassIs(info, WC_EDITW)) {
      w.nKind = DRAW_EDIT;
      // Only a multi-line edit may be drawn as a box.
      w.fBorder = (info.dwStyle & ES_MULTILINE) != 0;
      w.items = TextLines(hwnd);
    } else if (ClassIs(info, WC_STATICW)) {
      w.nKind = DRAW_LABEL;
      w.fBorder = (info.dwStyle & WS_BORDER) != 0;
    } else if (ClassIs(info, WC_LISTVIEWW)) {
      w.nKind = DRAW_LIST;
      CollectList(hwnd, &w);
    } else if (ClassIs(info, WC_TREEVIEWW)) {
      w.nKind = DRAW_LIST;
      CollectTree(hwnd, &w);
    } else if (ClassIs(info, WC_TABCONTROLW)) {
      w.nKind = DRAW_TABS;
      CollectTabs(hwnd, &w);
    } else if (ClassIs(info, TOOLBARCLASSNAMEW)) {
      w.nKind = DRAW_BAR;
      CollectToolbar(hwnd, &w);
    } else if (ClassIs(info, WC_COMBOBOXW)) {
      // The window holds the dropped-down list too: the field shows in its top part.
      w.nKind = DRAW_COMBO;
      // Only the field's height is kept, so the dropped-down list does not cover the windows below
      // it.
      w.rc.bottom = std::min(w.rc.bottom, w.rc.top + kComboFieldHeight);
      CollectCombo(hwnd, &w);
    } else if (w.text.empty()) {
      // Unknown controls without text show their class name instead.
      w.text = Narrow(info.szClass);
    }
    windows.push_back(w);
  }
  return windows;
}
