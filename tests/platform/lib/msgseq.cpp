// Message-sequence recording and comparison for the emulator's tests.
#include "msgseq.h"

#include <cstdio>
#include <mutex>
#include <sstream>

namespace {

std::mutex s_lock;                  // guards everything below
std::vector<SeqEntry> s_records;    // what was received, in order
HWND s_windows[64];                 // handle of each index
SeqHandler s_handlers[64];          // behaviour of each index
std::vector<UINT> s_ignored;        // messages not recorded

struct Name {
  UINT uMsg;
  const char* psz;
};
const Name kNames[] = {
    {WM_NULL, "WM_NULL"}, {WM_CREATE, "WM_CREATE"}, {WM_DESTROY, "WM_DESTROY"},
    {WM_MOVE, "WM_MOVE"}, {WM_SIZE, "WM_SIZE"}, {WM_ACTIVATE, "WM_ACTIVATE"},
    {WM_SETFOCUS, "WM_SETFOCUS"}, {WM_KILLFOCUS, "WM_KILLFOCUS"}, {WM_ENABLE, "WM_ENABLE"},
    {WM_SETTEXT, "WM_SETTEXT"}, {WM_GETTEXT, "WM_GETTEXT"},
    {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"}, {WM_CLOSE, "WM_CLOSE"}, {WM_QUIT, "WM_QUIT"},
    {WM_SHOWWINDOW, "WM_SHOWWINDOW"}, {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
    {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"}, {WM_NOTIFY, "WM_NOTIFY"},
    {WM_NCCREATE, "WM_NCCREATE"}, {WM_NCDESTROY, "WM_NCDESTROY"}, {WM_KEYDOWN, "WM_KEYDOWN"},
    {WM_KEYUP, "WM_KEYUP"}, {WM_CHAR, "WM_CHAR"}, {WM_COMMAND, "WM_COMMAND"},
    {WM_TIMER, "WM_TIMER"}, {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP, "WM_LBUTTONUP"},
    {WM_USER, "WM_USER"}, {WM_APP, "WM_APP"},
};

std::string Value(const SeqEntry& e, bool fW) {
  int flagAny = fW ? SEQ_WP_ANY : SEQ_LP_ANY;
  int flagWnd = fW ? SEQ_WP_WND : SEQ_LP_WND;
  long long v = fW ? (long long)e.wParam : (long long)e.lParam;
  char buf[40];
  if (e.nFlags & flagAny) return "*";
  if (e.nFlags & flagWnd) {
    snprintf(buf, sizeof buf, "w%lld", v);
    return buf;
  }
  snprintf(buf, sizeof buf, "0x%llx", v);
  return buf;
}

const char* KindName(int k) {
  return k == SEQ_SENT ? "sent" : k == SEQ_POSTED ? "posted" : k == SEQ_NOTIFY ? "notify" : "?";
}

std::string Line(const SeqEntry& e) {
  std::ostringstream s;
  s << "w" << e.nWindow << " " << SeqMsgName(e.uMsg) << " wp=" << Value(e, true)
    << " lp=" << Value(e, false) << " " << ((e.nFlags & SEQ_KIND_ANY) ? "*" : KindName(e.nKind));
  return s.str();
}

// The recorded value of a parameter turned into a window index when the table asks for one.
bool ParamMatches(LONG_PTR got, LONG_PTR want, int nFlags, int flagAny, int flagWnd) {
  if (nFlags & flagAny) return true;
  if (nFlags & flagWnd) return SeqIndexOf((HWND)got) == (int)want && (want != 0 || got == 0);
  return got == want;
}

}  // namespace

std::string SeqMsgName(UINT uMsg) {
  for (const Name& n : kNames)
    if (n.uMsg == uMsg) return n.psz;
  char buf[16];
  snprintf(buf, sizeof buf, "0x%04x", uMsg);
  return buf;
}

void SeqReset() {
  std::lock_guard<std::mutex> lk(s_lock);
  s_records.clear();
  for (int i = 0; i < 64; ++i) {
    s_windows[i] = nullptr;
    s_handlers[i] = nullptr;
  }
  s_ignored.clear();
}

void SeqNameWindow(HWND hwnd, int nIndex) {
  if (nIndex <= 0 || nIndex >= 64) return;
  std::lock_guard<std::mutex> lk(s_lock);
  s_windows[nIndex] = hwnd;
}

HWND SeqWindow(int nIndex) {
  std::lock_guard<std::mutex> lk(s_lock);
  return (nIndex > 0 && nIndex < 64) ? s_windows[nIndex] : nullptr;
}

int SeqIndexOf(HWND hwnd) {
  if (!hwnd) return 0;
  std::lock_guard<std::mutex> lk(s_lock);
  for (int i = 1; i < 64; ++i)
    if (s_windows[i] == hwnd) return i;
  return -1;
}

void SeqIgnore(UINT uMsg) {
  std::lock_guard<std::mutex> lk(s_lock);
  s_ignored.push_back(uMsg);
}

void SeqSetHandler(int nIndex, SeqHandler pfn) {
  if (nIndex <= 0 || nIndex >= 64) return;
  std::lock_guard<std::mutex> lk(s_lock);
  s_handlers[nIndex] = pfn;
}

void SeqRecord(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  int nIndex = SeqIndexOf(hwnd);
  std::lock_guard<std::mutex> lk(s_lock);
  for (UINT m : s_ignored)
    if (m == uMsg) return;
  s_records.push_back(SeqEntry{nIndex, uMsg, wParam, lParam, DeviceCurrentMessageKind(), 0});
}

void SeqRecordRaw(const SeqEntry& e) {
  std::lock_guard<std::mutex> lk(s_lock);
  s_records.push_back(e);
}

static thread_local int t_nPendingIndex = 0;  // index for the window being created

LRESULT CALLBACK SeqWndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_NCCREATE && t_nPendingIndex) {
    SeqNameWindow(hwnd, t_nPendingIndex);
    t_nPendingIndex = 0;
  }
  SeqRecord(hwnd, uMsg, wParam, lParam);
  int nIndex = SeqIndexOf(hwnd);
  SeqHandler pfn = nullptr;
  {
    std::lock_guard<std::mutex> lk(s_lock);
    if (nIndex > 0) pfn = s_handlers[nIndex];
  }
  LRESULT r = 0;
  if (pfn && pfn(nIndex, hwnd, uMsg, wParam, lParam, &r)) return r;
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

bool SeqRegisterClass() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = SeqWndProc;
  wc.cbWndExtra = 16;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"SeqWnd";
  return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND SeqCreateWindow(int nIndex, DWORD dwStyle, HWND hwndParent, int nId, LPCWSTR pszText,
                     DWORD dwExStyle) {
  t_nPendingIndex = nIndex;
  HWND h = CreateWindowExW(dwExStyle, u"SeqWnd", pszText, dwStyle, 0, 0, 100, 50, hwndParent,
                           (HMENU)(intptr_t)nId, GetModuleHandleW(nullptr), nullptr);
  t_nPendingIndex = 0;
  return h;
}

std::vector<SeqEntry> SeqTake() {
  std::lock_guard<std::mutex> lk(s_lock);
  std::vector<SeqEntry> v;
  v.swap(s_records);
  return v;
}

::testing::AssertionResult SeqCompare(const SeqEntry* pExpected, size_t n, const char* pszName) {
  std::vector<SeqEntry> got = SeqTake();
  bool fOk = got.size() == n;
  for (size_t i = 0; fOk && i < n; ++i) {
    const SeqEntry& e = pExpected[i];
    const SeqEntry& g = got[i];
    fOk = g.nWindow == e.nWindow && g.uMsg == e.uMsg &&
          ParamMatches((LONG_PTR)g.wParam, (LONG_PTR)e.wParam, e.nFlags, SEQ_WP_ANY, SEQ_WP_WND) &&
          ParamMatches(g.lParam, e.lParam, e.nFlags, SEQ_LP_ANY, SEQ_LP_WND) &&
          ((e.nFlags & SEQ_KIND_ANY) || g.nKind == e.nKind);
  }
  if (fOk) return ::testing::AssertionSuccess();
  std::ostringstream s;
  s << "message sequence " << pszName << " differs\n  expected:\n";
  for (size_t i = 0; i < n; ++i) s << "    " << Line(pExpected[i]) << "\n";
  s << "  recorded:\n";
  for (const SeqEntry& g : got) {
    SeqEntry shown = g;
    int wi = SeqIndexOf((HWND)g.wParam), li = SeqIndexOf((HWND)g.lParam);
    std::string line = Line(shown);
    if (wi > 0) line += "  (wp=w" + std::to_string(wi) + ")";
    if (li > 0) line += "  (lp=w" + std::to_string(li) + ")";
    s << "    " << line << "\n";
  }
  return ::testing::AssertionFailure() << s.str();
}
