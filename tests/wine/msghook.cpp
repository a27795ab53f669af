// Message hook DLL of the Wine test driver: installed globally (WH_CALLWNDPROC), it is loaded into
// the setup process and appends what setup sends to its copy progress window to the file named
// by OSTREL_HOOK_LOG: the progress bar's range, step and steps, and the texts of the progress
// dialog's heading (1010) and folder (1009).
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// LogLine: appends one line to the log file, when there is one.
static void LogLine(const char *pszLine)
{
    const char *pszPath = getenv("OSTREL_HOOK_LOG");
    if (pszPath == NULL || *pszPath == '\0')
        return;
    FILE *pf = fopen(pszPath, "ab");
    if (pf == NULL)
        return;
    fprintf(pf, "%s\n", pszLine);
    fclose(pf);
}

// IsClass: whether hwnd's class name is pszClass (case-insensitive).
static BOOL IsClass(HWND hwnd, const char *pszClass)
{
    char szClass[64];
    if (GetClassNameA(hwnd, szClass, sizeof szClass) == 0)
        return FALSE;
    return lstrcmpiA(szClass, pszClass) == 0;
}

// LogMessage: the line for one sent message, if it is one of those the tests look at.
static void LogMessage(const CWPSTRUCT *pcwp)
{
    char szLine[600];
    if (IsClass(pcwp->hwnd, PROGRESS_CLASSA)) {
        switch (pcwp->message) {
        case PBM_SETRANGE:
            snprintf(szLine, sizeof szLine, "progress range %d %d", (int)LOWORD(pcwp->lParam),
                     (int)HIWORD(pcwp->lParam));
            LogLine(szLine);
            break;
        case PBM_SETSTEP:
            snprintf(szLine, sizeof szLine, "progress step %d", (int)pcwp->wParam);
            LogLine(szLine);
            break;
        case PBM_STEPIT:
            LogLine("progress stepit");
            break;
        }
        return;
    }
    if (pcwp->message == WM_SETTEXT && pcwp->lParam != 0) {
        int nId = GetDlgCtrlID(pcwp->hwnd);
        if ((nId == 1009 || nId == 1010) && IsClass(pcwp->hwnd, "Static")) {
            snprintf(szLine, sizeof szLine, "progress text %d %s", nId, (const char *)pcwp->lParam);
            LogLine(szLine);
        }
    }
}

// Exported by name: the driver installs it with the address GetProcAddress gives.
extern "C" __declspec(dllexport) LRESULT CALLBACK CallWndHook(int nCode, WPARAM wParam, LPARAM lParam);

extern "C" __declspec(dllexport) LRESULT CALLBACK CallWndHook(int nCode, WPARAM wParam,
                                                               LPARAM lParam)
{
    if (nCode == HC_ACTION)
        LogMessage((const CWPSTRUCT *)lParam);
    return CallNextHookEx(NULL, nCode, wParam, lParam);
}
