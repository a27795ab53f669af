// OstrelSetup: the device setup library. The Windows CE Application Manager loads it while it
// installs or removes the Ostrel package and calls the four hooks below (the Application
// Manager's own signatures and result codes).
#ifndef OSTREL_DEVSETUP_H
#define OSTREL_DEVSETUP_H

#ifdef _WIN32
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
#else
#include <wince.h>
#endif

// Reasons of the library entry point (the values of the system's loader).
#ifndef DLL_PROCESS_ATTACH
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#endif

// Results of the hooks.
typedef enum {
    codeINSTALL_INIT_CONTINUE = 0,   // go on with the installation
    codeINSTALL_INIT_CANCEL = 1      // cancel it
} codeINSTALL_INIT;
typedef enum {
    codeINSTALL_EXIT_DONE = 0,       // installation done
    codeINSTALL_EXIT_UNINSTALL = 1   // undo the installation
} codeINSTALL_EXIT;
typedef enum {
    codeUNINSTALL_INIT_CONTINUE = 0  // go on with the removal
} codeUNINSTALL_INIT;
typedef enum {
    codeUNINSTALL_EXIT_DONE = 0      // removal done
} codeUNINSTALL_EXIT;

extern "C" {

// Install_Init: before the package's files are copied. A repeated call (fFirstCall 0) means the
// device lacks space: tells the user and cancels. An earlier installation is reported (the user
// must close Ostrel) and the installation goes on.
codeINSTALL_INIT Install_Init(HWND hwndParent, BOOL fFirstCall, BOOL fPreviouslyInstalled,
                              LPCTSTR pszInstallDir);

// Install_Exit: after the files are copied. Failed files, registry keys or values undo the
// installation after a message (failed folders and shortcuts are not counted). Otherwise moves
// the locale file, records pszInstallDir as HKCU\Software\Brenvik2\Ostrel InstDir (undoing the
// installation after a message when it cannot) and shows the success dialog.
codeINSTALL_EXIT Install_Exit(HWND hwndParent, LPCTSTR pszInstallDir, WORD cFailedDirs,
                              WORD cFailedFiles, WORD cFailedRegKeys, WORD cFailedRegVals,
                              WORD cFailedShortcuts);

// Uninstall_Init: before the package is removed; does nothing and lets the removal go on.
codeUNINSTALL_INIT Uninstall_Init(HWND hwndParent, LPCTSTR pszInstallDir);

// Uninstall_Exit: after the package is removed; does nothing. (The Windows DLL exports
// Uninstall_Init under this name too; the device build has it as its own function.)
codeUNINSTALL_EXIT Uninstall_Exit(HWND hwndParent);

// DllMain: the library's entry point, called by the loader (on the emulated device, by the host
// that plays the Application Manager) with the library's module handle. Keeps that handle, which
// finds dialog 101; DLL_PROCESS_DETACH waits one second before it returns. Always TRUE.
BOOL WINAPI DllMain(HINSTANCE hinstDll, DWORD dwReason, LPVOID pvReserved);

}  // extern "C"

#endif
