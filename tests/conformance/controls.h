// Shared by the control tests: a parent window (index 0) that records the notifications its
// controls send, and a helper that makes a control (index 1) inside it.
#ifndef CONF_CONTROLS_H
#define CONF_CONTROLS_H

#include "harness.h"

// What the parent records for WM_NOTIFY: {control index, WM_NOTIFY, code, value}, where value is
// worked out per code by the function set here (NULL: 0). WM_COMMAND is recorded as
// {parent index 0, WM_COMMAND, wParam, index of the control in lParam}.
typedef LPARAM (*ConfNotifyValue)(const NMHDR* pnm);
extern ConfNotifyValue g_pfnNotifyValue;
// Codes the parent records; others are ignored. Zero-terminated; NULL records every code.
extern const UINT* g_pNotifyCodes;
// WM_COMMAND notification codes (HIWORD (wParam)) the parent records; NULL records every code.
extern const UINT* g_pCommandCodes;
// What the parent answers to WM_NOTIFY (for a veto), per code: returns 0 unless this says so.
extern UINT g_uVetoCode;

HWND ConfMakeParent();                                  // visible top-level window, index 0
HWND ConfMakeControl(HWND hwndParent, const WCHAR* pszClass, DWORD dwStyle, int id);  // index 1
bool ConfCodeIn(UINT code, const UINT* pCodes);

#endif
