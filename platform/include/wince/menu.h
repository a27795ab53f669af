// Menus and TrackPopupMenuEx.
#ifndef WINCE_MENU_H
#define WINCE_MENU_H

#include "wince/base.h"

#endif
