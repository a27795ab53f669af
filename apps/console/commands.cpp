// The console's commands: what a person does with the handheld (programs, windows, stylus, keys,
// the tray menu, bookmarks), the table that names them, and the dispatch of a command line.
// Every action goes through the simulated user (device.h, agent_user.h), as a person would act.
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "agent.h"
#include "agent_user.h"
#include "console_internal.h"
#include "database.h"
#include "draw.h"
#include "dump.h"
#include "window_path.h"
#include "winmodel.h"
#include "world.h"

namespace {

// Remembered so that CmdDelete, which holds Shift for its own choice, can put Shift back the way
// the user left it.
bool g_fShiftHeld = false;  // "shift down" is in force

const DWORD kWaitMs = 30000;    // real-time bound of waiting for the agent or a program
const DWORD kSettleMs = 10000;  // real-time bound of letting a started program come up

// ---- Small helpers ---------------------------------------------------------------------------------

bool NumberWord(const std::string& word, long* pn) {
  // The whole word must be a base-10 number: "12" gives 12, while "12x" fails because strtol stops
  // at the x, and "" fails here before parsing.
  if (word.empty()) return false;
  char* pEnd = NULL;
  *pn = strtol(word.c_str(), &pEnd, 10);
  return pEnd && !*pEnd;
}

// The rest of the line after the command word: quotes are taken off a text that is one quoted
// word, so that "  two blanks " keeps its blanks.
std::string TextArgument(const CommandLine& cmd) {
  // Everything after the command word, as typed.
  std::string rest = RestOfLine(cmd.line, 1);
  std::vector<std::string> words;
  std::string ignored;
  // For example, type "  a b " is a single quoted word, so the quotes go and the blanks stay. By
  // contrast, type a "b" has two words and is returned exactly as written, quotes included.
  if (SplitWords(rest, &words, &ignored) && words.size() == 1 && !rest.empty() && rest.front() == '"') return Unquote(rest);
  return rest;
}

std::string FrontAndFocus() {
  HWND hwndFront = GetForegroundWindow();
  HWND hwndFocus = DeviceGetFocusWindow();
  std::string s = "In front: " + (hwndFront ? WindowLabel(hwndFront) : std::string("nothing"));
  // The focus is named only when it differs from the front window, so a focused top-level window
  // gives a single clause.
  if (hwndFocus && hwndFocus != hwndFront) s += "; focus: " + WindowLabel(hwndFocus);
  return s + ".\n";
}


DWORD AgentProcess() {
  // Finds the agent by its window class and gives that window's process id, or 0 when there is no
  // agent window; CmdMenu uses it to recognise the agent's own windows.
  HWND hwnd = FindWindowW(AGENT_CLASS_NAME, NULL);
  DWORD dw = 0;
  if (hwnd) GetWindowThreadProcessId(hwnd, &dw);
  return dw;
}

// The message boxes shown since the first nBefore were recorded, one line each.
std::string NewMessageBoxes(size_t nBefore) {
  std::vector<DeviceMessageBoxRecord> boxes = DeviceMessageBoxes();
  if (boxes.size() < nBefore) nBefore = 0;  // the records were cleared meanwhile
  std::string s;
  for (size_t i = nBefore; i < boxes.size(); ++i) {
    // Indexed by the standard dialog result ids, IDOK (1) through IDNO (7), with 0 shown as
    // "none"; any other answer is printed as its number.
    static const char* const s_apszButtons[] = {"none", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    int n = boxes[i].nAnswer;
    std::string text = Narrow(boxes[i].text);
    // Newlines in the text become blanks, so each box stays on one output line.
    for (char& c : text)
      if (c == '\n') c = ' ';
    s += "Message box \"" + Narrow(boxes[i].caption) + "\": " + text + " -- answered " +
         (n >= 0 && n <= 7 ? s_apszButtons[n] : std::to_string(n)) + ".\n";
  }
  return s;
}

void DescribeMenuItems(const std::vector<DeviceMenuItem>& items, int nDepth, std::string* pOut) {
  for (const DeviceMenuItem& item : items) {
    *pOut += std::string(2 + 2 * (size_t)nDepth, ' ');
    if (item.fSeparator) {
      *pOut += "----\n";
      continue;
    }
    *pOut += Narrow(item.text);
    if (item.fPopup) *pOut += " >";
    if (item.fGrayed) *pOut += "   (greyed)";
    if (item.fChecked) *pOut += "   (checked)";
    *pOut += "\n";
    if (item.fPopup) DescribeMenuItems(item.items, nDepth + 1, pOut);
  }
}

std::string JoinPath(const std::vector<std::u16string>& path) {
  std::string s;
  // Items are joined with " > "; an empty path gives an empty string.
  for (const std::u16string& item : path) s += (s.empty() ? "" : " > ") + Narrow(item);
  return s;
}

// The bookmark of that display name (as typed, else without regard to case) in BookMark.bmx;
// *pPath receives the tray menu path that chooses it. False with *pError listing the names.
bool FindBookmark(const std::string& name, std::vector<std::u16string>* pPath, std::string* pError) {
  Node* pRoot = LoadBookmarksFile();
  std::u16string want = Widen(name);
  const Node* pFound = NULL;
  std::string names;
  // The first pass matches the exact text and the second ignores case, so an exact match wins even
  // over a case-insensitive match that comes earlier in the list. The names for the error message
  // are gathered in the first pass only.
  for (int nPass = 0; nPass < 2 && !pFound; ++nPass) {
    for (const Node* p = pRoot ? pRoot->pChild : NULL; p && !pFound; p = p->pNext) {
      if (!p->pszDisplayName) continue;
      if (nPass == 0) names += (names.empty() ? "" : ", ") + Narrow(p->pszDisplayName);
      if (nPass == 0 ? want == p->pszDisplayName : EqualNoCase(want.c_str(), p->pszDisplayName)) pFound = p;
    }
  }
  if (pFound) {
    pPath->clear();
    // A bookmark not on the root is reached through "&More BookMarks...", then "&" plus its name,
    // then its display name. A root bookmark's path has one item, which is how CmdRestore tells
    // the two apart.
    if (!pFound->fMenuRoot) {
      pPath->push_back(u"&More BookMarks...");
      pPath->push_back(u"&" + std::u16string(pFound->pszName ? pFound->pszName : u""));
    }
    pPath->push_back(pFound->pszDisplayName);
  } else {
    *pError = "no bookmark named \"" + name + "\" (" + (names.empty() ? "there are none yet" : "the bookmarks: " + names) + ")";
  }
  // The tree is freed on both outcomes; the path has already been copied into owned strings.
  NodeFree(pRoot);
  return pFound != NULL;
}

bool WaitWorkerDone(LONG nBefore) {
  // The done counter must pass the value taken before the request, so a request that finished
  // earlier does not count; the worker must also be idle.
  return WorldWaitFor([&] { return WorkerRequestsDone() > nBefore && !IsWorkerBusy(); }, kWaitMs);
}

// ---- Screen ---------------------------------------------------------------------------------------

bool CmdScreen(const CommandLine&, std::string* pOut) {
  *pOut += DeviceScreenText();
  return true;
}

bool CmdDraw(const CommandLine&, std::string* pOut) {
  // DrawCollect fills nTaskbar; each tray icon is passed to the picture as its id written as text.
  int nTaskbar = -1;
  std::vector<DrawWindow> windows = DrawCollect(&nTaskbar);
  std::vector<std::string> icons;
  for (const DeviceTrayIcon& icon : DeviceTrayIcons()) icons.push_back(std::to_string(icon.uID));
  *pOut += DrawPicture(windows, nTaskbar, icons);
  return true;
}

// ---- Programs and windows ---------------------------------------------------------------------------

bool CmdStart(const CommandLine& cmd, std::string* pOut) {
  if (cmd.words.size() < 2) return Fail(pOut, "start needs a PATH, e.g. start \\Windows\\notes.exe");
  std::string path = Unquote(cmd.words[1]);
  std::string args = RestOfLine(cmd.line, 2);
  // Quotes around the whole argument text are taken off once, so start P "a b" passes a b.
  if (args.size() >= 2 && args.front() == '"' && args.back() == '"') args = Unquote(args);
  std::u16string widePath = Widen(path), wideArgs = Widen(args);
  DWORD dwProcess = 0;
  HANDLE hProcess = DeviceRunProgram(widePath.c_str(), args.empty() ? NULL : wideArgs.c_str(), &dwProcess);
  if (!hProcess) return Fail(pOut, "cannot start " + path + ": the device has no such program");
  bool fEnded = false;
  // Waits until the process has ended, or until the foreground window belongs to it and is
  // visible. Reaching kWaitMs is not treated as a failure, and the program is still reported as
  // started.
  WorldWaitFor([&] {
    fEnded = WaitForSingleObject(hProcess, 0) == WAIT_OBJECT_0;
    HWND hwnd = GetForegroundWindow();
    DWORD dw = 0;
    GetWindowThreadProcessId(hwnd, &dw);
    return fEnded || (hwnd && dw == dwProcess && IsWindowVisible(hwnd));
  }, kWaitMs);
  // Its first window may come before the program is done coming up (more windows, the focus):
  // the program has finished when it waits for messages again.
  DeviceSettle(kSettleMs);
  // fEnded holds the result of the last poll, so an exit after the wait ended is not reported
  // here.
  if (fEnded) {
    DWORD dwCode = 0;
    GetExitCodeProcess(hProcess, &dwCode);
    *pOut += "Started " + path + "; it ended at once with exit code " + std::to_string(dwCode) + ".\n";
  } else {
    *pOut += "Started " + path + " (process " + std::to_string(dwProcess) + ").\n";
  }
  CloseHandle(hProcess);
  *pOut += FrontAndFocus();
  return true;
}

bool ResolveArgument(const CommandLine& cmd, const char* pszUsage, HWND* phwnd, std::string* pOut) {
  // The window path must be the second word; any further words are left to the caller.
  if (cmd.words.size() < 2) return Fail(pOut, std::string("usage: ") + pszUsage);
  std::string error;
  if (!ResolveWindowPath(cmd.words[1], phwnd, &error)) return Fail(pOut, error);
  return true;
}

bool CmdClose(const CommandLine& cmd, std::string* pOut) {
  HWND hwnd;
  if (!ResolveArgument(cmd, "close WINDOW", &hwnd, pOut)) return false;
  std::string label = WindowLabel(hwnd);
  // Child controls are refused, since closing here means closing a top-level window as the user
  // does.
  if (GetParent(hwnd) && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD))
    return Fail(pOut, label + " is a control, not a window that can be closed; name its top-level window");
  // The count is taken before the close so that only message boxes raised by the close are
  // reported.
  size_t nBoxes = DeviceMessageBoxes().size();
  BOOL fClosed = WorldCloseWindow(hwnd);
  *pOut += NewMessageBoxes(nBoxes);
  if (!fClosed) return Fail(pOut, label + " is still there after WM_CLOSE");
  *pOut += "Closed " + label + ".\n" + FrontAndFocus();
  return true;
}

bool CmdFront(const CommandLine& cmd, std::string* pOut) {
  HWND hwnd;
  if (!ResolveArgument(cmd, "front WINDOW", &hwnd, pOut)) return false;
  if (!DeviceBringToFront(hwnd)) return Fail(pOut, WindowLabel(hwnd) + " cannot come to the front");
  *pOut += FrontAndFocus();
  return true;
}

bool CmdTap(const CommandLine& cmd, std::string* pOut) {
  HWND hwnd;
  if (!ResolveArgument(cmd, "tap WINDOW [X Y]", &hwnd, pOut)) return false;
  long x = 0, y = 0;
  // Exactly four words give an explicit point, and two words the client-area middle, so a 240 x
  // 100 client is tapped at (120, 50). Three words, or five or more, are a usage error.
  if (cmd.words.size() == 4) {
    if (!NumberWord(cmd.words[2], &x) || !NumberWord(cmd.words[3], &y))
      return Fail(pOut, "X and Y are numbers: the point in the window's client area");
  } else if (cmd.words.size() == 2) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    x = (rc.right - rc.left) / 2;
    y = (rc.bottom - rc.top) / 2;
  } else {
    return Fail(pOut, "usage: tap WINDOW [X Y]");
  }
  size_t nBoxes = DeviceMessageBoxes().size();
  std::string label = WindowLabel(hwnd);
  if (!DeviceTap(hwnd, (int)x, (int)y)) return Fail(pOut, "cannot tap " + label);
  *pOut += "Tapped " + label + " at (" + std::to_string(x) + "," + std::to_string(y) + ").\n";
  *pOut += NewMessageBoxes(nBoxes) + FrontAndFocus();
  return true;
}

bool CmdType(const CommandLine& cmd, std::string* pOut) {
  std::string text = TextArgument(cmd);
  if (text.empty()) return Fail(pOut, "usage: type TEXT");
  // The target is captured before typing so the report can name it, falling back to the front
  // window when nothing has the focus; the count reported is in UTF-16 units.
  HWND hwndTarget = DeviceGetFocusWindow();
  if (!hwndTarget) hwndTarget = GetForegroundWindow();
  if (!DeviceType(Widen(text).c_str())) return Fail(pOut, "nothing in front takes the typing");
  *pOut += "Typed " + std::to_string(Widen(text).size()) + " characters into " + WindowLabel(hwndTarget) + ".\n";
  return true;
}

struct KeyName {
  const char* pszName;
  int vk;
};

// Aliases share a key code, and names are matched without regard to case.
const KeyName s_aKeys[] = {
    {"Return", VK_RETURN}, {"Enter", VK_RETURN},   {"Escape", VK_ESCAPE}, {"Esc", VK_ESCAPE},
    {"Tab", VK_TAB},       {"Space", VK_SPACE},    {"Backspace", VK_BACK}, {"Delete", VK_DELETE},
    {"Insert", VK_INSERT}, {"Home", VK_HOME},      {"End", VK_END},       {"Up", VK_UP},
    {"Down", VK_DOWN},     {"Left", VK_LEFT},      {"Right", VK_RIGHT},   {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT},
};

bool KeyCode(const std::string& name, int* pvk) {
  for (const KeyName& k : s_aKeys) {
    if (strcasecmp(k.pszName, name.c_str()) == 0) {
      *pvk = k.vk;
      return true;
    }
  }
  // Accepts F1 to F12: "F5" gives VK_F1 + 4, while "F13" fails the range check and "F123" is too
  // long.
  if ((name[0] == 'F' || name[0] == 'f') && name.size() <= 3) {
    long n = 0;
    if (NumberWord(name.substr(1), &n) && n >= 1 && n <= 12) {
      *pvk = VK_F1 + (int)n - 1;
      return true;
    }
  }
  // A single letter or digit maps to its uppercase character, which equals its virtual-key code in
  // Win32; for example "a" gives 0x41.
  if (name.size() == 1 && isalnum((unsigned char)name[0])) {
    *pvk = toupper((unsigned char)name[0]);
    return true;
  }
  return false;
}

bool CmdKey(const CommandLine& cmd, std::string* pOut) {
  if (cmd.words.size() < 2 || cmd.words.size() > 3) return Fail(pOut, "usage: key NAME [COUNT]");
  int vk = 0;
  if (!KeyCode(cmd.words[1], &vk)) {
    std::string names;
    for (const KeyName& k : s_aKeys) names += std::string(" ") + k.pszName;
    return Fail(pOut, "no key " + cmd.words[1] + "; the keys:" + names + " F1-F12, a letter or a digit");
  }
  long nCount = 1;
  // COUNT runs from 1 to 1000, and the presses stop at the first one that nothing takes.
  if (cmd.words.size() == 3 && (!NumberWord(cmd.words[2], &nCount) || nCount < 1 || nCount > 1000))
    return Fail(pOut, "COUNT is a number from 1 to 1000");
  size_t nBoxes = DeviceMessageBoxes().size();
  for (long i = 0; i < nCount; ++i)
    if (!DevicePressKey(vk)) return Fail(pOut, "nothing in front takes the key");
  *pOut += NewMessageBoxes(nBoxes) + FrontAndFocus();
  return true;
}

bool CmdShift(const CommandLine& cmd, std::string* pOut) {
  std::string how = cmd.words.size() == 2 ? cmd.words[1] : "";
  if (how != "down" && how != "up") return Fail(pOut, "usage: shift down|up");
  // Remembered here as well as sent to the device, so CmdDelete can restore it.
  g_fShiftHeld = how == "down";
  DeviceSetShift(g_fShiftHeld);
  *pOut += g_fShiftHeld ? "Shift is held down.\n" : "Shift is up.\n";
  return true;
}

bool CmdAnswer(const CommandLine& cmd, std::string* pOut) {
  static const struct {
    const char* pszName;
    int nButton;
  } s_aButtons[] = {{"ok", IDOK}, {"cancel", IDCANCEL}, {"yes", IDYES}, {"no", IDNO}};
  for (const auto& b : s_aButtons) {
    if (cmd.words.size() == 2 && strcasecmp(cmd.words[1].c_str(), b.pszName) == 0) {
      // Only queued here; it takes effect when the next message box appears.
      DeviceQueueMessageBoxAnswer(b.nButton);
      *pOut += "The next message box will be answered " + cmd.words[1] + ".\n";
      return true;
    }
  }
  return Fail(pOut, "usage: answer ok|cancel|yes|no");
}

bool CmdWait(const CommandLine& cmd, std::string* pOut) {
  long ms = 0;
  // Accepts 0 to 600000 ms; after sleeping, up to 2000 ms more is allowed for the device to
  // settle.
  if (cmd.words.size() != 2 || !NumberWord(cmd.words[1], &ms) || ms < 0 || ms > 600000)
    return Fail(pOut, "usage: wait MS (0 to 600000)");
  Sleep((DWORD)ms);
  DeviceSettle(2000);
  *pOut += "Waited " + std::to_string(ms) + " ms of device time.\n";
  return true;
}

// ---- The tray and the agent ---------------------------------------------------------------------------

bool CmdTray(const CommandLine&, std::string* pOut) {
  // The front window is remembered so the user can tap back on it once the menu has been
  // dismissed.
  HWND hwndBefore = GetForegroundWindow();
  // The count of menu records before the tap shows whether the tap produced a new menu, which is
  // then menus.back().
  size_t nMenus = DeviceMenus().size();
  if (!AgentUserChoose({})) return Fail(pOut, "the agent's icon is not in the tray");
  std::vector<DeviceMenuRecord> menus = DeviceMenus();
  if (menus.size() <= nMenus) return Fail(pOut, "the tap on the tray icon showed no menu");
  *pOut += "The tray menu (dismissed):\n";
  DescribeMenuItems(menus.back().items, 0, pOut);
  // The user taps back on the window that was in front.
  if (hwndBefore && IsWindow(hwndBefore) && IsWindowVisible(hwndBefore)) DeviceBringToFront(hwndBefore);
  return true;
}

bool CmdMenu(const CommandLine& cmd, std::string* pOut) {
  if (cmd.words.size() < 2) return Fail(pOut, "usage: menu ITEM [ITEM...], e.g. menu \"&About\"");
  std::vector<std::u16string> path;
  // Each word is unquoted and becomes one item text in the path, from the top menu down.
  for (size_t i = 1; i < cmd.words.size(); ++i) path.push_back(Widen(Unquote(cmd.words[i])));
  size_t nMenus = DeviceMenus().size();
  size_t nBoxes = DeviceMessageBoxes().size();
  if (!AgentUserChoose(path)) return Fail(pOut, "the agent's icon is not in the tray");
  std::vector<DeviceMenuRecord> menus = DeviceMenus();
  if (menus.size() <= nMenus) return Fail(pOut, "the tap on the tray icon showed no menu");
  const DeviceMenuRecord& menu = menus.back();
  // Command 0 means nothing was chosen; the failure then prints the menu as it was shown.
  if (menu.nCommand == 0) {
    std::string items;
    DescribeMenuItems(menu.items, 0, &items);
    return Fail(pOut, "the menu has no item " + JoinPath(path) + " to choose" +
                          (menu.fRefused ? " (no such item, a greyed one, or a submenu)" : "") + "; it shows:\n" + items);
  }
  *pOut += "Chose " + JoinPath(path) + " (command " + std::to_string(menu.nCommand) + ").\n";
  // A request for the worker runs until it is done or shows its naming dialog; a command of
  // the agent's window may show a window of its own (the About box).
  DWORD dwAgent = AgentProcess();
  // The wait ends when a visible front window of the agent process appears, or when the worker is
  // idle. With no agent process id, only an idle worker ends it.
  WorldWaitFor([&] {
    HWND hwnd = GetForegroundWindow();
    DWORD dw = 0;
    GetWindowThreadProcessId(hwnd, &dw);
    bool fAgentWindow = dwAgent && dw == dwAgent && IsWindowVisible(hwnd);
    return fAgentWindow || !IsWorkerBusy();
  }, kWaitMs);
  *pOut += NewMessageBoxes(nBoxes) + FrontAndFocus();
  return true;
}

bool CmdSave(const CommandLine& cmd, std::string* pOut) {
  std::string name = TextArgument(cmd);
  if (name.empty()) return Fail(pOut, "usage: save NAME");
  // Refused while the worker is busy, so two requests never overlap.
  if (IsWorkerBusy()) return Fail(pOut, "the agent is busy with a save or restore; finish it first");
  std::string message, error;
  // The label is taken before the save runs, so the report names the window that was in front when
  // the command was given.
  std::string label = WindowLabel(GetForegroundWindow());
  BOOL fSaved = AgentUserSave(name.c_str(), &message, &error);
  if (!message.empty()) *pOut += "The agent said: " + message + "\n";
  if (!fSaved) return Fail(pOut, "no bookmark saved: " + error);
  *pOut += "Saved bookmark \"" + name + "\" of " + label + " (on the root of the menu).\n";
  return true;
}

bool CmdRestore(const CommandLine& cmd, std::string* pOut) {
  std::string name = TextArgument(cmd);
  if (name.empty()) return Fail(pOut, "usage: restore NAME");
  if (IsWorkerBusy()) return Fail(pOut, "the agent is busy with a save or restore; finish it first");
  std::vector<std::u16string> path;
  std::string error;
  if (!FindBookmark(name, &path, &error)) return Fail(pOut, error);
  // A single-item path is a root bookmark and is restored by its display name; longer paths go
  // through the submenu.
  if (path.size() == 1) {
    if (!AgentUserRestore(Narrow(path[0]).c_str(), &error)) return Fail(pOut, "the restore failed: " + error);
  } else {
    // Not on the root of the menu: chosen through "More BookMarks...".
    DeviceClearUiRecords();
    LONG nBefore = WorkerRequestsDone();
    if (!AgentUserChoose(path) || !WaitWorkerDone(nBefore)) return Fail(pOut, "the restore did not end (menu path " + JoinPath(path) + ")");
    if (!DeviceMessageBoxes().empty()) return Fail(pOut, "the restore failed: the agent said: " + AgentUserMessages());
  }
  *pOut += "Restored \"" + name + "\".\n" + FrontAndFocus();
  return true;
}

bool CmdDelete(const CommandLine& cmd, std::string* pOut) {
  std::string name = TextArgument(cmd);
  if (name.empty()) return Fail(pOut, "usage: delete NAME");
  if (IsWorkerBusy()) return Fail(pOut, "the agent is busy with a save or restore; finish it first");
  std::vector<std::u16string> path;
  std::string error;
  if (!FindBookmark(name, &path, &error)) return Fail(pOut, error);
  // The agent deletes the bookmark chosen with Shift held, after asking.
  DeviceClearUiRecords();
  DeviceQueueMessageBoxAnswer(IDYES);
  DeviceSetShift(true);
  BOOL fChosen = AgentUserChoose(path);
  DeviceSetShift(g_fShiftHeld);
  std::vector<std::u16string> ignored;
  // Each poll reloads BookMark.bmx, so success means the name is really gone from the file.
  bool fGone = fChosen && WorldWaitFor([&] { return !FindBookmark(name, &ignored, &error); }, kWaitMs);
  *pOut += NewMessageBoxes(0);
  if (!fGone) return Fail(pOut, "the bookmark \"" + name + "\" is still in BookMark.bmx");
  *pOut += "Deleted bookmark \"" + name + "\".\n";
  return true;
}

bool CmdBookmarks(const CommandLine&, std::string* pOut) {
  Node* pRoot = LoadBookmarksFile();
  // A NULL root is taken to mean the file has not been written yet.
  if (!pRoot) {
    *pOut += "BookMark.bmx does not exist yet: no bookmark has been saved.\n";
    return true;
  }
  *pOut += DumpBookmarks(pRoot);
  NodeFree(pRoot);
  return true;
}

bool CmdQuit(const CommandLine&, std::string* pOut) {
  *pOut += "Leaving: the agent and the device end.\n";
  return true;
}

// Declared ahead because the table names CmdHelp while CmdHelp reads the table.
bool CmdHelp(const CommandLine& cmd, std::string* pOut);

// ---- The table ---------------------------------------------------------------------------------------

struct Command {
  const char* pszName;
  const char* pszUsage;
  const char* pszHelp;
  CommandProc pfn;
};

// The order here is both the help order and the lookup order; names are matched without regard to
// case.
const Command s_aCommands[] = {
    {"help", "help", "this list", CmdHelp},
    {"screen", "screen", "what the screen shows, as text (as the tour prints it)", CmdScreen},
    {"draw", "draw", "the 640x240 screen as a picture, one character per 8x8 pixels", CmdDraw},
    {"start", "start PATH [ARGS]", "starts a program as the shell does and waits for its window", CmdStart},
    {"close", "close WINDOW", "closes a window as the user does (WM_CLOSE) and waits until it is gone", CmdClose},
    {"front", "front WINDOW", "brings the window's top-level window to the front", CmdFront},
    {"tap", "tap WINDOW [X Y]", "taps the window at client point X Y (default: its middle)", CmdTap},
    {"type", "type TEXT", "types the text into the control that has the focus", CmdType},
    {"key", "key NAME [COUNT]", "presses a key: Return Escape Tab Up Down Left Right PageUp PageDown Home End ...", CmdKey},
    {"shift", "shift down|up", "holds Shift down or lets it up", CmdShift},
    {"answer", "answer ok|cancel|yes|no", "the button the user presses in the next message box", CmdAnswer},
    {"tray", "tray", "taps the agent's tray icon and shows its menu (then dismisses it)", CmdTray},
    {"menu", "menu ITEM [ITEM...]", "taps the tray icon and chooses the path of item texts", CmdMenu},
    {"save", "save NAME", "saves a bookmark of the program in front (menu, name, root menu ticked, OK)", CmdSave},
    {"restore", "restore NAME", "restores the bookmark NAME through the tray menu", CmdRestore},
    {"delete", "delete NAME", "deletes the bookmark NAME (its menu item with Shift held, Yes)", CmdDelete},
    {"bookmarks", "bookmarks", "BookMark.bmx as dbtool dump --bookmarks prints it", CmdBookmarks},
    {"wait", "wait MS", "lets MS milliseconds of device time pass", CmdWait},
    {"tree", "tree [WINDOW]", "the live tree the matcher sees (ordinals, classes, ids, owned windows) and the chain", CmdTree},
    {"match", "match [APP]", "which description node binds which window of the program in front, and why not", CmdMatch},
    {"capture", "capture", "captures the program in front as a save does, without saving, printed as a dump", CmdCapture},
    {"quit", "quit", "ends the agent and the device, and the console", CmdQuit},
};

bool CmdHelp(const CommandLine&, std::string* pOut) {
  for (const Command& c : s_aCommands) {
    std::string usage = c.pszUsage;
    // Pads usages to 26 columns so the help texts line up; longer usages are kept whole and only
    // pushed to the right.
    usage.resize(std::max<size_t>(usage.size(), 26), ' ');
    *pOut += "  " + usage + " " + c.pszHelp + "\n";
  }
  *pOut +=
      "WINDOW names a window as the screen shows it: steps separated by /, from a top-level window down,\n"
      "each a Class, a \"text\", Class:id, Class:\"text\" or an id, with [n] to pick the nth of several:\n"
      "  NotesMain/Edit:100    \"Desktop Settings\"/Button:\"&Apply\"    #32770/Static[2]\n";
  return true;
}

}  // namespace

// Always returns false, so callers can write return Fail(...) and pass the result on as their
// outcome.
bool Fail(std::string* pOut, const std::string& text) {
  *pOut += "error: " + text + "\n";
  return false;
}

std::vector<std::string> ConsoleCommandNames(void) {
  std::vector<std::string> names;
  for (const Command& c : s_aCommands) names.push_back(c.pszName);
  return names;
}

ConsoleResult ConsoleExecute(const std::string& line) {
  ConsoleResult result;
  CommandLine cmd;
  cmd.line = line;
  std::string error;
  // A line that cannot be split into words, such as one the splitter rejects, fails with the
  // splitter's message.
  if (!SplitWords(line, &cmd.words, &error)) {
    result.fOk = Fail(&result.output, error);
    return result;
  }
  // Blank lines, and lines whose first word starts with '#', run nothing and produce no output.
  if (cmd.words.empty() || cmd.words[0][0] == '#') return result;
  for (const Command& c : s_aCommands) {
    if (strcasecmp(c.pszName, cmd.words[0].c_str()) != 0) continue;
    result.fOk = c.pfn(cmd, &result.output);
    // Quitting is detected by the handler's identity, not by the typed name, so any casing of
    // "quit" ends the console.
    result.fQuit = c.pfn == CmdQuit;
    return result;
  }
  result.fOk = Fail(&result.output, "no command " + cmd.words[0] + "; help lists them");
  return result;
}

// ---- Bookmarks file ----------------------------------------------------------------------------------

std::u16string BookmarksPath(void) { return std::u16string(AGENT_FOLDER) + u"\\BookMark.bmx"; }

// Returns the root of the bookmark tree, to be released with NodeFree; CmdBookmarks treats NULL as
// a file not written yet.
Node* LoadBookmarksFile(void) { return LoadTree(BookmarksPath().c_str(), BOOKMARKS_ROOT_NAME, NULL, TRUE); }

std::string DumpBookmarks(const Node* pRoot) { return DumpTree(pRoot, true); }
