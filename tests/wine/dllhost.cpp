// Host of the device setup library's Windows DLL in the Wine tests: loads OstrelSetup.dll, resolves
// its four hooks and calls them with chosen arguments and registry and file states, as the
// Application Manager would. Each call runs on a worker thread while the main thread reads every
// message box and dialog it shows and presses its OK button. Prints a transcript to stdout.
//
//   dllhost <OstrelSetup.dll>
#include <windows.h>
#include <stdio.h>
#include <string.h>

#define WAIT_LIMIT_MS 30000

typedef int(__cdecl *InstallInitFn)(HWND, BOOL, BOOL, LPCWSTR);
typedef int(__cdecl *InstallExitFn)(HWND, LPCWSTR, WORD, WORD, WORD, WORD, WORD);
typedef int(__cdecl *UninstallInitFn)(HWND, LPCWSTR);
typedef int(__cdecl *UninstallExitFn)(HWND);

static InstallInitFn g_pfnInstallInit;
static InstallExitFn g_pfnInstallExit;
static UninstallInitFn g_pfnUninstallInit;
static UninstallExitFn g_pfnUninstallExit;

static const wchar_t g_szInstallDir[] = L"C:\\Program Files\\Ostrel";
static const wchar_t g_szLocaleSource[] = L"C:\\Program Files\\Ostrel\\ostrl.lcl";
static const wchar_t g_szLocaleDir[] = L"C:\\Program Files\\Dovetyn\\Locals";
static const wchar_t g_szLocaleTarget[] = L"C:\\Program Files\\Dovetyn\\Locals\\ostrl.lcl";
static const wchar_t g_szLocaleOther[] = L"C:\\Program Files\\Dovetyn\\Locals\\other.lcl";

// One hook call: which hook and its arguments.
struct HookCall {
    const char *pszHook;   // "Install_Init", "Install_Exit", "Uninstall_Init", "Uninstall_Exit"
    int anArgs[5];         // Install_Init: first call, previously installed; Install_Exit: counts
    int nResult;           // out
};

static DWORD WINAPI CallThread(LPVOID pv)
{
    HookCall *pc = (HookCall *)pv;
    const int *a = pc->anArgs;
    if (strcmp(pc->pszHook, "Install_Init") == 0)
        pc->nResult = g_pfnInstallInit(NULL, a[0], a[1], g_szInstallDir);
    else if (strcmp(pc->pszHook, "Install_Exit") == 0)
        pc->nResult = g_pfnInstallExit(NULL, g_szInstallDir, (WORD)a[0], (WORD)a[1], (WORD)a[2],
                                       (WORD)a[3], (WORD)a[4]);
    else if (strcmp(pc->pszHook, "Uninstall_Init") == 0)
        pc->nResult = g_pfnUninstallInit(NULL, g_szInstallDir);
    else
        pc->nResult = g_pfnUninstallExit(NULL);
    return 0;
}

// PrintWide: a UTF-16 text as ASCII, line breaks shown as \n.
static void PrintWide(const wchar_t *psz)
{
    for (; *psz; psz++) {
        if (*psz == L'\r')
            continue;
        if (*psz == L'\n')
            fputs("\\n", stdout);
        else
            putchar(*psz < 128 ? (char)*psz : '?');
    }
}

static BOOL CALLBACK PrintStaticProc(HWND hwnd, LPARAM lParam)
{
    (void)lParam;
    wchar_t szClass[32], szText[1024];
    GetClassNameW(hwnd, szClass, 32);
    if (lstrcmpiW(szClass, L"Static") != 0 ||
        (GetWindowLongW(hwnd, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
        return TRUE;
    szText[0] = 0;
    SendMessageW(hwnd, WM_GETTEXT, 1024, (LPARAM)szText);
    if (szText[0] == 0)
        return TRUE;
    printf("    text %d: ", GetDlgCtrlID(hwnd));
    PrintWide(szText);
    putchar('\n');
    return TRUE;
}

struct FindBox {
    HWND hwnd;
};

static BOOL CALLBACK FindBoxProc(HWND hwnd, LPARAM lParam)
{
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hwnd, &dwPid);
    if (dwPid != GetCurrentProcessId() || !IsWindowVisible(hwnd))
        return TRUE;
    wchar_t szClass[16];
    GetClassNameW(hwnd, szClass, 16);
    if (lstrcmpW(szClass, L"#32770") != 0)
        return TRUE;
    ((FindBox *)lParam)->hwnd = hwnd;
    return FALSE;
}

// AnswerBox: prints a shown box (caption, texts, OK button) and presses OK.
static void AnswerBox(HWND hwnd)
{
    Sleep(200);
    wchar_t szText[256];
    GetWindowTextW(hwnd, szText, 256);
    printf("  box \"");
    PrintWide(szText);
    printf("\"\n");
    EnumChildWindows(hwnd, PrintStaticProc, 0);
    HWND hwndOk = GetDlgItem(hwnd, IDOK);
    if (hwndOk == NULL) {
        printf("    no OK button\n");
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return;
    }
    GetWindowTextW(hwndOk, szText, 256);
    printf("    press ");
    PrintWide(szText);
    putchar('\n');
    PostMessageW(hwndOk, BM_CLICK, 0, 0);
    for (int i = 0; i < WAIT_LIMIT_MS / 50 && IsWindow(hwnd) && IsWindowVisible(hwnd); i++)
        Sleep(50);
}

// RunCall: calls one hook on a worker thread, answering the boxes it shows; prints the result.
static void RunCall(const char *pszTitle, HookCall call)
{
    printf("call %s\n", pszTitle);
    HANDLE hThread = CreateThread(NULL, 0, CallThread, &call, 0, NULL);
    DWORD dwWaited = 0;
    while (WaitForSingleObject(hThread, 50) == WAIT_TIMEOUT) {
        FindBox fb = {NULL};
        EnumWindows(FindBoxProc, (LPARAM)&fb);
        if (fb.hwnd != NULL)
            AnswerBox(fb.hwnd);
        if ((dwWaited += 50) > WAIT_LIMIT_MS) {
            printf("  timeout\n");
            fflush(stdout);
            ExitProcess(2);
        }
    }
    CloseHandle(hThread);
    printf("  result %d\n", call.nResult);
    fflush(stdout);
}

static void WriteFileText(const wchar_t *pszPath, const char *pszText)
{
    HANDLE h = CreateFileW(pszPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD cb = 0;
    if (h != INVALID_HANDLE_VALUE) {
        WriteFile(h, pszText, (DWORD)strlen(pszText), &cb, NULL);
        CloseHandle(h);
    }
}

// PrintFile: "<label>: missing" or "<label>: "<content>"".
static void PrintFile(const char *pszLabel, const wchar_t *pszPath)
{
    char sz[256];
    DWORD cb = 0;
    HANDLE h = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        printf("  %s: missing\n", pszLabel);
        return;
    }
    ReadFile(h, sz, sizeof sz - 1, &cb, NULL);
    CloseHandle(h);
    sz[cb] = 0;
    printf("  %s: \"%s\"\n", pszLabel, sz);
}

// PrintInstDir: the InstDir value's type, size in bytes and text, or that it is missing.
static void PrintInstDir(void)
{
    HKEY hKey;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Brenvik2\\Ostrel", 0, KEY_READ, &hKey) !=
        ERROR_SUCCESS) {
        printf("  InstDir: no key\n");
        return;
    }
    BYTE ab[1024];
    DWORD dwType = 0, cb = sizeof ab - 2;
    LONG lErr = RegQueryValueExW(hKey, L"InstDir", NULL, &dwType, ab, &cb);
    RegCloseKey(hKey);
    if (lErr != ERROR_SUCCESS) {
        printf("  InstDir: missing\n");
        return;
    }
    const wchar_t *psz = (const wchar_t *)ab;
    size_t cch = cb / sizeof(wchar_t);
    printf("  InstDir: type %lu, %lu bytes, ends with NUL %d, \"", (unsigned long)dwType,
           (unsigned long)cb, cch > 0 && psz[cch - 1] == 0);
    ab[cb] = ab[cb + 1] = 0;
    PrintWide(psz);
    printf("\"\n");
}

// ResetState: the installation folder with a fresh locale file; the locale folder as asked
// (0 missing, 1 empty, 2 holding a file); the registry keys as asked (0 none, 1 only
// Software\Brenvik2, 2 both). InstDir is removed.
static void ResetState(int nLocaleDir, int nKeys)
{
    CreateDirectoryW(L"C:\\Program Files", NULL);
    CreateDirectoryW(g_szInstallDir, NULL);
    WriteFileText(g_szLocaleSource, "locale data");
    DeleteFileW(g_szLocaleTarget);
    DeleteFileW(g_szLocaleOther);
    RemoveDirectoryW(g_szLocaleDir);
    if (nLocaleDir >= 1) {
        CreateDirectoryW(L"C:\\Program Files\\Dovetyn", NULL);
        CreateDirectoryW(g_szLocaleDir, NULL);
    }
    if (nLocaleDir == 2)
        WriteFileText(g_szLocaleOther, "other locale");
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Brenvik2\\Ostrel");
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Brenvik2");
    HKEY hKey;
    if (nKeys >= 1 && RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Brenvik2", 0, NULL, 0,
                                      KEY_ALL_ACCESS, NULL, &hKey, NULL) == ERROR_SUCCESS)
        RegCloseKey(hKey);
    if (nKeys >= 2 && RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Brenvik2\\Ostrel", 0, NULL,
                                      0, KEY_ALL_ACCESS, NULL, &hKey, NULL) == ERROR_SUCCESS)
        RegCloseKey(hKey);
}

static void PrintState(void)
{
    PrintFile("locale source", g_szLocaleSource);
    PrintFile("locale target", g_szLocaleTarget);
    PrintInstDir();
}

// The Install_Exit cases: the state before the call, the counts, and a title.
struct ExitCase {
    const char *pszTitle;
    int nLocaleDir, nKeys;
    int anCounts[5];   // failed folders, files, registry keys, registry values, shortcuts
};

static const ExitCase g_aExitCases[] = {
    {"Install_Exit(1 failed file)", 2, 2, {0, 1, 0, 0, 0}},
    {"Install_Exit(1 failed registry key)", 2, 2, {0, 0, 1, 0, 0}},
    {"Install_Exit(1 failed registry value)", 2, 2, {0, 0, 0, 1, 0}},
    {"Install_Exit(3 failed folders, 2 failed shortcuts)", 2, 2, {3, 0, 0, 0, 2}},
    {"Install_Exit(locale folder empty)", 1, 2, {0, 0, 0, 0, 0}},
    {"Install_Exit(no locale folder)", 0, 2, {0, 0, 0, 0, 0}},
    {"Install_Exit(subkey Ostrel missing)", 2, 1, {0, 0, 0, 0, 0}},
};

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: dllhost <OstrelSetup.dll>\n");
        return 1;
    }
    HMODULE hDll = LoadLibraryA(argv[1]);
    if (hDll == NULL) {
        printf("cannot load %s\n", argv[1]);
        return 1;
    }
    static const char *const apszHooks[] = {"Install_Init", "Install_Exit", "Uninstall_Init",
                                            "Uninstall_Exit"};
    FARPROC apfn[4];
    for (int i = 0; i < 4; i++) {
        apfn[i] = GetProcAddress(hDll, apszHooks[i]);
        printf("export %s: %s\n", apszHooks[i], apfn[i] ? "resolved" : "missing");
        if (apfn[i] == NULL)
            return 1;
    }
    g_pfnInstallInit = (InstallInitFn)(void *)apfn[0];
    g_pfnInstallExit = (InstallExitFn)(void *)apfn[1];
    g_pfnUninstallInit = (UninstallInitFn)(void *)apfn[2];
    g_pfnUninstallExit = (UninstallExitFn)(void *)apfn[3];
    printf("Uninstall_Exit is Uninstall_Init: %s\n", apfn[2] == apfn[3] ? "yes" : "no");

    ResetState(2, 2);
    RunCall("Install_Init(first call 1, previously installed 0)", {"Install_Init", {1, 0}, -1});
    RunCall("Install_Init(first call 1, previously installed 1)", {"Install_Init", {1, 1}, -1});
    RunCall("Install_Init(first call 0, previously installed 0)", {"Install_Init", {0, 0}, -1});
    RunCall("Install_Init(first call 0, previously installed 1)", {"Install_Init", {0, 1}, -1});
    for (const ExitCase &c : g_aExitCases) {
        ResetState(c.nLocaleDir, c.nKeys);
        HookCall call = {"Install_Exit", {0}, -1};
        memcpy(call.anArgs, c.anCounts, sizeof call.anArgs);
        RunCall(c.pszTitle, call);
        PrintState();
    }
    RunCall("Uninstall_Init", {"Uninstall_Init", {0}, -1});
    RunCall("Uninstall_Exit", {"Uninstall_Exit", {0}, -1});

    DWORD dwStart = GetTickCount();
    FreeLibrary(hDll);
    printf("unloading took at least one second: %s\n",
           GetTickCount() - dwStart >= 990 ? "yes" : "no");
    return 0;
}
