// Windows CE shortcut files ("NN#target"): SHGetShortcutTarget and SHCreateShortcut.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "internal_file.h"
#include "internal_handle.h"

namespace {

const size_t kMaxShortcutFile = 4096;  // a shortcut is one short line; larger files are not shortcuts

// Reads the whole host file (at most kMaxShortcutFile bytes); false with the last error set.
bool ReadSmallFile(const std::string& host, std::string* pData) {
  struct stat st = {};
  if (stat(host.c_str(), &st) != 0) {
    SetLastError(FsErrorFromErrno(errno));
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  if ((size_t)st.st_size > kMaxShortcutFile) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(FsErrorFromErrno(errno));
    return false;
  }
  char buf[kMaxShortcutFile];
  ssize_t n = read(fd, buf, sizeof buf);
  DWORD err = n < 0 ? FsErrorFromErrno(errno) : NO_ERROR;
  close(fd);
  if (n < 0) {
    SetLastError(err);
    return false;
  }
  pData->assign(buf, (size_t)n);
  return true;
}

// The file's text: UTF-16LE after a byte-order mark, else UTF-8 when valid, else Windows-1252.
std::u16string DecodeText(const std::string& data) {
  if (data.size() >= 2 && (unsigned char)data[0] == 0xFF && (unsigned char)data[1] == 0xFE) {
    std::u16string text;
    for (size_t i = 2; i + 1 < data.size(); i += 2)
      text += (WCHAR)((unsigned char)data[i] | ((unsigned char)data[i + 1] << 8));
    return text;
  }
  if (data.empty()) return std::u16string();
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, data.data(), (int)data.size(), nullptr, 0);
  UINT cp = n > 0 ? CP_UTF8 : CP_ACP;
  n = MultiByteToWideChar(cp, 0, data.data(), (int)data.size(), nullptr, 0);
  std::u16string text(n, u'\0');
  MultiByteToWideChar(cp, 0, data.data(), (int)data.size(), &text[0], n);
  return text;
}

// The target of a shortcut's text "NN#target", or false when the text is not of that form.
// The count bounds the target within the first line; a count beyond the line's end (a
// hand-edited file) gives the whole line.
bool ParseShortcut(const std::u16string& text, std::u16string* pTarget) {
  size_t i = 0;
  uint32_t count = 0;
  while (i < text.size() && i < 9 && text[i] >= u'0' && text[i] <= u'9')
    count = count * 10 + (text[i++] - u'0');
  if (i == 0 || i >= text.size() || text[i] != u'#') return false;
  ++i;
  size_t end = text.find_first_of(u"\r\n", i);
  std::u16string line = text.substr(i, end == std::u16string::npos ? std::u16string::npos : end - i);
  if (count == 0 || line.empty()) return false;
  *pTarget = line.substr(0, count);  // FIXME: the device shell's handling of a wrong count is not documented
  return true;
}

}  // namespace

BOOL WINAPI SHGetShortcutTarget(LPWSTR szShortcut, LPWSTR szTarget, int cbMax) {
  if (!szTarget || cbMax <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  szTarget[0] = 0;
  std::string host, data;
  bool fExists = false;
  if (!FsResolve(szShortcut, false, &host, &fExists)) return FALSE;
  if (!fExists) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (!ReadSmallFile(host, &data)) return FALSE;
  std::u16string target;
  if (!ParseShortcut(DecodeText(data), &target)) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  if (target.size() >= (size_t)cbMax) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  memcpy(szTarget, target.c_str(), (target.size() + 1) * sizeof(WCHAR));
  return TRUE;
}

DWORD WINAPI SHCreateShortcut(LPWSTR szShortcut, LPWSTR szTarget) {
  if (!szTarget || !*szTarget || wcslen(szTarget) > 256) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WCHAR count[16];
  wsprintfW(count, u"%u#", (unsigned)wcslen(szTarget));
  std::string bytes = FsToHost(std::u16string(count) + szTarget);
  HANDLE h = CreateFileW(szShortcut, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  DWORD cbWritten = 0;
  bool fOk = WriteFile(h, bytes.data(), (DWORD)bytes.size(), &cbWritten, nullptr) != FALSE;
  DWORD err = fOk ? NO_ERROR : GetLastError();
  HandleClose(h);  // the handle table's close, as CloseHandle does
  if (!fOk) {
    DeleteFileW(szShortcut);
    SetLastError(err);
    return FALSE;
  }
  return TRUE;
}
