// The Edit class: single- and multi-line text fields with selection, caret, text limit,
// read-only mode and typing, notifying the parent with EN_UPDATE and EN_CHANGE. A multi-line field
// shows a view of its lines: the caret moves by lines and pages, EM_LINESCROLL and WM_VSCROLL
// scroll the view, and with WS_VSCROLL its own vertical bar follows the view.
#include <algorithm>

#include "internal_ui_ctl.h"

namespace {

const size_t kDefaultLimit = 30000;   // EM_LIMITTEXT with 0, and the initial limit
const int kLineHeight = 13;           // pixels per line of the dialog font
const int kCharWidth = 6;             // average character width in pixels

struct EditState {
  std::u16string text;          // the whole text; lines end in "\r\n"
  size_t nAnchor = 0;           // selection end that stays when it grows
  size_t nCaret = 0;            // selection end where the caret is
  size_t nLimit = kDefaultLimit;  // most characters the user can type
  bool fModified = false;       // changed by the user since the last WM_SETTEXT / EM_SETMODIFY
  int nFirstLine = 0;           // first visible line (multi-line)
  size_t SelStart() const { return std::min(nAnchor, nCaret); }
  size_t SelEnd() const { return std::max(nAnchor, nCaret); }
};

UiStateMap<EditState> g_edits;

LONG Style(HWND hwnd) { return GetWindowLongW(hwnd, GWL_STYLE); }

// Keeps the window text of the window record in step, for GetWindowTextW and the screen.
void SyncWindowText(HWND hwnd, const std::u16string& text) {
  DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void NotifyChange(HWND hwnd) {
  UiNotifyCommand(hwnd, EN_UPDATE);
  UiNotifyCommand(hwnd, EN_CHANGE);
}

int LineOf(const std::u16string& text, size_t pos) {
  int line = 0;
  for (size_t i = 0; i < pos && i < text.size(); ++i)
    if (text[i] == u'\n') ++line;
  return line;
}

int LineCount(const std::u16string& text) { return LineOf(text, text.size()) + 1; }

size_t LineIndex(const std::u16string& text, int line) {
  size_t pos = 0;
  for (int l = 0; l < line; ++l) {
    size_t nl = text.find(u'\n', pos);
    if (nl == std::u16string::npos) return std::u16string::npos;
    pos = nl + 1;
  }
  return pos;
}

size_t LineLength(const std::u16string& text, size_t lineStart) {
  size_t end = text.find(u'\n', lineStart);
  if (end == std::u16string::npos) end = text.size();
  if (end > lineStart && text[end - 1] == u'\r') --end;
  return end - lineStart;
}

// The number of lines a multi-line field shows (at least one).
int VisibleLines(HWND hwnd) {
  RECT rc{};
  GetClientRect(hwnd, &rc);
  return std::max(1, static_cast<int>((rc.bottom - rc.top) / kLineHeight));
}

// The lowest first visible line that scrolling by the bar or by pages reaches: the last line at
// the bottom of the view. (EM_LINESCROLL goes on until the last line is at the top.)
int LastPageTop(const EditState* s, int visible) { return std::max(0, LineCount(s->text) - visible); }

// Makes the caret's line visible in a multi-line field.
void ScrollToCaret(HWND hwnd, EditState* s) {
  int visible = VisibleLines(hwnd);
  int line = LineOf(s->text, s->nCaret);
  if (line < s->nFirstLine) s->nFirstLine = line;
  if (line >= s->nFirstLine + visible) s->nFirstLine = line - visible + 1;
}

// Moves the caret cLines lines down (negative: up), to the same column or the end of a shorter
// line, staying within the text; without fExtend the selection collapses to it.
void MoveCaretByLines(EditState* s, int cLines, bool fExtend) {
  int line = LineOf(s->text, s->nCaret);
  size_t column = s->nCaret - LineIndex(s->text, line);
  int target = std::min(std::max(line + cLines, 0), LineCount(s->text) - 1);
  size_t start = LineIndex(s->text, target);
  s->nCaret = start + std::min(column, LineLength(s->text, start));
  if (!fExtend) s->nAnchor = s->nCaret;
}

// Keeps the vertical bar of a multi-line field with WS_VSCROLL in step with the view: a position
// per line, a page of the lines it shows, the first visible line as the position.
void SyncBar(HWND hwnd) {
  LONG style = Style(hwnd);
  if (!(style & ES_MULTILINE) || !(style & WS_VSCROLL)) return;
  int visible = VisibleLines(hwnd);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, static_cast<UINT>(visible), 0, 0};
  {
    auto lock = g_edits.Lock();
    EditState* s = g_edits.Get(hwnd);
    if (s == nullptr) return;
    si.nMax = LineCount(s->text) - 1;
    si.nPos = s->nFirstLine;
  }
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

LRESULT OnNcCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  const CREATESTRUCTW* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
  {
    auto lock = g_edits.Lock();
    EditState* s = g_edits.Create(hwnd);
    if (cs != nullptr) s->text = UiStr(cs->lpszName);
  }
  return DefWindowProcW(hwnd, WM_NCCREATE, wParam, lParam);
}

LRESULT OnSetText(HWND hwnd, LPARAM lParam) {
  std::u16string text = UiTextParam(lParam);
  {
    auto lock = g_edits.Lock();
    EditState* s = g_edits.Get(hwnd);
    if (s == nullptr) return FALSE;
    s->text = text;
    s->nAnchor = s->nCaret = 0;
    s->fModified = false;
    s->nFirstLine = 0;
  }
  SyncWindowText(hwnd, text);
  SyncBar(hwnd);
  // A multi-line field does not report text set by WM_SETTEXT.
  if (!(Style(hwnd) & ES_MULTILINE)) NotifyChange(hwnd);
  return TRUE;
}

LRESULT OnGetText(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  auto lock = g_edits.Lock();
  EditState* s = g_edits.Get(hwnd);
  if (s == nullptr) return 0;
  return UiCopyOut(s->text, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)));
}

LRESULT OnGetTextLength(HWND hwnd) {
  auto lock = g_edits.Lock();
  EditState* s = g_edits.Get(hwnd);
  return s ? static_cast<LRESULT>(s->text.size()) : 0;
}

LRESULT OnGetSel(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  auto lock = g_edits.Lock();
  EditState* s = g_edits.Get(hwnd);
  if (s == nullptr) return 0;
  DWORD start = static_cast<DWORD>(s->SelStart());
  DWORD end = static_cast<DWORD>(s->SelEnd());
  if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = start;
  if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = end;
  return MAKELRESULT(std::min<DWORD>(start, 0xFFFF), std::min<DWORD>(end, 0xFFFF));
}

// EM_SETSEL: (0, -1) selects everything, a start of -1 removes the selection; positions past
// the end mean the end. The caret goes to the second position.
LRESULT OnSetSel(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  auto lock = g_edits.Lock();
  EditState* s = g_edits.Get(hwnd);
  if (s == nullptr) return 0;
  long long start = static_cast<int>(static_cast<DWORD>(wParam));
  long long end = static_cast<int>(static_cast<DWORD>(lParam));
  long long len = static_cast<long long>(s->text.size());
  if (start == -1) {
    s->nAnchor = s->nCaret;
    return 0;
  }
  if (end == -1 || end > len) end = len;
  if (start < 0 || start > len) start = len;
  if (end < 0) end = len;
  s->nAnchor = static_cast<size_t>(start);
  s->nCaret = static_cast<size_t>(end);
  return 0;
}

LRESULT OnScrollCaret(HWND hwnd) {
  {
    auto lock = g_edits.Lock();
    EditState* s = g_edits.Get(hwnd);
    if (s == nullptr) return FALSE;
    if (Style(hwnd) & ES_MULTILINE) ScrollToCaret(hwnd, s);
  }
  SyncBar(hwnd);
  return TRUE;
}

// EM_LINESCROLL: the view of a multi-line field moves by lParam lines, from the first line down
// to the last line at the top; the caret stays. FALSE for a single-line field.
// FIXME: the field keeps no horizontal view, so wParam (characters to scroll across) is ignored.
LRESULT OnLineScroll(HWND hwnd, LPARAM lParam) {
  if (!(Style(hwnd) & ES_MULTILINE)) return FALSE;
  {
    auto lock = g_edits.Lock();
    EditState* s = g_edits.Get(hwnd);
    if (s == nullptr) return FALSE;
    long long top = static_cast<long long>(s->nFirstLine) + static_cast<int>(lParam);
    s->nFirstLine = static_cast<int>(std::min<long long>(std::max<long long>(top, 0), LineCount(s->text) - 1));
  }
  SyncBar(hwnd);
  return TRUE;
}

// WM_VSCROLL, as a tap on the field's own bar sends it: lines, pages, the thumb and the ends move
// the view within the bar's range; the caret stays.
LRESULT OnVScroll(HWND hwnd, WPARAM wParam) {
  if (!(Style(hwnd) & ES_MULTILINE)) return 0;
  int visible = VisibleLines(hwnd);
  {
    auto lock = g_edits.Lock();
    EditState* s = g_edits.Get(hwnd);
    if (s == nullptr) return 0;
    int top = s->nFirstLine, last = LastPageTop(s, visible);
    switch (LOWORD(wParam)) {
      case SB_LINEUP: top -= 1; break;
      case SB_LINEDOWN: top += 1; break;
      case SB_PAGEUP: top -= visible; break;
      case SB_PAGEDOWN: top += visible; break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: top = HIWORD(wParam); break;
      case SB_TOP: top = 0; break;
      case SB_BOTTOM: top = last; break;
      default: return 0;  // SB_ENDSCROLL
    }
    // A view already below the bar's range (EM_LINESCROLL) is not pulled back by a step down.
    s->nFirstLine = std::min(std::max(top, 0), std::max(last, s->nFirstLine));
  }
  SyncBar(hwnd);
  return 0;
}

// Replaces the selection with text and puts the caret after it. fUser: typed by the user, so
// the read-only mode and the limit apply. False when nothing changed.
bool ReplaceSelection(HWND hwnd, const std::u16string& text, bool fUser) {
  auto lock = g_edits.Lock();
  EditState* s = g_edits.Get(hwnd);
  if (s == nullptr) return false;
  size_t start = s->SelStart(), end = s->SelEnd();
  if (fUser && s->text.size() - (end - start) + text.size() > s->nLimit) return false;
  s->text.replace(start, end - start, text);
  s->nAnchor = s->nCaret = start + text.size();
  s->fModified = true;
  if (Style(hwnd) & ES_MULTILINE) ScrollToCaret(hwnd, s);
  std::u16string copy = s->text;
  lock.unlock();
  SyncWindowText(hwnd, copy);
  SyncBar(hwnd);
  return true;
}

LRESULT OnReplaceSel(HWND hwnd, LPARAM lParam) {
  if (ReplaceSelection(hwnd, UiTextParam(lParam), false)) NotifyChange(hwnd);
  return 0;
}

LRESULT OnLimitText(HWND hwnd, WPARAM wParam) {
  auto lock = g_edits.Lock();
  EditState* s = g_edits.Get(hwnd);
  if (s != nullptr) s->nLimit = wParam == 0 ? 0x7FFFFFFE : static_cast<size_t>(wParam);
  return 0;
}

LRESULT OnGetLimitText(HWND hwnd) {
  auto lock = g_edits.Lock();
  EditState* s = g_edits.Get(hwnd);
  return s ? static_cast<LRESULT>(s->nLimit) : 0;
}

// Typing: printable characters replace the selection, backspace deletes, Enter breaks the line
// of a multi-line field. A read-only field ignores them; a full field reports EN_MAXTEXT.
LRESULT OnChar(HWND hwnd, WPARAM wParam) {
  LONG style = Style(hwnd);
  WCHAR c = static_cast<WCHAR>(wParam);
  if (style & ES_READONLY) return 0;
  std::u16string insert;
  if (c == 0x08) {
    auto lock = g_edits.Lock();
    EditState* s = g_edits.Get(hwnd);
    if (s == nullptr) return 0;
    if (s->SelStart() == s->SelEnd()) {
      if (s->nCaret == 0) return 0;
      size_t back = (s->nCaret >= 2 && s->text.compare(s->nCaret - 2, 2, u"\r\n") == 0) ? 2 : 1;
      s->nAnchor = s->nCaret - back;
    }
  } else if (c == u'\r') {
    if (!(style & ES_MULTILINE)) return 0;
    insert = u"\r\n";
  } else if (c < 0x20) {
    return 0;
  } else {
    if ((style & ES_NUMBER) && (c < u'0' || c > u'9')) return 0;
    if (style & ES_UPPERCASE) c = UiUpperChar(c);
    if ((style & ES_LOWERCASE) && c >= u'A' && c <= u'Z') c = static_cast<WCHAR>(c + 32);
    insert = std::u16string(1, c);
  }
  if (!ReplaceSelection(hwnd, insert, true)) {
    UiNotifyCommand(hwnd, EN_MAXTEXT);
    return 0;
  }
  NotifyChange(hwnd);
  return 0;
}

// Page Up / Page Down in a multi-line field: the view moves by a page (as far as the bar's range
// allows) and the caret with it, keeping its row; when the view cannot move, the caret moves a
// page. The caret's line is then brought into view.
void MovePage(HWND hwnd, EditState* s, int nDirection, bool fExtend) {
  int visible = VisibleLines(hwnd);
  int top = s->nFirstLine;
  int wanted = top + nDirection * visible;
  s->nFirstLine = std::min(std::max(wanted, 0), std::max(LastPageTop(s, visible), top));
  int moved = s->nFirstLine - top;
  MoveCaretByLines(s, moved != 0 ? moved : nDirection * visible, fExtend);
  ScrollToCaret(hwnd, s);
}

// Caret keys: left, right, home, end, and in a multi-line field up, down, page up and page down
// (with Shift they extend the selection), and delete.
LRESULT OnKeyDown(HWND hwnd, WPARAM wParam) {
  bool fShift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  if (wParam == VK_DELETE) {
    if (Style(hwnd) & ES_READONLY) return 0;
    {
      auto lock = g_edits.Lock();
      EditState* s = g_edits.Get(hwnd);
      if (s == nullptr) return 0;
      if (s->SelStart() == s->SelEnd()) {
        if (s->nCaret >= s->text.size()) return 0;
        s->nAnchor = s->nCaret + 1;
      }
    }
    if (ReplaceSelection(hwnd, u"", true)) NotifyChange(hwnd);
    return 0;
  }
  bool fMulti = (Style(hwnd) & ES_MULTILINE) != 0;
  {
    auto lock = g_edits.Lock();
    EditState* s = g_edits.Get(hwnd);
    if (s == nullptr) return 0;
    size_t caret = s->nCaret;
    switch (wParam) {
      case VK_LEFT: caret = caret > 0 ? caret - 1 : 0; break;
      case VK_RIGHT: caret = std::min(caret + 1, s->text.size()); break;
      case VK_HOME: caret = 0; break;
      case VK_END: caret = s->text.size(); break;
      case VK_UP:
      case VK_DOWN:
        if (!fMulti) return 0;
        MoveCaretByLines(s, wParam == VK_UP ? -1 : 1, fShift);
        ScrollToCaret(hwnd, s);
        caret = s->nCaret;
        break;
      case VK_PRIOR:
      case VK_NEXT:
        if (!fMulti) return 0;
        MovePage(hwnd, s, wParam == VK_PRIOR ? -1 : 1, fShift);
        caret = s->nCaret;
        break;
      default: return 0;
    }
    s->nCaret = caret;
    if (!fShift) s->nAnchor = caret;
  }
  SyncBar(hwnd);
  return 0;
}

// A tap puts the caret at the character under the stylus (single-line fields) or at the end.
LRESULT OnLButtonDown(HWND hwnd, LPARAM lParam) {
  if (GetFocus() != hwnd) SetFocus(hwnd);
  auto lock = g_edits.Lock();
  EditState* s = g_edits.Get(hwnd);
  if (s == nullptr) return 0;
  int x = static_cast<short>(LOWORD(lParam));
  size_t pos = s->text.size();
  if (!(Style(hwnd) & ES_MULTILINE) && x >= 0) pos = std::min(pos, static_cast<size_t>(x / kCharWidth));
  s->nAnchor = s->nCaret = pos;
  return 0;
}

LRESULT OnLineQuery(HWND hwnd, UINT msg, WPARAM wParam) {
  auto lock = g_edits.Lock();
  EditState* s = g_edits.Get(hwnd);
  if (s == nullptr) return 0;
  switch (msg) {
    case EM_GETLINECOUNT: return LineCount(s->text);
    case EM_LINEFROMCHAR:
      return LineOf(s->text, static_cast<int>(wParam) == -1 ? s->nCaret : static_cast<size_t>(wParam));
    case EM_LINEINDEX: {
      int line = static_cast<int>(wParam) == -1 ? LineOf(s->text, s->nCaret) : static_cast<int>(wParam);
      size_t index = LineIndex(s->text, line);
      return index == std::u16string::npos ? -1 : static_cast<LRESULT>(index);
    }
    case EM_LINELENGTH: {
      size_t pos = static_cast<int>(wParam) == -1 ? s->nCaret : static_cast<size_t>(wParam);
      return static_cast<LRESULT>(LineLength(s->text, LineIndex(s->text, LineOf(s->text, pos))));
    }
    case EM_GETFIRSTVISIBLELINE: return s->nFirstLine;
    case EM_GETMODIFY: return s->fModified;
  }
  return 0;
}

LRESULT OnSetModify(HWND hwnd, WPARAM wParam) {
  auto lock = g_edits.Lock();
  EditState* s = g_edits.Get(hwnd);
  if (s != nullptr) s->fModified = wParam != 0;
  return 0;
}

LRESULT OnSetReadOnly(HWND hwnd, WPARAM wParam) {
  LONG style = Style(hwnd);
  SetWindowLongW(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
  return TRUE;
}

LRESULT OnGetDlgCode(HWND hwnd) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  if (Style(hwnd) & ES_MULTILINE) code |= DLGC_WANTALLKEYS;
  return code;
}

}  // namespace

LRESULT CALLBACK UiEditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE: return OnNcCreate(hwnd, wParam, lParam);
    case WM_SETTEXT: return OnSetText(hwnd, lParam);
    case WM_GETTEXT: return OnGetText(hwnd, wParam, lParam);
    case WM_GETTEXTLENGTH: return OnGetTextLength(hwnd);
    case EM_GETSEL: return OnGetSel(hwnd, wParam, lParam);
    case EM_SETSEL: return OnSetSel(hwnd, wParam, lParam);
    case EM_SCROLLCARET: return OnScrollCaret(hwnd);
    case EM_LINESCROLL: return OnLineScroll(hwnd, lParam);
    case WM_VSCROLL: return OnVScroll(hwnd, wParam);
    case EM_REPLACESEL: return OnReplaceSel(hwnd, lParam);
    case EM_LIMITTEXT: return OnLimitText(hwnd, wParam);
    case EM_GETLIMITTEXT: return OnGetLimitText(hwnd);
    case EM_GETLINECOUNT:
    case EM_LINEFROMCHAR:
    case EM_LINEINDEX:
    case EM_LINELENGTH:
    case EM_GETFIRSTVISIBLELINE:
    case EM_GETMODIFY: return OnLineQuery(hwnd, msg, wParam);
    case EM_SETMODIFY: return OnSetModify(hwnd, wParam);
    case EM_SETREADONLY: return OnSetReadOnly(hwnd, wParam);
    case WM_CHAR: return OnChar(hwnd, wParam);
    case WM_KEYDOWN: return OnKeyDown(hwnd, wParam);
    case WM_LBUTTONDOWN: return OnLButtonDown(hwnd, lParam);
    case WM_SETFOCUS: UiNotifyCommand(hwnd, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: UiNotifyCommand(hwnd, EN_KILLFOCUS); return 0;
    case WM_GETDLGCODE: return OnGetDlgCode(hwnd);
    case WM_CREATE:
    case WM_SIZE: SyncBar(hwnd); return 0;
    case WM_NCDESTROY: g_edits.Destroy(hwnd); break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The text with the caret as '|' and a selection in brackets; line breaks shown as "\n".
bool UiEditDescribe(HWND hwnd, std::vector<std::u16string>* pLines) {
  LONG style = Style(hwnd);
  auto lock = g_edits.Lock();
  EditState* s = g_edits.Get(hwnd);
  if (s == nullptr) return false;
  std::u16string shown;
  size_t start = s->SelStart(), end = s->SelEnd();
  for (size_t i = 0; i <= s->text.size(); ++i) {
    if (start != end && i == start) shown += u'[';
    if (i == s->nCaret && start == end) shown += u'|';
    if (start != end && i == end) shown += u']';
    if (i == s->text.size()) break;
    WCHAR c = s->text[i];
    if (c == u'\r') continue;
    if (c == u'\n') shown += u"\\n";
    else if (style & ES_PASSWORD) shown += u'*';
    else shown += c;
  }
  std::u16string line = u"edit \"" + shown + u"\"";
  if (start != end) line += u" caret " + UiNum(static_cast<long long>(s->nCaret));
  if (style & ES_READONLY) line += u", read-only";
  if (style & ES_MULTILINE) line += u", multi-line, first line " + UiNum(s->nFirstLine);
  pLines->push_back(line);
  return true;
}
