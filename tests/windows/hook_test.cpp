// Tests of the cross-process window hook against the fixture programs: the hook list, forwarded
// list view and tree view requests with their private copies, the item-data selectors, refused
// oversized requests, focus requests, the notification capture and the shutdown unhook.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "hook_internal.h"
#include "winmodel_fixture.h"

namespace {

// ---- A spy procedure under the hook: what the target's own procedure receives ------------------

std::atomic<WNDPROC> s_pfnSpyPrev{nullptr};
std::atomic<UINT> s_uSpyMsg{0};        // last message of interest
std::atomic<WPARAM> s_wSpyParam{0};    // its wParam
std::atomic<int> s_cchSpyText{0};      // cchTextMax of the LVITEM it carried
std::atomic<LPWSTR> s_pszSpyText{nullptr};  // pszText of the LVITEM it carried
const UINT kSpyProbe = WM_USER + 77;   // a message the list view ignores

LRESULT CALLBACK SpyProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == LVM_GETITEMTEXTW || uMsg == LVM_GETITEMW || uMsg == kSpyProbe) {
    s_uSpyMsg = uMsg;
    s_wSpyParam = wParam;
    if (uMsg != kSpyProbe && lParam) {
      s_cchSpyText = ((const LVITEMW*)lParam)->cchTextMax;
      s_pszSpyText = ((const LVITEMW*)lParam)->pszText;
    }
  }
  return CallWindowProcW(s_pfnSpyPrev, hwnd, uMsg, wParam, lParam);
}

int HookCount() {
  int n = 0;
  for (HookEntry* e = g_pHookList; e; e = e->pNext) ++n;
  return n;
}

class HookTest : public FixtureDeviceTest {
 protected:
  void SetUp() override {
    FixtureDeviceTest::SetUp();
    m_hwndLists = FixtureStart(FX_LIST_PATH, nullptr, FX_LIST_CLASS, nullptr);
    ASSERT_NE(m_hwndLists, nullptr);
    m_hwndList = GetDlgItem(m_hwndLists, FX_LISTVIEW_ID);
    m_hwndTree = GetDlgItem(m_hwndLists, FX_TREEVIEW_ID);
    ASSERT_NE(m_hwndList, nullptr);
    ASSERT_NE(m_hwndTree, nullptr);
  }
  // Puts the spy under the list view's procedure (before any hook).
  void Spy() {
    s_uSpyMsg = 0;
    s_pfnSpyPrev = (WNDPROC)SetWindowLongPtrW(m_hwndList, GWLP_WNDPROC, (LONG_PTR)SpyProc);
    ASSERT_NE(s_pfnSpyPrev.load(), nullptr);
  }
  HWND m_hwndLists = nullptr, m_hwndList = nullptr, m_hwndTree = nullptr;
};

TEST_F(HookTest, OneEntryPerWindowAndTheProcedureIsPutBack) {
  LONG_PTR lBefore = GetWindowLongPtrW(m_hwndList, GWLP_WNDPROC);
  ASSERT_TRUE(HookWindow(m_hwndList));
  ASSERT_TRUE(HookWindow(m_hwndList));
  EXPECT_EQ(HookCount(), 1);
  EXPECT_TRUE(IsWindowHooked(m_hwndList));
  EXPECT_EQ(GetWindowLongPtrW(m_hwndList, GWLP_WNDPROC), (LONG_PTR)HookWndProc);
  EXPECT_EQ(FindHookEntry(m_hwndList)->pfnPrevWndProc, (WNDPROC)lBefore);
  EXPECT_EQ(SendMessageW(m_hwndList, LVM_GETITEMCOUNT, 0, 0), 3);  // passed on while hooked
  EXPECT_TRUE(UnhookWindow(m_hwndList));
  EXPECT_EQ(GetWindowLongPtrW(m_hwndList, GWLP_WNDPROC), lBefore);
  EXPECT_EQ(g_pHookList, nullptr);
  EXPECT_FALSE(UnhookWindow(m_hwndList));
  EXPECT_FALSE(IsWindowHooked(m_hwndList));
}

// A message that reaches the replacement procedure after the window was unhooked (its thread
// took the procedure before UnhookWindow put the previous one back) goes to the window's current
// procedure. A private request without an entry is still refused: nothing is forwarded.
TEST_F(HookTest, WithoutAnEntryMessagesGoToTheCurrentProcedure) {
  Spy();
  EXPECT_EQ(HookWndProc(m_hwndList, kSpyProbe, 5, 0), 0);
  EXPECT_EQ(s_uSpyMsg.load(), kSpyProbe);
  EXPECT_EQ(s_wSpyParam.load(), 5u);
  EXPECT_EQ(HookWndProc(m_hwndList, LVM_GETITEMCOUNT, 0, 0), 3);
  s_uSpyMsg = 0;
  HookRequest request = {kSpyProbe, nullptr, 0, nullptr, 0};
  EXPECT_EQ(HookWndProc(m_hwndList, WM_HOOK_SENDMESSAGE, (WPARAM)&request, 0), 0);
  EXPECT_EQ(s_uSpyMsg.load(), 0u);
  // A window whose current procedure is the replacement itself, without an entry: answered 0
  // rather than calling itself for ever.
  HWND hwnd = SeqCreateWindow(1, WS_POPUP, nullptr);
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)HookWndProc);
  EXPECT_EQ(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0), 0);
  DestroyWindow(hwnd);
  // A procedure left above the replacement after the entry went (nothing put the program's own
  // back): it reaches the replacement again, which answers 0 instead of going round.
  s_pfnSpyPrev = (WNDPROC)HookWndProc;
  HWND hwndAbove = SeqCreateWindow(2, WS_POPUP, nullptr);
  SetWindowLongPtrW(hwndAbove, GWLP_WNDPROC, (LONG_PTR)SpyProc);
  s_uSpyMsg = 0;
  EXPECT_EQ(SendMessageW(hwndAbove, kSpyProbe, 9, 0), 0);
  EXPECT_EQ(s_uSpyMsg.load(), kSpyProbe);
  DestroyWindow(hwndAbove);
}

TEST_F(HookTest, RefusesNullTheAgentWindowAndNonWindows) {
  g_hAgentWnd = SeqCreateWindow(1, WS_POPUP, nullptr);
  EXPECT_FALSE(HookWindow(nullptr));
  EXPECT_FALSE(HookWindow(g_hAgentWnd));
  HWND hwndGone = SeqCreateWindow(2, WS_POPUP, nullptr);
  DestroyWindow(hwndGone);
  EXPECT_FALSE(HookWindow(hwndGone));
  EXPECT_EQ(g_pHookList, nullptr);
}

// LVM_GETITEMTEXTW and LVM_GETITEMW with LVIF_TEXT: the list view writes into the private copy
// (cchTextMax 200, a pointer that is not the caller's); the text arrives in the caller's buffer,
// cut to its size, and the caller's record holds its own pointer and size again.
TEST_F(HookTest, ForwardedItemTextsArriveInTheCallersBuffer) {
  Spy();
  struct Case {
    UINT uMsg;
    DWORD dwWParam;     // item index for LVM_GETITEMTEXTW
    int iItem;          // item index in the record
    int cchTextMax;     // the caller's buffer size
    const char16_t* pszExpected;
  };
  static const Case kCases[] = {
      {LVM_GETITEMTEXTW, 1, 0, 100, u"Beta"},
      {LVM_GETITEMW, 0, 2, 100, u"Gamma"},
      {LVM_GETITEMTEXTW, 2, 0, 4, u"Gam"},  // cut to the caller's buffer
  };
  for (const Case& c : kCases) {
    WCHAR buf[120];
    for (WCHAR& ch : buf) ch = u'x';
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = c.iItem;
    item.pszText = buf;
    item.cchTextMax = c.cchTextMax;
    DWORD dwWParam = c.dwWParam;
    HookRequest request = {c.uMsg, &dwWParam, 0, &item, (UINT)sizeof(item)};
    ForwardHookRequest(m_hwndList, &request);
    EXPECT_EQ(std::u16string(buf), c.pszExpected);
    EXPECT_EQ(buf[c.cchTextMax], u'x');  // nothing written beyond the caller's buffer
    EXPECT_EQ(item.pszText, buf);
    EXPECT_EQ(item.cchTextMax, c.cchTextMax);
    EXPECT_EQ(s_uSpyMsg.load(), c.uMsg);
    EXPECT_EQ(s_wSpyParam.load(), (WPARAM)c.dwWParam);
    EXPECT_EQ(s_cchSpyText.load(), HOOK_TEXT_CCH);
    EXPECT_NE(s_pszSpyText.load(), buf);
  }
  EXPECT_EQ(g_pHookList, nullptr);
}

TEST_F(HookTest, ForwardedColumnAndTreeTexts) {
  WCHAR buf[100] = {};
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT;
  column.pszText = buf;
  column.cchTextMax = 100;
  HookRequest request = {LVM_GETCOLUMNW, nullptr, 0, &column, (UINT)sizeof(column)};
  EXPECT_TRUE(ForwardHookRequest(m_hwndList, &request));
  EXPECT_EQ(std::u16string(buf), u"Name");
  EXPECT_EQ(column.pszText, buf);

  HTREEITEM hRoot = (HTREEITEM)SendMessageW(m_hwndTree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
  ASSERT_NE(hRoot, nullptr);
  struct Case {
    UINT mask;
    const char16_t* pszExpected;
  };
  static const Case kCases[] = {{TVIF_TEXT, u"Root"}, {TVIF_PARAM, u"root-data"}};
  for (const Case& c : kCases) {
    WCHAR text[100] = {};
    TVITEMW item{};
    item.mask = c.mask;
    item.hItem = hRoot;
    item.pszText = text;
    item.cchTextMax = 100;
    HookRequest treeRequest = {TVM_GETITEMW, nullptr, 0, &item, (UINT)sizeof(item)};
    EXPECT_TRUE(ForwardHookRequest(m_hwndTree, &treeRequest));
    EXPECT_EQ(std::u16string(text), c.pszExpected);
    EXPECT_EQ(item.pszText, text);
  }
}

// LVM_GETITEMW with LVIF_PARAM: a caller's buffer receives the item data as a text; without a
// buffer, cchTextMax selects a word of the item data (depth 1) or of the record it points to
// (depth 2).
TEST_F(HookTest, ItemDataSelectors) {
  struct Case {
    int iItem;
    bool fBuffer;
    int nSelector;
    LPARAM lExpected;              // returned lParam (without a buffer)
    const char16_t* pszExpected;   // text (with a buffer)
  };
  const Case kCases[] = {
      {1, false, 0x201, 30, nullptr},
      {1, false, (3 << 16) + (1 << 8) + 2, 400, nullptr},
      {1, false, ITEMDATA_SELECTOR(1, 0, 0), 10, nullptr},
      {1, false, 0, (LPARAM)g_aFxBetaRecord, nullptr},  // depth 0: the data itself
      {0, true, 100, (LPARAM)g_szFxAlphaData, u"alpha-data"},
  };
  for (const Case& c : kCases) {
    WCHAR buf[100] = {};
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = c.iItem;
    item.pszText = c.fBuffer ? buf : nullptr;
    item.cchTextMax = c.nSelector;
    HookRequest request = {LVM_GETITEMW, nullptr, 0, &item, (UINT)sizeof(item)};
    EXPECT_TRUE(ForwardHookRequest(m_hwndList, &request));
    EXPECT_EQ(item.lParam, c.lExpected) << c.nSelector;
    if (c.pszExpected) {
      EXPECT_EQ(std::u16string(buf), c.pszExpected);
    }
  }
}

// Item data that is a number, not an address (a list whose texts are not behind its item data),
// is never read through: with a text buffer it counts as no text, a selector gives 0. The same
// for a record whose word is a number where the selector expects an address, and for a tree
// item's data.
TEST_F(HookTest, ItemDataThatIsNotAnAddressIsNotRead) {
  const LPARAM kNumber = 0x1234;
  LVITEMW add{};
  add.mask = LVIF_TEXT | LVIF_PARAM;
  add.iItem = 3;
  add.pszText = (LPWSTR)u"";
  add.lParam = kNumber;
  ASSERT_EQ(SendMessageW(m_hwndList, LVM_INSERTITEMW, 0, (LPARAM)&add), 3);
  struct Case {
    int iItem;
    bool fBuffer;
    int nSelector;
    LPARAM lExpected;  // lParam afterwards (without a buffer)
  };
  const Case kCases[] = {
      {3, true, 100, kNumber},
      {3, false, ITEMDATA_SELECTOR(1, 0, 0), 0},
      {3, false, ITEMDATA_SELECTOR(2, 1, 0), 0},
      {1, false, ITEMDATA_SELECTOR(2, 0, 1), 0},  // Beta's word 0 is the number 10
      {1, false, ITEMDATA_SELECTOR(2, 1, 3), 400},  // its word 1 is an address: read
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.iItem << " " << c.nSelector);
    WCHAR buf[100];
    buf[0] = 0;
    buf[1] = u'x';
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = c.iItem;
    item.pszText = c.fBuffer ? buf : nullptr;
    item.cchTextMax = c.nSelector;
    HookRequest request = {LVM_GETITEMW, nullptr, 0, &item, (UINT)sizeof(item)};
    EXPECT_TRUE(ForwardHookRequest(m_hwndList, &request));
    EXPECT_EQ(item.lParam, c.lExpected);
    if (c.fBuffer) {
      EXPECT_EQ(buf[0], 0);  // no text
      EXPECT_EQ(buf[1], u'x');
    }
  }
  HTREEITEM hRoot = (HTREEITEM)SendMessageW(m_hwndTree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
  TVITEMW set{};
  set.mask = TVIF_PARAM;
  set.hItem = hRoot;
  set.lParam = kNumber;
  ASSERT_TRUE(SendMessageW(m_hwndTree, TVM_SETITEMW, 0, (LPARAM)&set));
  WCHAR text[100] = {u'x', 0};
  TVITEMW get{};
  get.mask = TVIF_PARAM;
  get.hItem = hRoot;
  get.pszText = text;
  get.cchTextMax = 100;
  HookRequest treeRequest = {TVM_GETITEMW, nullptr, 0, &get, (UINT)sizeof(get)};
  EXPECT_TRUE(ForwardHookRequest(m_hwndTree, &treeRequest));
  EXPECT_EQ(text[0], 0);
}

// Set-type requests and LVM_FINDITEMW: the text goes through the private copy (cut to 199
// characters) and the caller's record holds its own pointer again afterwards.
TEST_F(HookTest, SetAndFindRequestsUseThePrivateCopy) {
  std::u16string longText(250, u'L');
  LVITEMW item{};
  item.iSubItem = 0;
  item.pszText = &longText[0];
  HookRequest request = {LVM_SETITEMTEXTW, nullptr, 0, &item, (UINT)sizeof(item)};
  DWORD dwItem = 2;
  request.pWParam = &dwItem;
  EXPECT_TRUE(ForwardHookRequest(m_hwndList, &request));
  EXPECT_EQ(item.pszText, &longText[0]);
  WCHAR back[300] = {};
  LVITEMW get{};
  get.pszText = back;
  get.cchTextMax = 300;
  SendMessageW(m_hwndList, LVM_GETITEMTEXTW, 2, (LPARAM)&get);
  EXPECT_EQ(std::u16string(back), longText.substr(0, HOOK_TEXT_CCH - 1));

  LVFINDINFOW find{};
  find.flags = LVFI_STRING;
  find.psz = u"Beta";
  DWORD dwStart = (DWORD)-1;
  HookRequest findRequest = {LVM_FINDITEMW, &dwStart, 0, &find, (UINT)sizeof(find)};
  EXPECT_EQ(ForwardHookRequest(m_hwndList, &findRequest), 1);
  EXPECT_EQ(std::u16string(find.psz), u"Beta");
}

TEST_F(HookTest, ParametersByValueAndOversizedRequests) {
  Spy();
  DWORD dwSeven = 7;
  struct Case {
    void* pWParam;
    UINT cbWParam;
    UINT cbLParam;      // size of a zeroed lParam buffer (0: none)
    bool fDelivered;    // the target saw the message
    WPARAM wExpected;
  };
  const Case kCases[] = {
      {&dwSeven, 0, 0, true, 7},
      {nullptr, 0, 0, true, 0},
      {nullptr, 0, HOOK_LPARAM_BUFFER, true, 0},
      {nullptr, 0, HOOK_LPARAM_BUFFER + 1, false, 0},   // refused: larger than the private copy
      {&dwSeven, HOOK_WPARAM_BUFFER + 1, 0, false, 0},  // refused
  };
  static BYTE abBig[1024];
  for (const Case& c : kCases) {
    s_uSpyMsg = 0;
    HookRequest request = {kSpyProbe, c.pWParam, c.cbWParam, c.cbLParam ? abBig : nullptr,
                           c.cbLParam};
    EXPECT_EQ(ForwardHookRequest(m_hwndList, &request), 0);
    EXPECT_EQ(s_uSpyMsg.load() == kSpyProbe, c.fDelivered) << c.cbWParam << "/" << c.cbLParam;
    if (c.fDelivered) {
      EXPECT_EQ(s_wSpyParam.load(), c.wExpected);
    }
  }
  EXPECT_EQ(SendMessageW(m_hwndList, WM_HOOK_SENDMESSAGE, 0, 0), 0);  // not hooked: ignored
}

TEST_F(HookTest, FocusAndModuleRequests) {
  SetRemoteFocus(m_hwndTree);
  EXPECT_EQ(GetRemoteFocus(m_hwndLists), m_hwndTree);
  SetRemoteFocus(m_hwndList);
  EXPECT_EQ(GetRemoteFocus(m_hwndLists), m_hwndList);
  WCHAR szPath[260] = {};
  EXPECT_GT(SendHookedMessage(m_hwndLists, WM_HOOK_GETMODULEFILENAME, (WPARAM)szPath, 260), 0);
  EXPECT_EQ(_wcsicmp(szPath, FX_LIST_PATH), 0);
  EXPECT_EQ(g_pHookList, nullptr);

  // An open menu (a window of class "MNU") is the focus, and nothing is hooked for it.
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"MNU";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND hwndMenu = CreateWindowExW(0, u"MNU", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
  LONG_PTR lBefore = GetWindowLongPtrW(m_hwndLists, GWLP_WNDPROC);
  EXPECT_EQ(GetRemoteFocus(m_hwndLists), hwndMenu);
  EXPECT_EQ(GetWindowLongPtrW(m_hwndLists, GWLP_WNDPROC), lBefore);
}

TEST_F(HookTest, UnhookAllWindowsDropsDeadEntriesAndRestoresLiveOnes) {
  EXPECT_TRUE(UnhookAllWindows());  // empty list
  LONG_PTR lBefore = GetWindowLongPtrW(m_hwndList, GWLP_WNDPROC);
  HWND hwndDead = SeqCreateWindow(1, WS_POPUP, nullptr);
  ASSERT_TRUE(HookWindow(hwndDead));
  ASSERT_TRUE(HookWindow(m_hwndList));
  ASSERT_TRUE(DestroyWindow(hwndDead));
  EXPECT_EQ(HookCount(), 2);
  EXPECT_TRUE(UnhookAllWindows());
  EXPECT_EQ(g_pHookList, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(m_hwndList, GWLP_WNDPROC), lBefore);
  EXPECT_EQ(SendMessageW(m_hwndList, LVM_GETITEMCOUNT, 0, 0), 3);
}

// A WM_NOTIFY that passes a hooked window while no capture is armed is passed on without its
// record being read: programs send notifications whose lParam the hook has no business with.
TEST_F(HookTest, NotificationRecordIsReadOnlyWhileACaptureIsArmed) {
  HWND hwnd = SeqCreateWindow(1, WS_POPUP, nullptr);
  ASSERT_TRUE(HookWindow(hwnd));
  SeqTake();
  EXPECT_EQ(SendMessageW(hwnd, WM_NOTIFY, 7, (LPARAM)0x1234), 0);
  static const SeqEntry kPassedOn[] = {{1, WM_NOTIFY, 7, 0x1234, SEQ_SENT, 0}};
  SEQ_CHECK(kPassedOn);
  EXPECT_TRUE(UnhookWindow(hwnd));
  DestroyWindow(hwnd);
}

// The private copies handed to the program are zeroed beyond what the caller's buffers filled,
// so a record shorter than the program reads holds zeros there, never what an earlier request
// left on the target's stack.
std::atomic<bool> s_fSpyCopyZero{false};
LRESULT CALLBACK CopySpyProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == kSpyProbe && lParam) {
    const BYTE* p = (const BYTE*)lParam;
    bool fZero = true;
    for (int i = 4; i < HOOK_LPARAM_BUFFER; i++) fZero = fZero && p[i] == 0;
    s_fSpyCopyZero = fZero;
  }
  return CallWindowProcW(s_pfnSpyPrev, hwnd, uMsg, wParam, lParam);
}

TEST_F(HookTest, ForwardedCopiesAreZeroedBeyondTheCallersBuffer) {
  s_pfnSpyPrev = (WNDPROC)SetWindowLongPtrW(m_hwndList, GWLP_WNDPROC, (LONG_PTR)CopySpyProc);
  ASSERT_NE(s_pfnSpyPrev.load(), nullptr);
  static BYTE abFull[HOOK_LPARAM_BUFFER];
  memset(abFull, 0xAB, sizeof(abFull));
  HookRequest full = {kSpyProbe, nullptr, 0, abFull, (UINT)sizeof(abFull)};
  ForwardHookRequest(m_hwndList, &full);  // leaves 0xAB on the target's stack
  EXPECT_FALSE(s_fSpyCopyZero.load());
  DWORD dwShort = 0x01020304;
  HookRequest shortRequest = {kSpyProbe, nullptr, 0, &dwShort, (UINT)sizeof(dwShort)};
  ForwardHookRequest(m_hwndList, &shortRequest);
  EXPECT_TRUE(s_fSpyCopyZero.load());
}

// ---- Hooking and unhooking while the window's thread dispatches ---------------------------------

const UINT kCountMsg = WM_APP + 40;   // counted by the stress target
std::atomic<long> s_nCounted{0};

LRESULT CALLBACK CountProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == kCountMsg) {
    s_nCounted++;
    return 1;
  }
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

struct StressWindow {
  HANDLE hReady;
  HWND hwnd;
};

DWORD WINAPI StressTargetThread(LPVOID p) {
  StressWindow* s = (StressWindow*)p;
  WNDCLASSW wc{};
  wc.lpfnWndProc = CountProc;
  wc.lpszClassName = u"HookStressTarget";
  RegisterClassW(&wc);
  s->hwnd = CreateWindowExW(0, u"HookStressTarget", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                            nullptr, nullptr);
  SetEvent(s->hReady);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  DestroyWindow(s->hwnd);
  return 0;
}

// A procedure put above the replacement that holds a message on its way into it until the test
// has unhooked the window: the interleaving of the race, made certain.
WNDPROC s_pfnGatePrev = nullptr;
HANDLE s_hGateEntered = nullptr, s_hGateOpen = nullptr;

LRESULT CALLBACK GateProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == kCountMsg) {
    SetEvent(s_hGateEntered);
    WaitForSingleObject(s_hGateOpen, 10000);
  }
  return CallWindowProcW(s_pfnGatePrev, hwnd, uMsg, wParam, lParam);
}

TEST_F(HookTest, MessageOnItsWayIntoTheReplacementWhenUnhookedReachesTheProgram) {
  s_nCounted = 0;
  StressWindow target{CreateEventW(nullptr, TRUE, FALSE, nullptr), nullptr};
  HANDLE hTarget = CreateThread(nullptr, 0, StressTargetThread, &target, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(target.hReady, 5000), WAIT_OBJECT_0);
  ASSERT_TRUE(HookWindow(target.hwnd));
  s_hGateEntered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  s_hGateOpen = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  s_pfnGatePrev = (WNDPROC)SetWindowLongPtrW(target.hwnd, GWLP_WNDPROC, (LONG_PTR)GateProc);
  ASSERT_EQ(s_pfnGatePrev, (WNDPROC)HookWndProc);
  PostMessageW(target.hwnd, kCountMsg, 0, 0);
  ASSERT_EQ(WaitForSingleObject(s_hGateEntered, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(UnhookWindow(target.hwnd));  // the entry goes; the program's procedure is back
  SetEvent(s_hGateOpen);
  PostMessageW(target.hwnd, WM_QUIT, 0, 0);
  EXPECT_EQ(WaitForSingleObject(hTarget, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(s_nCounted.load(), 1);
  CloseHandle(hTarget);
  CloseHandle(target.hReady);
  CloseHandle(s_hGateEntered);
  CloseHandle(s_hGateOpen);
}

std::atomic<long> s_nPosted{0};
std::atomic<bool> s_fPostOn{false};

// Posts while s_fPostOn, keeping at most 256 messages ahead of the target.
DWORD WINAPI StressPosterThread(LPVOID p) {
  HWND hwnd = (HWND)p;
  while (s_fPostOn) {
    if (s_nPosted - s_nCounted >= 256) continue;
    if (PostMessageW(hwnd, kCountMsg, 0, 0)) s_nPosted++;
  }
  return 0;
}

// The window's thread takes posted messages one by one while the worker hooks and unhooks the
// window as fast as it can: every one of them reaches the program's own procedure, none is
// answered 0 by a replacement whose entry has just gone. Bounded in real time: 3 s of posting,
// then at most 20 s for the target to take what is queued.
TEST_F(HookTest, HookingWhileTheThreadDispatchesLosesNoMessage) {
  s_nCounted = 0;
  s_nPosted = 0;
  StressWindow target{CreateEventW(nullptr, TRUE, FALSE, nullptr), nullptr};
  HANDLE hTarget = CreateThread(nullptr, 0, StressTargetThread, &target, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(target.hReady, 5000), WAIT_OBJECT_0);
  s_fPostOn = true;
  HANDLE hPoster = CreateThread(nullptr, 0, StressPosterThread, target.hwnd, 0, nullptr);
  long nCycles = 0;
  auto start = std::chrono::steady_clock::now();
  auto Elapsed = [&] { return std::chrono::steady_clock::now() - start; };
  while (Elapsed() < std::chrono::seconds(3) ||
         (s_nCounted < s_nPosted && Elapsed() < std::chrono::seconds(23))) {
    if (Elapsed() >= std::chrono::seconds(3)) s_fPostOn = false;
    ASSERT_TRUE(HookWindow(target.hwnd));
    ASSERT_TRUE(UnhookWindow(target.hwnd));
    nCycles++;
  }
  s_fPostOn = false;
  EXPECT_EQ(WaitForSingleObject(hPoster, 10000), WAIT_OBJECT_0);
  Sleep(10);  // the target takes anything still queued
  EXPECT_EQ(s_nCounted.load(), s_nPosted.load()) << nCycles << " hook cycles";
  EXPECT_GT(s_nPosted.load(), 1000);
  PostMessageW(target.hwnd, WM_QUIT, 0, 0);
  EXPECT_EQ(WaitForSingleObject(hTarget, 10000), WAIT_OBJECT_0);
  CloseHandle(hTarget);
  CloseHandle(hPoster);
  CloseHandle(target.hReady);
}

// Two programs' threads take their first hooked messages at once, after the device was booted again
// (the event handle of the old device forgotten): the notification event is made by one of them and
// read by the other, and both hand the caller the same event. Fifty rounds, each bounded in real
// time; the ThreadSanitizer build checks that the handle is never read while it is being made.
TEST_F(HookTest, TwoThreadsTakingHookedMessagesAtOnceShareOneNotifyEvent) {
  s_nCounted = 0;
  StressWindow targets[2];
  HANDLE hThreads[2];
  for (int i = 0; i < 2; ++i) {
    targets[i] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), nullptr};
    hThreads[i] = CreateThread(nullptr, 0, StressTargetThread, &targets[i], 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(targets[i].hReady, 5000), WAIT_OBJECT_0);
    ASSERT_TRUE(HookWindow(targets[i].hwnd));
  }
  for (int nRound = 1; nRound <= 50; ++nRound) {
    HANDLE hOld = g_hNotifyEvent;
    g_hNotifyEvent = nullptr;
    if (hOld != nullptr) CloseHandle(hOld);
    for (const StressWindow& t : targets) PostMessageW(t.hwnd, kCountMsg, 0, 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (s_nCounted.load() < 2 * nRound && std::chrono::steady_clock::now() < deadline) Sleep(1);
    ASSERT_EQ(s_nCounted.load(), 2 * nRound);
    HANDLE hA = (HANDLE)SendMessageW(targets[0].hwnd, WM_WAIT_NOTIFY_MESSAGE, 0, 0);
    HANDLE hB = (HANDLE)SendMessageW(targets[1].hwnd, WM_WAIT_NOTIFY_MESSAGE, 0, 0);
    ASSERT_NE(hA, nullptr);
    EXPECT_EQ(hA, hB) << "round " << nRound;
    EXPECT_EQ(hA, g_hNotifyEvent) << "round " << nRound;
  }
  for (int i = 0; i < 2; ++i) {
    PostMessageW(targets[i].hwnd, WM_QUIT, 0, 0);
    EXPECT_EQ(WaitForSingleObject(hThreads[i], 10000), WAIT_OBJECT_0);
    CloseHandle(hThreads[i]);
    CloseHandle(targets[i].hReady);
  }
}

// One program's thread publishes the notification event, then another program's thread takes a
// hooked message, with nothing between the two threads but a flag read without ordering (two
// unrelated programs). The first thread either makes the event on its first hooked message (the
// event of the old device forgotten) or arms the capture, which replaces an event that is gone.
// The second finds the event published and keeps it. The ThreadSanitizer build checks that the
// handle is read under the lock it was published under.
struct PublishRun {
  bool fArm;                      // the first thread arms the capture instead of taking a message
  std::atomic<bool> fPublished{false};
  HANDLE hPublished = nullptr;    // the event the first thread saw (its own answer when arming)
  WCHAR szBuffer[NOTIFY_TEXT_CCH];
};

DWORD WINAPI PublishingThread(LPVOID p) {
  PublishRun* r = (PublishRun*)p;
  if (r->fArm) {
    r->hPublished = (HANDLE)OnWaitNotify(0, (LPARAM)r->szBuffer);
  } else {
    CreateNotifyEvent();
    r->hPublished = g_hNotifyEvent;  // this thread's own write
  }
  r->fPublished.store(true, std::memory_order_relaxed);
  return 0;
}

DWORD WINAPI LaterThread(LPVOID p) {
  PublishRun* r = (PublishRun*)p;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!r->fPublished.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  CreateNotifyEvent();
  return 0;
}

TEST_F(HookTest, NotifyEventPublishedByOneThreadIsSeenWholeByAnother) {
  static const struct {
    bool fArm;
    HANDLE hBefore;  // what the handle names when the first thread starts
  } kCases[] = {
      {false, nullptr},                          // forgotten: made on the first hooked message
      {true, (HANDLE)(LONG_PTR)0x7FFFFF00},      // gone with the old device: replaced by arming
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.fArm ? "arming" : "first message");
    g_hNotifyEvent = c.hBefore;
    PublishRun run;
    run.fArm = c.fArm;
    HANDLE hLater = CreateThread(nullptr, 0, LaterThread, &run, 0, nullptr);
    HANDLE hFirst = CreateThread(nullptr, 0, PublishingThread, &run, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(hFirst, 15000), WAIT_OBJECT_0);
    ASSERT_EQ(WaitForSingleObject(hLater, 15000), WAIT_OBJECT_0);
    CloseHandle(hFirst);
    CloseHandle(hLater);
    ASSERT_TRUE(run.fPublished.load());
    ASSERT_NE(run.hPublished, nullptr);
    EXPECT_NE(run.hPublished, c.hBefore);
    EXPECT_EQ(g_hNotifyEvent, run.hPublished);  // the later thread made no second event
    EXPECT_EQ(WaitForSingleObject(run.hPublished, 0), WAIT_TIMEOUT);  // an event, not signalled
    if (c.fArm) DisarmNotifyCapture();
  }
}

// ---- Notification capture on the HTML fixture ----------------------------------------------------

class CaptureTest : public FixtureDeviceTest {
 protected:
  void SetUp() override {
    FixtureDeviceTest::SetUp();
    m_hwndParent = FixtureStart(FX_HTML_PATH, nullptr, FX_HTMLPARENT_CLASS, nullptr);
    ASSERT_NE(m_hwndParent, nullptr);
    m_hwndView = GetDlgItem(m_hwndParent, FX_HTMLVIEW_ID);
    ASSERT_TRUE(HookWindow(m_hwndView));
    ASSERT_TRUE(HookWindow(m_hwndParent));
  }
  HANDLE Arm(UINT uMode, LPWSTR pszBuffer) {
    return (HANDLE)SendMessageW(m_hwndParent, WM_WAIT_NOTIFY_MESSAGE, uMode, (LPARAM)pszBuffer);
  }
  void Feed(int nKind, const char* psz, WPARAM wParam = 0) {
    FxHtmlStep steps[2] = {{nKind, wParam, psz}, {FXSTEP_END, 0, nullptr}};
    SendMessageW(m_hwndParent, FXM_FEED, 0, (LPARAM)steps);
  }
  HWND m_hwndParent = nullptr, m_hwndView = nullptr;
};

struct CaptureStep {
  int nKind;
  WPARAM wParam;
  const char* psz;
  const char16_t* pszExpected;  // the buffer afterwards
};

TEST_F(CaptureTest, AnchorSequence) {
  static const CaptureStep kSteps[] = {
      {FXSTEP_CHUNK, 0, "<html><body><A NAME=\"X\">x</a>", u"X"},
      {FXSTEP_CHUNK, 0, "<p><a name = \"Y\">y</a>", u"X#Y"},
      {FXSTEP_CHUNK, 0, "<A NAME=\"Z\">", u"X#Z"},
      {FXSTEP_CHUNK, 1, "<A NAME=\"Q\">", u"X#Z"},          // not HTML source
      {FXSTEP_CHUNK, 0, "<p>no anchor</p>", u"X#Z"},
      {FXSTEP_CHUNK, 0, "<a href=\"u\" name=\"N\">", u"X#Z"},  // NAME not right after the tag
      {FXSTEP_NOTIFY, 0, "ignored", u"X#Z"},                 // the string was not asked for
  };
  WCHAR buf[NOTIFY_TEXT_CCH] = u"old";
  HANDLE hEvent = Arm(0, buf);
  ASSERT_NE(hEvent, nullptr);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(WaitForSingleObject(hEvent, 0), WAIT_TIMEOUT);
  for (const CaptureStep& s : kSteps) {
    Feed(s.nKind, s.psz, s.wParam);
    EXPECT_EQ(std::u16string(buf), s.pszExpected) << s.psz;
  }
  Feed(FXSTEP_ENDTEXT, nullptr);
  EXPECT_EQ(WaitForSingleObject(hEvent, 0), WAIT_OBJECT_0);
  EXPECT_FALSE(g_fNotifyWait);
  Feed(FXSTEP_CHUNK, "<A NAME=\"W\">");
  EXPECT_EQ(std::u16string(buf), u"X#Z");  // disarmed by the end of the text
  EventModify(hEvent, EVENT_RESET);
}

TEST_F(CaptureTest, NotificationStringThenAnchor) {
  static const CaptureStep kSteps[] = {
      {FXSTEP_NOTIFY, 0, "note text", u"note text"},
      {FXSTEP_CHUNK, 0, "<meta name=\"M\">", u"note text#M"},  // "A " right before NAME
      {FXSTEP_NOTIFY, 0, "second", u"second"},
  };
  WCHAR buf[NOTIFY_TEXT_CCH];
  HANDLE hEvent = Arm(NM_HTML_TEXT, buf);
  for (const CaptureStep& s : kSteps) {
    Feed(s.nKind, s.psz, s.wParam);
    EXPECT_EQ(std::u16string(buf), s.pszExpected) << s.psz;
  }
  Feed(FXSTEP_ENDTEXT, nullptr);
  EXPECT_EQ(WaitForSingleObject(hEvent, 0), WAIT_OBJECT_0);
}

// Texts longer than the buffers are cut: the caller's buffer of 100 characters is never overrun.
TEST_F(CaptureTest, LongTextsAreCutToTheBuffers) {
  std::string longNote(150, 'n');
  std::string longAnchor = "<A NAME=\"" + std::string(300, 'v') + "\">";
  WCHAR buf[NOTIFY_TEXT_CCH + 20];
  for (WCHAR& ch : buf) ch = u'#';
  Arm(NM_HTML_TEXT, buf);
  Feed(FXSTEP_NOTIFY, longNote.c_str());
  EXPECT_EQ(std::u16string(buf), std::u16string(NOTIFY_TEXT_CCH - 1, u'n'));
  Feed(FXSTEP_CHUNK, longAnchor.c_str());
  EXPECT_EQ(std::u16string(buf), std::u16string(NOTIFY_TEXT_CCH - 1, u'n'));  // no room left
  for (int i = NOTIFY_TEXT_CCH; i < NOTIFY_TEXT_CCH + 20; ++i) EXPECT_EQ(buf[i], u'#');
  DisarmNotifyCapture();

  Arm(0, buf);
  Feed(FXSTEP_CHUNK, longAnchor.c_str());
  EXPECT_EQ(std::u16string(buf), std::u16string(NOTIFY_TEXT_CCH - 1, u'v'));
  Feed(FXSTEP_CHUNK, "<A NAME=\"tail\">");  // a full buffer has no room for "#tail"
  EXPECT_EQ(std::u16string(buf), std::u16string(NOTIFY_TEXT_CCH - 1, u'v'));
  for (int i = NOTIFY_TEXT_CCH; i < NOTIFY_TEXT_CCH + 20; ++i) EXPECT_EQ(buf[i], u'#');
}

// Every test boots a new device: the event of an earlier device is gone, and arming makes a new
// one; so does arming with a handle that never named an event.
TEST_F(CaptureTest, ArmingReplacesAnEventThatIsGone) {
  g_hNotifyEvent = (HANDLE)(LONG_PTR)0x7FFFFF00;
  WCHAR buf[NOTIFY_TEXT_CCH];
  HANDLE hEvent = Arm(0, buf);
  ASSERT_NE(hEvent, nullptr);
  EXPECT_NE(hEvent, (HANDLE)(LONG_PTR)0x7FFFFF00);
  EXPECT_EQ(hEvent, g_hNotifyEvent);
  Feed(FXSTEP_ENDTEXT, nullptr);
  EXPECT_EQ(WaitForSingleObject(hEvent, 0), WAIT_OBJECT_0);
}

// A caller that stops waiting disarms the capture: later chunks never write into its buffer.
TEST_F(CaptureTest, DisarmedCaptureNeverWritesAgain) {
  WCHAR* pBuf = new WCHAR[NOTIFY_TEXT_CCH];
  HANDLE hEvent = Arm(NM_HTML_TEXT, pBuf);
  EXPECT_EQ(WaitForSingleObject(hEvent, 50), WAIT_TIMEOUT);  // the view never ends its text
  DisarmNotifyCapture();
  EXPECT_FALSE(g_fNotifyWait);
  delete[] pBuf;  // the statement's buffer is gone
  Feed(FXSTEP_NOTIFY, "late text");
  Feed(FXSTEP_CHUNK, "<A NAME=\"late\">");
  Feed(FXSTEP_ENDTEXT, nullptr);
  EXPECT_EQ(WaitForSingleObject(hEvent, 0), WAIT_TIMEOUT);  // not armed: not signalled either
}

// ---- Text helpers --------------------------------------------------------------------------------

TEST(HookText, WideningKeepsAsciiAndExtendsTheSign) {
  WCHAR buf[8];
  WidenString(buf, "A\x80z\xff");
  EXPECT_EQ(buf[0], u'A');
  EXPECT_EQ(buf[1], (WCHAR)0xFF80);
  EXPECT_EQ(buf[2], u'z');
  EXPECT_EQ(buf[3], (WCHAR)0xFFFF);
  EXPECT_EQ(buf[4], 0);
  WidenString(nullptr, "x");  // nothing happens
  WidenString(buf, nullptr);
}

TEST(HookText, TokenSequence) {
  static const LPCWSTR kTokens[] = {u"A ", u"NAME", u"=", u"\"", u""};
  struct Case {
    const char16_t* pszText;
    const char16_t* pszRest;  // what follows the sequence; nullptr for no match
  };
  static const Case kCases[] = {
      {u"A NAME=\"v\"", u"v\""},
      {u"A   NAME =  \"v\"", u"v\""},
      {u"META NAME=\"m\"", u"m\""},
      {u"DATA X A NAME=\"v\"", nullptr},  // only the first "A " is tried
      {u"A HREF=\"u\" NAME=\"v\"", nullptr},
  };
  for (const Case& c : kCases) {
    LPCWSTR p = MatchTokenSequence(c.pszText, kTokens);
    if (c.pszRest) {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(std::u16string(p), c.pszRest);
    } else {
      EXPECT_EQ(p, nullptr);
    }
  }
}

}  // namespace
