// The script language of the database: statements, operands and node paths, the keyword table,
// parsing, copying and releasing of scripts, and the string helpers shared with the loader.
#ifndef OSTREL_SCRIPT_H
#define OSTREL_SCRIPT_H

#include "wince.h"

struct Node;

// ============================================================================================
// Parsing half: records, keyword table, parse / copy / release, string helpers
// ============================================================================================

// ---- Records -------------------------------------------------------------------------------

#define NODEPATH_MAX_STEPS 10  // a NodePath keeps at most this many steps
#define VARIABLE_COUNT 10      // script variables %1 to %10 (indices 0 to 9)

// Operand kinds (Operand.nKind).
#define OPERAND_IMMEDIATE 0  // a decimal number, or any text of no other form
#define OPERAND_VARIABLE 1   // %n: nValue is the variable index
#define OPERAND_STRING 2     // "text": pData is the owned text
#define OPERAND_VARADDR 3    // &n or &%n: nValue is the variable index
#define OPERAND_NODEREF 4    // %<selector>[slot][(path)]: nValue is the selector

// Node-reference selectors (Operand.nValue of an OPERAND_NODEREF).
#define SELECTOR_P 0  // window bound to the node (or the node reached by the path)
#define SELECTOR_T 1  // pszText of the bookmark node
#define SELECTOR_N 2  // window of the child matching the bookmark's first child
#define SELECTOR_M 3  // the same one level deeper
#define SELECTOR_I 4  // nOrdinal of that child
#define SELECTOR_D 5  // lValue of the bookmark node
#define SELECTOR_B 6  // pszDisplayName of the bookmark node
#define SELECTOR_S 7  // slot nSlot of the bookmark node's aSlots

// Statement phases (Statement.nPhase).
#define PHASE_CAPTURE 0  // runs while a bookmark is saved (line ends in "IN")
#define PHASE_RESTORE 1  // runs while a bookmark is restored

// A path through a tree: each step is taken with NodeFindByOrdinal (0 stays, k > 0 goes to the
// child whose nOrdinal is k - 1, k < 0 goes up -k parents). Zero steps designate no node.
typedef struct NodePath {
  int nSteps;                        // number of steps in use, 0 to NODEPATH_MAX_STEPS
  LONG aSteps[NODEPATH_MAX_STEPS];   // the steps, in order
} NodePath;

// One argument of a statement. The Operand record belongs to its Statement; the text of a string
// and the NodePath of a node reference belong to the Operand.
typedef struct Operand {
  int nKind;        // OPERAND_IMMEDIATE .. OPERAND_NODEREF
  LONG_PTR nValue;  // immediate value, variable index (0 to 9) or selector number
  void* pData;      // OPERAND_STRING: owned LPWSTR; OPERAND_NODEREF: owned NodePath* or NULL
  BOOL fNot;        // written with a leading "!": the value becomes 1 when zero, else 0
  int nSlot;        // SELECTOR_S only: slot number 0 to 9
} Operand;

// One parsed script line. A script is the list that starts at a Node's pScript and follows
// pNext; the Node owns the whole list, each Statement owns its operands and what follows it.
typedef struct Statement {
  int nPhase;               // PHASE_RESTORE (1) or PHASE_CAPTURE (0)
  LONG_PTR lResult;         // result of the last execution (number, handle or text address)
  UINT uMsg;                // message code
  BOOL fCondition;          // the first separator was "?": pDest is a condition
  Operand* pDest;           // owned destination or condition, or NULL
  Operand* pArg1;           // owned first operand, or NULL ("null" / "nil")
  Operand* pArg2;           // owned second operand, or NULL
  Operand* pArg3;           // owned third operand, or NULL
  struct Statement* pPrev;  // previous statement of the script; NULL for the first
  struct Statement* pNext;  // owned next statement, or NULL
} Statement;

// The script variables %1 to %10: zero at start, never reset, touched only by the worker thread.
// A variable holds a number, a window handle or the address of a text, hence pointer-sized.
typedef LONG_PTR VariableTable[VARIABLE_COUNT];
extern VariableTable g_aVariables;

// ---- Keyword table -------------------------------------------------------------------------

// Pseudo-messages: codes the interpreter handles itself and never sends (0x80C8 to 0x80E1 and
// 0x83F3). Real window messages of the table keep their names from the platform headers.
#define WM_EXECUTE 0x80C8
#define WM_CALL 0x80C9
#define WM_PAUSE 0x80CA
#define WM_MYACTIVATE 0x80CB
#define WM_MYSETFOCUS 0x80CC
#define WM_APPLYDATA 0x80CD
#define WM_APPLYCOMMAND 0x80CE
#define WM_CLOSEWINDOW 0x80CF
#define LVM_GETFOCUSEDITEM 0x80D0
#define WM_GETIDFIRSTVISIBLEFLOATCHILD 0x80D1
#define WM_SETFOCUSBYIDANDCLASS 0x80D2
#define TVM_SETFOCUSEDITEM 0x80D3
#define TVM_GETFOCUSEDITEM 0x80D4
#define WM_GETMRUREGISTRYTEXT 0x80D5
#define WM_SETOBSID 0x80D6
#define WM_GETOBSID 0x80D7
#define WM_ERASE_STRING 0x80D8
#define WM_NULL_STRING 0x80D9
#define WM_VISIBLE 0x80DA
#define WM_GETIDFROMRANGE 0x80DB
#define WM_COMMANDWAIT 0x80DC
#define WM_WAIT_IDLE 0x80DD
#define WM_LBUTTONDOWNBOXSELECT 0x80DE  // sent as such: no handling of its own
#define WM_GOTOACTION 0x80DF
#define WM_SAVE_ACTIVEDESKTOP 0x80E0
#define WM_RESTORE_ACTIVEDESKTOP 0x80E1
#define WM_WAIT_NOTIFY_MESSAGE 0x83F3

typedef struct KeywordEntry {
  LPCWSTR pszKeyword;  // message name as written in scripts (compared without regard to case)
  UINT uCode;          // its message code
} KeywordEntry;

// The whole keyword table in lookup order (the first equal keyword wins).
extern const KeywordEntry g_aKeywords[];
extern const int g_nKeywords;

// ---- Parse, copy, release ------------------------------------------------------------------

// Parses one script line of the form
//   [dest "=" | cond "?"] keyword ";" arg1 ";" arg2 ";" arg3 [";" phase]
// The line is cut up in place (it must be modifiable). Returns a new Statement owned by the
// caller (release with StatementFreeList), or NULL when the line is not a statement (fewer than
// three ";" after the destination), when pszLine is NULL, or when memory runs out.
Statement* StatementParse(LPWSTR pszLine);

// A deep copy of pFirst and every Statement after it (operands, texts and paths duplicated),
// owned by the caller; NULL for NULL or when memory runs out (nothing is then left allocated).
Statement* StatementCopyList(const Statement* pFirst);

// Releases pFirst, its operands, its text buffer and every Statement after it. NULL does nothing.
void StatementFreeList(Statement* pFirst);

// Sets an Operand to its values at creation (immediate, nValue -1, no data).
void OperandInit(Operand* pOperand);

// Fills an initialised Operand from its text (modifiable; trailing blanks are cut in place) and
// returns its nKind. Variable indices are kept within the table: %n and &n with n above 10 name
// the tenth variable, n below 1 the first. A NULL text gives an immediate 0.
int OperandParse(Operand* pOperand, LPWSTR pszText);

// Copies all five fields of pSource into pDest, duplicating a string's text and a NodePath.
// Returns FALSE when memory for the duplicate runs out (pDest then holds no data).
BOOL OperandCopy(Operand* pDest, const Operand* pSource);

// Releases the text of a string or the NodePath of a node reference and sets pData to NULL.
// The Operand record itself belongs to its owner. NULL does nothing.
void OperandRelease(Operand* pOperand);

// Fills pPath from a path text "(n, n, ...)"; text not starting with "(" gives zero steps, a path
// with more than NODEPATH_MAX_STEPS numbers keeps the first ones. NULL text gives zero steps.
// Returns pPath.
NodePath* NodePathParse(NodePath* pPath, LPCWSTR pszText);

// The message code of a keyword text ("WM_USER+5", "wm_pause", "1029"); the text is modifiable
// and is cut at the offset sign. An unknown name reads as a decimal number (0 when not one).
// NULL gives 0.
UINT KeywordToCode(LPWSTR pszKeyword);

// Nonzero when the text, without leading white space and trailing blanks and tabs, is "null" or
// "nil" (IsNullWord) or "IN" (IsInWord), in any case. NULL gives 0.
BOOL IsNullWord(LPCWSTR pszText);
BOOL IsInWord(LPCWSTR pszText);

// ---- String helpers (wide strings) ---------------------------------------------------------

// The first character of psz that is not white space (space, tab, LF, VT, FF, CR). NULL gives NULL.
LPWSTR SkipSpace(LPCWSTR psz);
// The first character of psz that is not in pszSet. NULL psz gives NULL.
LPWSTR SkipChars(LPCWSTR psz, LPCWSTR pszSet);
// Cuts trailing characters of pszSet by writing a NUL after the last character outside the set;
// returns psz. NULL does nothing.
LPWSTR TrimRight(LPWSTR psz, LPCWSTR pszSet);
LPWSTR TrimBlanks(LPWSTR psz);   // TrimRight with blank and tab
LPWSTR TrimLineEnd(LPWSTR psz);  // TrimRight with CR and LF
// The first blank or tab of psz, or NULL (also for NULL psz).
LPWSTR FindBlank(LPCWSTR psz);

// Reads the leading decimal number of psz with an optional sign ("-12abc" gives -12; no digits
// give 0). Digits beyond the 32-bit range wrap modulo 2^32, so "4294967295" reads as -1, the
// same bits as the unsigned value. When ppEnd is not NULL it receives the first character after
// the number (psz itself when there was none).
LONG DecimalToLong(LPCWSTR psz, LPCWSTR* ppEnd);

// Copies at most cchDest - 1 characters of pszSource and a terminator into pszDest: a longer
// text is cut, so the buffer is never overrun. NULL pszSource gives an empty text; NULL pszDest
// or cchDest <= 0 writes nothing.
void CopyTextCut(LPWSTR pszDest, int cchDest, LPCWSTR pszSource);
// The same after the text pszDest already holds (cchDest is the size of the whole buffer):
// nothing is appended when the text fills it. Returns pszDest.
LPWSTR AppendTextCut(LPWSTR pszDest, int cchDest, LPCWSTR pszSource);

// A copy of the first cch characters of psz (the whole text when cch < 0) with a terminating
// NUL, from the local heap; the caller releases it with LocalFree. NULL psz or no memory: NULL.
LPWSTR StringDuplicate(LPCWSTR psz, int cch);

// ============================================================================================
// Evaluation half and runner
// ============================================================================================

// ---- Interpreter limits ----------------------------------------------------------------------

#define STATEMENT_TEXT_CCH 100   // a statement's text buffer, terminator included
#define SCRIPT_WAIT_TRIES 1000   // refreshes before a wait for a window gives up (about 10 s)
#define SCRIPT_IDLE_TRIES 100    // "WM_WAIT_IDLE" and the "WM_EXECUTE" poll: 100 x 100 ms = 10 s
#define SCRIPT_NEST_MAX 32       // nested "WM_APPLYCOMMAND" levels before the statement fails
#define ID_RANGE_LAST 0xFFFF     // "WM_GETIDFROMRANGE" asks no identifier above this (16 bits)

// ---- The error flag ----------------------------------------------------------------------------

// The interpreter's error flag (one byte, worker thread only). Set when a wait for a window runs
// out, when a restore statement fails, when an exchange with another program times out, and by
// RefreshBindings when the application's window has gone; cleared by the save and restore
// procedures. While it is set every wait ends at once.
extern BYTE g_fScriptError;

// ---- Evaluation and assignment (context: node, root, bookmark) -------------------------------
// node: the node whose script runs (never NULL for scripts); root: the application node whose
// bindings waits refresh (NULL: nothing waits, bindings are read as they stand); bookmark: the
// bookmark node at the node's level (NULL: bookmark values read as 0 and cannot be stored).
// Variable indices outside 0 to 9 (only a hand-made Operand can hold one) name the last variable.

// The operand's value: a number, a window handle or the address of a text that the operand, a
// node or a statement owns (never copied). NULL operand: 0. May wait (selectors P, N, M with a
// root) and then set g_fScriptError when the window never comes.
LONG_PTR OperandEval(const Operand* pOperand, Node* pNode, Node* pRoot, Node* pBookmark);
// Stores lValue through the operand (texts are copied where the operand or a node keeps them).
// 1 when stored, 0 when there was nowhere to store it. Never waits.
BOOL OperandAssign(Operand* pOperand, Node* pNode, Node* pRoot, Node* pBookmark, LONG_PTR lValue);
// The node reached by the path's steps from pStart; NULL for zero steps or a step that leads
// nowhere (or a NULL path or start).
Node* NodePathWalk(const NodePath* pPath, Node* pStart);
// The node a node reference designates (its path walked from pNode, or pNode without a path);
// NULL for other kinds, for NULL, and when the path leads nowhere.
Node* ResolveNodeOperand(const Operand* pOperand, Node* pNode);
// The window bound to pTarget; with a root, refreshes up to SCRIPT_WAIT_TRIES times until it is
// bound, then sets g_fScriptError. 0 at once while g_fScriptError is set or without a target.
HWND WaitNodeWindow(Node* pTarget, Node* pRoot);
// WaitNodeWindow of the node that the path reaches from pStart; 0 at once when there is none.
HWND WaitBoundWindow(const NodePath* pPath, Node* pStart, Node* pRoot);
// The child of pNode whose nOrdinal equals that of the bookmark's first child, and the same step
// once more with the bookmark's first grandchild; NULL when any of them is missing.
Node* CorrespondingChild(Node* pNode, const Node* pBookmark);
Node* CorrespondingGrandchild(Node* pNode, const Node* pBookmark);

// ---- The runner --------------------------------------------------------------------------------

// A statement's own text buffer of STATEMENT_TEXT_CCH characters, made on first use. A text that
// a statement produces stays there until that statement runs again, so a destination that keeps
// its address keeps a valid text. NULL when no memory is left.
LPWSTR StatementText(const Statement* pStatement);
// Releases the statement's text buffer (StatementFreeList does, for every statement it frees).
// A variable that holds an address inside a released text is set to 0.
void StatementTextRelease(const Statement* pStatement);
// The number of statement text buffers held.
int StatementTextCount(void);

// Runs one statement in the phase (PHASE_CAPTURE, PHASE_RESTORE): the advance count, 0 when it
// did not run (other phase, false condition), was abandoned (g_fScriptError) or failed. A
// failure in the restore phase sets g_fScriptError. The destination receives lResult on success.
int StatementExec(Statement* pStatement, Node* pNode, Node* pRoot, Node* pBookmark, int nPhase);
// Runs the node's script (count 0: whole; else until count positions were passed). In the
// restore phase a node with close flags first has its open window closed. 0 when abandoned
// because g_fScriptError is set, else 1.
BOOL ScriptRun(Node* pNode, Node* pRoot, Node* pBookmark, int nCount, int nPhase);
// Restores a bookmark node and its children through the matching application nodes: restore
// statements first, then the captured control state, then each matched child. 0 when it stopped
// because g_fScriptError was set (or the application node or root is missing), else 1.
BOOL RestoreWalk(Node* pBookmark, Node* pApp, Node* pRoot);
// Gathers the values of the script's "WM_APPLYDATA" statements (also inside "WM_APPLYCOMMAND")
// into a new pValues of the bookmark (process heap; [0] = count); the array it replaces is
// freed. Returns the count; 0 and pValues untouched when the node has no script.
LONG CollectValues(Node* pBookmark, Node* pApp);
// Closes the window bound to the node by its close flags (children first with fRecurse, their
// children too with fDeeper; only nodes with close flags when fOnlyFlagged; only nodes named
// pszClass when it is not NULL) and, with a root, waits until it is gone (may set
// g_fScriptError).
void CloseNodeWindows(Node* pNode, Node* pRoot, BOOL fRecurse, BOOL fDeeper, BOOL fOnlyFlagged,
                      LPCWSTR pszClass);

// ---- System state --------------------------------------------------------------------------------

#define ACTIVE_DESKTOP_KEY TEXT("Software\\Microsoft\\Active Desktop")
#define ACTIVE_DESKTOP_MAX 1000     // bytes of the record; items that do not fit are left out
#define ACTIVE_DESKTOP_TEXT_MAX 127 // characters of each text of the record (longer ones are cut)
#define RECENT_FOLDER TEXT("\\Windows\\Recent\\")

// HKEY_CURRENT_USER for "HKCU" / "HKEY_CURRENT_USER" (any case), else HKEY_LOCAL_MACHINE.
HKEY GetRegistryRoot(LPCWSTR pszName);
// Replaces *ppValues (process heap) with the Active Desktop record: [0] = W words, then the
// record's bytes. Nothing changes when the key cannot be opened.
void SaveActiveDesktop(LONG** ppValues);
// Writes a record made by SaveActiveDesktop back into the registry (existing item subkeys only).
// A record that ends early is read only as far as its W words go.
void RestoreActiveDesktop(const LONG* pValues);
// Looks through the string values of root\key for pszText (case-sensitive): the first value in
// which the text is followed by the file extension, else the last that contains it, copied into
// pszOut (cchOut characters, cut). Nonzero when one contained it.
BOOL FindMruText(HKEY hRoot, LPCWSTR pszKey, LPCWSTR pszText, LPWSTR pszOut, int cchOut);
// The same search in the values of an open key: at most as many values as the key had when
// the search began; a value too large for the buffers is passed over, any other failure (a key
// deleted meanwhile) ends the search.
BOOL FindMruTextInKey(HKEY hKey, LPCWSTR pszText, LPWSTR pszOut, int cchOut);
// The first file of pszFolder (ending in "\") whose name or shortcut target contains pszText:
// the target without enclosing quotes, or the file's path. Nonzero when found.
BOOL FindRecentShortcut(LPCWSTR pszFolder, LPCWSTR pszText, LPWSTR pszOut, int cchOut);
// After a program start: replaces the shell's "Explore" window by the window the start opened,
// for applications whose description has an "Explore" node. Returns the window to bind.
HWND ResolveExploreWindow(Node* pApp, HWND hwnd);

#endif
