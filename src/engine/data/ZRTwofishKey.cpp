// Twofish set-up: key and cipher instances, and the key schedule (round subkeys, S-box keys, keyed S-boxes).
#include <array>
#include <cstring>

#include "ZRBytes.h"
#include "ZRHex.h"
#include "ZRTwofish.h"

namespace zr::twofish {

namespace {

// The 4-bit permutations t0..t3 from which the fixed byte permutations q0 and q1 are built.
constexpr uint8_t kNibblePermutations[2][4][16] = {
    {{0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
     {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
     {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
     {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA}},
    {{0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
     {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
     {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
     {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA}},
};

constexpr uint8_t rotateNibbleRight(uint8_t b) { return uint8_t(((b >> 1) | (b << 3)) & 0xF); }

constexpr std::array<uint8_t, 256> makeQ(int which) {
  const auto& t = kNibblePermutations[which];
  std::array<uint8_t, 256> q{};
  for (int x = 0; x < 256; ++x) {
    uint8_t a0 = uint8_t(x >> 4), b0 = uint8_t(x & 0xF);
    uint8_t a1 = a0 ^ b0, b1 = uint8_t(a0 ^ rotateNibbleRight(b0) ^ ((8 * a0) & 0xF));
    uint8_t a2 = t[0][a1], b2 = t[1][b1];
    uint8_t a3 = a2 ^ b2, b3 = uint8_t(a2 ^ rotateNibbleRight(b2) ^ ((8 * a2) & 0xF));
    q[x] = uint8_t(t[3][b3] << 4 | t[2][a3]);
  }
  return q;
}

constexpr std::array<std::array<uint8_t, 256>, 2> kQ = {makeQ(0), makeQ(1)};

// Multiplication in GF(2^8) modulo the given polynomial.
constexpr uint8_t gfMultiply(uint8_t a, uint8_t b, unsigned polynomial) {
  unsigned product = 0, x = a;
  for (; b; b >>= 1) {
    if (b & 1) product ^= x;
    x <<= 1;
    if (x & 0x100) x ^= polynomial;
  }
  return uint8_t(product);
}

constexpr unsigned kMdsPolynomial = 0x169;  // x^8 + x^6 + x^5 + x^3 + 1
constexpr unsigned kRsPolynomial = 0x14D;   // x^8 + x^6 + x^3 + x^2 + 1

constexpr uint8_t kMds[4][4] = {
    {0x01, 0xEF, 0x5B, 0x5B},
    {0x5B, 0xEF, 0xEF, 0x01},
    {0xEF, 0x5B, 0x01, 0xEF},
    {0xEF, 0x01, 0xEF, 0x5B},
};

constexpr uint8_t kRs[4][8] = {
    {0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
    {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
    {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
    {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03},
};

// Column j of the MDS matrix times each byte value, packed as the little-endian word it adds to g's result.
constexpr std::array<std::array<uint32_t, 256>, 4> makeMdsColumns() {
  std::array<std::array<uint32_t, 256>, 4> columns{};
  for (int j = 0; j < 4; ++j)
    for (int y = 0; y < 256; ++y)
      for (int i = 0; i < 4; ++i)
        columns[j][y] |= uint32_t(gfMultiply(uint8_t(y), kMds[i][j], kMdsPolynomial)) << 8 * i;
  return columns;
}

constexpr auto kMdsColumns = makeMdsColumns();

// The q permutation applied at each stage of h for each byte position, first stage (used by 256-bit keys
// only) to last; the stage k-1 ... 0 of a k-word key ends with stage 4, which takes no key byte.
constexpr uint8_t kStageQ[4][5] = {
    {1, 1, 0, 0, 1},
    {0, 1, 1, 0, 0},
    {0, 0, 0, 1, 1},
    {1, 0, 1, 1, 0},
};

inline uint8_t byteOf(uint32_t word, int i) { return uint8_t(word >> 8 * i); }

// Byte position `position` of h(x, L) before the MDS matrix, for a key of `words` 64-bit words (2 to 4).
uint8_t hByte(uint8_t x, int position, const uint32_t* L, int words) {
  for (int stage = 4 - words, word = words - 1; word >= 0; ++stage, --word)
    x = kQ[kStageQ[position][stage]][x] ^ byteOf(L[word], position);
  return kQ[kStageQ[position][4]][x];
}

uint32_t h(uint32_t x, const uint32_t* L, int words) {
  uint32_t result = 0;
  for (int position = 0; position < 4; ++position)
    result ^= kMdsColumns[position][hByte(byteOf(x, position), position, L, words)];
  return result;
}

// The Reed-Solomon code of 8 key bytes: one S-box key word.
uint32_t rsEncode(uint32_t even, uint32_t odd) {
  uint8_t m[8];
  bytes::storeLE32(m, even);
  bytes::storeLE32(m + 4, odd);
  uint32_t result = 0;
  for (int i = 0; i < 4; ++i) {
    uint8_t s = 0;
    for (int k = 0; k < 8; ++k) s ^= gfMultiply(m[k], kRs[i][k], kRsPolynomial);
    result |= uint32_t(s) << 8 * i;
  }
  return result;
}

bool validKeyLength(int bits) { return bits == 128 || bits == 192 || bits == 256; }

}  // namespace

int makeKey(keyInstance* key, uint8_t direction, int keyLen, const char* keyMaterial) {
  if (!key) return BAD_KEY_INSTANCE;
  if (direction != DIR_ENCRYPT && direction != DIR_DECRYPT) return BAD_KEY_DIR;
  if (!validKeyLength(keyLen)) return BAD_KEY_MAT;
  key->direction = direction;
  key->keyLen = keyLen;
  memset(key->key32, 0, sizeof key->key32);
  if (!keyMaterial) return 1;  // the caller fills key32 and calls reKey

  uint8_t material[MAX_KEY_BITS / 8];
  size_t bytesWanted = size_t(keyLen / 8);
  if (!hex::decodeExactly(keyMaterial, material, bytesWanted)) return BAD_KEY_MAT;
  for (size_t i = 0; i < bytesWanted / 4; ++i) key->key32[i] = bytes::loadLE32(material + 4 * i);
  return reKey(key);
}

int cipherInit(cipherInstance* cipher, uint8_t mode, const char* IV) {
  if (!cipher) return BAD_CIPHER_STATE;
  if (mode != MODE_ECB && mode != MODE_CBC && mode != MODE_CFB1) return BAD_CIPHER_MODE;
  cipher->mode = mode;
  memset(cipher->IV, 0, sizeof cipher->IV);
  if (mode != MODE_ECB && IV && !hex::decodeExactly(IV, cipher->IV, sizeof cipher->IV)) return BAD_IV_MAT;
  return 1;
}

int reKey(keyInstance* key) {
  if (!key || !validKeyLength(key->keyLen)) return BAD_KEY_INSTANCE;
  const int words = key->keyLen / 64;
  uint32_t even[4], odd[4];
  for (int i = 0; i < words; ++i) {
    even[i] = key->key32[2 * i];
    odd[i] = key->key32[2 * i + 1];
    // h takes the S-box key words in reverse order.
    key->sboxKeys[words - 1 - i] = rsEncode(even[i], odd[i]);
  }

  constexpr uint32_t kStep = 0x01010101;
  for (int i = 0; i < TOTAL_SUBKEYS / 2; ++i) {
    uint32_t a = h(2 * i * kStep, even, words);
    uint32_t b = bytes::rotl(h((2 * i + 1) * kStep, odd, words), 8);
    key->subKeys[2 * i] = a + b;
    key->subKeys[2 * i + 1] = bytes::rotl(a + 2 * b, 9);
  }

  for (int position = 0; position < 4; ++position)
    for (int x = 0; x < 256; ++x)
      key->sbox[position][x] = kMdsColumns[position][hByte(uint8_t(x), position, key->sboxKeys, words)];
  return 1;
}

}  // namespace zr::twofish
