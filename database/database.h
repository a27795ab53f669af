// The database files: the byte scrambler, the loader that turns files into Node trees, and the
// writer of the bookmarks file.
#ifndef OSTREL_DATABASE_H
#define OSTREL_DATABASE_H

#include "wince.h"
#include "node.h"

// ---- Tree names ------------------------------------------------------------------------------

#define TEMPLATES_ROOT_NAME TEXT("Win32 templates tree")
#define APPLICATIONS_ROOT_NAME TEXT("Win32 applications tree")
#define BOOKMARKS_ROOT_NAME TEXT("Win32 bookmarks tree")

// ---- Limits of the text format ---------------------------------------------------------------

#define DB_NAME_MAX 111         // characters of a node name
#define DB_TEXT_MAX 99          // characters of a template name, text, string or display name
#define DB_SCRIPT_LINE_MAX 600  // characters of a script line (leading blanks not counted)
#define DB_WRITE_BUFFER_BYTES 1048576  // the writer's working buffer (1 MiB of UTF-16 text)

// Characters of a node line, leading indentation (blanks and tabs) not counted, line end
// included. Large enough for the longest line the writer produces: 20 numbers (level, fields 3
// to 13, has-value, value, count and three inline values, string count, menu root) of at most
// 11 characters ("-2147483648") each behind a blank, the quoted name and seven quoted texts at
// their limits (text, five strings, display name) each behind a blank, and CR LF: 1070.
#define DB_NUMBER_FIELD_MAX 12  // " -2147483648"
#define DB_NODE_LINE_MAX \
  (20 * DB_NUMBER_FIELD_MAX + (3 + DB_NAME_MAX) + 7 * (3 + DB_TEXT_MAX) + 2)

// ---- Scrambler -------------------------------------------------------------------------------
//
// Every database file is stored scrambled; the scrambler changes no lengths. The data is cut into
// a grid of SCRAMBLE_ROWS rows of SCRAMBLE_COLUMNS blocks of p = length / (rows x columns) bytes
// each, plus a tail of the remaining bytes. Within each row the blocks appear in reverse order;
// each block and the tail are transformed alone: the even part of the block is reversed byte by
// byte through the substitution table S and a rotating mask, an odd last byte stays in place.
// The mask starts at SCRAMBLE_MASK in every block and is rotated right by one bit after each
// byte. The reading direction maps a byte b to S[b]; the writing direction uses the inverse of S.
//
// The constants of this system:
//   S: g_abScrambleTable in scramble.cpp, a fixed permutation of 0..255
//   M: SCRAMBLE_MASK 0xA5
//   R: SCRAMBLE_ROWS 4
//   C: SCRAMBLE_COLUMNS 8
// A file scrambled with other constants cannot be read.
#define SCRAMBLE_MASK 0xA5
#define SCRAMBLE_ROWS 4
#define SCRAMBLE_COLUMNS 8

#define SCRAMBLE_WRITE 0  // plain text to stored bytes (writer, dbtool scramble)
#define SCRAMBLE_READ 1   // stored bytes to plain text (loader, dbtool descramble)

extern const BYTE g_abScrambleTable[256];  // S

// Transforms cb bytes of pSource into pDest in the given direction. The buffers hold at least cb
// bytes each and must not overlap. cb 0 writes nothing.
void ScrambleData(BYTE* pDest, const BYTE* pSource, DWORD cb, int nDirection);
// The transformation of one block of cb bytes (used for every block and the tail).
void ScrambleBlock(BYTE* pDest, const BYTE* pSource, DWORD cb, int nDirection);

// ---- Loader ----------------------------------------------------------------------------------

// Loads every file matching pszPattern (a full device path whose last part may hold wild cards)
// in listing order and returns the tree's root, owned by the caller (NodeFree), or NULL when no
// file yielded a node.
//   pszRootName      with a name, one root node of that name holds the nodes of every file;
//                    NULL: the first node of the first file is the root.
//   ppTemplatesRoot  the variable holding the templates root, used to expand templates; when it
//                    is NULL on entry (loading the templates themselves) it receives the new
//                    root at once. Not used with fBookmarks (may be NULL).
//   fBookmarks       extended nodes with the bookmark fields, no template expansion.
// Malformed lines (missing fields, negative levels, lines over their limits, bad value blocks,
// template cycles) are dropped and loading goes on; see g_pfnLoadReport.
Node* LoadTree(LPCWSTR pszPattern, LPCWSTR pszRootName, Node** ppTemplatesRoot, BOOL fBookmarks);

// Loads one file's content, already in memory, as LoadTree loads each file (fScrambled: the data
// is stored scrambled and is read through the scrambler). pszFileName only names the data in
// reports. Used by the fuzz targets and the benchmarks; the agent uses LoadTree.
Node* LoadTreeFromData(const BYTE* pbData, DWORD cbData, BOOL fScrambled, LPCWSTR pszFileName,
                       LPCWSTR pszRootName, Node** ppTemplatesRoot, BOOL fBookmarks);

// TRUE when the file at pszPath holds a whole bookmarks text as WriteTree writes it: not empty,
// its text ends with a line end, and every line loads (none is dropped) into at least one
// bookmark. A file cut short, or one whose bytes never reached the disk, is not whole.
BOOL IsWholeTreeFile(LPCWSTR pszPath);

// Receives every line the loader drops, with the file name (as listed, or the template path),
// the 1-based line number in the de-scrambled text and a reason in plain words. Not owned:
// the texts are valid only during the call.
typedef void (*LOADREPORTPROC)(LPCWSTR pszFile, int nLine, LPCWSTR pszReason);
// NULL (the default): the loader drops lines silently. Set by the database tool.
extern LOADREPORTPROC g_pfnLoadReport;

// ---- Writer ----------------------------------------------------------------------------------

// Writes the tree under pRoot to pszPath, scrambled, in the bookmark line format; with
// fChildrenOnly only the root's children and their subtrees (how the bookmarks tree is written).
// Texts are cut to the loader's limits (and double quotes and line breaks in them replaced), so
// every line loads back whole. A top node whose display name is empty is written with its label
// (NodeFormatLabel) as its display name, so that it loads back with its menu root flag and the
// label the menu shows for it. The text goes to a temporary file beside pszPath ("<path>.tmp"),
// written and flushed whole, which then replaces pszPath (see RecoverTreeFile; a copy left by an
// earlier write cut short is put back first). On any failure the old file stays as it was, and
// the only whole copy of the bookmarks on disk is never deleted.
// Returns 1 on success, 0 when pRoot is NULL, the text exceeds the 1 MiB working buffer, or the
// file cannot be written.
int WriteTree(LPCWSTR pszPath, Node* pRoot, BOOL fChildrenOnly);

// Puts back the file a WriteTree cut short (by a power loss) may have left missing. WriteTree
// replaces pszPath in two renames: pszPath becomes "<path>.bak", then "<path>.tmp" (already
// written whole) becomes pszPath. When pszPath is missing, the temporary file is taken when it is
// whole (IsWholeTreeFile: it holds the newest bookmarks), else the backup when there is one; it
// is renamed to pszPath. pszLoad (MAX_PATH, may be NULL) receives the file to load: pszPath, or
// the copy itself when it could not be renamed. TRUE when there is a file to load.
BOOL RecoverTreeFile(LPCWSTR pszPath, LPWSTR pszLoad);

// Formats the tree as WriteTree does into a new plain UTF-16 text (not scrambled) from the local
// heap; *pcch receives its length in characters. NULL when pRoot is NULL, memory runs out or the
// text would exceed the working buffer. Used by WriteTree and by the tests.
LPWSTR FormatTree(Node* pRoot, BOOL fChildrenOnly, DWORD* pcch);

#endif
