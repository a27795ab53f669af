// Common controls: edit, button, static, combo box, scroll bars, list view, tree view, tab, toolbar, up-down.
#ifndef WINCE_COMMCTRL_H
#define WINCE_COMMCTRL_H

#include "wince/base.h"

#endif
