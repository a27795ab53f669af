// Reading what the device's screen shows: UTF-16 and UTF-8, and whole window and list view texts.
#include "screen_text.h"

#include <stdint.h>

namespace {

void AppendUtf8(std::string* pOut, uint32_t c) {
  if (c < 0x80) {
    *pOut += (char)c;
  } else if (c < 0x800) {
    *pOut += (char)(0xC0 | (c >> 6));
    *pOut += (char)(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *pOut += (char)(0xE0 | (c >> 12));
    *pOut += (char)(0x80 | ((c >> 6) & 0x3F));
    *pOut += (char)(0x80 | (c & 0x3F));
  } else {
    *pOut += (char)(0xF0 | (c >> 18));
    *pOut += (char)(0x80 | ((c >> 12) & 0x3F));
    *pOut += (char)(0x80 | ((c >> 6) & 0x3F));
    *pOut += (char)(0x80 | (c & 0x3F));
  }
}

std::string NarrowUnits(const WCHAR* pch, size_t cch) {
  std::string out;
  out.reserve(cch);
  for (size_t i = 0; i < cch; i++) {
    uint32_t c = (uint16_t)pch[i];
    uint32_t low = i + 1 < cch ? (uint16_t)pch[i + 1] : 0;
    if (c >= 0xD800 && c < 0xDC00 && low >= 0xDC00 && low < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i++;
    }
    AppendUtf8(&out, c);
  }
  return out;
}

// The length of the UTF-8 sequence that begins with byte b (0: b begins none).
int SequenceLength(unsigned char b) {
  if (b < 0x80) return 1;
  if (b >= 0xF0 && b < 0xF8) return 4;
  if (b >= 0xE0) return b < 0xF0 ? 3 : 0;
  if (b >= 0xC0) return 2;
  return 0;
}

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
  return NarrowUnits(psz, cch);
}

std::string Narrow(const std::basic_string<WCHAR>& text) { return NarrowUnits(text.data(), text.size()); }

std::basic_string<WCHAR> Widen(const std::string& text) {
  std::basic_string<WCHAR> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char b = (unsigned char)text[i];
    int n = SequenceLength(b);
    uint32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    bool fOk = n > 0 && i + n <= text.size();
    for (int k = 1; fOk && k < n; k++) {
      unsigned char t = (unsigned char)text[i + k];
      fOk = (t & 0xC0) == 0x80;
      c = (c << 6) | (t & 0x3F);
    }
    if (!fOk) {
      out += (WCHAR)0xFFFD;
      i++;
      continue;
    }
    i += n;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += (WCHAR)(0xD800 + (c >> 10));
      out += (WCHAR)(0xDC00 + (c & 0x3FF));
    } else {
      out += (WCHAR)c;
    }
  }
  return out;
}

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
