// The window model: live snapshots of a program's windows and the searches over Node trees,
// matching of application descriptions against snapshots (bindings), and the capture and
// restore of control contents (edit caret, box selection, scroll positions, tab selection).
//
// Threads: everything here runs on the agent's worker thread. The windows belong to other
// programs and may change while they are walked; a snapshot is a picture of one moment.
#ifndef OSTREL_WINMODEL_H
#define OSTREL_WINMODEL_H

#include "wince.h"
#include "node.h"
#include "script.h"

// The caption of the agent's message boxes: the agent's name, which is also its window class
// (AGENT_CLASS_NAME is this text).
#define AGENT_CAPTION TEXT("Brenvik Ostrel")

// ============================================================================================
// Live snapshots and tree searches
// ============================================================================================

#define LIVE_CLASS_NAME_CCH 100  // class-name buffer of a live node: at most 99 characters kept

// Modes of FindDescendant.
#define FIND_BY_NAME 0    // lKey is an LPCWSTR, compared with pszName without regard to case
#define FIND_BY_CTRLID 1  // lKey is a control identifier; also matches a node whose hwnd is lKey
#define FIND_BY_WINDOW 2  // lKey is a window handle, compared with hwnd

// Fills hwnd, pszName (class name, cut to 99 characters; empty when it cannot be read),
// nCtrlId and dwProcessId of pNode from hwnd. The node's previous name is released.
// Returns FALSE only when the name cannot be allocated (pszName is then NULL).
BOOL RecordWindow(Node* pNode, HWND hwnd);

// A new basic node for hwnd with a subtree for all its descendant windows (children in z-order,
// topmost first, numbered 0, 1, ...). Its pParent is pParent, but pParent's child list is not
// changed: the caller links it (or frees it with NodeFree). NULL when memory runs out; a child
// whose node cannot be made ends its sibling list there, never leaving a half-linked node.
Node* SnapshotWindow(Node* pParent, HWND hwnd);

// Nonzero when hwnd, or a window reached from it by repeated GetParent, belongs to dwProcessId.
BOOL WindowInProcess(HWND hwnd, DWORD dwProcessId);

// A new live root ("RootNode##", fAnyName, dwProcessId) whose children are the subtrees of the
// top-level windows of the process, and of top-level windows of other processes owned by one of
// its windows, in z-order, numbered from 0. The caller owns it (NodeFree). NULL: no memory.
Node* SnapshotProcess(DWORD dwProcessId);

// Moves every top-level node whose window has an owner (GetParent) found in the tree below the
// owner's node (appended with numbering) and renumbers the remaining top-level nodes 0, 1, ...
// Returns pRoot.
Node* AdoptOwnedWindows(Node* pRoot);

// The complete live tree of a process (SnapshotProcess, AdoptOwnedWindows), its root bound to
// hwndFront (may be NULL) with fAnyName set. Owned by the caller (NodeFree). NULL only when the
// root cannot be made; a process without windows gives a root without children.
Node* BuildLiveTree(DWORD dwProcessId, HWND hwndFront);

// NodeInitExtended(pNode, NULL), then RecordWindow(pNode, hwnd). Returns pNode.
Node* NodeInitFromWindow(Node* pNode, HWND hwnd);

// A new extended node for hwnd's parent window (a "RootNode##" top node bound to hwnd itself when
// hwnd has no parent) with pNode as its only child, carrying pNode's dwProcessId; further
// ancestors are linked above it. Sets pNode's nOrdinal to hwnd's position among the sibling
// windows of pNode's process (windows of other processes are not counted). The caller sets
// pNode's pParent. NULL when memory runs out (nothing is left allocated then).
Node* BuildAncestorChain(HWND hwnd, Node* pNode);

// The window chain of hwnd: extended nodes from a top node "RootNode##" (fAnyName, bound to the
// top-level ancestor) down to hwnd's own node, each with one child. Returns the top node, owned
// by the caller (NodeFree); NULL for a NULL window or when memory runs out.
Node* BuildWindowChain(HWND hwnd);

// GetForegroundWindow climbed with GetParent to a window without parent; NULL when there is no
// foreground window.
HWND GetForegroundTopWindow(void);

// Nonzero when the node has a name equal to "#32770" or "Dialog" without regard to case.
BOOL IsDialogClass(const Node* pNode);

// fVisited = 0 for pNode and all its descendants. NULL does nothing.
void ClearVisitMarks(Node* pNode);

// The first matching descendant of pNode: all its children first (list order), then child by
// child the same search in each child's subtree (when fDeep). Every child examined is marked
// fVisited; with fSkipVisited, marked children are passed over (their subtrees are still
// searched), so repeated calls enumerate the matches. NULL when none (or pNode is NULL).
Node* FindDescendant(Node* pNode, LONG_PTR lKey, int nMode, BOOL fDeep, BOOL fSkipVisited);

// NULL for a NULL window; pNode itself when its hwnd is hwnd; else FindDescendant by window.
Node* FindWindowNode(Node* pNode, HWND hwnd, BOOL fDeep, BOOL fSkipVisited);

// Follows the names one after another with FindDescendant by name, each search starting at the
// node found before. NULL as soon as a name is missing; nNames <= 0 gives pNode.
Node* FindByNamePath(Node* pNode, const LPCWSTR* apszNames, int nNames, BOOL fDeep,
                     BOOL fSkipVisited);

// ============================================================================================
// Template matching and bindings
// ============================================================================================

// Nonzero when the two texts are equal without regard to case (as _wcsicmp == 0, with a fast
// path for ASCII). NULL equals nothing.
BOOL EqualNoCase(LPCWSTR psz1, LPCWSTR psz2);

// Nonzero when the pattern (a class name with '?' and one special '*') matches the class name;
// the '*' may also stand in the class name. Neither text is changed. NULL texts never match.
BOOL MatchClassName(LPCWSTR pszPattern, LPCWSTR pszName);

// Nonzero when the live node fits the description node itself (name or fAnyName, and the ordinal
// and control identifier when the description asks for them); children are not considered.
BOOL NodeMatches(const Node* pDesc, const Node* pLive);

// Matches the description subtree against the live subtree and binds the description nodes to
// their windows (hwnd, dwProcessId, fMatched). pFocus (may be NULL) is a focus record: a basic
// node on which RecordWindow recorded the window in front. Returns pDesc on success; NULL on
// failure, in which case no child of pDesc keeps a binding made during this attempt.
Node* MatchTree(Node* pDesc, const Node* pLive, const Node* pFocus);

// Nonzero when a match just made is acceptable with respect to a tab control: a bound tab
// control whose description has no children or only an "msctls_updown32" child requires a bound
// dialog child of the same description.
BOOL CheckTabPage(Node* pMatched);

// When pDesc is matched: clears fMatched and hwnd of pDesc and, recursively, of its matched
// children. A node whose fMatched is clear stops the descent. NULL does nothing.
void ClearMatchMarks(Node* pDesc);

// The first application (child of pAppsRoot, list order) that matches the live tree, bound to
// the live root's window and process; NULL when none. Sets fAnyName of every application tried.
Node* MatchApplication(Node* pAppsRoot, const Node* pLiveRoot, HWND hwndFront);

// Matches pDesc against a fresh SnapshotWindow of hwnd (its top node names pDesc's parent as its
// parent). pDesc when it matches, else NULL (also for NULL pDesc or a pDesc without parent).
Node* RematchWindow(Node* pDesc, HWND hwnd);

// Re-binds pDesc (normally an application node) from a fresh live tree of its process after a
// 10 ms pause. pDesc when it matches, else NULL. When pDesc's window is no longer a window and
// its handle names no process, sets g_fScriptError and returns NULL.
Node* RefreshBindings(Node* pDesc);

// RefreshBindings without the 10 ms pause (the benchmark measures this part alone).
Node* RefreshBindingsNoPause(Node* pDesc);

// Finds, below pNode, the first bound node with control identifier lCtrlId (FindDescendant by
// control identifier, so a window handle works too) and, when pszClass is not NULL, that class
// without regard to case, and gives its window the focus with SetRemoteFocus. Nonzero when one
// was found. Visit marks below pNode are cleared afterwards.
BOOL FocusByIdAndClass(Node* pNode, LPCWSTR pszClass, LONG_PTR lCtrlId);

// The parent of the first bound, not required node of class pszClass below pNode whose parent
// has class pszParentClass (NULL: any parent); NULL when none. Visit marks are cleared afterwards.
Node* FindFloatChild(Node* pNode, LPCWSTR pszParentClass, LPCWSTR pszClass);

// ============================================================================================
// Control contents
// ============================================================================================

// Messages of the box-selection control ("BOXSELECT", owned by another application).
#define BSM_SELECTFIRST 0x659   // wParam box: selects that box as the first selected one (lParam 1)
#define BSM_GETSELECTION 0x65B  // wParam capacity n, lParam array of n 32-bit entries: the indices
                                // of the selected boxes; returns how many it stored
#define BSM_SETSELECT 0x65C     // wParam box, lParam nonzero to select, 0 to deselect
#define BSM_GETCOUNT 0x65E      // returns the number of boxes (0 while not filled yet)
#define BSN_SELCHANGED 1        // notification code sent to the parent after a restore

#define BOXSELECT_WAIT_STEP_MS 100  // restore: pause between two BSM_GETCOUNT questions
#define BOXSELECT_WAIT_TRIES 100    // restore: questions before giving up (10 s)

// Captures (fCapture) the state of the control bound to pNode into *plValue, or restores it
// from *plValue. The kind is chosen by the node's class name: "Edit", "RichEdit", "RichEdit32"
// (selection start), "BOXSELECT" (bit set of selected boxes), "ASForm" (own scroll bars),
// "ScrollBar" (scroll bar control), "SysTabControl32" (selected tab). Values are 32-bit words,
// stored sign-extended in *plValue. Returns 0 for a node without window or of another class;
// capture of a tab control without selection gives 0; otherwise 1. A restore of "BOXSELECT"
// waits for the control to be filled, at most BOXSELECT_WAIT_TRIES steps, and gives up at once
// when g_fScriptError is set. Hooks that it installs are removed before it returns. Every
// exchange with the control's program is bounded (ExchangeMessage, hook.h): one that is not
// answered ends the capture (0, *plValue unchanged) or the rest of the restore, and a time-out
// sets g_fScriptError.
BOOL TransferControlState(Node* pNode, LONG_PTR* plValue, BOOL fCapture);

// Replaces the extended node's pszText with the bound window's current text and returns it;
// NULL (pszText empty) when the window has no text or memory runs out.
LPWSTR ReadWindowText(Node* pNode);

// (low 16 bits of the vertical position) << 16 | low 16 bits of the horizontal position of the
// window's own scroll bars; a position that cannot be read counts as 0.
DWORD GetScrollPositions(HWND hwnd);

// Writes packed positions back: fWindow set, as the window's own scroll bars (SetScrollInfo both
// bars, then WM_HSCROLL SB_LINELEFT, SB_LINERIGHT, SB_ENDSCROLL and WM_VSCROLL SB_LINEDOWN,
// SB_LINEUP, SB_ENDSCROLL sent to it, ending at the first that is not answered); fWindow clear, as a scroll bar control: its parent gets
// the one message of the bar's orientation (WM_VSCROLL with the vertical half for SBS_VERT, else
// WM_HSCROLL with the horizontal half) with SB_THUMBPOSITION, also for position 0.
void SetScrollPositions(HWND hwnd, DWORD dwValue, BOOL fWindow);

#endif
