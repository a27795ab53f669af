// Tests of the scrambler: round trips, the block grid and the byte transformation, checked
// against a plain byte-by-byte model of the transformation.
#include <gtest/gtest.h>

#include <random>

#include "dbtest.h"

namespace {

const DWORD kGrid = SCRAMBLE_ROWS * SCRAMBLE_COLUMNS;

// S^-1 found by searching S.
BYTE Inverse(BYTE b) {
  static BYTE s_ab[256];
  static bool s_fReady = false;
  if (!s_fReady) {
    for (int i = 0; i < 256; i++) s_ab[g_abScrambleTable[i]] = (BYTE)i;
    s_fReady = true;
  }
  return s_ab[b];
}

BYTE Rotate(BYTE m) { return (BYTE)((m >> 1) | (m << 7)); }

// One block, byte by byte, as described: the even part reversed through S and the mask, an odd
// last byte in place with the mask after e rotations.
void ModelBlock(BYTE* d, const BYTE* s, size_t n, bool fWrite) {
  size_t e = n & ~(size_t)1;
  BYTE m = SCRAMBLE_MASK;
  for (size_t k = 0; k < e; k++, m = Rotate(m)) {
    if (fWrite) d[k] = Inverse((BYTE)(s[e - 1 - k] ^ m));
    else d[e - 1 - k] = (BYTE)(g_abScrambleTable[s[k]] ^ m);
  }
  if (n & 1) d[e] = fWrite ? Inverse((BYTE)(s[e] ^ m)) : (BYTE)(g_abScrambleTable[s[e]] ^ m);
}

std::vector<BYTE> Model(const std::vector<BYTE>& s, bool fWrite) {
  std::vector<BYTE> d(s.size());
  size_t p = s.size() / kGrid;
  for (size_t r = 0; r < SCRAMBLE_ROWS && p; r++) {
    for (size_t j = 0; j < SCRAMBLE_COLUMNS; j++) {
      size_t row = r * SCRAMBLE_COLUMNS * p;
      ModelBlock(&d[row + j * p], &s[row + (SCRAMBLE_COLUMNS - 1 - j) * p], p, fWrite);
    }
  }
  size_t tail = kGrid * p;
  ModelBlock(d.data() + tail, s.data() + tail, s.size() - tail, fWrite);
  return d;
}

std::vector<BYTE> Scramble(const std::vector<BYTE>& s, int nDirection) {
  std::vector<BYTE> d(s.size() + 1, 0xEE);  // one guard byte
  ScrambleData(d.data(), s.data(), (DWORD)s.size(), nDirection);
  EXPECT_EQ(d.back(), 0xEE) << "wrote past the end";
  d.pop_back();
  return d;
}

std::vector<BYTE> Random(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<BYTE> v(n);
  for (BYTE& b : v) b = (BYTE)rng();
  return v;
}

TEST(Scramble, TableIsAPermutation) {
  bool seen[256] = {};
  for (int i = 0; i < 256; i++) seen[g_abScrambleTable[i]] = true;
  for (int i = 0; i < 256; i++) EXPECT_TRUE(seen[i]) << i;
}

TEST(Scramble, RoundTripsAndModelOverManyLengths) {
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 6 * kGrid + 3; n++) lengths.push_back(n);
  for (size_t k : {16u, 17u, 63u, 64u, 65u, 1000u, 32768u}) {
    for (long d : {-1L, 0L, 1L}) lengths.push_back(k * kGrid + d);
  }
  lengths.push_back(1048576 + 7);
  for (size_t n : lengths) {
    std::vector<BYTE> plain = Random(n, (unsigned)n);
    std::vector<BYTE> stored = Scramble(plain, SCRAMBLE_WRITE);
    ASSERT_EQ(stored, Model(plain, true)) << "length " << n;
    ASSERT_EQ(Scramble(stored, SCRAMBLE_READ), plain) << "length " << n;
    ASSERT_EQ(Scramble(plain, SCRAMBLE_READ), Model(plain, false)) << "length " << n;
    ASSERT_EQ(Scramble(Scramble(plain, SCRAMBLE_READ), SCRAMBLE_WRITE), plain) << "length " << n;
  }
}

TEST(Scramble, OneByte) {
  for (int b : {0x00, 0x41, 0xFF}) {
    std::vector<BYTE> in = {(BYTE)b};
    EXPECT_EQ(Scramble(in, SCRAMBLE_WRITE)[0], Inverse((BYTE)(b ^ SCRAMBLE_MASK)));
    EXPECT_EQ(Scramble(in, SCRAMBLE_READ)[0], (BYTE)(g_abScrambleTable[b] ^ SCRAMBLE_MASK));
  }
}

TEST(Scramble, ShortDataIsOneBlock) {
  // 7 bytes: the first six reversed as a whole, the odd seventh stays last.
  std::vector<BYTE> in = {1, 2, 3, 4, 5, 6, 7};
  std::vector<BYTE> out = Scramble(in, SCRAMBLE_READ);
  BYTE m = SCRAMBLE_MASK;
  for (int k = 0; k < 6; k++, m = Rotate(m)) EXPECT_EQ(out[5 - k], (BYTE)(g_abScrambleTable[in[k]] ^ m));
  EXPECT_EQ(out[6], (BYTE)(g_abScrambleTable[7] ^ m));
}

TEST(Scramble, ExactGridReversesBlocksOfOneByte) {
  std::vector<BYTE> in = Random(kGrid, 5);
  std::vector<BYTE> out = Scramble(in, SCRAMBLE_WRITE);
  for (DWORD r = 0; r < SCRAMBLE_ROWS; r++) {
    for (DWORD j = 0; j < SCRAMBLE_COLUMNS; j++) {
      BYTE src = in[r * SCRAMBLE_COLUMNS + SCRAMBLE_COLUMNS - 1 - j];
      EXPECT_EQ(out[r * SCRAMBLE_COLUMNS + j], Inverse((BYTE)(src ^ SCRAMBLE_MASK)));
    }
  }
}

TEST(Scramble, MaskRestartsInEveryBlock) {
  // Blocks of 10 bytes; the first two blocks of row 0 are equal, so are their results.
  std::vector<BYTE> in = Random(kGrid * 10, 9);
  std::copy(in.begin(), in.begin() + 10, in.begin() + 10);
  std::vector<BYTE> out = Scramble(in, SCRAMBLE_WRITE);
  EXPECT_TRUE(std::equal(out.begin() + (SCRAMBLE_COLUMNS - 2) * 10, out.begin() + (SCRAMBLE_COLUMNS - 1) * 10,
                         out.begin() + (SCRAMBLE_COLUMNS - 1) * 10));
}

TEST(Scramble, ZeroLengthWritesNothing) {
  BYTE dest = 0x5A, src = 0x11;
  ScrambleData(&dest, &src, 0, SCRAMBLE_WRITE);
  ScrambleData(&dest, &src, 0, SCRAMBLE_READ);
  EXPECT_EQ(dest, 0x5A);
}

}  // namespace
