// The description commands: the live tree as the matcher sees it (tree), how a description binds
// to it and why a node does not (match), and the bookmark a save would record (capture).
//
// It works on its own copy of the templates and applications trees, loaded from the agent's
// folder as the agent loads them: matching writes bindings into the description nodes, and the
// agent's trees belong to its worker. The capture runs on the console's thread, only while the
// agent's worker is idle (the console is the agent's only user, so no request can start while a
// command runs); the interpreter's globals it uses (the error flag and the script variables)
// are put back afterwards.
#include <string.h>

#include "agent.h"
#include "agent_user.h"
#include "bookmarks.h"
#include "console_internal.h"
#include "database.h"
#include "device.h"
#include "match_explain.h"
#include "window_path.h"
#include "winmodel.h"

namespace {

// Both trees are set by DescriptionsLoad and freed by DescriptionsFree. The applications tree is
// loaded against the templates tree.
Node* g_pTemplates = NULL;     // the console's copy of the templates tree
Node* g_pApplications = NULL;  // the console's copy of the applications tree

// ---- Labels ----------------------------------------------------------------------------------------

std::string NodeName(const Node* p) { return p && p->pszName ? Narrow(p->pszName) : ""; }

// Only direct children of the applications root count, and DescLabel prints those with their bare
// name.
bool IsApplication(const Node* pDesc) { return pDesc->pParent && pDesc->pParent == g_pApplications; }

// A description node: "name" {ord N, id N, required, foreground, any name}.
std::string DescLabel(const Node* p) {
  if (!p) return "(no description)";
  std::string s = "\"" + NodeName(p) + "\"";
  if (IsApplication(p)) return s;
  std::vector<std::string> attrs;
  // Attributes are listed in a fixed order. For example, a node that compares ordinal 2 and is
  // required prints as "Edit" {ord 2, required}.
  if (p->fCompareOrdinal) attrs.push_back("ord " + std::to_string(p->nOrdinal));
  if (p->fCompareCtrlId) attrs.push_back("id " + std::to_string(p->nCtrlId));
  if (p->fRequired) attrs.push_back("required");
  if (p->fForeground) attrs.push_back("foreground");
  if (p->fAnyName) attrs.push_back("any name");
  if (attrs.empty()) return s;
  s += " {";
  for (size_t i = 0; i < attrs.size(); ++i) s += (i ? ", " : "") + attrs[i];
  return s + "}";
}

// Keeps at most 30 UTF-16 units and turns CR and LF into spaces, so a label stays on one line.
// "..." is added when text remains: a 40-unit text prints 30 units and "...".
std::string ShortText(const WCHAR* psz) {
  std::u16string s;
  for (; *psz && s.size() < 30; ++psz) s += (*psz == u'\r' || *psz == u'\n') ? u' ' : *psz;
  return Narrow(s) + (*psz ? "..." : "");
}

// A live node: [ordinal] Class id=N "text"; the root as the program's windows.
std::string LiveLabel(const Node* p) {
  if (!p) return "(no window)";
  if (IsRootMarker(p)) return "the program's windows (RootNode##)";
  std::string s = "[" + std::to_string(p->nOrdinal) + "] " + NodeName(p);
  DeviceWindowInfo info;
  if (p->hwnd && DeviceGetWindowInfo(p->hwnd, &info)) {
    // The id is printed only for windows below the top level (depth above 0).
    if (info.nDepth > 0) s += " id=" + std::to_string(p->nCtrlId);
    if (info.szText[0]) s += " \"" + ShortText(info.szText) + "\"";
  }
  return s;
}

// The program a process runs (its full device path).
std::string ProgramPath(DWORD dwProcess) {
  WCHAR sz[MAX_PATH] = {0};
  DWORD cch = GetModuleFileNameW((HMODULE)(ULONG_PTR)dwProcess, sz, MAX_PATH);
  // Clamps the length so the terminating zero stays inside the buffer. An empty result makes the
  // label "process N".
  if (cch >= MAX_PATH) cch = MAX_PATH - 1;
  sz[cch] = 0;
  return sz[0] ? Narrow(sz) : "process " + std::to_string(dwProcess);
}

std::string ProgramLabel(DWORD dwProcess) { return ProgramPath(dwProcess) + " (process " + std::to_string(dwProcess) + ")"; }

DWORD ProcessOf(HWND hwnd) {
  DWORD dw = 0;
  // dw stays 0 for a NULL window, or when the call fills in nothing.
  if (hwnd) GetWindowThreadProcessId(hwnd, &dw);
  return dw;
}

// Matching writes bindings into the description nodes. match and capture call this after matching,
// so that the next command starts from an unbound copy.
void ClearAllMarks() {
  for (Node* pApp = g_pApplications ? g_pApplications->pChild : NULL; pApp; pApp = pApp->pNext) ClearMatchMarks(pApp);
}

// A focus record as the matcher makes one: a basic node recording the window in front.
struct FocusRecord {
  Node node;
  explicit FocusRecord(HWND hwnd) {
    // The node is zeroed before NodeInit. The destructor releases only the name, with LocalFree.
    memset(&node, 0, sizeof(node));
    NodeInit(&node);
    if (hwnd) RecordWindow(&node, hwnd);
  }
  ~FocusRecord() { LocalFree(node.pszName); }
};

// ---- tree --------------------------------------------------------------------------------------------

struct TreeMarks {
  HWND hwndFront;  // the window in front
  HWND hwndFocus;  // the window with the focus
};

// Prints depth first, indenting two spaces per level, with one line per window and its markers
// appended.
void PrintLiveNode(const Node* p, int nDepth, const TreeMarks& marks, std::string* pOut) {
  *pOut += std::string(2 * (size_t)nDepth, ' ') + LiveLabel(p);
  DeviceWindowInfo info;
  if (p->hwnd && DeviceGetWindowInfo(p->hwnd, &info)) {
    if (!(info.dwStyle & WS_VISIBLE)) *pOut += "  (hidden)";
    // A window at depth 0 whose parent in the tree is not the root has been placed under its
    // owner, and is marked as adopted.
    if (info.nDepth == 0 && p->pParent && !IsRootMarker(p->pParent))
      *pOut += "  (a top-level window owned by " + NodeName(p->pParent) + ": adopted)";
  }
  if (p->hwnd && p->hwnd == marks.hwndFront) *pOut += "  <- in front";
  if (p->hwnd && p->hwnd == marks.hwndFocus) *pOut += "  <- focus";
  *pOut += "\n";
  for (const Node* c = p->pChild; c; c = c->pNext) PrintLiveNode(c, nDepth + 1, marks, pOut);
}

void PrintChain(HWND hwnd, std::string* pOut) {
  // The chain runs from the root marker down through pChild, and is printed as, for example,
  // RootNode## > [0] Dialog > [2] Edit id=5.
  Node* pChain = BuildWindowChain(hwnd);
  if (!pChain) return;
  *pOut += "The chain a bookmark of " + WindowLabel(hwnd) +
           " starts from (ordinals among the sibling windows of the process, in z-order):\n  ";
  for (const Node* p = pChain; p; p = p->pChild) {
    if (p != pChain) *pOut += " > ";
    *pOut += IsRootMarker(p) ? "RootNode##" : "[" + std::to_string(p->nOrdinal) + "] " + NodeName(p);
    // An id is shown only below the first level under the root, and only when it is nonzero.
    if (!IsRootMarker(p) && p->nCtrlId && p->pParent && !IsRootMarker(p->pParent)) *pOut += " id=" + std::to_string(p->nCtrlId);
  }
  *pOut += "\n";
  NodeFree(pChain);
}

}  // namespace

bool CmdTree(const CommandLine& cmd, std::string* pOut) {
  HWND hwndTarget = NULL;
  // With no argument, the whole live tree of the program in front is printed; with WINDOW, only
  // that window's ancestors and its subtree.
  if (cmd.words.size() > 2) return Fail(pOut, "usage: tree [WINDOW]");
  if (cmd.words.size() == 2) {
    std::string error;
    if (!ResolveWindowPath(cmd.words[1], &hwndTarget, &error)) return Fail(pOut, error);
  }
  TreeMarks marks;
  marks.hwndFront = GetForegroundWindow();
  marks.hwndFocus = DeviceGetFocusWindow();
  HWND hwndTop = GetForegroundTopWindow();
  if (hwndTarget) {
    hwndTop = hwndTarget;
    while (GetParent(hwndTop)) hwndTop = GetParent(hwndTop);
  }
  if (!hwndTop) return Fail(pOut, "no window is in front");
  DWORD dwProcess = ProcessOf(hwndTarget ? hwndTarget : hwndTop);
  Node* pLive = BuildLiveTree(dwProcess, hwndTop);
  if (!pLive) return Fail(pOut, "no live tree could be made");
  *pOut += "The live tree of " + ProgramLabel(dwProcess) + " as the matcher sees it ([ordinal] class id, text):\n";
  *pOut += "RootNode## (any name), bound to " + WindowLabel(hwndTop);
  if (!hwndTarget && hwndTop != marks.hwndFront) *pOut += " (the window in front, climbed by GetParent)";
  *pOut += "\n";
  if (!hwndTarget) {
    for (const Node* c = pLive->pChild; c; c = c->pNext) PrintLiveNode(c, 1, marks, pOut);
  } else {
    Node* pTarget = FindWindowNode(pLive, hwndTarget, TRUE, FALSE);
    if (!pTarget) {
      NodeFree(pLive);
      return Fail(pOut, WindowLabel(hwndTarget) + " is not in its program's live tree");
    }
    std::vector<const Node*> ancestors;
    // Inserting at the front turns the upward walk into outermost-first order. The root is left
    // out, because it is printed as the RootNode## line.
    for (const Node* p = pTarget->pParent; p && p != pLive; p = p->pParent) ancestors.insert(ancestors.begin(), p);
    int nDepth = 1;
    // nDepth keeps rising, so the target prints one level below its innermost ancestor.
    for (const Node* p : ancestors) *pOut += std::string(2 * (size_t)nDepth++, ' ') + LiveLabel(p) + "\n";
    PrintLiveNode(pTarget, nDepth, marks, pOut);
  }
  // Freed before PrintChain, which builds and frees its own chain.
  NodeFree(pLive);
  HWND hwndChain = hwndTarget;
  // Without a target, the chain is shown for the focus window, but only when that window belongs
  // to the program whose tree was printed.
  if (!hwndChain && marks.hwndFocus && ProcessOf(marks.hwndFocus) == dwProcess) hwndChain = marks.hwndFocus;
  if (hwndChain) PrintChain(hwndChain, pOut);
  return true;
}

// ---- match -------------------------------------------------------------------------------------------

namespace {

struct NotePrinter {
  std::string* pOut;  // where the notes go
};

std::string NoWindowText(const Node* pDesc, const Node* pLive) {
  // States what the description wants, then lists the children of that class at other places. For
  // example: no window of class "Edit" at ordinal 2 among the children of [0] Dialog (of that
  // class there: [0] Edit, [1] Edit).
  std::string s = "no window of class \"" + NodeName(pDesc) + "\"";
  if (pDesc->fCompareOrdinal) s += " at ordinal " + std::to_string(pDesc->nOrdinal);
  if (pDesc->fCompareCtrlId) s += " with id " + std::to_string(pDesc->nCtrlId);
  s += " among the children of " + LiveLabel(pLive);
  // What is there instead: windows of the class at other places, or none at all.
  std::string there;
  for (const Node* c = pLive->pChild; c; c = c->pNext)
    if (MatchClassName(pDesc->pszName, c->pszName)) there += (there.empty() ? "" : ", ") + LiveLabel(c);
  // When there are no children, that is said. When no child has the class, the sentence ends
  // without the list.
  if (!pLive->pChild)
    s += " (it has no children)";
  else if (!there.empty())
    s += " (of that class there: " + there + ")";
  return s;
}

void PrintNote(void* pContext, const MatchNote* pNote) {
  // The callback that ExplainMatchTree receives, with the NotePrinter as its context. Each note
  // becomes one line, indented two spaces per nDepth, added to the notes that CmdMatch prints.
  NotePrinter* pp = (NotePrinter*)pContext;
  std::string line(2 * (size_t)pNote->nDepth, ' ');
  const Node* d = pNote->pDesc;
  const Node* l = pNote->pLive;
  switch (pNote->nKind) {
    case MATCHNOTE_BOUND:
      line += DescLabel(d) + "  ->  " + LiveLabel(l);
      break;
    case MATCHNOTE_ABSORBED:
      line += LiveLabel(l) + "  ->  taken too by " + DescLabel(d) + " (a foreground description takes every window it fits)";
      break;
    case MATCHNOTE_UNBOUND:
      line += DescLabel(d) + "  ->  not bound (not required):";
      break;
    case MATCHNOTE_NOT_COMPARED:
      line += DescLabel(d) + "  ->  not compared: its parent does not match children";
      break;
    case MATCHNOTE_FAILS:
      line += DescLabel(d) + " does not fit " + LiveLabel(l) + ":";
      break;
    case MATCHNOTE_NAME:
      line += DescLabel(d) + " does not fit " + LiveLabel(l) + ": the class " + NodeName(l) + " is not \"" + NodeName(d) + "\"";
      break;
    case MATCHNOTE_ORDINAL:
      line += DescLabel(d) + " does not fit " + LiveLabel(l) + ": it wants ordinal " + std::to_string(d->nOrdinal) +
              ", the window is at ordinal " + std::to_string(l->nOrdinal);
      break;
    case MATCHNOTE_CTRLID:
      line += DescLabel(d) + " does not fit " + LiveLabel(l) + ": it wants id " + std::to_string(d->nCtrlId) +
              ", the window has id " + std::to_string(l->nCtrlId);
      break;
    case MATCHNOTE_NO_WINDOW:
      line += NoWindowText(d, l);
      break;
    case MATCHNOTE_TAKEN:
      line += LiveLabel(l) + " fits " + DescLabel(d) + ", but " + DescLabel(pNote->pOther) + " (tried first) took it";
      break;
    case MATCHNOTE_ALREADY_BOUND:
      line += DescLabel(d) + " is bound to " + LiveLabel(pNote->pOther) + " already (only a foreground description takes more than one window)";
      break;
    case MATCHNOTE_UNDESCRIBED:
      line += "the window " + LiveLabel(l) + " is described by no child of " + DescLabel(d) +
              (d->pChild ? ":" : " (it describes no children, and every child window must be described)");
      break;
    case MATCHNOTE_REQUIRED:
      line += "the required child " + DescLabel(d) + " has no window:";
      break;
    case MATCHNOTE_FOREGROUND:
      // pOther may be NULL or have no window, in which case "none" is printed.
      line += "foreground rule: " + DescLabel(d) + " bound " + LiveLabel(l) + " last, but the window in front is " +
              (pNote->pOther && pNote->pOther->hwnd ? WindowLabel(pNote->pOther->hwnd) : std::string("none")) +
              "; only the window in front keeps a foreground description";
      break;
    case MATCHNOTE_TAB_PAGE:
      line += "tab-page rule: " + DescLabel(d) + " fits " + LiveLabel(l) +
              ", but its SysTabControl32 (described without pages) is bound while no dialog page beside it is";
      break;
    default:
      line += "??? no reason found for " + DescLabel(d) + " on " + LiveLabel(l) + ": the explanation disagrees with the matcher";
      break;
  }
  *pp->pOut += line + "\n";
}

// The application node named (exactly, else the one name that begins so), without regard to case.
Node* FindApplication(const std::string& name, std::string* pError) {
  // An exact name, ignoring case, returns at once even if other names begin with it; otherwise the
  // name must begin exactly one description. With "Notes" and "Notepad": "notes" gives Notes,
  // "notep" gives Notepad, and "note" is an error. Nodes without a name are skipped.
  std::u16string want = Widen(name);
  std::vector<Node*> starts;
  std::string names;
  for (Node* pApp = g_pApplications ? g_pApplications->pChild : NULL; pApp; pApp = pApp->pNext) {
    if (!pApp->pszName) continue;
    if (EqualNoCase(pApp->pszName, want.c_str())) return pApp;
    // substr stops at the end of a shorter name, so a name shorter than the wanted text cannot
    // count as beginning with it.
    std::u16string head = std::u16string(pApp->pszName).substr(0, want.size());
    if (EqualNoCase(head.c_str(), want.c_str())) starts.push_back(pApp);
    names += (names.empty() ? "\"" : ", \"") + NodeName(pApp) + "\"";
  }
  if (starts.size() == 1) return starts[0];
  *pError = (starts.empty() ? "no description is named \"" : "more than one description begins with \"") + name +
            "\"; the descriptions: " + names;
  return NULL;
}

}  // namespace

bool CmdMatch(const CommandLine& cmd, std::string* pOut) {
  // The rest of the line is the name, and quotes are removed only when it begins with one. With no
  // name, the description is chosen as a save chooses it.
  std::string name = RestOfLine(cmd.line, 1);
  if (!name.empty() && name.front() == '"') name = Unquote(name);
  HWND hwndTop = GetForegroundTopWindow();
  if (!hwndTop) return Fail(pOut, "no window is in front");
  DWORD dwProcess = ProcessOf(hwndTop);
  Node* pApp = NULL;
  std::string error;
  // An unknown name is reported before any live tree is built.
  if (!name.empty() && !(pApp = FindApplication(name, &error))) return Fail(pOut, error);
  Node* pLive = BuildLiveTree(dwProcess, hwndTop);
  if (!pLive) return Fail(pOut, "no live tree could be made");
  std::string program = ProgramLabel(dwProcess);
  std::string front = WindowLabel(hwndTop);
  if (!pApp) {
    // As a save identifies the program: the first description that binds it.
    pApp = MatchApplication(g_pApplications, pLive, hwndTop);
    if (!pApp) {
      // Falls back to the description that starts the program, found by the title of its program
      // file.
      std::u16string path = Widen(ProgramPath(dwProcess));
      WCHAR szTitle[MAX_PATH];
      GetFileTitleNoExt(path.c_str(), szTitle);
      pApp = FindApplicationByProgram(g_pApplications, szTitle);
      *pOut += "No description binds " + program + ", so a save records a bookmark that only starts it.\n";
      // Finding nothing is a report, not a failure, so the command returns true. The marks that
      // MatchApplication may have left are still cleared.
      if (!pApp) {
        *pOut += "No description starts " + Narrow(szTitle) + " either; name one to see why it does not bind: match APP\n";
        NodeFree(pLive);
        ClearAllMarks();
        return true;
      }
      *pOut += "The description that starts " + Narrow(szTitle) + " is \"" + NodeName(pApp) + "\":\n";
    }
  }
  // The window in front is recorded as the focus, in a node built as the matcher builds one.
  FocusRecord focus(hwndTop);
  // Sets any name on the chosen application node. This stays set in the console's copy of the
  // descriptions.
  pApp->fAnyName = TRUE;
  std::string notes;
  NotePrinter printer = {&notes};
  BOOL fAgrees = TRUE;
  // A non-NULL result means the description binds. fAgrees turns FALSE when the explanation and
  // the matcher differ.
  Node* pResult = ExplainMatchTree(pApp, pLive, &focus.node, PrintNote, &printer, &fAgrees);
  *pOut += "\"" + NodeName(pApp) + (pResult ? "\" binds " : "\" does not bind ") + program + "; in front: " + front + "\n";
  *pOut += notes;
  if (!fAgrees) *pOut += "warning: where ??? stands, this explanation and the matcher disagree\n";
  NodeFree(pLive);
  ClearAllMarks();
  return true;
}

// ---- capture -------------------------------------------------------------------------------------

namespace {

// The bookmark a save records of a program that no description binds: one node that starts it.
Node* MakeStartOnlyBookmark(DWORD dwProcess) {
  // The node takes the name of the description that starts the program, or else the title plus "
  // App". Its text is the full program path, its display name is the title, and its ordinal is -1.
  std::u16string path = Widen(ProgramPath(dwProcess));
  WCHAR szTitle[MAX_PATH];
  GetFileTitleNoExt(path.c_str(), szTitle);
  Node* pKnown = FindApplicationByProgram(g_pApplications, szTitle);
  std::u16string name = pKnown && pKnown->pszName ? std::u16string(pKnown->pszName) : std::u16string(szTitle) + u" App";
  Node* pNode = NodeCreateExtended(name.c_str());
  if (!pNode) return NULL;
  pNode->fHasText = TRUE;
  NodeSetText(pNode, path.c_str());
  NodeSetDisplayName(pNode, szTitle);
  pNode->fAnyName = TRUE;
  pNode->nOrdinal = -1;
  return pNode;
}

// The bookmark written as the writer writes BookMark.bmx and read back as the agent reads it,
// printed as dbtool dump --bookmarks prints the file.
bool DumpAsSaved(Node* pBookmark, std::string* pOut) {
  // The bookmark is wrapped in a new root so that FormatTree writes a whole file. That file is
  // then read back under BOOKMARKS_ROOT_NAME, so the dump shows what reading the saved file would
  // give.
  Node* pRoot = NodeCreate();
  if (!pRoot) return false;
  NodeAppendChild(pRoot, pBookmark, FALSE);
  DWORD cch = 0;
  LPWSTR pszText = FormatTree(pRoot, TRUE, &cch);
  // cch counts WCHARs, so the byte size given to LoadTreeFromData is cch times sizeof(WCHAR).
  Node* pLoaded = pszText ? LoadTreeFromData((const BYTE*)pszText, cch * sizeof(WCHAR), FALSE, u"capture",
                                             BOOKMARKS_ROOT_NAME, NULL, TRUE)
                          : NULL;
  LocalFree(pszText);
  NodeFree(pRoot);  // frees the bookmark too
  // By this point pBookmark has been freed with the root, so the caller must not use it after this
  // call.
  if (!pLoaded) return false;
  *pOut += DumpBookmarks(pLoaded);
  NodeFree(pLoaded);
  return true;
}

}  // namespace

bool CmdCapture(const CommandLine& cmd, std::string* pOut) {
  if (cmd.words.size() != 1) return Fail(pOut, "usage: capture");
  // The capture runs scripts on this thread with the interpreter's globals, so it is refused while
  // the worker is running a save or restore.
  if (IsWorkerBusy())
    return Fail(pOut, "the agent is busy with a save or restore; a capture now would run beside it");
  HWND hwndFront = GetForegroundWindow();
  HWND hwndTop = GetForegroundTopWindow();
  if (!hwndTop) return Fail(pOut, "no window is in front");
  DWORD dwProcess = ProcessOf(hwndTop);
  Node* pLive = BuildLiveTree(dwProcess, hwndTop);
  if (!pLive) return Fail(pOut, "no live tree could be made");
  // The interpreter's state of the agent is kept aside while the capture scripts run here.
  BYTE fScriptError = g_fScriptError;
  VariableTable aVariables;
  memcpy(aVariables, g_aVariables, sizeof(aVariables));
  // The count of message boxes taken before the capture, so that only the boxes it shows are
  // reported.
  size_t nBoxes = DeviceMessageBoxes().size();
  DeviceQueueMessageBoxAnswer(IDOK);  // a capture script's message box must not wait for the user

  Node* pBookmark = NULL;
  Node* pApp = MatchApplication(g_pApplications, pLive, hwndTop);
  std::string how;
  if (pApp) {
    HWND hwndFocus = GetForegroundFocusWindow();
    Node* pChain = BuildWindowChain(hwndFocus);
    if (pChain) {
      // The chain's root holds the top-level window while FillBookmark runs. On success it is
      // switched to the foreground window for the bookmark that would be saved.
      pChain->hwnd = hwndTop;
      // The error flag is cleared, so a fill failure cannot come from an earlier error.
      g_fScriptError = 0;
      if (FillBookmark(pApp, pChain, pApp)) {
        pChain->hwnd = hwndFront;
        pBookmark = pChain;
      } else {
        // A failed fill leaves pBookmark NULL, which is reported as the failure a save would show.
        NodeFree(pChain);
      }
    }
    how = "with the description \"" + NodeName(pApp) + "\" from the focus window " + WindowLabel(hwndFocus);
  } else {
    pBookmark = MakeStartOnlyBookmark(dwProcess);
    how = "as a program no description binds (the bookmark only starts it; match tells why)";
  }
  std::string proposal = pBookmark ? Narrow(GetDefaultBookmarkName(pBookmark)) : "";

  memcpy(g_aVariables, aVariables, sizeof(aVariables));
  g_fScriptError = fScriptError;
  std::string boxes = "";
  if (DeviceMessageBoxes().size() > nBoxes) {
    // Each message box shown during the capture is reported by its text.
    for (size_t i = nBoxes; i < DeviceMessageBoxes().size(); ++i) boxes += "The capture showed: " + Narrow(DeviceMessageBoxes()[i].text) + "\n";
  } else {
    DeviceClearUiRecords();  // drops the answer that no message box took
  }
  NodeFree(pLive);
  ClearAllMarks();

  *pOut += boxes;
  if (!pBookmark)
    return Fail(pOut, "the capture of " + ProgramLabel(dwProcess) + " " + how +
                          " failed: a save would say \"Error in bookmark saving\" (match shows the bindings)");
  *pOut += "Captured " + ProgramLabel(dwProcess) + " " + how + ".\n";
  *pOut += "Not saved; a save would propose the name \"" + proposal + "\". As dbtool dump --bookmarks prints it:\n";
  // DumpAsSaved is the last use of pBookmark, because it frees the bookmark.
  if (!DumpAsSaved(pBookmark, pOut)) return Fail(pOut, "the captured bookmark cannot be written as the agent writes it");
  return true;
}

// ---- The console's copy of the descriptions -------------------------------------------------------

bool DescriptionsLoad(std::string* pError) {
  // Freeing first lets a reload replace the old copy.
  DescriptionsFree();
  std::u16string templates = std::u16string(AGENT_FOLDER) + u"\\0.tmx";
  std::u16string pattern = std::u16string(AGENT_FOLDER) + u"\\*.amx";
  LoadTree(templates.c_str(), TEMPLATES_ROOT_NAME, &g_pTemplates, FALSE);
  // Without a templates file, an empty root with the templates name is used, so the applications
  // tree still has a templates tree to load against.
  if (!g_pTemplates) {
    g_pTemplates = NodeCreate();
    if (g_pTemplates) g_pTemplates->pszName = StringDuplicate(TEMPLATES_ROOT_NAME, -1);
  }
  // Loads every *.amx in the agent's folder, including the files that ConsoleStart installed from
  // --amx.
  g_pApplications = LoadTree(pattern.c_str(), APPLICATIONS_ROOT_NAME, &g_pTemplates, FALSE);
  if (!g_pApplications) {
    *pError = "the description commands cannot load the descriptions (*.amx) from the agent's folder";
    return false;
  }
  return true;
}

void DescriptionsFree(void) {
  NodeFree(g_pApplications);
  NodeFree(g_pTemplates);
  // Resetting the pointers to NULL means the commands and a later DescriptionsLoad find no copy
  // that has been freed.
  g_pApplications = NULL;
  g_pTemplates = NULL;
}
