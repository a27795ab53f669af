// Dialog boxes: the "#32770" class and its default procedure, dialogs made from templates with
// their controls, the modal loop, EndDialog, the dialog item helpers and keyboard navigation.
#include <algorithm>

#include "internal_core.h"
#include "internal_ui_ctl.h"
#include "internal_ui_dlg.h"

namespace {

const size_t kUnboundedTemplate = 0x10000;  // most bytes read from a template given in memory

// The result of a modal dialog, kept by DialogBoxIndirectParamW while its loop runs.
struct ModalRun {
  bool fEnded = false;     // EndDialog was called
  INT_PTR nResult = 0;     // its result
};

struct DialogState {
  ModalRun* pRun = nullptr;  // the modal loop's record; NULL for a modeless dialog
  bool fEnded = false;       // EndDialog was called
  int cxChar = 8;            // dialog base units of the template's font
  int cyChar = 16;
  int nDefId = 0;            // default push button (DM_SETDEFID), 0 when none
  HWND hwndFocus = nullptr;  // control that had the focus last
};

UiStateMap<DialogState> g_dialogs;

bool IsDialogWindow(HWND hwnd) {
  auto lock = g_dialogs.Lock();
  return g_dialogs.Get(hwnd) != nullptr;
}

// Focuses a control as the dialog manager does: an edit control gets its whole text selected.
void FocusControl(HWND hDlg, HWND hwndCtl) {
  if (hwndCtl == nullptr) return;
  SetFocus(hwndCtl);
  if (SendMessageW(hwndCtl, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(hwndCtl, EM_SETSEL, 0, -1);
  auto lock = g_dialogs.Lock();
  DialogState* s = g_dialogs.Get(hDlg);
  if (s != nullptr) s->hwndFocus = hwndCtl;
}

int DefaultId(HWND hDlg) {
  LRESULT r = SendMessageW(hDlg, DM_GETDEFID, 0, 0);
  return HIWORD(r) == DC_HASDEFID ? LOWORD(r) : IDOK;
}

// Sends WM_COMMAND for button id as a click of it, unless the button exists and is disabled.
void PressButton(HWND hDlg, int id) {
  HWND hwndButton = GetDlgItem(hDlg, id);
  if (hwndButton != nullptr && !IsWindowEnabled(hwndButton)) return;
  SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(hwndButton));
}

LRESULT OnClose(HWND hDlg) {
  HWND hwndCancel = GetDlgItem(hDlg, IDCANCEL);
  if (hwndCancel != nullptr && !IsWindowEnabled(hwndCancel)) return 0;
  PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(hwndCancel));
  return 0;
}

LRESULT OnGetDefId(HWND hDlg) {
  auto lock = g_dialogs.Lock();
  DialogState* s = g_dialogs.Get(hDlg);
  if (s == nullptr || s->nDefId == 0) return 0;
  return MAKELRESULT(s->nDefId, DC_HASDEFID);
}

LRESULT OnSetDefId(HWND hDlg, WPARAM wParam) {
  auto lock = g_dialogs.Lock();
  DialogState* s = g_dialogs.Get(hDlg);
  if (s != nullptr) s->nDefId = static_cast<int>(wParam);
  return TRUE;
}

LRESULT OnSetFocus(HWND hDlg) {
  HWND hwndFocus;
  {
    auto lock = g_dialogs.Lock();
    DialogState* s = g_dialogs.Get(hDlg);
    hwndFocus = s ? s->hwndFocus : nullptr;
  }
  if (hwndFocus == nullptr || !IsChild(hDlg, hwndFocus)) hwndFocus = GetNextDlgTabItem(hDlg, nullptr, FALSE);
  if (hwndFocus != nullptr) FocusControl(hDlg, hwndFocus);
  return 0;
}

// WM_NEXTDLGCTL: the focus to the control wParam (lParam nonzero), or to the next (wParam 0) or
// previous tab stop after the focus.
LRESULT OnNextDlgCtl(HWND hDlg, WPARAM wParam, LPARAM lParam) {
  HWND hwndCtl = LOWORD(lParam) != 0 ? reinterpret_cast<HWND>(wParam)
                                      : GetNextDlgTabItem(hDlg, GetFocus(), wParam != 0 ? TRUE : FALSE);
  if (hwndCtl != nullptr && IsChild(hDlg, hwndCtl)) FocusControl(hDlg, hwndCtl);
  return 0;
}

// The dialog's state goes with it. A modal dialog destroyed while its loop waits (DestroyWindow
// from another thread is carried out inside that wait) wakes the loop with a thread message, so
// that it sees the dialog gone.
LRESULT OnNcDestroy(HWND hDlg, WPARAM wParam, LPARAM lParam) {
  bool fModal;
  {
    auto lock = g_dialogs.Lock();
    DialogState* s = g_dialogs.Get(hDlg);
    fModal = s != nullptr && s->pRun != nullptr && !s->pRun->fEnded;
  }
  g_dialogs.Destroy(hDlg);
  if (fModal) PostMessageW(nullptr, WM_NULL, 0, 0);
  return DefWindowProcW(hDlg, WM_NCDESTROY, wParam, lParam);
}

// What the dialog does with a message its procedure left alone.
LRESULT DefaultHandling(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE: return OnClose(hDlg);
    case DM_GETDEFID: return OnGetDefId(hDlg);
    case DM_SETDEFID: return OnSetDefId(hDlg, wParam);
    case WM_SETFOCUS: return OnSetFocus(hDlg);
    case WM_NEXTDLGCTL: return OnNextDlgCtl(hDlg, wParam, lParam);
    case WM_NCDESTROY: return OnNcDestroy(hDlg, wParam, lParam);
  }
  return DefWindowProcW(hDlg, msg, wParam, lParam);
}

// Messages whose answer is the dialog procedure's own result, not DWLP_MSGRESULT.
bool ReturnsDirectly(UINT msg) {
  switch (msg) {
    case WM_INITDIALOG:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return true;
  }
  return false;
}

// Pixel rectangle of a template rectangle in dialog units.
RECT ToPixels(int x, int y, int cx, int cy, int cxChar, int cyChar) {
  return RECT{x * cxChar / 4, y * cyChar / 8, (x + cx) * cxChar / 4, (y + cy) * cyChar / 8};
}

bool CreateControls(HWND hDlg, HINSTANCE hInst, const DlgTemplate& t, int cxChar, int cyChar) {
  int nDefId = 0;
  for (const DlgItem& item : t.items) {
    RECT rc = ToPixels(item.x, item.y, item.cx, item.cy, cxChar, cyChar);
    HWND hwnd = CreateWindowExW(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD,
                                rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, hDlg,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), hInst, nullptr);
    if (hwnd == nullptr) {
      if (t.style & DS_NOFAILCREATE) continue;
      return false;
    }
    // An icon control named by number shows that icon of the module.
    if (item.fTextOrdinal && UiIEqual(item.className, u"Static")) {
      HICON hIcon = LoadIconW(hInst, MAKEINTRESOURCEW(item.wTextOrdinal));
      if (hIcon != nullptr) SendMessageW(hwnd, STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0);
    }
    if (nDefId == 0 && UiIEqual(item.className, u"Button") && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      nDefId = static_cast<int>(item.id);
  }
  auto lock = g_dialogs.Lock();
  DialogState* s = g_dialogs.Get(hDlg);
  if (s != nullptr) s->nDefId = nDefId;
  return true;
}

// Makes the window's client area cx by cy and places it: centred on the screen with DS_CENTER,
// else at (x, y) of the owner's client area (of the screen without an owner).
void PlaceDialog(HWND hDlg, HWND hwndOwner, const DlgTemplate& t, const RECT& rcClient) {
  RECT rcWindow{}, rcHave{};
  GetWindowRect(hDlg, &rcWindow);
  GetClientRect(hDlg, &rcHave);
  int cx = (rcClient.right - rcClient.left) + (rcWindow.right - rcWindow.left) - (rcHave.right - rcHave.left);
  int cy = (rcClient.bottom - rcClient.top) + (rcWindow.bottom - rcWindow.top) - (rcHave.bottom - rcHave.top);
  POINT pt{rcClient.left, rcClient.top};
  bool fChild = (t.style & WS_CHILD) != 0;
  if (t.style & DS_CENTER) {
    pt.x = (CORE_SCREEN_CX - cx) / 2;
    pt.y = (CORE_SCREEN_CY - CORE_TASKBAR_CY - cy) / 2;
    if (fChild && hwndOwner != nullptr) ScreenToClient(hwndOwner, &pt);
  } else if (!fChild && hwndOwner != nullptr && !(t.style & DS_ABSALIGN)) {
    ClientToScreen(hwndOwner, &pt);
  }
  MoveWindow(hDlg, pt.x, pt.y, cx, cy, FALSE);
}

// Creates the dialog and its controls from a template already read and runs WM_INITDIALOG; NULL
// when something failed.
HWND CreateFromParsed(HINSTANCE hInst, const DlgTemplate& t, HWND hwndOwner, DLGPROC pfnDlg, LPARAM lInit,
                      ModalRun* pRun) {
  int cxChar, cyChar;
  DlgBaseUnits(t, &cxChar, &cyChar);
  RECT rcClient = ToPixels(t.x, t.y, t.cx, t.cy, cxChar, cyChar);
  std::u16string className = t.className.str.empty() ? std::u16string(u"#32770") : t.className.str;
  if (t.className.str.empty() && t.className.wOrdinal != 0) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);  // FIXME: class atoms in templates are not looked up
    return nullptr;
  }
  HMENU hMenu = nullptr;
  if (!(t.style & WS_CHILD) && (t.menu.wOrdinal != 0 || !t.menu.str.empty()))
    hMenu = LoadMenuW(hInst, t.menu.str.empty() ? MAKEINTRESOURCEW(t.menu.wOrdinal) : t.menu.str.c_str());
  HWND hDlg = CreateWindowExW(t.exStyle, className.c_str(), t.title.c_str(), t.style & ~WS_VISIBLE, rcClient.left,
                              rcClient.top, rcClient.right - rcClient.left, rcClient.bottom - rcClient.top, hwndOwner,
                              hMenu, hInst, nullptr);
  if (hDlg == nullptr) {
    if (hMenu != nullptr) DestroyMenu(hMenu);
    return nullptr;
  }
  {
    auto lock = g_dialogs.Lock();
    DialogState* s = g_dialogs.Create(hDlg);
    s->pRun = pRun;
    s->cxChar = cxChar;
    s->cyChar = cyChar;
  }
  SetWindowLongPtrW(hDlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(pfnDlg));
  PlaceDialog(hDlg, hwndOwner, t, rcClient);
  if (!CreateControls(hDlg, hInst, t, cxChar, cyChar)) {
    DestroyWindow(hDlg);
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  HWND hwndFirst = GetNextDlgTabItem(hDlg, nullptr, FALSE);
  LRESULT r = SendMessageW(hDlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(hwndFirst), lInit);
  if (!IsWindow(hDlg)) return nullptr;
  if (r != 0 && hwndFirst != nullptr) FocusControl(hDlg, hwndFirst);
  bool fEnded;
  {
    auto lock = g_dialogs.Lock();
    DialogState* s = g_dialogs.Get(hDlg);
    fEnded = s == nullptr || s->fEnded;
  }
  if (!fEnded && (pRun != nullptr || (t.style & WS_VISIBLE))) ShowWindow(hDlg, SW_SHOW);
  if (!fEnded && (t.style & DS_SETFOREGROUND)) SetForegroundWindow(hDlg);
  return hDlg;
}

// Reads the template of at most cbData bytes and creates the dialog from it.
HWND CreateFromTemplate(HINSTANCE hInst, const BYTE* pData, size_t cbData, HWND hwndOwner, DLGPROC pfnDlg,
                        LPARAM lInit, ModalRun* pRun) {
  DlgTemplate t;
  if (!DlgTemplateParse(pData, cbData, &t)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return CreateFromParsed(hInst, t, hwndOwner, pfnDlg, lInit, pRun);
}

// The bytes of a template given by address: the rest of its resource when it is one, else a
// bounded amount (a template the program built itself is trusted, as on the device).
size_t TemplateBytes(const void* p) {
  size_t cb = ResBytesAvailable(p);
  return cb != 0 ? cb : kUnboundedTemplate;
}

bool Ended(HWND hDlg, const ModalRun& run) { return run.fEnded || !IsWindow(hDlg); }

// The dialog made with pRun forgets it: its loop is over (also when the thread leaves it at its end
// and the dialog stays until the thread's windows are destroyed).
void DetachRun(const ModalRun* pRun) {
  auto lock = g_dialogs.Lock();
  for (auto& entry : g_dialogs.states)
    if (entry.second->pRun == pRun) entry.second->pRun = nullptr;
}

struct DetachGuard {
  const ModalRun* pRun;
  ~DetachGuard() { DetachRun(pRun); }
};

// The modal loop of a dialog made with run: the owner is disabled while it runs, the thread's
// messages are dispatched (through IsDialogMessageW for the dialog) until EndDialog is called or
// the dialog is destroyed; WM_QUIT ends it too and is posted again for the thread's own loop.
// When the thread leaves the loop without returning (its process ends) the caller's frame, where
// programs keep the dialog's records, is about to go: the dialog procedure is not called again
// (as on the device, a program that was ended runs no more code); the window itself goes with the
// thread's other windows.
INT_PTR RunLoop(HWND hDlg, HWND hwndOwner, ModalRun* pRun) {
  if (hDlg == nullptr) return -1;
  bool fOwnerEnabled = hwndOwner != nullptr && IsWindowEnabled(hwndOwner);
  if (fOwnerEnabled) EnableWindow(hwndOwner, FALSE);
  MSG msg;
  try {
    while (!Ended(hDlg, *pRun)) {
      BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got == 0) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // the thread's loop must see WM_QUIT too
        break;
      }
      if (got == -1) break;
      if (!IsDialogMessageW(hDlg, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
  } catch (...) {
    if (IsWindow(hDlg)) SetWindowLongPtrW(hDlg, DWLP_DLGPROC, 0);
    throw;
  }
  if (fOwnerEnabled) EnableWindow(hwndOwner, TRUE);
  DetachRun(pRun);
  if (IsWindow(hDlg)) DestroyWindow(hDlg);
  return pRun->fEnded ? pRun->nResult : -1;
}

INT_PTR RunModal(HINSTANCE hInst, const BYTE* pData, size_t cbData, HWND hwndOwner, DLGPROC pfnDlg, LPARAM lInit) {
  ModalRun run;
  DetachGuard guard{&run};
  if (hwndOwner != nullptr && !IsWindow(hwndOwner)) hwndOwner = nullptr;
  return RunLoop(CreateFromTemplate(hInst, pData, cbData, hwndOwner, pfnDlg, lInit, &run), hwndOwner, &run);
}

}  // namespace

INT_PTR DlgRunModal(HINSTANCE hInst, const DlgTemplate& t, HWND hwndOwner, DLGPROC pfnDlg, LPARAM lInit,
                    bool* pfEnded) {
  ModalRun run;
  DetachGuard guard{&run};
  if (hwndOwner != nullptr && !IsWindow(hwndOwner)) hwndOwner = nullptr;
  INT_PTR r = RunLoop(CreateFromParsed(hInst, t, hwndOwner, pfnDlg, lInit, &run), hwndOwner, &run);
  if (pfEnded != nullptr) *pfEnded = run.fEnded;
  return r;
}

LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  DLGPROC pfnDlg = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC));
  if (pfnDlg != nullptr) {
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
    INT_PTR r = pfnDlg(hDlg, Msg, wParam, lParam);
    if (r != 0) {
      if (ReturnsDirectly(Msg)) return r;
      return IsWindow(hDlg) ? GetWindowLongPtrW(hDlg, DWLP_MSGRESULT) : 0;
    }
  }
  if (!IsWindow(hDlg)) return 0;
  return DefaultHandling(hDlg, Msg, wParam, lParam);
}

INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  if (hDialogTemplate == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return RunModal(hInstance, reinterpret_cast<const BYTE*>(hDialogTemplate), TemplateBytes(hDialogTemplate), hWndParent,
                  lpDialogFunc, dwInitParam);
}

INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam) {
  const ResEntry* e = ResFind(hInstance, lpTemplateName, RT_DIALOG);
  if (e == nullptr) return -1;
  return RunModal(hInstance, e->pData, e->cbData, hWndParent, lpDialogFunc, dwInitParam);
}

HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  if (lpTemplate == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateFromTemplate(hInstance, reinterpret_cast<const BYTE*>(lpTemplate), TemplateBytes(lpTemplate), hWndParent,
                            lpDialogFunc, dwInitParam, nullptr);
}

HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam) {
  const ResEntry* e = ResFind(hInstance, lpTemplateName, RT_DIALOG);
  if (e == nullptr) return nullptr;
  return CreateFromTemplate(hInstance, e->pData, e->cbData, hWndParent, lpDialogFunc, dwInitParam, nullptr);
}

// Marks the dialog ended and wakes its modal loop (which may run on another thread).
BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
  {
    auto lock = g_dialogs.Lock();
    DialogState* s = g_dialogs.Get(hDlg);
    if (s == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    s->fEnded = true;
    if (s->pRun != nullptr) {
      s->pRun->fEnded = true;
      s->pRun->nResult = nResult;
    }
  }
  PostMessageW(hDlg, WM_NULL, 0, 0);
  return TRUE;
}

LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = GetDlgItem(hDlg, nIDDlgItem);
  return hwnd ? SendMessageW(hwnd, Msg, wParam, lParam) : 0;
}

BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
  HWND hwnd = GetDlgItem(hDlg, nIDDlgItem);
  return hwnd ? SetWindowTextW(hwnd, lpString) : FALSE;
}

UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
  HWND hwnd = GetDlgItem(hDlg, nIDDlgItem);
  if (hwnd == nullptr) {
    if (lpString != nullptr && cchMax > 0) lpString[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(hwnd, lpString, cchMax));
}

BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  std::string s = bSigned ? std::to_string(static_cast<int>(uValue)) : std::to_string(uValue);
  std::u16string text(s.begin(), s.end());
  return SetDlgItemTextW(hDlg, nIDDlgItem, text.c_str());
}

UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  WCHAR buf[32];
  if (lpTranslated != nullptr) *lpTranslated = FALSE;
  if (GetDlgItemTextW(hDlg, nIDDlgItem, buf, 32) == 0) return 0;
  size_t i = 0;
  while (buf[i] == u' ') ++i;
  bool fNegative = bSigned && buf[i] == u'-';
  if (fNegative) ++i;
  unsigned long long v = 0;
  size_t digits = 0;
  for (; buf[i] >= u'0' && buf[i] <= u'9'; ++i, ++digits) {
    v = v * 10 + static_cast<unsigned>(buf[i] - u'0');
    if (v > 0xFFFFFFFFull) return 0;
  }
  while (buf[i] == u' ') ++i;
  if (digits == 0 || buf[i] != 0 || (bSigned && v > (fNegative ? 0x80000000ull : 0x7FFFFFFFull))) return 0;
  if (lpTranslated != nullptr) *lpTranslated = TRUE;
  return fNegative ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
}

BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND hwnd = GetDlgItem(hDlg, nIDButton);
  if (hwnd == nullptr) return FALSE;
  SendMessageW(hwnd, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  return static_cast<UINT>(SendDlgItemMessageW(hDlg, nIDButton, BM_GETCHECK, 0, 0));
}

BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
    SendDlgItemMessageW(hDlg, id, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  std::vector<HWND> stops;
  for (HWND w = GetWindow(hDlg, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    LONG style = GetWindowLongW(w, GWL_STYLE);
    if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) stops.push_back(w);
  }
  if (stops.empty()) return nullptr;
  auto it = std::find(stops.begin(), stops.end(), hCtl);
  if (it == stops.end()) return bPrevious ? stops.back() : stops.front();
  size_t i = static_cast<size_t>(it - stops.begin());
  size_t n = stops.size();
  return stops[bPrevious ? (i + n - 1) % n : (i + 1) % n];
}

BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg) {
  if (lpMsg == nullptr || hDlg == nullptr || !IsWindow(hDlg)) return FALSE;
  if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd)) return FALSE;
  if (lpMsg->message == WM_KEYDOWN) {
    LRESULT code = SendMessageW(lpMsg->hwnd, WM_GETDLGCODE, lpMsg->wParam, reinterpret_cast<LPARAM>(lpMsg));
    switch (lpMsg->wParam) {
      case VK_TAB:
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
        FocusControl(hDlg, GetNextDlgTabItem(hDlg, GetFocus(), (GetKeyState(VK_SHIFT) & 0x8000) != 0));
        return TRUE;
      case VK_RETURN:
        if (code & DLGC_WANTALLKEYS) break;
        PressButton(hDlg, DefaultId(hDlg));
        return TRUE;
      case VK_ESCAPE:
        PressButton(hDlg, IDCANCEL);
        return TRUE;
    }
  }
  TranslateMessage(lpMsg);
  DispatchMessageW(lpMsg);
  return TRUE;
}

BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) {
  if (lpRect == nullptr) return FALSE;
  int cxChar, cyChar;
  {
    auto lock = g_dialogs.Lock();
    DialogState* s = g_dialogs.Get(hDlg);
    if (s == nullptr) return FALSE;
    cxChar = s->cxChar;
    cyChar = s->cyChar;
  }
  *lpRect = ToPixels(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, cxChar, cyChar);
  return TRUE;
}

LONG WINAPI GetDialogBaseUnits(void) { return MAKELONG(8, 16); }

bool UiIsDialog(HWND hwnd) { return IsDialogWindow(hwnd); }
