// Benchmark of the binding refresh without its fixed 10 ms pause (BuildLiveTree plus MatchTree)
// on programs of 10, 100 and 1,000 windows, against a bare walk of the same windows with
// GetWindow alone, measured in the same run; prints the ratio and the share of the 10 ms pause.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "device.h"
#include "winmodel.h"

namespace {

const LPCWSTR kProgram = u"\\Windows\\benchwin.exe";
const LPCWSTR kClass = u"BenchMain";
const int kSizes[] = {10, 100, 1000};

struct Target {
  int nWindows;      // windows of the program
  HWND hwndMain;     // its top-level window
  DWORD dwProcessId; // its process
  Node* pApp;        // an application description that fits it
};
Target s_aTargets[3];

// The program: a main window whose windows form a tree of ten children per window (nine under
// the main window), breadth first, up to the number of windows given as argument.
int BenchProgram(HINSTANCE hInstance, HINSTANCE, LPWSTR pszArgs, int) {
  int nWindows = (int)wcstol(pszArgs, nullptr, 10);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = hInstance;
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);
  HWND* aQueue = new HWND[(size_t)nWindows];
  aQueue[0] = CreateWindowExW(0, kClass, u"bench", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                              nullptr, hInstance, nullptr);
  int nMade = 1, nHead = 0, nChildren = 0;
  while (nMade < nWindows) {
    HWND hwndParent = aQueue[nHead];
    int nMax = nHead == 0 ? 9 : 10;
    aQueue[nMade] = CreateWindowExW(0, nChildren % 2 ? u"Static" : u"Button", u"", WS_CHILD,
                                    0, 0, 10, 10, hwndParent, (HMENU)(INT_PTR)nMade, hInstance,
                                    nullptr);
    ++nMade;
    if (++nChildren == nMax) {
      ++nHead;
      nChildren = 0;
    }
  }
  delete[] aQueue;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

// A description that mirrors a live subtree (names only; every child required).
Node* Describe(const Node* pLive, Node* pParent) {
  Node* pDesc = NodeCreate();
  pDesc->pParent = pParent;
  pDesc->pszName = StringDuplicate(pLive->pszName, -1);
  Node* pLast = nullptr;
  for (const Node* c = pLive->pChild; c; c = c->pNext) {
    Node* pChild = Describe(c, pDesc);
    if (pLast) pLast->pNext = pChild; else pDesc->pChild = pChild;
    pLast = pChild;
  }
  return pDesc;
}

int BareWalk(HWND hwnd) {
  int n = 1;
  for (HWND h = GetWindow(hwnd, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) n += BareWalk(h);
  return n;
}

void BM_BareWalk(benchmark::State& state) {
  const Target& t = s_aTargets[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(BareWalk(t.hwndMain));
  state.SetLabel(std::to_string(t.nWindows) + " windows");
}

void BM_RefreshNoPause(benchmark::State& state) {
  const Target& t = s_aTargets[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(RefreshBindingsNoPause(t.pApp));
  state.SetLabel(std::to_string(t.nWindows) + " windows");
}

// The two halves of the refresh alone: the snapshot, and the match of a snapshot taken once.
void BM_BuildLiveTree(benchmark::State& state) {
  const Target& t = s_aTargets[state.range(0)];
  for (auto _ : state) NodeFree(BuildLiveTree(t.dwProcessId, t.hwndMain));
  state.SetLabel(std::to_string(t.nWindows) + " windows");
}

void BM_MatchTree(benchmark::State& state) {
  const Target& t = s_aTargets[state.range(0)];
  Node* pLive = BuildLiveTree(t.dwProcessId, t.hwndMain);
  for (auto _ : state) {
    ClearMatchMarks(t.pApp);
    benchmark::DoNotOptimize(MatchTree(t.pApp, pLive, nullptr));
  }
  NodeFree(pLive);
  state.SetLabel(std::to_string(t.nWindows) + " windows");
}

BENCHMARK(BM_BareWalk)->DenseRange(0, 2);
BENCHMARK(BM_RefreshNoPause)->DenseRange(0, 2);
BENCHMARK(BM_BuildLiveTree)->DenseRange(0, 2);
BENCHMARK(BM_MatchTree)->DenseRange(0, 2);

// Mean time of one call in microseconds, over at least 300 ms.
template <typename F>
double MeanMicros(F f) {
  using Clock = std::chrono::steady_clock;
  long n = 0;
  Clock::time_point start = Clock::now();
  double dElapsed = 0;
  do {
    f();
    ++n;
    dElapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  } while (dElapsed < 300000.0);
  return dElapsed / (double)n;
}

bool Setup(const std::string& folder) {
  static const DeviceProgram kTable[] = {{kProgram, BenchProgram}};
  if (!DeviceBoot(folder.c_str(), kTable, 1, 1.0)) return false;
  for (int i = 0; i < 3; ++i) {
    Target& t = s_aTargets[i];
    t.nWindows = kSizes[i];
    std::u16string args = u"";
    for (char ch : std::to_string(t.nWindows)) args += (char16_t)ch;
    HANDLE hProcess = DeviceRunProgram(kProgram, args.c_str(), &t.dwProcessId);
    if (!hProcess) return false;
    CloseHandle(hProcess);
    for (int k = 0; k < 200 && !t.hwndMain; ++k) {
      DeviceSettle(100);
      for (HWND h = GetWindow(nullptr, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        if (pid == t.dwProcessId) t.hwndMain = h;
      }
    }
    if (!t.hwndMain || BareWalk(t.hwndMain) != t.nWindows) return false;
    Node* pLive = BuildLiveTree(t.dwProcessId, t.hwndMain);
    t.pApp = Describe(pLive, nullptr);
    LocalFree(t.pApp->pszName);
    t.pApp->pszName = StringDuplicate(u"BenchApp", -1);
    t.pApp->fAnyName = TRUE;
    t.pApp->hwnd = t.hwndMain;
    t.pApp->dwProcessId = t.dwProcessId;
    NodeFree(pLive);
    if (RefreshBindingsNoPause(t.pApp) != t.pApp) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = (std::filesystem::temp_directory_path() / "ostrel-bench-XXXXXX").string();
  if (!mkdtemp(&folder[0]) || !Setup(folder)) {
    fprintf(stderr, "winmodel_bench: the device or the program could not be set up\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  printf("\nRefreshBindings without its 10 ms pause (BuildLiveTree + MatchTree) against a bare "
         "GetWindow walk of the same windows:\n");
  for (const Target& t : s_aTargets) {
    double dWalk = MeanMicros([&] { benchmark::DoNotOptimize(BareWalk(t.hwndMain)); });
    double dRefresh = MeanMicros([&] { benchmark::DoNotOptimize(RefreshBindingsNoPause(t.pApp)); });
    printf("  %4d windows: refresh %9.1f us, bare walk %8.1f us, ratio %5.2fx, %6.2f%% of the "
           "10 ms pause\n",
           t.nWindows, dRefresh, dWalk, dRefresh / dWalk, dRefresh / 100.0);
  }
  for (Target& t : s_aTargets) NodeFree(t.pApp);
  benchmark::Shutdown();
  DeviceShutdown();
  std::filesystem::remove_all(folder);
  return 0;
}
