// A run of the chaos user: boots the world, carries out (or generates) actions, keeps a model of
// what the agent promises and checks it after every action.
//
// The model. `live` is what the menu must show: every bookmark whose naming dialog the user
// confirmed (the name as the dialog held it, whether it goes on the root of the menu, the
// application the dialog named) and that no deletion answered "Yes" has removed. `disk` is what
// BookMark.bmx must hold: `live` as it was when the agent last wrote the file whole. A write that
// an injected file fault failed leaves the old file whole (the agent does not act on the failure;
// its tree keeps the change), so the file then holds `disk` or, when the fault hit a step after
// the new file was in place, `live`; the next look tells which. When the agent has no request and
// asks the user nothing, the menu (or the tree it is built from) must show `live` and the file
// must load whole and hold `disk`; after a restart of the agent the menu must show `disk`; after
// a power cut the file (and the menu after the boot) holds one of the two, as the write the cut
// interrupted had or had not taken place.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include <strings.h>
#include <unistd.h>

#include "agent.h"
#include "bookmarks.h"
#include "chaos.h"
#include "chaos_world.h"
#include "database.h"
#include "fixtures.h"
#include "tour.h"
#include "world.h"

namespace {

const WCHAR kSaveCaption[] = u"Do you want save bookmark ?";
const WCHAR kAboutCaption[] = u"About Brenvik Ostrel";
const WCHAR kBookmarksFile[] = u"\\Program Files\\Ostrel\\BookMark.bmx";
const DWORD kMenuRealMs = 30000;    // host time a tray tap may take to show the menu
const DWORD kDialogRealMs = 60000;  // host time the user waits for the naming dialog
const DWORD kExitRealMs = 60000;    // host time the agent may take to end after "E&xit"
const DWORD kIdleRealMs = 180000;   // host time the user waits for a request to end

// The database description of fxhang.exe, installed beside the shipped one, so that saving and
// restoring it go through the window hook's exchanges with a program that may stop answering.
const char kFxHangDescription[] =
    "; fxhang.amx - the chaos user's program that stops answering on request\n"
    "0 \"FxHang App\" 95 1 0 0 1 0 0 0 0 0 1\n"
    "WM_EXECUTE; %P(1); \"\\Windows\\fxhang.exe\"; null\n"
    "\t1 \"FxHang\" 1 1 0 0 1 0 0 0 0 0 0\n"
    "\t\t2 \"Edit\" 1 1 0 0 1 1 1 901 0 0 2\n"
    "\t\tEM_GETSEL; %P; &3; &4; IN\n"
    "\t\tEM_SETSEL; %P; %3; %4\n"
    "\t\t2 \"SysTabControl32\" 2 1 0 0 1 0 1 902 0 0 0\n"
    "\t\t2 \"SysListView32\" 3 1 0 0 1 0 1 903 0 0 0\n";

struct Bookmark {
  std::string name;  // its display name (what the menu shows)
  bool fRoot;        // listed on the root of the menu
  std::string app;   // the application's name (its submenu's title without '&')
};

// Lines of BookMark.bmx that the loader dropped (the agent's own loads and the checks').
std::atomic<long> s_nDropped{0};
std::string s_lastDrop;

void CountDrop(LPCWSTR pszFile, int nLine, LPCWSTR pszReason) {
  std::string file = Narrow(pszFile ? pszFile : u"");
  if (file.find("BookMark") == std::string::npos && file.find("bookmark") == std::string::npos) return;
  s_nDropped++;
  s_lastDrop = file + ":" + std::to_string(nLine) + ": " + Narrow(pszReason ? pszReason : u"");
}

// The watchdog: the host time an action started, and what it is.
std::atomic<long long> s_actionStartMs{0};
std::atomic<long> s_actionIndex{-1};
std::atomic<bool> s_watchdogStop{false};
FILE* s_pWatchdogLog = nullptr;
std::string s_actionLine;
std::mutex s_actionLock;

long long HostNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Chaos {
  ChaosOptions o;
  ChaosOutcome out;
  std::mt19937_64 rng;
  FILE* pLog = nullptr;
  std::string folder;
  bool fFolderMade = false;
  // the agent
  HANDLE hAgent = NULL;
  DWORD dwAgentPid = 0;
  bool fAgentShouldRun = false;  // started by the user and not ended by "E&xit" or a power cut
  // the model
  std::vector<Bookmark> live, disk;
  bool fWritePending = false;   // a save or deletion was carried out; the disk not looked at since
  bool fWriteFaulted = false;   // an injected fault failed a file operation since that
  bool fEither = false;         // the file holds `disk` or `live`: a write met an injected fault
                                // (the agent does not act on a failed write: the old file stays
                                // whole and its tree keeps the change), resolved by a look
  bool fDirty = false;          // the file holds `disk`, which differs from `live`
  long nName = 0;
  // a power cut happened: the boot that follows accepts either set
  bool fCutPending = false;
  // requests
  double dBusySinceDeviceMs = -1;
  long long nBusySinceHostMs = -1;
  // fxhang
  bool fHung = false;
  bool fHangReleased = false;
  // observation
  DWORD nFileOpsSeen = 0;
  size_t nBoxesSeen = 0;           // message-box records already read
  long nIdleChecks = 0;            // checks made while the agent was idle
  DWORD nFileOpsChecked = ~0u;     // file operations counted when BookMark.bmx was last checked
  std::vector<ChaosAction> queue;  // generated actions waiting to be carried out
  long nIndex = 0;
};

// The run's output is read line by line (its notes, the failure, the replay file's header): a
// device text written into it stays on one line, each control character shown as '?'.
std::string OneLine(std::string text) {
  for (char& ch : text)
    if ((unsigned char)ch < 0x20 || ch == 0x7F) ch = '?';
  return text;
}

void Note(Chaos& c, const char* pszFormat, ...) {
  if (!c.o.fVerbose) return;
  va_list args, again;
  va_start(args, pszFormat);
  va_copy(again, args);
  int cch = vsnprintf(nullptr, 0, pszFormat, args);
  va_end(args);
  std::string line(cch > 0 ? (size_t)cch : 0, '\0');
  if (cch > 0) vsnprintf(&line[0], line.size() + 1, pszFormat, again);
  va_end(again);
  fprintf(stdout, "      %s\n", OneLine(line).c_str());
  fflush(stdout);
}

// Records the first broken promise; kind counts it among the figures.
void Fail(Chaos& c, const std::string& kind, const std::string& text, long nCount = 1) {
  if (c.out.fFailed) return;
  c.out.fFailed = true;
  c.out.kind = kind;
  c.out.failure = OneLine(text);
  c.out.nAtAction = c.nIndex;
  ChaosStats& s = c.out.stats;
  if (kind == "hang") s.nHangsFound += nCount;
  else if (kind == "lost") s.nLost += nCount;
  else if (kind == "dropped") s.nDroppedLines += nCount;
  else if (kind == "heap") s.nHeapGrowth += nCount;
  else s.nOtherFailures += nCount;
}

long Random(Chaos& c, long n) { return n <= 1 ? 0 : (long)(c.rng() % (uint64_t)n); }
bool Chance(Chaos& c, int nPercent) { return Random(c, 100) < nPercent; }

// ---- The agent as the user sees it -------------------------------------------------------------

bool AgentRunning(Chaos& c) { return c.hAgent && WaitForSingleObject(c.hAgent, 0) == WAIT_TIMEOUT; }
HWND SaveDialog() { return FindWindowW(u"#32770", kSaveCaption); }
HWND AboutBox() { return FindWindowW(u"#32770", kAboutCaption); }
bool IsAgentWindow(Chaos& c, HWND hwnd) { return hwnd && c.dwAgentPid && ChaosWindowProcess(hwnd) == c.dwAgentPid; }
bool IsHungWindow(Chaos& c, HWND hwnd) {
  return c.fHung && hwnd && ChaosProgramOfProcess(ChaosWindowProcess(hwnd)) == "fxhang";
}
// A message box that waits for the user: true while nAnswer is 0 and its window lives (a box
// that Exit ended may have left 0 as its answer).
bool BoxOpen(const DeviceMessageBoxRecord& box) { return box.nAnswer == 0 && box.hwndBox && IsWindow(box.hwndBox); }
// The newest open message box of the agent, or NULL.
HWND AgentBox() {
  std::vector<DeviceMessageBoxRecord> boxes = DeviceMessageBoxes();
  for (size_t i = boxes.size(); i-- > 0;)
    if (BoxOpen(boxes[i]) && boxes[i].caption == AGENT_CLASS_NAME) return boxes[i].hwndBox;
  return NULL;
}
// The agent waits for the user: its naming dialog or one of its message boxes is open.
bool AgentAsksUser() { return SaveDialog() != NULL || AgentBox() != NULL; }
bool AgentIdle(Chaos& c) { return AgentRunning(c) && !WorkerHasRequest() && !AgentAsksUser() && !g_fDeleteQuestionOpen; }

int AgentIconCount() {
  int n = 0;
  for (const DeviceTrayIcon& icon : DeviceTrayIcons()) n += icon.uID == IDI_AGENT;
  return n;
}

bool SameBookmark(const Bookmark& a, const Bookmark& b) {
  if (a.name != b.name || a.fRoot != b.fRoot) return false;
  return a.fRoot || strcasecmp(a.app.c_str(), b.app.c_str()) == 0;
}

std::string Describe(const std::vector<Bookmark>& v) {
  std::string s;
  for (const Bookmark& b : v) s += (s.empty() ? "" : ", ") + ("\"" + b.name + "\"") + (b.fRoot ? "" : " (" + b.app + ")");
  return "{" + s + "}";
}

// What is in want and not in have (as multisets).
std::vector<Bookmark> Missing(const std::vector<Bookmark>& want, std::vector<Bookmark> have) {
  std::vector<Bookmark> missing;
  for (const Bookmark& b : want) {
    auto it = std::find_if(have.begin(), have.end(), [&](const Bookmark& h) { return SameBookmark(b, h); });
    if (it == have.end()) missing.push_back(b);
    else have.erase(it);
  }
  return missing;
}

bool SameSet(const std::vector<Bookmark>& a, const std::vector<Bookmark>& b) {
  return a.size() == b.size() && Missing(a, b).empty();
}

// The bookmarks a tray menu showed: root items after "&Save BookMark", and the items of the
// submenus of "&More BookMarks...".
std::vector<Bookmark> MenuBookmarks(const std::vector<DeviceMenuItem>& items) {
  std::vector<Bookmark> out;
  bool fAfterSave = false;
  for (const DeviceMenuItem& item : items) {
    std::string text = Narrow(item.text);
    if (text == "&Save BookMark") {
      fAfterSave = true;
      continue;
    }
    if (!fAfterSave || item.fSeparator) continue;
    if (text == "E&xit") break;
    if (item.fPopup && text == "&More BookMarks...") {
      for (const DeviceMenuItem& sub : item.items) {
        std::string app = Narrow(sub.text);
        if (!app.empty() && app[0] == '&') app.erase(0, 1);
        for (const DeviceMenuItem& leaf : sub.items) out.push_back({Narrow(leaf.text), false, app});
      }
      continue;
    }
    out.push_back({text, true, ""});
  }
  return out;
}

// The menu path of a bookmark the model knows; the name alone for one it does not.
std::vector<std::u16string> MenuPath(Chaos& c, const std::string& name) {
  for (const Bookmark& b : c.live)
    if (b.name == name) {
      if (b.fRoot) return {Widen(name)};
      return {u"&More BookMarks...", u"&" + Widen(b.app), Widen(name)};
    }
  return {Widen(name)};
}

// Taps the tray icon (the taskbar comes to the front first, as a tap on it does) and chooses the
// path in the menu (empty: dismisses it), Shift held when fShift. False when no menu came.
bool TrayChoose(Chaos& c, const std::vector<std::u16string>& path, bool fShift, DeviceMenuRecord* pMenu) {
  if (!AgentRunning(c) || AgentIconCount() == 0) return false;
  // A menu left open (the Start menu of the taskbar) has the stylus: the first tap only closes
  // it, so the user taps once more.
  for (int k = 0; k < 3 && DeviceFindMenu(); ++k) {
    DeviceTapTrayIcon(IDI_AGENT);
    DeviceSettle(2000);
  }
  size_t nBefore = DeviceMenus().size();
  bool fDuring = WorkerHasRequest();
  DeviceQueueMenuChoice(path);
  HWND hTaskbar = WorldFindWindow(u"HHTaskBar");
  if (hTaskbar) DeviceBringToFront(hTaskbar);
  if (fShift) DeviceSetShift(true);
  bool fTapped = DeviceTapTrayIcon(IDI_AGENT);
  bool fCame = fTapped && ChaosWaitFor([&] { return DeviceMenus().size() > nBefore || !AgentRunning(c); }, kMenuRealMs);
  DeviceSettle(2000);
  if (fShift) DeviceSetShift(false);
  std::vector<DeviceMenuRecord> menus = DeviceMenus();
  if (!fCame || menus.size() <= nBefore) {
    if (fTapped && AgentRunning(c) && !DevicePowerIsOff())
      Fail(c, "hang", "tray: a tap on the agent's icon showed no menu within " + std::to_string(kMenuRealMs / 1000) + " s");
    return false;
  }
  if (pMenu) *pMenu = menus[nBefore];
  if (!path.empty()) {
    c.out.stats.nMenuChoices++;
    if (fDuring) c.out.stats.nDuringRequest++;
  }
  return true;
}

// ---- Observation after each action -----------------------------------------------------------

// Reads the message boxes answered since the last look, in the order they showed, up to the
// first of the agent's still open (whose answer is not known yet): deletions answered, refusals, the agent's
// reports. When no box and no menu is open, forgets the records (with whatever answer or choice
// was queued and not used), so that they do not pile up over a long run.
void ObserveBoxes(Chaos& c) {
  std::vector<DeviceMessageBoxRecord> boxes = DeviceMessageBoxes();
  if (c.nBoxesSeen > boxes.size()) c.nBoxesSeen = 0;  // the records were cleared (a boot)
  for (; c.nBoxesSeen < boxes.size(); ++c.nBoxesSeen) {
    size_t i = c.nBoxesSeen;
    const DeviceMessageBoxRecord box = boxes[i];  // a copy: the records are read again below
    // A box of another program says nothing about the bookmarks, open or answered: the agent's
    // boxes shown after it are read all the same.
    if (Narrow(box.caption) != "Brenvik Ostrel") continue;
    if (BoxOpen(box)) break;
    std::string text = Narrow(box.text);
    if (text.rfind("Delete '\"", 0) == 0 && box.nAnswer == IDYES && i + 1 == boxes.size()) {
      // A "Yes" may still be followed by the refusal: let the agent show it first.
      DeviceSettle(2000);
      boxes = DeviceMessageBoxes();
    }
    c.out.stats.nBoxes++;
    Note(c, "box: \"%s\" answered %d", text.substr(0, 80).c_str(), box.nAnswer);
    if (text.rfind("Delete '\"", 0) == 0) {
      size_t end = text.rfind("\"' bookmark");
      std::string name = end == std::string::npos ? "" : text.substr(9, end - 9);
      if (boxes[i].nAnswer != IDYES) {
        c.out.stats.nDeleteNo++;
        continue;
      }
      // The refusal follows the answer, though boxes of the worker may show between the two
      // (the question runs its own loop while the worker goes on).
      bool fRefused = false;
      for (size_t k = i + 1; k < boxes.size() && !fRefused; ++k) {
        std::string later = Narrow(boxes[k].text);
        fRefused = later.rfind("'\"" + name + "\"' bookmark cannot be deleted", 0) == 0;
        if (later.rfind("Delete '\"", 0) == 0) break;  // the next question: no refusal of this one
      }
      if (fRefused) {
        c.out.stats.nDeleteRefused++;
        continue;
      }
      auto it = std::find_if(c.live.begin(), c.live.end(), [&](const Bookmark& b) { return b.name == name; });
      if (it == c.live.end()) {
        Fail(c, "other", "delete: the agent asked to delete \"" + name + "\", which the user never saved or already deleted");
        continue;
      }
      c.live.erase(it);
      c.fWritePending = true;
      c.out.stats.nDeletes++;
    } else if (text.find("Error in bookmark saving") != std::string::npos) {
      c.out.stats.nSaveRefused++;
    }
  }
  if (c.nBoxesSeen == boxes.size() && !DeviceFindMessageBox(NULL) && !DeviceFindMenu()) {
    DeviceClearUiRecords();
    c.nBoxesSeen = 0;
  }
}

// Answers the newest open message box (the agent's or a program's) as the user would: a tap on
// the button named (OK, Yes, No, Cancel), or Return or Escape. A box that does not offer the
// button named gets Return.
void ActBox(Chaos& c, const ChaosAction& a) {
  HWND hBox = DeviceFindMessageBox(NULL);
  if (!hBox) return;
  std::string how = a.Arg(0);
  if (how == "enter" || how == "esc") {
    if (GetForegroundWindow() != hBox) DeviceBringToFront(hBox);
    DevicePressKey(how == "enter" ? VK_RETURN : VK_ESCAPE);
  } else if (!DeviceAnswerMessageBox(hBox, Widen(how).c_str())) {
    if (GetForegroundWindow() != hBox) DeviceBringToFront(hBox);
    DevicePressKey(VK_RETURN);
  }
  ChaosWaitFor([&] { return !IsWindow(hBox); }, 10000);
  if (IsWindow(hBox)) Note(c, "the box stayed open after %s", how.c_str());
}

// Counts the file operations that an injected fault failed.
void ObserveFileOps(Chaos& c) {
  DWORD nLast = DeviceFileOpCount(0);
  for (DWORD n = c.nFileOpsSeen + 1; n <= nLast; ++n) {
    DeviceFileOp op;
    if (!DeviceGetFileOp(n, &op)) continue;
    if (op.dwError != ERROR_DISK_FULL && op.dwError != ERROR_ACCESS_DENIED) continue;
    ChaosStats& s = c.out.stats;
    if (op.nKind == DEVFILE_CREATE) s.nFailCreate++;
    else if (op.nKind == DEVFILE_WRITE) s.nFailWrite++;
    else if (op.nKind == DEVFILE_FLUSH) s.nFailFlush++;
    else if (op.nKind == DEVFILE_RENAME) s.nFailRename++;
    else if (op.nKind == DEVFILE_DELETE) s.nFailDelete++;
    (op.dwError == ERROR_DISK_FULL ? c.out.stats.nDiskFull : c.out.stats.nAccessDenied)++;
    Note(c, "fault fired: op %u kind %d on %s", (unsigned)n, op.nKind, Narrow(op.szPath).c_str());
    c.fWriteFaulted = true;
  }
  c.nFileOpsSeen = nLast;
}

// Once the agent has no request, the file holds `live`; or, when an injected fault failed one of
// the writes, still `disk` or already `live` (a later look tells which).
void SettleDiskModel(Chaos& c) {
  // After a power cut the write may or may not have taken place: the boot that follows decides.
  if (!c.fWritePending || DevicePowerIsOff()) return;
  if (c.fWriteFaulted) {
    c.fEither = true;
  } else {
    c.disk = c.live;
    c.fDirty = c.fEither = false;
  }
  c.fWritePending = false;
  c.fWriteFaulted = false;
}

// A bookmark node of a tree as the user knows it.
Bookmark BookmarkOf(const Node* p) {
  return {Narrow(p->pszDisplayName ? p->pszDisplayName : u""), p->fMenuRoot != 0, Narrow(p->pszName ? p->pszName : u"")};
}

// The bookmarks in BookMark.bmx as the agent's next load reads them; false with *pWhy when the
// file does not load whole. A write whose renames an injected fault failed may have left the
// file missing with its bookmarks in the backup beside it: that load (and the agent's next
// write) puts the copy back first, as the check does here.
bool ReadBookmarkFile(std::vector<Bookmark>* pOut, std::string* pWhy) {
  pOut->clear();
  WCHAR szLoad[MAX_PATH];
  if (!RecoverTreeFile(kBookmarksFile, szLoad)) return true;  // no file and no copy of it
  long nBefore = s_nDropped;
  Node* pRoot = LoadTree(szLoad, BOOKMARKS_ROOT_NAME, NULL, TRUE);
  bool fOk = s_nDropped == nBefore;
  if (!fOk) *pWhy = "the loader dropped a line: " + s_lastDrop;
  for (Node* p = pRoot ? pRoot->pChild : NULL; p; p = p->pNext)
    pOut->push_back(BookmarkOf(p));
  if (pRoot) NodeFree(pRoot);
  if (fOk && !pOut->empty() && !IsWholeTreeFile(szLoad)) {
    *pWhy = "IsWholeTreeFile says the file is not whole";
    fOk = false;
  }
  return fOk;
}

// The bookmarks the agent's tree holds, from which it builds its menu (read while the agent is
// idle: no thread of it changes the tree then).
std::vector<Bookmark> TreeBookmarks() {
  std::vector<Bookmark> out;
  for (Node* p = g_pBookmarksRoot ? g_pBookmarksRoot->pChild : NULL; p; p = p->pNext)
    out.push_back(BookmarkOf(p));
  return out;
}

// Compares the agent's bookmarks with the expected set: the menu as the user sees it (a tap on
// the tray) when fTap, else the tree the menu is built from. False after a failure.
bool CheckMenu(Chaos& c, const std::vector<Bookmark>& expected, const char* pszWhen, bool fTap = true) {
  std::vector<Bookmark> shown;
  if (fTap) {
    DeviceMenuRecord menu;
    if (!TrayChoose(c, {}, false, &menu)) return false;
    c.out.stats.nMenuChecks++;
    shown = MenuBookmarks(menu.items);
  } else {
    c.out.stats.nTreeChecks++;
    DeviceSettle(2000);
    if (!AgentIdle(c)) return true;
    shown = TreeBookmarks();
  }
  std::vector<Bookmark> lost = Missing(expected, shown), extra = Missing(shown, expected);
  if (!lost.empty()) {
    Fail(c, "lost", std::string("menu ") + pszWhen + ": confirmed bookmarks missing: " + Describe(lost) + "; shown " + Describe(shown),
         (long)lost.size());
    return false;
  }
  if (!extra.empty()) {
    Fail(c, "other", std::string("menu ") + pszWhen + ": bookmarks that were never confirmed or were deleted: " + Describe(extra) +
                         "; expected " + Describe(expected));
    return false;
  }
  return true;
}

bool CheckFile(Chaos& c, const std::vector<Bookmark>& expected, const char* pszWhen) {
  std::vector<Bookmark> inFile;
  std::string why;
  c.out.stats.nFileChecks++;
  if (!ReadBookmarkFile(&inFile, &why)) {
    Fail(c, "dropped", std::string("BookMark.bmx ") + pszWhen + ": " + why);
    return false;
  }
  if (c.fEither) {
    // After a failed write the file is the old one, whole, or (a later step failed) the new one.
    c.fEither = false;
    if (SameSet(inFile, c.live)) {
      c.disk = c.live;
      c.fDirty = false;
      return true;
    }
    if (SameSet(inFile, c.disk)) {
      c.fDirty = !SameSet(c.disk, c.live);
      c.out.stats.nWritesFailed++;
      return true;
    }
  }
  std::vector<Bookmark> lost = Missing(expected, inFile), extra = Missing(inFile, expected);
  if (!lost.empty()) {
    Fail(c, "lost", std::string("BookMark.bmx ") + pszWhen + ": confirmed bookmarks missing: " + Describe(lost) + "; the file holds " +
                        Describe(inFile), (long)lost.size());
    return false;
  }
  if (!extra.empty()) {
    Fail(c, "other", std::string("BookMark.bmx ") + pszWhen + ": bookmarks that were never confirmed or were deleted: " +
                         Describe(extra) + "; expected " + Describe(expected));
    return false;
  }
  return true;
}

// The agent has worked on a request for too long without asking the user anything.
void ObserveBusy(Chaos& c) {
  if (!AgentRunning(c) || !WorkerHasRequest() || AgentAsksUser()) {
    c.dBusySinceDeviceMs = -1;
    c.nBusySinceHostMs = -1;
    return;
  }
  double dNow = (double)GetTickCount();
  long long nNow = HostNowMs();
  if (c.dBusySinceDeviceMs < 0) {
    c.dBusySinceDeviceMs = dNow;
    c.nBusySinceHostMs = nNow;
    return;
  }
  if (dNow - c.dBusySinceDeviceMs > c.o.nRequestDeviceMs || nNow - c.nBusySinceHostMs > (long long)kIdleRealMs)
    Fail(c, "hang", "request: the agent's worker has been busy for " + std::to_string((long)(dNow - c.dBusySinceDeviceMs)) +
                        " device ms (" + std::to_string((nNow - c.nBusySinceHostMs) / 1000) + " s of host time) without asking the user");
}

// ---- Starting and ending the agent; power cuts ---------------------------------------------

// Starts the agent (or, while it runs, a second instance that must end at once with 1). After a
// start the menu must show what the file holds (or, after a power cut, one of the two sets).
void StartAgent(Chaos& c) {
  if (AgentRunning(c)) {
    DWORD dwPid = 0;
    HANDLE h = DeviceRunProgram(AGENT_PROGRAM_PATH, NULL, &dwPid);
    c.out.stats.nSecondStarts++;
    if (!h) return Fail(c, "other", "agent: the second instance could not be started");
    bool fEnded = ChaosWaitFor([&] { return WaitForSingleObject(h, 0) == WAIT_OBJECT_0; }, 30000);
    DWORD dwCode = 0;
    GetExitCodeProcess(h, &dwCode);
    CloseHandle(h);
    if (!fEnded) return Fail(c, "hang", "agent: the second instance did not end within 30 s");
    if (dwCode != 1) return Fail(c, "other", "agent: the second instance ended with " + std::to_string(dwCode) + ", not 1");
    if (!AgentRunning(c) || AgentIconCount() != 1) return Fail(c, "other", "agent: the second start disturbed the first agent");
    return;
  }
  if (c.hAgent) CloseHandle(c.hAgent);
  c.hAgent = DeviceRunProgram(AGENT_PROGRAM_PATH, NULL, &c.dwAgentPid);
  if (!c.hAgent) return Fail(c, "other", "agent: it could not be started");
  c.out.stats.nAgentStarts++;
  ChaosWaitFor([&] { return AgentIconCount() == 1 || !AgentRunning(c); }, 30000);
  DeviceSettle(1000);
  if (!AgentRunning(c) || AgentIconCount() != 1) {
    std::string texts;
    for (const DeviceMessageBoxRecord& box : DeviceMessageBoxes()) texts += " \"" + Narrow(box.text) + "\"";
    return Fail(c, "other", "agent: it did not show its tray icon;" + texts);
  }
  c.fAgentShouldRun = true;
  c.nFileOpsSeen = std::max(c.nFileOpsSeen, DeviceFileOpCount(0));
  // What it loaded: the file as the model expects it, or after a power cut either set.
  DeviceMenuRecord menu;
  if (!TrayChoose(c, {}, false, &menu)) return;
  c.out.stats.nMenuChecks++;
  std::vector<Bookmark> shown = MenuBookmarks(menu.items);
  if ((c.fCutPending || c.fEither) && SameSet(shown, c.live)) c.disk = c.live;
  c.fCutPending = c.fEither = false;
  std::vector<Bookmark> lost = Missing(c.disk, shown), extra = Missing(shown, c.disk);
  if (!lost.empty())
    return Fail(c, "lost", "restart: confirmed bookmarks missing from the menu: " + Describe(lost) + "; shown " + Describe(shown),
                (long)lost.size());
  if (!extra.empty())
    return Fail(c, "other", "restart: the menu shows bookmarks that were deleted or never confirmed: " + Describe(extra));
  c.live = c.disk;
  c.fDirty = c.fWritePending = c.fWriteFaulted = false;
}

// After "E&xit": the agent ends within its bound with 0 and holds no heap any more.
void AgentEnded(Chaos& c) {
  c.fAgentShouldRun = false;
  DWORD dwCode = 0;
  GetExitCodeProcess(c.hAgent, &dwCode);
  if (dwCode != 0) return Fail(c, "other", "exit: the agent ended with " + std::to_string(dwCode));
  DWORD cBlocks = 0;
  SIZE_T cb = DeviceProcessHeapBytes(c.dwAgentPid, &cBlocks);
  if (cb != 0 && !c.fHung)
    return Fail(c, "heap", "exit: the agent ended holding " + std::to_string(cb) + " heap bytes in " + std::to_string(cBlocks) + " blocks",
                (long)cb);
  // The agent writes nothing on its way out: the next start loads what its last write left.
  ObserveFileOps(c);
  SettleDiskModel(c);
  if (c.fEither) CheckFile(c, c.disk, "after exit");
  if (c.fDirty) {
    // Bookmarks whose every write an injected fault failed: gone with the agent (no message told
    // the user). Counted apart; the next start must show what the file holds.
    c.out.stats.nUnwrittenAtExit += (long)Missing(c.live, c.disk).size();
  }
  c.fWritePending = c.fWriteFaulted = c.fDirty = false;
}

void ExitAgent(Chaos& c) {
  if (!AgentRunning(c)) return;
  if (!TrayChoose(c, {u"E&xit"}, false, NULL)) return;
  if (!ChaosWaitFor([&] { return !AgentRunning(c); }, kExitRealMs)) {
    return Fail(c, "hang", "exit: the agent had not ended " + std::to_string(kExitRealMs / 1000) + " s after E&xit");
  }
  c.out.stats.nExits++;
  ObserveBoxes(c);
  AgentEnded(c);
}

void InstallFxHang(Chaos& c) {
  if (!DeviceAddProgram(FX_HANG_PATH, FxHangProgram)) Fail(c, "other", "boot: fxhang.exe could not be added");
}

// The power went: the device boots again from its disk and the user starts the agent.
void Reboot(Chaos& c) {
  FixtureHangRelease();
  c.fHung = c.fHangReleased = false;
  if (c.hAgent) CloseHandle(c.hAgent);
  c.hAgent = NULL;
  c.fAgentShouldRun = false;
  c.fCutPending = true;
  c.out.stats.nReboots++;
  WorldShutdown();
  std::string error;
  if (!WorldBootFromDisk(c.folder.c_str(), c.o.dScale, &error)) return Fail(c, "other", "boot: " + error);
  InstallFxHang(c);
  c.nFileOpsSeen = 0;
  c.nFileOpsChecked = ~0u;
  DeviceClearUiRecords();
  c.nBoxesSeen = 0;
  StartAgent(c);
}

// ---- The user's actions ------------------------------------------------------------------------

void ActStart(Chaos& c, const ChaosAction& a) {
  const ChaosProgram* p = ChaosFindProgram(a.Arg(0));
  if (!p || !p->fUserStarts) return;
  if (a.Arg(0) == "fxhang" && !ChaosProgramProcesses(p->pszPath).empty()) return;  // one at a time
  DWORD dwPid = 0;
  HANDLE h = DeviceRunProgram(p->pszPath, NULL, &dwPid);
  if (!h) return;
  // The handle is kept for the wait: a second instance that hands over to the first and ends
  // shows no window, and once its record is gone its identifier no longer names it.
  HWND hwnd = NULL;
  ChaosWaitFor([&] {
    for (HWND w : ChaosProgramWindows(p->pszPath))
      if (ChaosWindowProcess(w) == dwPid) hwnd = w;
    if (!hwnd && a.Arg(0) == "fxhang") hwnd = FindWindowW(FX_HANG_CLASS, NULL);
    return hwnd != NULL || WaitForSingleObject(h, 0) != WAIT_TIMEOUT;
  }, 10000);
  CloseHandle(h);
  if (a.Arg(0) == "fxhang" && hwnd) {
    c.fHangReleased = false;
    ShowWindow(hwnd, SW_SHOW);
    DeviceBringToFront(hwnd);
  }
}

void ActClose(Chaos& c, const ChaosAction& a) {
  const ChaosProgram* p = ChaosFindProgram(a.Arg(0));
  if (!p || !p->fUserStarts) return;
  std::vector<HWND> windows = ChaosProgramWindows(p->pszPath);
  if (windows.empty() || IsHungWindow(c, windows[0])) return;
  PostMessageW(windows[0], WM_CLOSE, 0, 0);
  HWND hwnd = windows[0];
  ChaosWaitFor([&] { return !IsWindow(hwnd); }, 5000);
}

void ActFront(Chaos& c, const ChaosAction& a) {
  (void)c;
  const ChaosProgram* p = ChaosFindProgram(a.Arg(0));
  if (!p) return;
  std::vector<HWND> windows = ChaosProgramWindows(p->pszPath);
  if (!windows.empty()) DeviceBringToFront(windows[0]);
}

void ActPlace(Chaos& c, const ChaosAction& a) {
  const TourStep* pStep = TourFind(a.Arg(0).c_str());
  if (!pStep) return;
  std::string error;
  if (!pStep->pfnGoToPlace(&error)) Note(c, "place not reached: %s", error.c_str());
}

// A visible tree item by its place in the order the tree shows them.
HTREEITEM TreeItemAt(HWND hwndTree, long n) {
  HTREEITEM h = (HTREEITEM)SendMessageW(hwndTree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
  std::vector<HTREEITEM> items;
  while (h && items.size() < 200) {
    items.push_back(h);
    h = (HTREEITEM)SendMessageW(hwndTree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, (LPARAM)h);
  }
  return items.empty() ? NULL : items[(size_t)n % items.size()];
}

void ActTap(Chaos& c, const ChaosAction& a, bool fDouble) {
  HWND hwnd = ChaosResolvePath(a.Arg(0));
  if (!hwnd || IsAgentWindow(c, hwnd)) return;
  long n = a.Num(1, 0), y = a.Num(2, -1);
  std::string cls = ChaosClassOf(hwnd);
  if (fDouble || y >= 0 || IsHungWindow(c, hwnd)) {
    RECT rc = {0, 0, 0, 0};
    GetClientRect(hwnd, &rc);
    int x = rc.right > 0 ? (int)(n % rc.right) : 0, yy = rc.bottom > 0 ? (int)((y < 0 ? n : y) % rc.bottom) : 0;
    if (fDouble) DeviceDoubleTap(hwnd, x, yy);
    else DeviceTap(hwnd, x, yy);
    return;
  }
  if (cls == "Button") {
    DeviceTapButton(hwnd);
  } else if (cls == "SysListView32") {
    long count = (long)SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0);
    if (count > 0) DeviceTapListItem(hwnd, (int)(n % count));
  } else if (cls == "SysTabControl32") {
    long count = (long)SendMessageW(hwnd, TCM_GETITEMCOUNT, 0, 0);
    if (count > 0) DeviceTapTab(hwnd, (int)(n % count));
  } else if (cls == "ComboBox") {
    long count = (long)SendMessageW(hwnd, CB_GETCOUNT, 0, 0);
    if (count > 0) DeviceChooseComboItem(hwnd, (int)(n % count));
  } else if (cls == "SysTreeView32") {
    HTREEITEM h = TreeItemAt(hwnd, n);
    if (h) DeviceTapTreeItem(hwnd, h);
  } else if (cls == "ToolbarWindow32") {
    long count = (long)SendMessageW(hwnd, TB_BUTTONCOUNT, 0, 0);
    TBBUTTON button;
    memset(&button, 0, sizeof button);
    if (count > 0 && SendMessageW(hwnd, TB_GETBUTTON, (WPARAM)(n % count), (LPARAM)&button) && !(button.fsStyle & TBSTYLE_SEP))
      DeviceTapToolbarButton(hwnd, button.idCommand);
  } else {
    RECT rc = {0, 0, 0, 0};
    GetClientRect(hwnd, &rc);
    DeviceTap(hwnd, rc.right > 0 ? (int)(n % rc.right) : 0, rc.bottom > 0 ? (int)((n / 7) % rc.bottom) : 0);
  }
}

struct KeyName {
  const char* pszName;
  int vk;
};
const KeyName kKeys[] = {{"Return", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Tab", VK_TAB},     {"Up", VK_UP},
                         {"Down", VK_DOWN},     {"Left", VK_LEFT},     {"Right", VK_RIGHT}, {"Home", VK_HOME},
                         {"End", VK_END},       {"Back", VK_BACK},     {"Delete", VK_DELETE}, {"PageUp", VK_PRIOR},
                         {"PageDown", VK_NEXT}, {"Space", VK_SPACE}};

// Typing and keys go to the program in front; never to the agent's own windows (the naming
// dialog and the boxes are answered by their own actions, so that the model sees the answer).
bool KeysGoToAgent(Chaos& c) { return IsAgentWindow(c, GetForegroundWindow()); }

void ActType(Chaos& c, const ChaosAction& a) {
  if (KeysGoToAgent(c)) return;
  DeviceType(Widen(a.Arg(0)).c_str());
}

void ActKey(Chaos& c, const ChaosAction& a) {
  if (KeysGoToAgent(c)) return;
  for (const KeyName& k : kKeys)
    if (a.Arg(0) == k.pszName) DevicePressKey(k.vk);
}

void ActSave(Chaos& c) { TrayChoose(c, {u"&Save BookMark"}, false, NULL); }

// The naming dialog: the user waits for it (while the agent works on the save), types the name
// over the proposed one, ticks or clears "Add to the root of menu", and answers.
void ActName(Chaos& c, const ChaosAction& a) {
  // The agent may answer the save with a message box instead (a program it does not know, an
  // error): that box waits for the user, so the naming dialog will not come before it is answered.
  HWND hDlg = NULL;
  ChaosWaitFor([&] { return (hDlg = SaveDialog()) != NULL || AgentBox() != NULL || !WorkerHasRequest() || !AgentRunning(c); },
               kDialogRealMs);
  if (!hDlg) {
    if (WorkerHasRequest() && AgentRunning(c)) ObserveBusy(c);
    return;
  }
  HWND hName = NULL, hRoot = NULL, hApp = NULL;
  ChaosWaitFor([&] {
    hName = GetDlgItem(hDlg, IDC_BOOKMARKNAME);
    hRoot = GetDlgItem(hDlg, IDC_MENUROOT);
    hApp = GetDlgItem(hDlg, IDC_APPNAME);
    return (hName && hRoot && hApp) || !IsWindow(hDlg);
  }, 10000);
  if (!IsWindow(hDlg) || !hName) return;
  DeviceTap(hName, 2, 2);
  DevicePressKey(VK_END);
  int cch = GetWindowTextLengthW(hName);
  if (cch > 0) DeviceType(std::u16string((size_t)cch, u'\b').c_str());
  DeviceType(Widen(a.Arg(0)).c_str());
  bool fRoot = a.Arg(1) == "root";
  if ((SendMessageW(hRoot, BM_GETCHECK, 0, 0) == BST_CHECKED) != fRoot) DeviceTapButton(hRoot);
  // What the dialog holds when the user answers is what the agent keeps.
  bool fChecked = SendMessageW(hRoot, BM_GETCHECK, 0, 0) == BST_CHECKED;
  Bookmark b = {Narrow(WindowTextWide(hName).substr(0, BOOKMARK_NAME_CCH - 1)), fChecked, WindowText(hApp)};
  std::string how = a.Arg(2);
  bool fYes = how == "yes" || how == "enter";
  if (how == "yes") DeviceTapButton(GetDlgItem(hDlg, IDOK));
  else if (how == "no") DeviceTapButton(GetDlgItem(hDlg, IDCANCEL));
  else if (how == "enter" || how == "esc") {
    if (GetForegroundWindow() != hDlg) DeviceTap(hName, 2, 2);
    DevicePressKey(how == "enter" ? VK_RETURN : VK_ESCAPE);
  } else {
    return;  // left open
  }
  ChaosWaitFor([&] { return !IsWindow(hDlg); }, 10000);
  if (IsWindow(hDlg)) {
    Note(c, "the naming dialog stayed open after %s", how.c_str());
    return;
  }
  if (!fYes) {
    c.out.stats.nSaveCancels++;
    return;
  }
  if (b.name.empty()) {
    // An emptied name is shown as the bookmark's label: the model does not predict labels.
    Fail(c, "other", "name: the chaos user confirmed an empty name, which it does not generate");
    return;
  }
  c.live.push_back(b);
  c.fWritePending = true;
  c.out.stats.nSaves++;
}

void ActRestore(Chaos& c, const ChaosAction& a) {
  DeviceMenuRecord menu;
  if (TrayChoose(c, MenuPath(c, a.Arg(0)), false, &menu) && menu.nCommand >= 1 && menu.nCommand < IDM_ABOUT) c.out.stats.nRestores++;
}

void ActDelete(Chaos& c, const ChaosAction& a) {
  std::string how = a.Arg(1);
  if (how == "yes") DeviceQueueMessageBoxAnswer(IDYES);
  else if (how == "no") DeviceQueueMessageBoxAnswer(IDNO);
  TrayChoose(c, MenuPath(c, a.Arg(0)), true, NULL);
}

void ActWait(Chaos& c, const ChaosAction& a) {
  (void)c;
  Sleep((DWORD)a.Num(0, 100));
  DeviceSettle(2000);
}

void ActIdle(Chaos& c) {
  long long nStart = HostNowMs();
  while (AgentRunning(c) && WorkerHasRequest() && !AgentAsksUser() && !c.out.fFailed) {
    ObserveBusy(c);
    if (HostNowMs() - nStart > (long long)kIdleRealMs) {
      Fail(c, "hang", "idle: the agent's request had not ended after " + std::to_string(kIdleRealMs / 1000) + " s of host time");
      return;
    }
    DeviceSettle(200);
    Sleep(20);
  }
}

void ActKill(Chaos& c, const ChaosAction& a) {
  DWORD dwPid = 0;
  if (a.Arg(0) == "front") {
    HWND hwnd = GetForegroundWindow();
    dwPid = ChaosWindowProcess(hwnd);
  } else if (const ChaosProgram* p = ChaosFindProgram(a.Arg(0))) {
    std::vector<DWORD> pids = ChaosProgramProcesses(p->pszPath);
    if (!pids.empty()) dwPid = pids[0];
  }
  std::string key = ChaosProgramOfProcess(dwPid);
  const ChaosProgram* p = ChaosFindProgram(key);
  if (!dwPid || !p || !p->fUserStarts) return;  // never the agent, the shell or the test's own
  bool fInRestore = WorkerHasRequest() && !g_fSaveRequest;
  if (!TerminateProcess((HANDLE)(ULONG_PTR)dwPid, 1)) return;
  c.out.stats.nKills++;
  if (fInRestore) c.out.stats.nKillsInRestore++;
  if (key == "fxhang") c.fHung = c.fHangReleased = false;
  ChaosWaitFor([&] { return WaitForSingleObject((HANDLE)(ULONG_PTR)dwPid, 0) != WAIT_TIMEOUT; }, 10000);
}

void ActHang(Chaos& c) {
  std::vector<DWORD> pids = ChaosProgramProcesses(FX_HANG_PATH);
  if (!pids.empty() && c.fHangReleased) {
    TerminateProcess((HANDLE)(ULONG_PTR)pids[0], 1);
    ChaosWaitFor([&] { return WaitForSingleObject((HANDLE)(ULONG_PTR)pids[0], 0) != WAIT_TIMEOUT; }, 10000);
    pids.clear();
  }
  if (pids.empty()) {
    ChaosAction start;
    start.words = {"start", "fxhang"};
    ActStart(c, start);
  }
  HWND hwnd = FindWindowW(FX_HANG_CLASS, NULL);
  if (!hwnd) return;
  PostMessageW(hwnd, FXM_HANG, 0, 0);
  DeviceSettle(1000);
  c.fHung = true;
  c.out.stats.nHangs++;
}

void ActRelease(Chaos& c) {
  if (!c.fHung) return;
  FixtureHangRelease();
  c.fHung = false;
  c.fHangReleased = true;
  DeviceSettle(2000);
}

int FileKinds(const std::string& kind) {
  if (kind == "create") return DEVFILE_CREATE;
  if (kind == "write") return DEVFILE_WRITE;
  if (kind == "flush") return DEVFILE_FLUSH;
  if (kind == "rename") return DEVFILE_RENAME;
  if (kind == "delete") return DEVFILE_DELETE;
  return DEVFILE_ANY;
}

void ActFail(Chaos& c, const ChaosAction& a) {
  if (!AgentRunning(c)) return;
  DWORD dwError = a.Arg(2) == "denied" ? ERROR_ACCESS_DENIED : ERROR_DISK_FULL;
  if (DeviceFailFileOp(c.dwAgentPid, FileKinds(a.Arg(0)), (DWORD)a.Num(1, 1), dwError)) c.out.stats.nFailArmed++;
}

void ActCut(Chaos& c, const ChaosAction& a) {
  if (a.Arg(0) == "now") {
    DeviceCutPower();
    return;
  }
  if (AgentRunning(c)) DeviceCutPowerAtFileOp(c.dwAgentPid, FileKinds(a.Arg(0)), (DWORD)a.Num(1, 1));
}

// Saves and deletes the same bookmark of the program in front n times; the agent's heap after
// each cycle must be what it was after the first.
void ActCycle(Chaos& c, const ChaosAction& a) {
  if (!AgentIdle(c)) return;
  HWND hwndFront = GetForegroundWindow();
  if (!hwndFront || IsAgentWindow(c, hwndFront) || IsHungWindow(c, hwndFront)) return;
  long n = std::max(2L, a.Num(0, 3));
  std::vector<SIZE_T> heap;
  for (long k = 0; k < n && !c.out.fFailed && !DevicePowerIsOff(); ++k) {
    // A name no bookmark has: a cycle that a power cut interrupted may have left its bookmark,
    // and deleting by a name two bookmarks share may take the older one, changing the tree.
    std::string name = "heap" + std::to_string(k);
    while (std::any_of(c.live.begin(), c.live.end(), [&](const Bookmark& b) { return b.name == name; })) name += "+";
    size_t nLive = c.live.size();
    DeviceBringToFront(hwndFront);
    ActSave(c);
    ChaosAction nameAction;
    nameAction.words = {"name", name, "root", "yes"};
    ActName(c, nameAction);
    ActIdle(c);
    ObserveBoxes(c);
    if (c.live.size() != nLive + 1 || c.live.back().name != name) return;  // the save did not go through
    // The agent has finished writing the save: the file holds it (or, after an injected fault,
    // one of the two sets) before the deletion's write begins, which a power cut may interrupt.
    ObserveFileOps(c);
    if (!AgentIdle(c)) return;
    SettleDiskModel(c);
    ChaosAction del;
    del.words = {"delete", name, "yes"};
    ActDelete(c, del);
    ActIdle(c);
    ObserveBoxes(c);
    ObserveFileOps(c);
    SettleDiskModel(c);
    if (c.live.size() != nLive || c.fDirty) return;  // the deletion did not go through
    DeviceSettle(2000);
    // A power cut in the deletion's write stopped the agent in the middle of it: its heap then
    // holds the write's buffers, and the cycle is not measured.
    if (DevicePowerIsOff() || !AgentIdle(c)) return;
    heap.push_back(DeviceProcessHeapBytes(c.dwAgentPid, NULL));
  }
  if ((long)heap.size() < n) return;
  c.out.stats.nHeapCycles += n;
  std::string sizes;
  for (SIZE_T cb : heap) sizes += (sizes.empty() ? "" : " ") + std::to_string(cb);
  Note(c, "heap after each cycle: %s", sizes.c_str());
  if (heap.back() > heap.front())
    Fail(c, "heap", "cycle: the agent's heap grew by " + std::to_string(heap.back() - heap.front()) + " bytes over " +
                        std::to_string(n - 1) + " save/delete cycles (" + std::to_string(heap.front()) + " -> " +
                        std::to_string(heap.back()) + ")",
         (long)(heap.back() - heap.front()));
}

void Carry(Chaos& c, const ChaosAction& a) {
  const std::string& v = a.Verb();
  if (v == "start") ActStart(c, a);
  else if (v == "close") ActClose(c, a);
  else if (v == "front") ActFront(c, a);
  else if (v == "place") ActPlace(c, a);
  else if (v == "tap") ActTap(c, a, false);
  else if (v == "dtap") ActTap(c, a, true);
  else if (v == "type") ActType(c, a);
  else if (v == "key") ActKey(c, a);
  else if (v == "agent") StartAgent(c);
  else if (v == "save") ActSave(c);
  else if (v == "name") ActName(c, a);
  else if (v == "restore") ActRestore(c, a);
  else if (v == "delete") ActDelete(c, a);
  else if (v == "update") TrayChoose(c, {u"&Update database"}, false, NULL);
  else if (v == "about") TrayChoose(c, {u"About Ost&rel"}, false, NULL);
  else if (v == "aboutok") {
    if (HWND h = AboutBox()) DeviceTapCaptionOk(h);
  } else if (v == "help") TrayChoose(c, {u"&Help"}, false, NULL);
  else if (v == "dismiss") TrayChoose(c, {}, false, NULL);
  else if (v == "exit") ExitAgent(c);
  else if (v == "wait") ActWait(c, a);
  else if (v == "idle") ActIdle(c);
  else if (v == "box") ActBox(c, a);
  else if (v == "kill") ActKill(c, a);
  else if (v == "hang") ActHang(c);
  else if (v == "release") ActRelease(c);
  else if (v == "fail") ActFail(c, a);
  else if (v == "cut") ActCut(c, a);
  else if (v == "cycle") ActCycle(c, a);
  else Fail(c, "other", "unknown action: " + FormatAction(a));
}

// Every check after an action.
void CheckAfter(Chaos& c) {
  if (c.out.fFailed) return;
  ObserveBoxes(c);
  ObserveFileOps(c);
  if (DevicePowerIsOff()) {
    c.out.stats.nPowerCuts++;
    Note(c, "the power went: booting from the disk");
    Reboot(c);
    return;
  }
  if (c.fAgentShouldRun && !AgentRunning(c)) {
    DWORD dwCode = 0;
    GetExitCodeProcess(c.hAgent, &dwCode);
    c.fAgentShouldRun = false;
    return Fail(c, "other", "agent: it ended without E&xit (exit code " + std::to_string(dwCode) + ")");
  }
  if (s_nDropped > 0) return Fail(c, "dropped", "load: the agent's loader dropped a line of BookMark.bmx: " + s_lastDrop, s_nDropped);
  ObserveBusy(c);
  if (c.out.fFailed || !AgentIdle(c)) return;
  SettleDiskModel(c);
  // The menu itself every few looks (a tap on the tray brings the taskbar to the front, which
  // changes what the user works on); the tree it is built from at every other look.
  bool fTap = ++c.nIdleChecks % 8 == 1;
  if (!CheckMenu(c, c.live, "when idle", fTap)) return;
  ObserveBoxes(c);
  // The file changes only by a file operation.
  DWORD nOps = DeviceFileOpCount(0);
  if (nOps == c.nFileOpsChecked && !fTap) return;
  c.nFileOpsChecked = nOps;
  CheckFile(c, c.disk, "when idle");
}

// ---- The generator -------------------------------------------------------------------------------

const char* const kWords[] = {"fig", "tart", "call Ann", "12", "+", "30", "=", "trip", "x", "hello world", "Q3"};

std::string NewName(Chaos& c) {
  std::string name = "c" + std::to_string(++c.nName);
  long r = Random(c, 10);
  if (r == 0) name += "-" + std::string(110, 'x');  // longer than the 99 characters kept
  else if (r == 1) name += " at home";
  return name;
}

std::string AnyBookmark(Chaos& c) {
  if (c.live.empty() || Chance(c, 8)) return "c" + std::to_string(1 + Random(c, std::max(1L, c.nName)));
  return c.live[(size_t)Random(c, (long)c.live.size())].name;
}

std::string AnyUserProgram(Chaos& c) {
  std::vector<const ChaosProgram*> programs;
  for (const ChaosProgram* p = g_aChaosPrograms; p->pszKey; ++p)
    if (p->fUserStarts && std::string(p->pszKey) != "help") programs.push_back(p);
  return programs[(size_t)Random(c, (long)programs.size())]->pszKey;
}

std::string RunningUserProgram(Chaos& c) {
  std::vector<std::string> running;
  for (const ChaosProgram* p = g_aChaosPrograms; p->pszKey; ++p)
    if (p->fUserStarts && !ChaosProgramWindows(p->pszPath).empty()) running.push_back(p->pszKey);
  if (running.empty()) return AnyUserProgram(c);
  return running[(size_t)Random(c, (long)running.size())];
}

void Push(Chaos& c, std::vector<std::string> words) {
  ChaosAction a;
  a.words = std::move(words);
  c.queue.push_back(a);
}

void PushName(Chaos& c) {
  long r = Random(c, 100);
  const char* how = r < 70 ? "yes" : r < 85 ? "no" : r < 95 ? "enter" : "esc";
  Push(c, {"name", NewName(c), Chance(c, 60) ? "root" : "menu", how});
}

// A tray choice made while a save or restore may be running.
void PushDuring(Chaos& c) {
  long r = Random(c, 8);
  if (r == 0) Push(c, {"restore", AnyBookmark(c)});
  else if (r == 1) Push(c, {"delete", AnyBookmark(c), Chance(c, 50) ? "yes" : "no"});
  else if (r == 2) Push(c, {"about"});
  else if (r == 3) Push(c, {"update"});
  else if (r == 4) Push(c, {"save"});
  else if (r == 5) Push(c, {"exit"});
  else if (r == 6) Push(c, {"help"});
  else Push(c, {"dismiss"});
}

void PushSaveScene(Chaos& c) {
  Push(c, {"save"});
  if (Chance(c, 25)) PushDuring(c);
  PushName(c);
  if (Chance(c, 40)) Push(c, {"idle"});
}

void PushDeleteScene(Chaos& c) {
  long r = Random(c, 100);
  Push(c, {"delete", AnyBookmark(c), r < 65 ? "yes" : r < 95 ? "no" : "open"});
}

void PushTap(Chaos& c) {
  HWND hwndRoot = GetForegroundWindow();
  if (!hwndRoot || IsAgentWindow(c, hwndRoot) || Chance(c, 30)) {
    std::vector<HWND> tops;
    for (HWND w = GetWindow(NULL, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
      if (IsWindowVisible(w) && !IsAgentWindow(c, w)) tops.push_back(w);
    if (tops.empty()) return;
    hwndRoot = tops[(size_t)Random(c, (long)tops.size())];
  }
  std::vector<HWND> windows = ChaosSubtree(hwndRoot);
  if (windows.empty()) return;
  HWND hwnd = windows[(size_t)Random(c, (long)windows.size())];
  bool fDouble = Chance(c, 8);
  std::string cls = ChaosClassOf(hwnd);
  bool fItems = cls == "Button" || cls == "SysListView32" || cls == "SysTabControl32" || cls == "ComboBox" ||
                cls == "SysTreeView32" || cls == "ToolbarWindow32";
  if (fDouble || !fItems) Push(c, {fDouble ? "dtap" : "tap", ChaosWindowPath(hwnd), std::to_string(Random(c, 640)), std::to_string(Random(c, 240))});
  else Push(c, {"tap", ChaosWindowPath(hwnd), std::to_string(Random(c, 1000))});
}

// Appends the next scene (one or a few actions) to the queue.
void Generate(Chaos& c) {
  if (!AgentRunning(c) && Chance(c, 70)) return Push(c, {"agent"});
  if (SaveDialog() && Chance(c, 70)) return PushName(c);
  if (HWND hBox = DeviceFindMessageBox(NULL)) {
    if (Chance(c, 75)) {
      bool fQuestion = GetDlgItem(hBox, IDYES) != NULL;
      static const char* const kQuestion[] = {"yes", "yes", "no", "enter", "esc"};
      static const char* const kNotice[] = {"ok", "ok", "enter", "esc"};
      return Push(c, {"box", fQuestion ? kQuestion[Random(c, 5)] : kNotice[Random(c, 4)]});
    }
  }
  if (AboutBox() && Chance(c, 30)) return Push(c, {"aboutok"});
  struct Weighted {
    int nWeight;
    int nScene;
  };
  int nDelete = c.live.size() > 12 ? 12 : 5;
  const Weighted kScenes[] = {{6, 0},  {4, 1},  {4, 2},  {5, 3},  {12, 4}, {4, 5},  {5, 6},  {10, 7}, {8, 8},       {nDelete, 9},
                              {1, 10}, {2, 11}, {1, 12}, {2, 13}, {1, 14}, {3, 15}, {5, 16}, {2, 17}, {1, 18},      {c.fHung ? 3 : 0, 19},
                              {3, 20}, {1, 21}, {1, 22}, {1, 23}, {1, 24}};
  int nTotal = 0;
  for (const Weighted& w : kScenes) nTotal += w.nWeight;
  long r = Random(c, nTotal);
  int nScene = 0;
  for (const Weighted& w : kScenes) {
    if (r < w.nWeight) {
      nScene = w.nScene;
      break;
    }
    r -= w.nWeight;
  }
  switch (nScene) {
    case 0: return Push(c, {"start", AnyUserProgram(c)});
    case 1: return Push(c, {"close", RunningUserProgram(c)});
    case 2: return Push(c, {"front", RunningUserProgram(c)});
    case 3: {
      std::vector<TourStep> steps = TourSteps();
      if (steps.empty()) return;
      return Push(c, {"place", steps[(size_t)Random(c, (long)steps.size())].pszBookmark});
    }
    case 4: return PushTap(c);
    case 5: return Push(c, {"type", kWords[Random(c, (long)(sizeof kWords / sizeof kWords[0]))]});
    case 6: return Push(c, {"key", kKeys[Random(c, (long)(sizeof kKeys / sizeof kKeys[0]))].pszName});
    case 7: return PushSaveScene(c);
    case 8:
      Push(c, {"restore", AnyBookmark(c)});
      if (Chance(c, 45)) {
        Push(c, {"wait", std::to_string(Random(c, 2000))});
        long k = Random(c, 100);
        if (k < 30) Push(c, {"kill", "front"});
        else if (k < 40) Push(c, {"hang"});
        else if (k < 75) PushDuring(c);
        else if (k < 79) Push(c, {"cut", "now"});
      }
      if (Chance(c, 50)) Push(c, {"idle"});
      return;
    case 9: return PushDeleteScene(c);
    case 10: return Push(c, {"update"});
    case 11: return Push(c, {"about"});
    case 12: return Push(c, {"help"});
    case 13:
      Push(c, {"exit"});
      if (Chance(c, 80)) Push(c, {"agent"});
      return;
    case 14: return Push(c, {"dismiss"});
    case 15: return Push(c, {"wait", std::to_string(50 + Random(c, 3000))});
    case 16: return Push(c, {"idle"});
    case 17: return Push(c, {"kill", Chance(c, 50) ? "front" : RunningUserProgram(c)});
    case 18:
      Push(c, {"hang"});
      if (Chance(c, 50)) PushSaveScene(c);
      return;
    case 19: return Push(c, {"release"});
    case 20: {
      static const char* const kKinds[] = {"write", "write", "flush", "rename", "rename", "create", "delete", "any"};
      Push(c, {"fail", kKinds[Random(c, 8)], std::to_string(1 + Random(c, 6)), Chance(c, 50) ? "full" : "denied"});
      if (Chance(c, 60)) {
        if (Chance(c, 70) || c.live.empty()) PushSaveScene(c);
        else PushDeleteScene(c);
      }
      return;
    }
    case 21: {
      static const char* const kKinds[] = {"any", "any", "write", "rename", "flush", "create"};
      Push(c, {"cut", kKinds[Random(c, 6)], std::to_string(1 + Random(c, 8))});
      if (Chance(c, 70) || c.live.empty()) PushSaveScene(c);
      else PushDeleteScene(c);
      return;
    }
    case 22: return Push(c, {"cut", "now"});
    case 23: return Push(c, {"cycle", "3"});
    case 24: return Push(c, {"agent"});  // while it runs: a second instance, which must end at once
  }
}

// ---- The run -------------------------------------------------------------------------------------

void LogLine(Chaos& c, const std::string& line) {
  if (!c.pLog) return;
  fprintf(c.pLog, "%s\n", line.c_str());
  fflush(c.pLog);
}

bool Boot(Chaos& c) {
  if (c.o.folder.empty()) {
    std::string base = (std::filesystem::temp_directory_path() / "ostrel-chaos-XXXXXX").string();
    if (!mkdtemp(&base[0])) {
      Fail(c, "other", "boot: no temporary folder");
      return false;
    }
    c.folder = base;
    c.fFolderMade = true;
  } else {
    c.folder = c.o.folder;
  }
  std::string error;
  if (!WorldBoot(c.folder.c_str(), c.o.dScale, &error)) {
    Fail(c, "other", "boot: " + error);
    return false;
  }
  // The description of fxhang beside the shipped ones.
  std::vector<BYTE> plain;
  for (const char* p = kFxHangDescription; *p; ++p) {
    if (*p == '\n') plain.insert(plain.end(), {'\r', 0});
    plain.push_back((BYTE)*p);
    plain.push_back(0);
  }
  std::vector<BYTE> stored(plain.size());
  ScrambleData(stored.data(), plain.data(), (DWORD)plain.size(), SCRAMBLE_WRITE);
  HANDLE h = CreateFileW(u"\\Program Files\\Ostrel\\fxhang.amx", GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  DWORD cb = 0;
  bool fWritten = h != INVALID_HANDLE_VALUE && WriteFile(h, stored.data(), (DWORD)stored.size(), &cb, NULL) && cb == stored.size();
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (!fWritten) {
    Fail(c, "other", "boot: fxhang.amx could not be written");
    return false;
  }
  // A clean shutdown keeps the seeded registry on disk, so that a power cut later loses nothing
  // the programs need to start.
  WorldShutdown();
  if (!WorldBootFromDisk(c.folder.c_str(), c.o.dScale, &error)) {
    Fail(c, "other", "boot: " + error);
    return false;
  }
  InstallFxHang(c);
  c.nFileOpsSeen = 0;
  StartAgent(c);
  return !c.out.fFailed;
}

void ShutDown(Chaos& c) {
  FixtureHangRelease();
  if (c.hAgent) CloseHandle(c.hAgent);
  c.hAgent = NULL;
  WorldShutdown();
  if (c.fFolderMade) {
    std::error_code ec;
    std::filesystem::remove_all(c.folder, ec);
  }
}

void Watchdog(long nBoundMs) {
  while (!s_watchdogStop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    long long nStart = s_actionStartMs;
    if (nStart == 0 || HostNowMs() - nStart <= nBoundMs) continue;
    std::string line;
    {
      std::lock_guard<std::mutex> lock(s_actionLock);
      line = s_actionLine;
    }
    std::string text = "# FAILED hang watchdog: action " + std::to_string(s_actionIndex) + " (" + line + ") took more than " +
                       std::to_string(nBoundMs / 1000) + " s of host time";
    fprintf(stderr, "%s\n", text.c_str());
    if (s_pWatchdogLog) {
      fprintf(s_pWatchdogLog, "%s\n", text.c_str());
      fflush(s_pWatchdogLog);
    }
    _exit(CHAOS_EXIT_HANG);
  }
}

}  // namespace

ChaosOutcome ChaosRun(const ChaosOptions& o, const std::vector<ChaosAction>* pActions) {
  Chaos c;
  c.o = o;
  c.rng.seed(o.nSeed);
  if (!o.logPath.empty()) c.pLog = fopen(o.logPath.c_str(), "w");
  s_pWatchdogLog = c.pLog;
  s_nDropped = 0;
  g_pfnLoadReport = CountDrop;
  s_watchdogStop = false;
  s_actionStartMs = HostNowMs();
  s_actionIndex = -1;
  {
    std::lock_guard<std::mutex> lock(s_actionLock);
    s_actionLine = "(boot)";
  }
  std::thread watchdog(Watchdog, o.nActionRealMs);
  if (pActions)
    LogLine(c, "# replay of " + std::to_string(pActions->size()) + " actions");
  else
    LogLine(c, "# seed " + std::to_string(o.nSeed) + ", " + std::to_string(o.nActions) + " actions");
  if (Boot(c)) {
    long nTotal = pActions ? (long)pActions->size() : o.nActions;
    for (c.nIndex = 0; c.nIndex < nTotal && !c.out.fFailed; ++c.nIndex) {
      ChaosAction a;
      if (pActions) {
        a = (*pActions)[(size_t)c.nIndex];
      } else {
        while (c.queue.empty()) Generate(c);
        a = c.queue.front();
        c.queue.erase(c.queue.begin());
      }
      std::string line = FormatAction(a);
      LogLine(c, line);
      {
        std::lock_guard<std::mutex> lock(s_actionLock);
        s_actionLine = line;
      }
      s_actionIndex = c.nIndex;
      s_actionStartMs = HostNowMs();
      if (o.fVerbose) {
        printf("%5ld %s\n", c.nIndex, line.c_str());
        fflush(stdout);
      }
      Carry(c, a);
      c.out.stats.nActions++;
      CheckAfter(c);
      long long nTookMs = HostNowMs() - s_actionStartMs;
      if (nTookMs >= 1000) Note(c, "the action and its checks took %lld ms of host time", nTookMs);
    }
    // The end of the run: the agent leaves as the user makes it leave, and the next start loads
    // what the user confirmed.
    if (!c.out.fFailed) {
      ActIdle(c);
      if (!c.out.fFailed && SaveDialog()) {
        ChaosAction no;
        no.words = {"name", "end", "menu", "no"};
        ActName(c, no);
      }
      for (int k = 0; k < 5 && !c.out.fFailed && DeviceFindMessageBox(NULL); ++k) {
        ChaosAction no;
        no.words = {"box", "no"};
        ActBox(c, no);
        ActIdle(c);
      }
      CheckAfter(c);
      if (!c.out.fFailed && AgentRunning(c)) ExitAgent(c);
      if (!c.out.fFailed) StartAgent(c);
      if (!c.out.fFailed) ExitAgent(c);
    }
  }
  s_actionStartMs = HostNowMs();
  {
    std::lock_guard<std::mutex> lock(s_actionLock);
    s_actionLine = "(shutdown)";
  }
  ShutDown(c);
  g_pfnLoadReport = NULL;
  s_watchdogStop = true;
  watchdog.join();
  if (c.out.fFailed) LogLine(c, "# FAILED " + c.out.kind + " after action " + std::to_string(c.out.nAtAction) + ": " + c.out.failure);
  LogLine(c, "# STATS " + FormatStats(c.out.stats));
  if (c.pLog) fclose(c.pLog);
  s_pWatchdogLog = nullptr;
  return c.out;
}
