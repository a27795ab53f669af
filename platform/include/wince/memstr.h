// Memory (local and process heaps) and the CE C runtime's wide-string functions.
#ifndef WINCE_MEMSTR_H
#define WINCE_MEMSTR_H

#include "wince/base.h"

#endif
