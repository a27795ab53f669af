// Emulator-internal: the bridge between the device (boot and shutdown) and the file system and
// registry families. Not part of the device API.
#ifndef PLATFORM_INTERNAL_FS_H
#define PLATFORM_INTERNAL_FS_H

#include <string>

#include "wince.h"

// Makes the host folder hostDir the device's root "\" (a new disk: FsResetFaults). Returns false
// when it is not a folder.
bool FsSetRoot(const std::string& hostDir);
// The host folder that is the device's root ("" before FsSetRoot).
std::string FsGetRoot();
// Maps a device path ("\Windows\notes.exe", case-insensitive names) to the host path of the
// existing entry, or of the entry to create when only the last part is missing. False when the
// path is malformed or leaves the root.
bool FsHostPath(LPCWSTR pszDevicePath, std::string* pHostPath);

// True from a power cut (device.h, "Faults of the file system") until the next boot: nothing
// more may reach the disk, the registry file included.
bool FsPowerIsOff(void);
// The power on, no file operation counted, no fault armed: what every new root starts with.
void FsResetFaults(void);

// Empties the registry, then loads it from the file at hostPath when that file exists. A damaged
// file gives false and *pError names the file and line; the registry then stays empty.
bool RegLoadFromFile(const std::string& hostPath, std::string* pError);
// Writes the whole registry to hostPath (through a temporary file and a rename).
bool RegSaveToFile(const std::string& hostPath);
// Empties the registry and closes every open key.
void RegReset();

#endif
