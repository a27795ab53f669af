/* Resource and control identifiers of the device agent ostrel.exe, shared by ostrel.rc and the
   agent's code (agent.h). */
#ifndef OSTREL_OSTREL_IDS_H
#define OSTREL_OSTREL_IDS_H

#define IDD_ABOUT 103         /* the About box */
#define IDM_TRAYMENU 112      /* the tray menu (one popup) */
#define IDD_SAVEBOOKMARK 113  /* the dialog that names a new bookmark */
#define IDI_PRODUCT 114       /* the product icon of the About box */
#define IDI_AGENT 117         /* the tray icon */
#define IDI_ANIM0 118         /* the About box's animation, three icons */
#define IDI_ANIM2 119
#define IDI_ANIM1 120

#define IDC_APPNAME 1000       /* save dialog: the program's name */
#define IDC_MENUROOT 1001      /* save dialog: "Add to the root of menu" */
#define IDC_BOOKMARKNAME 1002  /* save dialog: the bookmark's name */
#define IDC_ANIM0 1004         /* About box: the animation's three icon controls */
#define IDC_ANIM1 1005
#define IDC_ANIM2 1006

#define IDM_ABOUT 40006        /* tray menu commands */
#define IDM_UPDATEDB 40007
#define IDM_SAVEBOOKMARK 40010
#define IDM_HELP 40012
#define IDM_OPTIONS 40013
#define IDM_EXIT 40014

#endif
