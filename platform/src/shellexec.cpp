// ShellExecuteExW: "open" a program, or a document with the program that the registry
// associates with its extension (HKEY_CLASSES_ROOT\.ext -> class -> Shell\Open\Command).
#include "internal_ui.h"

namespace {

const DWORD kMaxValueChars = 1024;   // longest registry text read here

// The default value of HKEY_CLASSES_ROOT\subKey as text; false when there is none.
bool ReadClassText(const std::u16string& subKey, std::u16string* pText) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, subKey.c_str(), 0, 0, &hKey) != ERROR_SUCCESS) return false;
  std::vector<WCHAR> buf(kMaxValueChars + 1, 0);
  DWORD cb = kMaxValueChars * sizeof(WCHAR);
  DWORD type = 0;
  LONG r = RegQueryValueExW(hKey, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &cb);
  RegCloseKey(hKey);
  if (r != ERROR_SUCCESS || type != REG_SZ) return false;
  buf[std::min<size_t>(cb / sizeof(WCHAR), kMaxValueChars)] = 0;
  *pText = UiStr(buf.data());
  return !pText->empty();
}

std::u16string Extension(const std::u16string& path) {
  size_t dot = path.find_last_of(u'.');
  size_t slash = path.find_last_of(u"\\/");
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return u"";
  return path.substr(dot);
}

// Splits an association command into the program and its arguments, with "%1" replaced by the
// document (or the document appended when the command has no "%1").
void BuildCommand(const std::u16string& command, const std::u16string& document, std::u16string* pProgram,
                  std::u16string* pArgs) {
  size_t start = 0;
  while (start < command.size() && command[start] == u' ') ++start;
  size_t end;
  if (start < command.size() && command[start] == u'"') {
    end = command.find(u'"', start + 1);
    if (end == std::u16string::npos) end = command.size();
    *pProgram = command.substr(start + 1, end - start - 1);
    if (end < command.size()) ++end;
  } else {
    end = command.find(u' ', start);
    if (end == std::u16string::npos) end = command.size();
    *pProgram = command.substr(start, end - start);
  }
  std::u16string rest = end < command.size() ? command.substr(end) : u"";
  while (!rest.empty() && rest[0] == u' ') rest.erase(0, 1);
  size_t pct = rest.find(u"%1");
  if (pct != std::u16string::npos) rest.replace(pct, 2, document);
  else rest = rest.empty() ? document : rest + u" " + document;
  *pArgs = rest;
}

BOOL Fail(LPSHELLEXECUTEINFOW p, int nSeError, DWORD dwError) {
  p->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(nSeError));
  SetLastError(dwError);
  return FALSE;
}

}  // namespace

BOOL WINAPI ShellExecuteExW(LPSHELLEXECUTEINFOW lpExecInfo) {
  if (lpExecInfo == nullptr || lpExecInfo->cbSize != sizeof(SHELLEXECUTEINFOW) || lpExecInfo->lpFile == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  lpExecInfo->hProcess = nullptr;
  std::u16string verb = UiStr(lpExecInfo->lpVerb);
  if (!verb.empty() && !UiIEqual(verb, u"open")) return Fail(lpExecInfo, SE_ERR_NOASSOC, ERROR_NOT_SUPPORTED);
  std::u16string file = UiStr(lpExecInfo->lpFile);
  std::u16string program, args;
  if (UiIEqual(Extension(file), u".exe")) {
    program = file;
    args = UiStr(lpExecInfo->lpParameters);
  } else {
    std::u16string className, command;
    if (!ReadClassText(Extension(file), &className) || !ReadClassText(className + u"\\Shell\\Open\\Command", &command))
      return Fail(lpExecInfo, SE_ERR_NOASSOC, ERROR_FILE_NOT_FOUND);
    BuildCommand(command, file, &program, &args);
  }
  std::vector<WCHAR> cmdLine(args.begin(), args.end());
  cmdLine.push_back(0);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(program.c_str(), cmdLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi))
    return Fail(lpExecInfo, SE_ERR_FNF, GetLastError());
  CloseHandle(pi.hThread);
  if (lpExecInfo->fMask & SEE_MASK_NOCLOSEPROCESS) lpExecInfo->hProcess = pi.hProcess;
  else CloseHandle(pi.hProcess);
  lpExecInfo->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));
  return TRUE;
}
