// Helpers of the database tests.
#include "dbtest.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "device.h"

std::u16string W(const std::string& s) {
  std::u16string w;
  for (char c : s) w += (char16_t)(unsigned char)c;
  return w;
}

std::string A(const WCHAR* psz) {
  std::string s;
  for (; psz && *psz; psz++) s += *psz < 128 ? (char)*psz : '?';
  return s;
}

std::vector<BYTE> FileBytes(const std::string& text) {
  std::vector<BYTE> bytes;
  for (char c : text) {
    if (c == '\n') {
      bytes.insert(bytes.end(), {'\r', 0, '\n', 0});
    } else {
      bytes.push_back((BYTE)c);
      bytes.push_back(0);
    }
  }
  return bytes;
}

std::vector<BYTE> Scrambled(const std::vector<BYTE>& plain) {
  std::vector<BYTE> out(plain.size());
  ScrambleData(out.data(), plain.data(), (DWORD)plain.size(), SCRAMBLE_WRITE);
  return out;
}

Node* LoadText(const std::string& text, LPCWSTR pszRootName, Node** ppTemplatesRoot, BOOL fBookmarks) {
  std::vector<BYTE> bytes = FileBytes(text);
  return LoadTreeFromData(bytes.data(), (DWORD)bytes.size(), FALSE, TEXT("test"), pszRootName,
                          ppTemplatesRoot, fBookmarks);
}

std::string Shape(const Node* pNode) {
  if (!pNode) return "NULL";
  std::string s = pNode->pszName ? A(pNode->pszName) : "-";
  s += ":" + std::to_string(pNode->nOrdinal);
  if (pNode->pChild) {
    s += "{";
    for (const Node* p = pNode->pChild; p; p = p->pNext) {
      if (p != pNode->pChild) s += ",";
      EXPECT_EQ(p->pParent, pNode);
      s += Shape(p);
    }
    s += "}";
  }
  return s;
}

std::string ScriptCodes(const Node* pNode) {
  std::string s;
  const Statement* pPrev = NULL;
  for (const Statement* p = pNode->pScript; p; pPrev = p, p = p->pNext) {
    EXPECT_EQ(p->pPrev, pPrev);
    char sz[16];
    snprintf(sz, sizeof(sz), "%s%X", s.empty() ? "" : ",", p->uMsg);
    s += sz;
  }
  return s;
}

DeviceRoot::DeviceRoot() {
  char szTemplate[] = "/tmp/ostrel-db-XXXXXX";
  host = mkdtemp(szTemplate);
  DeviceMountRoot(host.c_str());
}

DeviceRoot::~DeviceRoot() {
  std::error_code ec;
  std::filesystem::remove_all(host, ec);
}

void DeviceRoot::Write(const std::string& name, const std::vector<BYTE>& bytes) const {
  std::filesystem::path path = std::filesystem::path(host) / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

std::vector<BYTE> DeviceRoot::Read(const std::string& name) const {
  std::ifstream in(std::filesystem::path(host) / name, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool DeviceRoot::Exists(const std::string& name) const {
  return std::filesystem::exists(std::filesystem::path(host) / name);
}
