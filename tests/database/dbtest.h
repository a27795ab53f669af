// Helpers of the database tests: texts, tree shapes and a temporary device root.
#ifndef OSTREL_DBTEST_H
#define OSTREL_DBTEST_H

#include <string>
#include <vector>

#include "database.h"

// ASCII/UTF-8 bytes to a UTF-16 text (one character per byte: the tests use ASCII).
std::u16string W(const std::string& s);
// A UTF-16 text (or NULL) to ASCII; other characters become '?'.
std::string A(const WCHAR* psz);
// The text as the bytes of a database file: UTF-16 little-endian, every "\n" written as CR LF.
std::vector<BYTE> FileBytes(const std::string& text);
// The bytes scrambled in the writing direction, as stored on disk.
std::vector<BYTE> Scrambled(const std::vector<BYTE>& plain);
// Loads plain text (every "\n" a CR LF) like one database file.
Node* LoadText(const std::string& text, LPCWSTR pszRootName, Node** ppTemplatesRoot, BOOL fBookmarks);
// The tree's shape in pre-order: name:ordinal{children}, "-" for a node without a name.
std::string Shape(const Node* pNode);
// The names of the node's Statements in script order as message codes in hex ("80CA,D").
std::string ScriptCodes(const Node* pNode);

// A temporary host folder that is the device root for the life of the object.
struct DeviceRoot {
  DeviceRoot();
  ~DeviceRoot();
  // Writes a device file (name relative to the root, "/" between folders) with raw bytes.
  void Write(const std::string& name, const std::vector<BYTE>& bytes) const;
  // Reads a device file's raw bytes; empty when it does not exist.
  std::vector<BYTE> Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  std::string host;  // the host folder
};

#endif
