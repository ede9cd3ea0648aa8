// SHA-256 as FIPS 180 gives it.
#include "ZRBytes.h"
#include "ZRCryptoBase.h"

namespace zr {

namespace {

// First 32 bits of the fractional parts of the cube roots of the first 64 primes.
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// First 32 bits of the fractional parts of the square roots of the first 8 primes.
constexpr uint32_t kInitial[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

}  // namespace

// Starts a new hash: reset runs before the eight chaining words are loaded from kInitial.
void SHA256_CTX::init() {
  reset();
  for (int i = 0; i < 8; ++i) m_state[i] = kInitial[i];
}

void SHA256_CTX::compress(const uint8_t* block) {
  using bytes::rotr;
  uint32_t w[64];
  for (int t = 0; t < 16; ++t) w[t] = bytes::loadBE32(block + 4 * t);
  // Each further schedule word combines w[t-16] and w[t-7] with rotated and shifted forms of
  // w[t-15] and w[t-2], all modulo 2^32.
  for (int t = 16; t < 64; ++t) {
    uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
    uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  uint32_t v[8];
  for (int i = 0; i < 8; ++i) v[i] = m_state[i];
  // v[0..7] hold the working variables a to h; each round computes temp1, sum0 and majority from
  // the old values before any of them move.
  for (int t = 0; t < 64; ++t) {
    uint32_t e = v[4], a = v[0];
    uint32_t sum1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
    uint32_t choose = (e & v[5]) ^ (~e & v[6]);
    uint32_t temp1 = v[7] + sum1 + choose + kRound[t] + w[t];
    uint32_t sum0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
    uint32_t majority = (a & v[1]) ^ (a & v[2]) ^ (v[1] & v[2]);
    // Shifting each word up one slot moves a..g into b..h; e then becomes the old d (now in v[4])
    // plus temp1, and a becomes temp1 plus sum0 plus majority.
    for (int i = 7; i > 0; --i) v[i] = v[i - 1];
    v[4] += temp1;
    v[0] = temp1 + sum0 + majority;
  }
  // The block's result is added into the chaining state modulo 2^32.
  for (int i = 0; i < 8; ++i) m_state[i] += v[i];
}

void SHA256_CTX::final(uint8_t* out) {
  pad(true);
  // The digest is the eight state words stored big-endian, 32 bytes in all.
  for (int i = 0; i < 8; ++i) bytes::storeBE32(out + 4 * i, m_state[i]);
}

}  // namespace zr
