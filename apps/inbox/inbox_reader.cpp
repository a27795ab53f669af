// Inbox's reader: one window, owned by the main window, that shows a message in the HTML view,
// names the view's current anchor and offers the Go to dialog. It feeds the message to the view
// when it opens it and again, shortly after, whenever its size changes (the view lays the text
// out again and keeps its place).
#include "inbox_internal.h"

#define READER_RELAYOUT_TIMER 1     // the feed after a change of size
#define READER_RELAYOUT_MS 400      // waited after the last change of size

static HWND s_hwndReader = NULL;
static WCHAR s_szSubject[96];       // the message shown (a copy: a scan may free the record)
static WCHAR s_szDocument[MAX_PATH];  // its file name, the view's document name
static char* s_pszBody = NULL;      // its body (LocalAlloc)
static BOOL s_fHtml = FALSE;
static int s_cxFed = 0, s_cyFed = 0;  // the client size of the last feed

HWND InboxReaderWindow(void) { return s_hwndReader; }

static HWND ViewWindow(void) { return GetDlgItem(s_hwndReader, IDC_READER_VIEW); }

// ---- Feeding the view ----------------------------------------------------------------------------

static void AddText(HWND hwndView, BOOL fPlain, const char* psz) {
  SendMessageW(hwndView, IHV_ADDTEXT, fPlain ? 1 : 0, (LPARAM)psz);
}

// The message to the view: the document head, the body line by line (HTML source or plain
// text), the end of the document, the end of the text.
static void FeedView(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  s_cxFed = rc.right;
  s_cyFed = rc.bottom;
  HWND hwndView = ViewWindow();
  if (!hwndView || !s_pszBody) return;
  SendMessageW(hwndView, IHV_CLEAR, 0, (LPARAM)s_szDocument);
  char szHead[256];
  char szTitle[96];
  WideCharToMultiByte(CP_ACP, 0, s_szSubject, -1, szTitle, sizeof(szTitle), NULL, NULL);
  snprintf(szHead, sizeof(szHead), "<html><head><title>%s</title></head><body>", szTitle);
  AddText(hwndView, FALSE, szHead);
  char szLine[1024];
  for (const char* p = s_pszBody; *p;) {
    const char* pEnd = p;
    while (*pEnd && *pEnd != '\n') pEnd++;
    int cch = (int)(pEnd - p) + (*pEnd ? 1 : 0);
    if (cch > (int)sizeof(szLine) - 1) cch = (int)sizeof(szLine) - 1;
    memcpy(szLine, p, (size_t)cch);
    szLine[cch] = 0;
    AddText(hwndView, !s_fHtml, szLine);
    p += cch;
  }
  AddText(hwndView, FALSE, "</body></html>");
  SendMessageW(hwndView, IHV_ENDOFSOURCE, 0, 0);
}

// ---- The Go to dialog -------------------------------------------------------------------------

static void FillAnchors(HWND hDlg, HWND hwndView) {
  HWND hwndCombo = GetDlgItem(hDlg, IDC_GOTO_LIST);
  WCHAR szCurrent[INBOX_ANCHOR_CCH], szName[INBOX_ANCHOR_CCH];
  SendMessageW(hwndView, IHV_GETCURRENT, 0, (LPARAM)szCurrent);
  int cAnchors = (int)SendMessageW(hwndView, IHV_GETANCHORCOUNT, 0, 0), iCurrent = 0;
  for (int i = 0; i < cAnchors; i++) {
    if (!SendMessageW(hwndView, IHV_GETANCHOR, i, (LPARAM)szName)) continue;
    int iAdded = (int)SendMessageW(hwndCombo, CB_ADDSTRING, 0, (LPARAM)szName);
    if (!wcscmp(szName, szCurrent)) iCurrent = iAdded;
  }
  SendMessageW(hwndCombo, CB_SETCURSEL, iCurrent, 0);
}

// Jumps the view to the anchor chosen in the dialog.
static void GoToChosen(HWND hDlg, HWND hwndView) {
  HWND hwndCombo = GetDlgItem(hDlg, IDC_GOTO_LIST);
  int i = (int)SendMessageW(hwndCombo, CB_GETCURSEL, 0, 0);
  WCHAR szName[INBOX_ANCHOR_CCH];
  if (i < 0 || SendMessageW(hwndCombo, CB_GETLBTEXTLEN, i, 0) >= INBOX_ANCHOR_CCH) return;
  SendMessageW(hwndCombo, CB_GETLBTEXT, i, (LPARAM)szName);
  SendMessageW(hwndView, IHV_GOTOANCHOR, 0, (LPARAM)szName);
}

static INT_PTR CALLBACK GotoDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
      FillAnchors(hDlg, (HWND)lParam);
      SetFocus(GetDlgItem(hDlg, IDC_GOTO_LIST));
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) GoToChosen(hDlg, (HWND)GetWindowLongPtrW(hDlg, DWLP_USER));
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(hDlg, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

// ---- Window -----------------------------------------------------------------------------------------

// The view reported its place: the anchor part of "<document>#<anchor>" is shown.
static void OnViewLocation(HWND hwnd, const InboxViewNotify* pNotify) {
  const char* pszText = (const char*)MapPtrToProcess((LPVOID)pNotify->pszText, GetOwnerProcess());
  const char* pszAnchor = pszText ? strchr(pszText, '#') : NULL;
  WCHAR szShown[INBOX_ANCHOR_CCH + 16];
  wcscpy(szShown, INBOX_ANCHOR_PREFIX);
  if (pszAnchor && pszAnchor[1]) {
    int n = (int)wcslen(szShown);
    for (pszAnchor++; *pszAnchor && n < INBOX_ANCHOR_CCH + 15; pszAnchor++) szShown[n++] = (WCHAR)(unsigned char)*pszAnchor;
    szShown[n] = 0;
  } else {
    wcscat(szShown, INBOX_NO_ANCHOR);
  }
  SetDlgItemTextW(hwnd, IDC_READER_ANCHOR, szShown);
}

static LRESULT OnNotify(HWND hwnd, const NMHDR* pHeader) {
  if (pHeader && pHeader->idFrom == IDC_READER_VIEW && pHeader->code == IHVN_LOCATION)
    OnViewLocation(hwnd, (const InboxViewNotify*)pHeader);
  return 0;
}

static void PlaceChildren(HWND hwnd, int cx, int cy) {
  MoveWindow(GetDlgItem(hwnd, IDC_READER_ANCHOR), 4, 4, cx - 100, 16, TRUE);
  MoveWindow(GetDlgItem(hwnd, IDC_READER_GOTO), cx - 88, 2, 84, 18, TRUE);
  MoveWindow(GetDlgItem(hwnd, IDC_READER_VIEW), 4, 24, cx - 8, cy - 28 > 0 ? cy - 28 : 0, TRUE);
}

static void OnSize(HWND hwnd, int cx, int cy) {
  PlaceChildren(hwnd, cx, cy);
  if (s_pszBody && (cx != s_cxFed || cy != s_cyFed)) SetTimer(hwnd, READER_RELAYOUT_TIMER, READER_RELAYOUT_MS, NULL);
}

static LRESULT OnCreate(HWND hwnd) {
  HWND hwndAnchor = CreateWindowExW(0, TEXT("Static"), INBOX_ANCHOR_PREFIX INBOX_NO_ANCHOR, WS_CHILD | WS_VISIBLE | SS_LEFT,
                                    0, 0, 10, 10, hwnd, (HMENU)(INT_PTR)IDC_READER_ANCHOR, g_hInboxInstance, NULL);
  HWND hwndGoto = CreateWindowExW(0, TEXT("Button"), TEXT("Go to..."), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP,
                                  0, 0, 10, 10, hwnd, (HMENU)(INT_PTR)IDC_READER_GOTO, g_hInboxInstance, NULL);
  HWND hwndView = CreateWindowExW(0, INBOX_VIEW_CLASS, TEXT(""), WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
                                  0, 0, 10, 10, hwnd, (HMENU)(INT_PTR)IDC_READER_VIEW, g_hInboxInstance, NULL);
  if (!hwndAnchor || !hwndGoto || !hwndView) return -1;
  RECT rc;
  GetClientRect(hwnd, &rc);
  PlaceChildren(hwnd, rc.right, rc.bottom);
  return 0;
}

static void OnDestroy(void) {
  s_hwndReader = NULL;
  if (s_pszBody) LocalFree(s_pszBody);
  s_pszBody = NULL;
}

static LRESULT CALLBACK InboxReaderWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE:
      return OnCreate(hwnd);
    case WM_SIZE:
      OnSize(hwnd, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_TIMER:
      if (wParam == READER_RELAYOUT_TIMER) {
        KillTimer(hwnd, READER_RELAYOUT_TIMER);
        FeedView(hwnd);
      }
      return 0;
    case WM_NOTIFY:
      return OnNotify(hwnd, (const NMHDR*)lParam);
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_READER_GOTO && HIWORD(wParam) == BN_CLICKED)
        DialogBoxParamW(g_hInboxInstance, MAKEINTRESOURCEW(IDD_INBOX_GOTO), hwnd, GotoDlgProc, (LPARAM)ViewWindow());
      return 0;
    case WM_SETFOCUS:
      SetFocus(GetDlgItem(hwnd, IDC_READER_VIEW));
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
  }
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

BOOL InboxRegisterReaderClass(HINSTANCE hInstance) {
  WNDCLASSW wc;
  memset(&wc, 0, sizeof(wc));
  wc.lpfnWndProc = InboxReaderWndProc;
  wc.hInstance = hInstance;
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  wc.lpszClassName = INBOX_READER_CLASS;
  return RegisterClassW(&wc) != 0;
}

// Takes a copy of what the reader shows of the message.
static BOOL TakeMessage(const InboxMessage* pMessage) {
  size_t cb = strlen(pMessage->pszBody) + 1;
  char* pszBody = (char*)LocalAlloc(LMEM_FIXED, cb);
  if (!pszBody) return FALSE;
  memcpy(pszBody, pMessage->pszBody, cb);
  if (s_pszBody) LocalFree(s_pszBody);
  s_pszBody = pszBody;
  s_fHtml = pMessage->fHtml;
  wcscpy(s_szSubject, pMessage->szSubject);
  LPCWSTR pszName = wcsrchr(pMessage->szFile, '\\');
  wcscpy(s_szDocument, pszName ? pszName + 1 : pMessage->szFile);
  return TRUE;
}

HWND InboxReaderShow(HWND hwndMain, const InboxMessage* pMessage) {
  if (!pMessage || !pMessage->pszBody) return NULL;
  if (!s_hwndReader) {
    s_hwndReader = CreateWindowExW(0, INBOX_READER_CLASS, TEXT(""), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 16, 12,
                                   460, 196, hwndMain, NULL, g_hInboxInstance, NULL);
    if (!s_hwndReader) return NULL;
  }
  if (!TakeMessage(pMessage)) return s_hwndReader;
  KillTimer(s_hwndReader, READER_RELAYOUT_TIMER);
  SetWindowTextW(s_hwndReader, s_szSubject);
  FeedView(s_hwndReader);
  ShowWindow(s_hwndReader, SW_SHOW);
  SetForegroundWindow(s_hwndReader);
  SetFocus(ViewWindow());
  return s_hwndReader;
}
