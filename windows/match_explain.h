// Explanation of a match, for the people who write descriptions: which description node the
// matcher binds to which window of a live tree and, for every node that binds none, why.
//
// The explanation never decides anything itself. A match that succeeds is reported from the
// bindings MatchTree made. A match that fails is replayed pair by pair with the matcher's own
// functions (MatchTree, NodeMatches, CheckTabPage, ClearMatchMarks) in the order the matcher
// pairs, so the first window it finds without a description, and each required child without a
// window, are the ones the matcher stopped at; each refusal is then explained by the same
// functions one level further down.
//
// Threads: no window is asked; the explanation works on the given trees alone (the focus record
// is made by the caller). The description tree is matched, so no other thread may use its
// bindings meanwhile: callers explain on their own copy of the applications tree, never on the
// agent's.
#ifndef OSTREL_MATCH_EXPLAIN_H
#define OSTREL_MATCH_EXPLAIN_H

#include "winmodel.h"

// What one note says. pDesc is a description node, pLive a live node, pOther as stated.
enum MatchNoteKind {
  MATCHNOTE_BOUND = 1,     // pDesc is bound to pLive
  MATCHNOTE_ABSORBED,      // pLive has no binding of its own: pDesc, a foreground description
                           // already bound, accounts for it
  MATCHNOTE_UNBOUND,       // pDesc (not required) is bound to no child of pLive; reasons follow
  MATCHNOTE_NOT_COMPARED,  // pDesc is not compared: its parent does not match children
  MATCHNOTE_FAILS,         // pDesc does not bind pLive; the reasons follow one level deeper
  MATCHNOTE_NAME,          // pLive's class does not fit pDesc's name (and neither has any name)
  MATCHNOTE_ORDINAL,       // pLive is not at the ordinal pDesc compares
  MATCHNOTE_CTRLID,        // pLive has not the control identifier pDesc compares
  MATCHNOTE_NO_WINDOW,     // no child of pLive fits pDesc by class, ordinal and identifier
  MATCHNOTE_TAKEN,         // pLive fits pDesc, but pOther (a description tried first) took it
  MATCHNOTE_ALREADY_BOUND, // pDesc is bound to the window pOther already; it binds one only
  MATCHNOTE_UNDESCRIBED,   // no child of pDesc takes the window pLive; one reason per child
                           // follows (none when pDesc has no children)
  MATCHNOTE_REQUIRED,      // the required description pDesc has no child window of pLive;
                           // the reasons follow
  MATCHNOTE_FOREGROUND,    // foreground rule: pDesc bound pLive last, which is not the window in
                           // front (pOther, the focus record); so it is left unmatched
  MATCHNOTE_TAB_PAGE,      // tab-page rule: pDesc binds pLive, but its tab control is bound
                           // without a bound dialog page beside it
  MATCHNOTE_UNEXPLAINED,   // the replay found no reason where the matcher failed (the matcher
                           // and this explanation disagree)
};

// One finding. The pointers are valid during the call only.
typedef struct MatchNote {
  int nKind;           // MATCHNOTE_*
  int nDepth;          // nesting: a reason is one deeper than what it explains
  const Node* pDesc;   // description node, or NULL
  const Node* pLive;   // live node, or NULL
  const Node* pOther;  // see the kinds; NULL otherwise
} MatchNote;

// Receives the notes in reading order.
typedef void (*MATCHNOTEPROC)(void* pContext, const MatchNote* pNote);

// Clears pDesc's marks and matches it against pLive with MatchTree and the focus record pFocus
// (a basic node recording the window in front, or NULL), as MatchApplication does for one
// application (the caller sets an application node's fAnyName first). Then reports: for a
// match, every bound node with its window, every window absorbed by a foreground description,
// and every unbound node with the reason; for a failure, the reasons down to the window or
// child where the matcher stopped. Returns MatchTree's result. The bindings of the match stay
// on pDesc (the caller clears them with ClearMatchMarks); reasons found by trying a node on
// other windows leave that node unbound. *pfAgrees (may be NULL) is set to FALSE when a
// MATCHNOTE_UNEXPLAINED note was given, else TRUE.
Node* ExplainMatchTree(Node* pDesc, Node* pLive, const Node* pFocus, MATCHNOTEPROC pfnNote,
                       void* pContext, BOOL* pfAgrees);

#endif
