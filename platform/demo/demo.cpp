// A short demonstration of the emulated device, printed as a readable transcript: a device boots
// in a temporary folder, two emulated programs exchange sent and posted messages across their
// threads, a program is started from the program table and reports its module path, and the
// device shuts down cleanly. The user-interface half (demo_ui.cpp) follows before the shutdown.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "demo.h"
#include "device.h"

namespace {

const UINT WM_DEMO_ASK = WM_APP + 1;     // sent: answered with wParam * 2
const UINT WM_DEMO_TELL = WM_APP + 2;    // posted: a note, no answer
const UINT WM_DEMO_ECHO = WM_APP + 3;    // sent: the handler sends WM_DEMO_ASK back to the sender

std::string Narrow(const WCHAR* s) {
  std::string out;
  for (; s && *s; ++s) out += (*s < 128) ? (char)*s : '?';
  return out;
}

void Say(const char* who, const std::string& what) { DemoSay(who, what); }

std::string Hex(const void* p) {
  char buf[32];
  snprintf(buf, sizeof buf, "0x%lx", (unsigned long)(uintptr_t)p);
  return buf;
}

// ---- The "Notes" program: answers questions sent to its window ------------------------------

LRESULT CALLBACK NotesWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_DEMO_ASK:
      Say("notes", "got sent question " + std::to_string(wParam) + " on thread " +
                       std::to_string(GetCurrentThreadId()) + ", answers " +
                       std::to_string(wParam * 2));
      return (LRESULT)(wParam * 2);
    case WM_DEMO_TELL:
      Say("notes", "got posted note " + std::to_string(wParam));
      return 0;
    case WM_DEMO_ECHO: {
      Say("notes", "asks the sender back while it waits for us");
      LRESULT r = SendMessageW((HWND)wParam, WM_DEMO_ASK, 21, 0);
      Say("notes", "the sender answered " + std::to_string(r));
      return r + 1;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

int NotesMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nShow) {
  WCHAR path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  Say("notes", "started as " + Narrow(path) + " with \"" + Narrow(lpCmdLine) + "\", process " +
                   std::to_string(GetCurrentProcessId()));
  WNDCLASSW wc = {};
  wc.lpfnWndProc = NotesWndProc;
  wc.hInstance = hInstance;
  wc.lpszClassName = u"DemoNotes";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, u"DemoNotes", u"Notes", WS_OVERLAPPED, CW_USEDEFAULT, 0,
                              CW_USEDEFAULT, 0, nullptr, nullptr, hInstance, nullptr);
  ShowWindow(hwnd, nShow);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  Say("notes", "message loop ended; returns 7");
  return 7;
}

// ---- The "Clock" program: its window answers the echo from Notes ----------------------------

LRESULT CALLBACK ClockWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_DEMO_ASK) {
    Say("clock", "answers the nested question " + std::to_string(wParam) + " while waiting");
    return (LRESULT)wParam * 2;
  }
  if (uMsg == WM_TIMER) {
    Say("clock", "timer " + std::to_string(wParam) + " ticks");
    KillTimer(hwnd, wParam);
    return 0;
  }
  if (uMsg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

int ClockMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int nShow) {
  Say("clock", "started, process " + std::to_string(GetCurrentProcessId()));
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ClockWndProc;
  wc.hInstance = hInstance;
  wc.lpszClassName = u"DemoClock";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, u"DemoClock", u"Clock", WS_OVERLAPPED, 0, 0, 200, 100, nullptr,
                              nullptr, hInstance, nullptr);
  ShowWindow(hwnd, nShow);
  // Find Notes and talk to it from this program's thread.
  HWND notes = nullptr;
  while (!(notes = FindWindowW(u"DemoNotes", nullptr))) Sleep(10);
  Say("clock", "found Notes window " + Hex(notes));
  LRESULT r = SendMessageW(notes, WM_DEMO_ASK, 20, 0);
  Say("clock", "SendMessageW returned " + std::to_string(r));
  PostMessageW(notes, WM_DEMO_TELL, 1, 0);
  PostMessageW(notes, WM_DEMO_TELL, 2, 0);
  Say("clock", "posted two notes (returns at once)");
  r = SendMessageW(notes, WM_DEMO_ECHO, (WPARAM)hwnd, 0);
  Say("clock", "nested exchange returned " + std::to_string(r));
  SetTimer(hwnd, 1, 500, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

const DeviceProgram kPrograms[] = {
    {u"\\Windows\\notes.exe", NotesMain},
    {u"\\Program Files\\Clock\\clock.exe", ClockMain},
};

}  // namespace

void DemoSay(const char* who, const std::string& what) {
  printf("[%6lu ms] %-8s %s\n", (unsigned long)GetTickCount(), who, what.c_str());
  fflush(stdout);
}

int main() {
  std::string dir = (std::filesystem::temp_directory_path() / "ostrel-demo-XXXXXX").string();
  if (!mkdtemp(&dir[0])) return 1;
  printf("Ostrel device emulator demonstration\n");
  printf("Device root folder: %s\n\n", dir.c_str());
  if (!DeviceBoot(dir.c_str(), kPrograms, 2, 0.1)) {
    printf("boot failed: %s\n", DeviceLastError());
    return 1;
  }
  Say("device", "booted (time scale 0.1: idle time is skipped)");

  DWORD notesPid = 0;
  WCHAR args[] = u"readme.txt";
  PROCESS_INFORMATION pi = {};
  CreateProcessW(u"notes.exe", args, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi);
  notesPid = pi.dwProcessId;
  Say("device", "CreateProcessW(\"notes.exe\", \"readme.txt\") -> process " +
                    std::to_string(notesPid));
  HANDLE hClock = DeviceRunProgram(u"\\program files\\clock\\CLOCK.EXE", nullptr, nullptr);
  Say("device", "started Clock from the program table");
  Sleep(2000);

  HWND front = GetForegroundWindow();
  WCHAR cls[64] = u"", path[MAX_PATH] = u"";
  GetClassNameW(front, cls, 64);
  DWORD pid = 0;
  GetWindowThreadProcessId(front, &pid);
  GetModuleFileNameW((HMODULE)(uintptr_t)pid, path, MAX_PATH);
  Say("device", "front window: class " + Narrow(cls) + ", program " + Narrow(path));
  std::string order;
  for (HWND h = GetWindow(nullptr, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    GetClassNameW(h, cls, 64);
    order += (order.empty() ? "" : ", ") + Narrow(cls);
  }
  Say("device", "z-order from the front: " + order);
  GetModuleFileNameW((HMODULE)(uintptr_t)notesPid, path, MAX_PATH);
  Say("device", "GetModuleFileNameW(process " + std::to_string(notesPid) + ") = " + Narrow(path));

  Say("user", "brings Notes to the front and closes it");
  HWND notes = FindWindowW(u"DemoNotes", nullptr);
  DeviceBringToFront(notes);
  PostMessageW(notes, WM_CLOSE, 0, 0);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  Say("device", "Notes ended with exit code " + std::to_string(code) +
                    "; its window is gone: " + (IsWindow(notes) ? "no" : "yes"));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  CloseHandle(hClock);

  RunUiDemo();

  Say("device", "shutting down (Clock is still running)");
  DeviceShutdown();
  printf("[   end   ] device   every emulated thread ended; shut down cleanly\n");
  std::filesystem::remove_all(dir);
  return 0;
}
