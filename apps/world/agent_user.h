// The user of the agent on a world device: tap the tray icon, choose from the menu, name and save
// a bookmark, restore it, exit. Every action goes through the simulated user, as a person would.
// While the user waits for the agent (to start, to save, to restore) every message box the agent
// shows is read and answered with its OK button (the agent's messages offer OK alone).
#ifndef OSTREL_AGENT_USER_H
#define OSTREL_AGENT_USER_H

#include <string>
#include <vector>

#include "device_ui.h"

// Starts ostrel.exe from the program table and waits for its tray icon. FALSE when it did not
// come (the agent ended: *pError holds its message box text when it showed one, answered OK).
BOOL AgentUserStart(std::string* pError);
// Taps the tray icon (the taskbar first comes to the front, as a tap on the real taskbar does)
// with a menu choice queued: the menu path of item texts ({u"&Save BookMark"}, {u"My card"}).
BOOL AgentUserChoose(const std::vector<std::u16string>& path);
// Saves a bookmark of the program in front under pszName, on the root menu: "&Save BookMark",
// the name typed over the proposed one, "Add to the root menu" ticked, OK, and waits until the
// agent has written it. A message box shown on the way (a warning, or the refusal) is answered
// OK (the first one queued, so that it is pressed as soon as it shows) and its text stored in *pMessage ("" when none; may be NULL). FALSE with *pError (what went
// wrong) when no bookmark was saved. *pmsWork (may be NULL) receives the device time the agent
// worked: from the menu choice to the naming dialog, plus from OK to the bookmark written.
BOOL AgentUserSave(const char* pszName, std::string* pMessage, std::string* pError, double* pmsWork = NULL);
// Restores the root-menu bookmark pszName and waits until the agent is done. FALSE with *pError
// when the agent showed a message box (answered OK) or did not finish. *pmsWork (may be NULL) receives the
// device time from the menu choice to the worker done.
BOOL AgentUserRestore(const char* pszName, std::string* pError, double* pmsWork = NULL);
// Chooses "E&xit" and waits until the agent process has ended. Its exit code, -1 when it stayed.
int AgentUserExit(void);
// TRUE while the agent process runs.
BOOL AgentUserRunning(void);
// Waits until the agent's worker has no request; FALSE when it stays busy for about 30 s.
BOOL AgentUserWaitIdle(void);
// The agent's fixed pauses since it started, in device milliseconds: its Sleep calls and the
// time-outs of its waits that ran out.
double AgentUserPausedMs(void);
// Forgets the agent process (the device it ran on is gone); called by WorldShutdown.
void AgentUserForget(void);
// The device clock in milliseconds.
double AgentUserNowMs(void);
// The text of every message box shown since the last action, joined by " | ".
std::string AgentUserMessages(void);

#endif
