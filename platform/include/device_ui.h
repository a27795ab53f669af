// The emulated device's user-interface services that are not part of the device API: resource
// registration, and the UI half of the simulated user (menus, message boxes, tray taps, taps on
// list items, tabs and toolbar buttons, reading the screen). device.h includes this header.
#ifndef DEVICE_UI_H
#define DEVICE_UI_H

#include <string>
#include <vector>

#include "wince.h"

// ---- Resources ------------------------------------------------------------------------------

// Registers the compiled resources (.res bytes) of the program or library whose file name is
// pszFileName (the last part of its device path, e.g. u"ostrel.exe"; matched without regard to
// case). pData must stay valid for the life of the process (the embedded array does). Returns
// false when the data is malformed: the module is then known but has no resources, so every
// FindResourceW on it fails. Called by the code that ostrel_add_resources generates.
bool DeviceRegisterResources(LPCWSTR pszFileName, const BYTE* pData, size_t cbData);

// The module handle of the resources registered under pszFileName, or NULL. The emulator's
// resource functions accept it wherever a module or instance handle is expected.
HMODULE DeviceResourceModule(LPCWSTR pszFileName);

// ---- Menus ----------------------------------------------------------------------------------

// One item of a menu as the user saw it.
struct DeviceMenuItem {
  std::u16string text;                 // item text with its '&' marks
  UINT id;                             // command identifier (0 for separators and popups)
  bool fSeparator;                     // a separator line
  bool fPopup;                         // opens a submenu (items)
  bool fGrayed;                        // greyed or disabled: cannot be chosen
  bool fChecked;                       // shows a check mark
  std::vector<DeviceMenuItem> items;   // the submenu of a popup item
};

#endif
