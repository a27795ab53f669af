// Control messages and plain sends: window texts, notifications and commands, combo box and
// toolbar statements, the capture of an HTML view's text, button clicks, and every other code
// sent as it is.
#include "interp.h"

// An asynchronous send followed by the pause that lets the target react.
static LRESULT SendAndPause(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lResult = SendNotifyMessageW(hwnd, uMsg, wParam, lParam);
  Sleep(100);
  return lResult;
}

void ExecSetText(ScriptContext* c) {
  LONG_PTR w, t;
  if (!ArgEval(c, c->pStatement->pArg1, &w)) return;
  if (!w) return;
  if (!ArgEval(c, c->pStatement->pArg3, &t)) return;
  SetWindowTextW((HWND)w, (LPCWSTR)t);
}

void ExecGetText(ScriptContext* c) {
  LONG_PTR w, s;
  if (!ArgEval(c, c->pStatement->pArg1, &w)) return;
  if (w) {
    SendMessageW((HWND)w, WM_GETTEXT, STATEMENT_TEXT_CCH, (LPARAM)c->pszText);
    c->pszText[STATEMENT_TEXT_CCH - 1] = 0;
    SetTextResult(c);
    return;
  }
  if (!ArgEval(c, c->pStatement->pArg2, &s)) return;
  if (!s) {
    c->nStatus = 0;
    return;
  }
  CopyTextCut(c->pszText, STATEMENT_TEXT_CCH, (LPCWSTR)s);
  SetTextResult(c);
}

void ExecNotify(ScriptContext* c) {
  Statement* s = c->pStatement;
  LONG_PTR w, code;
  if (!ArgEval(c, s->pArg1, &w)) return;
  if (!w) return;
  Node* pControl = ArgNodeOrSelf(c, s->pArg2);
  if (!pControl) return;
  if (!ArgEval(c, s->pArg3, &code)) return;
  if (!WaitRefreshed(c, pControl, IsNodeBound)) return;
  NMHDR hdr;
  hdr.hwndFrom = pControl->hwnd;
  hdr.idFrom = pControl->nCtrlId;
  hdr.code = (UINT)code;
  // The record lives in this frame; the pause after the asynchronous send lets the target
  // handle it before the frame goes.
  s->lResult = SendAndPause((HWND)w, WM_NOTIFY, (WPARAM)pControl->nCtrlId, (LPARAM)&hdr);
}

void ExecCommand(ScriptContext* c) {
  Statement* s = c->pStatement;
  LONG_PTR w, v;
  if (!ArgEval(c, s->pArg1, &w)) return;
  if (!w || !s->pArg2) return;
  HWND hwnd = (HWND)w;
  int nId;
  LPARAM lParam;
  if (!ArgEval(c, s->pArg2, &v)) return;
  if (IsWindowOperand(s->pArg2)) {
    nId = GetDlgCtrlID((HWND)v);
    lParam = (LPARAM)v;
  } else {
    nId = (int)v;
    lParam = (LPARAM)GetDlgItem(hwnd, nId);
  }
  LONG_PTR lCode = 0;
  if (!ArgEval(c, s->pArg3, &v)) return;
  if (IsWindowOperand(s->pArg3))
    lParam = (LPARAM)v;
  else
    lCode = v;
  WPARAM wParam = (WPARAM)(((DWORD)lCode << 16) | ((DWORD)nId & 0xFFFF));
  if (s->uMsg == WM_COMMANDWAIT)
    s->lResult = SendMessageW(hwnd, WM_COMMAND, wParam, lParam);
  else
    s->lResult = SendAndPause(hwnd, WM_COMMAND, wParam, lParam);
}

void ExecComboSelectString(ScriptContext* c) {
  Statement* s = c->pStatement;
  LONG_PTR cb, start, t;
  if (!ArgEval(c, s->pArg1, &cb)) return;
  if (!cb) {
    c->nStatus = 0;
    return;
  }
  if (!ArgEvalNoRoot(c, s->pArg2, &start)) return;
  if (!ArgEval(c, s->pArg3, &t)) return;
  if (!t) return;
  DWORD dwStart = (DWORD)start;
  // The text goes as a copied buffer, cut to what the forwarder carries.
  WCHAR szText[HOOK_LPARAM_BUFFER / sizeof(WCHAR)];
  CopyTextCut(szText, (int)(sizeof(szText) / sizeof(WCHAR)), (LPCWSTR)t);
  HookRequest r;
  r.uMsg = CB_SELECTSTRING;
  r.pWParam = &dwStart;
  r.cbWParam = 0;
  r.pLParam = szText;
  r.cbLParam = (UINT)((wcslen(szText) + 1) * sizeof(WCHAR));
  s->lResult = ForwardHookRequest((HWND)cb, &r);
}

void ExecToolbarCheckButton(ScriptContext* c) {
  Statement* s = c->pStatement;
  LONG_PTR tb, id, want;
  if (!ArgEval(c, s->pArg1, &tb)) return;
  if (!tb) return;
  if (!ArgEval(c, s->pArg2, &id) || !ArgEval(c, s->pArg3, &want)) return;
  if (want == SendMessageW((HWND)tb, TB_ISBUTTONCHECKED, (WPARAM)id, 0)) {
    s->lResult = 0;
    return;
  }
  SendMessageW((HWND)tb, TB_CHECKBUTTON, (WPARAM)id, want ? 1 : 0);
  s->lResult = 1;
}

void ExecToolbarIsButtonChecked(ScriptContext* c) {
  Statement* s = c->pStatement;
  LONG_PTR tb, id, x;
  if (!ArgEval(c, s->pArg1, &tb)) return;
  if (!tb) return;
  if (!ArgEval(c, s->pArg2, &id) || !ArgEval(c, s->pArg3, &x)) return;
  s->lResult = SendMessageW((HWND)tb, TB_ISBUTTONCHECKED, (WPARAM)id, 0);
  if (s->pArg3) s->lResult = x != s->lResult ? 1 : 0;
}

void ExecToolbarGetButtonText(ScriptContext* c) {
  Statement* s = c->pStatement;
  LONG_PTR tb, id;
  if (!ArgEval(c, s->pArg1, &tb)) return;
  if (!tb) {
    c->nStatus = 0;
    return;
  }
  if (!ArgEval(c, s->pArg2, &id)) return;
  // The forwarder copies the buffer in and out whole: 100 bytes, so at most 49 characters and a
  // terminator come back; the last character is forced to the terminator either way.
  DWORD dwId = (DWORD)id;
  HookRequest r;
  r.uMsg = TB_GETBUTTONTEXTW;
  r.pWParam = &dwId;
  r.cbWParam = 0;
  r.pLParam = c->pszText;
  r.cbLParam = STATEMENT_TEXT_CCH;
  ForwardHookRequest((HWND)tb, &r);
  c->pszText[STATEMENT_TEXT_CCH / sizeof(WCHAR) - 1] = 0;
  if (!c->pszText[0]) {
    c->nStatus = 0;
    return;
  }
  SetTextResult(c);
}

void ExecGetIdFromRange(ScriptContext* c) {
  Statement* s = c->pStatement;
  LONG_PTR tb, a, b;
  if (!ArgEval(c, s->pArg1, &tb)) return;
  if (!tb) {
    c->nStatus = 0;
    return;
  }
  if (!ArgEval(c, s->pArg2, &a) || !ArgEval(c, s->pArg3, &b)) return;
  DWORD dwFirst = (DWORD)a, dwLast = (DWORD)b;
  if (dwLast == 0) dwLast = dwFirst;
  if (dwFirst == 0) dwFirst = dwLast;
  if (dwLast < dwFirst) {
    c->nStatus = 0;
    return;
  }
  // A button's identifier is a command identifier, which WM_COMMAND carries in 16 bits: the
  // range is cut there (at most 65535 questions instead of up to 4.3 billion for 1 to -1), and
  // the search gives up as soon as the script error flag is set.
  if (dwLast > ID_RANGE_LAST) dwLast = ID_RANGE_LAST;
  for (DWORD id = dwFirst; id <= dwLast && !g_fScriptError; id++) {
    if (SendMessageW((HWND)tb, TB_ISBUTTONCHECKED, id, 0)) {
      s->lResult = (LONG_PTR)id;
      return;
    }
  }
  c->nStatus = 0;
}

void ExecWaitNotifyMessage(ScriptContext* c) {
  Statement* s = c->pStatement;
  LONG_PTR lControl, lMode;
  if (!ArgEval(c, s->pArg1, &lControl)) return;
  if (!lControl) {
    c->nStatus = 0;
    return;
  }
  if (!ArgEval(c, s->pArg2, &lMode)) return;
  HWND hwndControl = (HWND)lControl;
  HWND hwndParent = GetParent(hwndControl);
  BOOL fHookedControl = !IsWindowHooked(hwndControl) && HookWindow(hwndControl);
  BOOL fHookedParent = hwndParent && !IsWindowHooked(hwndParent) && HookWindow(hwndParent);
  RECT rc;
  if (hwndParent && GetWindowRect(hwndParent, &rc))
    MoveWindow(hwndParent, rc.left, rc.top, rc.right - rc.left + 1, rc.bottom - rc.top + 1, TRUE);
  HANDLE hEvent = NULL;
  LRESULT lEvent = 0;
  if (hwndParent)
    ExchangeMessage(hwndParent, WM_WAIT_NOTIFY_MESSAGE, (lMode & 1) ? NM_HTML_TEXT : 0,
                    (LPARAM)c->pszText, &lEvent);
  hEvent = (HANDLE)lEvent;
  if (hEvent && WaitForSingleObject(hEvent, 10000) == WAIT_OBJECT_0)
    EventModify(hEvent, EVENT_RESET);
  // A capture that did not end in time must not write into the buffer later.
  DisarmNotifyCapture();
  if (fHookedParent) UnhookWindow(hwndParent);
  if (fHookedControl) UnhookWindow(hwndControl);
  c->pszText[STATEMENT_TEXT_CCH - 1] = 0;
  if (!c->pszText[0]) {
    c->nStatus = 0;
    return;
  }
  SetTextResult(c);
}

void ExecButtonClick(ScriptContext* c) {
  Sleep(100);
  ExecPlainSend(c);
}

void ExecPlainSend(ScriptContext* c) {
  Statement* s = c->pStatement;
  LONG_PTR w, wParam, lParam;
  if (!ArgEval(c, s->pArg1, &w)) return;
  if (!w) return;
  if (!ArgEval(c, s->pArg2, &wParam) || !ArgEval(c, s->pArg3, &lParam)) return;
  s->lResult = SendAndPause((HWND)w, s->uMsg, (WPARAM)wParam, (LPARAM)lParam);
}
