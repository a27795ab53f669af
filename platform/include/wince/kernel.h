// Threads, synchronisation, processes, modules and time.
#ifndef WINCE_KERNEL_H
#define WINCE_KERNEL_H

#include "wince/base.h"

#endif
