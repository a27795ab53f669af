// Tests of the simulated user's stylus strokes and double taps: what the touched windows receive,
// in order, for windows of another program's thread and of the calling thread; the stylus capture
// keeps a stroke on its window, and without it a stroke moves on to the window under the stylus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.h"

namespace {

// Two recording windows side by side in the parent (300 x 200 at the top left of the screen):
// index 2 at (10, 10) and index 3 at (150, 10), each 100 x 50.
const int kLeft = 2, kRight = 3;

// Window kLeft takes the stylus capture while the stylus is down on it.
bool CapturingHandler(int, HWND hwnd, UINT uMsg, WPARAM, LPARAM, LRESULT* plResult) {
  if (uMsg == WM_LBUTTONDOWN) SetCapture(hwnd);
  else if (uMsg == WM_LBUTTONUP) ReleaseCapture();
  else return false;
  *plResult = 0;
  return true;
}

// The left window is of class SeqWnd; the right one of class SeqWndDbl, which has CS_DBLCLKS.
void MakeTwoWindows(HWND hwndParent) {
  WNDCLASSW wc = {};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = SeqWndProc;
  wc.lpszClassName = u"SeqWndDbl";
  RegisterClassW(&wc);
  HWND hwndLeft = SeqCreateWindow(kLeft, WS_CHILD | WS_VISIBLE, hwndParent, 12);
  HWND hwndRight = CreateWindowExW(0, u"SeqWndDbl", u"", WS_CHILD | WS_VISIBLE, 150, 10, 100, 50, hwndParent,
                                   reinterpret_cast<HMENU>(13), nullptr, nullptr);
  SeqNameWindow(hwndRight, kRight);
  SetWindowPos(hwndLeft, nullptr, 10, 10, 100, 50, SWP_NOZORDER);
}

// Only the stylus messages of the record.
std::vector<SeqEntry> StylusRecords() {
  std::vector<SeqEntry> kept;
  for (const SeqEntry& e : SeqTake())
    if (e.uMsg >= WM_MOUSEMOVE && e.uMsg <= WM_LBUTTONDBLCLK) kept.push_back(e);
  return kept;
}

std::string Describe(const std::vector<SeqEntry>& entries) {
  std::string s;
  for (const SeqEntry& e : entries)
    s += "{" + std::to_string(e.nWindow) + ", " + SeqMsgName(e.uMsg) + ", " + std::to_string(e.wParam) + ", (" +
         std::to_string(static_cast<short>(LOWORD(e.lParam))) + "," + std::to_string(static_cast<short>(HIWORD(e.lParam))) +
         "), kind " + std::to_string(e.nKind) + "}\n";
  return s;
}

void ExpectRecords(const std::vector<SeqEntry>& got, const std::vector<SeqEntry>& want) {
  bool fSame = got.size() == want.size();
  for (size_t i = 0; fSame && i < got.size(); ++i)
    fSame = got[i].nWindow == want[i].nWindow && got[i].uMsg == want[i].uMsg && got[i].wParam == want[i].wParam &&
            got[i].lParam == want[i].lParam && got[i].nKind == want[i].nKind;
  EXPECT_TRUE(fSame) << "expected:\n" << Describe(want) << "got:\n" << Describe(got);
}

SeqEntry Posted(int nWindow, UINT uMsg, WPARAM wParam, int x, int y) {
  return SeqEntry{nWindow, uMsg, wParam, MAKELPARAM(x, y), SEQ_POSTED, 0};
}

class DragTest : public UiThreadTest {
 protected:
  void SetUp() override {
    UiThreadTest::SetUp();
    StartProgram([](HWND hwndParent) { MakeTwoWindows(hwndParent); });
    m_hwndLeft = SeqWindow(kLeft);
    ASSERT_NE(m_hwndLeft, nullptr);
    SeqTake();
  }
  void TearDown() override {
    SeqSetHandler(kLeft, nullptr);
    DeviceSetShift(false);
    UiThreadTest::TearDown();
  }
  HWND m_hwndLeft = nullptr;
};

// A stroke is the press at the first point, a move to every later point and the lift at the last,
// each settled before the next; moves carry MK_LBUTTON (and MK_SHIFT while Shift is held).
TEST_F(DragTest, StrokesReachTheWindowsUnderTheStylusOrTheCapture) {
  const WPARAM L = MK_LBUTTON, S = MK_SHIFT;
  struct Case {
    const char* pszWhat;
    bool fCapture;                 // the left window captures the stylus
    bool fShift;                   // Shift is held
    std::vector<POINT> path;       // client points of the left window
    std::vector<SeqEntry> want;    // the stylus messages the windows got
  };
  const Case kCases[] = {
      {"within one window", false, false, {{5, 5}, {20, 6}, {40, 8}},
       {Posted(kLeft, WM_LBUTTONDOWN, L, 5, 5), Posted(kLeft, WM_MOUSEMOVE, L, 20, 6),
        Posted(kLeft, WM_MOUSEMOVE, L, 40, 8), Posted(kLeft, WM_LBUTTONUP, 0, 40, 8)}},
      {"onto the next window", false, false, {{5, 5}, {90, 5}, {150, 7}},
       {Posted(kLeft, WM_LBUTTONDOWN, L, 5, 5), Posted(kLeft, WM_MOUSEMOVE, L, 90, 5),
        Posted(kRight, WM_MOUSEMOVE, L, 10, 7), Posted(kRight, WM_LBUTTONUP, 0, 10, 7)}},
      {"held by the capture", true, false, {{5, 5}, {90, 5}, {150, 7}},
       {Posted(kLeft, WM_LBUTTONDOWN, L, 5, 5), Posted(kLeft, WM_MOUSEMOVE, L, 90, 5),
        Posted(kLeft, WM_MOUSEMOVE, L, 150, 7), Posted(kLeft, WM_LBUTTONUP, 0, 150, 7)}},
      {"with Shift", false, true, {{5, 5}, {6, 9}},
       {Posted(kLeft, WM_LBUTTONDOWN, L | S, 5, 5), Posted(kLeft, WM_MOUSEMOVE, L | S, 6, 9),
        Posted(kLeft, WM_LBUTTONUP, S, 6, 9)}},
      {"one point: a tap", false, false, {{7, 7}},
       {Posted(kLeft, WM_LBUTTONDOWN, L, 7, 7), Posted(kLeft, WM_LBUTTONUP, 0, 7, 7)}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    SeqSetHandler(kLeft, c.fCapture ? CapturingHandler : nullptr);
    DeviceSetShift(c.fShift);
    ASSERT_TRUE(DeviceDrag(m_hwndLeft, c.path.data(), static_cast<int>(c.path.size())));
    DeviceSetShift(false);
    ExpectRecords(StylusRecords(), c.want);
  }
  EXPECT_EQ(GetForegroundWindow(), m_hwndParent);  // the stroke brought the program to the front
}

TEST_F(DragTest, NoStrokeWithoutAPathOrAWindow) {
  const POINT path[] = {{5, 5}, {6, 6}};
  EXPECT_FALSE(DeviceDrag(m_hwndLeft, path, 0));
  EXPECT_FALSE(DeviceDrag(m_hwndLeft, nullptr, 2));
  EXPECT_FALSE(DeviceDrag(reinterpret_cast<HWND>(0x4444), path, 2));
  EXPECT_TRUE(StylusRecords().empty());
}

// For windows of the calling thread the stroke's messages are handled as they come, so the capture
// taken on the press holds the rest of the stroke.
TEST(DragOwnThreadTest, CaptureHoldsTheStrokeOnTheCallingThread) {
  std::string folder = MakeTempFolder();
  ASSERT_TRUE(DeviceBoot(folder.c_str(), nullptr, 0, 0.01)) << DeviceLastError();
  SeqReset();
  ASSERT_TRUE(SeqRegisterClass());
  HWND hwndParent = SeqCreateWindow(1, WS_POPUP | WS_VISIBLE, nullptr);
  SetWindowPos(hwndParent, nullptr, 0, 0, 300, 200, SWP_NOZORDER);
  MakeTwoWindows(hwndParent);
  SeqSetHandler(kLeft, CapturingHandler);
  SeqTake();
  const POINT path[] = {{5, 5}, {150, 7}};
  EXPECT_TRUE(DeviceDrag(SeqWindow(kLeft), path, 2));
  ExpectRecords(StylusRecords(), {Posted(kLeft, WM_LBUTTONDOWN, MK_LBUTTON, 5, 5),
                                  Posted(kLeft, WM_MOUSEMOVE, MK_LBUTTON, 150, 7),
                                  Posted(kLeft, WM_LBUTTONUP, 0, 150, 7)});
  EXPECT_EQ(GetCapture(), nullptr);
  SeqSetHandler(kLeft, nullptr);
  DeviceShutdown();
  RemoveFolder(folder);
}

// A double tap is two taps at one point; the second press comes as WM_LBUTTONDBLCLK to a window
// whose class has CS_DBLCLKS and as a plain press to any other.
TEST_F(DragTest, DoubleTapPostsADoubleClickToClassesThatAskForIt) {
  const WPARAM L = MK_LBUTTON;
  ASSERT_TRUE(DeviceDoubleTap(m_hwndLeft, 8, 9));
  ExpectRecords(StylusRecords(), {Posted(kLeft, WM_LBUTTONDOWN, L, 8, 9), Posted(kLeft, WM_LBUTTONUP, 0, 8, 9),
                                  Posted(kLeft, WM_LBUTTONDOWN, L, 8, 9), Posted(kLeft, WM_LBUTTONUP, 0, 8, 9)});
  ASSERT_TRUE(DeviceDoubleTap(SeqWindow(kRight), 3, 4));
  ExpectRecords(StylusRecords(), {Posted(kRight, WM_LBUTTONDOWN, L, 3, 4), Posted(kRight, WM_LBUTTONUP, 0, 3, 4),
                                  Posted(kRight, WM_LBUTTONDBLCLK, L, 3, 4), Posted(kRight, WM_LBUTTONUP, 0, 3, 4)});
  EXPECT_FALSE(DeviceDoubleTap(reinterpret_cast<HWND>(0x4444), 3, 4));
}

}  // namespace
