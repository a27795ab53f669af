// ostrel_world.exe: the handheld world on Windows for a person to use. Boots the world in a
// folder (the device's files), starts the agent with its tray icon, and runs until the agent is
// told to exit from its tray menu. On a screen of the device's size (under Wine:
// "wine explorer /desktop=ostrel,640x240 ostrel_world.exe").
//
//   ostrel_world.exe [device folder]   (default: the folder "device" beside the program)
#include <cstdio>
#include <string>

#include "agent.h"
#include "agent_user.h"
#include "world.h"

int main(int argc, char** argv) {
  std::string folder;
  if (argc > 1) {
    folder = argv[1];
  } else {
    char szExe[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, szExe, MAX_PATH);
    folder = std::string(szExe, n);
    folder = folder.substr(0, folder.rfind('\\') + 1) + "device";
    CreateDirectoryA(folder.c_str(), NULL);
  }
  std::string error;
  if (!WorldBoot(folder.c_str(), 1.0, &error) || !AgentUserStart(&error)) {
    std::wstring text(error.begin(), error.end());
    MessageBoxW(NULL, text.c_str(), L"Ostrel world", MB_ICONERROR);
    WorldShutdown();
    return 1;
  }
  // The person uses the device; the world ends when the agent does (its "Exit" command).
  while (AgentUserRunning()) Sleep(500);
  WorldShutdown();
  return 0;
}
