// The device as a whole: boot and shutdown (with programs still running), the registry kept in
// the device folder, the simulated user (front window, taps, typing), the window list.
#include "device_fixture.h"

#include <fstream>

namespace {

// A program that never returns by itself: a window, a suspended worker and a sleeping thread.
DWORD WINAPI SleepForever(LPVOID) {
  Sleep(INFINITE);
  return 0;
}
DWORD WINAPI NeverResumed(LPVOID) { return 0; }

int StubbornMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = hInstance;
  wc.lpszClassName = u"Stubborn";
  RegisterClassW(&wc);
  CreateWindowExW(0, u"Stubborn", u"Stubborn", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100,
                  nullptr, nullptr, hInstance, nullptr);
  CreateThread(nullptr, 0, NeverResumed, nullptr, CREATE_SUSPENDED, nullptr);
  CreateThread(nullptr, 0, SleepForever, nullptr, 0, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

const DeviceProgram kPrograms[] = {{u"\\Windows\\stubborn.exe", StubbornMain}};

TEST(DeviceBootTest, BootAndShutdownWithProgramsRunning) {
  std::string dir = MakeTempFolder();
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(DeviceBoot(dir.c_str(), kPrograms, 1, 0.01)) << DeviceLastError();
    EXPECT_TRUE(DeviceIsBooted());
    EXPECT_FALSE(DeviceBoot(dir.c_str(), kPrograms, 1, 0.01));  // one device at a time
    EXPECT_LT(GetTickCount(), 1000u);  // the clock starts at boot
    HANDLE h = DeviceRunProgram(u"stubborn", nullptr, nullptr);
    ASSERT_TRUE(h);
    ASSERT_TRUE(DeviceSettle(5000));
    EXPECT_TRUE(FindWindowW(u"Stubborn", nullptr));
    EXPECT_EQ(WaitForSingleObject(h, 100), WAIT_TIMEOUT);
    CloseHandle(h);
    DeviceShutdown();  // ends the program's three threads
    EXPECT_FALSE(DeviceIsBooted());
    EXPECT_EQ(FindWindowW(u"Stubborn", nullptr), nullptr);
    EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, nullptr), nullptr);  // no device: fails
  }
  RemoveFolder(dir);
}

TEST(DeviceBootTest, BadFolderOrRegistryFails) {
  EXPECT_FALSE(DeviceBoot("/nonexistent/ostrel/folder", nullptr, 0, 1.0));
  EXPECT_NE(std::string(DeviceLastError()).find("/nonexistent/ostrel/folder"), std::string::npos);
  EXPECT_FALSE(DeviceIsBooted());
  std::string dir = MakeTempFolder();
  {
    std::ofstream f(dir + "/registry.txt");
    f << "this is \"not a registry\n";
  }
  EXPECT_FALSE(DeviceBoot(dir.c_str(), nullptr, 0, 1.0));
  EXPECT_NE(std::string(DeviceLastError()).find("registry.txt"), std::string::npos)
      << DeviceLastError();
  EXPECT_FALSE(DeviceIsBooted());
  RemoveFolder(dir);
}

TEST(DeviceBootTest, RegistryIsKeptInTheDeviceFolder) {
  std::string dir = MakeTempFolder();
  ASSERT_TRUE(DeviceBoot(dir.c_str(), nullptr, 0, 0.01)) << DeviceLastError();
  HKEY key = nullptr;
  DWORD disp = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Brenvik2\\Ostrel", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, &disp),
            ERROR_SUCCESS);
  DWORD v = 1234;
  EXPECT_EQ(RegSetValueExW(key, u"Count", 0, REG_DWORD, (const BYTE*)&v, sizeof v), ERROR_SUCCESS);
  RegCloseKey(key);
  DeviceShutdown();
  ASSERT_TRUE(DeviceBoot(dir.c_str(), nullptr, 0, 0.01)) << DeviceLastError();
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Brenvik2\\Ostrel", 0, KEY_ALL_ACCESS,
                          &key),
            ERROR_SUCCESS);
  DWORD got = 0, cb = sizeof got, type = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Count", nullptr, &type, (BYTE*)&got, &cb), ERROR_SUCCESS);
  EXPECT_EQ(got, 1234u);
  RegCloseKey(key);
  DeviceShutdown();
  RemoveFolder(dir);
}

class SimulatedUserTest : public DeviceTest {};

TEST_F(SimulatedUserTest, TapAndType) {
  HWND w1 = SeqCreateWindow(1, WS_OVERLAPPED | WS_VISIBLE, nullptr);
  HWND w2 = SeqCreateWindow(2, WS_CHILD | WS_VISIBLE, w1);
  HWND w3 = SeqCreateWindow(3, WS_OVERLAPPED | WS_VISIBLE, nullptr);
  SetFocus(w3);
  SeqTake();
  SeqIgnore(WM_ACTIVATE);
  SeqIgnore(WM_SETFOCUS);
  SeqIgnore(WM_KILLFOCUS);
  // The tap brings w1 to the front; the messages wait in this thread's queue.
  EXPECT_TRUE(DeviceTap(w2, 5, 6));
  EXPECT_EQ(GetForegroundWindow(), w1);
  SetFocus(w2);
  EXPECT_TRUE(DeviceType(u"Hi"));
  DeviceSetShift(true);
  EXPECT_TRUE(DevicePressKey(VK_RETURN));
  DeviceSetShift(false);
  PumpMessages();
  static const SeqEntry expected[] = {
      {2, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6), SEQ_POSTED, 0},
      {2, WM_LBUTTONUP, 0, MAKELPARAM(5, 6), SEQ_POSTED, 0},
      {2, WM_CHAR, 'H', 1, SEQ_POSTED, 0},
      {2, WM_CHAR, 'i', 1, SEQ_POSTED, 0},
      {2, WM_KEYDOWN, VK_RETURN, 1, SEQ_POSTED, 0},
      {2, WM_CHAR, '\r', 1, SEQ_POSTED, 0},
      {2, WM_KEYUP, VK_RETURN, 0, SEQ_POSTED, SEQ_LP_ANY},
  };
  SEQ_CHECK(expected);
  POINT pt = {5, 6};
  ClientToScreen(w2, &pt);
  EXPECT_EQ(GetMessagePos(), (DWORD)MAKELONG(pt.x, pt.y));
  EXPECT_TRUE(DeviceBringToFront(w3));
  EXPECT_EQ(GetWindow(nullptr, GW_CHILD), w3);
}

TEST_F(SimulatedUserTest, WindowListInZOrder) {
  HWND w1 = SeqCreateWindow(1, WS_OVERLAPPED, nullptr, 0, u"one");
  HWND w2 = SeqCreateWindow(2, WS_CHILD, w1, 4);
  HWND w3 = SeqCreateWindow(3, WS_OVERLAPPED, nullptr);
  HWND list[8];
  ASSERT_EQ(DeviceListWindows(list, 8), 3);
  EXPECT_EQ(list[0], w3);
  EXPECT_EQ(list[1], w1);
  EXPECT_EQ(list[2], w2);
  EXPECT_EQ(DeviceListWindows(list, 1), 3);
  DeviceWindowInfo info;
  ASSERT_TRUE(DeviceGetWindowInfo(w2, &info));
  EXPECT_EQ(std::u16string(info.szClass), u"SeqWnd");
  EXPECT_EQ(info.hwndParent, w1);
  EXPECT_EQ(info.nId, 4);
  EXPECT_EQ(info.nDepth, 1);
  EXPECT_EQ(info.dwThreadId, GetCurrentThreadId());
  ASSERT_TRUE(DeviceGetWindowInfo(w1, &info));
  EXPECT_EQ(std::u16string(info.szText), u"one");
  EXPECT_FALSE(DeviceGetWindowInfo((HWND)0x999, &info));
}

}  // namespace
