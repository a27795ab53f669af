// Bookmark tours: go to a place, save it through the tray menu, leave, restore, compare.
#include "tour.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "agent_user.h"
#include "device_ui.h"

namespace {

// A function-local static is built on first use, so TourRegister works whenever it is first
// called, even during another file's static initialisation.
std::vector<TourStep>& Steps() {
  static std::vector<TourStep> s_steps;
  return s_steps;
}

// Reads the fields with the program in front, after the device has settled.
TourFields ReadSettled(const TourStep& step) {
  // Lets the device finish its pending work so the fields are read from a stable screen.
  DeviceSettle(2000);
  return step.pfnRead();
}

// Counts the fields of before whose first same-named field in after has the same value; a field
// missing from after counts as not restored. For example, before {a=1, b=2} and after {a=1, b=3}
// give 1.
int CountRestored(const TourFields& before, const TourFields& after) {
  int n = 0;
  for (const TourField& f : before) {
    for (const TourField& g : after) {
      if (g.name == f.name) {
        n += g.value == f.value;
        break;
      }
    }
  }
  return n;
}

// Splits a text into lines, cut or padded to a width.
std::vector<std::string> Lines(const std::string& text, size_t cchWidth) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // A cut line keeps width-1 characters plus "~", so it is exactly the width: a 70-character
    // line at width 64 becomes 63 characters and "~". Shorter lines are padded with spaces.
    if (line.size() > cchWidth) line = line.substr(0, cchWidth - 1) + "~";
    lines.push_back(line + std::string(cchWidth - line.size(), ' '));
  }
  return lines;
}

}  // namespace

bool TourRegister(const TourStep& step) {
  Steps().push_back(step);
  return true;
}

// Returns a sorted copy; the stable sort keeps registration order among steps with equal nOrder.
std::vector<TourStep> TourSteps(void) {
  std::vector<TourStep> steps = Steps();
  std::stable_sort(steps.begin(), steps.end(), [](const TourStep& a, const TourStep& b) { return a.nOrder < b.nOrder; });
  return steps;
}

// The first step with that bookmark name in registration order; nullptr when none has it.
const TourStep* TourFind(const char* pszBookmark) {
  for (const TourStep& step : Steps()) {
    if (strcmp(step.pszBookmark, pszBookmark) == 0) return &step;
  }
  return nullptr;
}

TourResult TourRestoreOnly(const TourStep& step, const TourFields& before) {
  TourResult r;
  r.before = before;
  // The agent's pause counter only grows, so the difference around the restore is the pause time
  // of this restore alone.
  double dPaused = AgentUserPausedMs();
  // On failure only before and the error from AgentUserRestore are filled in.
  if (!AgentUserRestore(step.pszBookmark, &r.error, &r.msRestore)) return r;
  r.msRestorePauses = AgentUserPausedMs() - dPaused;
  r.after = ReadSettled(step);
  r.screenAfter = DeviceScreenText();
  r.cRestored = CountRestored(r.before, r.after);
  // An empty before never passes, so a place that records no fields counts as a failure.
  r.fOk = !r.before.empty() && r.cRestored == (int)r.before.size();
  if (!r.fOk) r.error = "not every field came back";
  return r;
}

TourResult TourRun(const TourStep& step, TourLeave how) {
  TourResult r;
  if (!step.pfnGoToPlace(&r.error)) {
    r.error = "going to the place failed: " + r.error;
    return r;
  }
  r.before = ReadSettled(step);
  r.screenBefore = DeviceScreenText();
  std::string message;
  double dPaused = AgentUserPausedMs();
  BOOL fSaved = AgentUserSave(step.pszBookmark, &message, &r.error, &r.msSave);
  r.msSavePauses = AgentUserPausedMs() - dPaused;
  // A null expected message means no box should have shown. Any mismatch fails the step, even when
  // the save itself went through.
  std::string expected = step.pszSaveMessage ? step.pszSaveMessage : "";
  if (message != expected) {
    r.error = "the save said \"" + message + "\" instead of \"" + expected + "\"";
    return r;
  }
  // For a refused place, success means the save did not go through; there is nothing to restore,
  // so the step ends here.
  if (step.fExpectRefusal) {
    r.fOk = !fSaved;
    if (fSaved) r.error = "the save was not refused";
    r.screenAfter = DeviceScreenText();
    // The user gives up on the refused place; the next step starts from a closed program.
    std::string closeError;
    // A close failure replaces the result only when the refusal check passed, so an earlier error
    // is kept.
    if (!step.pfnClose(&closeError) && r.fOk) {
      r.fOk = false;
      r.error = "closing the program after the refusal failed: " + closeError;
    }
    return r;
  }
  if (!fSaved) return r;
  bool fLeft = false;
  // Falls back to closing the program when the step has no way to go elsewhere.
  if (how == TOUR_ELSEWHERE && step.pfnGoElsewhere)
    fLeft = step.pfnGoElsewhere(&r.error);
  else
    fLeft = step.pfnClose(&r.error);
  if (!fLeft) {
    r.error = "leaving the place failed: " + r.error;
    return r;
  }
  DeviceSettle(2000);
  // The restore result takes the screen before saving and the save timings from this run, so one
  // result covers both halves.
  TourResult restored = TourRestoreOnly(step, r.before);
  restored.screenBefore = r.screenBefore;
  restored.msSave = r.msSave;
  restored.msSavePauses = r.msSavePauses;
  return restored;
}

void TourPrint(const TourStep& step, const TourResult& r, FILE* out) {
  const size_t cchColumn = 64;
  fprintf(out, "\n=== %s: %s (bookmark \"%s\") ===\n", step.pszProgram, step.pszPlace, step.pszBookmark);
  std::vector<std::string> left = Lines(r.screenBefore, cchColumn), right = Lines(r.screenAfter, cchColumn);
  fprintf(out, "%-*s | %s\n", (int)cchColumn, "screen before saving", step.fExpectRefusal ? "screen after the refusal" : "screen after restoring");
  fprintf(out, "%s-+-%s\n", std::string(cchColumn, '-').c_str(), std::string(cchColumn, '-').c_str());
  for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
    fprintf(out, "%s | %s\n", i < left.size() ? left[i].c_str() : std::string(cchColumn, ' ').c_str(),
            i < right.size() ? right[i].c_str() : "");
  }
  // One line per recorded field. The inner loop keeps the last same-named match, while
  // CountRestored takes the first.
  for (const TourField& f : r.before) {
    std::string after = "(not shown)";
    for (const TourField& g : r.after) {
      if (g.name == f.name) after = g.value;
    }
    bool fBack = after == f.value;
    fprintf(out, "  %-28s %-24s -> %-24s %s\n", f.name.c_str(), f.value.c_str(), after.c_str(),
            step.fExpectRefusal ? "" : fBack ? "restored" : "NOT restored");
  }
  if (!r.fOk) fprintf(out, "  FAILED: %s\n", r.error.c_str());
}
