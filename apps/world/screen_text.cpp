// Reading what the device's screen shows: UTF-16 and UTF-8, and whole window and list view texts.
#include "screen_text.h"

#include "utf8_text.h"

namespace {

// Reads a text into a buffer that grows until the text fits with room to spare: pfnRead copies at
// most cch - 1 characters and a NUL into the buffer and returns how many it copied.
template <typename Read>
std::basic_string<WCHAR> ReadWhole(int cchFirst, Read pfnRead) {
  int cch = cchFirst < 64 ? 64 : cchFirst + 2;
  for (;;) {
    std::basic_string<WCHAR> buffer((size_t)cch, 0);
    int n = pfnRead(&buffer[0], cch);
    if (n < 0) n = 0;
    if (n < cch - 1 || cch >= (1 << 24)) {
      buffer.resize((size_t)(n < cch ? n : cch - 1));
      return buffer;
    }
    cch *= 2;  // it filled the buffer: it may be longer
  }
}

}  // namespace

std::string Narrow(const WCHAR* psz) {
  if (!psz) return "(null)";
  size_t cch = 0;
  while (psz[cch]) cch++;
  return TextToUtf8(psz, cch);
}

std::string Narrow(const std::basic_string<WCHAR>& text) { return TextToUtf8(text.data(), text.size()); }

std::basic_string<WCHAR> Widen(const std::string& text) { return Utf8ToText(text); }

std::basic_string<WCHAR> Widen(const char* psz) { return psz ? Widen(std::string(psz)) : std::basic_string<WCHAR>(); }

std::basic_string<WCHAR> WindowTextWide(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return std::basic_string<WCHAR>();
  return ReadWhole(GetWindowTextLengthW(hwnd), [&](WCHAR* pBuffer, int cch) { return GetWindowTextW(hwnd, pBuffer, cch); });
}

std::string WindowText(HWND hwnd) { return Narrow(WindowTextWide(hwnd)); }

std::basic_string<WCHAR> ListViewItemTextWide(HWND hwndList, int iItem, int iSubItem) {
  if (!hwndList || !IsWindow(hwndList)) return std::basic_string<WCHAR>();
  return ReadWhole(0, [&](WCHAR* pBuffer, int cch) {
    LVITEMW item = {};
    item.iSubItem = iSubItem;
    item.pszText = pBuffer;
    item.cchTextMax = cch;
    return (int)SendMessageW(hwndList, LVM_GETITEMTEXTW, (WPARAM)iItem, (LPARAM)&item);
  });
}

std::string ListViewItemText(HWND hwndList, int iItem, int iSubItem) { return Narrow(ListViewItemTextWide(hwndList, iItem, iSubItem)); }

std::basic_string<WCHAR> TreeViewItemTextWide(HWND hwndTree, HTREEITEM hItem) {
  if (!hwndTree || !hItem || !IsWindow(hwndTree)) return std::basic_string<WCHAR>();
  return ReadWhole(0, [&](WCHAR* pBuffer, int cch) {
    TVITEMW item = {};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = pBuffer;
    item.cchTextMax = cch;
    if (!SendMessageW(hwndTree, TVM_GETITEMW, 0, (LPARAM)&item)) return 0;
    int n = 0;  // the message tells no length: the copied text ends at its NUL
    while (n < cch && pBuffer[n]) n++;
    return n;
  });
}

int TopLevelWindowCount(LPCWSTR pszClass) {
  int c = 0;
  for (HWND hwnd = GetWindow(NULL, GW_CHILD); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
    WCHAR szClass[256] = {0};
    GetClassNameW(hwnd, szClass, 256);
    c += _wcsicmp(szClass, pszClass) == 0;
  }
  return c;
}

int ListViewFindItem(HWND hwndList, LPCWSTR pszText) {
  LVFINDINFOW find = {};
  find.flags = LVFI_STRING;
  find.psz = pszText;
  return (int)SendMessageW(hwndList, LVM_FINDITEMW, (WPARAM)-1, (LPARAM)&find);
}
