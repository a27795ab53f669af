// dbtool: prepares the installed database files (scramble), reads them back (descramble), and
// loads them the way the agent does to print (dump) or to report every dropped line (check).
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "database.h"
#include "device.h"
#include "dump.h"

static const char kUsage[] =
    "usage: dbtool scramble IN OUT | descramble IN OUT | dump [--bookmarks] [--templates FILE] PATTERN |"
    " check [--bookmarks] [--templates FILE] PATTERN";

static int Fail(const std::string& message) {
  fprintf(stderr, "dbtool: %s\n", message.c_str());
  return 2;
}

static bool ReadHostFile(const std::string& path, std::vector<BYTE>* pBytes, std::string* pError) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *pError = "cannot read " + path + ": " + strerror(errno);
    return false;
  }
  pBytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    *pError = "cannot read " + path;
    return false;
  }
  return true;
}

static bool WriteHostFile(const std::string& path, const std::vector<BYTE>& bytes, std::string* pError) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
  if (out) out.close();
  if (!out) {
    *pError = "cannot write " + path + ": " + strerror(errno);
    return false;
  }
  return true;
}

// scramble: UTF-8 text (LF or CR LF; a byte-order mark is dropped) to UTF-16 with CR LF, stored
// in the writing direction.
static int Scramble(const std::string& in, const std::string& out) {
  std::vector<BYTE> bytes;
  std::string error;
  if (!ReadHostFile(in, &bytes, &error)) return Fail(error);
  std::string text(bytes.begin(), bytes.end());
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  std::u16string wide = Utf8ToText(text);
  std::u16string lines;
  lines.reserve(wide.size() + wide.size() / 16);
  for (size_t i = 0; i < wide.size(); i++) {
    if (wide[i] == u'\n' && (i == 0 || wide[i - 1] != u'\r')) lines += u'\r';
    lines += wide[i];
  }
  std::vector<BYTE> stored(lines.size() * sizeof(WCHAR));
  ScrambleData(stored.data(), (const BYTE*)lines.data(), (DWORD)stored.size(), SCRAMBLE_WRITE);
  if (!WriteHostFile(out, stored, &error)) return Fail(error);
  return 0;
}

// descramble: the reading direction, then UTF-16 to UTF-8 (line ends kept as they are stored).
static int Descramble(const std::string& in, const std::string& out) {
  std::vector<BYTE> bytes;
  std::string error;
  if (!ReadHostFile(in, &bytes, &error)) return Fail(error);
  std::vector<BYTE> plain(bytes.size());
  ScrambleData(plain.data(), bytes.data(), (DWORD)bytes.size(), SCRAMBLE_READ);
  if (plain.size() % 2) fprintf(stderr, "dbtool: %s: odd length, last byte ignored\n", in.c_str());
  std::u16string wide(plain.size() / 2, u'\0');
  memcpy(&wide[0], plain.data(), wide.size() * sizeof(WCHAR));
  std::string text = TextToUtf8(wide.data(), wide.size());
  if (!WriteHostFile(out, std::vector<BYTE>(text.begin(), text.end()), &error)) return Fail(error);
  return 0;
}

// A host path (its last part may hold wild cards) as a device path under the root "/".
static bool DevicePath(const std::string& hostPath, std::u16string* pDevice, std::string* pError) {
  size_t slash = hostPath.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
  std::string name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  char* real = realpath(dir.c_str(), nullptr);
  if (!real || name.empty()) {
    free(real);
    *pError = "no such folder for " + hostPath;
    return false;
  }
  std::string full = real;
  free(real);
  if (full.back() != '/') full += '/';
  full += name;
  std::u16string device = Utf8ToText(full);
  for (char16_t& c : device) {
    if (c == u'/') c = u'\\';
  }
  if (device.size() >= MAX_PATH) {
    *pError = "path too long: " + hostPath;
    return false;
  }
  *pDevice = device;
  return true;
}

static int g_nReports = 0;

// Prints a dropped line as "host path:line: reason".
static void PrintReport(LPCWSTR pszFile, int nLine, LPCWSTR pszReason) {
  size_t n = 0;
  while (pszFile[n]) n++;
  std::string file = TextToUtf8(pszFile, n);
  for (char& c : file) {
    if (c == '\\') c = '/';
  }
  n = 0;
  while (pszReason[n]) n++;
  printf("%s:%d: %s\n", file.c_str(), nLine, TextToUtf8(pszReason, n).c_str());
  g_nReports++;
}

struct LoadOptions {
  bool fBookmarks = false;
  std::string templates;  // host path of the templates file, or empty
  std::string pattern;    // host pattern of the files to load
};

static bool ParseLoadOptions(int argc, char** argv, LoadOptions* pOptions, std::string* pError) {
  for (int i = 0; i < argc; i++) {
    std::string arg = argv[i];
    if (arg == "--bookmarks") {
      pOptions->fBookmarks = true;
    } else if (arg == "--templates") {
      if (++i >= argc) {
        *pError = "--templates needs a FILE";
        return false;
      }
      pOptions->templates = argv[i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      *pError = "unknown option " + arg;
      return false;
    } else if (pOptions->pattern.empty()) {
      pOptions->pattern = arg;
    } else {
      *pError = "more than one PATTERN";
      return false;
    }
  }
  if (pOptions->pattern.empty()) {
    *pError = "no PATTERN given";
    return false;
  }
  if (pOptions->fBookmarks && !pOptions->templates.empty()) {
    *pError = "--templates does not apply to --bookmarks";
    return false;
  }
  return true;
}

static bool EndsWithNoCase(const std::string& s, const char* pszSuffix) {
  size_t n = strlen(pszSuffix);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, pszSuffix) == 0;
}

// Loads as the agent does. Bookmarks (--bookmarks, or a pattern ending in .bmx): extended nodes
// under "Win32 bookmarks tree". Otherwise the templates of --templates first and the pattern as
// applications under "Win32 applications tree"; without --templates a pattern ending in .tmx is
// loaded as the templates tree itself, any other with an empty templates root (the agent's
// fallback when 0.tmx is missing). *ppTemplates receives a separate templates tree to free.
static Node* LoadLikeTheAgent(LoadOptions* pOptions, Node** ppTemplates, std::string* pError) {
  if (!DeviceMountRoot("/")) {
    *pError = "cannot use the host file system";
    return NULL;
  }
  std::u16string pattern;
  if (!DevicePath(pOptions->pattern, &pattern, pError)) return NULL;
  if (pOptions->templates.empty() && EndsWithNoCase(pOptions->pattern, ".bmx")) pOptions->fBookmarks = true;
  Node* pRoot = NULL;
  if (pOptions->fBookmarks) {
    pRoot = LoadTree(pattern.c_str(), BOOKMARKS_ROOT_NAME, NULL, TRUE);
  } else if (pOptions->templates.empty() && EndsWithNoCase(pOptions->pattern, ".tmx")) {
    Node* pTemplates = NULL;
    pRoot = LoadTree(pattern.c_str(), TEMPLATES_ROOT_NAME, &pTemplates, FALSE);
  } else {
    if (!pOptions->templates.empty()) {
      std::u16string templates;
      if (!DevicePath(pOptions->templates, &templates, pError)) return NULL;
      LoadTree(templates.c_str(), TEMPLATES_ROOT_NAME, ppTemplates, FALSE);
      if (!*ppTemplates) {
        *pError = "no templates in " + pOptions->templates;
        return NULL;
      }
    } else {
      *ppTemplates = NodeCreate();
      (*ppTemplates)->pszName = StringDuplicate(TEMPLATES_ROOT_NAME, -1);
    }
    pRoot = LoadTree(pattern.c_str(), APPLICATIONS_ROOT_NAME, ppTemplates, FALSE);
  }
  if (!pRoot) *pError = "no database file matches " + pOptions->pattern;
  return pRoot;
}

static int Dump(int argc, char** argv) {
  LoadOptions options;
  std::string error;
  if (!ParseLoadOptions(argc, argv, &options, &error)) return Fail(error);
  Node* pTemplates = NULL;
  Node* pRoot = LoadLikeTheAgent(&options, &pTemplates, &error);
  if (!pRoot) {
    NodeFree(pTemplates);
    return Fail(error);
  }
  std::string text = DumpTree(pRoot, options.fBookmarks);
  fwrite(text.data(), 1, text.size(), stdout);
  NodeFree(pRoot);
  NodeFree(pTemplates);
  return 0;
}

static int Check(int argc, char** argv) {
  LoadOptions options;
  std::string error;
  if (!ParseLoadOptions(argc, argv, &options, &error)) return Fail(error);
  g_pfnLoadReport = PrintReport;
  Node* pTemplates = NULL;
  Node* pRoot = LoadLikeTheAgent(&options, &pTemplates, &error);
  g_pfnLoadReport = NULL;
  NodeFree(pRoot);
  NodeFree(pTemplates);
  if (!pRoot) return Fail(error);
  return g_nReports > 0 ? 1 : 0;
}

int main(int argc, char** argv) {
  if (argc < 2) return Fail(kUsage);
  std::string command = argv[1];
  if (command == "scramble" || command == "descramble") {
    if (argc != 4) return Fail(std::string(kUsage));
    return command == "scramble" ? Scramble(argv[2], argv[3]) : Descramble(argv[2], argv[3]);
  }
  if (command == "dump") return Dump(argc - 2, argv + 2);
  if (command == "check") return Check(argc - 2, argv + 2);
  return Fail("unknown command " + command + "; " + kUsage);
}
