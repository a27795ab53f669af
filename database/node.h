// The Node record of every tree (templates, applications, bookmarks, live and captured trees) and
// the small tree operations that the loader, writer, matcher, interpreter and bookmarks share.
#ifndef OSTREL_NODE_H
#define OSTREL_NODE_H

#include "wince.h"
#include "script.h"

#define NODE_STRING_COUNT 5  // entries of pszStrings
#define NODE_SLOT_COUNT 10   // slots of aSlots

#define ROOT_MARKER TEXT("RootNode##")  // name of the roots of live and captured trees

// dwCloseFlags bits.
#define CLOSE_WINDOW 0x1  // close the window with WM_CLOSE and destroy it
#define CLOSE_DIALOG 0x2  // end the dialog (or destroy a window that is not a dialog)

// One window description. One record serves both forms: a basic node uses the fields up to
// pScript, an extended node (bookmarks tree, captured trees) all of them. Nodes are always
// allocated zeroed (NodeCreate, NodeCreateExtended), so the extended fields of a basic node are
// empty and NodeFree may release them alike.
//
// Ownership: a tree owns all its nodes, a node its name, its Statement list, its five strings,
// its display name, its text and its values array. hwnd and dwProcessId are references.
typedef struct Node {
  struct Node* pParent;  // parent; NULL for a root
  struct Node* pChild;   // first child
  struct Node* pNext;    // next sibling
  LPWSTR pszName;        // owned class name or pattern ("?", "*"); a root's tree name; NULL = none
  HWND hwnd;             // window currently bound to the node (reference)
  DWORD dwProcessId;     // process that owns the bound window
  BOOL fRequired;        // must have matched for the parent to match
  BOOL fForeground;      // among top-level windows of one class only the foreground one matches
  int nStatements;       // number of Statements in pScript
  BOOL fMatched;         // matched and bound in the current match
  BOOL fTemplate;        // the line names a template; cleared once it has been expanded
  BOOL fMatchChildren;   // the children are matched too
  BOOL fHasText;         // pszText holds the window text; in descriptions: capture it when saving
  BOOL fAnyName;         // matches windows of any class name
  BOOL fCompareOrdinal;  // matching also compares nOrdinal
  BOOL fCompareCtrlId;   // matching also compares nCtrlId
  BOOL fHasValue;        // lValue holds a captured value
  DWORD dwCloseFlags;    // CLOSE_WINDOW, CLOSE_DIALOG
  BOOL fVisited;         // mark used by tree searches
  DWORD nCtrlId;         // control identifier (written unsigned)
  LONG nOrdinal;         // 0-based position among siblings / application number; -1 = unknown app
  Statement* pScript;    // owned first Statement of the script, or NULL
  // ---- extended form only ----
  int nStrings;  // entries of pszStrings in use (highest used index + 1), 0 to 5
  union {
    struct {
      LPWSTR pszStrings[NODE_STRING_COUNT];  // slots 0-4: owned captured strings, NULL = empty
      LONG* pValues;          // slot 5: owned (process heap) [0] = count n, [1..n] = values
      LONG_PTR fMenuRoot;     // slot 6: listed at the root of the tray menu
      LPWSTR pszDisplayName;  // slot 7: owned name shown in the menu, or NULL
      LONG_PTR lValue;        // slot 8: captured value, valid when fHasValue (files keep 32 bits)
      LPWSTR pszText;         // slot 9: owned window text / program path of an unknown app
    };
    LONG_PTR aSlots[NODE_SLOT_COUNT];  // the ten fields above addressed by slot number
  };
} Node;

// ---- Creation and release ------------------------------------------------------------------

// Sets fields pParent to pScript to their values at creation: all zero or NULL except
// fRequired = 1 and fMatchChildren = 1. Does not release anything the node held.
void NodeInit(Node* pNode);
// NodeInit, then pszName = copy of pszName (NULL: none), fAnyName = IsRootMarker, and the
// extended fields empty. Returns pNode.
Node* NodeInitExtended(Node* pNode, LPCWSTR pszName);
// A new zeroed node from the local heap, NodeInit'ed; NULL when memory runs out.
Node* NodeCreate(void);
// A new node with NodeInitExtended(name); NULL when memory runs out.
Node* NodeCreateExtended(LPCWSTR pszName);
// Releases the subtree: each child's subtree in list order, then the node's own storage, then
// the node. The node is not unlinked from its parent. NULL does nothing.
void NodeFree(Node* pNode);

// ---- Tree operations -----------------------------------------------------------------------

// Nonzero when the node has a name equal to "RootNode##" without regard to case.
BOOL IsRootMarker(const Node* pNode);
// Appends pChild as the last child of pParent. With fNumber set, pChild's nOrdinal becomes the
// former last child's nOrdinal + 1 (0 for the first child). NULL pChild or pParent does nothing.
void NodeAppendChild(Node* pParent, Node* pChild, BOOL fNumber);
// The child at list position n (from 0), or NULL.
Node* NodeNthChild(const Node* pParent, int n);
// One NodePath step: k = 0 the node, k > 0 the first child whose nOrdinal is k - 1, k < 0 the
// -k-th parent. NULL when there is none.
Node* NodeFindByOrdinal(const Node* pNode, LONG k);
// Removes pChild from pParent's children without freeing or renumbering; returns pChild, or
// NULL when it is not a child of pParent.
Node* NodeUnlinkChild(Node* pParent, Node* pChild);
// fMatched = 0 and hwnd = NULL for the node and all its descendants.
void NodeResetBindings(Node* pNode);
// Copies the matching description (fAnyName, fRequired, fForeground, fTemplate, fMatchChildren,
// fHasText, fCompareCtrlId, nCtrlId, fCompareOrdinal, dwCloseFlags, nOrdinal) and, when the
// source has a name, a copy of the name. Returns pDest.
Node* NodeCopyDescription(Node* pDest, const Node* pSource);
// Copies the source's description, Statements and, recursively, its children into pDest (which
// has no children). Returns the last node created in pre-order, or pDest when the source has no
// children.
Node* NodeCloneSubtree(const Node* pSource, Node* pDest);
// Clones the first child of pTemplatesRoot named pszTemplate (without regard to case) into pDest
// with NodeCloneSubtree and returns its result; NULL when no child has that name.
Node* NodeCloneTemplate(LPCWSTR pszTemplate, const Node* pTemplatesRoot, Node* pDest);
// 0 without children, else 1 + NodeLastChainDepth(last child).
int NodeLastChainDepth(const Node* pNode);
// pszOut (cchOut characters, at least 1) = the node's pszName, then for its first child, that
// child's first child and so on, " -> " and that node's pszName; cut to fit. How a bookmark
// without a display name is labelled. Returns pszOut.
LPWSTR NodeFormatLabel(const Node* pNode, LPWSTR pszOut, int cchOut);

// ---- Setters of the extended form (each copies its text and releases what it replaces) -----

LPWSTR NodeSetDisplayName(Node* pNode, LPCWSTR pszText);  // returns the copy
LPWSTR NodeSetText(Node* pNode, LPCWSTR pszText);         // returns the copy
// Index 0 to 4: entry index = copy, nStrings = max(nStrings, index + 1); other indices ignored.
// Returns the copy, or NULL when ignored.
LPWSTR NodeSetString(Node* pNode, LPCWSTR pszText, int nIndex);
// When nStrings < 5: entry nStrings = copy and nStrings grows by one. Returns the copy or NULL.
LPWSTR NodeAddString(Node* pNode, LPCWSTR pszText);

// ---- Statement lists -----------------------------------------------------------------------

// Appends pStatement at the end of the list that starts at pFirst; returns the list's head
// (pStatement when pFirst is NULL).
Statement* StatementAppend(Statement* pFirst, Statement* pStatement);
// Inserts pStatement so that it becomes element k (0 = new head, -1 = append); returns the new
// head, which the caller stores in pScript.
Statement* StatementInsertAt(Statement* pFirst, Statement* pStatement, int k);

#endif
