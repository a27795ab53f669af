// ostrel_chaos: runs the chaos user, seeded or from a replay file, each run in a child process of
// its own so that a crash or a hang is seen from outside; cuts a failing run down to the actions
// that still make it fail and writes them as a replay file.
//
//   ostrel_chaos [--seed N] [--seeds K] [--actions N] [--minutes M] [--scale S] [--out DIR]
//                [--action-seconds S] [--shrink-minutes M] [--no-shrink] [--keep-going] [--verbose]
//   ostrel_chaos --replay FILE [--scale S] [--action-seconds S] [--verbose]
//
// Seeded runs use seeds N, N+1, ... : K of them, or as many as fit in M minutes. The exit status
// is 0 when every run kept every promise, 1 otherwise.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "chaos.h"

extern char** environ;

namespace {

struct Settings {
  ChaosOptions run;        // the options of each run
  long nSeeds = 1;         // seeds to run (when no minutes are given)
  double dMinutes = 0;     // run seeds for this long (0: nSeeds of them)
  std::string replay;      // a replay file to run
  std::string outDir = ".";
  double dShrinkMinutes = 30;
  bool fShrink = true;
  bool fKeepGoing = false;
  bool fChild = false;
};

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Usage() {
  fprintf(stderr,
          "usage: ostrel_chaos [--seed N] [--seeds K] [--actions N] [--minutes M] [--scale S] [--out DIR]\n"
          "                    [--action-seconds S] [--shrink-minutes M] [--no-shrink] [--keep-going] [--verbose]\n"
          "       ostrel_chaos --replay FILE [--scale S] [--action-seconds S] [--verbose]\n"
          "--action-seconds: the watchdog's bound of host time for one action and its checks (240)\n");
}

bool ParseArgs(int argc, char** argv, Settings* s) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* pszName) -> const char* {
      if (i + 1 >= argc) {
        fprintf(stderr, "ostrel_chaos: %s needs a value\n", pszName);
        return nullptr;
      }
      return argv[++i];
    };
    const char* v = nullptr;
    if (a == "--seed") {
      if (!(v = value("--seed"))) return false;
      s->run.nSeed = strtoull(v, nullptr, 10);
    } else if (a == "--seeds") {
      if (!(v = value("--seeds"))) return false;
      s->nSeeds = atol(v);
    } else if (a == "--actions") {
      if (!(v = value("--actions"))) return false;
      s->run.nActions = atol(v);
    } else if (a == "--minutes") {
      if (!(v = value("--minutes"))) return false;
      s->dMinutes = atof(v);
    } else if (a == "--scale") {
      if (!(v = value("--scale"))) return false;
      s->run.dScale = atof(v);
    } else if (a == "--action-seconds") {
      if (!(v = value("--action-seconds"))) return false;
      s->run.nActionRealMs = (long)(atof(v) * 1000);
      if (s->run.nActionRealMs <= 0) {
        fprintf(stderr, "ostrel_chaos: --action-seconds needs a positive number\n");
        return false;
      }
    } else if (a == "--replay") {
      if (!(v = value("--replay"))) return false;
      s->replay = v;
    } else if (a == "--out") {
      if (!(v = value("--out"))) return false;
      s->outDir = v;
    } else if (a == "--log") {
      if (!(v = value("--log"))) return false;
      s->run.logPath = v;
    } else if (a == "--shrink-minutes") {
      if (!(v = value("--shrink-minutes"))) return false;
      s->dShrinkMinutes = atof(v);
    } else if (a == "--no-shrink") {
      s->fShrink = false;
    } else if (a == "--keep-going") {
      s->fKeepGoing = true;
    } else if (a == "--verbose") {
      s->run.fVerbose = true;
    } else if (a == "--child") {
      s->fChild = true;
    } else {
      fprintf(stderr, "ostrel_chaos: unknown option %s\n", a.c_str());
      return false;
    }
  }
  return true;
}

// ---- A run in a child process --------------------------------------------------------------

// What a child run gave, read from its log and its exit status.
struct ChildResult {
  bool fFailed = false;
  std::string kind;                  // "crash", "hang", "lost", "dropped", "heap", "other"
  std::string failure;
  std::vector<ChaosAction> actions;  // the actions it began, in order
  long nAtAction = -1;               // the action after which the failure was found
  ChaosStats stats;
  std::string output;                // the end of its standard error (a sanitizer's report)
};

// The failure's kind and its first words, which a shortened list must reproduce.
std::string Signature(const ChildResult& r) {
  std::string head = r.failure.substr(0, r.failure.find(':'));
  return r.kind + "/" + head;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Tail(const std::string& text, size_t nLines) {
  if (text.empty()) return text;
  size_t pos = text.size();
  for (size_t n = 0; n <= nLines && pos > 0; ++n) {
    size_t prev = text.rfind('\n', pos - 1);
    if (prev == std::string::npos) return text;
    pos = prev;
  }
  return text.substr(pos + 1);
}

ChildResult RunChild(const Settings& s, const std::vector<std::string>& args, const std::string& tag) {
  ChildResult r;
  std::string logPath = s.outDir + "/chaos-" + tag + ".log", errPath = s.outDir + "/chaos-" + tag + ".err";
  std::vector<std::string> argv = {"/proc/self/exe", "--child", "--log", logPath};
  char szScale[32];
  snprintf(szScale, sizeof szScale, "%g", s.run.dScale);
  argv.insert(argv.end(), {"--scale", szScale});
  argv.insert(argv.end(), {"--action-seconds", std::to_string(s.run.nActionRealMs / 1000.0)});
  if (s.run.fVerbose) argv.push_back("--verbose");
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(&a[0]);
  cargv.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int nSpawn = posix_spawn(&pid, "/proc/self/exe", &files, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (nSpawn != 0) {
    r.fFailed = true;
    r.kind = "other";
    r.failure = "supervisor: the run could not be started";
    return r;
  }
  // A child that writes nothing to its log for 20 minutes is stuck beyond its own watchdog.
  int status = 0;
  long long nLastGrowth = NowMs();
  off_t nLastSize = -1;
  bool fKilled = false;
  for (;;) {
    pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    struct stat st;
    if (stat(logPath.c_str(), &st) == 0 && st.st_size != nLastSize) {
      nLastSize = st.st_size;
      nLastGrowth = NowMs();
    }
    if (NowMs() - nLastGrowth > 20 * 60 * 1000) {
      kill(pid, SIGKILL);
      fKilled = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  std::istringstream log(ReadFile(logPath));
  std::string line;
  while (std::getline(log, line)) {
    if (line.rfind("# FAILED ", 0) == 0) {
      std::string rest = line.substr(9);
      size_t sp = rest.find(' ');
      r.kind = rest.substr(0, sp);
      size_t colon = rest.find(": ");
      r.failure = colon == std::string::npos ? rest : rest.substr(colon + 2);
      size_t after = rest.find("after action ");
      if (after != std::string::npos) r.nAtAction = atol(rest.c_str() + after + 13);
      r.fFailed = true;
    } else if (line.rfind("# STATS ", 0) == 0) {
      ParseStats(line.substr(8), &r.stats);
    } else if (!line.empty() && line[0] != '#') {
      ChaosAction a;
      std::string error;
      if (ParseAction(line, &a, &error) && !a.words.empty()) r.actions.push_back(a);
    }
  }
  r.output = Tail(ReadFile(errPath), 40);
  bool fExitedOk = WIFEXITED(status) && WEXITSTATUS(status) == CHAOS_EXIT_OK;
  bool fExitedFailed = WIFEXITED(status) && WEXITSTATUS(status) == CHAOS_EXIT_FAILED;
  bool fWatchdog = WIFEXITED(status) && WEXITSTATUS(status) == CHAOS_EXIT_HANG;
  if (fKilled || fWatchdog) {
    r.fFailed = true;
    r.kind = "hang";
    if (fKilled) r.failure = "supervisor: the run wrote nothing for 20 minutes";
    else if (r.failure.empty()) r.failure = "watchdog: an action went beyond its host-time bound";
    r.stats.nHangsFound = std::max(1L, r.stats.nHangsFound);
    r.nAtAction = (long)r.actions.size() - 1;
  } else if (!fExitedOk && !fExitedFailed) {
    // Died: a crash, a sanitizer's report, or a leak found at the end.
    r.fFailed = true;
    r.kind = "crash";
    std::string what = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "exit status " + std::to_string(WEXITSTATUS(status));
    size_t err = r.output.find("ERROR: ");
    std::string first = err == std::string::npos ? "" : r.output.substr(err, r.output.find('\n', err) - err);
    if (first.empty()) {
      size_t sum = r.output.find("SUMMARY: ");
      if (sum != std::string::npos) first = r.output.substr(sum, r.output.find('\n', sum) - sum);
    }
    // Only the kind of report (not its addresses) must match when the list is cut down.
    std::string kindOfReport = first;
    size_t on = kindOfReport.find(" on ");
    if (on != std::string::npos) kindOfReport = kindOfReport.substr(0, on);
    r.failure = kindOfReport.empty() ? "died: " + what : kindOfReport + ": " + what;
    r.stats.nCrashes = 1;
    r.nAtAction = (long)r.actions.size() - 1;
  } else if (fExitedFailed && !r.fFailed) {
    r.fFailed = true;
    r.kind = "other";
    r.failure = "supervisor: the run failed without saying why";
  }
  unlink(logPath.c_str());
  if (!r.fFailed) unlink(errPath.c_str());
  return r;
}

bool WriteActions(const std::string& path, const std::vector<ChaosAction>& actions, const std::string& header) {
  FILE* f = fopen(path.c_str(), "w");
  if (!f) return false;
  if (!header.empty()) fprintf(f, "%s", header.c_str());
  for (const ChaosAction& a : actions) fprintf(f, "%s\n", FormatAction(a).c_str());
  fclose(f);
  return true;
}

ChildResult RunList(const Settings& s, const std::vector<ChaosAction>& actions, const std::string& what) {
  std::string tag = what + "-" + std::to_string(getpid());  // several supervisors may share the folder
  std::string path = s.outDir + "/chaos-" + tag + ".txt";
  WriteActions(path, actions, "");
  ChildResult r = RunChild(s, {"--replay", path}, tag);
  unlink(path.c_str());
  return r;
}

// ---- Cutting a failing list down -----------------------------------------------------------

// Delta debugging: takes away parts of the list as long as what is left still fails the same
// way; a run that fails earlier than the end also cuts the list there.
std::vector<ChaosAction> Shrink(const Settings& s, std::vector<ChaosAction> cur, const std::string& signature, long* pnRuns) {
  long long nDeadline = NowMs() + (long long)(s.dShrinkMinutes * 60000);
  size_t n = 2;
  *pnRuns = 0;
  auto fails = [&](std::vector<ChaosAction>* pCand) {
    ++*pnRuns;
    ChildResult r = RunList(s, *pCand, "shrink");
    if (!r.fFailed || Signature(r) != signature) return false;
    if (r.nAtAction >= 0 && (size_t)r.nAtAction + 1 < pCand->size()) pCand->resize((size_t)r.nAtAction + 1);
    return true;
  };
  while (cur.size() >= 2 && NowMs() < nDeadline) {
    size_t chunk = (cur.size() + n - 1) / n;
    bool fReduced = false;
    for (size_t start = 0; start < cur.size() && NowMs() < nDeadline; start += chunk) {
      std::vector<ChaosAction> cand(cur.begin(), cur.begin() + (long)start);
      cand.insert(cand.end(), cur.begin() + (long)std::min(cur.size(), start + chunk), cur.end());
      if (cand.empty() || !fails(&cand)) continue;
      fprintf(stdout, "  shortened to %zu actions\n", cand.size());
      fflush(stdout);
      cur = cand;
      n = std::max<size_t>(n - 1, 2);
      fReduced = true;
      break;
    }
    if (fReduced) continue;
    if (n >= cur.size()) break;
    n = std::min(n * 2, cur.size());
  }
  return cur;
}

// Reports a failure: prints it, cuts the list down and writes the replay file. Its path.
std::string ReportFailure(const Settings& s, const ChildResult& r, uint64_t nSeed) {
  printf("\nseed %llu FAILED (%s) after action %ld of %zu: %s\n", (unsigned long long)nSeed, r.kind.c_str(), r.nAtAction,
         r.actions.size(), r.failure.c_str());
  if (!r.output.empty() && r.kind == "crash") printf("its last output:\n%s\n", r.output.c_str());
  std::vector<ChaosAction> actions = r.actions;
  if (r.nAtAction >= 0 && (size_t)r.nAtAction + 1 < actions.size()) actions.resize((size_t)r.nAtAction + 1);
  long nRuns = 0;
  int nRepro = -1;
  if (s.fShrink) {
    printf("cutting the %zu actions down (at most %g minutes)...\n", actions.size(), s.dShrinkMinutes);
    fflush(stdout);
    actions = Shrink(s, actions, Signature(r), &nRuns);
    nRepro = 0;
    for (int i = 0; i < 3; ++i) nRepro += RunList(s, actions, "verify").fFailed ? 1 : 0;
  }
  std::string path = s.outDir + "/chaos-seed" + std::to_string(nSeed) + ".txt";
  std::string header = "# chaos replay: seed " + std::to_string(nSeed) + ", " + r.kind + ": " + r.failure + "\n";
  header += "# " + std::to_string(actions.size()) + " of the " + std::to_string(r.actions.size()) + " actions run";
  if (nRepro >= 0) header += "; it failed in " + std::to_string(nRepro) + " of 3 replays (" + std::to_string(nRuns) + " runs to cut it down)";
  header += "\n";
  WriteActions(path, actions, header);
  printf("\n%s", header.c_str());
  for (const ChaosAction& a : actions) printf("  %s\n", FormatAction(a).c_str());
  printf("replay: ostrel_chaos --replay %s\n", path.c_str());
  return path;
}

int RunChildMode(const Settings& s) {
  ChaosOutcome out;
  if (!s.replay.empty()) {
    std::vector<ChaosAction> actions;
    std::string error;
    if (!ReadActions(s.replay, &actions, &error)) {
      fprintf(stderr, "ostrel_chaos: %s\n", error.c_str());
      return CHAOS_EXIT_USAGE;
    }
    out = ChaosRun(s.run, &actions);
  } else {
    out = ChaosRun(s.run, nullptr);
  }
  return out.fFailed ? CHAOS_EXIT_FAILED : CHAOS_EXIT_OK;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  if (!ParseArgs(argc, argv, &s)) {
    Usage();
    return CHAOS_EXIT_USAGE;
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);
  if (s.fChild) return RunChildMode(s);
  mkdir(s.outDir.c_str(), 0755);

  if (!s.replay.empty()) {
    std::vector<ChaosAction> actions;
    std::string error;
    if (!ReadActions(s.replay, &actions, &error)) {
      fprintf(stderr, "ostrel_chaos: %s\n", error.c_str());
      return CHAOS_EXIT_USAGE;
    }
    long long nStart = NowMs();
    ChildResult r = RunChild(s, {"--replay", s.replay}, "replay-" + std::to_string(getpid()));
    printf("replay %s: %zu actions, %s in %.0f s\n", s.replay.c_str(), actions.size(), r.fFailed ? "FAILED" : "every check held",
           (NowMs() - nStart) / 1000.0);
    if (r.fFailed) {
      printf("  %s after action %ld (%s): %s\n", r.kind.c_str(), r.nAtAction,
             r.nAtAction >= 0 && (size_t)r.nAtAction < r.actions.size() ? FormatAction(r.actions[(size_t)r.nAtAction]).c_str() : "",
             r.failure.c_str());
      if (!r.output.empty()) printf("its last output:\n%s\n", r.output.c_str());
    }
    PrintStats(r.stats, stdout);
    return r.fFailed ? 1 : 0;
  }

  ChaosStats total;
  long long nStart = NowMs();
  int nFailed = 0;
  long nRuns = 0;
  for (uint64_t nSeed = s.run.nSeed;; ++nSeed) {
    if (s.dMinutes > 0 ? NowMs() - nStart >= (long long)(s.dMinutes * 60000) : nRuns >= s.nSeeds) break;
    long long nRunStart = NowMs();
    ChildResult r = RunChild(s, {"--seed", std::to_string(nSeed), "--actions", std::to_string(s.run.nActions)},
                             "seed" + std::to_string(nSeed));
    ++nRuns;
    AddStats(&total, r.stats);
    printf("seed %llu: %ld actions, %ld saves, %ld restores, %ld deletes, %ld agent starts, %ld power cuts: %s (%.0f s)\n",
           (unsigned long long)nSeed, r.stats.nActions, r.stats.nSaves, r.stats.nRestores, r.stats.nDeletes, r.stats.nAgentStarts,
           r.stats.nPowerCuts, r.fFailed ? "FAILED" : "every check held", (NowMs() - nRunStart) / 1000.0);
    fflush(stdout);
    if (r.fFailed) {
      ++nFailed;
      ReportFailure(s, r, nSeed);
      if (!s.fKeepGoing) break;
    }
  }
  printf("\n%ld run(s), %d failed, %.1f minutes:\n", nRuns, nFailed, (NowMs() - nStart) / 60000.0);
  PrintStats(total, stdout);
  return nFailed ? 1 : 0;
}
