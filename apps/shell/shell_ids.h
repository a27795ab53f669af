// Identifiers shared by the desktop shell's resources (shell.rc) and its code: its settings dialog
// and the dialog's controls. Plain #defines only, so that the resource compiler reads this file too.
#ifndef OSTREL_SHELL_IDS_H
#define OSTREL_SHELL_IDS_H

#define SHELL_IDD_SETTINGS 200
#define SHELL_IDC_ENABLED 201      // check box "&Enable Active Desktop"
#define SHELL_IDC_ITEM_FIRST 210   // check boxes of the items, one per subkey in name order
#define SHELL_IDC_HEIGHT_FIRST 221 // edits of the heights of panes 1 to 5 (221..225)
#define SHELL_IDC_APPLY 230        // "&Apply": writes the settings and keeps the dialog open

#endif
