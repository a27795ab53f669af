// The agent on the emulated device: its installation (program table entries, folder, help file)
// and the help viewer peghelp.exe that its Help command starts.
#ifndef OSTREL_AGENT_INSTALL_H
#define OSTREL_AGENT_INSTALL_H

#include "wince.h"

#define HELP_PROGRAM_PATH TEXT("\\Windows\\peghelp.exe")  // the help viewer in the program table
#define HELP_FILE_PATH TEXT("\\Windows\\Ostrel.htp")       // the agent's help file
#define PEGHELP_CLASS TEXT("PegHelp")                      // the help viewer's window class

// Adds ostrel.exe (AGENT_PROGRAM_PATH) and the help viewer peghelp.exe to the running device's
// program table, makes the agent's folder and writes the help file Ostrel.htp. FALSE on failure.
BOOL AgentInstall(void);
// The help viewer: shows the help file named by its command line (looked up in \Windows when the
// name has no folder) in a read-only window of class PEGHELP_CLASS.
int WINAPI PegHelpMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nShowCmd);

#endif
