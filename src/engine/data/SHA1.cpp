// SHA-1 as FIPS 180 gives it.
#include "ZRBytes.h"
#include "ZRCryptoBase.h"

namespace zr {

// Starts a new hash: reset runs before the five chaining words are loaded.
void SHA1_CTX::init() {
  reset();
  m_state[0] = 0x67452301;
  m_state[1] = 0xefcdab89;
  m_state[2] = 0x98badcfe;
  m_state[3] = 0x10325476;
  m_state[4] = 0xc3d2e1f0;
}

void SHA1_CTX::compress(const uint8_t* block) {
  uint32_t w[80];
  // Message schedule: 16 big-endian words from the 64-byte block, extended to 80 by XOR and a
  // one-bit left rotation.
  for (int t = 0; t < 16; ++t) w[t] = bytes::loadBE32(block + 4 * t);
  for (int t = 16; t < 80; ++t) w[t] = bytes::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3], e = m_state[4];
  for (int t = 0; t < 80; ++t) {
    uint32_t f, k;
    // The round function and constant change every 20 rounds: choose, parity, majority, parity.
    switch (t / 20) {
      case 0:
        f = (b & c) | (~b & d);
        k = 0x5a827999;
        break;
      case 1:
        f = b ^ c ^ d;
        k = 0x6ed9eba1;
        break;
      case 2:
        f = (b & c) | (b & d) | (c & d);
        k = 0x8f1bbcdc;
        break;
      default:
        f = b ^ c ^ d;
        k = 0xca62c1d6;
        break;
    }
    uint32_t temp = bytes::rotl(a, 5) + f + e + k + w[t];
    e = d;
    d = c;
    c = bytes::rotl(b, 30);
    b = a;
    a = temp;
  }
  // The block's result is added into the chaining state modulo 2^32.
  m_state[0] += a;
  m_state[1] += b;
  m_state[2] += c;
  m_state[3] += d;
  m_state[4] += e;
}

void SHA1_CTX::final(uint8_t* out) {
  pad(true);
  // The digest is the five state words stored big-endian, 20 bytes in all.
  for (int i = 0; i < 5; ++i) bytes::storeBE32(out + 4 * i, m_state[i]);
}

}  // namespace zr
