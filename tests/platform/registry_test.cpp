// Tests of the registry: keys and values, enumeration edge cases, deletion, threads, and the
// registry file (round trip and damaged files).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../../platform/src/internal_fs.h"
#include "wince.h"

namespace {

const BYTE* B(const void* p) { return static_cast<const BYTE*>(p); }

DWORD Sz(const WCHAR* s) { return (DWORD)((wcslen(s) + 1) * sizeof(WCHAR)); }

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { RegReset(); }
  void TearDown() override { RegReset(); }

  // Creates root\path and returns the open key.
  HKEY Create(HKEY root, const WCHAR* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    return key;
  }
  void SetDword(HKEY key, const WCHAR* name, DWORD v) {
    EXPECT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, B(&v), 4), ERROR_SUCCESS);
  }
  void SetSz(HKEY key, const WCHAR* name, const WCHAR* text) {
    EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, B(text), Sz(text)), ERROR_SUCCESS);
  }
};

// A canonical dump of the whole registry, for comparing two states.
void Dump(HKEY key, const std::u16string& path, std::u16string* out) {
  for (DWORD i = 0;; ++i) {
    WCHAR name[300];
    DWORD cchName = 300, type = 0, cb = 0;
    LONG r = RegEnumValueW(key, i, name, &cchName, nullptr, &type, nullptr, &cb);
    if (r == ERROR_NO_MORE_ITEMS) break;
    EXPECT_EQ(r, ERROR_SUCCESS);
    std::vector<BYTE> data(cb + 1);
    DWORD cb2 = cb;
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, nullptr, data.data(), &cb2), ERROR_SUCCESS);
    *out += path + u" [" + name + u"] " + (char16_t)(u'0' + type) + u" ";
    for (DWORD k = 0; k < cb; ++k) *out += (char16_t)(0x100 + data[k]);
    *out += u"\n";
  }
  for (DWORD i = 0;; ++i) {
    WCHAR name[300];
    DWORD cchName = 300;
    LONG r = RegEnumKeyExW(key, i, name, &cchName, nullptr, nullptr, nullptr, nullptr);
    if (r == ERROR_NO_MORE_ITEMS) break;
    EXPECT_EQ(r, ERROR_SUCCESS);
    HKEY child;
    EXPECT_EQ(RegOpenKeyExW(key, name, 0, KEY_READ, &child), ERROR_SUCCESS);
    *out += path + u"\\" + name + u"\n";
    Dump(child, path + u"\\" + name, out);
    RegCloseKey(child);
  }
}

std::u16string DumpAll() {
  std::u16string out;
  Dump(HKEY_LOCAL_MACHINE, u"HKLM", &out);
  Dump(HKEY_CURRENT_USER, u"HKCU", &out);
  Dump(HKEY_CLASSES_ROOT, u"HKCR", &out);
  return out;
}

TEST_F(RegistryTest, CreateOpenSetQuery) {
  DWORD disp = 0;
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Brenvik2\\Ostrel", 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, (DWORD)REG_CREATED_NEW_KEY);
  SetSz(key, u"InstDir", u"\\Program Files\\Ostrel");
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\brenvik2\\OSTREL", 0, nullptr, 0, 0,
                            nullptr, &key, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, (DWORD)REG_OPENED_EXISTING_KEY);
  RegCloseKey(key);

  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\BRENVIK2\\ostrel", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  WCHAR buf[MAX_PATH];
  DWORD type = 0, cb = sizeof buf;
  ASSERT_EQ(RegQueryValueExW(key, u"INSTDIR", nullptr, &type, (LPBYTE)buf, &cb),
            ERROR_SUCCESS);
  EXPECT_EQ(type, (DWORD)REG_SZ);
  EXPECT_EQ(cb, Sz(u"\\Program Files\\Ostrel"));
  EXPECT_EQ(std::u16string(buf), u"\\Program Files\\Ostrel");
  EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, &type, (LPBYTE)buf, &cb), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Nobody", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Brenvik2", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);  // roots are separate trees
}

TEST_F(RegistryTest, QueryValueSizes) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Active Desktop");
  SetDword(key, u"DesktopEnabled", 1);
  SetSz(key, u"Title", u"twelve chars");  // 26 bytes with the terminator
  struct Case { const WCHAR* name; bool fBuffer; DWORD cbIn; LONG result; DWORD cbOut; };
  static const Case kCases[] = {
      {u"Title", false, 0, ERROR_SUCCESS, 26},     // NULL data: the size
      {u"Title", true, 26, ERROR_SUCCESS, 26},
      {u"Title", true, 25, ERROR_MORE_DATA, 26},   // too small: the size needed
      {u"Title", true, 0, ERROR_MORE_DATA, 26},
      {u"DesktopEnabled", true, 4, ERROR_SUCCESS, 4},
      {u"DesktopEnabled", true, 3, ERROR_MORE_DATA, 4},
      {u"Nothing", true, 100, ERROR_FILE_NOT_FOUND, 100},
  };
  for (const Case& c : kCases) {
    BYTE buf[64];
    memset(buf, 0xEE, sizeof buf);
    DWORD cb = c.cbIn, type = 99;
    EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, c.fBuffer ? buf : nullptr, &cb), c.result)
        << "case " << (&c - kCases);
    EXPECT_EQ(cb, c.cbOut) << "case " << (&c - kCases);
    if (c.result == ERROR_MORE_DATA) {
      EXPECT_EQ(buf[0], 0xEE) << "a short buffer is not written";
    }
  }
  DWORD v = 0, cb = 4;
  EXPECT_EQ(RegQueryValueExW(key, u"DesktopEnabled", nullptr, nullptr, (LPBYTE)&v, &cb), ERROR_SUCCESS);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(RegQueryValueExW(key, u"Title", nullptr, nullptr, (LPBYTE)&v, nullptr), ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
}

TEST_F(RegistryTest, EnumerateSubkeysWithASmallNameBuffer) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Active Desktop");
  // Subkeys come in name order without regard to case, whatever the order of creation.
  static const WCHAR* const kNames[] = {u"item2", u"Item1", u"ABCDEFGHIJ", u"ABCDEFGHI", u"LongNameItem"};
  for (const WCHAR* name : kNames) RegCloseKey(Create(key, name));
  struct Case { DWORD index; DWORD cchBuf; LONG result; DWORD cchOut; const WCHAR* name; };
  static const Case kCases[] = {
      {0, 10, ERROR_SUCCESS, 9, u"ABCDEFGHI"},     // 9 characters fit a buffer of 10
      {1, 10, ERROR_MORE_DATA, 11, nullptr},       // 10 do not: 11 needed with the terminator
      {1, 11, ERROR_SUCCESS, 10, u"ABCDEFGHIJ"},
      {2, 10, ERROR_SUCCESS, 5, u"Item1"},
      {3, 10, ERROR_SUCCESS, 5, u"item2"},
      {4, 10, ERROR_MORE_DATA, 13, nullptr},       // the 12-character name
      {4, 0, ERROR_MORE_DATA, 13, nullptr},
      {5, 10, ERROR_NO_MORE_ITEMS, 10, nullptr},   // the end
      {99, 10, ERROR_NO_MORE_ITEMS, 10, nullptr},
  };
  for (const Case& c : kCases) {
    WCHAR buf[32];
    buf[0] = u'#';
    DWORD cch = c.cchBuf;
    EXPECT_EQ(RegEnumKeyExW(key, c.index, buf, &cch, nullptr, nullptr, nullptr, nullptr), c.result)
        << "case " << (&c - kCases);
    EXPECT_EQ(cch, c.cchOut) << "case " << (&c - kCases);
    if (c.name) {
      EXPECT_EQ(std::u16string(buf), c.name);
    } else {
      EXPECT_EQ(buf[0], u'#') << "nothing written, case " << (&c - kCases);
    }
  }
  DWORD nKeys = 0, maxLen = 0;
  EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &nKeys, &maxLen, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(nKeys, 5u);
  EXPECT_EQ(maxLen, 12u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, LongKeyNames) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\Long");
  std::u16string longest(255, u'k'), tooLong(256, u'k');
  HKEY sub = nullptr;
  EXPECT_EQ(RegCreateKeyExW(key, tooLong.c_str(), 0, nullptr, 0, 0, nullptr, &sub, nullptr),
            ERROR_INVALID_PARAMETER);
  ASSERT_EQ(RegCreateKeyExW(key, longest.c_str(), 0, nullptr, 0, 0, nullptr, &sub, nullptr), ERROR_SUCCESS);
  RegCloseKey(sub);
  WCHAR name[256];
  DWORD cch = 255;
  EXPECT_EQ(RegEnumKeyExW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(cch, 256u);
  EXPECT_EQ(RegEnumKeyExW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(cch, 255u);
  EXPECT_EQ(std::u16string(name), longest);
  RegCloseKey(key);
}

TEST_F(RegistryTest, EnumerateValuesWithSmallBuffers) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Microsoft\\MRU");
  SetSz(key, u"a", u"\\My Documents\\letter.pwd");
  SetSz(key, u"SixteenCharsName", u"x");           // 16 characters: too long for 16 with terminator
  std::u16string big(300, u'b');                  // 602 bytes: more than 522
  SetSz(key, u"big", big.c_str());
  SetDword(key, u"n", 7);
  struct Case { DWORD index; LONG result; DWORD cchName; DWORD cbData; DWORD type; };
  static const Case kCases[] = {
      {0, ERROR_SUCCESS, 1, Sz(u"\\My Documents\\letter.pwd"), REG_SZ},
      {1, ERROR_MORE_DATA, 17, 4, REG_SZ},
      {2, ERROR_MORE_DATA, 16, 602, REG_SZ},
      {3, ERROR_SUCCESS, 1, 4, REG_DWORD},
      {4, ERROR_NO_MORE_ITEMS, 16, 522, 0},
  };
  for (const Case& c : kCases) {
    WCHAR name[16];
    BYTE data[522];
    DWORD cchName = 16, cbData = sizeof data, type = 0;
    EXPECT_EQ(RegEnumValueW(key, c.index, name, &cchName, nullptr, &type, data, &cbData), c.result)
        << "index " << c.index;
    EXPECT_EQ(cchName, c.cchName) << "index " << c.index;
    EXPECT_EQ(cbData, c.cbData) << "index " << c.index;
    EXPECT_EQ(type, c.type) << "index " << c.index;
  }
  RegCloseKey(key);
}

TEST_F(RegistryTest, DeleteValuesAndKeys) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\A");
  HKEY deep = Create(key, u"B\\C");
  SetDword(key, u"v", 1);
  EXPECT_EQ(RegDeleteValueW(key, u"V"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, u"v"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\a"), ERROR_SUCCESS);  // with its subkeys
  HKEY again;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\A\\B", 0, 0, &again), ERROR_FILE_NOT_FOUND);
  // Handles still open on deleted keys fail cleanly and can be closed.
  DWORD v = 1;
  EXPECT_EQ(RegSetValueExW(deep, u"x", 0, REG_DWORD, B(&v), 4), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(deep), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\A"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, nullptr), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, SafeFromSeveralThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        WCHAR path[64];
        wsprintfW(path, u"Software\\Shared\\K%d", i % 10);
        HKEY key;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, 0, nullptr, &key, nullptr) != ERROR_SUCCESS) continue;
        WCHAR name[16];
        wsprintfW(name, u"T%dV%d", t, i);
        DWORD v = (DWORD)i;
        RegSetValueExW(key, name, 0, REG_DWORD, B(&v), 4);
        RegCloseKey(key);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  HKEY shared;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Shared", 0, 0, &shared), ERROR_SUCCESS);
  DWORD total = 0;
  for (int k = 0; k < 10; ++k) {
    WCHAR name[8];
    wsprintfW(name, u"K%d", k);
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(shared, name, 0, 0, &key), ERROR_SUCCESS);
    DWORD n = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &n, nullptr,
                     nullptr, nullptr, nullptr);
    total += n;
    RegCloseKey(key);
  }
  EXPECT_EQ(total, 800u);
  RegCloseKey(shared);
}

class RegistryFileTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    char tmpl[] = "/tmp/ostrel-reg-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    file_ = dir_ + "/registry.txt";
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    RegistryTest::TearDown();
  }
  void Write(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }
  std::string dir_, file_;
};

TEST_F(RegistryFileTest, SaveAndLoadRoundTripEveryByte) {
  HKEY ad = Create(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Active Desktop");
  SetDword(ad, u"DesktopEnabled", 1);
  SetDword(ad, u"WndHeight1", 0xFFFFFFFFu);
  HKEY item = Create(ad, u"Item \"1\" \x00E9\x4E2D");
  SetSz(item, u"URL", u"http://example.com/a\\b\"c\"");
  SetSz(item, u"", u"default value");
  const WCHAR multi[] = u"one\0two\0";
  EXPECT_EQ(RegSetValueExW(item, u"Multi", 0, REG_MULTI_SZ, B(multi), sizeof multi), ERROR_SUCCESS);
  const BYTE odd[] = {0x41, 0x00, 0x42};           // an odd number of bytes
  EXPECT_EQ(RegSetValueExW(item, u"Odd", 0, REG_SZ, odd, 3), ERROR_SUCCESS);
  const WCHAR noEnd[] = {u'h', u'i'};              // no terminator
  EXPECT_EQ(RegSetValueExW(item, u"NoEnd", 0, REG_SZ, B(noEnd), 4), ERROR_SUCCESS);
  const WCHAR inner[] = {u'a', 0, u'b', 0};        // a NUL inside
  EXPECT_EQ(RegSetValueExW(item, u"Inner", 0, REG_EXPAND_SZ, B(inner), 8), ERROR_SUCCESS);
  const WCHAR lone[] = {0xD800, u'\n', u'\t', 0};  // a lone surrogate and control characters
  EXPECT_EQ(RegSetValueExW(item, u"Name\nwith\\odd \"chars\"", 0, REG_SZ, B(lone), 8), ERROR_SUCCESS);
  BYTE all[256];
  for (int i = 0; i < 256; ++i) all[i] = (BYTE)i;
  EXPECT_EQ(RegSetValueExW(item, u"Bytes", 0, REG_BINARY, all, 256), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(item, u"Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(item, u"Short dword", 0, REG_DWORD, all, 3), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(item, u"Custom", 0, 0x12345, all + 10, 5), ERROR_SUCCESS);
  RegCloseKey(Create(HKEY_CURRENT_USER, u"Empty\\Leaf"));  // keys without values survive too
  SetSz(HKEY_CLASSES_ROOT, u"RootValue", u"on a root");
  RegCloseKey(item);
  RegCloseKey(ad);

  std::u16string before = DumpAll();
  ASSERT_TRUE(RegSaveToFile(file_));
  EXPECT_FALSE(std::filesystem::exists(file_ + ".tmp"));
  RegReset();
  EXPECT_EQ(DumpAll(), u"");
  std::string error;
  ASSERT_TRUE(RegLoadFromFile(file_, &error)) << error;
  EXPECT_EQ(DumpAll(), before);
  // Saving again gives the same text: the form is stable.
  std::ifstream first(file_, std::ios::binary);
  std::string text1((std::istreambuf_iterator<char>(first)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(RegSaveToFile(file_));
  std::ifstream second(file_, std::ios::binary);
  std::string text2((std::istreambuf_iterator<char>(second)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text1, text2);
  EXPECT_NE(text1.find("value \"DesktopEnabled\" dword 1\n"), std::string::npos) << text1;
}

TEST_F(RegistryFileTest, HandWrittenFileLoads) {
  Write("OSTREL-REGISTRY 1\r\n"
        "; the shell's settings\r\n"
        "\r\n"
        "key HKEY_LOCAL_MACHINE \"Software\" \"Microsoft\" \"Active Desktop\"\r\n"
        "  value \"DesktopEnabled\" dword 0\r\n"
        "key HKEY_CURRENT_USER \"Software\" \"Brenvik2\" \"Ostrel\"\n"
        "value \"InstDir\" sz \"\\\\Program Files\\\\Ostrel\"\n");
  std::string error;
  ASSERT_TRUE(RegLoadFromFile(file_, &error)) << error;
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Brenvik2\\Ostrel", 0, 0, &key), ERROR_SUCCESS);
  WCHAR buf[64];
  DWORD cb = sizeof buf;
  ASSERT_EQ(RegQueryValueExW(key, u"InstDir", nullptr, nullptr, (LPBYTE)buf, &cb), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(buf), u"\\Program Files\\Ostrel");
  RegCloseKey(key);
}

TEST_F(RegistryFileTest, DamagedFilesNameTheFileAndLine) {
  struct Case { std::string text; int line; const char* what; };
  const std::string h = "OSTREL-REGISTRY 1\n";
  const Case kCases[] = {
      {"", 1, "first line"},
      {"REGEDIT4\n", 1, "first line"},
      {h + "value \"x\" dword 1\n", 2, "value before any key"},
      {h + "key HKEY_NOWHERE \"a\"\n", 2, "unknown root"},
      {h + "key HKEY_LOCAL_MACHINE Software\n", 2, "key names"},
      {h + "key HKEY_LOCAL_MACHINE \"a\\\\b\"\n", 2, "key names"},
      {h + "key HKEY_LOCAL_MACHINE \"a\"\nvalue \"x\" dword 4294967296\n", 3, "dword"},
      {h + "key HKEY_LOCAL_MACHINE \"a\"\nvalue \"x\" dword\n", 3, "dword"},
      {h + "key HKEY_LOCAL_MACHINE \"a\"\nvalue \"x\" sz \"open\n", 3, "unterminated"},
      {h + "key HKEY_LOCAL_MACHINE \"a\"\nvalue \"x\" sz \"\\q\"\n", 3, "escape"},
      {h + "key HKEY_LOCAL_MACHINE \"a\"\nvalue \"x\" sz \"\\u12G4\"\n", 3, "escape"},
      {h + "key HKEY_LOCAL_MACHINE \"a\"\nvalue \"x\" hex 3 0g\n", 3, "hex"},
      {h + "key HKEY_LOCAL_MACHINE \"a\"\nvalue \"x\" hex 3 123\n", 3, "hex"},
      {h + "key HKEY_LOCAL_MACHINE \"a\"\nvalue \"x\" float 1.5\n", 3, "unknown value type"},
      {h + "\n\nkey HKEY_LOCAL_MACHINE \"a\"\nbogus\n", 5, "unknown line"},
      {h + "key HKEY_LOCAL_MACHINE \"a\"\nvalue \"x\" sz \"caf\xC3\xA9\"\n", 3, "ASCII"},
      {h + std::string("key HKEY_LOCAL_MACHINE \"a\"\0\n", 28), 2, "NUL"},
  };
  for (const Case& c : kCases) {
    RegReset();
    HKEY before = Create(HKEY_LOCAL_MACHINE, u"Before");  // a load always starts empty
    RegCloseKey(before);
    Write(c.text);
    std::string error;
    EXPECT_FALSE(RegLoadFromFile(file_, &error)) << c.text;
    std::string where = file_ + ":" + std::to_string(c.line) + ": ";
    EXPECT_EQ(error.compare(0, where.size(), where), 0) << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
    EXPECT_EQ(DumpAll(), u"") << "a damaged file leaves the registry empty: " << c.text;
  }
}

TEST_F(RegistryFileTest, MissingFileGivesAnEmptyRegistry) {
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"Old"));
  std::string error;
  EXPECT_TRUE(RegLoadFromFile(dir_ + "/none.txt", &error));
  EXPECT_EQ(DumpAll(), u"");
  EXPECT_FALSE(RegSaveToFile(dir_ + "/no/such/folder/registry.txt"));
}

}  // namespace
