// Dialog boxes and dialog items.
#ifndef WINCE_DIALOG_H
#define WINCE_DIALOG_H

#include "wince/base.h"

#endif
