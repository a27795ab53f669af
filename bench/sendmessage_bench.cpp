// Cross-thread SendMessageW round trip on the emulated device, against a plain two-thread
// condition-variable ping-pong in the same run; prints the ratio (goal: within 3x).
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "device.h"

namespace {

// The baseline: one round trip is a request and an answer between two threads.
void BM_CondVarPingPong(benchmark::State& state) {
  std::mutex m;
  std::condition_variable cvRequest, cvAnswer;
  bool fRequest = false, fAnswer = false, fStop = false;
  long value = 0;
  std::thread server([&] {
    std::unique_lock<std::mutex> lk(m);
    for (;;) {
      cvRequest.wait(lk, [&] { return fRequest || fStop; });
      if (fStop) return;
      fRequest = false;
      ++value;
      fAnswer = true;
      lk.unlock();
      cvAnswer.notify_one();
      lk.lock();
    }
  });
  for (auto _ : state) {
    {
      std::lock_guard<std::mutex> lk(m);
      fRequest = true;
    }
    cvRequest.notify_one();
    std::unique_lock<std::mutex> lk(m);
    cvAnswer.wait(lk, [&] { return fAnswer; });
    fAnswer = false;
  }
  {
    std::lock_guard<std::mutex> lk(m);
    fStop = true;
  }
  cvRequest.notify_one();
  server.join();
  benchmark::DoNotOptimize(value);
}

HWND g_hwndTarget;   // the window of the other emulated thread
HANDLE g_hReady;     // set when it exists

LRESULT CALLBACK EchoProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_USER) return (LRESULT)wParam + 1;
  return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

DWORD WINAPI TargetThread(LPVOID) {
  g_hwndTarget = CreateWindowExW(0, u"BenchEcho", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
  SetEvent(g_hReady);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  DestroyWindow(g_hwndTarget);
  return 0;
}

void BM_SendMessageCrossThread(benchmark::State& state) {
  WPARAM n = 0;
  for (auto _ : state) n = (WPARAM)SendMessageW(g_hwndTarget, WM_USER, n, 0);
  benchmark::DoNotOptimize(n);
}

void BM_SendMessageSameThread(benchmark::State& state) {
  static HWND hwnd = CreateWindowExW(0, u"BenchEcho", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                     nullptr, nullptr, nullptr);
  WPARAM n = 0;
  for (auto _ : state) n = (WPARAM)SendMessageW(hwnd, WM_USER, n, 0);
  benchmark::DoNotOptimize(n);
}

// Repeated, and compared by their medians: the machine may be busy with other work.
BENCHMARK(BM_CondVarPingPong)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_SendMessageCrossThread)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_SendMessageSameThread)->UseRealTime();

// Keeps the real time per iteration of every benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration ? r.repetitions <= 1 : r.aggregate_name == "median")
        times[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string dir = (std::filesystem::temp_directory_path() / "ostrel-bench-XXXXXX").string();
  if (!mkdtemp(&dir[0]) || !DeviceBoot(dir.c_str(), nullptr, 0, 1.0)) {
    fprintf(stderr, "cannot boot the device: %s\n", DeviceLastError());
    return 1;
  }
  WNDCLASSW wc = {};
  wc.lpfnWndProc = EchoProc;
  wc.lpszClassName = u"BenchEcho";
  RegisterClassW(&wc);
  g_hReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD tid = 0;
  HANDLE th = CreateThread(nullptr, 0, TargetThread, nullptr, 0, &tid);
  WaitForSingleObject(g_hReady, INFINITE);

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double base = reporter.times["BM_CondVarPingPong"];
  double cross = reporter.times["BM_SendMessageCrossThread"];
  if (base > 0 && cross > 0)
    printf("cross-thread SendMessageW %.0f ns / condition-variable ping-pong %.0f ns (medians)"
           " = %.2f (goal: at most 3)\n",
           cross, base, cross / base);

  PostThreadMessageW(tid, WM_QUIT, 0, 0);
  WaitForSingleObject(th, INFINITE);
  CloseHandle(th);
  CloseHandle(g_hReady);
  DeviceShutdown();
  std::filesystem::remove_all(dir);
  return 0;
}
