// Processes: programs started from the program table, their module paths, command lines,
// waiting for a process to end, the end of a process (windows destroyed, other threads ended).
#include "device_fixture.h"

#include <atomic>
#include <string>

namespace {

std::u16string s_cmdLine;           // what the last started Notes program got
std::atomic<int> s_nNotesRuns{0};   // how many times it ran

// A program with one window that runs until it receives WM_CLOSE.
int NotesMain(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nShow) {
  s_cmdLine = lpCmdLine;
  s_nNotesRuns++;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_DESTROY) PostQuitMessage(21);
    return DefWindowProcW(h, m, wp, lp);
  };
  wc.hInstance = hInstance;
  wc.lpszClassName = u"NotesWnd";
  RegisterClassW(&wc);
  HWND h = CreateWindowExW(0, u"NotesWnd", u"Notes", WS_OVERLAPPED, CW_USEDEFAULT, 0,
                           CW_USEDEFAULT, 0, nullptr, nullptr, hInstance, nullptr);
  ShowWindow(h, nShow);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return (int)msg.wParam;
}

// A program that returns at once, leaving a window and a blocked second thread behind.
DWORD WINAPI Forever(LPVOID) {
  HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  WaitForSingleObject(ev, INFINITE);  // ended when its process ends
  return 0;
}

HWND s_hwndQuick;  // the window the Quick program made

int QuickMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  SeqRegisterClass();  // classes belong to the process that registers them
  s_hwndQuick = SeqCreateWindow(9, WS_OVERLAPPED, nullptr);
  CloseHandle(CreateThread(nullptr, 0, Forever, nullptr, 0, nullptr));
  return 3;
}

const DeviceProgram kPrograms[] = {
    {u"\\Windows\\notes.exe", NotesMain},
    {u"\\Program Files\\Quick\\quick.exe", QuickMain},
};

class ProcessTest : public DeviceTest {
 protected:
  const DeviceProgram* Programs(int* pn) override {
    *pn = 2;
    return kPrograms;
  }
};

TEST_F(ProcessTest, StartFromTableAndWaitForTheEnd) {
  WCHAR args[] = u"Ostrel.htp";
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessW(u"notes.exe", args, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             nullptr, &pi));
  EXPECT_NE(pi.dwProcessId, GetCurrentProcessId());
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 50), WAIT_TIMEOUT);  // runs its message loop
  HWND h = FindWindowW(u"notesWND", nullptr);
  ASSERT_TRUE(h);
  EXPECT_EQ(GetForegroundWindow(), h);  // shown with SW_SHOW: in front
  EXPECT_EQ(s_cmdLine, u"Ostrel.htp");
  DWORD pid = 0;
  DWORD tid = GetWindowThreadProcessId(h, &pid);
  EXPECT_EQ(pid, pi.dwProcessId);
  EXPECT_EQ(tid, pi.dwThreadId);
  // The process identifier in place of a module handle gives that program's path.
  WCHAR path[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameW((HMODULE)(uintptr_t)pid, path, MAX_PATH), 18u);
  EXPECT_EQ(std::u16string(path), u"\\Windows\\notes.exe");
  WCHAR small[8];
  EXPECT_EQ(GetModuleFileNameW((HMODULE)(uintptr_t)pid, small, 8), 8u);
  EXPECT_EQ(std::u16string(small), u"\\Window");
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);

  PostMessageW(h, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 21u);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(pi.hThread));
  EXPECT_TRUE(CloseHandle(pi.hProcess));
  EXPECT_EQ(GetModuleFileNameW((HMODULE)(uintptr_t)pid, path, MAX_PATH), 0u);  // gone
}

TEST_F(ProcessTest, OwnPathAndModule) {
  WCHAR path[MAX_PATH];
  EXPECT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  EXPECT_EQ(std::u16string(path), u"\\Windows\\devhost.exe");
  EXPECT_EQ(GetModuleHandleW(nullptr), (HMODULE)(uintptr_t)GetCurrentProcessId());
  EXPECT_EQ(GetOwnerProcess(), (HANDLE)(uintptr_t)GetCurrentProcessId());
  int x = 5;
  EXPECT_EQ(MapPtrToProcess(&x, GetOwnerProcess()), &x);
}

TEST_F(ProcessTest, NamesAreFoundLikeTheDevice) {
  struct Case {
    LPCWSTR pszName;  // what CreateProcessW is given
    bool fFound;      // whether a program starts
  };
  static const Case cases[] = {
      {u"\\WINDOWS\\NOTES.EXE", true},
      {u"notes", true},  // ".exe" added, found in \Windows
      {u"\\Program Files\\Quick\\quick.exe", true},
      {u"quick.exe", false},  // not in \Windows nor in the root
      {u"\\notes.exe", false},
      {u"", false},
  };
  for (const Case& c : cases) {
    PROCESS_INFORMATION pi = {};
    BOOL ok = CreateProcessW(c.pszName, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             nullptr, &pi);
    EXPECT_EQ(ok != FALSE, c.fFound) << std::string(c.pszName, c.pszName + 0);
    if (!ok) {
      EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
      continue;
    }
    EXPECT_TRUE(TerminateProcess(pi.hProcess, 9));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 5000), WAIT_OBJECT_0);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  // The first word of the command line names the program when no name is given.
  WCHAR cmd[] = u"\"\\Windows\\notes.exe\" a b";
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                             &pi));
  ASSERT_TRUE(DeviceSettle(5000));
  EXPECT_EQ(s_cmdLine, u"a b");
  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, 5000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

TEST_F(ProcessTest, ReturningFromMainEndsTheProcess) {
  DWORD pid = 0;
  HANDLE h = DeviceRunProgram(u"\\Program Files\\Quick\\quick.exe", nullptr, &pid);
  ASSERT_TRUE(h);
  // Its window is destroyed and its blocked second thread ended; then waiters wake.
  EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(h, &code));
  EXPECT_EQ(code, 3u);
  EXPECT_TRUE(s_hwndQuick);
  EXPECT_FALSE(IsWindow(s_hwndQuick));
  static const SeqEntry expected[] = {
      {9, WM_NCCREATE, 0, 0, SEQ_SENT, SEQ_LP_ANY}, {9, WM_CREATE, 0, 0, SEQ_SENT, SEQ_LP_ANY},
      {9, WM_SIZE, 0, 0, SEQ_SENT, SEQ_WP_ANY | SEQ_LP_ANY}, {9, WM_MOVE, 0, 0, SEQ_SENT, 0},
      {9, WM_DESTROY, 0, 0, SEQ_SENT, 0}, {9, WM_NCDESTROY, 0, 0, SEQ_SENT, 0},
  };
  SEQ_CHECK(expected);
  // Waiting on the process identifier works as on the device.
  EXPECT_EQ(WaitForSingleObject((HANDLE)(uintptr_t)pid, 0), WAIT_OBJECT_0);
  CloseHandle(h);
}

TEST_F(ProcessTest, SuspendedStart) {
  int before = s_nNotesRuns.load();
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessW(u"notes", nullptr, nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                             nullptr, nullptr, nullptr, &pi));
  Sleep(100);
  EXPECT_EQ(s_nNotesRuns.load(), before);
  EXPECT_EQ(ResumeThread(pi.hThread), 1u);
  ASSERT_TRUE(DeviceSettle(5000));
  EXPECT_EQ(s_nNotesRuns.load(), before + 1);
  HWND h = FindWindowW(u"NotesWnd", u"Notes");
  EXPECT_TRUE(h);
  SendMessageW(h, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 5000), WAIT_OBJECT_0);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

}  // namespace

// A program that pauses 300 ms and 50 ms on its main thread and 200 ms on a second thread, and
// waits 120 ms for an event that never comes (a time-out that runs out is a pause too).
static DWORD WINAPI PauseTwice(LPVOID) {
  Sleep(200);
  return 0;
}

static int PauserMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  HANDLE h = CreateThread(nullptr, 0, PauseTwice, nullptr, 0, nullptr);
  Sleep(300);
  Sleep(50);
  HANDLE hNever = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  WaitForSingleObject(hNever, 120);
  CloseHandle(hNever);
  WaitForSingleObject(h, INFINITE);  // a wait that ends with its object is not a pause
  CloseHandle(h);
  return 0;
}

TEST(ProcessPauses, TheDeviceCountsEveryThreadsSleepOfAProcess) {
  static const DeviceProgram programs[] = {{u"\\Windows\\pauser.exe", PauserMain}, {u"\\Windows\\other.exe", PauserMain}};
  std::string folder = MakeTempFolder();
  ASSERT_TRUE(DeviceBoot(folder.c_str(), programs, 2, 0.01));
  DWORD pid = 0, pidOther = 0;
  HANDLE h = DeviceRunProgram(u"\\Windows\\pauser.exe", nullptr, &pid);
  ASSERT_TRUE(h);
  EXPECT_EQ(WaitForSingleObject(h, 20000), WAIT_OBJECT_0);
  EXPECT_EQ(DeviceProcessPausedMs(pid), 670.0);
  // Another process counts its own; an unknown one counts nothing.
  HANDLE hOther = DeviceRunProgram(u"\\Windows\\other.exe", nullptr, &pidOther);
  ASSERT_TRUE(hOther);
  EXPECT_EQ(WaitForSingleObject(hOther, 20000), WAIT_OBJECT_0);
  EXPECT_EQ(DeviceProcessPausedMs(pidOther), 670.0);
  EXPECT_EQ(DeviceProcessPausedMs(pid), 670.0);
  EXPECT_EQ(DeviceProcessPausedMs(0x7777), 0.0);
  CloseHandle(h);
  CloseHandle(hOther);
  DeviceShutdown();
  RemoveFolder(folder);
}
