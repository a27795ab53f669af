// MessageBoxW: a modal dialog ("#32770") made from a template built for the text, the caption,
// the icon and the buttons, owned by the given window, which is disabled while the box shows. Its
// loop runs on the calling thread and dispatches the thread's other messages, as a device's does.
// The simulated user answers through the box's window: a tap on a button, Return or Escape, or the
// answer queued beforehand, which the user presses on the box as soon as it shows. Every box is
// recorded with its owner, text, caption, flags and answer.
#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "internal_core.h"
#include "internal_ui_dlg.h"

namespace {

const size_t kMaxRecords = 1000;   // oldest records are dropped beyond this
const WORD kTextId = 0xFFFF;       // identifier of the Static that holds the text
const WORD kIconId = 20;           // identifier of the Static that shows the icon
const size_t kWrapChars = 64;      // a text line longer than this wraps
// Layout in dialog units (the box's font: 8 points).
const short kMargin = 7, kButtonCx = 50, kButtonCy = 14, kButtonGap = 4, kIconCx = 20, kIconCy = 20;
const short kLineCy = 8, kCharCx = 4, kMaxClientCy = 110;

struct ButtonInfo {
  int id;                 // IDOK, IDCANCEL, ...
  const char16_t* text;   // its text
};

const ButtonInfo kButtonTexts[] = {
    {IDOK, u"OK"},          {IDCANCEL, u"Cancel"}, {IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"},
    {IDIGNORE, u"&Ignore"}, {IDYES, u"&Yes"},      {IDNO, u"&No"},
};

// A box on the screen, for the simulated user.
struct OpenBox {
  HWND hwnd;              // its window
  std::u16string text;    // its text
  uint64_t serial;        // its record
};

std::mutex g_boxLock;                               // guards everything below
std::deque<int> g_answers;                          // queued answers, oldest first
std::deque<DeviceMessageBoxRecord> g_boxRecords;    // boxes shown, oldest first
std::deque<uint64_t> g_recordSerials;               // the serial of each record
std::vector<OpenBox> g_openBoxes;                   // boxes open now, oldest first
uint64_t g_nextSerial = 1;                          // serial of the next box

// One MessageBoxW call, on its thread's stack.
struct BoxRun {
  UINT uType;                 // the MB_ flags
  std::vector<int> buttons;   // the buttons, in display order
  int nDefault;               // the default button's identifier
  std::u16string text;        // the text
  std::u16string caption;     // the caption
  HWND hwndOwner;             // the owner
  uint64_t serial;            // its record (0 until the box shows)
};

// The buttons of a box type, in display order; empty for an unknown type.
std::vector<int> Buttons(UINT uType) {
  switch (uType & MB_TYPEMASK) {
    case MB_OK: return {IDOK};
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
  }
  return {};
}

const char16_t* ButtonText(int id) {
  for (const ButtonInfo& b : kButtonTexts)
    if (b.id == id) return b.text;
  return u"";
}

// The predefined icon of the MB_ICON flags (a number of IDI_*), 0 for none.
WORD IconOrdinal(UINT uType) {
  switch (uType & MB_ICONMASK) {
    case MB_ICONHAND: return 32513;         // IDI_HAND
    case MB_ICONQUESTION: return 32514;     // IDI_QUESTION
    case MB_ICONEXCLAMATION: return 32515;  // IDI_EXCLAMATION
    case MB_ICONASTERISK: return 32516;     // IDI_ASTERISK
  }
  return 0;
}

bool Offers(const BoxRun& run, int id) { return std::find(run.buttons.begin(), run.buttons.end(), id) != run.buttons.end(); }

// Lines the text takes in the box: its own lines, each wrapped at kWrapChars; the longest's length.
void MeasureText(const std::u16string& text, size_t* pcLines, size_t* pcchLongest) {
  size_t cLines = 0, cchLongest = 0, cch = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == u'\n') {
      cLines += cch == 0 ? 1 : (cch + kWrapChars - 1) / kWrapChars;
      cchLongest = std::max(cchLongest, std::min(cch, kWrapChars));
      cch = 0;
    } else if (text[i] != u'\r') {
      ++cch;
    }
  }
  *pcLines = cLines;
  *pcchLongest = cchLongest;
}

DlgItem Item(const char16_t* pszClass, DWORD style, WORD id, short x, short y, short cx, short cy,
             const std::u16string& text) {
  DlgItem item{};
  item.className = pszClass;
  item.style = WS_CHILD | WS_VISIBLE | style;
  item.id = id;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  item.text = text;
  return item;
}

// The box's template: the icon and the text side by side, the buttons centred below them.
DlgTemplate BoxTemplate(const BoxRun& run) {
  DlgTemplate t{};
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  if (run.uType & MB_SETFOREGROUND) t.style |= DS_SETFOREGROUND;
  if (run.uType & (MB_TOPMOST | MB_SYSTEMMODAL)) t.exStyle |= WS_EX_TOPMOST;
  t.title = run.caption;
  t.wPointSize = 8;
  t.faceName = u"Tahoma";
  size_t cLines, cchLongest;
  MeasureText(run.text, &cLines, &cchLongest);
  WORD wIcon = IconOrdinal(run.uType);
  short xText = static_cast<short>(kMargin + (wIcon ? kIconCx + kMargin : 0));
  short cxText = static_cast<short>(std::max<size_t>(cchLongest, 1) * kCharCx);
  short cyContent = static_cast<short>(std::max<size_t>(cLines * kLineCy, wIcon ? kIconCy : 0));
  short cButtons = static_cast<short>(run.buttons.size());
  short cxButtons = static_cast<short>(cButtons * kButtonCx + (cButtons - 1) * kButtonGap);
  // A text too long for the screen is cut at the bottom; the Static still holds all of it.
  cyContent = std::min<short>(cyContent, kMaxClientCy - 3 * kMargin - kButtonCy);
  t.cx = static_cast<short>(std::max<short>(xText + cxText, kMargin + cxButtons) + kMargin);
  t.cy = static_cast<short>(kMargin + cyContent + kMargin + kButtonCy + kMargin);
  if (wIcon != 0) {
    DlgItem icon = Item(u"Static", SS_ICON, kIconId, kMargin, kMargin, kIconCx, kIconCy, u"");
    icon.fTextOrdinal = true;   // with no module, the predefined icon of that number
    icon.wTextOrdinal = wIcon;
    t.items.push_back(icon);
  }
  t.items.push_back(Item(u"Static", SS_LEFT | SS_NOPREFIX | WS_GROUP, kTextId, xText, kMargin, cxText,
                         static_cast<short>(cyContent), run.text));
  short x = static_cast<short>((t.cx - cxButtons) / 2), y = static_cast<short>(kMargin + cyContent + kMargin);
  for (size_t i = 0; i < run.buttons.size(); ++i) {
    int id = run.buttons[i];
    DWORD style = WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (id == run.nDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    t.items.push_back(Item(u"Button", style, static_cast<WORD>(id), x, y, kButtonCx, kButtonCy, ButtonText(id)));
    x = static_cast<short>(x + kButtonCx + kButtonGap);
  }
  return t;
}

// The box is on the screen: it is recorded and the user can find it.
void Shown(HWND hBox, BoxRun* run) {
  std::lock_guard<std::mutex> lock(g_boxLock);
  run->serial = g_nextSerial++;
  g_boxRecords.push_back(DeviceMessageBoxRecord{run->hwndOwner, run->text, run->caption, run->uType, 0, hBox});
  g_recordSerials.push_back(run->serial);
  if (g_boxRecords.size() > kMaxRecords) {
    g_boxRecords.pop_front();
    g_recordSerials.pop_front();
  }
  g_openBoxes.push_back(OpenBox{hBox, run->text, run->serial});
}

// The box is gone: its record gets the answer. Only bookkeeping, so that it may run while the
// thread unwinds at its end.
void Gone(uint64_t serial, int nAnswer) {
  if (serial == 0) return;
  std::lock_guard<std::mutex> lock(g_boxLock);
  for (size_t i = 0; i < g_recordSerials.size(); ++i)
    if (g_recordSerials[i] == serial) g_boxRecords[i].nAnswer = nAnswer;
  g_openBoxes.erase(std::remove_if(g_openBoxes.begin(), g_openBoxes.end(),
                                   [&](const OpenBox& b) { return b.serial == serial; }),
                    g_openBoxes.end());
}

struct GoneGuard {
  const BoxRun* run;
  int nAnswer = 0;
  ~GoneGuard() { Gone(run->serial, nAnswer); }
};

// The answer queued for this box, 0 when none.
int TakeQueuedAnswer() {
  std::lock_guard<std::mutex> lock(g_boxLock);
  if (g_answers.empty()) return 0;
  int n = g_answers.front();
  g_answers.pop_front();
  return n;
}

// The user gives the queued answer through the box: a tap on that button, or Return (the
// default button) when the box does not offer it. The messages wait in the thread's queue until
// the box's loop takes them.
void PressQueued(HWND hBox, const BoxRun& run, int nQueued) {
  if (Offers(run, nQueued)) {
    HWND hwndButton = GetDlgItem(hBox, nQueued);
    PostMessageW(hwndButton, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageW(hwndButton, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    return;
  }
  HWND hwndDefault = GetDlgItem(hBox, run.nDefault);
  PostMessageW(hwndDefault, WM_KEYDOWN, VK_RETURN, 1);
  PostMessageW(hwndDefault, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC0000001u));
}

LRESULT OnInitDialog(HWND hBox, BoxRun* run) {
  SetWindowLongPtrW(hBox, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
  SendMessageW(hBox, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hBox, run->nDefault)), TRUE);
  Shown(hBox, run);
  int nQueued = TakeQueuedAnswer();
  if (nQueued != 0) PressQueued(hBox, *run, nQueued);
  return FALSE;  // the focus is set
}

// A button ends the box with its identifier. IDCANCEL also comes from Escape and WM_CLOSE: a box
// without a Cancel button ignores it, unless OK is its only button.
INT_PTR OnCommand(HWND hBox, const BoxRun* run, int id) {
  if (run == nullptr) return FALSE;
  if (Offers(*run, id)) {
    EndDialog(hBox, id);
  } else if (id == IDCANCEL && run->buttons.size() == 1 && run->buttons[0] == IDOK) {
    EndDialog(hBox, IDOK);
  }
  return TRUE;
}

INT_PTR CALLBACK BoxProc(HWND hBox, UINT msg, WPARAM wParam, LPARAM lParam) {
  BoxRun* run = reinterpret_cast<BoxRun*>(GetWindowLongPtrW(hBox, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: return OnInitDialog(hBox, reinterpret_cast<BoxRun*>(lParam));
    case WM_COMMAND: return OnCommand(hBox, run, LOWORD(wParam));
  }
  return FALSE;
}

// The open box whose text contains pszText (NULL or empty: any), the newest first.
HWND FindOpenBox(LPCWSTR pszText) {
  std::u16string wanted = UiStr(pszText);
  std::lock_guard<std::mutex> lock(g_boxLock);
  for (auto it = g_openBoxes.rbegin(); it != g_openBoxes.rend(); ++it)
    if (it->text.find(wanted) != std::u16string::npos) return it->hwnd;
  return nullptr;
}

bool IsOpenBox(HWND hBox) {
  std::lock_guard<std::mutex> lock(g_boxLock);
  for (const OpenBox& b : g_openBoxes)
    if (b.hwnd == hBox) return true;
  return false;
}

}  // namespace

int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  BoxRun run{uType, Buttons(uType), 0, UiStr(lpText), lpCaption ? UiStr(lpCaption) : u"Error", hWnd, 0};
  if (run.buttons.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t nDefault = (uType & MB_DEFMASK) >> 8;
  run.nDefault = run.buttons[nDefault < run.buttons.size() ? nDefault : 0];
  // FIXME: MB_TASKMODAL does not disable the thread's other top-level windows.
  GoneGuard guard{&run};
  bool fEnded = false;
  INT_PTR r = DlgRunModal(nullptr, BoxTemplate(run), hWnd, BoxProc, reinterpret_cast<LPARAM>(&run), &fEnded);
  // A box destroyed, or left by WM_QUIT, without an answer gives 0.
  guard.nAnswer = fEnded ? static_cast<int>(r) : 0;
  return guard.nAnswer;
}

void DeviceQueueMessageBoxAnswer(int nAnswer) {
  std::lock_guard<std::mutex> lock(g_boxLock);
  g_answers.push_back(nAnswer);
}

std::vector<DeviceMessageBoxRecord> DeviceMessageBoxes() {
  std::lock_guard<std::mutex> lock(g_boxLock);
  return std::vector<DeviceMessageBoxRecord>(g_boxRecords.begin(), g_boxRecords.end());
}

HWND DeviceFindMessageBox(LPCWSTR pszText) { return FindOpenBox(pszText); }

HWND DeviceWaitMessageBox(LPCWSTR pszText, DWORD dwMaxRealMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMaxRealMs);
  for (;;) {
    HWND hBox = FindOpenBox(pszText);
    if (hBox != nullptr && IsWindowVisible(hBox)) {
      DeviceSettle(1000);  // the box's loop is waiting for the user
      return hBox;
    }
    if (std::chrono::steady_clock::now() >= deadline) return nullptr;
    DeviceSettle(50);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool DeviceAnswerMessageBox(HWND hBox, LPCWSTR pszButton) {
  if (!IsOpenBox(hBox) || pszButton == nullptr) return false;
  std::u16string wanted = UiWithoutMarks(UiStr(pszButton));
  for (HWND h = GetWindow(hBox, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
    WCHAR szClass[16];
    if (GetClassNameW(h, szClass, 16) == 0 || !UiIEqual(szClass, u"Button")) continue;
    if (UiIEqual(UiWithoutMarks(CoreGetWindowText(h)), wanted)) return DeviceTapButton(h);
  }
  return false;
}

void DeviceClearUiRecords() {
  {
    std::lock_guard<std::mutex> lock(g_boxLock);
    g_answers.clear();
    g_boxRecords.clear();
    g_recordSerials.clear();
  }
  UiClearMenuRecords();
}

namespace {
// Each boot of the device starts with no records, nothing queued and no box open.
void ResetBoxes() {
  DeviceClearUiRecords();
  std::lock_guard<std::mutex> lock(g_boxLock);
  g_openBoxes.clear();
}
const bool g_fBootHook = CoreAddBootHook(ResetBoxes);
}  // namespace
