// Identifiers shared by Inbox's resources (inbox.rc) and its code: its Go to dialog and its
// control. Plain #defines only, so that the resource compiler reads this file too.
#ifndef OSTREL_INBOX_IDS_H
#define OSTREL_INBOX_IDS_H

#define IDD_INBOX_GOTO 200
#define IDC_GOTO_LIST 201        // ComboBox of the anchor names, in document order

#endif
