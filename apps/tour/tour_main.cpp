// The main demo: boots a handheld with every sample program and the agent, then tours the
// programs as a user would. For each place it saves a bookmark through the tray menu, leaves the
// place, restores the bookmark through the tray menu and shows the screen before and after side
// by side with a line per recorded field. It ends with a summary table.
//
//   ostrel_tour [--scale S] [--folder DIR] [--only BOOKMARK] [--elsewhere] [--pictures DIR]
//     --scale S    device time scale (default 1: real time, so the times are true)
//     --folder DIR the host folder that becomes the device (default: a new temporary folder)
//     --only NAME  runs only the step with that bookmark name
//     --elsewhere  leaves each place by going elsewhere in the program instead of closing it
//     --pictures DIR  saves a picture of the screen after each restore (NN-<bookmark>.bmp) and
//                  of the tray menu open over the program when it is saved (NN-<bookmark>-menu.bmp),
//                  where the device has a screen (not on the emulator)
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "agent_user.h"
#include "device_ui.h"
#include "tour.h"

namespace {

struct Options {
  double dScale = 1.0;
  std::string folder;
  const char* pszOnly = nullptr;
  TourLeave how = TOUR_CLOSE;
  std::string pictures;
};

bool ParseOptions(int argc, char** argv, Options* pOptions) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--scale" && i + 1 < argc) {
      pOptions->dScale = atof(argv[++i]);
    } else if (arg == "--folder" && i + 1 < argc) {
      pOptions->folder = argv[++i];
    } else if (arg == "--only" && i + 1 < argc) {
      pOptions->pszOnly = argv[++i];
    } else if (arg == "--pictures" && i + 1 < argc) {
      pOptions->pictures = argv[++i];
    } else if (arg == "--elsewhere") {
      pOptions->how = TOUR_ELSEWHERE;
    } else {
      fprintf(stderr, "usage: ostrel_tour [--scale S] [--folder DIR] [--only BOOKMARK] [--elsewhere] [--pictures DIR]\n");
      return false;
    }
  }
  if (pOptions->dScale <= 0) {
    fprintf(stderr, "ostrel_tour: the scale must be above 0\n");
    return false;
  }
  return true;
}

std::string MakeDeviceFolder() {
  char szTemplate[] = "/tmp/ostrel-tour-XXXXXX";
  const char* psz = mkdtemp(szTemplate);
  return psz ? psz : "";
}

// A bookmark name as a file name: letters and digits, anything else a dash.
std::string PictureName(const char* pszBookmark) {
  std::string s;
  for (const char* p = pszBookmark; *p; ++p) s += isalnum((unsigned char)*p) ? *p : '-';
  return s;
}

// "1234 (1100 + 134, 10.9%)": total, fixed pauses + the rest, the rest's share.
std::string Split(double dTotal, double dPauses) {
  char sz[96];
  double dRest = dTotal - dPauses;
  if (dRest < 0) dRest = 0;
  snprintf(sz, sizeof sz, "%6.0f (%5.0f + %4.0f, %4.1f%%)", dTotal, dPauses, dRest, dTotal > 0 ? 100.0 * dRest / dTotal : 0.0);
  return sz;
}

void PrintSummary(const std::vector<std::pair<TourStep, TourResult>>& runs) {
  printf("\n=== Summary ===\n");
  printf("%-12s %-22s %8s %8s  %-30s %-30s\n", "program", "bookmark", "recorded", "restored",
         "save ms (pauses + rest, rest%)", "restore ms (pauses + rest, rest%)");
  int cRecorded = 0, cRestored = 0;
  double dWork = 0, dPauses = 0;
  for (const auto& run : runs) {
    const TourStep& step = run.first;
    const TourResult& r = run.second;
    if (step.fExpectRefusal) {
      printf("%-12s %-22s %8s %8s  %-30s %s\n", step.pszProgram, step.pszBookmark, "-", "-",
             Split(r.msSave, r.msSavePauses).c_str(), r.fOk ? "refused as expected" : "NOT refused");
      continue;
    }
    printf("%-12s %-22s %8zu %8d  %-30s %-30s%s\n", step.pszProgram, step.pszBookmark, r.before.size(), r.cRestored,
           Split(r.msSave, r.msSavePauses).c_str(), Split(r.msRestore, r.msRestorePauses).c_str(), r.fOk ? "" : "  FAILED");
    cRecorded += (int)r.before.size();
    cRestored += r.cRestored;
    dWork += r.msSave + r.msRestore;
    dPauses += r.msSavePauses + r.msRestorePauses;
  }
  printf("restore fidelity: %d of %d fields restored; save and restore time %.0f ms, of which fixed pauses %.0f ms "
         "and the rest %.0f ms (%.1f%%)\n",
         cRestored, cRecorded, dWork, dPauses, dWork - dPauses, dWork > 0 ? 100.0 * (dWork - dPauses) / dWork : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) return 2;
  bool fOwnFolder = options.folder.empty();
  if (fOwnFolder) options.folder = MakeDeviceFolder();
  if (options.folder.empty()) {
    fprintf(stderr, "ostrel_tour: cannot make a device folder\n");
    return 1;
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);
  printf("Booting the handheld in %s (time scale %g)...\n", options.folder.c_str(), options.dScale);
  std::string error;
  if (!WorldBoot(options.folder.c_str(), options.dScale, &error)) {
    fprintf(stderr, "ostrel_tour: %s\n", error.c_str());
    return 1;
  }
  if (!AgentUserStart(&error)) {
    fprintf(stderr, "ostrel_tour: %s\n", error.c_str());
    WorldShutdown();
    return 1;
  }
  printf("The agent runs; its icon is in the tray.\n");
  std::vector<std::pair<TourStep, TourResult>> runs;
  bool fAllOk = true;
  for (const TourStep& step : TourSteps()) {
    if (options.pszOnly && strcmp(options.pszOnly, step.pszBookmark) != 0) continue;
    std::string picture;
    if (!options.pictures.empty()) {
      char szNumber[16];
      snprintf(szNumber, sizeof szNumber, "%02d-", (int)runs.size() + 1);
      picture = options.pictures + "/" + szNumber + PictureName(step.pszBookmark);
      DeviceSetMenuPicture((picture + "-menu.bmp").c_str());
    }
    TourResult r = TourRun(step, options.how);
    if (!picture.empty() && !step.fExpectRefusal) DeviceSaveScreenPicture((picture + ".bmp").c_str());
    TourPrint(step, r, stdout);
    // Each place is toured on its own: the program goes away before the next one comes.
    std::string closeError;
    if (!step.fExpectRefusal && !step.pfnClose(&closeError)) printf("  (closing %s failed: %s)\n", step.pszProgram, closeError.c_str());
    fAllOk = fAllOk && r.fOk;
    runs.push_back({step, r});
  }
  PrintSummary(runs);
  int nExit = AgentUserExit();
  printf("The agent ended with exit code %d.\n", nExit);
  WorldShutdown();
  if (fOwnFolder) {
    std::error_code ec;
    std::filesystem::remove_all(options.folder, ec);
  }
  return fAllOk && nExit == 0 && !runs.empty() ? 0 : 1;
}
