// setup: the desktop installer. Shows a title window, the agreement and the welcome box, copies the
// package into "HPC Applications\Ostrel" beside the Windows CE Application Manager, starts the
// Application Manager with the package description file and waits until its window has gone.
#include <windows.h>
#include <commctrl.h>
#include <string.h>

#include "setup/setup_ids.h"

// Private messages of the main window; each step posts the next one.
#define WM_SETUP_WELCOME 0x800A  // show the welcome dialog and, on OK, install
#define WM_SETUP_LICENSE 0x8014  // show the agreement dialog
#define WM_SETUP_RESULT  0x801E  // show the result dialog for the code in wParam, then close
#define WM_SETUP_WAIT    0x8028  // start waiting for the Application Manager to finish

// Result codes of the welcome step and of InstallPackage.
#define SETUP_OK             0  // package copied and Application Manager started
#define SETUP_CANCELLED      1  // "Cancel" in the welcome dialog
#define SETUP_NO_APPMGR      2  // the App Paths key of the Application Manager cannot be opened
#define SETUP_NO_APPMGR_PATH 3  // the key has no usable default value

#define IDT_SETUP_WAIT   17    // timer that polls for the Application Manager's window
#define SETUP_WAIT_MS    5000  // its period

static const char g_szProduct[] = "Ostrel";            // product name, class and captions
static const char g_szAppMgrClass[] = "CEAppMgr";      // class of the Application Manager window
static const char g_szAppMgrKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CEAPPMGR.EXE";
static const char g_szAppMgrFile[] = "ceappmgr.exe";   // only its length is used
static const char g_szDescription[] = "Ostrel.ini";    // the Application Manager description file

static const char g_szLicense[] =
    "OSTREL LICENCE AGREEMENT\r\n"
    "\r\n"
    "Please read this agreement before you install Ostrel. By choosing \"I Agree\" you accept "
    "its terms; choose \"No\" to leave setup without installing anything.\r\n"
    "\r\n"
    "1. Ostrel, its database files and its help pages are licensed, not sold. You may install "
    "and use one copy on each handheld device that you own or use.\r\n"
    "\r\n"
    "2. You may make copies of the installation package for backup purposes. You may not "
    "rent, lease or sell the software, and you may not pass it on except together with the "
    "device on which it is installed.\r\n"
    "\r\n"
    "3. Ostrel drives other programs on your device by sending them the same messages a user "
    "would cause. Its results depend on those programs; check what a restored bookmark shows "
    "before you rely on it.\r\n"
    "\r\n"
    "4. The software is provided \"as is\", without warranty of any kind. In no event shall "
    "the authors be liable for any damages, including lost data, arising from its use or "
    "from the inability to use it.\r\n"
    "\r\n"
    "5. This agreement ends when you remove Ostrel from all your devices and destroy your "
    "copies of the package.\r\n";

// Package files looked up in the current directory, copied in this order.
static const char *const g_apszPackage[] = {"Setup.exe", "Ostrel*.cab", "Ostrel*.htm",
                                            "Ostrel.ini"};

static HINSTANCE g_hInstance;     // the program's instance
static HWND g_hwndMain;           // the title window
static HBRUSH g_hbrBackground;    // blue background of the title window
static HFONT g_hfontTitle;        // large italic font of the product name
static HBITMAP g_hbmSplash;       // splash bitmap 118, or NULL
static HDC g_hdcSplash;           // memory DC that holds the splash bitmap, or NULL
static BITMAP g_bmSplash;         // size of the splash bitmap
static UINT_PTR g_uWaitTimer;     // identifier of the wait timer, 0 when none is set

// AppendText: appends pszText to the NUL-terminated text in pszBuf of cchBuf characters.
// Returns FALSE and leaves pszBuf unchanged when the result would not fit.
static BOOL AppendText(char *pszBuf, size_t cchBuf, const char *pszText)
{
    size_t cchHave = strlen(pszBuf);
    size_t cchAdd = strlen(pszText);
    if (cchHave + cchAdd >= cchBuf)
        return FALSE;
    memcpy(pszBuf + cchHave, pszText, cchAdd + 1);
    return TRUE;
}

// JoinText: pszBuf = the NUL-terminated fragments of apsz (cut to cchBuf - 1 characters).
static void JoinText(char *pszBuf, size_t cchBuf, const char *const *apsz, size_t cFragments)
{
    size_t cch = 0;
    for (size_t i = 0; i < cFragments; i++) {
        for (const char *p = apsz[i]; *p && cch + 1 < cchBuf; p++)
            pszBuf[cch++] = *p;
    }
    pszBuf[cch] = '\0';
}

// --- dialogs ---------------------------------------------------------------------------------

// The question dialogs end with 1 for "OK" and 0 for "Cancel"; TRUE when the command was one of them.
static INT_PTR EndOnOkOrCancel(HWND hDlg, WPARAM wParam)
{
    if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)
        return FALSE;
    EndDialog(hDlg, LOWORD(wParam) == IDOK ? 1 : 0);
    return TRUE;
}

// LicenseDlgProc: dialog 103. Ends with 1 for "I Agree", 0 for "No".
static INT_PTR CALLBACK LicenseDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (uMsg) {
    case WM_INITDIALOG:
        SetWindowTextA(hDlg, g_szProduct);
        SetDlgItemTextA(hDlg, IDC_LICENSE_TEXT, g_szLicense);
        return TRUE;
    case WM_COMMAND:
        return EndOnOkOrCancel(hDlg, wParam);
    }
    return FALSE;
}

// WelcomeDlgProc: dialog 102. Ends with 1 for "OK", 0 for "Cancel".
static INT_PTR CALLBACK WelcomeDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (uMsg) {
    case WM_INITDIALOG: {
        static const char *const apsz[] = {
            "Wellcome to Brenvik ", g_szProduct,
            " setup. Press \"OK\"  button to start installation on your device."};
        char szText[256];
        JoinText(szText, sizeof szText, apsz, 3);
        SetWindowTextA(hDlg, g_szProduct);
        SetDlgItemTextA(hDlg, IDC_WELCOME_TEXT, szText);
        return TRUE;
    }
    case WM_COMMAND:
        return EndOnOkOrCancel(hDlg, wParam);
    }
    return FALSE;
}

// SetResultText: puts the message for a result code into control 1002; other codes set nothing.
static void SetResultText(HWND hDlg, LPARAM lCode)
{
    static const char *const apszCancelled[] = {
        "Setup did not make changes to your desktop and device. You may install ", g_szProduct,
        " later."};
    char szText[512];
    switch (lCode) {
    case SETUP_CANCELLED:
        JoinText(szText, sizeof szText, apszCancelled, 3);
        break;
    case SETUP_NO_APPMGR:
        lstrcpynA(szText,
                  "Setup cannot find Application Manager to install the software on your "
                  "device. Perhaps Windows CE services are not installed properly.",
                  sizeof szText);
        break;
    case SETUP_NO_APPMGR_PATH:
        lstrcpynA(szText,
                  "Setup cannot find some system data necessary to install the software on "
                  "your device. Perhaps Windows CE services are not installed properly.",
                  sizeof szText);
        break;
    default:
        return;
    }
    SetDlgItemTextA(hDlg, IDC_RESULT_TEXT, szText);
}

// ResultDlgProc: dialog 104; the init parameter is the result code.
static INT_PTR CALLBACK ResultDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_INITDIALOG:
        SetWindowTextA(hDlg, g_szProduct);
        SetResultText(hDlg, lParam);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            EndDialog(hDlg, 1);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// ProgressDlgProc: dialog 111, the modeless frame of the copy progress bar.
static INT_PTR CALLBACK ProgressDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    if (uMsg == WM_INITDIALOG) {
        SetWindowTextA(hDlg, g_szProduct);
        return TRUE;
    }
    return FALSE;
}

// --- copy progress ---------------------------------------------------------------------------

// CreateCopyProgress: shows dialog 111 with the heading and the folder, and a progress bar of
// nSteps steps in place of control 1008. Returns the bar (destroy with DestroyCopyProgress), or
// NULL when the dialog or the bar cannot be created.
static HWND CreateCopyProgress(int nSteps, const char *pszFolder, const char *pszHeading)
{
    HWND hDlg = CreateDialogParamA(g_hInstance, MAKEINTRESOURCEA(IDD_SETUP_PROGRESS), g_hwndMain,
                                   ProgressDlgProc, 0);
    if (hDlg == NULL)
        return NULL;
    HWND hwndPlace = GetDlgItem(hDlg, IDC_PROGRESS_BAR);
    RECT rc = {0, 0, 0, 0};
    GetClientRect(hwndPlace, &rc);
    SetWindowTextA(GetDlgItem(hDlg, IDC_PROGRESS_FOLDER), pszFolder);
    SetWindowTextA(GetDlgItem(hDlg, IDC_PROGRESS_HEAD), pszHeading);
    HWND hwndBar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD, rc.left, rc.top,
                                   rc.right - rc.left, rc.bottom - rc.top, hwndPlace, NULL,
                                   g_hInstance, NULL);
    if (hwndBar == NULL) {
        DestroyWindow(hDlg);
        return NULL;
    }
    ShowWindow(hDlg, SW_SHOW);
    UpdateWindow(hDlg);
    SetWindowPos(hDlg, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(hwndBar, SW_SHOW);
    UpdateWindow(hwndBar);
    SendMessageA(hwndBar, PBM_SETRANGE, 0, MAKELPARAM(0, nSteps));
    SendMessageA(hwndBar, PBM_SETSTEP, 1, 0);
    return hwndBar;
}

// DestroyCopyProgress: destroys the bar and dialog 111 around it.
static void DestroyCopyProgress(HWND hwndBar)
{
    HWND hDlg = GetParent(GetParent(hwndBar));
    DestroyWindow(hwndBar);
    if (hDlg != NULL)
        DestroyWindow(hDlg);
}

// --- installation ----------------------------------------------------------------------------

// EnterOrCreateFolder: makes pszFolder current, or creates it when it cannot be entered.
static void EnterOrCreateFolder(const char *pszFolder)
{
    if (!SetCurrentDirectoryA(pszFolder))
        CreateDirectoryA(pszFolder, NULL);
}

// CopyPackageFile: copies pszSource from the current directory to the folder pszFolder (which
// ends with a backslash) under the same name; steps the bar when there is one. A target path
// that does not fit MAX_PATH is skipped; copy failures are not examined.
static void CopyPackageFile(const char *pszSource, const char *pszFolder, HWND hwndBar)
{
    char szTarget[MAX_PATH];
    lstrcpynA(szTarget, pszFolder, sizeof szTarget);
    if (AppendText(szTarget, sizeof szTarget, pszSource))
        CopyFileA(pszSource, szTarget, FALSE);
    if (hwndBar != NULL)
        SendMessageA(hwndBar, PBM_STEPIT, 0, 0);
}

// CopyPackage: copies the package files of the current directory into pszFolder (ending with a
// backslash), in the order of g_apszPackage; patterns copy every match in directory order.
static void CopyPackage(const char *pszFolder, HWND hwndBar)
{
    for (size_t i = 0; i < sizeof g_apszPackage / sizeof g_apszPackage[0]; i++) {
        const char *pszName = g_apszPackage[i];
        if (strchr(pszName, '*') == NULL) {
            CopyPackageFile(pszName, pszFolder, hwndBar);
            continue;
        }
        WIN32_FIND_DATAA fd;
        HANDLE hFind = FindFirstFileA(pszName, &fd);
        if (hFind == INVALID_HANDLE_VALUE)
            continue;
        do {
            CopyPackageFile(fd.cFileName, pszFolder, hwndBar);
        } while (FindNextFileA(hFind, &fd));
        FindClose(hFind);
    }
}

// ReadAppMgrPath: reads the Application Manager's full path from its App Paths key into
// pszPath (MAX_PATH characters). Returns SETUP_OK, SETUP_NO_APPMGR when the key cannot be
// opened, or SETUP_NO_APPMGR_PATH when its default value is missing or too short to hold
// a folder followed by "ceappmgr.exe".
static int ReadAppMgrPath(char *pszPath)
{
    HKEY hKey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, g_szAppMgrKey, 0, KEY_QUERY_VALUE, &hKey) !=
        ERROR_SUCCESS)
        return SETUP_NO_APPMGR;
    char szValue[MAX_PATH + 1];   // one more than the value may fill, for the terminator
    DWORD cbValue = MAX_PATH;
    LONG lErr = RegQueryValueExA(hKey, NULL, NULL, NULL, (BYTE *)szValue, &cbValue);
    RegCloseKey(hKey);
    if (lErr != ERROR_SUCCESS)
        return SETUP_NO_APPMGR_PATH;
    szValue[cbValue <= MAX_PATH ? cbValue : MAX_PATH] = '\0';
    if (strlen(szValue) < strlen(g_szAppMgrFile))
        return SETUP_NO_APPMGR_PATH;
    lstrcpynA(pszPath, szValue, MAX_PATH);
    return SETUP_OK;
}

// StartAppMgr: starts the Application Manager pszAppMgr with the quoted description file path.
static void StartAppMgr(const char *pszAppMgr, const char *pszDescription)
{
    char szCmdLine[2 * MAX_PATH + 8];   // two quoted paths and a blank always fit
    szCmdLine[0] = '\0';
    if (!AppendText(szCmdLine, sizeof szCmdLine, "\"") ||
        !AppendText(szCmdLine, sizeof szCmdLine, pszAppMgr) ||
        !AppendText(szCmdLine, sizeof szCmdLine, "\" \"") ||
        !AppendText(szCmdLine, sizeof szCmdLine, pszDescription) ||
        !AppendText(szCmdLine, sizeof szCmdLine, "\""))
        return;
    char szDesktop[1] = "";
    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.lpDesktop = szDesktop;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION pi;
    if (CreateProcessA(NULL, szCmdLine, NULL, NULL, FALSE,
                       CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS, NULL, NULL, &si, &pi)) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
}

// InstallPackage: copies the package from the current directory into "HPC Applications\Ostrel"
// in the Application Manager's folder (nothing is copied when that folder is the current one)
// and starts the Application Manager with the description file there. Returns SETUP_OK,
// SETUP_NO_APPMGR or SETUP_NO_APPMGR_PATH; on the latter two no folder has been touched.
static int InstallPackage(void)
{
    char szAppMgr[MAX_PATH];
    int nCode = ReadAppMgrPath(szAppMgr);
    if (nCode != SETUP_OK)
        return nCode;

    // The Application Manager's folder, with its trailing backslash.
    char szFolder[MAX_PATH];
    lstrcpynA(szFolder, szAppMgr, (int)(strlen(szAppMgr) - strlen(g_szAppMgrFile) + 1));
    char szHpcApps[MAX_PATH];
    lstrcpynA(szHpcApps, szFolder, sizeof szHpcApps);
    if (!AppendText(szHpcApps, sizeof szHpcApps, "HPC Applications") ||
        !AppendText(szFolder, sizeof szFolder, "HPC Applications\\") ||
        !AppendText(szFolder, sizeof szFolder, g_szProduct))
        return SETUP_NO_APPMGR_PATH;
    // The description file path must fit too, before any folder is made.
    char szDescription[MAX_PATH];
    lstrcpynA(szDescription, szFolder, sizeof szDescription);
    if (!AppendText(szDescription, sizeof szDescription, "\\") ||
        !AppendText(szDescription, sizeof szDescription, g_szDescription))
        return SETUP_NO_APPMGR_PATH;

    char szCurrent[MAX_PATH];
    DWORD cchCurrent = GetCurrentDirectoryA(sizeof szCurrent, szCurrent);
    if (cchCurrent == 0 || cchCurrent >= sizeof szCurrent)
        szCurrent[0] = '\0';

    EnterOrCreateFolder(szHpcApps);
    EnterOrCreateFolder(szFolder);

    if (lstrcmpiA(szFolder, szCurrent) != 0) {
        HWND hwndBar = CreateCopyProgress(12, szFolder, "Copying distributive to:");
        AppendText(szFolder, sizeof szFolder, "\\");   // fits: the description path did
        SetCurrentDirectoryA(szCurrent);
        CopyPackage(szFolder, hwndBar);
        if (hwndBar != NULL)
            DestroyCopyProgress(hwndBar);
    }
    StartAppMgr(szAppMgr, szDescription);
    return SETUP_OK;
}

// --- main window -----------------------------------------------------------------------------

// PaintTitle: the splash bitmap in the middle (dark pixels white, light pixels show the blue
// background) and the product name in the top-left corner.
static void PaintTitle(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HGDIOBJ hfontOld = SelectObject(hdc, g_hfontTitle);
    if (g_hdcSplash != NULL)
        BitBlt(hdc, rc.right / 2 - g_bmSplash.bmWidth / 2, rc.bottom / 2 - g_bmSplash.bmHeight / 2,
               g_bmSplash.bmWidth, g_bmSplash.bmHeight, g_hdcSplash, 0, 0, MERGEPAINT);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(200, 0, 200));
    rc.left += 20;
    DrawTextA(hdc, g_szProduct, -1, &rc, DT_SINGLELINE | DT_NOCLIP);
    SelectObject(hdc, hfontOld);
    EndPaint(hwnd, &ps);
}

// OnWelcome: the welcome dialog; OK installs. Posts the wait or the result step.
static void OnWelcome(HWND hwnd)
{
    int nCode = SETUP_CANCELLED;
    if (DialogBoxParamA(g_hInstance, MAKEINTRESOURCEA(IDD_SETUP_WELCOME), hwnd, WelcomeDlgProc,
                        0) == 1)
        nCode = InstallPackage();
    if (nCode == SETUP_OK)
        PostMessageA(hwnd, WM_SETUP_WAIT, 0, 0);
    else
        PostMessageA(hwnd, WM_SETUP_RESULT, (WPARAM)nCode, 0);
}

// OnTimer: ends the program once no Application Manager window is left.
static void OnTimer(HWND hwnd)
{
    if (FindWindowA(g_szAppMgrClass, NULL) == NULL)
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
}

// SetupWndProc: the title window, driven by the chain of private messages.
static LRESULT CALLBACK SetupWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_CREATE:
        PostMessageA(hwnd, WM_SETUP_LICENSE, 0, 0);
        break;
    case WM_SETUP_LICENSE:
        if (DialogBoxParamA(g_hInstance, MAKEINTRESOURCEA(IDD_SETUP_LICENSE), hwnd,
                            LicenseDlgProc, 0) == 1)
            PostMessageA(hwnd, WM_SETUP_WELCOME, 0, 0);
        else
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return 1;
    case WM_SETUP_WELCOME:
        OnWelcome(hwnd);
        return 1;
    case WM_SETUP_RESULT:
        DialogBoxParamA(g_hInstance, MAKEINTRESOURCEA(IDD_SETUP_RESULT), hwnd, ResultDlgProc,
                        (LPARAM)wParam);
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
        DefWindowProcA(hwnd, uMsg, wParam, lParam);
        return 1;
    case WM_SETUP_WAIT:
        g_uWaitTimer = SetTimer(hwnd, IDT_SETUP_WAIT, SETUP_WAIT_MS, NULL);
        if (g_uWaitTimer == 0)
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return 1;
    case WM_TIMER:
        OnTimer(hwnd);
        return 1;
    case WM_PAINT:
        PaintTitle(hwnd);
        break;
    case WM_DESTROY:
        if (g_uWaitTimer != 0)
            KillTimer(hwnd, g_uWaitTimer);
        PostQuitMessage(0);
        break;
    }
    return DefWindowProcA(hwnd, uMsg, wParam, lParam);
}

// LoadSplash: loads bitmap 118 into a memory DC compatible with the main window.
static void LoadSplash(void)
{
    if (g_hbmSplash == NULL)
        return;
    HDC hdcMain = GetDC(g_hwndMain);
    g_hdcSplash = CreateCompatibleDC(hdcMain);
    ReleaseDC(g_hwndMain, hdcMain);
    if (g_hdcSplash == NULL)
        return;
    SelectObject(g_hdcSplash, g_hbmSplash);
    GetObjectA(g_hbmSplash, sizeof g_bmSplash, &g_bmSplash);
}

// WinMain: 1 when a setup window is already open or after a normal end; 0 when the class or the
// window cannot be created.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR pszCmdLine, int nShow)
{
    (void)hPrevInstance;
    (void)pszCmdLine;
    (void)nShow;
    g_hInstance = hInstance;
    if (FindWindowA(g_szProduct, NULL) != NULL)
        return 1;

    g_hbrBackground = CreateSolidBrush(RGB(0, 0, 200));
    g_hfontTitle = CreateFontA(80, 0, 0, 0, 700, TRUE, FALSE, FALSE, ANSI_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               FF_ROMAN | DEFAULT_PITCH, NULL);
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = SetupWndProc;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIconA(hInstance, MAKEINTRESOURCEA(IDI_SETUP));
    wc.hbrBackground = g_hbrBackground;
    wc.lpszClassName = g_szProduct;
    if (!RegisterClassA(&wc))
        return 0;
    InitCommonControls();
    g_hbmSplash = LoadBitmapA(hInstance, MAKEINTRESOURCEA(IDB_SETUP_SPLASH));

    g_hwndMain = CreateWindowExA(0, g_szProduct, g_szProduct, WS_OVERLAPPEDWINDOW | WS_MAXIMIZE,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, NULL,
                                 NULL, hInstance, NULL);
    if (g_hwndMain == NULL)
        return 0;
    ShowWindow(g_hwndMain, SW_SHOWMAXIMIZED);
    LoadSplash();

    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) == 1) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (g_hdcSplash != NULL)
        DeleteDC(g_hdcSplash);
    if (g_hbmSplash != NULL)
        DeleteObject(g_hbmSplash);
    return 1;
}
