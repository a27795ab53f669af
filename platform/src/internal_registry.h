// Emulator-internal: the in-memory registry tree shared by the registry API and its file store.
// Not part of the device API.
#ifndef PLATFORM_INTERNAL_REGISTRY_H
#define PLATFORM_INTERNAL_REGISTRY_H

#include <mutex>
#include <string>
#include <vector>

#include "wince.h"

struct RegValue {
  std::u16string name;      // "" for the default value
  DWORD dwType;             // REG_*
  std::vector<BYTE> data;   // the bytes exactly as set
};

struct RegKey {
  std::u16string name;             // this key's own name (roots: "HKEY_LOCAL_MACHINE", ...)
  RegKey* pParent;                 // NULL for a root
  std::vector<RegKey*> children;   // subkeys, kept in name order without regard to case
  std::vector<RegValue> values;    // values in the order they were created
  FILETIME ftLastWrite;            // last change of the key or its values
  int nOpen;                       // open handles on this key
  bool fDeleted;                   // removed from the tree; freed when the last handle closes
};

// The one lock of the registry: every function below expects it held.
extern std::mutex g_regLock;

// The roots in the order HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS.
const int kRegRootCount = 4;
RegKey* RegRoot(int i);
// The root named by its full name ("HKEY_LOCAL_MACHINE"), or NULL.
RegKey* RegRootByName(const std::u16string& name);

// The child of key with this name (without regard to case), or NULL.
RegKey* RegFindChild(RegKey* key, const std::u16string& name);
// The child of key with this name, created when missing (*pfCreated tells which).
RegKey* RegGetChild(RegKey* key, const std::u16string& name, bool* pfCreated);
// The value of key with this name, or NULL.
RegValue* RegFindValue(RegKey* key, const std::u16string& name);
// Creates or replaces a value.
void RegPutValue(RegKey* key, const std::u16string& name, DWORD dwType, const BYTE* pData,
                 size_t cbData);
// Removes every key and value below the roots (open handles on removed keys see them deleted).
void RegClearLocked();

#endif
