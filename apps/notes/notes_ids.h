// Identifiers shared by Notes' resources (notes.rc) and its code: the dialog that names a new
// document and its field. Plain #defines only, so that the resource compiler reads this file too.
#ifndef OSTREL_NOTES_IDS_H
#define OSTREL_NOTES_IDS_H

#define IDD_NOTES_NEW 1300
#define IDC_NOTES_NEWNAME 1301

#endif
