// Resource identifiers of the conformance suite's .rc file.
#define IDM_CONF_MENU 300
#define IDM_CONF_SAVE 301
#define IDM_CONF_RELOAD 302
#define IDM_CONF_ABOUT 303
#define IDM_CONF_EXIT 304
#define IDM_CONF_HELP 305

#define IDD_CONF_DIALOG 500
#define IDC_CONF_LABEL 501
#define IDC_CONF_EDIT 502
#define IDC_CONF_COMBO 503
#define IDC_CONF_LIST 504
#define IDC_CONF_CHECK 505
