// Resources: the registered .res modules, their bounds-checked parsers, FindResourceW and the
// loaders of strings, icons, cursors, bitmaps and images.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

#include "device_ui.h"
#include "internal_core.h"
#include "internal_ui.h"

namespace {

struct ResModule {
  std::u16string fileName;          // program file name the module is registered under
  const BYTE* pData;                // the .res bytes
  size_t cbData;                    // their size
  bool fValid;                      // false when the bytes were malformed
  std::vector<ResEntry> entries;    // the parsed entries (empty when not valid)
};

std::mutex g_resLock;                 // guards the registered modules
std::deque<ResModule>& Modules() {    // registered modules; never removed, so addresses stay
  static std::deque<ResModule> modules;
  return modules;
}

const int kSystemIconSize = 32;       // SM_CXICON / SM_CYICON of the device

WORD ReadWord(const BYTE* p) { WORD w; std::memcpy(&w, p, 2); return w; }
DWORD ReadDword(const BYTE* p) { DWORD d; std::memcpy(&d, p, 4); return d; }

// Reads a name or ordinal at pData[*pOff] without passing cbEnd; advances *pOff.
bool ParseName(const BYTE* pData, size_t cbEnd, size_t* pOff, ResName* pName) {
  size_t off = *pOff;
  if (off + 2 > cbEnd) return false;
  WORD w = ReadWord(pData + off);
  if (w == 0xFFFF) {
    if (off + 4 > cbEnd) return false;
    pName->wOrdinal = ReadWord(pData + off + 2);
    pName->str.clear();
    *pOff = off + 4;
    return true;
  }
  std::u16string s;
  for (;;) {
    if (off + 2 > cbEnd) return false;
    WORD c = ReadWord(pData + off);
    off += 2;
    if (c == 0) break;
    s += static_cast<char16_t>(c);
  }
  pName->wOrdinal = 0;
  pName->str = UiUpper(s);
  *pOff = off;
  return true;
}

bool NameMatches(const ResName& name, LPCWSTR lpName) {
  if (IS_INTRESOURCE(lpName)) return name.str.empty() && name.wOrdinal == LOWORD(lpName);
  if (lpName[0] == u'#') {  // "#123" names the number 123
    unsigned long n = 0;
    size_t i = 1;
    for (; lpName[i] >= u'0' && lpName[i] <= u'9' && n <= 0xFFFF; ++i) n = n * 10 + (lpName[i] - u'0');
    if (lpName[i] == 0 && i > 1 && n <= 0xFFFF) return name.str.empty() && name.wOrdinal == n;
  }
  return !name.str.empty() && UiIEqual(name.str, UiStr(lpName));
}

ResModule* ModuleByFileName(const std::u16string& path) {
  size_t slash = path.find_last_of(u"\\/");
  std::u16string file = slash == std::u16string::npos ? path : path.substr(slash + 1);
  for (auto& m : Modules())
    if (UiIEqual(m.fileName, file)) return &m;
  return nullptr;
}

// The module behind hModule: one of ours, or the program that the core knows by that handle.
ResModule* ModuleFromHandle(HMODULE hModule) {
  for (auto& m : Modules())
    if (reinterpret_cast<HMODULE>(&m) == hModule) return &m;
  std::u16string path;
  if (!CoreModulePath(hModule, &path)) return nullptr;
  return ModuleByFileName(path);
}

// Finds the image group lpName of the given type and picks the entry closest to cx by cy.
bool PickGroupImage(HMODULE hModule, LPCWSTR lpName, bool fCursor, int cx, int cy,
                    ResGroupImage* pImage) {
  const ResEntry* e = ResFind(hModule, lpName, fCursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
  if (e == nullptr) return false;
  std::vector<ResGroupImage> images;
  if (!ResParseGroup(e->pData, e->cbData, fCursor, &images)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  const ResGroupImage* best = &images[0];
  for (const auto& img : images) {
    int d = std::abs(img.cx - cx) + std::abs(img.cy - cy);
    int dBest = std::abs(best->cx - cx) + std::abs(best->cy - cy);
    if (d < dBest || (d == dBest && img.wBitCount > best->wBitCount)) best = &img;
  }
  *pImage = *best;
  return true;
}

const char16_t* PredefinedName(int nKind, WORD id) {
  if (nKind == UI_OBJ_ICON) {
    switch (id) {
      case 32512: return u"IDI_APPLICATION";
      case 32513: return u"IDI_HAND";
      case 32514: return u"IDI_QUESTION";
      case 32515: return u"IDI_EXCLAMATION";
      case 32516: return u"IDI_ASTERISK";
      case 32517: return u"IDI_WINLOGO";
    }
    return nullptr;
  }
  switch (id) {
    case 32512: return u"IDC_ARROW";
    case 32513: return u"IDC_IBEAM";
    case 32514: return u"IDC_WAIT";
    case 32515: return u"IDC_CROSS";
    case 32516: return u"IDC_UPARROW";
    case 32646: return u"IDC_SIZEALL";
    case 32648: return u"IDC_NO";
    case 32650: return u"IDC_APPSTARTING";
  }
  return nullptr;
}

// LoadIconW / LoadCursorW / LoadImageW for icons and cursors.
HANDLE LoadGroupImage(HINSTANCE hInst, LPCWSTR lpName, bool fCursor, int cx, int cy) {
  int nKind = fCursor ? UI_OBJ_CURSOR : UI_OBJ_ICON;
  if (lpName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (hInst == nullptr && IS_INTRESOURCE(lpName)) {
    const char16_t* pre = PredefinedName(nKind, LOWORD(lpName));
    if (pre != nullptr) return UiObjectIntern(nKind, pre, nullptr, cx ? cx : kSystemIconSize, cy ? cy : kSystemIconSize);
  }
  ResGroupImage img{};
  if (!PickGroupImage(hInst, lpName, fCursor, cx ? cx : kSystemIconSize, cy ? cy : kSystemIconSize, &img))
    return nullptr;
  return UiObjectIntern(nKind, ResNameText(lpName), hInst, cx ? cx : img.cx, cy ? cy : img.cy);
}

}  // namespace

// ---- Parsers ----------------------------------------------------------------------------------

bool ResParseFile(const BYTE* pData, size_t cbData, std::vector<ResEntry>* pEntries) {
  pEntries->clear();
  if (pData == nullptr || cbData < 32) return false;
  size_t off = 0;
  while (off < cbData) {
    if (cbData - off < 8) {  // trailing padding only
      for (size_t i = off; i < cbData; ++i)
        if (pData[i] != 0) { pEntries->clear(); return false; }
      break;
    }
    DWORD cbRes = ReadDword(pData + off);
    DWORD cbHeader = ReadDword(pData + off + 4);
    if (cbHeader < 32 || cbHeader > cbData - off || cbRes > cbData - off - cbHeader) {
      pEntries->clear();
      return false;
    }
    size_t headerEnd = off + cbHeader;
    size_t pos = off + 8;
    ResEntry e{};
    if (!ParseName(pData, headerEnd, &pos, &e.type) || !ParseName(pData, headerEnd, &pos, &e.name)) {
      pEntries->clear();
      return false;
    }
    pos = (pos + 3) & ~static_cast<size_t>(3);
    if (pos + 16 > headerEnd) {  // DataVersion, MemoryFlags, LanguageId, Version, Characteristics
      pEntries->clear();
      return false;
    }
    e.wLanguage = ReadWord(pData + pos + 6);
    e.pData = pData + headerEnd;
    e.cbData = cbRes;
    bool fEmpty = e.type.str.empty() && e.type.wOrdinal == 0 && cbRes == 0;
    if (!fEmpty) pEntries->push_back(e);
    off = headerEnd + cbRes;
    off = (off + 3) & ~static_cast<size_t>(3);
  }
  return true;
}

bool ResParseGroup(const BYTE* pData, size_t cbData, bool fCursor, std::vector<ResGroupImage>* pImages) {
  pImages->clear();
  if (pData == nullptr || cbData < 6) return false;
  WORD wType = ReadWord(pData + 2);
  WORD nCount = ReadWord(pData + 4);
  if (ReadWord(pData) != 0 || wType != (fCursor ? 2 : 1) || nCount == 0) return false;
  if (static_cast<size_t>(nCount) * 14 > cbData - 6) return false;
  for (WORD i = 0; i < nCount; ++i) {
    const BYTE* p = pData + 6 + 14 * i;
    ResGroupImage img{};
    if (fCursor) {  // wWidth, wHeight (doubled: image and mask), wPlanes, wBitCount, size, id
      img.cx = ReadWord(p);
      img.cy = ReadWord(p + 2) / 2;
    } else {        // bWidth, bHeight, bColorCount, bReserved, wPlanes, wBitCount, size, id
      img.cx = p[0] ? p[0] : 256;
      img.cy = p[1] ? p[1] : 256;
    }
    img.wBitCount = ReadWord(p + 6);
    img.nId = ReadWord(p + 12);
    pImages->push_back(img);
  }
  return true;
}

bool ResParseBitmap(const BYTE* pData, size_t cbData, int* pcx, int* pcy) {
  if (pData == nullptr || cbData < 12) return false;
  DWORD cbHeader = ReadDword(pData);
  if (cbHeader == 12) {  // BITMAPCOREHEADER: bcWidth, bcHeight as WORDs
    *pcx = ReadWord(pData + 4);
    *pcy = ReadWord(pData + 6);
    return true;
  }
  if (cbHeader < 40 || cbHeader > cbData) return false;
  int32_t cx, cy;
  std::memcpy(&cx, pData + 4, 4);
  std::memcpy(&cy, pData + 8, 4);
  if (cx <= 0 || cy == 0 || cy == INT32_MIN) return false;
  *pcx = cx;
  *pcy = cy < 0 ? -cy : cy;
  return true;
}

bool ResParseStringBlock(const BYTE* pData, size_t cbData, int nIndex, const WCHAR** ppsz, int* pcch) {
  if (pData == nullptr || nIndex < 0 || nIndex > 15) return false;
  size_t off = 0;
  for (int i = 0; i <= nIndex; ++i) {
    if (off + 2 > cbData) return false;
    size_t cch = ReadWord(pData + off);
    if (cch * 2 > cbData - off - 2) return false;
    if (i == nIndex) {
      if (cch == 0) return false;
      *ppsz = reinterpret_cast<const WCHAR*>(pData + off + 2);
      *pcch = static_cast<int>(cch);
      return true;
    }
    off += 2 + cch * 2;
  }
  return false;
}

// ---- Modules ----------------------------------------------------------------------------------

bool DeviceRegisterResources(LPCWSTR pszFileName, const BYTE* pData, size_t cbData) {
  std::lock_guard<std::mutex> lock(g_resLock);
  ResModule* m = ModuleByFileName(UiStr(pszFileName));
  if (m == nullptr) {
    Modules().push_back(ResModule{UiStr(pszFileName), nullptr, 0, false, {}});
    m = &Modules().back();
  }
  m->pData = pData;
  m->cbData = cbData;
  m->fValid = ResParseFile(pData, cbData, &m->entries);
  return m->fValid;
}

HMODULE DeviceResourceModule(LPCWSTR pszFileName) {
  std::lock_guard<std::mutex> lock(g_resLock);
  return reinterpret_cast<HMODULE>(ModuleByFileName(UiStr(pszFileName)));
}

const ResEntry* ResFind(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  if (lpName == nullptr || lpType == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_resLock);
  ResModule* m = ModuleFromHandle(hModule);
  if (m == nullptr || !m->fValid) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  bool fTypeSeen = false;
  for (const auto& e : m->entries) {
    if (!NameMatches(e.type, lpType)) continue;
    fTypeSeen = true;
    if (NameMatches(e.name, lpName)) return &e;
  }
  SetLastError(fTypeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

size_t ResBytesAvailable(const void* p) {
  std::lock_guard<std::mutex> lock(g_resLock);
  const BYTE* b = static_cast<const BYTE*>(p);
  for (const auto& m : Modules())
    for (const auto& e : m.entries)
      if (b >= e.pData && b < e.pData + e.cbData) return static_cast<size_t>(e.pData + e.cbData - b);
  return 0;
}

std::u16string ResNameText(LPCWSTR lpName) {
  if (lpName == nullptr) return u"";
  if (IS_INTRESOURCE(lpName)) {
    std::string s = std::to_string(LOWORD(lpName));
    return std::u16string(s.begin(), s.end());
  }
  return UiStr(lpName);
}

// ---- API --------------------------------------------------------------------------------------

HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  return reinterpret_cast<HRSRC>(const_cast<ResEntry*>(ResFind(hModule, lpName, lpType)));
}

HGLOBAL WINAPI LoadResource(HMODULE, HRSRC hResInfo) {
  if (hResInfo == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<BYTE*>(reinterpret_cast<const ResEntry*>(hResInfo)->pData);
}

LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

DWORD WINAPI SizeofResource(HMODULE, HRSRC hResInfo) {
  if (hResInfo == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return reinterpret_cast<const ResEntry*>(hResInfo)->cbData;
}

int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  if (lpBuffer == nullptr || cchBufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WCHAR* psz = nullptr;
  int cch = 0;
  const ResEntry* e = ResFind(hInstance, MAKEINTRESOURCEW((uID >> 4) + 1), RT_STRING);
  if (e == nullptr || !ResParseStringBlock(e->pData, e->cbData, static_cast<int>(uID & 15), &psz, &cch)) {
    if (e != nullptr) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    if (cchBufferMax > 0) lpBuffer[0] = 0;
    return 0;
  }
  if (cchBufferMax == 0) {
    const WCHAR* pszRO = psz;
    std::memcpy(lpBuffer, &pszRO, sizeof pszRO);  // lpBuffer is really an LPCWSTR*
    return cch;
  }
  return UiCopyOut(std::u16string(psz, static_cast<size_t>(cch)), lpBuffer, cchBufferMax);
}

HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
  return static_cast<HICON>(LoadGroupImage(hInstance, lpIconName, false, kSystemIconSize, kSystemIconSize));
}

HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  return static_cast<HCURSOR>(LoadGroupImage(hInstance, lpCursorName, true, 0, 0));
}

HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) {
  const ResEntry* e = ResFind(hInstance, lpBitmapName, RT_BITMAP);
  if (e == nullptr) return nullptr;
  int cx = 0, cy = 0;
  if (!ResParseBitmap(e->pData, e->cbData, &cx, &cy)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return static_cast<HBITMAP>(UiObjectIntern(UI_OBJ_BITMAP, ResNameText(lpBitmapName), hInstance, cx, cy));
}

HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT uType, int cxDesired, int cyDesired, UINT fuLoad) {
  if ((fuLoad & LR_LOADFROMFILE) != 0 || cxDesired < 0 || cyDesired < 0) {
    SetLastError(ERROR_NOT_SUPPORTED);  // FIXME: images are only read from resources
    return nullptr;
  }
  if ((fuLoad & LR_DEFAULTSIZE) != 0) {
    if (cxDesired == 0) cxDesired = kSystemIconSize;
    if (cyDesired == 0) cyDesired = kSystemIconSize;
  }
  switch (uType) {
    case IMAGE_ICON:
    case IMAGE_CURSOR:
      return LoadGroupImage(hInst, name, uType == IMAGE_CURSOR, cxDesired, cyDesired);
    case IMAGE_BITMAP: {
      HBITMAP h = LoadBitmapW(hInst, name);
      if (h == nullptr || (cxDesired == 0 && cyDesired == 0)) return h;
      const UiObject* o = UiObjectGet(h, UI_OBJ_BITMAP);
      return UiObjectIntern(UI_OBJ_BITMAP, o->name, hInst, cxDesired ? cxDesired : o->cx, cyDesired ? cyDesired : o->cy);
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

BOOL WINAPI DestroyIcon(HICON hIcon) {
  if (UiObjectGet(hIcon, UI_OBJ_ICON) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI DestroyCursor(HCURSOR hCursor) {
  if (UiObjectGet(hCursor, UI_OBJ_CURSOR) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
