// Dialog templates: reading DLGTEMPLATE and DLGTEMPLATEEX records with every read bounds-checked,
// and the dialog base units of a template's font.
#include <cstring>

#include "internal_ui_dlg.h"

namespace {

const int kMaxItems = 1024;   // more items than any real dialog holds means damaged data

struct Reader {
  const BYTE* p;   // template bytes
  size_t cb;       // readable bytes
  size_t off;      // read position

  bool Bytes(void* pOut, size_t n) {
    if (cb - off < n) return false;
    std::memcpy(pOut, p + off, n);
    off += n;
    return true;
  }
  bool Word(WORD* pw) { return Bytes(pw, 2); }
  bool Dword(DWORD* pd) { return Bytes(pd, 4); }
  bool Short(short* ps) { return Bytes(ps, 2); }
  bool AlignDword() {
    size_t aligned = (off + 3) & ~static_cast<size_t>(3);
    if (aligned > cb) return false;
    off = aligned;
    return true;
  }
  bool Text(std::u16string* ps) {
    ps->clear();
    for (;;) {
      WORD c;
      if (!Word(&c)) return false;
      if (c == 0) return true;
      *ps += static_cast<char16_t>(c);
    }
  }
  // A text, or 0xFFFF followed by a number.
  bool TextOrOrdinal(std::u16string* ps, bool* pfOrdinal, WORD* pwOrdinal) {
    WORD w;
    *pfOrdinal = false;
    *pwOrdinal = 0;
    ps->clear();
    if (cb - off < 2) return false;
    std::memcpy(&w, p + off, 2);
    if (w == 0xFFFF) {
      off += 2;
      *pfOrdinal = true;
      return Word(pwOrdinal);
    }
    return Text(ps);
  }
};

const char16_t* PredefinedClass(WORD atom) {
  switch (atom) {
    case 0x0080: return u"Button";
    case 0x0081: return u"Edit";
    case 0x0082: return u"Static";
    case 0x0083: return u"ListBox";
    case 0x0084: return u"ScrollBar";
    case 0x0085: return u"ComboBox";
  }
  return nullptr;
}

bool ReadName(Reader* r, ResName* pName) {
  bool fOrdinal;
  if (!r->TextOrOrdinal(&pName->str, &fOrdinal, &pName->wOrdinal)) return false;
  return true;
}

bool ReadItem(Reader* r, bool fEx, DlgItem* pItem) {
  if (!r->AlignDword()) return false;
  if (fEx) {
    DWORD helpId;
    if (!r->Dword(&helpId) || !r->Dword(&pItem->exStyle) || !r->Dword(&pItem->style)) return false;
  } else {
    if (!r->Dword(&pItem->style) || !r->Dword(&pItem->exStyle)) return false;
  }
  if (!r->Short(&pItem->x) || !r->Short(&pItem->y) || !r->Short(&pItem->cx) || !r->Short(&pItem->cy))
    return false;
  if (fEx) {
    if (!r->Dword(&pItem->id)) return false;
  } else {
    WORD id;
    if (!r->Word(&id)) return false;
    pItem->id = id;
  }
  bool fClassOrdinal;
  WORD wClass;
  if (!r->TextOrOrdinal(&pItem->className, &fClassOrdinal, &wClass)) return false;
  if (fClassOrdinal) {
    const char16_t* name = PredefinedClass(wClass);
    if (name == nullptr) return false;
    pItem->className = name;
  }
  if (!r->TextOrOrdinal(&pItem->text, &pItem->fTextOrdinal, &pItem->wTextOrdinal)) return false;
  WORD cbExtra;
  if (!r->Word(&cbExtra)) return false;
  if (cbExtra > 0) {
    // In a DLGTEMPLATE the count includes its own WORD; in a DLGTEMPLATEEX it does not.
    size_t n = fEx ? cbExtra : (cbExtra >= 2 ? cbExtra - 2u : 0u);
    if (r->cb - r->off < n) return false;
    pItem->creationData.assign(r->p + r->off, r->p + r->off + n);
    r->off += n;
  }
  return true;
}

}  // namespace

bool DlgTemplateParse(const BYTE* pData, size_t cbData, DlgTemplate* pTemplate) {
  *pTemplate = DlgTemplate{};
  if (pData == nullptr) return false;
  Reader r{pData, cbData, 0};
  DlgTemplate& t = *pTemplate;
  WORD w0 = 0, w1 = 0;
  if (cbData >= 4) {
    std::memcpy(&w0, pData, 2);
    std::memcpy(&w1, pData + 2, 2);
  }
  t.fEx = (w0 == 1 && w1 == 0xFFFF);
  WORD cdit;
  if (t.fEx) {
    DWORD helpId;
    r.off = 4;
    if (!r.Dword(&helpId) || !r.Dword(&t.exStyle) || !r.Dword(&t.style)) return false;
  } else {
    if (!r.Dword(&t.style) || !r.Dword(&t.exStyle)) return false;
  }
  if (!r.Word(&cdit) || !r.Short(&t.x) || !r.Short(&t.y) || !r.Short(&t.cx) || !r.Short(&t.cy)) return false;
  if (cdit > kMaxItems) return false;
  if (!ReadName(&r, &t.menu) || !ReadName(&r, &t.className) || !r.Text(&t.title)) return false;
  if (t.style & DS_SETFONT) {
    if (!r.Word(&t.wPointSize)) return false;
    if (t.fEx) {
      WORD weight;
      BYTE italic, charset;
      if (!r.Word(&weight) || !r.Bytes(&italic, 1) || !r.Bytes(&charset, 1)) return false;
    }
    if (!r.Text(&t.faceName)) return false;
  }
  for (WORD i = 0; i < cdit; ++i) {
    DlgItem item{};
    if (!ReadItem(&r, t.fEx, &item)) {
      *pTemplate = DlgTemplate{};
      return false;
    }
    t.items.push_back(std::move(item));
  }
  return true;
}

void DlgBaseUnits(const DlgTemplate& t, int* pcxChar, int* pcyChar) {
  // FIXME: no fonts are rasterised; the base units follow the point size with the proportions
  // of "MS Sans Serif" (8 points: 6 by 13 pixels). Without a font, the system font's 8 by 16.
  if (!(t.style & DS_SETFONT) || t.wPointSize == 0) {
    *pcxChar = 8;
    *pcyChar = 16;
    return;
  }
  *pcxChar = (t.wPointSize * 6 + 4) / 8;
  *pcyChar = (t.wPointSize * 13 + 4) / 8;
  if (*pcxChar < 1) *pcxChar = 1;
  if (*pcyChar < 1) *pcyChar = 1;
}
