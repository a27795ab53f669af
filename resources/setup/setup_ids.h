/* Resource and control identifiers of the desktop setup program, shared by setup.rc and the code. */
#ifndef OSTREL_SETUP_IDS_H
#define OSTREL_SETUP_IDS_H

#define IDD_SETUP_WELCOME   102   /* welcome box: icon, text 1011, OK, Cancel */
#define IDD_SETUP_LICENSE   103   /* agreement: edit 1001, "I Agree", "No" */
#define IDD_SETUP_RESULT    104   /* result box: text 1002, OK */
#define IDI_SETUP           105   /* program and welcome icon */
#define IDD_SETUP_PROGRESS  111   /* modeless copy progress */
#define IDB_SETUP_SPLASH    118   /* 856 x 640 monochrome splash bitmap */

#define IDC_LICENSE_TEXT    1001  /* read-only multi-line edit with the agreement */
#define IDC_RESULT_TEXT     1002  /* the result message */
#define IDC_PROGRESS_BAR    1008  /* static placeholder that hosts the progress bar */
#define IDC_PROGRESS_FOLDER 1009  /* target folder */
#define IDC_PROGRESS_HEAD   1010  /* heading above the folder */
#define IDC_WELCOME_TEXT    1011  /* welcome message */

#endif
