// Test fixture of the user-interface tests: a booted device and a second emulated thread (the
// "program") that owns a parent window and its controls and runs a message loop, so that the
// test thread drives the controls from another thread, as the agent does. The parent records
// what its controls tell it: WM_NOTIFY as {parent, WM_NOTIFY, code, value}, WM_COMMAND as
// {parent, WM_COMMAND, wParam, index of the control}, WM_HSCROLL / WM_VSCROLL likewise.
#ifndef TESTS_PLATFORM_UI_FIXTURE_H
#define TESTS_PLATFORM_UI_FIXTURE_H

#include <functional>
#include <mutex>
#include <vector>

#include "device_fixture.h"
#include "msgseq.h"
#include "wince.h"

// The value recorded for a notification (NULL: 0). Runs on the program's thread.
typedef LPARAM (*UiNotifyValue)(const NMHDR* pnm);

class UiThreadTest : public DeviceTest {
 public:
  static constexpr int kParent = 1;    // index of the parent window in records
  static constexpr int kControl = 2;   // index of the first control

 protected:
  // Starts the program thread, which makes a visible parent (index 1, 300 x 200 at 0,0) and then
  // calls make (hwndParent) there; waits until make has returned.
  void StartProgram(const std::function<void(HWND)>& make);
  // Makes a child control of the parent with the given class, style and id, named kControl.
  static HWND MakeControl(HWND hwndParent, LPCWSTR pszClass, DWORD dwStyle, int nId, int nIndex = kControl,
                          LPCWSTR pszText = u"");
  void TearDown() override;

  // What the parent records: only these WM_NOTIFY codes (empty: all), with this value.
  static void RecordCodes(std::vector<UINT> codes, UiNotifyValue pfnValue = nullptr);
  // The WM_NOTIFY code the parent refuses (answers TRUE to); 0: none.
  static void VetoCode(UINT code);

  HWND m_hwndParent = nullptr;   // the parent window
  HANDLE m_hThread = nullptr;    // the program thread
  DWORD m_dwThreadId = 0;        // its identifier
};

// ---- Implementation (header-only: each test program includes it once) ------------------------

namespace ui_fixture {

inline std::mutex g_lock;                        // guards the three below
inline std::vector<UINT> g_codes;                // codes recorded (empty: all)
inline UiNotifyValue g_pfnValue = nullptr;       // value of a recorded notification
inline UINT g_uVeto = 0;                         // code answered with TRUE

inline LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NOTIFY: {
      const NMHDR* pnm = reinterpret_cast<const NMHDR*>(lParam);
      std::vector<UINT> codes;
      UiNotifyValue pfn;
      UINT veto;
      {
        std::lock_guard<std::mutex> lock(g_lock);
        codes = g_codes;
        pfn = g_pfnValue;
        veto = g_uVeto;
      }
      bool fRecord = codes.empty();
      for (UINT c : codes) fRecord = fRecord || c == pnm->code;
      EXPECT_EQ(static_cast<UINT_PTR>(wParam), pnm->idFrom);
      EXPECT_EQ(pnm->idFrom, static_cast<UINT_PTR>(GetDlgCtrlID(pnm->hwndFrom)));
      if (fRecord) SeqRecord(hwnd, WM_NOTIFY, pnm->code, pfn ? pfn(pnm) : 0);
      return (veto != 0 && pnm->code == veto) ? TRUE : 0;
    }
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
      SeqRecord(hwnd, msg, wParam, SeqIndexOf(reinterpret_cast<HWND>(lParam)));
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

struct Start {
  std::function<void(HWND)> make;   // what the program makes
  HANDLE hReady;                    // set once make returned
  HWND hwndParent;                  // out: the parent
};

inline DWORD WINAPI ProgramThread(LPVOID pParam) {
  Start* start = static_cast<Start*>(pParam);
  WNDCLASSW wc{};
  wc.lpfnWndProc = ParentProc;
  wc.lpszClassName = u"UiTestParent";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, u"UiTestParent", u"parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
  SeqNameWindow(hwnd, UiThreadTest::kParent);
  start->hwndParent = hwnd;
  start->make(hwnd);
  SetEvent(start->hReady);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace ui_fixture

inline void UiThreadTest::StartProgram(const std::function<void(HWND)>& make) {
  ui_fixture::Start start{make, CreateEventW(nullptr, TRUE, FALSE, nullptr), nullptr};
  ASSERT_NE(start.hReady, nullptr);
  m_hThread = CreateThread(nullptr, 0, ui_fixture::ProgramThread, &start, 0, &m_dwThreadId);
  ASSERT_NE(m_hThread, nullptr);
  ASSERT_EQ(WaitForSingleObject(start.hReady, INFINITE), WAIT_OBJECT_0);
  CloseHandle(start.hReady);
  m_hwndParent = start.hwndParent;
  SeqTake();
}

inline HWND UiThreadTest::MakeControl(HWND hwndParent, LPCWSTR pszClass, DWORD dwStyle, int nId, int nIndex,
                                      LPCWSTR pszText) {
  HWND hwnd = CreateWindowExW(0, pszClass, pszText, WS_CHILD | WS_VISIBLE | dwStyle, 5, 5, 280, 160, hwndParent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(nId)), nullptr, nullptr);
  if (hwnd != nullptr) SeqNameWindow(hwnd, nIndex);
  return hwnd;
}

inline void UiThreadTest::TearDown() {
  if (m_hThread != nullptr) {
    PostThreadMessageW(m_dwThreadId, WM_QUIT, 0, 0);
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
  }
  RecordCodes({}, nullptr);
  VetoCode(0);
  DeviceTest::TearDown();
}

inline void UiThreadTest::RecordCodes(std::vector<UINT> codes, UiNotifyValue pfnValue) {
  std::lock_guard<std::mutex> lock(ui_fixture::g_lock);
  ui_fixture::g_codes = std::move(codes);
  ui_fixture::g_pfnValue = pfnValue;
}

inline void UiThreadTest::VetoCode(UINT code) {
  std::lock_guard<std::mutex> lock(ui_fixture::g_lock);
  ui_fixture::g_uVeto = code;
}

#endif
