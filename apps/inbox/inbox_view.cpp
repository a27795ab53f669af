// Inbox's HTML view: receives a text in pieces (IHV_CLEAR, IHV_ADDTEXT, IHV_ENDOFSOURCE), lays it
// out into lines, knows its anchors and links, scrolls by lines and jumps to anchors. Whenever its
// place is settled it reports the location "<document>#<anchor>" to its parent (IHVN_LOCATION).
#include "inbox_internal.h"

#define VIEW_MAX_TEXT 32768   // bytes of text kept per document
#define VIEW_MAX_LINES 256    // lines laid out
#define VIEW_LINE_CCH 120     // characters per line (longer lines are cut)
#define VIEW_MAX_ANCHORS 32   // anchors kept per document
#define VIEW_DOC_CCH 64       // document name

typedef struct InboxViewAnchor {
  WCHAR szName[INBOX_ANCHOR_CCH];  // the NAME of <a name="...">
  int nLine;                       // the line its text begins on
} InboxViewAnchor;

typedef struct InboxViewState {
  char szSource[VIEW_MAX_TEXT];     // the HTML received since IHV_CLEAR
  int cchSource;
  BOOL fLaidOut;                    // the text is laid out and the place reported
  BOOL fKeepPlace;                  // the text is the shown document again: keep anchor and top
  WCHAR szDocument[VIEW_DOC_CCH];   // the document's name
  WCHAR aszLines[VIEW_MAX_LINES][VIEW_LINE_CCH];      // the laid-out lines
  WCHAR aszLinks[VIEW_MAX_LINES][INBOX_ANCHOR_CCH];   // per line: the anchor its link leads to
  int cLines;
  InboxViewAnchor aAnchors[VIEW_MAX_ANCHORS];
  int cAnchors;
  WCHAR szAnchor[INBOX_ANCHOR_CCH]; // the current anchor ("" when none)
  int nTop;                         // the first line shown: the scroll position
  char szLocation[VIEW_DOC_CCH + INBOX_ANCHOR_CCH + 2];  // the last location reported
} InboxViewState;

// Compares n characters of two 8-bit texts without regard to ASCII case; 0 when equal.
static int InboxStrNICmp(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; i++) {
    int ca = (unsigned char)a[i], cb = (unsigned char)b[i];
    if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
    if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
  return 0;
}

static InboxViewState* State(HWND hwnd) { return (InboxViewState*)GetWindowLongPtrW(hwnd, GWLP_USERDATA); }

static void CopyCut(LPWSTR pszOut, int cchOut, LPCWSTR psz) {
  int i = 0;
  for (; psz && psz[i] && i < cchOut - 1; i++) pszOut[i] = psz[i];
  pszOut[i] = 0;
}

// ---- Layout ---------------------------------------------------------------------------------------

// Work state of one layout pass.
typedef struct InboxLayoutPass {
  InboxViewState* s;
  WCHAR szLine[VIEW_LINE_CCH];      // the line being filled
  int cchLine;
  WCHAR szLink[INBOX_ANCHOR_CCH];   // the link of the line being filled
  BOOL fSkip;                       // inside <head> or <title>: text is not shown
} InboxLayoutPass;

static void FlushLine(InboxLayoutPass* p) {
  while (p->cchLine > 0 && p->szLine[p->cchLine - 1] == ' ') p->cchLine--;
  if (p->cchLine == 0 || p->s->cLines >= VIEW_MAX_LINES) {
    p->cchLine = 0;
    return;
  }
  p->szLine[p->cchLine] = 0;
  wcscpy(p->s->aszLines[p->s->cLines], p->szLine);
  wcscpy(p->s->aszLinks[p->s->cLines], p->szLink);
  p->s->cLines++;
  p->cchLine = 0;
  p->szLink[0] = 0;
}

static void PutChar(InboxLayoutPass* p, WCHAR c) {
  if (p->fSkip) return;
  if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
    if (p->cchLine == 0 || p->szLine[p->cchLine - 1] == ' ') return;
    c = ' ';
  }
  if (p->cchLine < VIEW_LINE_CCH - 1) p->szLine[p->cchLine++] = c;
}

// The value of attribute pszName in the tag text (8-bit, cch characters), widened into pszOut;
// FALSE when the tag has no such attribute.
static BOOL TagAttribute(const char* pszTag, int cch, const char* pszName, LPWSTR pszOut, int cchOut) {
  int cchName = (int)strlen(pszName);
  for (int i = 0; i + cchName < cch; i++) {
    if ((i > 0 && pszTag[i - 1] != ' ') || InboxStrNICmp(pszTag + i, pszName, (size_t)cchName) != 0) continue;
    int k = i + cchName;
    while (k < cch && pszTag[k] == ' ') k++;
    if (k >= cch || pszTag[k] != '=') continue;
    k++;
    while (k < cch && pszTag[k] == ' ') k++;
    char cQuote = (k < cch && (pszTag[k] == '"' || pszTag[k] == '\'')) ? pszTag[k++] : 0;
    int n = 0;
    for (; k < cch && n < cchOut - 1; k++) {
      if (cQuote ? pszTag[k] == cQuote : pszTag[k] == ' ') break;
      pszOut[n++] = (WCHAR)(unsigned char)pszTag[k];
    }
    pszOut[n] = 0;
    return TRUE;
  }
  return FALSE;
}

static BOOL TagIs(const char* pszName, int cchName, const char* pszWhat) {
  return (int)strlen(pszWhat) == cchName && InboxStrNICmp(pszName, pszWhat, (size_t)cchName) == 0;
}

// Tags that end the line before them.
static BOOL IsBreakTag(const char* pszName, int cchName) {
  static const char* const s_apszBreaks[] = {"p", "/p", "br", "br/", "li", "ul", "/ul", "ol", "/ol", "div",
                                             "/div", "h1", "/h1", "h2", "/h2", "h3", "/h3", "h4", "/h4", "hr",
                                             "tr", "/tr", "body", "/body"};
  for (const char* psz : s_apszBreaks)
    if (TagIs(pszName, cchName, psz)) return TRUE;
  return FALSE;
}

static void TakeTag(InboxLayoutPass* p, const char* pszTag, int cch) {
  int cchName = 0;
  while (cchName < cch && pszTag[cchName] != ' ') cchName++;
  if (TagIs(pszTag, cchName, "head") || TagIs(pszTag, cchName, "title")) p->fSkip = TRUE;
  if (TagIs(pszTag, cchName, "/head") || TagIs(pszTag, cchName, "/title")) p->fSkip = FALSE;
  if (IsBreakTag(pszTag, cchName)) FlushLine(p);
  if (!TagIs(pszTag, cchName, "a")) return;
  InboxViewState* s = p->s;
  WCHAR szValue[INBOX_ANCHOR_CCH + 1];
  if (TagAttribute(pszTag, cch, "name", szValue, INBOX_ANCHOR_CCH) && szValue[0] &&
      s->cAnchors < VIEW_MAX_ANCHORS) {
    wcscpy(s->aAnchors[s->cAnchors].szName, szValue);
    s->aAnchors[s->cAnchors].nLine = s->cLines;  // the line that the following text fills
    s->cAnchors++;
  }
  if (TagAttribute(pszTag, cch, "href", szValue, INBOX_ANCHOR_CCH + 1) && szValue[0] == '#')
    CopyCut(p->szLink, INBOX_ANCHOR_CCH, szValue + 1);
}

// An entity "&name;" at psz: its character, and *pcch its length; 0 when it is none.
static WCHAR TakeEntity(const char* psz, int* pcch) {
  static const struct {
    const char* pszName;
    WCHAR c;
  } s_aEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&nbsp;", ' '}};
  for (const auto& e : s_aEntities) {
    int cch = (int)strlen(e.pszName);
    if (InboxStrNICmp(psz, e.pszName, (size_t)cch) == 0) {
      *pcch = cch;
      return e.c;
    }
  }
  return 0;
}

static void LayOut(InboxViewState* s) {
  InboxLayoutPass pass;
  memset(&pass, 0, sizeof(pass));
  pass.s = s;
  s->cLines = 0;
  s->cAnchors = 0;
  const char* psz = s->szSource;
  for (int i = 0; i < s->cchSource;) {
    if (psz[i] == '<') {
      const char* pEnd = (const char*)memchr(psz + i, '>', (size_t)(s->cchSource - i));
      if (!pEnd) break;
      TakeTag(&pass, psz + i + 1, (int)(pEnd - psz - i - 1));
      i = (int)(pEnd - psz) + 1;
      continue;
    }
    int cch = 1;
    WCHAR c = psz[i] == '&' ? TakeEntity(psz + i, &cch) : 0;
    PutChar(&pass, c ? c : (WCHAR)(unsigned char)psz[i]);
    i += c ? cch : 1;
  }
  FlushLine(&pass);
  for (int k = 0; k < s->cAnchors; k++)  // an anchor after the last text marks the last line
    if (s->aAnchors[k].nLine >= s->cLines) s->aAnchors[k].nLine = s->cLines > 0 ? s->cLines - 1 : 0;
}

// ---- Place ------------------------------------------------------------------------------------------

static int PageLines(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int n = (rc.bottom - rc.top) / INBOX_VIEW_LINE_HEIGHT;
  return n > 0 ? n : 1;
}

static int ClampTop(HWND hwnd, InboxViewState* s, int nTop) {
  int nMax = s->cLines - PageLines(hwnd);
  if (nTop > nMax) nTop = nMax;
  return nTop < 0 ? 0 : nTop;
}

static void UpdateScrollBar(HWND hwnd, InboxViewState* s) {
  SCROLLINFO si;
  memset(&si, 0, sizeof(si));
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = s->cLines > 0 ? s->cLines - 1 : 0;
  si.nPage = (UINT)PageLines(hwnd);
  si.nPos = s->nTop;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

static void ScrollTo(HWND hwnd, InboxViewState* s, int nTop) {
  s->nTop = ClampTop(hwnd, s, nTop);
  UpdateScrollBar(hwnd, s);
}

static int FindAnchor(const InboxViewState* s, LPCWSTR pszName) {
  for (int i = 0; i < s->cAnchors; i++)
    if (!wcscmp(s->aAnchors[i].szName, pszName)) return i;
  return -1;
}

static void AppendNarrow(char* psz, int cchMax, LPCWSTR pszWide) {
  int n = (int)strlen(psz);
  for (; pszWide && *pszWide && n < cchMax - 1; pszWide++) psz[n++] = (char)*pszWide;
  psz[n] = 0;
}

// Tells the parent where the view stands: "<document>#<anchor>".
static void ReportLocation(HWND hwnd, InboxViewState* s) {
  s->szLocation[0] = 0;
  AppendNarrow(s->szLocation, sizeof(s->szLocation), s->szDocument);
  AppendNarrow(s->szLocation, sizeof(s->szLocation), TEXT("#"));
  AppendNarrow(s->szLocation, sizeof(s->szLocation), s->szAnchor);
  WCHAR szText[sizeof(s->szLocation)];
  MultiByteToWideChar(CP_ACP, 0, s->szLocation, -1, szText, (int)sizeof(s->szLocation));
  SetWindowTextW(hwnd, szText);
  InboxViewNotify record;
  memset(&record, 0, sizeof(record));
  record.hdr.hwndFrom = hwnd;
  record.hdr.idFrom = (UINT_PTR)GetDlgCtrlID(hwnd);
  record.hdr.code = IHVN_LOCATION;
  record.pszText = s->szLocation;
  SendMessageW(GetParent(hwnd), WM_NOTIFY, (WPARAM)record.hdr.idFrom, (LPARAM)&record);
}

// Jumps to the anchor (NULL or "": the top of the text); FALSE when the text has no such anchor.
static BOOL GoToAnchor(HWND hwnd, InboxViewState* s, LPCWSTR pszName) {
  if (!pszName || !pszName[0]) {
    s->szAnchor[0] = 0;
    ScrollTo(hwnd, s, 0);
  } else {
    int i = FindAnchor(s, pszName);
    if (i < 0) return FALSE;
    wcscpy(s->szAnchor, s->aAnchors[i].szName);
    ScrollTo(hwnd, s, s->aAnchors[i].nLine);
  }
  ReportLocation(hwnd, s);
  return TRUE;
}

// The text is complete: lay it out, settle the place (kept for the same document) and report it.
static void Finish(HWND hwnd, InboxViewState* s) {
  LayOut(s);
  if (!s->fKeepPlace) {
    s->szAnchor[0] = 0;
    s->nTop = 0;
  } else if (s->szAnchor[0] && FindAnchor(s, s->szAnchor) < 0) {
    s->szAnchor[0] = 0;
  }
  s->fLaidOut = TRUE;
  s->fKeepPlace = TRUE;
  ScrollTo(hwnd, s, s->nTop);
  ReportLocation(hwnd, s);
}

// ---- Messages ---------------------------------------------------------------------------------------

static LRESULT OnClear(InboxViewState* s, LPCWSTR pszDocument) {
  WCHAR szDocument[VIEW_DOC_CCH];
  CopyCut(szDocument, VIEW_DOC_CCH, pszDocument ? pszDocument : TEXT(""));
  s->fKeepPlace = s->fLaidOut && !_wcsicmp(szDocument, s->szDocument);
  wcscpy(s->szDocument, szDocument);
  s->cchSource = 0;
  s->szSource[0] = 0;
  s->fLaidOut = FALSE;
  return TRUE;
}

static void AppendSource(InboxViewState* s, const char* psz, int cch) {
  if (cch > VIEW_MAX_TEXT - 1 - s->cchSource) cch = VIEW_MAX_TEXT - 1 - s->cchSource;
  if (cch <= 0) return;
  memcpy(s->szSource + s->cchSource, psz, (size_t)cch);
  s->cchSource += cch;
  s->szSource[s->cchSource] = 0;
}

// A piece of text: HTML source as it is, plain text with its special characters written out.
// The end of the HTML document ("</html>") completes the text at once.
static LRESULT OnAddText(HWND hwnd, InboxViewState* s, BOOL fPlain, const char* psz) {
  if (!psz || s->fLaidOut) return FALSE;
  if (!fPlain) {
    AppendSource(s, psz, (int)strlen(psz));
    for (const char* p = psz; *p; p++)
      if (*p == '<' && InboxStrNICmp(p, "</html>", 7) == 0) {
        Finish(hwnd, s);
        break;
      }
    return TRUE;
  }
  for (const char* p = psz; *p; p++) {
    const char* pszOut = *p == '<' ? "&lt;" : *p == '>' ? "&gt;" : *p == '&' ? "&amp;" : *p == '\n' ? "<br>" : NULL;
    if (pszOut)
      AppendSource(s, pszOut, (int)strlen(pszOut));
    else
      AppendSource(s, p, 1);
  }
  return TRUE;
}

static void OnScroll(HWND hwnd, InboxViewState* s, int nCode, int nPos) {
  int nTop = s->nTop, nPage = PageLines(hwnd);
  switch (nCode) {
    case SB_LINEUP: nTop--; break;
    case SB_LINEDOWN: nTop++; break;
    case SB_PAGEUP: nTop -= nPage; break;
    case SB_PAGEDOWN: nTop += nPage; break;
    case SB_TOP: nTop = 0; break;
    case SB_BOTTOM: nTop = s->cLines; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: nTop = nPos; break;
    default: return;
  }
  ScrollTo(hwnd, s, nTop);
}

static void OnKeyDown(HWND hwnd, InboxViewState* s, int nKey) {
  switch (nKey) {
    case VK_UP: OnScroll(hwnd, s, SB_LINEUP, 0); break;
    case VK_DOWN: OnScroll(hwnd, s, SB_LINEDOWN, 0); break;
    case VK_PRIOR: OnScroll(hwnd, s, SB_PAGEUP, 0); break;
    case VK_NEXT: OnScroll(hwnd, s, SB_PAGEDOWN, 0); break;
    case VK_HOME: OnScroll(hwnd, s, SB_TOP, 0); break;
    case VK_END: OnScroll(hwnd, s, SB_BOTTOM, 0); break;
  }
}

// A tap on a line that holds a link jumps to the link's anchor.
static void OnTap(HWND hwnd, InboxViewState* s, int y) {
  SetFocus(hwnd);
  int nLine = s->nTop + y / INBOX_VIEW_LINE_HEIGHT;
  if (y >= 0 && nLine < s->cLines && s->aszLinks[nLine][0]) GoToAnchor(hwnd, s, s->aszLinks[nLine]);
}

static LRESULT OnQuery(InboxViewState* s, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case IHV_GETANCHORCOUNT:
      return s->cAnchors;
    case IHV_GETANCHOR:
      if ((int)wParam < 0 || (int)wParam >= s->cAnchors || !lParam) return FALSE;
      wcscpy((LPWSTR)lParam, s->aAnchors[wParam].szName);
      return TRUE;
    case IHV_GETCURRENT:
      if (!lParam) return FALSE;
      wcscpy((LPWSTR)lParam, s->szAnchor);
      return TRUE;
    case IHV_FINDLINK:
      for (int i = 0; lParam && i < s->cLines; i++)
        if (!wcscmp(s->aszLinks[i], (LPCWSTR)lParam)) return i;
      return -1;
  }
  return 0;
}

// Paints the lines from the first one shown: text in the window colours, a line that is a link
// in blue.
static void OnPaint(HWND hwnd, const InboxViewState* s) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (!hdc) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW));
  SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(hdc, TRANSPARENT);
  for (int i = s->nTop, y = 0; i < s->cLines && y < rc.bottom; i++, y += INBOX_VIEW_LINE_HEIGHT) {
    RECT rcLine = {rc.left + 4, y, rc.right - 2, y + INBOX_VIEW_LINE_HEIGHT};
    SetTextColor(hdc, s->aszLinks[i][0] ? RGB(0, 0, 192) : GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(hdc, s->aszLines[i], -1, &rcLine, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  EndPaint(hwnd, &ps);
}

// The messages after which the view looks different.
static BOOL ChangesLook(UINT uMsg) {
  switch (uMsg) {
    case IHV_CLEAR: case IHV_ADDTEXT: case IHV_ENDOFSOURCE: case IHV_GOTOANCHOR:
    case WM_VSCROLL: case WM_KEYDOWN: case WM_LBUTTONDOWN: case WM_SIZE:
      return TRUE;
  }
  return FALSE;
}

static LRESULT CALLBACK InboxViewWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  InboxViewState* s = State(hwnd);
  switch (uMsg) {
    case WM_CREATE:
      s = (InboxViewState*)LocalAlloc(LPTR, sizeof(InboxViewState));
      if (!s) return -1;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, (LONG_PTR)s);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      if (s) LocalFree(s);
      break;
  }
  if (!s) return DefWindowProcW(hwnd, uMsg, wParam, lParam);
  if (ChangesLook(uMsg)) InvalidateRect(hwnd, NULL, FALSE);  // painted once the change is made
  switch (uMsg) {
    case WM_PAINT:
      OnPaint(hwnd, s);
      return 0;
    case IHV_CLEAR:
      return OnClear(s, (LPCWSTR)lParam);
    case IHV_ADDTEXT:
      return OnAddText(hwnd, s, wParam != 0, (const char*)MapPtrToProcess((LPVOID)lParam, GetOwnerProcess()));
    case IHV_ENDOFSOURCE:
      if (!s->fLaidOut) Finish(hwnd, s);
      return TRUE;
    case IHV_GOTOANCHOR:
      return GoToAnchor(hwnd, s, (LPCWSTR)MapPtrToProcess((LPVOID)lParam, GetOwnerProcess()));
    case IHV_GETANCHORCOUNT:
    case IHV_GETANCHOR:
    case IHV_GETCURRENT:
    case IHV_FINDLINK:
      return OnQuery(s, uMsg, wParam, lParam);
    case WM_VSCROLL:
      OnScroll(hwnd, s, LOWORD(wParam), (short)HIWORD(wParam));
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(hwnd, s, (int)wParam);
      return 0;
    case WM_LBUTTONDOWN:
      OnTap(hwnd, s, (short)HIWORD(lParam));
      return 0;
    case WM_SIZE:
      ScrollTo(hwnd, s, s->nTop);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
  }
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

BOOL InboxRegisterViewClass(HINSTANCE hInstance) {
  WNDCLASSW wc;
  memset(&wc, 0, sizeof(wc));
  wc.lpfnWndProc = InboxViewWndProc;
  wc.hInstance = hInstance;
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  wc.lpszClassName = INBOX_VIEW_CLASS;
  return RegisterClassW(&wc) != 0;
}
