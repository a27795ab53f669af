// Emulator-internal: the table of kernel object handles (files, searches, mappings, threads,
// processes, events) that CloseHandle closes. Not part of the device API.
//
// CloseHandle (kernel family) must call HandleClose for every handle it does not close itself:
// HandleClose runs the close callback that the owning family registered with HandleCreate, so the
// file, search and mapping families never need to know about CloseHandle, and CloseHandle never
// needs to know about them. Families may register their own objects here too (threads,
// processes, events), and then CloseHandle is simply: return HandleClose(h) ? TRUE : FALSE.
#ifndef PLATFORM_INTERNAL_HANDLE_H
#define PLATFORM_INTERNAL_HANDLE_H

#include "wince.h"

// Kinds of object behind a handle. 0 is never a kind.
enum HandleKind {
  HANDLE_KIND_FILE = 1,     // an open file (CreateFileW, CreateFileForMapping)
  HANDLE_KIND_FIND = 2,     // a file search (FindFirstFileW); closed by FindClose
  HANDLE_KIND_MAPPING = 3,  // a file-mapping object (CreateFileMappingW)
  HANDLE_KIND_THREAD = 10,  // reserved for the kernel family
  HANDLE_KIND_PROCESS = 11, // reserved for the kernel family
  HANDLE_KIND_EVENT = 12,   // reserved for the kernel family
  HANDLE_KIND_USER = 100    // first kind free for any other family
};

// Called once when the last reference to the handle goes: releases the object. Runs without the
// table's lock held, so it may call back into the handle table.
typedef void (*HandleCloseProc)(void* pObject);

// Makes a new handle for pObject of the given kind. The handle never equals NULL or
// INVALID_HANDLE_VALUE, is a multiple of 4 below 2^31, and is never given out again after it is
// closed (a stale handle fails instead of reaching another object). pfnClose may be NULL when
// nothing needs releasing. Safe from any thread.
HANDLE HandleCreate(int nKind, void* pObject, HandleCloseProc pfnClose);

// The object behind h when h is open and of kind nKind; NULL otherwise (and the last error becomes
// ERROR_INVALID_HANDLE). The object stays owned by the table: the caller must not use it after the
// handle is closed (as on the device, closing a handle while another thread uses it is the
// program's fault).
void* HandleObject(HANDLE h, int nKind);

// The kind of an open handle, or 0 when h is not an open handle (last error untouched).
int HandleGetKind(HANDLE h);

// Removes h from the table and runs its close callback. False when h is not an open handle
// (last error ERROR_INVALID_HANDLE).
bool HandleClose(HANDLE h);

// Number of open handles of kind nKind (0: of any kind). For tests and leak checks at shutdown.
int HandleCount(int nKind);

// Closes every open handle of kind nKind, as HandleClose does. For the families' shutdown: what
// the device's programs left open goes with the device.
void HandleCloseKind(int nKind);

#endif
