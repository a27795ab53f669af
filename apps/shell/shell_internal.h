// Shared between the shell's sources: the desktop window and the settings dialog.
#ifndef APPS_SHELL_SHELL_INTERNAL_H
#define APPS_SHELL_SHELL_INTERNAL_H

#include "shell.h"

// Private messages of the shell's windows.
#define SHELL_WM_FRONTDIALOG (WM_APP + 1)  // to the desktop: bring the open settings dialog up
#define SHELL_WM_REFRESH (WM_APP + 2)      // to the settings dialog: show the key again if changed

extern HINSTANCE g_hShellInstance;  // the shell's instance (its resources)

// Opens the settings dialog owned by the desktop (modal on the shell's thread), or brings the
// open one to the front.
void ShellOpenSettings(HWND hwndDesktop);
// The open settings dialog, or NULL.
HWND ShellSettingsDialog(void);
// Reads the key again and, when it differs from what the desktop shows, lays the panes out
// anew and tells the open settings dialog.
void ShellDesktopReload(HWND hwndDesktop);

#endif
