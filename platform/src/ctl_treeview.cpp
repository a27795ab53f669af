// The SysTreeView32 class: a tree of items with texts, item data and states, walked with
// TVM_GETNEXTITEM; selecting an item sends TVN_SELCHANGING and TVN_SELCHANGED, expanding one
// TVN_ITEMEXPANDING and TVN_ITEMEXPANDED. A tap selects the item under the stylus.
#include <algorithm>
#include <cstring>

#include "internal_ui_ctl.h"

namespace {

const int kRowHeight = 16;   // pixels per visible row

struct TreeItem {
  std::u16string text;            // item text
  LPARAM lParam = 0;              // item data
  UINT state = 0;                 // TVIS_* bits
  int iImage = 0;                 // image index
  int iSelectedImage = 0;         // image index when selected
  int cChildren = 0;              // declared children (TVIF_CHILDREN)
  uintptr_t parent = 0;           // id of the parent, 0 for top-level items
  std::vector<uintptr_t> children;  // ids of the children, in order
};

struct TreeState {
  std::map<uintptr_t, TreeItem> items;  // by id; an HTREEITEM is its id
  std::vector<uintptr_t> roots;         // top-level items, in order
  uintptr_t nextId = 1;                 // never reused, so stale handles fail
  uintptr_t caret = 0;                  // selected item
  uintptr_t tapped = 0;                 // item under the stylus since WM_LBUTTONDOWN
};

UiStateMap<TreeState> g_trees;

uintptr_t Id(HTREEITEM h) { return reinterpret_cast<uintptr_t>(h); }
HTREEITEM Handle(uintptr_t id) { return reinterpret_cast<HTREEITEM>(id); }

TreeItem* Find(TreeState* s, uintptr_t id) {
  auto it = s->items.find(id);
  return it == s->items.end() ? nullptr : &it->second;
}

std::vector<uintptr_t>& Siblings(TreeState* s, uintptr_t id) {
  TreeItem* item = Find(s, id);
  if (item == nullptr || item->parent == 0) return s->roots;
  return Find(s, item->parent)->children;
}

// Visible items in display order: the roots and the children of expanded items.
void Visible(TreeState* s, const std::vector<uintptr_t>& level, std::vector<uintptr_t>* pOut) {
  for (uintptr_t id : level) {
    pOut->push_back(id);
    TreeItem* item = Find(s, id);
    if (item->state & TVIS_EXPANDED) Visible(s, item->children, pOut);
  }
}

void FillItem(TreeState* s, uintptr_t id, TVITEMW* tv) {
  tv->mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
  tv->hItem = Handle(id);
  TreeItem* item = Find(s, id);
  tv->lParam = item ? item->lParam : 0;
  tv->state = item ? item->state : 0;
}

LRESULT OnCreate(HWND hwnd) {
  auto lock = g_trees.Lock();
  g_trees.Create(hwnd);
  return 0;
}

LRESULT OnInsertItem(HWND hwnd, const TVINSERTSTRUCTW* pIns) {
  if (pIns == nullptr) return 0;
  auto lock = g_trees.Lock();
  TreeState* s = g_trees.Get(hwnd);
  if (s == nullptr) return 0;
  uintptr_t parent = (pIns->hParent == nullptr || pIns->hParent == TVI_ROOT) ? 0 : Id(pIns->hParent);
  if (parent != 0 && Find(s, parent) == nullptr) return 0;
  std::vector<uintptr_t>& level = parent == 0 ? s->roots : Find(s, parent)->children;
  TreeItem item;
  const TVITEMW& tv = pIns->item;
  if (tv.mask & TVIF_TEXT) item.text = UiStr(tv.pszText);
  if (tv.mask & TVIF_PARAM) item.lParam = tv.lParam;
  if (tv.mask & TVIF_STATE) item.state = tv.state & tv.stateMask & ~static_cast<UINT>(TVIS_SELECTED);
  if (tv.mask & TVIF_IMAGE) item.iImage = tv.iImage;
  if (tv.mask & TVIF_SELECTEDIMAGE) item.iSelectedImage = tv.iSelectedImage;
  if (tv.mask & TVIF_CHILDREN) item.cChildren = tv.cChildren;
  item.parent = parent;
  size_t pos = level.size();
  if (pIns->hInsertAfter == TVI_FIRST) {
    pos = 0;
  } else if (pIns->hInsertAfter == TVI_SORT) {
    pos = 0;
    while (pos < level.size() && UiUpper(Find(s, level[pos])->text) <= UiUpper(item.text)) ++pos;
  } else if (pIns->hInsertAfter != TVI_LAST && pIns->hInsertAfter != nullptr) {
    auto it = std::find(level.begin(), level.end(), Id(pIns->hInsertAfter));
    if (it == level.end()) return 0;
    pos = static_cast<size_t>(it - level.begin()) + 1;
  }
  uintptr_t id = s->nextId++;
  s->items[id] = item;
  level.insert(level.begin() + static_cast<ptrdiff_t>(pos), id);
  return reinterpret_cast<LRESULT>(Handle(id));
}

void CollectSubtree(TreeState* s, uintptr_t id, std::vector<uintptr_t>* pOut) {
  pOut->push_back(id);
  for (uintptr_t c : Find(s, id)->children) CollectSubtree(s, c, pOut);
}

// Deletes an item with its subtree (TVI_ROOT or NULL: everything), reporting each deleted item
// with TVN_DELETEITEM. A deleted selection leaves no item selected.
LRESULT OnDeleteItem(HWND hwnd, LPARAM lParam) {
  HTREEITEM h = reinterpret_cast<HTREEITEM>(lParam);
  std::vector<std::pair<uintptr_t, LPARAM>> gone;
  {
    auto lock = g_trees.Lock();
    TreeState* s = g_trees.Get(hwnd);
    if (s == nullptr) return FALSE;
    std::vector<uintptr_t> ids;
    if (h == nullptr || h == TVI_ROOT) {
      for (uintptr_t r : s->roots) CollectSubtree(s, r, &ids);
    } else {
      if (Find(s, Id(h)) == nullptr) return FALSE;
      CollectSubtree(s, Id(h), &ids);
    }
    for (uintptr_t id : ids) gone.push_back({id, Find(s, id)->lParam});
  }
  for (const auto& g : gone) {
    NMTREEVIEWW nm{};
    nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    nm.itemOld.hItem = Handle(g.first);
    nm.itemOld.lParam = g.second;
    UiNotify(hwnd, &nm.hdr, TVN_DELETEITEMW);
  }
  auto lock = g_trees.Lock();
  TreeState* s = g_trees.Get(hwnd);
  if (s == nullptr) return FALSE;
  if (h == nullptr || h == TVI_ROOT) {
    s->items.clear();
    s->roots.clear();
    s->caret = 0;
    return TRUE;
  }
  if (Find(s, Id(h)) == nullptr) return FALSE;
  std::vector<uintptr_t>& level = Siblings(s, Id(h));
  level.erase(std::remove(level.begin(), level.end(), Id(h)), level.end());
  for (const auto& g : gone) {
    if (s->caret == g.first) s->caret = 0;
    s->items.erase(g.first);
  }
  return TRUE;
}

LRESULT OnGetNextItem(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  auto lock = g_trees.Lock();
  TreeState* s = g_trees.Get(hwnd);
  if (s == nullptr) return 0;
  uintptr_t id = Id(reinterpret_cast<HTREEITEM>(lParam));
  if (reinterpret_cast<HTREEITEM>(lParam) == TVI_ROOT) id = 0;
  TreeItem* item = id ? Find(s, id) : nullptr;
  auto result = [](uintptr_t r) { return static_cast<LRESULT>(r); };
  switch (wParam) {
    case TVGN_ROOT:
    case TVGN_FIRSTVISIBLE: return s->roots.empty() ? 0 : result(s->roots[0]);
    case TVGN_CARET: return result(s->caret);
    case TVGN_DROPHILITE: return 0;
    case TVGN_CHILD:
      if (id == 0) return s->roots.empty() ? 0 : result(s->roots[0]);
      return (item == nullptr || item->children.empty()) ? 0 : result(item->children[0]);
    case TVGN_PARENT: return item ? result(item->parent) : 0;
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
      if (item == nullptr) return 0;
      std::vector<uintptr_t>& level = Siblings(s, id);
      auto it = std::find(level.begin(), level.end(), id);
      if (wParam == TVGN_NEXT) return (it + 1 == level.end()) ? 0 : result(*(it + 1));
      return it == level.begin() ? 0 : result(*(it - 1));
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      if (item == nullptr) return 0;
      std::vector<uintptr_t> visible;
      Visible(s, s->roots, &visible);
      auto it = std::find(visible.begin(), visible.end(), id);
      if (it == visible.end()) return 0;
      if (wParam == TVGN_NEXTVISIBLE) return (it + 1 == visible.end()) ? 0 : result(*(it + 1));
      return it == visible.begin() ? 0 : result(*(it - 1));
    }
  }
  return 0;
}

LRESULT OnGetItem(HWND hwnd, TVITEMW* tv) {
  if (tv == nullptr) return FALSE;
  auto lock = g_trees.Lock();
  TreeState* s = g_trees.Get(hwnd);
  TreeItem* item = s ? Find(s, Id(tv->hItem)) : nullptr;
  if (item == nullptr) return FALSE;
  if (tv->mask & TVIF_TEXT) UiCopyOut(item->text, tv->pszText, tv->cchTextMax);
  if (tv->mask & TVIF_PARAM) tv->lParam = item->lParam;
  if (tv->mask & TVIF_STATE) tv->state = item->state & (tv->stateMask ? tv->stateMask : ~0u);
  if (tv->mask & TVIF_IMAGE) tv->iImage = item->iImage;
  if (tv->mask & TVIF_SELECTEDIMAGE) tv->iSelectedImage = item->iSelectedImage;
  if (tv->mask & TVIF_CHILDREN) tv->cChildren = item->children.empty() ? (item->cChildren ? 1 : 0) : 1;
  return TRUE;
}

LRESULT OnSetItem(HWND hwnd, const TVITEMW* tv) {
  if (tv == nullptr) return FALSE;
  auto lock = g_trees.Lock();
  TreeState* s = g_trees.Get(hwnd);
  TreeItem* item = s ? Find(s, Id(tv->hItem)) : nullptr;
  if (item == nullptr) return FALSE;
  if (tv->mask & TVIF_TEXT) item->text = UiStr(tv->pszText);
  if (tv->mask & TVIF_PARAM) item->lParam = tv->lParam;
  if (tv->mask & TVIF_STATE) {
    UINT mask = tv->stateMask & ~static_cast<UINT>(TVIS_SELECTED);  // the selection moves by TVM_SELECTITEM
    item->state = (item->state & ~mask) | (tv->state & mask);
  }
  if (tv->mask & TVIF_IMAGE) item->iImage = tv->iImage;
  if (tv->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = tv->iSelectedImage;
  if (tv->mask & TVIF_CHILDREN) item->cChildren = tv->cChildren;
  return TRUE;
}

// Expands or collapses an item, reporting it before and after. A collapse that hides the
// selected item moves the selection to the collapsed item.
bool Expand(HWND hwnd, uintptr_t id, UINT code) {
  TVITEMW tv{};
  bool fExpand;
  {
    auto lock = g_trees.Lock();
    TreeState* s = g_trees.Get(hwnd);
    TreeItem* item = s ? Find(s, id) : nullptr;
    if (item == nullptr || (item->children.empty() && item->cChildren == 0)) return false;
    bool fExpanded = (item->state & TVIS_EXPANDED) != 0;
    fExpand = code == TVE_TOGGLE ? !fExpanded : code == TVE_EXPAND;
    if (code != TVE_TOGGLE && code != TVE_EXPAND && code != TVE_COLLAPSE) return false;
    if (fExpand == fExpanded) return true;
    FillItem(s, id, &tv);
  }
  NMTREEVIEWW nm{};
  nm.action = fExpand ? TVE_EXPAND : TVE_COLLAPSE;
  nm.itemNew = tv;
  if (UiNotify(hwnd, &nm.hdr, TVN_ITEMEXPANDINGW) != 0) return false;
  bool fMoveCaret = false;
  {
    auto lock = g_trees.Lock();
    TreeState* s = g_trees.Get(hwnd);
    TreeItem* item = s ? Find(s, id) : nullptr;
    if (item == nullptr) return false;
    if (fExpand) item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    else item->state &= ~static_cast<UINT>(TVIS_EXPANDED);
    for (uintptr_t p = s->caret ? Find(s, s->caret)->parent : 0; !fExpand && p != 0; p = Find(s, p)->parent)
      if (p == id) fMoveCaret = true;
    nm.itemNew.state = item->state;
  }
  UiNotify(hwnd, &nm.hdr, TVN_ITEMEXPANDEDW);
  if (fMoveCaret) SendMessageW(hwnd, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(id));
  return true;
}

// Selects an item (NULL: none): TVN_SELCHANGING (which may refuse), the collapsed ancestors are
// expanded so it shows, then TVN_SELCHANGED.
bool Select(HWND hwnd, uintptr_t id, UINT action) {
  NMTREEVIEWW nm{};
  std::vector<uintptr_t> ancestors;
  {
    auto lock = g_trees.Lock();
    TreeState* s = g_trees.Get(hwnd);
    if (s == nullptr || (id != 0 && Find(s, id) == nullptr)) return false;
    if (s->caret == id) return true;
    nm.action = action;
    if (s->caret) FillItem(s, s->caret, &nm.itemOld);
    if (id) FillItem(s, id, &nm.itemNew);
    for (uintptr_t p = id ? Find(s, id)->parent : 0; p != 0; p = Find(s, p)->parent)
      if (!(Find(s, p)->state & TVIS_EXPANDED)) ancestors.insert(ancestors.begin(), p);
  }
  if (UiNotify(hwnd, &nm.hdr, TVN_SELCHANGINGW) != 0) return false;
  for (uintptr_t p : ancestors) Expand(hwnd, p, TVE_EXPAND);
  {
    auto lock = g_trees.Lock();
    TreeState* s = g_trees.Get(hwnd);
    if (s == nullptr || (id != 0 && Find(s, id) == nullptr)) return false;
    if (s->caret && Find(s, s->caret)) Find(s, s->caret)->state &= ~static_cast<UINT>(TVIS_SELECTED);
    s->caret = id;
    if (id) Find(s, id)->state |= TVIS_SELECTED;
    nm.itemOld.state &= ~static_cast<UINT>(TVIS_SELECTED);
    nm.itemNew.state |= id ? TVIS_SELECTED : 0;
  }
  UiNotify(hwnd, &nm.hdr, TVN_SELCHANGEDW);
  return true;
}

LRESULT OnSelectItem(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  uintptr_t id = Id(reinterpret_cast<HTREEITEM>(lParam));
  if (wParam == TVGN_CARET) return Select(hwnd, id, TVC_UNKNOWN);
  if (wParam == TVGN_FIRSTVISIBLE || wParam == TVGN_DROPHILITE) {
    auto lock = g_trees.Lock();
    TreeState* s = g_trees.Get(hwnd);
    return s != nullptr && (id == 0 || Find(s, id) != nullptr);  // FIXME: no scrolling or drop target kept
  }
  return FALSE;
}

LRESULT OnEnsureVisible(HWND hwnd, LPARAM lParam) {
  std::vector<uintptr_t> ancestors;
  {
    auto lock = g_trees.Lock();
    TreeState* s = g_trees.Get(hwnd);
    uintptr_t id = Id(reinterpret_cast<HTREEITEM>(lParam));
    if (s == nullptr || Find(s, id) == nullptr) return FALSE;
    for (uintptr_t p = Find(s, id)->parent; p != 0; p = Find(s, p)->parent)
      if (!(Find(s, p)->state & TVIS_EXPANDED)) ancestors.insert(ancestors.begin(), p);
  }
  for (uintptr_t p : ancestors) Expand(hwnd, p, TVE_EXPAND);
  return TRUE;
}

LRESULT OnGetItemRect(HWND hwnd, LPARAM lParam) {
  RECT* prc = reinterpret_cast<RECT*>(lParam);
  if (prc == nullptr) return FALSE;
  HTREEITEM h;
  std::memcpy(&h, prc, sizeof h);  // the caller passes the item in the rectangle
  RECT client{};
  GetClientRect(hwnd, &client);
  auto lock = g_trees.Lock();
  TreeState* s = g_trees.Get(hwnd);
  if (s == nullptr) return FALSE;
  std::vector<uintptr_t> visible;
  Visible(s, s->roots, &visible);
  auto it = std::find(visible.begin(), visible.end(), Id(h));
  if (it == visible.end()) return FALSE;
  int row = static_cast<int>(it - visible.begin());
  *prc = RECT{0, row * kRowHeight, client.right, (row + 1) * kRowHeight};
  return TRUE;
}

LRESULT OnLButtonDown(HWND hwnd, LPARAM lParam) {
  if (GetFocus() != hwnd) SetFocus(hwnd);
  int row = static_cast<short>(HIWORD(lParam)) / kRowHeight;
  uintptr_t id = 0;
  {
    auto lock = g_trees.Lock();
    TreeState* s = g_trees.Get(hwnd);
    if (s == nullptr) return 0;
    std::vector<uintptr_t> visible;
    Visible(s, s->roots, &visible);
    if (row >= 0 && row < static_cast<int>(visible.size())) id = visible[static_cast<size_t>(row)];
    s->tapped = id;
  }
  if (id != 0) Select(hwnd, id, TVC_BYMOUSE);
  return 0;
}

LRESULT OnLButtonUp(HWND hwnd) {
  {
    auto lock = g_trees.Lock();
    TreeState* s = g_trees.Get(hwnd);
    if (s == nullptr) return 0;
    s->tapped = 0;
  }
  NMHDR hdr{};
  UiNotify(hwnd, &hdr, NM_CLICK);
  return 0;
}

LRESULT OnGetItemState(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  auto lock = g_trees.Lock();
  TreeState* s = g_trees.Get(hwnd);
  TreeItem* item = s ? Find(s, Id(reinterpret_cast<HTREEITEM>(wParam))) : nullptr;
  return item ? static_cast<LRESULT>(item->state & static_cast<UINT>(lParam)) : 0;
}

LRESULT OnGetCount(HWND hwnd) {
  auto lock = g_trees.Lock();
  TreeState* s = g_trees.Get(hwnd);
  return s ? static_cast<LRESULT>(s->items.size()) : 0;
}

}  // namespace

LRESULT CALLBACK UiTreeViewWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case TVM_INSERTITEMW: return OnInsertItem(hwnd, reinterpret_cast<const TVINSERTSTRUCTW*>(lParam));
    case TVM_DELETEITEM: return OnDeleteItem(hwnd, lParam);
    case TVM_GETNEXTITEM: return OnGetNextItem(hwnd, wParam, lParam);
    case TVM_GETITEMW: return OnGetItem(hwnd, reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMW: return OnSetItem(hwnd, reinterpret_cast<const TVITEMW*>(lParam));
    case TVM_SELECTITEM: return OnSelectItem(hwnd, wParam, lParam);
    case TVM_EXPAND: return Expand(hwnd, Id(reinterpret_cast<HTREEITEM>(lParam)), static_cast<UINT>(wParam));
    case TVM_ENSUREVISIBLE: return OnEnsureVisible(hwnd, lParam);
    case TVM_GETITEMRECT: return OnGetItemRect(hwnd, lParam);
    case TVM_GETCOUNT: return OnGetCount(hwnd);
    case TVM_GETITEMSTATE: return OnGetItemState(hwnd, wParam, lParam);
    case WM_LBUTTONDOWN: return OnLButtonDown(hwnd, lParam);
    case WM_LBUTTONUP: return OnLButtonUp(hwnd);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_NCDESTROY: g_trees.Destroy(hwnd); break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The path of the selected item, then the visible items indented by level ('*' = selected,
// '+' / '-' = collapsed / expanded parent).
bool UiTreeViewDescribe(HWND hwnd, std::vector<std::u16string>* pLines) {
  auto lock = g_trees.Lock();
  TreeState* s = g_trees.Get(hwnd);
  if (s == nullptr) return false;
  std::u16string path;
  for (uintptr_t p = s->caret; p != 0; p = Find(s, p)->parent) path = Find(s, p)->text + (path.empty() ? u"" : u" > " + path);
  pLines->push_back(u"selected: " + (s->caret ? path : std::u16string(u"(none)")));
  std::vector<uintptr_t> visible;
  Visible(s, s->roots, &visible);
  for (uintptr_t id : visible) {
    TreeItem* item = Find(s, id);
    int depth = 0;
    for (uintptr_t p = item->parent; p != 0; p = Find(s, p)->parent) ++depth;
    std::u16string line(static_cast<size_t>(depth) * 2, u' ');
    line += (item->state & TVIS_SELECTED) ? u'*' : u' ';
    bool fParent = !item->children.empty() || item->cChildren;
    line += fParent ? ((item->state & TVIS_EXPANDED) ? u'-' : u'+') : u' ';
    line += u' ' + item->text;
    pLines->push_back(line);
  }
  return true;
}
