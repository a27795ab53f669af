// The registry's file: a readable text form of the whole tree, loaded at boot and saved at
// shutdown.
//
//   OSTREL-REGISTRY 1
//   ; a comment
//   key HKEY_LOCAL_MACHINE "Software" "Microsoft" "Active Desktop"
//   value "DesktopEnabled" dword 1
//   value "URL" sz "http://example.com/"
//   value "" sz "the default value"
//   value "List" multi_sz "one" "two"
//   value "Blob" hex 3 01 ff 7a
//
// A key line names a root and the path below it; the value lines after it belong to that key.
// Texts are in double quotes; printable ASCII stands for itself except \ and ", which are written
// \\ and \"; every other UTF-16 unit is written \uXXXX. The typed forms (dword, sz, expand_sz,
// multi_sz) are used only when they give back the stored bytes exactly; any other value is
// written as "hex <type> <bytes>", so every value round-trips byte for byte.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "internal_fs.h"
#include "internal_registry.h"

namespace {

const char kHeader[] = "OSTREL-REGISTRY 1";

// ---- Writing ---------------------------------------------------------------------------------

void PutQuoted(std::string* out, const std::u16string& text) {
  *out += '"';
  for (WCHAR c : text) {
    if (c == u'\\' || c == u'"') {
      *out += '\\';
      *out += (char)c;
    } else if (c >= 0x20 && c < 0x7F) {
      *out += (char)c;
    } else {
      char buf[8];
      snprintf(buf, sizeof buf, "\\u%04X", (unsigned)c);
      *out += buf;
    }
  }
  *out += '"';
}

// The UTF-16 units of data when it has an even length.
bool AsUnits(const std::vector<BYTE>& data, std::u16string* pUnits) {
  if (data.size() % 2) return false;
  pUnits->clear();
  for (size_t i = 0; i < data.size(); i += 2) *pUnits += (WCHAR)(data[i] | (data[i + 1] << 8));
  return true;
}

// The typed form of a value (without "value <name> "), or "" when only hex gives it exactly.
std::string TypedForm(const RegValue& v) {
  std::string out;
  std::u16string units;
  if (v.dwType == REG_DWORD && v.data.size() == 4) {
    DWORD d = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | ((DWORD)v.data[3] << 24);
    return "dword " + std::to_string(d);
  }
  if ((v.dwType == REG_SZ || v.dwType == REG_EXPAND_SZ) && AsUnits(v.data, &units) &&
      !units.empty() && units.back() == 0 && units.find(u'\0') == units.size() - 1) {
    out = v.dwType == REG_SZ ? "sz " : "expand_sz ";
    PutQuoted(&out, units.substr(0, units.size() - 1));
    return out;
  }
  // multi_sz: non-empty texts each ended by a NUL, then one more NUL.
  if (v.dwType == REG_MULTI_SZ && AsUnits(v.data, &units) && units.size() >= 2 &&
      units[units.size() - 1] == 0 && units[units.size() - 2] == 0 &&
      units.find(std::u16string(2, u'\0')) == units.size() - 2 && units[0] != 0) {
    out = "multi_sz";
    size_t start = 0;
    while (start < units.size() - 1) {
      size_t end = units.find(u'\0', start);
      out += ' ';
      PutQuoted(&out, units.substr(start, end - start));
      start = end + 1;
    }
    return out;
  }
  return "";
}

void PutValue(std::string* out, const RegValue& v) {
  *out += "value ";
  PutQuoted(out, v.name);
  std::string typed = TypedForm(v);
  if (!typed.empty()) {
    *out += ' ' + typed;
  } else {
    *out += " hex " + std::to_string(v.dwType);
    char buf[4];
    for (BYTE b : v.data) {
      snprintf(buf, sizeof buf, " %02x", b);
      *out += buf;
    }
  }
  *out += '\n';
}

void PutKey(std::string* out, const RegKey* key, const std::string& rootName,
            const std::vector<std::u16string>& path) {
  // A key line for every key with values and for every leaf; the keys between are implied.
  bool fLeaf = !path.empty() && key->children.empty();
  if (fLeaf || !key->values.empty()) {
    *out += "key " + rootName;
    for (const std::u16string& part : path) {
      *out += ' ';
      PutQuoted(out, part);
    }
    *out += '\n';
    for (const RegValue& v : key->values) PutValue(out, v);
  }
  for (const RegKey* child : key->children) {
    std::vector<std::u16string> childPath = path;
    childPath.push_back(child->name);
    PutKey(out, child, rootName, childPath);
  }
}

// ---- Reading ---------------------------------------------------------------------------------

// Reads the words of one line: bare words and quoted texts (unescaped). False with *pError set.
struct Token {
  bool fQuoted;          // a quoted text
  std::string word;      // a bare word
  std::u16string text;   // a quoted text, unescaped
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Tokenize(const std::string& line, std::vector<Token>* pTokens, std::string* pError) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '"') {
      Token t{true, "", u""};
      for (++i;; ++i) {
        if (i >= line.size()) return *pError = "unterminated text", false;
        char d = line[i];
        if (d == '"') break;
        if ((unsigned char)d < 0x20 || (unsigned char)d >= 0x7F)
          return *pError = "character outside printable ASCII in a text", false;
        if (d != '\\') {
          t.text += (WCHAR)d;
          continue;
        }
        if (++i >= line.size()) return *pError = "unterminated text", false;
        d = line[i];
        if (d == '\\' || d == '"') {
          t.text += (WCHAR)d;
        } else if (d == 'u' && i + 4 < line.size()) {
          int v = 0;
          for (int k = 1; k <= 4; ++k) {
            int h = HexDigit(line[i + k]);
            if (h < 0) return *pError = "bad \\u escape", false;
            v = v * 16 + h;
          }
          t.text += (WCHAR)v;
          i += 4;
        } else {
          return *pError = "bad escape in a text", false;
        }
      }
      ++i;
      if (i < line.size() && line[i] != ' ' && line[i] != '\t')
        return *pError = "text not followed by a space", false;
      pTokens->push_back(t);
    } else {
      size_t end = line.find_first_of(" \t\"", i);
      if (end == std::string::npos) end = line.size();
      pTokens->push_back(Token{false, line.substr(i, end - i), u""});
      i = end;
    }
  }
  return true;
}

// Parses a whole decimal number that fits 32 bits.
bool ParseDword(const std::string& word, DWORD* pValue) {
  if (word.empty() || word.size() > 10) return false;
  uint64_t v = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (uint64_t)(c - '0');
  }
  if (v > 0xFFFFFFFFull) return false;
  *pValue = (DWORD)v;
  return true;
}

void AppendUnits(std::vector<BYTE>* pData, const std::u16string& text, bool fTerminate) {
  for (WCHAR c : text) {
    pData->push_back((BYTE)(c & 0xFF));
    pData->push_back((BYTE)(c >> 8));
  }
  if (fTerminate) {
    pData->push_back(0);
    pData->push_back(0);
  }
}

// Applies one value line (tokens after "value") to key. False with *pError set.
bool ParseValue(RegKey* key, const std::vector<Token>& t, std::string* pError) {
  if (t.size() < 3 || !t[1].fQuoted || t[2].fQuoted) return *pError = "expected: value \"name\" <type> ...", false;
  const std::string& type = t[2].word;
  std::vector<BYTE> data;
  DWORD dwType;
  if (type == "dword") {
    DWORD d;
    if (t.size() != 4 || t[3].fQuoted || !ParseDword(t[3].word, &d))
      return *pError = "dword needs one number from 0 to 4294967295", false;
    dwType = REG_DWORD;
    for (int k = 0; k < 4; ++k) data.push_back((BYTE)(d >> (8 * k)));
  } else if (type == "sz" || type == "expand_sz") {
    if (t.size() != 4 || !t[3].fQuoted) return *pError = type + " needs one quoted text", false;
    dwType = type == "sz" ? REG_SZ : REG_EXPAND_SZ;
    AppendUnits(&data, t[3].text, true);
  } else if (type == "multi_sz") {
    if (t.size() < 4) return *pError = "multi_sz needs at least one quoted text", false;
    for (size_t k = 3; k < t.size(); ++k) {
      if (!t[k].fQuoted) return *pError = "multi_sz takes quoted texts only", false;
      AppendUnits(&data, t[k].text, true);
    }
    data.push_back(0);
    data.push_back(0);
    dwType = REG_MULTI_SZ;
  } else if (type == "hex") {
    if (t.size() < 4 || t[3].fQuoted || !ParseDword(t[3].word, &dwType))
      return *pError = "hex needs a type number", false;
    for (size_t k = 4; k < t.size(); ++k) {
      const std::string& w = t[k].word;
      if (t[k].fQuoted || w.size() != 2 || HexDigit(w[0]) < 0 || HexDigit(w[1]) < 0)
        return *pError = "hex bytes are two hexadecimal digits each", false;
      data.push_back((BYTE)(HexDigit(w[0]) * 16 + HexDigit(w[1])));
    }
  } else {
    return *pError = "unknown value type '" + type + "'", false;
  }
  RegPutValue(key, t[1].text, dwType, data.data(), data.size());
  return true;
}

// Applies one key line; *ppKey becomes the key named. False with *pError set.
bool ParseKey(const std::vector<Token>& t, RegKey** ppKey, std::string* pError) {
  if (t.size() < 2 || t[1].fQuoted) return *pError = "expected: key <root> \"name\" ...", false;
  std::u16string rootName(t[1].word.begin(), t[1].word.end());
  RegKey* key = RegRootByName(rootName);
  if (!key) return *pError = "unknown root '" + t[1].word + "'", false;
  for (size_t k = 2; k < t.size(); ++k) {
    const std::u16string& name = t[k].text;
    if (!t[k].fQuoted || name.empty() || name.size() > 255 || name.find(u'\\') != std::u16string::npos)
      return *pError = "key names are quoted, 1 to 255 characters, without a backslash", false;
    bool fCreated;
    key = RegGetChild(key, name, &fCreated);
  }
  *ppKey = key;
  return true;
}

bool ParseText(const std::string& text, std::string* pError, int* pLine) {
  RegKey* key = nullptr;
  size_t pos = 0;
  for (int line = 1; pos < text.size() || line == 1; ++line) {
    *pLine = line;
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string s = text.substr(pos, end - pos);
    pos = end + 1;
    if (!s.empty() && s.back() == '\r') s.pop_back();
    if (line == 1) {
      if (s != kHeader) return *pError = std::string("first line is not \"") + kHeader + "\"", false;
      continue;
    }
    if (s.find('\0') != std::string::npos) return *pError = "NUL byte in the line", false;
    size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos || s[first] == ';') continue;  // blank line or comment
    std::vector<Token> tokens;
    if (!Tokenize(s, &tokens, pError)) return false;
    if (tokens[0].fQuoted) return *pError = "a line starts with 'key' or 'value'", false;
    if (tokens[0].word == "key") {
      if (!ParseKey(tokens, &key, pError)) return false;
    } else if (tokens[0].word == "value") {
      if (!key) return *pError = "value before any key", false;
      if (!ParseValue(key, tokens, pError)) return false;
    } else {
      return *pError = "unknown line '" + tokens[0].word + "'", false;
    }
  }
  return true;
}

}  // namespace

bool RegLoadFromFile(const std::string& hostPath, std::string* pError) {
  std::lock_guard<std::mutex> lock(g_regLock);
  RegClearLocked();
  FILE* f = fopen(hostPath.c_str(), "rb");
  if (!f && errno == ENOENT) return true;  // no file yet: an empty registry
  if (!f) {
    if (pError) *pError = hostPath + ": cannot be opened: " + strerror(errno);
    return false;
  }
  std::string text;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  bool fReadError = ferror(f) != 0;
  fclose(f);
  std::string error;
  int line = 0;
  if (fReadError) {
    error = "cannot be read";
  } else if (ParseText(text, &error, &line)) {
    return true;
  }
  RegClearLocked();
  if (pError) *pError = hostPath + (line ? ":" + std::to_string(line) : std::string()) + ": " + error;
  return false;
}

bool RegSaveToFile(const std::string& hostPath) {
  std::string text = std::string(kHeader) + "\n";
  {
    std::lock_guard<std::mutex> lock(g_regLock);
    for (int i = 0; i < kRegRootCount; ++i) {
      RegKey* root = RegRoot(i);
      std::string rootName(root->name.begin(), root->name.end());
      PutKey(&text, root, rootName, {});
    }
  }
  std::string tmp = hostPath + ".tmp";
  FILE* f = fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool fOk = fwrite(text.data(), 1, text.size(), f) == text.size();
  fOk = fflush(f) == 0 && fOk;
  fOk = fclose(f) == 0 && fOk;
  if (fOk && rename(tmp.c_str(), hostPath.c_str()) == 0) return true;
  remove(tmp.c_str());
  return false;
}
