// The Windows CE API subset that the device code calls: types, constants with their documented
// values, structures in their documented layout, and functions. This is the one header the device
// code includes; the emulator's own services (booting the device, the program table, the simulated
// user, the clock) are in device.h.
#ifndef WINCE_H
#define WINCE_H

#include "wince/base.h"
#include "wince/memstr.h"
#include "wince/kernel.h"
#include "wince/window.h"
#include "wince/file.h"
#include "wince/registry.h"
#include "wince/resource.h"
#include "wince/dialog.h"
#include "wince/menu.h"
#include "wince/shell.h"
#include "wince/commctrl.h"
#include "wince/gdi.h"

#endif
