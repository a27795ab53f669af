// The capture of an HTML view's notifications by the hook on the target's thread, and the
// 8-bit text helpers it uses (widening, the anchor search).
#include <string.h>

#include "hook.h"
#include "hook_internal.h"
#include "script.h"

BOOL g_fNotifyWait = FALSE;
LPWSTR g_pszNotifyText = NULL;
UINT g_nNotifyCode = 0;
HANDLE g_hNotifyEvent = NULL;

// Guards g_hNotifyEvent: every write of the handle, and the event calls made with it, are made
// under it (never under g_hookLock). Target threads of different programs make, replace and signal
// the event at once. The writes are release stores, so that the check of every hooked message
// (CreateNotifyEvent) can read the handle with an acquire load and take the lock only while there
// is none.
static std::mutex s_eventLock;

static void PublishNotifyEvent(HANDLE hEvent) { __atomic_store_n(&g_hNotifyEvent, hEvent, __ATOMIC_RELEASE); }

// The anchor search: an anchor tag with a NAME attribute right after its tag name.
static const LPCWSTR s_apszAnchorTokens[] = {TEXT("A "), TEXT("NAME"), TEXT("="), TEXT("\""),
                                             TEXT("")};

// ---- Text helpers --------------------------------------------------------------------------------

// Bytes 0x80 and above become characters with all bits of the upper byte set.
static WCHAR WidenByte(char ch) { return (WCHAR)(SHORT)(signed char)ch; }

void WidenString(LPWSTR pszDest, LPCSTR pszSource) {
  if (!pszDest || !pszSource) return;
  do *pszDest++ = WidenByte(*pszSource);
  while (*pszSource++);
}

void WidenStringN(LPWSTR pszDest, LPCSTR pszSource, int n) {
  if (!pszDest || !pszSource) return;
  for (int i = 0; i < n; i++) {
    pszDest[i] = WidenByte(pszSource[i]);
    if (!pszSource[i]) break;
  }
}

void WidenStringCut(LPWSTR pszDest, int cchDest, LPCSTR pszSource) {
  if (!pszDest || !pszSource || cchDest <= 0) return;
  int i = 0;
  for (; i < cchDest - 1 && pszSource[i]; i++) pszDest[i] = WidenByte(pszSource[i]);
  pszDest[i] = 0;
}

LPCWSTR MatchTokenSequence(LPCWSTR pszText, const LPCWSTR* apszTokens) {
  if (!pszText || !apszTokens || !apszTokens[0] || !apszTokens[0][0]) return NULL;
  LPCWSTR p = wcsstr(pszText, apszTokens[0]);
  if (!p) return NULL;
  for (int i = 0; apszTokens[i] && apszTokens[i][0]; i++) {
    size_t cch = wcslen(apszTokens[i]);
    if (wcsncmp(p, apszTokens[i], cch) != 0) return NULL;
    p += cch;
    if (!apszTokens[i + 1] || !apszTokens[i + 1][0]) return p;
    while (*p && iswspace(*p)) p++;
  }
  return NULL;
}

BOOL FindAnchorName(LPCSTR pszHtml, const LPCWSTR* apszTokens, LPWSTR pszOut, int cchOut) {
  if (!pszOut || cchOut <= 0) return FALSE;
  pszOut[0] = 0;
  if (!pszHtml) return FALSE;
  WCHAR szWork[ANCHOR_WORK_CCH];
  for (LPCSTR q = strchr(pszHtml, '<'); q; ) {
    LPCSTR r = strchr(q + 1, '>');
    if (!r) break;
    int cchTag = (int)(r - (q + 1));
    if (cchTag > ANCHOR_WORK_CCH - 1) cchTag = ANCHOR_WORK_CCH - 1;  // long tags are cut
    WidenStringN(szWork, q + 1, cchTag);
    szWork[cchTag] = 0;
    _wcsupr(szWork);
    LPCWSTR p = MatchTokenSequence(szWork, apszTokens);
    if (p) {
      int nOffset = (int)(p - szWork);
      int n = 0;
      while (p[n] && p[n] != '"') n++;
      if (n > cchOut - 1) n = cchOut - 1;  // long values are cut
      WidenStringN(pszOut, q + 1 + nOffset, n);
      pszOut[n] = 0;
      break;
    }
    q = strchr(r + 1, '<');
  }
  return pszOut[0] != 0;
}

// ---- Notification capture ------------------------------------------------------------------------

void DisarmNotifyCapture(void) {
  std::lock_guard<std::mutex> guard(g_hookLock);
  g_fNotifyWait = FALSE;
  g_pszNotifyText = NULL;
}

// The event, reset; its handle as read under the lock. A handle that no longer names an event (the
// device was booted again in the same host process, and every emulator object of the old one is
// gone) is replaced.
static HANDLE ResetNotifyEvent(void) {
  std::lock_guard<std::mutex> guard(s_eventLock);
  if (!g_hNotifyEvent || !EventModify(g_hNotifyEvent, EVENT_RESET))
    PublishNotifyEvent(CreateEventW(NULL, TRUE, FALSE, NULL));
  return g_hNotifyEvent;
}

void ForgetNotifyEvent(void) {
  std::lock_guard<std::mutex> guard(s_eventLock);
  PublishNotifyEvent(NULL);
}

// WM_WAIT_NOTIFY_MESSAGE: empties the caller's buffer and arms the capture into it.
LRESULT OnWaitNotify(WPARAM wParam, LPARAM lParam) {
  HANDLE hEvent = ResetNotifyEvent();
  std::lock_guard<std::mutex> guard(g_hookLock);
  LPWSTR pszBuffer = (LPWSTR)lParam;
  if (pszBuffer) pszBuffer[0] = 0;
  g_nNotifyCode = (UINT)wParam;
  g_pszNotifyText = pszBuffer;
  g_fNotifyWait = pszBuffer != NULL;
  return (LRESULT)hEvent;
}

// WM_NOTIFY with code NM_HTML_TEXT while the notification string is wanted: the record's text
// replaces the buffer.
void OnNotifyText(LPARAM lParam) {
  {
    // Only an armed capture that wants the string reads the record: other notifications pass
    // untouched, whatever their lParam.
    std::lock_guard<std::mutex> guard(g_hookLock);
    if (!g_fNotifyWait || g_nNotifyCode != NM_HTML_TEXT || !g_pszNotifyText) return;
  }
  const NotifyTextRecord* pRecord = (const NotifyTextRecord*)lParam;
  if (!pRecord || pRecord->hdr.code != NM_HTML_TEXT) return;
  LPCSTR pszText = (LPCSTR)MapPtrToProcess((LPVOID)pRecord->pszText, GetOwnerProcess());
  std::lock_guard<std::mutex> guard(g_hookLock);
  if (!g_fNotifyWait || g_nNotifyCode != NM_HTML_TEXT || !g_pszNotifyText || !pszText) return;
  WidenStringCut(g_pszNotifyText, NOTIFY_TEXT_CCH, pszText);
}

// WM_HTML_ADDTEXT of HTML source while armed: an anchor name found in it becomes the buffer, or
// replaces what follows its first '#', or is appended after a '#'.
void OnHtmlText(WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard<std::mutex> guard(g_hookLock);
    if (!g_fNotifyWait) return;
  }
  if (wParam != 0 || !lParam) return;
  LPCSTR pszHtml = (LPCSTR)MapPtrToProcess((LPVOID)lParam, GetOwnerProcess());
  WCHAR szValue[ANCHOR_VALUE_CCH];
  if (!FindAnchorName(pszHtml, s_apszAnchorTokens, szValue, ANCHOR_VALUE_CCH)) return;
  std::lock_guard<std::mutex> guard(g_hookLock);
  LPWSTR psz = g_pszNotifyText;
  if (!g_fNotifyWait || !psz) return;
  if (!psz[0]) {
    CopyTextCut(psz, NOTIFY_TEXT_CCH, szValue);
    return;
  }
  LPWSTR pHash = wcschr(psz, '#');
  int nAt;
  if (pHash) {
    nAt = (int)(pHash - psz) + 1;
  } else {
    nAt = (int)wcslen(psz);
    if (nAt >= NOTIFY_TEXT_CCH - 1) return;
    psz[nAt++] = '#';
    psz[nAt] = 0;
  }
  CopyTextCut(psz + nAt, NOTIFY_TEXT_CCH - nAt, szValue);
}

// WM_HTML_ENDTEXT while armed: the capture ends and the event is signalled.
void OnHtmlEnd(void) {
  BOOL fWasArmed;
  {
    std::lock_guard<std::mutex> guard(g_hookLock);
    fWasArmed = g_fNotifyWait;
    g_fNotifyWait = FALSE;
    g_pszNotifyText = fWasArmed ? NULL : g_pszNotifyText;
  }
  if (!fWasArmed) return;
  std::lock_guard<std::mutex> guard(s_eventLock);
  EventModify(g_hNotifyEvent, EVENT_SET);
}

// The first call makes the event; every hooked message comes here, so a handle already there is
// seen without the lock. Without one, the handle is read again under the lock: another program's
// thread may be making it at this moment, and two threads never make two events.
void CreateNotifyEvent(void) {
  if (__atomic_load_n(&g_hNotifyEvent, __ATOMIC_ACQUIRE)) return;
  std::lock_guard<std::mutex> guard(s_eventLock);
  if (!g_hNotifyEvent) PublishNotifyEvent(CreateEventW(NULL, TRUE, FALSE, NULL));
}
