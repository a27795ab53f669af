// The device's program table: device paths (compared without regard to case) and entry points.
#define PLATFORM_CORE_PRIVATE
#include "../src/internal_core.h"

#include <vector>

namespace {

struct ProgramEntry {
  std::u16string path;        // device path
  DeviceProgramMain pfnMain;  // entry point
};

std::mutex s_tableLock;              // guards s_table
std::vector<ProgramEntry> s_table;   // the table of the running device

const ProgramEntry* Find(const std::u16string& path) {
  for (const ProgramEntry& e : s_table)
    if (CoreStrICmp(e.path.c_str(), path.c_str()) == 0) return &e;
  return nullptr;
}

}  // namespace

void CoreProgramTableSet(const DeviceProgram* pPrograms, int cPrograms) {
  std::lock_guard<std::mutex> lk(s_tableLock);
  s_table.clear();
  for (int i = 0; pPrograms && i < cPrograms; ++i)
    if (pPrograms[i].pszPath && pPrograms[i].pfnMain)
      s_table.push_back(ProgramEntry{pPrograms[i].pszPath, pPrograms[i].pfnMain});
}

bool DeviceAddProgram(LPCWSTR pszPath, DeviceProgramMain pfnMain) {
  if (!pszPath || !*pszPath || !pfnMain || !DeviceIsBooted()) return false;
  std::lock_guard<std::mutex> lk(s_tableLock);
  for (ProgramEntry& e : s_table)
    if (CoreStrICmp(e.path.c_str(), pszPath) == 0) {
      e.pfnMain = pfnMain;
      return true;
    }
  s_table.push_back(ProgramEntry{pszPath, pfnMain});
  return true;
}

// Finds the program a name stands for: the full path; a name without a folder in \Windows\ and
// then in \; ".exe" added when the name has no extension.
bool CoreFindProgram(LPCWSTR pszName, std::u16string* pPath, DeviceProgramMain* ppfn) {
  std::u16string name = pszName;
  size_t slash = name.rfind(u'\\');
  std::u16string file = slash == std::u16string::npos ? name : name.substr(slash + 1);
  if (file.find(u'.') == std::u16string::npos) name += u".exe";
  std::vector<std::u16string> tries;
  if (name[0] == u'\\') {
    tries.push_back(name);
  } else if (slash != std::u16string::npos) {
    tries.push_back(u"\\" + name);
  } else {
    tries.push_back(u"\\Windows\\" + name);
    tries.push_back(u"\\" + name);
  }
  std::lock_guard<std::mutex> lk(s_tableLock);
  for (const std::u16string& t : tries)
    if (const ProgramEntry* e = Find(t)) {
      *pPath = e->path;
      *ppfn = e->pfnMain;
      return true;
    }
  return false;
}
