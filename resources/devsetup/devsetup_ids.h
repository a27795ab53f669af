/* Resource and control identifiers of the device setup library, shared by devsetup.rc and code. */
#ifndef OSTREL_DEVSETUP_IDS_H
#define OSTREL_DEVSETUP_IDS_H

#define IDD_DEVSETUP_SUCCESS 101   /* "successfully installed" dialog */
#define IDI_DEVSETUP         102   /* its icon */
#define IDC_SUCCESS_PRODUCT  1003  /* text control that shows the product caption */

#endif
