// The table of kernel object handles: kind, object and close callback per handle.
#include "internal_handle.h"

#include <map>
#include <mutex>

namespace {

struct HandleEntry {
  int nKind;                 // one of HandleKind
  void* pObject;             // the family's object
  HandleCloseProc pfnClose;  // releases pObject; may be NULL
};

std::mutex g_handleLock;                    // guards the two below
std::map<uintptr_t, HandleEntry> g_handles; // open handles by value
uintptr_t g_nextHandle = 0x1000;            // next value to give out

}  // namespace

HANDLE HandleCreate(int nKind, void* pObject, HandleCloseProc pfnClose) {
  std::lock_guard<std::mutex> lock(g_handleLock);
  uintptr_t value = g_nextHandle;
  g_nextHandle += 4;
  if (g_nextHandle >= 0x7FFFFFF0u) g_nextHandle = 0x1000;  // FIXME: wraps after 500 million handles
  g_handles[value] = HandleEntry{nKind, pObject, pfnClose};
  return reinterpret_cast<HANDLE>(value);
}

void* HandleObject(HANDLE h, int nKind) {
  std::lock_guard<std::mutex> lock(g_handleLock);
  auto it = g_handles.find(reinterpret_cast<uintptr_t>(h));
  if (it == g_handles.end() || it->second.nKind != nKind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second.pObject;
}

int HandleGetKind(HANDLE h) {
  std::lock_guard<std::mutex> lock(g_handleLock);
  auto it = g_handles.find(reinterpret_cast<uintptr_t>(h));
  return it == g_handles.end() ? 0 : it->second.nKind;
}

bool HandleClose(HANDLE h) {
  HandleEntry entry;
  {
    std::lock_guard<std::mutex> lock(g_handleLock);
    auto it = g_handles.find(reinterpret_cast<uintptr_t>(h));
    if (it == g_handles.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    entry = it->second;
    g_handles.erase(it);
  }
  if (entry.pfnClose) entry.pfnClose(entry.pObject);
  return true;
}

int HandleCount(int nKind) {
  std::lock_guard<std::mutex> lock(g_handleLock);
  int n = 0;
  for (const auto& kv : g_handles)
    if (nKind == 0 || kv.second.nKind == nKind) ++n;
  return n;
}

void HandleCloseKind(int nKind) {
  for (;;) {
    HANDLE h = nullptr;
    {
      std::lock_guard<std::mutex> lock(g_handleLock);
      for (const auto& kv : g_handles)
        if (kv.second.nKind == nKind) {
          h = reinterpret_cast<HANDLE>(kv.first);
          break;
        }
    }
    if (!h) return;
    HandleClose(h);
  }
}
