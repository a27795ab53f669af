// Files, file search, file mappings and shortcuts.
#ifndef WINCE_FILE_H
#define WINCE_FILE_H

#include "wince/base.h"

#endif
