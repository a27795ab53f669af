// OstrelSetup: the install and uninstall hooks that the Application Manager calls on the device,
// with their messages, the locale file move, the InstDir registry value and the success dialog.
// The same source builds for the emulated device (wince.h) and as a Windows DLL (mingw-w64).
#include "devsetup.h"

#include "devsetup/devsetup_ids.h"

#define SETUP_MESSAGE_CCH 1000   // characters of a composed message, terminator included

static const WCHAR g_szProduct[] = TEXT("Ostrel");
static const WCHAR g_szCaption[] = TEXT("Ostrel Setup");
static const WCHAR g_szLocaleName[] = TEXT("\\ostrl.lcl");
static const WCHAR g_szLocaleTarget[] = TEXT("\\Program Files\\Dovetyn\\Locals\\ostrl.lcl");
static const WCHAR g_szLocalePattern[] = TEXT("\\Program Files\\Dovetyn\\Locals\\*.*");
static const WCHAR g_szCompanyKey[] = TEXT("Software\\Brenvik2");
static const WCHAR g_szProductKey[] = TEXT("Ostrel");
static const WCHAR g_szInstDir[] = TEXT("InstDir");

static HINSTANCE g_hModule;   // this library, to find dialog 101 among its resources

// TextLength: characters of a NUL-terminated text.
static size_t TextLength(LPCWSTR psz)
{
    size_t cch = 0;
    while (psz[cch] != 0)
        cch++;
    return cch;
}

// AppendCut: appends psz to the text of pszBuf (cchBuf characters), cutting what does not fit.
static void AppendCut(LPWSTR pszBuf, size_t cchBuf, LPCWSTR psz)
{
    size_t cch = TextLength(pszBuf);
    while (*psz != 0 && cch + 1 < cchBuf)
        pszBuf[cch++] = *psz++;
    pszBuf[cch] = 0;
}

// JoinPath: pszBuf = pszFirst followed by pszSecond. FALSE (pszBuf empty) when it does not fit.
static BOOL JoinPath(LPWSTR pszBuf, size_t cchBuf, LPCWSTR pszFirst, LPCWSTR pszSecond)
{
    size_t cchFirst = TextLength(pszFirst), cchSecond = TextLength(pszSecond);
    pszBuf[0] = 0;
    if (cchFirst + cchSecond >= cchBuf)
        return FALSE;
    AppendCut(pszBuf, cchBuf, pszFirst);
    AppendCut(pszBuf, cchBuf, pszSecond);
    return TRUE;
}

// SetupMessage: joins up to four fragments (NULL for those not used) and shows them in a message
// box owned by hwndOwner with the caption "Ostrel Setup". Gives MessageBoxW's result.
static int SetupMessage(HWND hwndOwner, LPCWSTR psz1, LPCWSTR psz2, LPCWSTR psz3, LPCWSTR psz4,
                        UINT uStyle)
{
    WCHAR szText[SETUP_MESSAGE_CCH];
    LPCWSTR apsz[4] = {psz1, psz2, psz3, psz4};
    szText[0] = 0;
    for (int i = 0; i < 4; i++) {
        if (apsz[i] != NULL)
            AppendCut(szText, SETUP_MESSAGE_CCH, apsz[i]);
    }
    return MessageBoxW(hwndOwner, szText, g_szCaption, uStyle);
}

// IsDotEntry: the "." and ".." entries that desktop file systems list in every folder (the
// device lists neither); they are not the folder's content.
static BOOL IsDotEntry(const WIN32_FIND_DATAW *pfd)
{
    const WCHAR *p = pfd->cFileName;
    return p[0] == '.' && (p[1] == 0 || (p[1] == '.' && p[2] == 0));
}

// LocaleTargetTakesFiles: whether the locale folder exists and its first entry is a file.
static BOOL LocaleTargetTakesFiles(void)
{
    WIN32_FIND_DATAW fd;
    HANDLE hFind = FindFirstFileW(g_szLocalePattern, &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL fFound = TRUE;
    while (fFound && IsDotEntry(&fd))
        fFound = FindNextFileW(hFind, &fd);
    FindClose(hFind);
    return fFound && (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// MoveLocaleFile: copies <installation folder>\ostrl.lcl into the locale folder when that folder
// holds files, then deletes it from the installation folder in every case. Nothing is reported.
// An installation folder too long for the file's path is left alone.
static void MoveLocaleFile(LPCWSTR pszInstallDir)
{
    WCHAR szSource[MAX_PATH];
    if (!JoinPath(szSource, MAX_PATH, pszInstallDir, g_szLocaleName))
        return;
    if (LocaleTargetTakesFiles())
        CopyFileW(szSource, g_szLocaleTarget, FALSE);
    DeleteFileW(szSource);
}

// SaveInstallDir: sets HKCU\Software\Brenvik2\Ostrel, value InstDir (REG_SZ), to the installation
// folder with its terminating NUL. Both keys must exist already. Nonzero when the value was set.
static BOOL SaveInstallDir(LPCWSTR pszInstallDir)
{
    HKEY hkCompany, hkProduct;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, g_szCompanyKey, 0, KEY_READ, &hkCompany) !=
        ERROR_SUCCESS)
        return FALSE;
    BOOL fSaved = FALSE;
    if (RegOpenKeyExW(hkCompany, g_szProductKey, 0, KEY_SET_VALUE, &hkProduct) == ERROR_SUCCESS) {
        DWORD cb = (DWORD)(sizeof(WCHAR) * (TextLength(pszInstallDir) + 1));
        fSaved = RegSetValueExW(hkProduct, g_szInstDir, 0, REG_SZ, (const BYTE *)pszInstallDir,
                                cb) == ERROR_SUCCESS;
        RegCloseKey(hkProduct);
    }
    RegCloseKey(hkCompany);
    return fSaved;
}

// SuccessDlgProc: dialog 101, the "successfully installed" box.
static INT_PTR CALLBACK SuccessDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (uMsg) {
    case WM_INITDIALOG:
        SetWindowTextW(hDlg, g_szCaption);
        SetWindowTextW(GetDlgItem(hDlg, IDC_SUCCESS_PRODUCT), g_szCaption);
        SetForegroundWindow(hDlg);
        ShowWindow(hDlg, SW_SHOW);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            EndDialog(hDlg, IDOK);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// ShowSuccess: dialog 101 from this library's resources, modal, without an owner window.
static void ShowSuccess(void)
{
    HRSRC hrsrc = FindResourceW(g_hModule, MAKEINTRESOURCEW(IDD_DEVSETUP_SUCCESS), RT_DIALOG);
    if (hrsrc == NULL)
        return;
    HGLOBAL hglb = LoadResource(g_hModule, hrsrc);
    LPCDLGTEMPLATEW pTemplate = (LPCDLGTEMPLATEW)LockResource(hglb);
    if (pTemplate != NULL)
        DialogBoxIndirectParamW(g_hModule, pTemplate, NULL, SuccessDlgProc, 0);
}

extern "C" {

codeINSTALL_INIT Install_Init(HWND hwndParent, BOOL fFirstCall, BOOL fPreviouslyInstalled,
                              LPCTSTR pszInstallDir)
{
    (void)pszInstallDir;
    if (!fFirstCall) {
        SetupMessage(hwndParent, TEXT("Not enough space to install "), g_szProduct, TEXT("."),
                     NULL, MB_SETFOREGROUND);
        return codeINSTALL_INIT_CANCEL;
    }
    if (!fPreviouslyInstalled)
        return codeINSTALL_INIT_CONTINUE;
    SetupMessage(hwndParent, g_szProduct,
                 TEXT("  is detected on your device. To update the current installation make sure "),
                 g_szProduct, TEXT(" is closed."), MB_SETFOREGROUND);
    return codeINSTALL_INIT_CONTINUE;
}

codeINSTALL_EXIT Install_Exit(HWND hwndParent, LPCTSTR pszInstallDir, WORD cFailedDirs,
                              WORD cFailedFiles, WORD cFailedRegKeys, WORD cFailedRegVals,
                              WORD cFailedShortcuts)
{
    (void)cFailedDirs;
    (void)cFailedShortcuts;
    if ((int)cFailedFiles + (int)cFailedRegKeys + (int)cFailedRegVals != 0) {
        SetupMessage(hwndParent, TEXT("Some installation data were not copied!\nPlease reinstall "),
                     g_szProduct, TEXT("."), NULL, MB_SETFOREGROUND);
        return codeINSTALL_EXIT_UNINSTALL;
    }
    MoveLocaleFile(pszInstallDir);
    if (!SaveInstallDir(pszInstallDir)) {
        SetupMessage(hwndParent, TEXT("Can not save installation directory. "), g_szProduct,
                     TEXT(" setup will be terminated."), NULL, MB_SETFOREGROUND);
        return codeINSTALL_EXIT_UNINSTALL;
    }
    ShowSuccess();
    return codeINSTALL_EXIT_DONE;
}

codeUNINSTALL_INIT Uninstall_Init(HWND hwndParent, LPCTSTR pszInstallDir)
{
    (void)hwndParent;
    (void)pszInstallDir;
    return codeUNINSTALL_INIT_CONTINUE;
}

#ifndef _WIN32
// The Windows DLL's module definition exports Uninstall_Init itself as Uninstall_Exit; a device
// build without one gets this twin, which likewise does nothing.
codeUNINSTALL_EXIT Uninstall_Exit(HWND hwndParent)
{
    (void)hwndParent;
    return codeUNINSTALL_EXIT_DONE;
}
#endif

// DllMain: keeps the module handle; unloading waits one second before it returns.
BOOL WINAPI DllMain(HINSTANCE hinstDll, DWORD dwReason, LPVOID pvReserved)
{
    (void)pvReserved;
    g_hModule = hinstDll;
    if (dwReason == DLL_PROCESS_DETACH)
        Sleep(1000);
    return TRUE;
}

}  // extern "C"
