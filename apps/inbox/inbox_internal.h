// Inbox: what the program's own sources share (not for the tour or the tests).
#ifndef OSTREL_APPS_INBOX_INTERNAL_H
#define OSTREL_APPS_INBOX_INTERNAL_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "inbox.h"

#define INBOX_MAX_MESSAGES 256     // records the program keeps
#define INBOX_MAX_FILE 65536       // largest message file read

// Scans every folder: new files become records, known ones are marked seen. The number of new
// records.
int InboxScanFolders(void);
// The first reading at start goes one message file at a time (the device's storage is slow and
// the program stays responsive meanwhile): InboxBeginReading starts it over the folders in
// order, each InboxReadNextMessage reads the next file into a record; FALSE once all are read.
void InboxBeginReading(void);
BOOL InboxReadNextMessage(void);
// Frees the records whose files the last scan did not see (the list must not show them).
void InboxDropUnseen(void);
// Frees every record (at exit).
void InboxFreeAll(void);
// The records of one folder, in scan order; how many were written (at most cMax).
int InboxMessagesOf(int nFolder, InboxMessage** apOut, int cMax);
void InboxFreeMessage(InboxMessage* pMessage);

extern HINSTANCE g_hInboxInstance;

#endif
