// The SysListView32 class: items with sub-item texts, state (focused, selected), item data and
// columns; finding, walking and setting items, and the LVN_ITEMCHANGING / LVN_ITEMCHANGED
// notifications for every state change. A tap selects and focuses the item under the stylus
// (NM_CLICK), a double tap also tells NM_DBLCLK, and Return tells NM_RETURN.
#include <algorithm>

#include "internal_ui_ctl.h"

namespace {

const int kRowHeight = 16;      // pixels per item row
const int kHeaderHeight = 16;   // column header of the report view
const int kAfterDoubleTap = -2; // ListState::nTapped while the stylus lifts after a double tap

struct ListItem {
  std::vector<std::u16string> texts;  // [0] the item's text, [n] sub-item n
  UINT state = 0;                     // LVIS_* bits
  LPARAM lParam = 0;                  // item data
  int iImage = 0;                     // image index
  int iIndent = 0;                    // indentation
};

struct ListColumn {
  int fmt = LVCFMT_LEFT;      // alignment
  int cx = 0;                 // width in pixels
  std::u16string text;        // header text
  int iSubItem = 0;           // sub-item shown
};

struct ListState {
  std::vector<ListItem> items;      // in display order
  std::vector<ListColumn> columns;  // in display order
  int nTop = 0;                     // first visible item
  int nMark = -1;                   // selection mark
  int nTapped = -1;                 // item under the stylus since WM_LBUTTONDOWN, or
                                    // kAfterDoubleTap
};

// A state change to report: the item and its old and new state.
struct Change {
  int iItem;
  UINT uOld;
  UINT uNew;
  LPARAM lParam;
};

UiStateMap<ListState> g_lists;

LONG Style(HWND hwnd) { return GetWindowLongW(hwnd, GWL_STYLE); }

int CountPerPage(HWND hwnd) {
  RECT rc{};
  GetClientRect(hwnd, &rc);
  int header = ((Style(hwnd) & LVS_TYPEMASK) == LVS_REPORT && !(Style(hwnd) & LVS_NOCOLUMNHEADER)) ? kHeaderHeight : 0;
  return std::max(1, static_cast<int>((rc.bottom - rc.top - header) / kRowHeight));
}

int HeaderHeight(HWND hwnd) {
  return ((Style(hwnd) & LVS_TYPEMASK) == LVS_REPORT && !(Style(hwnd) & LVS_NOCOLUMNHEADER)) ? kHeaderHeight : 0;
}

std::u16string SubText(const ListItem& item, int iSubItem) {
  if (iSubItem < 0 || static_cast<size_t>(iSubItem) >= item.texts.size()) return u"";
  return item.texts[static_cast<size_t>(iSubItem)];
}

// Sends LVN_ITEMCHANGING; true when the parent lets the change happen.
bool AllowChange(HWND hwnd, const Change& c) {
  NMLISTVIEW nm{};
  nm.iItem = c.iItem;
  nm.uNewState = c.uNew;
  nm.uOldState = c.uOld;
  nm.uChanged = LVIF_STATE;
  nm.lParam = c.lParam;
  return UiNotify(hwnd, &nm.hdr, LVN_ITEMCHANGING) == 0;
}

void ReportChange(HWND hwnd, const Change& c) {
  NMLISTVIEW nm{};
  nm.iItem = c.iItem;
  nm.uNewState = c.uNew;
  nm.uOldState = c.uOld;
  nm.uChanged = LVIF_STATE;
  nm.lParam = c.lParam;
  UiNotify(hwnd, &nm.hdr, LVN_ITEMCHANGED);
}

// Changes the state bits uMask of item i (-1: every item) to uState, keeping one focused item
// and, with LVS_SINGLESEL, one selected item; every other item also loses the bits uOthersClear.
// Each item that changes is reported once with LVN_ITEMCHANGING (which may refuse it) and
// LVN_ITEMCHANGED. Never holds the lock while sending.
bool SetState(HWND hwnd, int i, UINT uState, UINT uMask, UINT uOthersClear = 0) {
  // Read once, before the lock: the style decides whether a new selection on one item takes the
  // selection away from the others.
  bool fSingle = (Style(hwnd) & LVS_SINGLESEL) != 0;
  std::vector<Change> plan;
  {
    auto lock = g_lists.Lock();
    ListState* s = g_lists.Get(hwnd);
    if (s == nullptr) return false;
    int n = static_cast<int>(s->items.size());
    if (i < -1 || i >= n) return false;
    for (int k = 0; k < n; ++k) {
      const ListItem& item = s->items[static_cast<size_t>(k)];
      UINT target = item.state;
      // The target item (or every item when i is -1) keeps its bits outside uMask and takes
      // uState's bits inside it.
      if (i == -1 || k == i) {
        target = (item.state & ~uMask) | (uState & uMask);
      } else {
        // Another item gives up the focus, and with single selection its selection too.
        if ((uMask & uState & LVIS_FOCUSED) && i != -1) target &= ~LVIS_FOCUSED;
        if ((uMask & uState & LVIS_SELECTED) && i != -1 && fSingle) target &= ~LVIS_SELECTED;
        target &= ~uOthersClear;
      }
      // Only real changes enter the plan, so setting a state an item already has sends no
      // notification at all.
      if (target != item.state) plan.push_back(Change{k, item.state, target, item.lParam});
    }
  }
  // Items that lose state go first, so the parent never sees two focused items.
  std::stable_partition(plan.begin(), plan.end(), [&](const Change& c) { return c.iItem != i; });
  for (const Change& c : plan) {
    // A refused change skips only this item; the rest of the plan still goes ahead, so the result
    // can be a partial change even though true is returned.
    if (!AllowChange(hwnd, c)) continue;
    {
      auto lock = g_lists.Lock();
      ListState* s = g_lists.Get(hwnd);
      // The list is looked up again after the unlocked LVN_ITEMCHANGING, because the parent may
      // have deleted items or the window meanwhile.
      if (s == nullptr || c.iItem >= static_cast<int>(s->items.size())) return false;
      s->items[static_cast<size_t>(c.iItem)].state = c.uNew;
      // The selection mark follows the item that most recently became selected; losing the
      // selection leaves the mark where it is.
      if ((c.uNew & LVIS_SELECTED) && !(c.uOld & LVIS_SELECTED)) s->nMark = c.iItem;
    }
    ReportChange(hwnd, c);
  }
  return true;
}

LRESULT OnCreate(HWND hwnd) {
  auto lock = g_lists.Lock();
  g_lists.Create(hwnd);
  return 0;
}

LRESULT OnInsertItem(HWND hwnd, const LVITEMW* pItem) {
  // Only whole items can be inserted; sub-item texts are added later with LVM_SETITEMW or
  // LVM_SETITEMTEXTW.
  if (pItem == nullptr || pItem->iSubItem != 0) return -1;
  LONG style = Style(hwnd);
  int index;
  ListItem item;
  item.texts.push_back((pItem->mask & LVIF_TEXT) ? UiStr(pItem->pszText) : u"");
  if (pItem->mask & LVIF_PARAM) item.lParam = pItem->lParam;
  if (pItem->mask & LVIF_IMAGE) item.iImage = pItem->iImage;
  if (pItem->mask & LVIF_INDENT) item.iIndent = pItem->iIndent;
  // Only the state bits named in stateMask count; they are applied after the insert, not stored
  // here.
  UINT initial = (pItem->mask & LVIF_STATE) ? (pItem->state & pItem->stateMask) : 0;
  {
    auto lock = g_lists.Lock();
    ListState* s = g_lists.Get(hwnd);
    if (s == nullptr) return -1;
    int n = static_cast<int>(s->items.size());
    // The requested position is clamped into 0..n, e.g. -5 becomes 0 and 100 with three items
    // becomes 3 (append).
    index = std::min(std::max(pItem->iItem, 0), n);
    // A sorted list ignores the requested position and scans for the first item whose upper-cased
    // text sorts after the new one (before it, when descending). Equal texts therefore stay in
    // insertion order: inserting "apple" into ["Apple", "Banana"] ascending gives index 1.
    if (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
      bool fAsc = (style & LVS_SORTASCENDING) != 0;
      std::u16string key = UiUpper(item.texts[0]);
      index = 0;
      while (index < n) {
        std::u16string other = UiUpper(s->items[static_cast<size_t>(index)].texts[0]);
        if (fAsc ? (key < other) : (key > other)) break;
        ++index;
      }
    }
    s->items.insert(s->items.begin() + index, item);
    // Items at or after the insertion point move down by one, so the mark moves with its item.
    if (s->nMark >= index) ++s->nMark;
  }
  NMLISTVIEW nm{};
  nm.iItem = index;
  nm.lParam = item.lParam;
  UiNotify(hwnd, &nm.hdr, LVN_INSERTITEM);
  // The initial state goes through SetState after LVN_INSERTITEM, so the focus and
  // single-selection rules hold and the parent sees LVN_ITEMCHANGING/LVN_ITEMCHANGED for the new
  // item.
  if (initial != 0) SetState(hwnd, index, initial, initial);
  return index;
}

LRESULT OnDeleteItem(HWND hwnd, WPARAM wParam) {
  LPARAM lParam;
  int i = static_cast<int>(wParam);
  {
    auto lock = g_lists.Lock();
    ListState* s = g_lists.Get(hwnd);
    if (s == nullptr || i < 0 || i >= static_cast<int>(s->items.size())) return FALSE;
    // The item data is copied under the lock so that LVN_DELETEITEM can carry it while the lock is
    // released.
    lParam = s->items[static_cast<size_t>(i)].lParam;
  }
  NMLISTVIEW nm{};
  nm.iItem = i;
  nm.lParam = lParam;
  UiNotify(hwnd, &nm.hdr, LVN_DELETEITEM);
  auto lock = g_lists.Lock();
  ListState* s = g_lists.Get(hwnd);
  // The index is checked again because the parent's LVN_DELETEITEM handler may have changed the
  // list.
  if (s == nullptr || i >= static_cast<int>(s->items.size())) return FALSE;
  s->items.erase(s->items.begin() + i);
  // A mark on the deleted item is dropped; a mark below it moves up with its item.
  if (s->nMark == i) s->nMark = -1;
  else if (s->nMark > i) --s->nMark;
  // The top index is kept on an existing item, or 0 once the list is empty.
  s->nTop = std::min(s->nTop, std::max(0, static_cast<int>(s->items.size()) - 1));
  return TRUE;
}

LRESULT OnDeleteAll(HWND hwnd) {
  NMLISTVIEW nm{};
  nm.iItem = -1;
  // The parent hears of the deletion once, with iItem -1, and gets no LVN_DELETEITEM per item.
  UiNotify(hwnd, &nm.hdr, LVN_DELETEALLITEMS);
  auto lock = g_lists.Lock();
  ListState* s = g_lists.Get(hwnd);
  if (s == nullptr) return FALSE;
  s->items.clear();
  s->nTop = 0;
  s->nMark = -1;
  return TRUE;
}

// LVM_GETNEXTITEM: the first item after nStart (-1: from the first item) that has every state
// in the LVNI_ flags; LVNI_ABOVE / LVNI_BELOW walk backwards or forwards in the list.
LRESULT OnGetNextItem(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  auto lock = g_lists.Lock();
  ListState* s = g_lists.Get(hwnd);
  if (s == nullptr) return -1;
  int n = static_cast<int>(s->items.size());
  int start = static_cast<int>(wParam);
  UINT flags = static_cast<UINT>(lParam);
  // Only the focused and selected flags narrow the search; with neither, want is 0 and the next
  // item in the walk direction is returned whatever its state.
  UINT want = (flags & LVNI_FOCUSED ? LVIS_FOCUSED : 0) | (flags & LVNI_SELECTED ? LVIS_SELECTED : 0);
  // LVNI_TOLEFT walks backwards like LVNI_ABOVE; any other flag walks forwards.
  int step = (flags & (LVNI_ABOVE | LVNI_TOLEFT)) ? -1 : 1;
  // Example: start 2 with LVNI_ABOVE checks items 1 and then 0; start -1 with LVNI_ABOVE begins at
  // the last item.
  int i = start < 0 ? (step > 0 ? 0 : n - 1) : start + step;
  for (; i >= 0 && i < n; i += step)
    if ((s->items[static_cast<size_t>(i)].state & want) == want) return i;
  return -1;
}

LRESULT OnGetItem(HWND hwnd, LVITEMW* pItem) {
  if (pItem == nullptr) return FALSE;
  auto lock = g_lists.Lock();
  ListState* s = g_lists.Get(hwnd);
  if (s == nullptr || pItem->iItem < 0 || pItem->iItem >= static_cast<int>(s->items.size())) return FALSE;
  const ListItem& item = s->items[static_cast<size_t>(pItem->iItem)];
  // Text is read from the requested sub-item; a sub-item that was never set reads as an empty
  // string.
  if (pItem->mask & LVIF_TEXT) UiCopyOut(SubText(item, pItem->iSubItem), pItem->pszText, pItem->cchTextMax);
  // Only the bits the caller named in stateMask are reported.
  if (pItem->mask & LVIF_STATE) pItem->state = item.state & pItem->stateMask;
  if (pItem->mask & LVIF_PARAM) pItem->lParam = item.lParam;
  if (pItem->mask & LVIF_IMAGE) pItem->iImage = item.iImage;
  if (pItem->mask & LVIF_INDENT) pItem->iIndent = item.iIndent;
  return TRUE;
}

LRESULT OnSetItem(HWND hwnd, const LVITEMW* pItem) {
  if (pItem == nullptr) return FALSE;
  {
    auto lock = g_lists.Lock();
    ListState* s = g_lists.Get(hwnd);
    if (s == nullptr || pItem->iItem < 0 || pItem->iItem >= static_cast<int>(s->items.size()) || pItem->iSubItem < 0)
      return FALSE;
    ListItem& item = s->items[static_cast<size_t>(pItem->iItem)];
    if (pItem->mask & LVIF_TEXT) {
      // Setting sub-item n grows the item's text list to n + 1 entries, so the sub-items between
      // gain empty texts.
      if (item.texts.size() <= static_cast<size_t>(pItem->iSubItem)) item.texts.resize(static_cast<size_t>(pItem->iSubItem) + 1);
      item.texts[static_cast<size_t>(pItem->iSubItem)] = UiStr(pItem->pszText);
    }
    // Item data, image and indent belong to the item itself and are set only through sub-item 0.
    if (pItem->iSubItem == 0) {
      if (pItem->mask & LVIF_PARAM) item.lParam = pItem->lParam;
      if (pItem->mask & LVIF_IMAGE) item.iImage = pItem->iImage;
      if (pItem->mask & LVIF_INDENT) item.iIndent = pItem->iIndent;
    }
  }
  // State changes go through SetState after the lock is released, and its result becomes the
  // message result.
  if ((pItem->mask & LVIF_STATE) && pItem->iSubItem == 0) return SetState(hwnd, pItem->iItem, pItem->state, pItem->stateMask);
  return TRUE;
}

LRESULT OnSetItemState(HWND hwnd, WPARAM wParam, const LVITEMW* pItem) {
  if (pItem == nullptr) return FALSE;
  return SetState(hwnd, static_cast<int>(wParam), pItem->state, pItem->stateMask);
}

LRESULT OnGetItemText(HWND hwnd, WPARAM wParam, LVITEMW* pItem) {
  if (pItem == nullptr) return 0;
  auto lock = g_lists.Lock();
  ListState* s = g_lists.Get(hwnd);
  int i = static_cast<int>(wParam);
  if (s == nullptr || i < 0 || i >= static_cast<int>(s->items.size())) {
    UiCopyOut(u"", pItem->pszText, pItem->cchTextMax);
    return 0;
  }
  return UiCopyOut(SubText(s->items[static_cast<size_t>(i)], pItem->iSubItem), pItem->pszText, pItem->cchTextMax);
}

LRESULT OnSetItemText(HWND hwnd, WPARAM wParam, const LVITEMW* pItem) {
  if (pItem == nullptr) return FALSE;
  // A copy is used so that the item index comes from wParam and only the text is set, whatever
  // else the caller's mask names.
  LVITEMW item = *pItem;
  item.iItem = static_cast<int>(wParam);
  item.mask = LVIF_TEXT;
  return OnSetItem(hwnd, &item);
}

// LVM_FINDITEMW: from the item after nStart (-1: the first), by item data, by text (without
// regard to case), or by the start of the text; LVFI_WRAP goes on from the top.
LRESULT OnFindItem(HWND hwnd, WPARAM wParam, const LVFINDINFOW* pInfo) {
  if (pInfo == nullptr) return -1;
  auto lock = g_lists.Lock();
  ListState* s = g_lists.Get(hwnd);
  if (s == nullptr) return -1;
  int n = static_cast<int>(s->items.size());
  int start = static_cast<int>(wParam);
  // The search starts after the start item, e.g. start 3 begins at 4.
  int first = start < 0 ? 0 : start + 1;
  // Example with five items and start 3: LVFI_WRAP visits 4, 0, 1, 2, 3; without it only item 4 is
  // checked. A start past the end without wrapping makes count negative and nothing is checked.
  int count = (pInfo->flags & LVFI_WRAP) ? n : n - first;
  std::u16string wanted = (pInfo->flags & (LVFI_STRING | LVFI_PARTIAL)) ? UiStr(pInfo->psz) : u"";
  for (int k = 0; k < count; ++k) {
    int i = (first + k) % std::max(n, 1);
    const ListItem& item = s->items[static_cast<size_t>(i)];
    // LVFI_PARAM wins over the text flags, and LVFI_PARTIAL over LVFI_STRING; with none of them no
    // item matches.
    if (pInfo->flags & LVFI_PARAM) {
      if (item.lParam == pInfo->lParam) return i;
    } else if (pInfo->flags & LVFI_PARTIAL) {
      // The first wanted.size() characters of the item text are compared without regard to case;
      // an empty search text therefore matches the first item checked.
      if (item.texts[0].size() >= wanted.size() && UiIEqual(item.texts[0].substr(0, wanted.size()), wanted)) return i;
    } else if (pInfo->flags & LVFI_STRING) {
      if (UiIEqual(item.texts[0], wanted)) return i;
    }
  }
  return -1;
}

LRESULT OnEnsureVisible(HWND hwnd, WPARAM wParam) {
  // The page size is read before taking the lock, since it needs only the window's size and style.
  int page = CountPerPage(hwnd);
  auto lock = g_lists.Lock();
  ListState* s = g_lists.Get(hwnd);
  int i = static_cast<int>(wParam);
  if (s == nullptr || i < 0 || i >= static_cast<int>(s->items.size())) return FALSE;
  if (i < s->nTop) s->nTop = i;
  // Scrolls just far enough to show the item on the last row: page 5, top 0 and item 7 give top 3,
  // showing items 3 to 7.
  if (i >= s->nTop + page) s->nTop = i - page + 1;
  return TRUE;
}

LRESULT OnInsertColumn(HWND hwnd, WPARAM wParam, const LVCOLUMNW* pCol) {
  if (pCol == nullptr) return -1;
  auto lock = g_lists.Lock();
  ListState* s = g_lists.Get(hwnd);
  if (s == nullptr) return -1;
  ListColumn col;
  if (pCol->mask & LVCF_FMT) col.fmt = pCol->fmt;
  if (pCol->mask & LVCF_WIDTH) col.cx = pCol->cx;
  if (pCol->mask & LVCF_TEXT) col.text = UiStr(pCol->pszText);
  // A position past the end appends; the new column by default shows the sub-item equal to its
  // position.
  int index = std::min(static_cast<int>(wParam), static_cast<int>(s->columns.size()));
  col.iSubItem = (pCol->mask & LVCF_SUBITEM) ? pCol->iSubItem : index;
  s->columns.insert(s->columns.begin() + std::max(index, 0), col);
  return std::max(index, 0);
}

LRESULT OnGetColumn(HWND hwnd, WPARAM wParam, LVCOLUMNW* pCol) {
  if (pCol == nullptr) return FALSE;
  auto lock = g_lists.Lock();
  ListState* s = g_lists.Get(hwnd);
  // wParam is unsigned, so a negative column index reads as huge and fails this check too.
  if (s == nullptr || wParam >= s->columns.size()) return FALSE;
  const ListColumn& col = s->columns[wParam];
  if (pCol->mask & LVCF_FMT) pCol->fmt = col.fmt;
  if (pCol->mask & LVCF_WIDTH) pCol->cx = col.cx;
  if (pCol->mask & LVCF_TEXT) UiCopyOut(col.text, pCol->pszText, pCol->cchTextMax);
  if (pCol->mask & LVCF_SUBITEM) pCol->iSubItem = col.iSubItem;
  return TRUE;
}

LRESULT OnSetColumn(HWND hwnd, WPARAM wParam, const LVCOLUMNW* pCol) {
  if (pCol == nullptr) return FALSE;
  auto lock = g_lists.Lock();
  ListState* s = g_lists.Get(hwnd);
  if (s == nullptr || wParam >= s->columns.size()) return FALSE;
  ListColumn& col = s->columns[wParam];
  if (pCol->mask & LVCF_FMT) col.fmt = pCol->fmt;
  if (pCol->mask & LVCF_WIDTH) col.cx = pCol->cx;
  if (pCol->mask & LVCF_TEXT) col.text = UiStr(pCol->pszText);
  if (pCol->mask & LVCF_SUBITEM) col.iSubItem = pCol->iSubItem;
  return TRUE;
}

LRESULT OnDeleteColumn(HWND hwnd, WPARAM wParam) {
  auto lock = g_lists.Lock();
  ListState* s = g_lists.Get(hwnd);
  if (s == nullptr || wParam >= s->columns.size()) return FALSE;
  s->columns.erase(s->columns.begin() + static_cast<ptrdiff_t>(wParam));
  return TRUE;
}

LRESULT OnGetItemRect(HWND hwnd, WPARAM wParam, RECT* prc) {
  if (prc == nullptr) return FALSE;
  int header = HeaderHeight(hwnd);
  RECT client{};
  GetClientRect(hwnd, &client);
  auto lock = g_lists.Lock();
  ListState* s = g_lists.Get(hwnd);
  int i = static_cast<int>(wParam);
  if (s == nullptr || i < 0 || i >= static_cast<int>(s->items.size())) return FALSE;
  prc->left = 0;
  prc->right = client.right;
  // Rows are placed from the top index down, so items above the top get negative coordinates.
  // Example: header 16, top 2 and item 5 give top 16 + 3 * 16 = 64 and bottom 80. Every row spans
  // the full client width.
  prc->top = header + (i - s->nTop) * kRowHeight;
  prc->bottom = prc->top + kRowHeight;
  return TRUE;
}

LRESULT OnQuery(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto lock = g_lists.Lock();
  ListState* s = g_lists.Get(hwnd);
  if (s == nullptr) return 0;
  switch (msg) {
    case LVM_GETITEMCOUNT: return static_cast<LRESULT>(s->items.size());
    case LVM_GETTOPINDEX: return s->nTop;
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(s->items.begin(), s->items.end(), [](const ListItem& i) { return (i.state & LVIS_SELECTED) != 0; });
    case LVM_GETITEMSTATE:
      // lParam is the mask of state bits to return; an index past the end reports 0.
      return wParam < s->items.size() ? static_cast<LRESULT>(s->items[wParam].state & static_cast<UINT>(lParam)) : 0;
    case LVM_GETSELECTIONMARK: return s->nMark;
    case LVM_SETSELECTIONMARK: {
      int previous = s->nMark;
      // Returns the previous mark, as the message requires.
      s->nMark = static_cast<int>(lParam);
      return previous;
    }
  }
  return 0;
}

int HitTest(HWND hwnd, LPARAM lParam) {
  // The y coordinate is signed, so a press on the header or above the client area gives a negative
  // y and no item.
  int y = static_cast<short>(HIWORD(lParam)) - HeaderHeight(hwnd);
  auto lock = g_lists.Lock();
  ListState* s = g_lists.Get(hwnd);
  if (s == nullptr || y < 0) return -1;
  // Example: header 16, top 3 and y 40 give (40 - 16) / 16 = 1, so item 4; a row below the last
  // item gives -1.
  int i = s->nTop + y / kRowHeight;
  return i < static_cast<int>(s->items.size()) ? i : -1;
}

// A tap on an item selects and focuses it (alone); on the empty area it clears the selection.
LRESULT OnLButtonDown(HWND hwnd, LPARAM lParam) {
  // The control takes the keyboard focus on any press, hit or miss.
  if (GetFocus() != hwnd) SetFocus(hwnd);
  int i = HitTest(hwnd, lParam);
  {
    auto lock = g_lists.Lock();
    ListState* s = g_lists.Get(hwnd);
    // The pressed item is remembered so that the following WM_LBUTTONUP reports the item pressed,
    // not the one under the lifting stylus.
    if (s != nullptr) s->nTapped = i;
  }
  if (i < 0) {
    // A miss clears the selection of every item but leaves the focused item as it is.
    SetState(hwnd, -1, 0, LVIS_SELECTED);
    return 0;
  }
  // Everything else loses selection and focus, then the item gets both.
  SetState(hwnd, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  return 0;
}

// Tells the parent of a tap (NM_CLICK) or double tap (NM_DBLCLK) on item i (-1: no item).
void NotifyTap(HWND hwnd, UINT code, int i, LPARAM lParam) {
  NMLISTVIEW nm{};
  nm.iItem = i;
  nm.ptAction.x = static_cast<short>(LOWORD(lParam));
  nm.ptAction.y = static_cast<short>(HIWORD(lParam));
  UiNotify(hwnd, &nm.hdr, code);
}

LRESULT OnLButtonUp(HWND hwnd, LPARAM lParam) {
  int i;
  {
    auto lock = g_lists.Lock();
    ListState* s = g_lists.Get(hwnd);
    if (s == nullptr) return 0;
    // The stored item is read and reset together, so each press yields at most one NM_CLICK.
    i = s->nTapped;
    s->nTapped = -1;
  }
  // After a double tap the lift sends nothing; a tap on the empty area still sends NM_CLICK with
  // item -1.
  if (i != kAfterDoubleTap) NotifyTap(hwnd, NM_CLICK, i, lParam);
  return 0;
}

// The second press of a double tap selects as a tap does and tells the parent NM_DBLCLK; the lift
// that follows tells nothing more.
LRESULT OnLButtonDblClk(HWND hwnd, LPARAM lParam) {
  // The press selects exactly as a single tap does, which also stores the hit item in nTapped;
  // that value is overwritten below.
  OnLButtonDown(hwnd, lParam);
  int i = HitTest(hwnd, lParam);
  {
    auto lock = g_lists.Lock();
    ListState* s = g_lists.Get(hwnd);
    if (s == nullptr) return 0;
    // Set after OnLButtonDown so the lift that follows does not send NM_CLICK as well.
    s->nTapped = kAfterDoubleTap;
  }
  NotifyTap(hwnd, NM_DBLCLK, i, lParam);
  return 0;
}

// Return tells the parent NM_RETURN (the header alone); other keys do nothing here.
LRESULT OnKeyDown(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // Keys other than Return go to the default window procedure.
  if (wParam != VK_RETURN) return DefWindowProcW(hwnd, WM_KEYDOWN, wParam, lParam);
  NMHDR nm{};
  UiNotify(hwnd, &nm, NM_RETURN);
  return 0;
}

}  // namespace

LRESULT CALLBACK UiListViewWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case LVM_INSERTITEMW: return OnInsertItem(hwnd, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_DELETEITEM: return OnDeleteItem(hwnd, wParam);
    case LVM_DELETEALLITEMS: return OnDeleteAll(hwnd);
    case LVM_GETNEXTITEM: return OnGetNextItem(hwnd, wParam, lParam);
    case LVM_GETITEMW: return OnGetItem(hwnd, reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMW: return OnSetItem(hwnd, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_SETITEMSTATE: return OnSetItemState(hwnd, wParam, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMTEXTW: return OnGetItemText(hwnd, wParam, reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMTEXTW: return OnSetItemText(hwnd, wParam, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_FINDITEMW: return OnFindItem(hwnd, wParam, reinterpret_cast<const LVFINDINFOW*>(lParam));
    case LVM_ENSUREVISIBLE: return OnEnsureVisible(hwnd, wParam);
    case LVM_INSERTCOLUMNW: return OnInsertColumn(hwnd, wParam, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNW: return OnGetColumn(hwnd, wParam, reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_SETCOLUMNW: return OnSetColumn(hwnd, wParam, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN: return OnDeleteColumn(hwnd, wParam);
    case LVM_GETITEMRECT: return OnGetItemRect(hwnd, wParam, reinterpret_cast<RECT*>(lParam));
    case LVM_GETCOUNTPERPAGE: return CountPerPage(hwnd);
    case LVM_GETITEMCOUNT:
    case LVM_GETTOPINDEX:
    case LVM_GETSELECTEDCOUNT:
    case LVM_GETITEMSTATE:
    case LVM_GETSELECTIONMARK:
    case LVM_SETSELECTIONMARK: return OnQuery(hwnd, msg, wParam, lParam);
    case WM_LBUTTONDOWN: return OnLButtonDown(hwnd, lParam);
    case WM_LBUTTONUP: return OnLButtonUp(hwnd, lParam);
    case WM_LBUTTONDBLCLK: return OnLButtonDblClk(hwnd, lParam);
    case WM_KEYDOWN: return OnKeyDown(hwnd, wParam, lParam);
    // In a dialog, arrow keys and characters are sent to the control rather than being used for
    // dialog navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    // The per-window state is dropped here, and the message still goes on to DefWindowProcW; later
    // messages for this window find no state and return their failure values.
    case WM_NCDESTROY: g_lists.Destroy(hwnd); break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Columns, then one line per item: '>' for the focused item, '*' for a selected one, and the
// sub-item texts separated by " | ".
bool UiListViewDescribe(HWND hwnd, std::vector<std::u16string>* pLines) {
  auto lock = g_lists.Lock();
  ListState* s = g_lists.Get(hwnd);
  if (s == nullptr) return false;
  // Lines are appended to pLines, whose earlier contents stay; the column line appears only when
  // the list has columns.
  if (!s->columns.empty()) {
    std::u16string header = u"columns:";
    for (const auto& c : s->columns) header += u" [" + c.text + u"]";
    pLines->push_back(header);
  }
  pLines->push_back(UiNum(static_cast<long long>(s->items.size())) + u" items, top " + UiNum(s->nTop));
  for (const auto& item : s->items) {
    std::u16string line;
    line += (item.state & LVIS_FOCUSED) ? u'>' : u' ';
    line += (item.state & LVIS_SELECTED) ? u'*' : u' ';
    line += u' ';
    // Example: a focused, selected item with texts "A" and "B" gives the line ">* A | B".
    for (size_t k = 0; k < item.texts.size(); ++k) line += (k ? u" | " : u"") + item.texts[k];
    pLines->push_back(line);
  }
  return true;
}
