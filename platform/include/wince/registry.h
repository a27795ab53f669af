// The registry.
#ifndef WINCE_REGISTRY_H
#define WINCE_REGISTRY_H

#include "wince/base.h"

#endif
