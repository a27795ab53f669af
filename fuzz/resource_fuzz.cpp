// Fuzz target for the resource readers: the .res file splitter, and for every entry it finds
// (and for the raw input itself) the menu and dialog template readers, icon and cursor groups,
// bitmap headers and string blocks. Each must refuse damaged data without reading outside it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../platform/src/internal_ui_dlg.h"
#include "fuzz_target.h"

namespace {

void ReadAs(const BYTE* p, size_t cb) {
  DlgTemplate t;
  DlgTemplateParse(p, cb, &t);
  HMENU h = UiMenuFromTemplate(p, cb);
  if (h != nullptr) DestroyMenu(h);
  std::vector<ResGroupImage> images;
  ResParseGroup(p, cb, false, &images);
  ResParseGroup(p, cb, true, &images);
  int cx, cy;
  ResParseBitmap(p, cb, &cx, &cy);
  for (int i = 0; i < 16; ++i) {
    const WCHAR* psz;
    int cch;
    if (ResParseStringBlock(p, cb, i, &psz, &cch)) {
      volatile WCHAR last = psz[cch - 1];  // the whole string must lie inside the data
      (void)last;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadAs(data, size);
  std::vector<ResEntry> entries;
  if (ResParseFile(data, size, &entries))
    for (const auto& e : entries) ReadAs(e.pData, e.cbData);
  return 0;
}
