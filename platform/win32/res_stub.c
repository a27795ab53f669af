/* The code of a program's resource library: the library holds only the program's resources
   (dialogs, menus, icons); the program itself runs as threads of ostrel_world.exe. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID pReserved);

BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID pReserved) {
  (void)hInstance;
  (void)dwReason;
  (void)pReserved;
  return TRUE;
}
