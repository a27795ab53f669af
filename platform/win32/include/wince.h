// The device API on real Windows: the Windows headers (mingw-w64) and the Windows CE names and
// behaviours that desktop Windows lacks (ce_compat.h). The Windows build of the device code puts
// this folder in front of the emulator's, so that every "#include "wince.h"" of the device code,
// the sample programs and device.h lands here.
#ifndef WINCE_H
#define WINCE_H

#ifndef OSTREL_CE_ON_WIN32
#define OSTREL_CE_ON_WIN32 1
#endif
#include "ce_compat.h"

#endif
