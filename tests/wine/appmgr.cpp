// Stand-in for the Windows CE Application Manager in the Wine tests: records the command line it
// was started with into cmdline.txt beside itself, then shows a window of class "CEAppMgr" for a
// few seconds (OSTREL_APPMGR_MS milliseconds, 7000 by default) and ends.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define IDT_APPMGR_CLOSE 1

// RecordCommandLine: writes the process's command line, unchanged, to cmdline.txt beside the exe.
static void RecordCommandLine(void)
{
    char szPath[MAX_PATH];
    DWORD cch = GetModuleFileNameA(NULL, szPath, MAX_PATH);
    if (cch == 0 || cch >= MAX_PATH)
        return;
    char *pszSlash = strrchr(szPath, '\\');
    if (pszSlash == NULL || (size_t)(pszSlash - szPath) + 13 >= MAX_PATH)
        return;
    strcpy(pszSlash + 1, "cmdline.txt");
    FILE *pf = fopen(szPath, "wb");
    if (pf == NULL)
        return;
    fputs(GetCommandLineA(), pf);
    fclose(pf);
}

static LRESULT CALLBACK AppMgrWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_TIMER:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, uMsg, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    RecordCommandLine();
    UINT uShowMs = 7000;
    const char *pszMs = getenv("OSTREL_APPMGR_MS");
    if (pszMs != NULL && atoi(pszMs) > 0)
        uShowMs = (UINT)atoi(pszMs);

    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = AppMgrWndProc;
    wc.hInstance = hInstance;
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "CEAppMgr";
    if (!RegisterClassA(&wc))
        return 2;
    HWND hwnd = CreateWindowExA(0, "CEAppMgr", "Application Manager (stand-in)",
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320, 160, NULL, NULL,
                                hInstance, NULL);
    if (hwnd == NULL)
        return 3;
    SetTimer(hwnd, IDT_APPMGR_CLOSE, uShowMs, NULL);
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
