// Tests of message boxes answered by the simulated user (and recorded), and of the cursor.
#include <gtest/gtest.h>

#include "device_fixture.h"

namespace {

class MsgBoxTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    DeviceClearUiRecords();
  }
};

TEST_F(MsgBoxTest, AnswersQueuedOrDefault) {
  struct Case {
    UINT uType;
    int queued;   // 0: nothing queued
    int want;
  };
  static const Case kCases[] = {
      {MB_OK | MB_ICONERROR | MB_SETFOREGROUND, 0, IDOK},
      {MB_YESNO | MB_ICONWARNING, IDYES, IDYES},
      {MB_YESNO | MB_ICONWARNING, IDNO, IDNO},
      {MB_YESNO, 0, IDYES},                     // the first button is the default
      {MB_YESNO | MB_DEFBUTTON2, 0, IDNO},
      {MB_YESNO | MB_DEFBUTTON2, IDOK, IDNO},    // not offered: the default instead
      {MB_YESNOCANCEL | MB_DEFBUTTON3, 0, IDCANCEL},
      {MB_OKCANCEL | MB_DEFBUTTON4, 0, IDOK},    // no fourth button: the first
      {MB_RETRYCANCEL, IDCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE, IDIGNORE, IDIGNORE},
  };
  for (const auto& c : kCases) {
    if (c.queued != 0) DeviceQueueMessageBoxAnswer(c.queued);
    EXPECT_EQ(MessageBoxW(nullptr, u"text", u"Brenvik Ostrel", c.uType), c.want) << c.uType;
  }
  EXPECT_EQ(DeviceMessageBoxes().size(), std::size(kCases));
  EXPECT_EQ(MessageBoxW(nullptr, u"x", u"y", 0x0F), 0);  // no such set of buttons
}

TEST_F(MsgBoxTest, EveryBoxIsRecordedAsShown) {
  HWND hwnd = SeqCreateWindow(1, WS_POPUP, nullptr);
  DeviceQueueMessageBoxAnswer(IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"Delete '\"A\"' bookmark. Are you sure?", u"Brenvik Ostrel",
                        MB_SETFOREGROUND | MB_ICONWARNING | MB_YESNO),
            IDNO);
  EXPECT_EQ(MessageBoxW(hwnd, u"second", nullptr, MB_OK), IDOK);
  std::vector<DeviceMessageBoxRecord> boxes = DeviceMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].hwndOwner, nullptr);
  EXPECT_EQ(boxes[0].text, u"Delete '\"A\"' bookmark. Are you sure?");
  EXPECT_EQ(boxes[0].caption, u"Brenvik Ostrel");
  EXPECT_EQ(boxes[0].uType, MB_SETFOREGROUND | MB_ICONWARNING | MB_YESNO);
  EXPECT_EQ(boxes[0].nAnswer, IDNO);
  EXPECT_EQ(boxes[1].hwndOwner, hwnd);
  EXPECT_EQ(boxes[1].caption, u"Error");  // the caption of a box given none
  DeviceClearUiRecords();
  EXPECT_TRUE(DeviceMessageBoxes().empty());
}

// A box shown by another thread takes the answer queued here.
TEST_F(MsgBoxTest, BoxOfAnotherThread) {
  static int s_answer = 0;
  DeviceQueueMessageBoxAnswer(IDCANCEL);
  HANDLE h = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
    s_answer = MessageBoxW(nullptr, u"worker", u"Brenvik Ostrel", MB_OKCANCEL);
    return 0;
  }, nullptr, 0, nullptr);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
  CloseHandle(h);
  EXPECT_EQ(s_answer, IDCANCEL);
}

TEST_F(MsgBoxTest, CursorKeepsTheCurrentAndReturnsThePrevious) {
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  EXPECT_EQ(GetCursor(), arrow);
  EXPECT_EQ(SetCursor(wait), arrow);
  EXPECT_EQ(GetCursor(), wait);
  EXPECT_EQ(SetCursor(nullptr), wait);  // hidden
  EXPECT_EQ(GetCursor(), nullptr);
  EXPECT_EQ(SetCursor(arrow), nullptr);
}

}  // namespace
