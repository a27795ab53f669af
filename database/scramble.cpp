// The byte scrambler of the database files: a grid of blocks reversed within each row, each block
// reversed byte by byte through a substitution table and a rotating mask.
#include "database.h"

// S: the reading direction maps a stored byte b to S[b]. A fixed permutation of 0..255.
constexpr BYTE g_abScrambleTable[256] = {
    0x62, 0xE9, 0x56, 0x1F, 0xBA, 0x65, 0x29, 0x6D, 0xAA, 0x9A, 0xAC, 0x7B, 0x91, 0xE6, 0xE4, 0x32,
    0x6A, 0x88, 0x13, 0x50, 0x97, 0x4E, 0x46, 0xDB, 0x61, 0x53, 0x6E, 0x0E, 0x6F, 0x10, 0xEA, 0xF8,
    0xAF, 0xB0, 0x52, 0xBC, 0xF5, 0xC1, 0xDF, 0xCC, 0xFD, 0x28, 0x75, 0xB2, 0xFC, 0xF4, 0x0C, 0xA3,
    0x3A, 0x2B, 0x2F, 0x80, 0xB4, 0xAD, 0xA9, 0x11, 0xC6, 0x4B, 0x6C, 0xF6, 0xA1, 0x1E, 0xD1, 0xC3,
    0x68, 0x37, 0x8D, 0x82, 0x67, 0xDE, 0xF7, 0x89, 0x84, 0x64, 0x77, 0xD4, 0x74, 0xC0, 0xEC, 0x9F,
    0x16, 0x0D, 0x5F, 0xCE, 0x44, 0xFF, 0x96, 0x87, 0x63, 0xC5, 0xEE, 0x31, 0x7C, 0xF9, 0x66, 0xB8,
    0xC8, 0xE2, 0xA4, 0x4D, 0x03, 0xB3, 0x5E, 0x95, 0x3B, 0x06, 0x5A, 0x1D, 0x98, 0x6B, 0xB7, 0xE8,
    0x14, 0x86, 0xB9, 0x4F, 0xEB, 0xA5, 0xD6, 0x3E, 0x42, 0x04, 0xC9, 0xF2, 0x26, 0xED, 0x17, 0x2E,
    0x2C, 0x01, 0x33, 0xD9, 0x5C, 0x24, 0x27, 0x79, 0x45, 0x0F, 0x43, 0x12, 0x7D, 0x76, 0x30, 0x9D,
    0x3F, 0xD2, 0xA0, 0x90, 0x72, 0xCF, 0x2A, 0x47, 0xFE, 0xBE, 0x57, 0x09, 0xDD, 0x5B, 0xFA, 0xBF,
    0xF0, 0xB5, 0x19, 0xCD, 0x15, 0xE5, 0x81, 0x93, 0xD5, 0x58, 0x3D, 0x07, 0xA8, 0x54, 0x7F, 0xB1,
    0x40, 0xBD, 0xDA, 0xA7, 0x8B, 0x94, 0x1C, 0x25, 0xD3, 0xF1, 0x69, 0x48, 0xC4, 0xDC, 0x35, 0x9B,
    0x20, 0x2D, 0x36, 0xAB, 0x00, 0x5D, 0xFB, 0x0B, 0x4C, 0x1B, 0x7A, 0xD0, 0x49, 0x34, 0x23, 0x59,
    0x71, 0x1A, 0xD8, 0x73, 0x60, 0xE0, 0x18, 0xA2, 0xE1, 0x85, 0x9E, 0x22, 0xF3, 0x55, 0xB6, 0xA6,
    0x8A, 0x9C, 0xE3, 0xD7, 0xC2, 0x92, 0x51, 0x8E, 0x3C, 0x70, 0xAE, 0x02, 0xC7, 0xEF, 0x78, 0x08,
    0xCB, 0x0A, 0xBB, 0xCA, 0x83, 0x05, 0x7E, 0x41, 0x21, 0x8C, 0x99, 0x4A, 0x8F, 0x39, 0xE7, 0x38,
};

// The mask repeats every 8 bytes, so substitution and mask fold into eight 256-byte tables per
// direction: aRead[j][b] = S[b] ^ mask(j), aWrite[j][b] = S^-1[b ^ mask(j)], where mask(j) is
// SCRAMBLE_MASK rotated right j times. One lookup per byte then does both steps.
struct ScrambleTables {
  BYTE aRead[8][256];
  BYTE aWrite[8][256];
};

static constexpr BYTE RotateRight(BYTE b, int n) {
  return (BYTE)(((unsigned)b >> n | (unsigned)b << (8 - n)) & 0xFF);
}

static constexpr ScrambleTables MakeScrambleTables() {
  ScrambleTables t{};
  BYTE abInverse[256]{};
  for (int b = 0; b < 256; b++) abInverse[g_abScrambleTable[b]] = (BYTE)b;
  for (int j = 0; j < 8; j++) {
    BYTE bMask = j == 0 ? (BYTE)SCRAMBLE_MASK : RotateRight((BYTE)SCRAMBLE_MASK, j);
    for (int b = 0; b < 256; b++) {
      t.aRead[j][b] = (BYTE)(g_abScrambleTable[b] ^ bMask);
      t.aWrite[j][b] = abInverse[b ^ bMask];
    }
  }
  return t;
}

static constexpr ScrambleTables s_tables = MakeScrambleTables();

static inline uint64_t Load64(const BYTE* p) {
  uint64_t v;
  memcpy(&v, p, sizeof(v));
  return v;
}

static inline void Store64(BYTE* p, uint64_t v) { memcpy(p, &v, sizeof(v)); }

// Eight table lookups: byte j of v through table j, assembled in the same byte order.
static inline uint64_t Substitute8(const BYTE (*aTable)[256], uint64_t v) {
  return (uint64_t)aTable[0][v & 0xFF] | (uint64_t)aTable[1][(v >> 8) & 0xFF] << 8 |
         (uint64_t)aTable[2][(v >> 16) & 0xFF] << 16 | (uint64_t)aTable[3][(v >> 24) & 0xFF] << 24 |
         (uint64_t)aTable[4][(v >> 32) & 0xFF] << 32 | (uint64_t)aTable[5][(v >> 40) & 0xFF] << 40 |
         (uint64_t)aTable[6][(v >> 48) & 0xFF] << 48 | (uint64_t)aTable[7][v >> 56] << 56;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SCRAMBLE_HAVE_VBMI 1

// 64 bytes at a time with AVX-512 VBMI: two 128-byte table lookups (vpermi2b) chosen by the top
// bit, the mask pattern of eight bytes (a run of 64 starts at a multiple of 8, so the pattern is
// the same for every run), and a byte reversal (vpermb). Returns the bytes done (a multiple of
// 64); the caller finishes the rest.
struct alignas(64) VbmiConstants {
  BYTE abRead[256];     // S
  BYTE abWrite[256];    // S^-1
  BYTE abMasks[64];     // byte j: SCRAMBLE_MASK rotated right (j mod 8) times
  BYTE abReverse[64];   // 63, 62, ..., 0
};

static constexpr VbmiConstants MakeVbmiConstants() {
  VbmiConstants c{};
  for (int b = 0; b < 256; b++) {
    c.abRead[b] = g_abScrambleTable[b];
    c.abWrite[g_abScrambleTable[b]] = (BYTE)b;
  }
  for (int j = 0; j < 64; j++) {
    c.abMasks[j] = (j & 7) == 0 ? (BYTE)SCRAMBLE_MASK : RotateRight((BYTE)SCRAMBLE_MASK, j & 7);
    c.abReverse[j] = (BYTE)(63 - j);
  }
  return c;
}

static constexpr VbmiConstants s_vbmi = MakeVbmiConstants();

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) static inline __m512i Lookup64(const BYTE* pTable,
                                                                                     __m512i v) {
  __m512i lo = _mm512_permutex2var_epi8(_mm512_load_si512(pTable), v, _mm512_load_si512(pTable + 64));
  __m512i hi = _mm512_permutex2var_epi8(_mm512_load_si512(pTable + 128), v, _mm512_load_si512(pTable + 192));
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), lo, hi);
}

// Byte j of the result is byte 63 - j of v. (The masked form, because GCC 12 warns about the
// undefined start value inside the plain one.)
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) static inline __m512i Reverse64(__m512i reverse,
                                                                                      __m512i v) {
  return _mm512_maskz_permutexvar_epi8(~(__mmask64)0, reverse, v);
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) static DWORD ScrambleEvenVbmi(BYTE* pDest,
                                                                                    const BYTE* pSource,
                                                                                    DWORD e, int nDirection) {
  const __m512i masks = _mm512_load_si512(s_vbmi.abMasks);
  const __m512i reverse = _mm512_load_si512(s_vbmi.abReverse);
  DWORD k = 0;
  if (nDirection == SCRAMBLE_READ) {
    for (; k + 64 <= e; k += 64) {
      __m512i v = _mm512_loadu_si512(pSource + k);
      v = _mm512_xor_si512(Lookup64(s_vbmi.abRead, v), masks);
      _mm512_storeu_si512(pDest + e - 64 - k, Reverse64(reverse, v));
    }
  } else {
    for (; k + 64 <= e; k += 64) {
      __m512i v = Reverse64(reverse, _mm512_loadu_si512(pSource + e - 64 - k));
      _mm512_storeu_si512(pDest + k, Lookup64(s_vbmi.abWrite, _mm512_xor_si512(v, masks)));
    }
  }
  return k;
}

static BOOL HaveVbmi(void) {
  static const BOOL s_fVbmi = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
  return s_fVbmi;
}
#endif

void ScrambleBlock(BYTE* pDest, const BYTE* pSource, DWORD cb, int nDirection) {
  DWORD e = cb & ~1u;  // the even part; an odd last byte stays in place
  DWORD k = 0;
#ifdef SCRAMBLE_HAVE_VBMI
  if (e >= 64 && HaveVbmi()) k = ScrambleEvenVbmi(pDest, pSource, e, nDirection);
#endif
  if (nDirection == SCRAMBLE_READ) {
    const BYTE (*aTable)[256] = s_tables.aRead;
    // Destination byte e-1-k = S[source byte k] ^ mask(k), eight bytes at a time.
    for (; k + 8 <= e; k += 8) {
      Store64(pDest + e - 8 - k, __builtin_bswap64(Substitute8(aTable, Load64(pSource + k))));
    }
    for (; k < e; k++) pDest[e - 1 - k] = aTable[k & 7][pSource[k]];
    if (cb & 1) pDest[e] = aTable[e & 7][pSource[e]];
  } else {
    const BYTE (*aTable)[256] = s_tables.aWrite;
    // Destination byte k = S^-1[source byte e-1-k ^ mask(k)], eight bytes at a time.
    for (; k + 8 <= e; k += 8) {
      Store64(pDest + k, Substitute8(aTable, __builtin_bswap64(Load64(pSource + e - 8 - k))));
    }
    for (; k < e; k++) pDest[k] = aTable[k & 7][pSource[e - 1 - k]];
    if (cb & 1) pDest[e] = aTable[e & 7][pSource[e]];
  }
}

void ScrambleData(BYTE* pDest, const BYTE* pSource, DWORD cb, int nDirection) {
  const DWORD cBlocks = SCRAMBLE_ROWS * SCRAMBLE_COLUMNS;
  DWORD p = cb / cBlocks;  // block size; 0 when the data is shorter than the grid
  if (p > 0) {
    for (DWORD r = 0; r < SCRAMBLE_ROWS; r++) {
      DWORD dwRow = r * SCRAMBLE_COLUMNS * p;
      for (DWORD j = 0; j < SCRAMBLE_COLUMNS; j++) {
        ScrambleBlock(pDest + dwRow + j * p, pSource + dwRow + (SCRAMBLE_COLUMNS - 1 - j) * p, p,
                      nDirection);
      }
    }
  }
  DWORD dwTail = cBlocks * p;
  ScrambleBlock(pDest + dwTail, pSource + dwTail, cb - dwTail, nDirection);
}
