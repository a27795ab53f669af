// Words of a command line, and window paths resolved against the windows on screen.
#include "window_path.h"

#include <cctype>
#include <cstdlib>

#include "device.h"
#include "winmodel.h"

// ---- Words ---------------------------------------------------------------------------------------

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The end of the word that starts at i (quotes may hold blanks); npos for an unclosed quote.
size_t WordEnd(const std::string& line, size_t i) {
  bool fQuoted = false;
  for (; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      fQuoted = !fQuoted;  // a doubled quote inside a quoted part closes and opens again
    } else if (!fQuoted && IsBlank(c)) {
      return i;
    }
  }
  return fQuoted ? std::string::npos : i;
}

size_t SkipBlanks(const std::string& line, size_t i) {
  while (i < line.size() && IsBlank(line[i])) ++i;
  return i;
}

}  // namespace

// Words keep their quote marks; Unquote removes them. The error quotes the line from the unclosed
// word onward.
bool SplitWords(const std::string& line, std::vector<std::string>* pWords, std::string* pError) {
  pWords->clear();
  for (size_t i = SkipBlanks(line, 0); i < line.size(); i = SkipBlanks(line, i)) {
    size_t end = WordEnd(line, i);
    if (end == std::string::npos) {
      *pError = "a quote is not closed: " + line.substr(i);
      return false;
    }
    pWords->push_back(line.substr(i, end - i));
    i = end;
  }
  return true;
}

// Removes quote marks; inside a quoted part, a doubled quote gives one quote, so `"a ""b"""` gives
// a "b". Outside quotes, a doubled quote toggles twice and gives nothing.
std::string Unquote(const std::string& word) {
  std::string out;
  bool fQuoted = false;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c != '"') {
      out += c;
    } else if (fQuoted && i + 1 < word.size() && word[i + 1] == '"') {
      out += '"';
      ++i;
    } else {
      fQuoted = !fQuoted;
    }
  }
  return out;
}

// Skips nWords words and returns the rest with its spacing and quotes intact and trailing blanks
// trimmed. For `type "x y" hello  world ` with nWords 2, it returns `hello  world`. Returns "" if
// a skipped word has an unclosed quote.
std::string RestOfLine(const std::string& line, size_t nWords) {
  size_t i = SkipBlanks(line, 0);
  for (size_t n = 0; n < nWords && i < line.size(); ++n) {
    size_t end = WordEnd(line, i);
    if (end == std::string::npos) return "";
    i = SkipBlanks(line, end);
  }
  size_t end = line.size();
  while (end > i && IsBlank(line[end - 1])) --end;
  return line.substr(i, end - i);
}

// ---- Parsing paths -------------------------------------------------------------------------------

namespace {

bool AllDigits(const std::string& s) {
  // At most 9 digits, so the value always fits in a 32-bit long for atol and atoi.
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (!isdigit((unsigned char)c)) return false;
  return true;
}

// Splits at the separator where it stands outside quotes.
std::vector<std::string> SplitOutsideQuotes(const std::string& s, char separator) {
  std::vector<std::string> parts(1);
  bool fQuoted = false;
  for (char c : s) {
    if (c == '"') fQuoted = !fQuoted;
    if (c == separator && !fQuoted) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  return parts;
}

// A quoted text that is the whole of s: "a ""b""" gives a "b".
bool ParseQuoted(const std::string& s, std::string* pText) {
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
  size_t end = WordEnd(s, 0);
  if (end != s.size()) return false;  // blanks outside quotes, or quotes not closed
  // WordEnd accepts `"a"x"y"`, since its quotes pair up, so this loop rejects any single quote
  // before the end: there, the quote at index 2 followed by x.
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] == '"' && s[i + 1] != '"') return false;  // "a"b": two quoted parts
    if (s[i] == '"') ++i;
  }
  *pText = Unquote(s);
  return true;
}

// The [n] suffix is taken off first, so it may follow any form: `Button:"OK"[2]` gives cls Button,
// text OK and nPick 2. nPick 0 means no pick.
bool ParseStep(std::string s, WindowStep* pStep, std::string* pError) {
  *pStep = WindowStep();
  std::string whole = s;
  if (!s.empty() && s.back() == ']') {
    size_t open = s.rfind('[');
    std::string n = open == std::string::npos ? "" : s.substr(open + 1, s.size() - open - 2);
    if (!AllDigits(n) || atol(n.c_str()) < 1) {
      *pError = "\"" + whole + "\": [n] must be a number from 1";
      return false;
    }
    pStep->nPick = atoi(n.c_str());
    // Without '[', n is empty and the step was already rejected, so open is always a real position
    // here.
    s.erase(open);
  }
  if (s.empty()) {
    *pError = "a step of the path is empty";
    return false;
  }
  if (s.front() == '"') {
    if (!ParseQuoted(s, &pStep->text)) {
      *pError = "\"" + whole + "\": a text must be one quoted part";
      return false;
    }
    pStep->fText = true;
    return true;
  }
  // A bare number names an identifier with any class.
  if (AllDigits(s)) {
    pStep->fId = true;
    pStep->nId = atol(s.c_str());
    return true;
  }
  // Class:id or Class:"text" at the last colon outside quotes; otherwise the whole is a class.
  std::vector<std::string> parts = SplitOutsideQuotes(s, ':');
  if (parts.size() > 1) {
    const std::string& qualifier = parts.back();
    // cls is everything before the last colon outside quotes, so `a:b:12` gives class "a:b" and
    // identifier 12.
    std::string cls = s.substr(0, s.size() - qualifier.size() - 1);
    if (AllDigits(qualifier)) {
      pStep->cls = cls;
      pStep->fId = true;
      pStep->nId = atol(qualifier.c_str());
    } else if (!qualifier.empty() && qualifier.front() == '"') {
      if (!ParseQuoted(qualifier, &pStep->text)) {
        *pError = "\"" + whole + "\": a text must be one quoted part";
        return false;
      }
      pStep->cls = cls;
      pStep->fText = true;
    } else {
      // A qualifier that is neither a number nor quoted makes the whole step a class name, colon
      // included.
      pStep->cls = s;
    }
    // Rejects steps such as ":12", whose class would be empty.
    if (pStep->cls.empty()) {
      *pError = "\"" + whole + "\": nothing before the colon";
      return false;
    }
    return true;
  }
  if (s.find('"') != std::string::npos) {
    *pError = "\"" + whole + "\": a quoted text stands alone or after Class:";
    return false;
  }
  pStep->cls = s;
  return true;
}

}  // namespace

bool ParseWindowPath(const std::string& path, std::vector<WindowStep>* pSteps, std::string* pError) {
  pSteps->clear();
  if (path.empty()) {
    *pError = "no window named";
    return false;
  }
  // Slashes inside quotes do not split, so a quoted text may contain '/'. The first bad step stops
  // the parse with its error.
  for (const std::string& part : SplitOutsideQuotes(path, '/')) {
    WindowStep step;
    if (!ParseStep(part, &step, pError)) return false;
    pSteps->push_back(step);
  }
  return true;
}

// ---- Resolving paths -----------------------------------------------------------------------------

namespace {

struct Shown {
  HWND hwnd;
  DeviceWindowInfo info;
};

// The visible windows in screen order (hidden windows and everything below them left out).
std::vector<Shown> ShownWindows() {
  std::vector<HWND> handles(4096);
  int n = DeviceListWindows(handles.data(), (int)handles.size());
  if (n > (int)handles.size()) n = (int)handles.size();
  std::vector<Shown> shown;
  int nHiddenDepth = -1;
  for (int i = 0; i < n; ++i) {
    Shown s;
    s.hwnd = handles[i];
    if (!DeviceGetWindowInfo(s.hwnd, &s.info)) continue;
    if (nHiddenDepth >= 0 && s.info.nDepth > nHiddenDepth) continue;
    nHiddenDepth = -1;
    if (!(s.info.dwStyle & WS_VISIBLE)) {
      nHiddenDepth = s.info.nDepth;
      continue;
    }
    shown.push_back(s);
  }
  return shown;
}

// Removes every '&', so "&OK" compares as "OK".
std::u16string WithoutMarks(const WCHAR* psz) {
  std::u16string s;
  for (; *psz; ++psz)
    if (*psz != u'&') s += *psz;
  return s;
}

bool StepFits(const WindowStep& step, const DeviceWindowInfo& info) {
  if (!step.cls.empty() && !EqualNoCase(Widen(step.cls).c_str(), info.szClass)) return false;
  // An identifier never matches a top-level window and is compared on its low 16 bits.
  if (step.fId && (info.nDepth == 0 || (long)(unsigned short)info.nId != step.nId)) return false;
  if (step.fText) {
    std::u16string want = Widen(step.text);
    // A text matches exactly, ignoring case, or after '&' is removed from both sides.
    if (!EqualNoCase(want.c_str(), info.szText) &&
        !EqualNoCase(WithoutMarks(want.c_str()).c_str(), WithoutMarks(info.szText).c_str()))
      return false;
  }
  return true;
}

std::string QuoteText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Rebuilds the written form of a step: class Button, identifier 5 and pick 2 give "Button:5[2]".
std::string StepText(const WindowStep& step) {
  std::string s = step.cls;
  if (step.fId) s += (s.empty() ? "" : ":") + std::to_string(step.nId);
  if (step.fText) s += (s.empty() ? "" : ":") + QuoteText(step.text);
  if (step.nPick) s += "[" + std::to_string(step.nPick) + "]";
  return s;
}

std::string PathText(const std::vector<WindowStep>& steps, size_t nSteps) {
  std::string s;
  for (size_t i = 0; i < nSteps && i < steps.size(); ++i) s += (i ? "/" : "") + StepText(steps[i]);
  return s;
}

// The indices (into shown) of the windows the steps lead to. *pnFailed receives the index of
// the step that found nothing (steps.size() when something was found).
std::vector<size_t> Follow(const std::vector<Shown>& shown, const std::vector<WindowStep>& steps, size_t* pnFailed) {
  std::vector<size_t> current;
  *pnFailed = steps.size();
  for (size_t k = 0; k < steps.size(); ++k) {
    std::vector<size_t> next;
    if (k == 0) {
      for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i].info.nDepth == 0 && StepFits(steps[0], shown[i].info)) next.push_back(i);
    } else {
      std::vector<bool> seen(shown.size(), false);
      for (size_t i : current) {
        for (size_t j = i + 1; j < shown.size() && shown[j].info.nDepth > shown[i].info.nDepth; ++j) {
          if (!seen[j] && StepFits(steps[k], shown[j].info)) next.push_back(j);
          seen[j] = true;
        }
      }
    }
    if (steps[k].nPick) {
      if ((size_t)steps[k].nPick > next.size())
        next.clear();
      else
        next = {next[(size_t)steps[k].nPick - 1]};
    }
    if (next.empty()) {
      *pnFailed = k;
      return next;
    }
    current = next;
  }
  return current;
}

// The steps that may name the window alone, best first: Class:id (a child with an identifier),
// Class:"text", then Class[1], Class[2], ...
std::vector<WindowStep> StepTries(const DeviceWindowInfo& info) {
  std::vector<WindowStep> tries;
  WindowStep step;
  step.cls = Narrow(info.szClass);
  if (info.nDepth > 0 && info.nId != 0 && (unsigned short)info.nId != 0xFFFF) {
    step.fId = true;
    step.nId = (unsigned short)info.nId;
    tries.push_back(step);
    step.fId = false;
  }
  step.fText = true;
  step.text = Narrow(info.szText);
  tries.push_back(step);
  step.fText = false;
  step.text.clear();
  for (int n = 1; n <= 20; ++n) {
    step.nPick = n;
    tries.push_back(step);
  }
  return tries;
}

bool LeadsTo(const std::vector<Shown>& shown, const std::vector<WindowStep>& steps, size_t index) {
  size_t nFailed;
  std::vector<size_t> found = Follow(shown, steps, &nFailed);
  return found.size() == 1 && found[0] == index;
}

// A path that names the window alone: the given steps with the last one replaced by the first
// of its tries that leads to this window only; "" when none does.
std::string UniquePath(const std::vector<Shown>& shown, std::vector<WindowStep> steps, size_t index) {
  for (const WindowStep& t : StepTries(shown[index].info)) {
    steps.back() = t;
    if (LeadsTo(shown, steps, index)) return PathText(steps, steps.size());
  }
  return "";
}

// A path from its top-level window that names a window further down alone; "" when none does.
std::string PathFromTop(const std::vector<Shown>& shown, size_t index) {
  // The top-level window is the nearest depth-0 window before index, since children follow their
  // top-level window.
  size_t top = index;
  while (top > 0 && shown[top].info.nDepth > 0) --top;
  // Tries every pair of top-level try and window try, up to 22 by 22 Follow calls. Two steps are
  // enough because Follow searches all descendants.
  for (const WindowStep& topStep : StepTries(shown[top].info)) {
    for (const WindowStep& step : StepTries(shown[index].info)) {
      std::vector<WindowStep> steps = {topStep, step};
      if (LeadsTo(shown, steps, index)) return PathText(steps, 2);
    }
  }
  return "";
}

}  // namespace

bool ResolveWindowPath(const std::string& path, HWND* phwnd, std::string* pError) {
  std::vector<WindowStep> steps;
  if (!ParseWindowPath(path, &steps, pError)) return false;
  std::vector<Shown> shown = ShownWindows();
  size_t nFailed;
  std::vector<size_t> found = Follow(shown, steps, &nFailed);
  if (found.size() == 1) {
    *phwnd = shown[found[0]].hwnd;
    return true;
  }
  if (found.empty()) {
    if (nFailed == 0) {
      *pError = "no window " + path + ": no top-level window on screen is " + StepText(steps[0]);
      // The step may name controls: the paths that name them from their top-level windows.
      std::string further;
      int cFurther = 0;
      // Lists at most 10 controls that fit the first step, each with a path that names it from its
      // top-level window.
      for (size_t i = 0; i < shown.size() && cFurther < 10; ++i) {
        if (shown[i].info.nDepth == 0 || !StepFits(steps[0], shown[i].info)) continue;
        std::string unique = PathFromTop(shown, i);
        if (unique.empty()) continue;
        further += "\n  " + unique;
        ++cFurther;
      }
      if (cFurther) {
        *pError += "; windows further down are:" + further;
      } else {
        *pError += " (on screen:";
        for (const Shown& s : shown)
          if (s.info.nDepth == 0) *pError += " " + WindowLabel(s.hwnd) + ";";
        // Turns the last ';' into ')'. With no top-level windows, it replaces the ':' of "(on
        // screen:", giving "(on screen)".
        pError->back() = ')';
      }
    } else {
      *pError = "no window " + path + ": " + PathText(steps, nFailed) + " holds no visible window that is " +
                StepText(steps[nFailed]);
    }
    return false;
  }
  *pError = "more than one window is " + path + ":";
  // Lists each match with a path that names it alone, when one is found.
  for (size_t index : found) {
    std::string unique = UniquePath(shown, steps, index);
    *pError += "\n  " + WindowLabel(shown[index].hwnd) + (unique.empty() ? "" : "  -> " + unique);
  }
  return false;
}

// Label: the class name, then up to 40 UTF-16 units of text with line breaks shown as \n and "..."
// when the text is cut, then the identifier for child windows.
std::string WindowLabel(HWND hwnd) {
  DeviceWindowInfo info;
  if (!DeviceGetWindowInfo(hwnd, &info)) return "(no window)";
  std::string label = Narrow(info.szClass);
  if (info.szText[0]) {
    std::u16string text;
    const WCHAR* p = info.szText;
    for (; *p && text.size() < 40; ++p) {
      if (*p == u'\r') continue;
      text += *p == u'\n' ? std::u16string(u"\\n") : std::u16string(1, *p);
    }
    label += " \"" + Narrow(text) + (*p ? "...\"" : "\"");
  }
  if (info.nDepth > 0) label += " id=" + std::to_string(info.nId);
  return label;
}
