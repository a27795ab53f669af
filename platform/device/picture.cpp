// Pictures of the screen: the emulated device has windows but no screen buffer, so there is
// nothing to picture (the Windows build of the platform saves the real screen).
#include "device.h"

// FIXME: no pixels on the emulated device; a picture is never saved.
bool DeviceSaveScreenPicture(const char*) { return false; }

void DeviceSetMenuPicture(const char*) {}
