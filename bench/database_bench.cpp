// Benchmarks of the database: the scrambler in both directions against memcpy of the same size,
// and loading a large applications database against a plain pass that only splits its text
// into lines. Prints the ratios at the end (goals: scrambler within 4x of memcpy, loading within
// 3x of the line pass).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "database.h"
#include "device.h"  // DeviceMountRoot: the benchmark makes a temporary device root

namespace {

const size_t kScrambleBytes = 1 << 20;  // the writer's largest text

std::vector<BYTE> Filled(size_t n) {
  std::vector<BYTE> v(n);
  for (size_t i = 0; i < n; i++) v[i] = (BYTE)(i * 131 + (i >> 9));
  return v;
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<BYTE> src = Filled(kScrambleBytes), dst(kScrambleBytes);
  for (auto _ : state) {
    memcpy(dst.data(), src.data(), kScrambleBytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * kScrambleBytes);
}

void BM_ScrambleWrite(benchmark::State& state) {
  std::vector<BYTE> src = Filled(kScrambleBytes), dst(kScrambleBytes);
  for (auto _ : state) {
    ScrambleData(dst.data(), src.data(), (DWORD)kScrambleBytes, SCRAMBLE_WRITE);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * kScrambleBytes);
}

void BM_ScrambleRead(benchmark::State& state) {
  std::vector<BYTE> src = Filled(kScrambleBytes), dst(kScrambleBytes);
  for (auto _ : state) {
    ScrambleData(dst.data(), src.data(), (DWORD)kScrambleBytes, SCRAMBLE_READ);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * kScrambleBytes);
}

// ---- A large applications database ----

const char kTemplates[] =
    "; templates\r\n"
    "0 \"Dialog\" 1 1 0 0 1 0 0 0 0 0 2\r\n"
    "WM_WAIT_IDLE; %P; null; null\r\n"
    "%S0 = WM_GETTEXT; %P; null; null; IN\r\n"
    "\t1 \"Button\" 1 1 0 0 1 0 1 1 0 0 1\r\n"
    "BM_CLICK; %P; null; null\r\n"
    "\t1 \"Edit\" 2 1 0 0 1 1 1 1001 0 0 0\r\n";

// About 5 MB of UTF-16 text: applications with dialogs (half of them through a template),
// controls and scripts, as the shipped files hold them.
std::string MakeApplications() {
  std::string s = "; generated applications database\r\n";
  char line[256];
  for (int app = 0; app < 6000; app++) {
    snprintf(line, sizeof(line), "0 \"Application %d\" %d 1 0 0 1 0 0 0 0 0 2\r\n", app, app + 1);
    s += line;
    s += "WM_EXECUTE; \"\\Windows\\app.exe\"; null; null\r\n";
    s += "%1 = WM_WAIT_IDLE; %P; 1000; null\r\n";
    for (int dlg = 0; dlg < 3; dlg++) {
      if (dlg == 1) {
        snprintf(line, sizeof(line), "\t1 \"\" %d 1 0 1 \"Dialog\" 1 0 0 0 0 2 1\r\n", dlg + 1);
        s += line;
        s += "WM_COMMAND; %P; 1001; 0\r\n";
        snprintf(line, sizeof(line), "\t\t2 \"ComboBox\" 3 1 0 0 1 0 1 %d 0 0 0\r\n", 1100 + dlg);
        s += line;
        continue;
      }
      snprintf(line, sizeof(line), "\t1 \"#32770\" %d 1 0 0 1 0 0 0 1 2 2\r\n", dlg + 1);
      s += line;
      s += "%S1 = WM_GETTEXT; %P(1); null; null; IN\r\n";
      s += "WM_SETTEXT; %P(1); null; %S1\r\n";
      for (int ctl = 0; ctl < 4; ctl++) {
        snprintf(line, sizeof(line), "\t\t2 \"SysListView32\" %d 1 0 0 1 0 1 %d 0 0 1\r\n", ctl + 1, 1000 + ctl);
        s += line;
        s += "%2 ? LVM_FINDITEM; %P; -1; %D\r\n";
      }
    }
  }
  return s;
}

std::vector<BYTE> Utf16(const std::string& s) {
  std::vector<BYTE> v;
  v.reserve(s.size() * 2);
  for (char c : s) {
    v.push_back((BYTE)c);
    v.push_back(0);
  }
  return v;
}

struct Database {
  std::string root;        // host folder that is the device root
  std::vector<BYTE> text;  // the applications file's plain text
  Database() {
    char szTemplate[] = "/tmp/ostrel-bench-XXXXXX";
    root = mkdtemp(szTemplate);
    Write("0.tmx", Utf16(kTemplates));
    text = Utf16(MakeApplications());
    Write("apps.amx", text);
    DeviceMountRoot(root.c_str());
  }
  ~Database() { std::filesystem::remove_all(root); }
  void Write(const std::string& name, const std::vector<BYTE>& plain) {
    std::vector<BYTE> stored(plain.size());
    ScrambleData(stored.data(), plain.data(), (DWORD)plain.size(), SCRAMBLE_WRITE);
    std::ofstream(root + "/" + name, std::ios::binary).write((const char*)stored.data(), (std::streamsize)stored.size());
  }
};

Database* g_pDatabase = nullptr;

void BM_LoadApplications(benchmark::State& state) {
  Node* pTemplates = LoadTree(TEXT("\\0.tmx"), TEMPLATES_ROOT_NAME, &pTemplates, FALSE);
  size_t nNodes = 0;
  for (auto _ : state) {
    Node* pRoot = LoadTree(TEXT("\\*.amx"), APPLICATIONS_ROOT_NAME, &pTemplates, FALSE);
    if (!pRoot || !pRoot->pChild) state.SkipWithError("the database did not load");
    nNodes = 0;
    for (Node* p = pRoot ? pRoot->pChild : NULL; p; p = p->pNext) nNodes++;
    NodeFree(pRoot);
  }
  NodeFree(pTemplates);
  state.counters["applications"] = (double)nNodes;
  state.SetBytesProcessed((int64_t)state.iterations() * g_pDatabase->text.size());
}

// The baseline: one pass over the same plain text in memory that splits it into lines (a line
// ends after two CR or LF characters) and copies each into a line buffer, and nothing else.
void BM_SplitLines(benchmark::State& state) {
  const WCHAR* pch = (const WCHAR*)g_pDatabase->text.data();
  size_t cch = g_pDatabase->text.size() / sizeof(WCHAR);
  WCHAR szLine[DB_NODE_LINE_MAX + 1];
  size_t nLines = 0;
  for (auto _ : state) {
    nLines = 0;
    const WCHAR* p = pch;
    const WCHAR* pEnd = pch + cch;
    while (p < pEnd) {
      int n = 0, nBreaks = 0;
      while (p < pEnd) {
        WCHAR c = *p++;
        if (n < DB_NODE_LINE_MAX) szLine[n++] = c;
        if ((c == '\r' || c == '\n') && ++nBreaks == 2) break;
      }
      szLine[n] = 0;
      benchmark::DoNotOptimize(szLine);
      nLines++;
    }
  }
  state.counters["lines"] = (double)nLines;
  state.SetBytesProcessed((int64_t)state.iterations() * g_pDatabase->text.size());
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrambleWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrambleRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadApplications)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's CPU time per iteration (the machine is shared, so wall time varies
// with the load of others) while printing as usual.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

void PrintRatio(const RatioReporter& r, const char* pszWhat, const char* pszBase, double goal) {
  auto a = r.times.find(pszWhat), b = r.times.find(pszBase);
  if (a == r.times.end() || b == r.times.end() || b->second <= 0) return;
  double ratio = a->second / b->second;
  printf("%-20s / %-12s = %5.2fx  (goal: within %.0fx) %s\n", pszWhat, pszBase, ratio, goal,
         ratio <= goal ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Database database;
  g_pDatabase = &database;
  printf("applications database: %.1f MB of UTF-16 text\n", database.text.size() / 1e6);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatio(reporter, "BM_ScrambleWrite", "BM_Memcpy", 4);
  PrintRatio(reporter, "BM_ScrambleRead", "BM_Memcpy", 4);
  PrintRatio(reporter, "BM_LoadApplications", "BM_SplitLines", 3);
  benchmark::Shutdown();
  return 0;
}
