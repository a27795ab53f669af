// The agent's user on a world device: every action goes through the simulated user.
#include "agent_user.h"

#include <functional>

#include "agent.h"
#include "screen_text.h"
#include "world.h"

namespace {

const WCHAR kSaveCaption[] = TEXT("Do you want save bookmark ?");

HANDLE g_hAgent = NULL;
DWORD g_dwAgentId = 0;

int AgentIconCount() {
  int n = 0;
  for (const DeviceTrayIcon& icon : DeviceTrayIcons()) n += icon.uID == IDI_AGENT;
  return n;
}

HWND SaveDialog() { return FindWindowW(TEXT("#32770"), kSaveCaption); }

// The user reads every message box the agent shows (its caption is the agent's) and presses its OK (the agent's boxes are
// messages with OK alone). A box answered this way stays in the records.
void AnswerOpenBoxes() {
  for (int i = 0; i < 8; ++i) {
    HWND hBox = DeviceFindMessageBox(NULL);
    if (!hBox || !IsWindowVisible(hBox) || WindowTextWide(hBox) != AGENT_CLASS_NAME ||
        !DeviceAnswerMessageBox(hBox, TEXT("OK")))
      return;
  }
}

// Looks every millisecond, so that the agent's times are measured closely.
bool WaitClosely(const std::function<bool()>& fnDone, DWORD dwMaxRealMs) { return WorldWaitFor(fnDone, dwMaxRealMs, 1); }

// A menu as one line, for failure messages: item texts, "~" after greyed ones, submenus in ().
std::string DescribeMenu(const std::vector<DeviceMenuItem>& items) {
  std::string s;
  for (const DeviceMenuItem& item : items) {
    if (!s.empty()) s += "|";
    s += item.fSeparator ? std::string("-") : Narrow(item.text);
    if (item.fPopup) s += "(" + DescribeMenu(item.items) + ")";
    if (item.fGrayed) s += "~";
  }
  return s;
}

}  // namespace

std::string AgentUserMessages(void) {
  std::string s;
  for (const DeviceMessageBoxRecord& box : DeviceMessageBoxes()) s += (s.empty() ? "" : " | ") + Narrow(box.text);
  return s;
}

void AgentUserForget(void) {
  g_hAgent = NULL;
  g_dwAgentId = 0;
}

double AgentUserNowMs(void) { return (double)GetTickCount(); }

BOOL AgentUserRunning(void) { return g_hAgent && WaitForSingleObject(g_hAgent, 0) == WAIT_TIMEOUT; }

BOOL AgentUserStart(std::string* pError) {
  if (g_hAgent) CloseHandle(g_hAgent);
  DeviceClearUiRecords();
  g_hAgent = DeviceRunProgram(AGENT_PROGRAM_PATH, NULL, &g_dwAgentId);
  if (!g_hAgent) {
    *pError = "the agent could not be started";
    return FALSE;
  }
  WorldWaitFor([] {
    AnswerOpenBoxes();
    return AgentIconCount() == 1 || !AgentUserRunning();
  });
  DeviceSettle(1000);
  if (AgentIconCount() != 1 || !AgentUserRunning()) {
    *pError = "the agent did not show its tray icon: " + AgentUserMessages();
    return FALSE;
  }
  return TRUE;
}

BOOL AgentUserChoose(const std::vector<std::basic_string<WCHAR>>& path) {
  DeviceQueueMenuChoice(path);
  HWND hTaskbar = WorldFindWindow(TEXT("HHTaskBar"));
  if (hTaskbar) DeviceBringToFront(hTaskbar);
  if (!DeviceTapTrayIcon(IDI_AGENT)) return FALSE;
  DeviceSettle(2000);
  return TRUE;
}

BOOL AgentUserWaitIdle(void) {
  return WaitClosely([] { return !IsWorkerBusy() && SaveDialog() == NULL; }, 30000) ? TRUE : FALSE;
}

static bool WaitRequestDone(LONG nBefore) {
  return WaitClosely(
      [&] {
        AnswerOpenBoxes();
        return WorkerRequestsDone() > nBefore && SaveDialog() == NULL;
      },
      30000);
}

BOOL AgentUserSave(const char* pszName, std::string* pMessage, std::string* pError, double* pmsWork) {
  DeviceClearUiRecords();
  DeviceQueueMessageBoxAnswer(IDOK);  // pressed at once on the first box; any further one on sight
  LONG nBefore = WorkerRequestsDone();
  double dStart = AgentUserNowMs();
  if (!AgentUserChoose({TEXT("&Save BookMark")})) {
    *pError = "no tray icon to tap";
    return FALSE;
  }
  HWND hDlg = NULL;
  WaitClosely(
      [&] {
        AnswerOpenBoxes();
        return (hDlg = SaveDialog()) != NULL || WorkerRequestsDone() > nBefore;
      },
      30000);
  double dWork = AgentUserNowMs() - dStart;
  if (pMessage) *pMessage = AgentUserMessages();
  if (!hDlg) {
    if (pmsWork) *pmsWork = dWork;
    *pError = WorkerRequestsDone() > nBefore ? "no naming dialog came; the agent said: " + AgentUserMessages()
                                         : std::string("the save did not start");
    return FALSE;
  }
  // The user waits until the dialog is in front with the focus in its name field (on a loaded
  // host the dialog may show a moment before it is ready), tapping the field when the focus does
  // not come; then clears whatever the field holds (End, then one Backspace per character) and
  // types the name. Only the device is asked while the dialog gets ready.
  // (The dialog is found as soon as it exists, which may be before its controls do.)
  HWND hName = NULL;
  auto fnReady = [&] {
    hName = GetDlgItem(hDlg, IDC_BOOKMARKNAME);
    return hName && GetForegroundWindow() == hDlg && DeviceGetFocusWindow() == hName;
  };
  if (!WaitClosely(fnReady, 5000)) {
    if (hName && GetForegroundWindow() == hDlg) DeviceTap(hName, 2, 2);
    if (!WaitClosely(fnReady, 25000)) {
      *pError = "the naming dialog did not get ready: " +
                std::string(hName ? "" : "no name field, ") +
                std::string(GetForegroundWindow() == hDlg ? "in front" : "not in front") + ", focus " +
                (DeviceGetFocusWindow() == hName ? "in the name field" : "elsewhere");
      return FALSE;
    }
  }
  DeviceSettle(2000);
  std::basic_string<WCHAR> keys(GetWindowTextLengthW(hName), TEXT('\b'));
  if (!DevicePressKey(VK_END) || (!keys.empty() && !DeviceType(keys.c_str())) || !DeviceType(Widen(pszName).c_str()) ||
      !DeviceTapButton(GetDlgItem(hDlg, IDC_MENUROOT))) {
    *pError = "cannot fill in the naming dialog";
    return FALSE;
  }
  DeviceSettle(2000);
  std::string typed = WindowText(hName);
  if (typed != pszName) {
    *pError = "the name field shows \"" + typed + "\" instead of the typed name";
    return FALSE;
  }
  double dOk = AgentUserNowMs();
  if (!DeviceTapButton(GetDlgItem(hDlg, IDOK)) || !WaitRequestDone(nBefore)) {
    *pError = "the save did not end";
    return FALSE;
  }
  dWork += AgentUserNowMs() - dOk;
  if (pmsWork) *pmsWork = dWork;
  if (pMessage) *pMessage = AgentUserMessages();
  return TRUE;
}

BOOL AgentUserRestore(const char* pszName, std::string* pError, double* pmsWork) {
  DeviceClearUiRecords();
  LONG nBefore = WorkerRequestsDone();
  double dStart = AgentUserNowMs();
  if (!AgentUserChoose({Widen(pszName)})) {
    *pError = "no tray icon to tap";
    return FALSE;
  }
  if (!WaitRequestDone(nBefore)) {
    std::vector<DeviceMenuRecord> menus = DeviceMenus();
    if (menus.empty())
      *pError = "no menu came";
    else if (menus.back().nCommand == 0)
      *pError = "the menu offered no bookmark named " + std::string(pszName) + " (" + std::to_string(menus.size()) +
                " menus; the last: " + DescribeMenu(menus.back().items) + (menus.back().fRefused ? ", refused)" : ")");
    else
      *pError = "the restore did not end";
    return FALSE;
  }
  if (pmsWork) *pmsWork = AgentUserNowMs() - dStart;
  if (!DeviceMessageBoxes().empty()) {
    *pError = "the agent said: " + AgentUserMessages();
    return FALSE;
  }
  return TRUE;
}

int AgentUserExit(void) {
  if (!g_hAgent) return -1;
  if (AgentUserRunning()) AgentUserChoose({TEXT("E&xit")});
  if (!WorldWaitFor([] { return !AgentUserRunning(); }, 30000)) return -1;
  DWORD dwCode = 0;
  GetExitCodeProcess(g_hAgent, &dwCode);
  CloseHandle(g_hAgent);
  g_hAgent = NULL;
  return (int)dwCode;
}

double AgentUserPausedMs(void) { return g_dwAgentId ? DeviceProcessPausedMs(g_dwAgentId) : 0.0; }
