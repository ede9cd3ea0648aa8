// Twofish block operations: the 16-round Feistel network over the keyed S-boxes, and the three modes.
#include "ZRTwofish.h"

#include <cstring>
#include <utility>

#include "ZRBytes.h"

namespace zr::twofish {

namespace {

constexpr size_t kBlockBytes = BLOCK_SIZE / 8;

// Several blocks go through the rounds side by side: their table lookups are independent, so the processor
// overlaps them. Bulk ECB uses this width; the chaining modes go one block at a time.
constexpr int kLanes = 4;

// Calls f(0) ... f(N - 1) written out, so each lane's words stay in registers.
template <int N, class F>
inline void eachLane(F&& f) {
  [&]<int... lane>(std::integer_sequence<int, lane...>) { (f(lane), ...); }
  (std::make_integer_sequence<int, N>{});
}

struct Network {
  const uint32_t (*s)[256];
  const uint32_t* k;

  explicit Network(const keyInstance* key) : s(key->sbox), k(key->subKeys) {}

  uint32_t g0(uint32_t x) const {
    return s[0][x & 0xFF] ^ s[1][(x >> 8) & 0xFF] ^ s[2][(x >> 16) & 0xFF] ^ s[3][x >> 24];
  }
  // g of the word rotated left by 8 bits.
  uint32_t g1(uint32_t x) const {
    return s[0][x >> 24] ^ s[1][x & 0xFF] ^ s[2][(x >> 8) & 0xFF] ^ s[3][(x >> 16) & 0xFF];
  }

  // Word i of each block, whitened with subkey `whitening` + i, goes to x[(first + i) % 4].
  template <int N>
  void load(const uint8_t* in, uint32_t (&x)[N][4], int first, int whitening) const {
    eachLane<N>([&](int b) {
      for (int i = 0; i < 4; ++i)
        x[b][(first + i) % 4] = bytes::loadLE32(in + kBlockBytes * b + 4 * i) ^ k[whitening + i];
    });
  }

  // Word i of each block is x[(first + i) % 4], whitened with subkey `whitening` + i.
  template <int N>
  void store(uint8_t* out, const uint32_t (&x)[N][4], int first, int whitening) const {
    eachLane<N>([&](int b) {
      for (int i = 0; i < 4; ++i)
        bytes::storeLE32(out + kBlockBytes * b + 4 * i, x[b][(first + i) % 4] ^ k[whitening + i]);
    });
  }

  template <int N>
  void encrypt(const uint8_t* in, uint8_t* out) const {
    uint32_t x[N][4];
    load(in, x, 0, 0);
    for (int r = 0; r < ROUNDS; r += 2) {
      const uint32_t* rk = k + 8 + 2 * r;
      eachLane<N>([&](int b) {
        uint32_t t0 = g0(x[b][0]), t1 = g1(x[b][1]);
        x[b][2] = bytes::rotr(x[b][2] ^ (t0 + t1 + rk[0]), 1);
        x[b][3] = bytes::rotl(x[b][3], 1) ^ (t0 + 2 * t1 + rk[1]);
      });
      eachLane<N>([&](int b) {
        uint32_t t0 = g0(x[b][2]), t1 = g1(x[b][3]);
        x[b][0] = bytes::rotr(x[b][0] ^ (t0 + t1 + rk[2]), 1);
        x[b][1] = bytes::rotl(x[b][1], 1) ^ (t0 + 2 * t1 + rk[3]);
      });
    }
    store(out, x, 2, 4);
  }

  template <int N>
  void decrypt(const uint8_t* in, uint8_t* out) const {
    uint32_t x[N][4];
    // Enciphering ends without the last swap: the ciphertext holds the words in the order c, d, a, b.
    load(in, x, 2, 4);
    for (int r = ROUNDS - 2; r >= 0; r -= 2) {
      const uint32_t* rk = k + 8 + 2 * r;
      eachLane<N>([&](int b) {
        uint32_t t0 = g0(x[b][2]), t1 = g1(x[b][3]);
        x[b][1] = bytes::rotr(x[b][1] ^ (t0 + 2 * t1 + rk[3]), 1);
        x[b][0] = bytes::rotl(x[b][0], 1) ^ (t0 + t1 + rk[2]);
      });
      eachLane<N>([&](int b) {
        uint32_t t0 = g0(x[b][0]), t1 = g1(x[b][1]);
        x[b][3] = bytes::rotr(x[b][3] ^ (t0 + 2 * t1 + rk[1]), 1);
        x[b][2] = bytes::rotl(x[b][2], 1) ^ (t0 + t1 + rk[0]);
      });
    }
    store(out, x, 0, 0);
  }

  template <bool Decrypt, int N>
  void blocks(const uint8_t* in, uint8_t* out) const {
    if constexpr (Decrypt)
      decrypt<N>(in, out);
    else
      encrypt<N>(in, out);
  }

  template <bool Decrypt>
  void ecb(const uint8_t* in, uint8_t* out, size_t count) const {
    size_t done = 0;
    for (; done + kLanes <= count; done += kLanes)
      blocks<Decrypt, kLanes>(in + kBlockBytes * done, out + kBlockBytes * done);
    for (; done < count; ++done) blocks<Decrypt, 1>(in + kBlockBytes * done, out + kBlockBytes * done);
  }
};

void xorBlock(uint8_t* target, const uint8_t* with) {
  for (size_t i = 0; i < kBlockBytes; ++i) target[i] ^= with[i];
}

void cbcEncrypt(const Network& net, uint8_t* iv, const uint8_t* in, uint8_t* out, size_t count) {
  for (size_t n = 0; n < count; ++n) {
    xorBlock(iv, in + kBlockBytes * n);
    net.encrypt<1>(iv, iv);
    memcpy(out + kBlockBytes * n, iv, kBlockBytes);
  }
}

void cbcDecrypt(const Network& net, uint8_t* iv, const uint8_t* in, uint8_t* out, size_t count) {
  for (size_t n = 0; n < count; ++n) {
    uint8_t cipherBlock[kBlockBytes], plain[kBlockBytes];
    memcpy(cipherBlock, in + kBlockBytes * n, kBlockBytes);  // in and out may be one buffer
    net.decrypt<1>(cipherBlock, plain);
    xorBlock(plain, iv);
    memcpy(iv, cipherBlock, kBlockBytes);
    memcpy(out + kBlockBytes * n, plain, kBlockBytes);
  }
}

// One-bit CFB: each bit is the input bit exclusive-ored with the top bit of E(register); the register then
// shifts left by one bit and takes the ciphertext bit.
void cfb1(const Network& net, uint8_t* reg, const uint8_t* in, uint8_t* out, int bits, bool decrypt) {
  for (int n = 0; n < bits; ++n) {
    uint8_t keystream[kBlockBytes];
    net.encrypt<1>(reg, keystream);
    uint8_t mask = uint8_t(0x80 >> (n & 7));
    uint8_t inBit = (in[n / 8] & mask) ? 1 : 0;
    uint8_t outBit = inBit ^ (keystream[0] >> 7);
    out[n / 8] = uint8_t((out[n / 8] & ~mask) | (outBit ? mask : 0));
    uint8_t cipherBit = decrypt ? inBit : outBit;
    for (size_t i = 0; i + 1 < kBlockBytes; ++i) reg[i] = uint8_t(reg[i] << 1 | reg[i + 1] >> 7);
    reg[kBlockBytes - 1] = uint8_t(reg[kBlockBytes - 1] << 1 | cipherBit);
  }
}

int run(cipherInstance* cipher, const keyInstance* key, const uint8_t* input, int inputLen, uint8_t* out,
        bool decrypt) {
  if (!cipher) return BAD_CIPHER_STATE;
  if (!key) return BAD_KEY_INSTANCE;
  if (inputLen < 0 || (inputLen > 0 && (!input || !out))) return BAD_PARAMS;
  Network net(key);
  if (cipher->mode == MODE_CFB1) {
    cfb1(net, cipher->IV, input, out, inputLen, decrypt);
    return inputLen;
  }
  if (inputLen % BLOCK_SIZE) return BAD_INPUT_LEN;
  size_t count = size_t(inputLen / BLOCK_SIZE);
  switch (cipher->mode) {
    case MODE_ECB: decrypt ? net.ecb<true>(input, out, count) : net.ecb<false>(input, out, count); return inputLen;
    case MODE_CBC:
      decrypt ? cbcDecrypt(net, cipher->IV, input, out, count) : cbcEncrypt(net, cipher->IV, input, out, count);
      return inputLen;
    default: return BAD_CIPHER_MODE;
  }
}

}  // namespace

int blockEncrypt(cipherInstance* cipher, const keyInstance* key, const uint8_t* input, int inputLen,
                 uint8_t* outBuffer) {
  return run(cipher, key, input, inputLen, outBuffer, false);
}

int blockDecrypt(cipherInstance* cipher, const keyInstance* key, const uint8_t* input, int inputLen,
                 uint8_t* outBuffer) {
  return run(cipher, key, input, inputLen, outBuffer, true);
}

}  // namespace zr::twofish
