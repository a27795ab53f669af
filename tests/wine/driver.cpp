// Test driver for the desktop setup program under Wine: starts setup.exe in a chosen folder and
// acts on its dialogs as a user would, one action per argument, printing a transcript of what it
// saw to stdout. The test script compares the transcript and the files left behind.
//
//   driver <setup.exe> <folder> <action>...
//
// Actions:
//   agree | no      wait for the agreement dialog, print it, press "I Agree" | "No"
//   ok | cancel     wait for the welcome dialog, print it, press "OK" | "Cancel"
//   result          wait for the result dialog, print it, press "OK"
//   shot=<file>     save the screen as a 24-bit BMP file when the next dialog shows
//   second          when the agreement dialog shows, start another setup.exe in the same folder
//                   and print how it ended
//   hook=<dll>      install <dll>'s CallWndHook globally before setup starts
//   appmgr          wait for the "CEAppMgr" window to come and go; print whether setup still ran
//                   when it went and how long setup took to end after that
//   exit            wait for setup to end and print its exit code
// Every wait is bounded; a wait that runs out prints "timeout: <what>" and the driver exits 2.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define WAIT_LIMIT_MS 30000   // bound of every wait for a dialog or a process
#define POLL_MS 50

static PROCESS_INFORMATION g_piSetup;   // the setup process under test
static const char *g_pszSetupExe;       // its program file
static const char *g_pszFolder;         // the folder it runs in
static HHOOK g_hHook;                   // the global message hook, or NULL
static const char *g_pszShot;           // screen shot file for the next dialog, or NULL

struct FindDialog {
    DWORD dwProcessId;   // process that owns the dialog
    int nCtrlId;         // a control the dialog must hold
    HWND hwndFound;      // result
};

static BOOL CALLBACK FindDialogProc(HWND hwnd, LPARAM lParam)
{
    FindDialog *pfd = (FindDialog *)lParam;
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hwnd, &dwPid);
    char szClass[16];
    if (dwPid != pfd->dwProcessId || !IsWindowVisible(hwnd) ||
        GetClassNameA(hwnd, szClass, sizeof szClass) == 0 || strcmp(szClass, "#32770") != 0 ||
        GetDlgItem(hwnd, pfd->nCtrlId) == NULL)
        return TRUE;
    pfd->hwndFound = hwnd;
    return FALSE;
}

static void Fail(const char *pszWhat)
{
    printf("timeout: %s\n", pszWhat);
    fflush(stdout);
    if (g_piSetup.hProcess != NULL)
        TerminateProcess(g_piSetup.hProcess, 99);
    exit(2);
}

// WaitDialog: the visible top-level dialog of the setup process that holds control nCtrlId.
static HWND WaitDialog(int nCtrlId, const char *pszWhat)
{
    for (DWORD dwWaited = 0; dwWaited < WAIT_LIMIT_MS; dwWaited += POLL_MS) {
        FindDialog fd = {g_piSetup.dwProcessId, nCtrlId, NULL};
        EnumWindows(FindDialogProc, (LPARAM)&fd);
        if (fd.hwndFound != NULL) {
            Sleep(300);   // let it finish painting: the screen shot and the reader see it whole
            return fd.hwndFound;
        }
        if (WaitForSingleObject(g_piSetup.hProcess, POLL_MS) == WAIT_OBJECT_0) {
            printf("setup ended before the %s dialog\n", pszWhat);
            fflush(stdout);
            exit(2);
        }
    }
    Fail(pszWhat);
    return NULL;
}

// PrintText: "<label>: <text>" with the text of hwnd read by WM_GETTEXT; CR LF shown as \n.
static void PrintText(const char *pszLabel, HWND hwnd)
{
    static char szText[8192];
    szText[0] = '\0';
    SendMessageA(hwnd, WM_GETTEXT, sizeof szText, (LPARAM)szText);
    printf("%s: ", pszLabel);
    for (const char *p = szText; *p; p++) {
        if (*p == '\r')
            continue;
        if (*p == '\n')
            fputs("\\n", stdout);
        else
            putchar(*p);
    }
    putchar('\n');
}

// SaveScreen: writes the whole screen as a bottom-up 24-bit BMP file.
static void SaveScreen(const char *pszFile)
{
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    HDC hdcScreen = GetDC(NULL);
    HDC hdcMem = CreateCompatibleDC(hdcScreen);
    BITMAPINFO bi;
    memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = cx;
    bi.bmiHeader.biHeight = cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void *pvBits = NULL;
    HBITMAP hbm = CreateDIBSection(hdcScreen, &bi, DIB_RGB_COLORS, &pvBits, NULL, 0);
    HGDIOBJ hOld = SelectObject(hdcMem, hbm);
    BitBlt(hdcMem, 0, 0, cx, cy, hdcScreen, 0, 0, SRCCOPY);
    GdiFlush();
    DWORD cbRow = ((DWORD)cx * 3 + 3) & ~3u;
    DWORD cbImage = cbRow * (DWORD)cy;
    BITMAPFILEHEADER bf;
    memset(&bf, 0, sizeof bf);
    bf.bfType = 0x4D42;
    bf.bfOffBits = sizeof bf + sizeof bi.bmiHeader;
    bf.bfSize = bf.bfOffBits + cbImage;
    FILE *pf = fopen(pszFile, "wb");
    if (pf != NULL && pvBits != NULL) {
        fwrite(&bf, sizeof bf, 1, pf);
        fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, pf);
        fwrite(pvBits, 1, cbImage, pf);
        printf("screen saved %dx%d\n", cx, cy);
    }
    if (pf != NULL)
        fclose(pf);
    SelectObject(hdcMem, hOld);
    DeleteObject(hbm);
    DeleteDC(hdcMem);
    ReleaseDC(NULL, hdcScreen);
}

// ShowDialog: prints the caption and the given controls of a dialog, then presses button nPress.
static void ShowDialog(HWND hDlg, const char *pszName, const int *anIds, int cIds, int nPress)
{
    char szLabel[64];
    if (g_pszShot != NULL) {
        SaveScreen(g_pszShot);
        g_pszShot = NULL;
    }
    printf("dialog %s\n", pszName);
    PrintText("  caption", hDlg);
    for (int i = 0; i < cIds; i++) {
        HWND hwndCtl = GetDlgItem(hDlg, anIds[i]);
        snprintf(szLabel, sizeof szLabel, "  %d", anIds[i]);
        if (hwndCtl == NULL)
            printf("%s: (missing)\n", szLabel);
        else
            PrintText(szLabel, hwndCtl);
    }
    HWND hwndButton = GetDlgItem(hDlg, nPress);
    if (hwndButton == NULL) {
        printf("  no button %d\n", nPress);
        return;
    }
    PrintText("  press", hwndButton);
    fflush(stdout);
    PostMessageA(hwndButton, BM_CLICK, 0, 0);
    // The dialog must go before the next action looks for its successor.
    for (DWORD dwWaited = 0; IsWindow(hDlg) && IsWindowVisible(hDlg); dwWaited += POLL_MS) {
        if (dwWaited >= WAIT_LIMIT_MS)
            Fail("dialog to close");
        Sleep(POLL_MS);
    }
}

static BOOL StartSetup(PROCESS_INFORMATION *ppi)
{
    char szCmd[MAX_PATH + 3];
    snprintf(szCmd, sizeof szCmd, "\"%s\"", g_pszSetupExe);
    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    return CreateProcessA(g_pszSetupExe, szCmd, NULL, NULL, FALSE, 0, NULL, g_pszFolder, &si, ppi);
}

// RunSecond: once the first setup shows its agreement dialog, starts a second setup; prints its
// exit code and whether the first one still runs.
static void RunSecond(void)
{
    WaitDialog(1001, "agreement");   // the first setup's window exists by then
    PROCESS_INFORMATION pi;
    if (!StartSetup(&pi)) {
        printf("second: cannot start\n");
        return;
    }
    if (WaitForSingleObject(pi.hProcess, WAIT_LIMIT_MS) != WAIT_OBJECT_0)
        Fail("second setup to end");
    DWORD dwCode = 0;
    GetExitCodeProcess(pi.hProcess, &dwCode);
    printf("second: exit %lu, first running %d\n", (unsigned long)dwCode,
           WaitForSingleObject(g_piSetup.hProcess, 0) == WAIT_TIMEOUT);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

// WatchAppMgr: waits for the Application Manager window to appear and to go, then for setup to
// end; prints whether setup ran when the window went and the milliseconds setup took after that.
static void WatchAppMgr(void)
{
    DWORD dwWaited = 0;
    while (FindWindowA("CEAppMgr", NULL) == NULL) {
        if ((dwWaited += POLL_MS) >= WAIT_LIMIT_MS)
            Fail("CEAppMgr window");
        Sleep(POLL_MS);
    }
    printf("appmgr window shown\n");
    for (dwWaited = 0; FindWindowA("CEAppMgr", NULL) != NULL; dwWaited += POLL_MS) {
        if (dwWaited >= WAIT_LIMIT_MS)
            Fail("CEAppMgr window to go");
        Sleep(POLL_MS);
    }
    DWORD dwGone = GetTickCount();
    printf("appmgr window gone, setup running %d\n",
           WaitForSingleObject(g_piSetup.hProcess, 0) == WAIT_TIMEOUT);
    if (WaitForSingleObject(g_piSetup.hProcess, WAIT_LIMIT_MS) != WAIT_OBJECT_0)
        Fail("setup to end after the CEAppMgr window");
    printf("setup ended %lu ms after the appmgr window\n", (unsigned long)(GetTickCount() - dwGone));
}

static void WaitExit(void)
{
    if (WaitForSingleObject(g_piSetup.hProcess, WAIT_LIMIT_MS) != WAIT_OBJECT_0)
        Fail("setup to end");
    DWORD dwCode = 0;
    GetExitCodeProcess(g_piSetup.hProcess, &dwCode);
    printf("exit %lu\n", (unsigned long)dwCode);
}

static void InstallHook(const char *pszDll)
{
    HMODULE hDll = LoadLibraryA(pszDll);
    HOOKPROC pfn = hDll ? (HOOKPROC)(void *)GetProcAddress(hDll, "CallWndHook") : NULL;
    g_hHook = pfn ? SetWindowsHookExA(WH_CALLWNDPROC, pfn, hDll, 0) : NULL;
    if (g_hHook == NULL)
        printf("hook: cannot install\n");
}

static void RunAction(const char *pszAction)
{
    static const int anLicense[] = {1001};
    static const int anWelcome[] = {1011};
    static const int anResult[] = {1002};
    if (strcmp(pszAction, "agree") == 0 || strcmp(pszAction, "no") == 0)
        ShowDialog(WaitDialog(1001, "agreement"), "agreement", anLicense, 1,
                   pszAction[0] == 'a' ? IDOK : IDCANCEL);
    else if (strcmp(pszAction, "ok") == 0 || strcmp(pszAction, "cancel") == 0)
        ShowDialog(WaitDialog(1011, "welcome"), "welcome", anWelcome, 1,
                   pszAction[0] == 'o' ? IDOK : IDCANCEL);
    else if (strcmp(pszAction, "result") == 0)
        ShowDialog(WaitDialog(1002, "result"), "result", anResult, 1, IDOK);
    else if (strncmp(pszAction, "shot=", 5) == 0)
        g_pszShot = pszAction + 5;
    else if (strcmp(pszAction, "second") == 0)
        RunSecond();
    else if (strcmp(pszAction, "appmgr") == 0)
        WatchAppMgr();
    else if (strcmp(pszAction, "exit") == 0)
        WaitExit();
    else
        printf("unknown action %s\n", pszAction);
    fflush(stdout);
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: driver <setup.exe> <folder> <action>...\n");
        return 1;
    }
    g_pszSetupExe = argv[1];
    g_pszFolder = argv[2];
    int iArg = 3;
    for (; iArg < argc && strncmp(argv[iArg], "hook=", 5) == 0; iArg++)
        InstallHook(argv[iArg] + 5);
    if (!StartSetup(&g_piSetup)) {
        printf("cannot start %s\n", g_pszSetupExe);
        return 1;
    }
    for (; iArg < argc; iArg++)
        RunAction(argv[iArg]);
    if (g_hHook != NULL)
        UnhookWindowsHookEx(g_hHook);
    return 0;
}
