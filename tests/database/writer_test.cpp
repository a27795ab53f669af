// Tests of the writer: the text byte for byte, write-then-load equality, texts at and beyond the
// loader's limits, the old file kept on every failure, a file missing after a write cut short put
// back, and the label stored for an emptied display name.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "dbtest.h"
#include "device.h"

namespace {

Node* Bookmark(Node* pParent, const char* pszName, LONG nOrdinal) {
  Node* p = NodeCreateExtended(W(pszName).c_str());
  NodeAppendChild(pParent, p, FALSE);
  p->nOrdinal = nOrdinal;
  return p;
}

LONG* Values(std::initializer_list<LONG> values) {
  LONG* p = (LONG*)HeapAlloc(GetProcessHeap(), 0, (values.size() + 1) * sizeof(LONG));
  p[0] = (LONG)values.size();
  LONG i = 1;
  for (LONG v : values) p[i++] = v;
  return p;
}

std::string Format(Node* pRoot) {
  DWORD cch = 0;
  LPWSTR psz = FormatTree(pRoot, TRUE, &cch);
  EXPECT_NE(psz, nullptr);
  std::string s;
  for (DWORD i = 0; psz && i < cch; i++) s += psz[i] < 128 ? (char)psz[i] : '?';
  LocalFree(psz);
  return s;
}

// The tree of the examples: a bookmark whose top node has two children, the second with one.
Node* SmallBookmarks() {
  Node* pRoot = NodeCreateExtended(BOOKMARKS_ROOT_NAME);
  Node* top = Bookmark(pRoot, "Contacts", 2);
  NodeSetDisplayName(top, TEXT("My \"best\" contact"));
  top->fMenuRoot = 1;
  NodeSetText(top, TEXT("\\Windows\\contacts.exe"));
  top->fHasText = TRUE;
  Node* list = Bookmark(top, "SysListView32", 0);
  list->fCompareCtrlId = TRUE;
  list->nCtrlId = 0xFFFFFFF0u;
  list->fHasValue = TRUE;
  list->lValue = -5;
  list->pValues = Values({1, 2, 3});
  Node* dlg = Bookmark(top, "Dialog", 1);
  dlg->fForeground = TRUE;
  dlg->dwCloseFlags = 2;
  NodeSetString(dlg, TEXT("zero"), 0);
  NodeSetString(dlg, TEXT("two\r\nlines"), 2);
  Node* edit = Bookmark(dlg, "Edit", 3);
  edit->fRequired = FALSE;
  edit->fCompareOrdinal = TRUE;
  edit->pValues = Values({7, 0x000A000D, -1, 4});
  return pRoot;
}

TEST(Writer, TextByteForByte) {
  Node* pRoot = SmallBookmarks();
  std::string block = std::string("\x04\0\0\0\x07\0\0\0\x0D\0\x0A\0\xFF\xFF\xFF\xFF\x04\0\0\0", 20);
  std::string blockChars;  // the 20 bytes as 10 characters, shown like Format shows them
  for (size_t i = 0; i < block.size(); i += 2) {
    WCHAR c = (WCHAR)((BYTE)block[i] | (BYTE)block[i + 1] << 8);
    blockChars += c < 128 ? (char)c : '?';
  }
  std::string expected =
      " 0 \"Contacts\" 3 1 0 0 1 1 0 0 0 0 0 \"\\Windows\\contacts.exe\" 0 0 0 1 \"My 'best' contact\"\r\n"
      "\t 1 \"SysListView32\" 1 1 0 0 1 0 1 4294967280 0 0 0 1 -5 3 1 2 3 0\r\n"
      "\t 1 \"Dialog\" 2 1 1 0 1 0 0 0 0 2 0 0 0 3 \"zero\" \"\" \"two  lines\"\r\n"
      "\t\t 2 \"Edit\" 4 0 0 0 1 0 0 0 1 0 0 0 4 0\r\n" +
      blockChars + "\r\n";
  EXPECT_EQ(Format(pRoot), expected);
  NodeFree(pRoot);
}

TEST(Writer, EmptyTreeAndNull) {
  DeviceRoot device;
  Node* pRoot = NodeCreateExtended(BOOKMARKS_ROOT_NAME);
  EXPECT_EQ(WriteTree(TEXT("\\BookMark.bmx"), pRoot, TRUE), 1);
  EXPECT_TRUE(device.Exists("BookMark.bmx"));
  EXPECT_TRUE(device.Read("BookMark.bmx").empty());
  EXPECT_EQ(LoadTree(TEXT("\\BookMark.bmx"), BOOKMARKS_ROOT_NAME, NULL, TRUE), nullptr);
  EXPECT_EQ(WriteTree(TEXT("\\BookMark.bmx"), NULL, TRUE), 0);
  NodeFree(pRoot);
}

// Writes, loads back and formats again: every written field, the shape and the order survive.
TEST(Writer, WriteThenLoadIsEqual) {
  DeviceRoot device;
  Node* pRoot = SmallBookmarks();
  Bookmark(pRoot, "Unknown", -1);  // an unknown application's bookmark
  ASSERT_EQ(WriteTree(TEXT("\\BookMark.bmx"), pRoot, TRUE), 1);
  std::vector<BYTE> stored = device.Read("BookMark.bmx");
  DWORD cch = 0;
  LPWSTR pszText = FormatTree(pRoot, TRUE, &cch);
  std::vector<BYTE> plain((BYTE*)pszText, (BYTE*)(pszText + cch));
  LocalFree(pszText);
  EXPECT_EQ(stored, Scrambled(plain));  // the file holds exactly the scrambled text
  EXPECT_FALSE(device.Exists("BookMark.bmx.tmp"));
  EXPECT_FALSE(device.Exists("BookMark.bmx.bak"));

  Node* pLoaded = LoadTree(TEXT("\\BookMark.bmx"), BOOKMARKS_ROOT_NAME, NULL, TRUE);
  ASSERT_NE(pLoaded, nullptr);
  EXPECT_EQ(Shape(pLoaded), "Win32 bookmarks tree:0{Contacts:2{SysListView32:0,Dialog:1{Edit:3}},Unknown:-1}");
  EXPECT_EQ(Format(pLoaded), Format(pRoot));
  Node* pEdit = pLoaded->pChild->pChild->pNext->pChild;
  EXPECT_EQ(pEdit->pValues[0], 4);
  EXPECT_EQ(pEdit->pValues[2], 0x000A000D);
  EXPECT_EQ(pLoaded->pChild->pChild->nCtrlId, 0xFFFFFFF0u);
  NodeFree(pLoaded);
  NodeFree(pRoot);
}

// Every text at (and beyond) its limit, five strings, extreme numbers: the longest line the
// writer can make fits the loader's node-line limit and loads back equal.
TEST(Writer, LongestLineLoadsBackWhole) {
  DeviceRoot device;
  Node* pRoot = NodeCreateExtended(BOOKMARKS_ROOT_NAME);
  Node* p = Bookmark(pRoot, std::string(DB_NAME_MAX + 20, 'N').c_str(), (LONG)0x80000001u);
  std::u16string text(DB_TEXT_MAX + 30, u'T');
  for (int i = 0; i < NODE_STRING_COUNT; i++) NodeSetString(p, (text + (char16_t)('0' + i)).c_str(), i);
  NodeSetText(p, text.c_str());
  NodeSetDisplayName(p, text.c_str());
  p->fHasText = TRUE;
  p->fHasValue = (BOOL)0x80000000u;
  p->lValue = (LONG)0x80000000u;
  p->pValues = Values({(LONG)0x80000000u, (LONG)0x80000000u, (LONG)0x80000000u});
  p->fRequired = p->fForeground = p->fMatchChildren = p->fCompareCtrlId = p->fCompareOrdinal = (BOOL)0x80000000u;
  p->nCtrlId = 0xFFFFFFFFu;
  p->dwCloseFlags = 0x80000000u;
  p->fMenuRoot = (LONG)0x80000000u;
  Node* pChild = Bookmark(p, "child", 0);  // a following line must not be swallowed

  std::string line = Format(pRoot);
  line = line.substr(0, line.find("\r\n") + 2);
  EXPECT_LE(line.size() - 1, (size_t)DB_NODE_LINE_MAX);  // the leading blank is indentation
  // Only the level, the template flag, the statement count, the string count and the has-text
  // flag are shorter than the widest number here: the line is within 64 characters of the limit.
  EXPECT_GE(line.size() - 1, (size_t)DB_NODE_LINE_MAX - 64);

  ASSERT_EQ(WriteTree(TEXT("\\BookMark.bmx"), pRoot, TRUE), 1);
  Node* pLoaded = LoadTree(TEXT("\\BookMark.bmx"), BOOKMARKS_ROOT_NAME, NULL, TRUE);
  ASSERT_NE(pLoaded, nullptr);
  ASSERT_NE(pLoaded->pChild, nullptr);
  Node* q = pLoaded->pChild;
  EXPECT_EQ(A(q->pszName), std::string(DB_NAME_MAX, 'N'));
  EXPECT_EQ(A(q->pszText), std::string(DB_TEXT_MAX, 'T'));
  EXPECT_EQ(A(q->pszDisplayName), std::string(DB_TEXT_MAX, 'T'));
  ASSERT_EQ(q->nStrings, 5);
  for (int i = 0; i < NODE_STRING_COUNT; i++) EXPECT_EQ(A(q->pszStrings[i]), std::string(DB_TEXT_MAX, 'T'));
  EXPECT_EQ(q->nOrdinal, (LONG)0x80000001u);
  EXPECT_EQ(q->lValue, (LONG)0x80000000u);
  EXPECT_EQ(q->nCtrlId, 0xFFFFFFFFu);
  EXPECT_EQ(q->pValues[3], (LONG)0x80000000u);
  EXPECT_EQ(Format(pLoaded), Format(pRoot));
  ASSERT_NE(q->pChild, nullptr);
  EXPECT_EQ(A(q->pChild->pszName), A(pChild->pszName));
  NodeFree(pLoaded);
  NodeFree(pRoot);
}

TEST(Writer, FailureKeepsTheOldFile) {
  DeviceRoot device;
  Node* pOld = SmallBookmarks();
  ASSERT_EQ(WriteTree(TEXT("\\BookMark.bmx"), pOld, TRUE), 1);
  std::vector<BYTE> before = device.Read("BookMark.bmx");
  ASSERT_FALSE(before.empty());

  // A text larger than the 1 MiB working buffer: nothing is written.
  Node* pBig = NodeCreateExtended(BOOKMARKS_ROOT_NAME);
  Node* p = Bookmark(pBig, "Big", 0);
  p->pValues = (LONG*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 300001 * sizeof(LONG));
  p->pValues[0] = 300000;
  EXPECT_EQ(FormatTree(pBig, TRUE, NULL), nullptr);
  EXPECT_EQ(WriteTree(TEXT("\\BookMark.bmx"), pBig, TRUE), 0);
  EXPECT_EQ(device.Read("BookMark.bmx"), before);
  EXPECT_FALSE(device.Exists("BookMark.bmx.tmp"));

  // The temporary file cannot be created (a folder holds its name): the old file stays.
  device.Write("BookMark.bmx.tmp/x", {1});
  EXPECT_EQ(WriteTree(TEXT("\\BookMark.bmx"), pOld, TRUE), 0);
  EXPECT_EQ(device.Read("BookMark.bmx"), before);

  // A folder that does not exist.
  EXPECT_EQ(WriteTree(TEXT("\\Missing\\BookMark.bmx"), pOld, TRUE), 0);
  NodeFree(pBig);
  NodeFree(pOld);
}

TEST(Writer, ReplacesAnExistingFile) {
  DeviceRoot device;
  device.Write("BookMark.bmx", {1, 2, 3});
  device.Write("BookMark.bmx.bak", {9});  // left over from an interrupted write
  Node* pRoot = SmallBookmarks();
  ASSERT_EQ(WriteTree(TEXT("\\bookmark.BMX"), pRoot, TRUE), 1);
  Node* pLoaded = LoadTree(TEXT("\\BookMark.bmx"), BOOKMARKS_ROOT_NAME, NULL, TRUE);
  EXPECT_EQ(Format(pLoaded), Format(pRoot));
  EXPECT_FALSE(device.Exists("BookMark.bmx.bak"));
  NodeFree(pLoaded);
  NodeFree(pRoot);
}

// A top node with an empty display name (the user emptied the proposed name) is written with
// the label the menu shows for it, so that it loads back with its menu root flag; a node below
// the top keeps its empty name (it loads back as none), and a display name that is not empty is
// written as it is.
TEST(Writer, EmptyDisplayNameOfABookmarkIsStoredAsItsLabel) {
  struct Case {
    const char* pszDisplay;  // the top node's display name (NULL: none)
    BOOL fMenuRoot;
    const char* pszLoaded;   // display name and menu root flag after loading
  };
  static const Case cases[] = {
      {"", TRUE, "Notes -> Dialog -> Edit/1"},
      {"", FALSE, "Notes -> Dialog -> Edit/0"},
      {"Mine", TRUE, "Mine/1"},
      {NULL, TRUE, "/0"},  // without a display name no flag is written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszLoaded);
    DeviceRoot device;
    Node* pRoot = NodeCreateExtended(BOOKMARKS_ROOT_NAME);
    Node* top = Bookmark(pRoot, "Notes", 0);
    if (c.pszDisplay) NodeSetDisplayName(top, W(c.pszDisplay).c_str());
    top->fMenuRoot = c.fMenuRoot;
    Node* dlg = Bookmark(top, "Dialog", 1);
    NodeSetDisplayName(dlg, TEXT(""));
    Bookmark(dlg, "Edit", 0);
    Bookmark(top, "Other", 2);  // not on the chain of first children
    ASSERT_EQ(WriteTree(TEXT("\\BookMark.bmx"), pRoot, TRUE), 1);
    Node* pLoaded = LoadTree(TEXT("\\BookMark.bmx"), BOOKMARKS_ROOT_NAME, NULL, TRUE);
    ASSERT_NE(pLoaded, nullptr);
    ASSERT_NE(pLoaded->pChild, nullptr);
    EXPECT_EQ(A(pLoaded->pChild->pszDisplayName) + "/" + std::to_string(pLoaded->pChild->fMenuRoot), c.pszLoaded);
    EXPECT_EQ(pLoaded->pChild->pChild->pszDisplayName, nullptr);
    EXPECT_EQ(Shape(pLoaded), Shape(pRoot));
    NodeFree(pLoaded);
    NodeFree(pRoot);
  }
  // The label is cut to the loader's limit for a display name.
  DeviceRoot device;
  Node* pRoot = NodeCreateExtended(BOOKMARKS_ROOT_NAME);
  Node* top = Bookmark(pRoot, std::string(80, 'n').c_str(), 0);
  Bookmark(top, std::string(80, 'c').c_str(), 0);
  NodeSetDisplayName(top, TEXT(""));
  ASSERT_EQ(WriteTree(TEXT("\\BookMark.bmx"), pRoot, TRUE), 1);
  Node* pLoaded = LoadTree(TEXT("\\BookMark.bmx"), BOOKMARKS_ROOT_NAME, NULL, TRUE);
  ASSERT_NE(pLoaded, nullptr);
  EXPECT_EQ(A(pLoaded->pChild->pszDisplayName), (std::string(80, 'n') + " -> " + std::string(80, 'c')).substr(0, 99));
  NodeFree(pLoaded);
  NodeFree(pRoot);
}

// What an interrupted write may leave in the folder, as the bytes of each of the three files.
struct LeftOver {
  const char* pszWhat;
  int nFile;    // BookMark.bmx: 0 none, 1 the old bookmarks, 2 the new ones
  int nTemp;    // .tmp: 0 none, 2 the new bookmarks whole, 3 new size but zeros, 4 the new text cut
                // short, 5 empty
  int nBackup;  // .bak: 0 none, 1 the old bookmarks, 5 empty
  int nLoaded;  // what loads afterwards: 0 nothing, 1 old, 2 new, 5 an empty file
};

// A missing bookmarks file is put back from the copy a write cut short left: the whole temporary
// file (the newest bookmarks), else the backup; never a temporary file that is not whole. A file
// that is there is never touched.
TEST(Writer, AMissingFileIsPutBackFromWhatAnInterruptedWriteLeft) {
  static const LeftOver cases[] = {
      {"file there", 1, 2, 1, 1},
      {"power lost between the renames", 0, 2, 1, 2},
      {"temporary file never flushed", 0, 3, 1, 1},
      {"temporary file cut short", 0, 4, 1, 1},
      {"backup only", 0, 0, 1, 1},
      {"first write cut before its rename", 0, 2, 0, 2},
      {"first write cut before its flush", 0, 3, 0, 0},
      {"nothing at all", 0, 0, 0, 0},
      {"last bookmark deleted, cut between the renames", 0, 5, 1, 1},
      {"an empty file stepped aside", 0, 0, 5, 5},
  };
  Node* pOld = SmallBookmarks();
  Node* pNew = SmallBookmarks();
  Bookmark(pNew, "Added", 3);
  std::vector<BYTE> abOld, abNew;
  {
    DeviceRoot device;
    ASSERT_EQ(WriteTree(TEXT("\\a"), pOld, TRUE), 1);
    ASSERT_EQ(WriteTree(TEXT("\\b"), pNew, TRUE), 1);
    abOld = device.Read("a");
    abNew = device.Read("b");
  }
  auto bytes = [&](int n) {
    switch (n) {
      case 1: return abOld;
      case 2: return abNew;
      case 3: return std::vector<BYTE>(abNew.size(), 0);
      case 4: return std::vector<BYTE>(abNew.begin(), abNew.begin() + abNew.size() / 2 * 2 - 40);
    }
    return std::vector<BYTE>();
  };
  for (const LeftOver& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    DeviceRoot device;
    if (c.nFile) device.Write("BookMark.bmx", bytes(c.nFile));
    if (c.nTemp) device.Write("BookMark.bmx.tmp", bytes(c.nTemp));
    if (c.nBackup) device.Write("BookMark.bmx.bak", bytes(c.nBackup));
    EXPECT_EQ(IsWholeTreeFile(TEXT("\\BookMark.bmx.tmp")), c.nTemp == 2);
    WCHAR szLoad[MAX_PATH];
    EXPECT_EQ(RecoverTreeFile(TEXT("\\BookMark.bmx"), szLoad), c.nLoaded != 0);
    if (c.nLoaded == 0) {
      EXPECT_FALSE(device.Exists("BookMark.bmx"));
      continue;
    }
    EXPECT_EQ(A(szLoad), "\\BookMark.bmx");
    EXPECT_EQ(device.Read("BookMark.bmx"), bytes(c.nLoaded));
  }
  // A copy that cannot be renamed is loaded where it is.
  DeviceRoot device;
  device.Write("BookMark.bmx.bak", abOld);
  ASSERT_TRUE(DeviceFailFileOp(0, DEVFILE_RENAME, 1, ERROR_ACCESS_DENIED));
  WCHAR szLoad[MAX_PATH];
  EXPECT_TRUE(RecoverTreeFile(TEXT("\\BookMark.bmx"), szLoad));
  EXPECT_EQ(A(szLoad), "\\BookMark.bmx.bak");
  EXPECT_FALSE(device.Exists("BookMark.bmx"));
  EXPECT_FALSE(RecoverTreeFile(NULL, szLoad));
  NodeFree(pOld);
  NodeFree(pNew);
}

// A write fails, or the power goes, at each file operation of WriteTree in turn: afterwards
// (the device booted again for a power cut) the file put back and loaded holds the old bookmarks
// or the new ones, never fewer; the write reports failure whenever it did not store the new ones.
TEST(Writer, AFaultAtEachOperationOfAWriteKeepsTheOldOrTheNewBookmarks) {
  Node* pOld = SmallBookmarks();
  Node* pNew = SmallBookmarks();
  Bookmark(pNew, "Added", 3);
  std::string old = Format(pOld), added = Format(pNew);
  DeviceRoot device;
  auto reset = [&] {
    for (const char* psz : {"BookMark.bmx", "BookMark.bmx.tmp", "BookMark.bmx.bak"}) std::filesystem::remove(device.host + "/" + psz);
    ASSERT_EQ(WriteTree(TEXT("\\BookMark.bmx"), pOld, TRUE), 1);
  };
  reset();
  DWORD nBefore = DeviceFileOpCount(0);
  ASSERT_EQ(WriteTree(TEXT("\\BookMark.bmx"), pNew, TRUE), 1);
  DWORD nOps = DeviceFileOpCount(0) - nBefore;
  EXPECT_GE(nOps, 6u);
  for (DWORD k = 1; k <= nOps; ++k) {
    for (int nFault = 0; nFault < 3; ++nFault) {
      SCOPED_TRACE("operation " + std::to_string(k) + (nFault == 2 ? " power cut" : " failed"));
      reset();
      if (nFault == 2) {
        ASSERT_TRUE(DeviceCutPowerAtFileOp(0, DEVFILE_ANY, k));
      } else {
        ASSERT_TRUE(DeviceFailFileOp(0, DEVFILE_ANY, k, nFault ? ERROR_ACCESS_DENIED : ERROR_DISK_FULL));
      }
      int nResult = WriteTree(TEXT("\\BookMark.bmx"), pNew, TRUE);
      if (nFault == 2) {
        EXPECT_TRUE(DevicePowerIsOff());
        DeviceMountRoot(device.host.c_str());  // the device again on what is on its disk
      }
      WCHAR szLoad[MAX_PATH];
      ASSERT_TRUE(RecoverTreeFile(TEXT("\\BookMark.bmx"), szLoad));
      Node* pLoaded = LoadTree(szLoad, BOOKMARKS_ROOT_NAME, NULL, TRUE);
      std::string loaded = Format(pLoaded);
      EXPECT_TRUE(loaded == old || loaded == added) << loaded;
      if (nResult) {
        EXPECT_EQ(loaded, added);
      }
      NodeFree(pLoaded);
      DeviceClearFileFaults();
    }
  }
  NodeFree(pOld);
  NodeFree(pNew);
}

TEST(Writer, WholeTreeWithoutChildrenFlag) {
  Node* pRoot = SmallBookmarks();
  DWORD cch = 0;
  LPWSTR psz = FormatTree(pRoot->pChild->pChild->pNext, FALSE, &cch);  // "Dialog" and its child
  std::string s = A(psz).substr(0, cch);
  EXPECT_EQ(s.substr(0, 12), " 0 \"Dialog\" ");
  EXPECT_NE(s.find("\r\n\t 1 \"Edit\" "), std::string::npos);
  LocalFree(psz);
  NodeFree(pRoot);
}

}  // namespace
