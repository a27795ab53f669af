// Identifiers shared by the file explorer's resources (files.rc) and its code: its dialogs and their
// controls. Plain #defines only, so that the resource compiler reads this file too.
#ifndef OSTREL_FILES_IDS_H
#define OSTREL_FILES_IDS_H

// The properties dialog, owned by the main window; its caption is "Properties".
#define FILES_IDD_PROPERTIES 200
#define FILES_IDC_PROP_NAME 201    // Static: the file name
#define FILES_IDC_PROP_FOLDER 202  // Static: the folder path
#define FILES_IDC_PROP_SIZE 203    // Static: the size ("1,234 bytes")

// The rename dialog, owned by the main window; its caption is "Rename". The name field opens with
// the file's name, the part before the extension selected.
#define FILES_IDD_RENAME 210
#define FILES_IDC_RENAME_NAME 211  // Edit: the new name

#endif
