// Message boxes, the cursor, the tray, ShellExecuteEx, stock objects and version information.
#ifndef WINCE_SHELL_H
#define WINCE_SHELL_H

#include "wince/base.h"

#endif
