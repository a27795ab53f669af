// The interpreter's private half: the context a statement handler works in, operand helpers that
// honour the error flag, and every handler (one per message, dispatched by StatementDispatch).
#ifndef OSTREL_INTERP_H
#define OSTREL_INTERP_H

#include "hook.h"
#include "node.h"
#include "script.h"
#include "winmodel.h"

// One execution of one statement.
typedef struct ScriptContext {
  Statement* pStatement;  // the running statement (its lResult is the handler's result)
  Node* pNode;            // node whose script runs
  Node* pRoot;            // application node of the run, or NULL
  Node* pBookmark;        // bookmark node at the node's level, or NULL
  int nPhase;             // PHASE_CAPTURE or PHASE_RESTORE
  int nStatus;            // advance count: starts at 1, 0 when the statement failed
  LPWSTR pszText;         // the run's text buffer (STATEMENT_TEXT_CCH characters), copied into
                          // the statement's own buffer (and the result moved there) afterwards
} ScriptContext;

// The value of an operand in the statement's context into *plValue (absent: 0). FALSE when
// g_fScriptError is set afterwards: the handler then abandons the statement.
BOOL ArgEval(ScriptContext* c, const Operand* pOperand, LONG_PTR* plValue);
// The same without a root: the operand never waits.
BOOL ArgEvalNoRoot(ScriptContext* c, const Operand* pOperand, LONG_PTR* plValue);
// The node that operand 1 designates, or the statement's node when operand 1 is absent.
Node* ArgNodeOrSelf(ScriptContext* c, const Operand* pOperand);
// Nonzero when the operand is a node reference with the selector P.
BOOL IsWindowOperand(const Operand* pOperand);
// The statement's text buffer becomes its result.
void SetTextResult(ScriptContext* c);
// Carries out the statement by its message code.
void StatementDispatch(ScriptContext* c);
// Bounded waits that refresh the root first: calls pfnTest after each RefreshBindings until it
// returns nonzero; SCRIPT_WAIT_TRIES attempts, then g_fScriptError. Nonzero when the test held.
typedef BOOL (*WaitTest)(ScriptContext* c, Node* pTarget);
BOOL WaitRefreshed(ScriptContext* c, Node* pTarget, WaitTest pfnTest);
// The test of a wait for a node's window: the node is bound.
BOOL IsNodeBound(ScriptContext* c, Node* pTarget);

// ---- Control statements (runner.cpp) -------------------------------------------------------------
void ExecGotoAction(ScriptContext* c);
void ExecApplyCommand(ScriptContext* c);
void ExecApplyData(ScriptContext* c);
void ExecPause(ScriptContext* c);
void ExecWaitIdle(ScriptContext* c);
void ExecCloseWindow(ScriptContext* c);

// ---- List views and tree views (cmd_listtree.cpp) -----------------------------------------------
void ExecListGetFocusedItem(ScriptContext* c);
void ExecListFindItem(ScriptContext* c);
void ExecListSetItem(ScriptContext* c);
void ExecGetObsId(ScriptContext* c);
void ExecSetObsId(ScriptContext* c);
void ExecTreeGetFocusedItem(ScriptContext* c);
void ExecTreeSetFocusedItem(ScriptContext* c);

// ---- System state (cmd_system.cpp) -----------------------------------------------------------------
void ExecSaveActiveDesktop(ScriptContext* c);
void ExecRestoreActiveDesktop(ScriptContext* c);
void ExecGetMruRegistryText(ScriptContext* c);

// ---- Programs, windows, texts (cmd_program.cpp) ----------------------------------------------------
void ExecExecute(ScriptContext* c);  // "WM_EXECUTE" and "WM_CALL"
// What "WM_EXECUTE" does once the program is started: waits for the process up to dwTimeout
// (lResult 1 when it ended), or with a class node polls for its window in front (an error when a
// window of the class was open before the start, hwndFound, and the process goes on), then binds
// the root to the window in front and its process. hProcess may be NULL: a start that the shell
// reported without a process handle.
void FollowProgramStart(ScriptContext* c, HANDLE hProcess, DWORD dwTimeout, Node* pClassNode,
                        HWND hwndFound);
void ExecMyActivate(ScriptContext* c);
void ExecMySetFocus(ScriptContext* c);
void ExecVisible(ScriptContext* c);
void ExecSetFocusByIdAndClass(ScriptContext* c);
void ExecGetIdFirstVisibleFloatChild(ScriptContext* c);
void ExecEraseString(ScriptContext* c);
void ExecNullString(ScriptContext* c);

// ---- Control messages and plain sends (cmd_control.cpp) --------------------------------------------
// A synchronous send to a window of the program the script drives, as one bounded exchange
// (ExchangeMessage, hook.h): a program that has stopped answering sets g_fScriptError instead of
// holding the worker. The answer, or 0 when none came.
LRESULT ScriptSend(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
void ExecSetText(ScriptContext* c);
void ExecGetText(ScriptContext* c);
void ExecNotify(ScriptContext* c);
void ExecCommand(ScriptContext* c);  // "WM_COMMAND" and "WM_COMMANDWAIT"
void ExecComboSelectString(ScriptContext* c);
void ExecToolbarCheckButton(ScriptContext* c);
void ExecToolbarIsButtonChecked(ScriptContext* c);
void ExecToolbarGetButtonText(ScriptContext* c);
void ExecGetIdFromRange(ScriptContext* c);
void ExecWaitNotifyMessage(ScriptContext* c);
void ExecButtonClick(ScriptContext* c);
void ExecPlainSend(ScriptContext* c);

#endif
