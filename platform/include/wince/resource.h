// Resources: finding, loading and the loaders of menus, icons, cursors, bitmaps and strings.
#ifndef WINCE_RESOURCE_H
#define WINCE_RESOURCE_H

#include "wince/base.h"

#endif
