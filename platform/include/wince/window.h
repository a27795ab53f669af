// Window classes, windows, messages, queues, timers, focus and keyboard state.
#ifndef WINCE_WINDOW_H
#define WINCE_WINDOW_H

#include "wince/base.h"

#endif
