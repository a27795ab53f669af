// Processes: starting a program with CreateProcessW, finding its window with FindWindowW, the
// window's process and thread, text across processes, and waiting for the program's exit code.
#include "harness.h"

namespace {

const WCHAR kChildClass[] = TEXT("ConfChildClass");
const WCHAR kChildTitle[] = TEXT("Conformance Child");

LRESULT CALLBACK ChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) PostQuitMessage(42);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool FindChild(void* pOut) {
  *(HWND*)pOut = FindWindowW(kChildClass, kChildTitle);
  return *(HWND*)pOut != nullptr;
}

}  // namespace

// The child program: one window; WM_CLOSE ends it with exit code 42.
int ConfChildMain() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ChildProc;
  wc.hInstance = (HINSTANCE)GetModuleHandleW(nullptr);
  wc.lpszClassName = kChildClass;
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, kChildClass, kChildTitle, WS_POPUP | WS_VISIBLE, 20, 20, 100, 100, nullptr, nullptr,
                              wc.hInstance, nullptr);
  if (!hwnd) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return (int)msg.wParam;
}

CONF_TEST(Process, StartFindWindowAndExitCode) {
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  REQUIRE(CreateProcessW(ConfChildPath(), ConfChildCommandLine(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                         &pi));
  CHECK(pi.hProcess != nullptr);
  CHECK(pi.hThread != nullptr);
  CHECK(pi.dwProcessId != 0);
  CHECK(pi.dwProcessId != GetCurrentProcessId());
  HWND hwnd = nullptr;
  CHECK(ConfPumpUntil(FindChild, &hwnd, 1000));
  if (hwnd) {
    DWORD pid = 0;
    CHECK_EQ(pi.dwThreadId, GetWindowThreadProcessId(hwnd, &pid));  // made by its main thread
    CHECK_EQ(pi.dwProcessId, pid);
    WCHAR buf[64];
    CHECK_EQ(17, GetWindowTextW(hwnd, buf, 64));
    CHECK_STR(kChildTitle, buf);
    CHECK_EQ((DWORD)WAIT_TIMEOUT, WaitForSingleObject(pi.hProcess, 0));
    DWORD code = 0;
    CHECK(GetExitCodeProcess(pi.hProcess, &code));
    CHECK_EQ((DWORD)STILL_ACTIVE, code);
    CHECK(PostMessageW(hwnd, WM_CLOSE, 0, 0));
  }
  CHECK_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 20000));
  CHECK_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(pi.hThread, 20000));
  DWORD code = 0;
  CHECK(GetExitCodeProcess(pi.hProcess, &code));
  CHECK_EQ(42u, code);
  CHECK(!IsWindow(hwnd));
  CHECK(FindWindowW(kChildClass, kChildTitle) == nullptr);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

CONF_TEST(Process, MissingProgram) {
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  WCHAR szArgs[] = TEXT("");
  CHECK(!CreateProcessW(TEXT("\\Windows\\no_such_program.exe"), szArgs, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &si, &pi));
  DWORD err = GetLastError();
  CHECK(err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND);
}
