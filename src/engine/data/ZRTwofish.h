// The Twofish block cipher (128-bit blocks; 128-, 192- and 256-bit keys; 16 rounds) in the interface of its
// designers' reference code: a key instance made with makeKey and scheduled with reKey, a cipher instance that
// holds the mode (ECB, CBC or one-bit CFB) and its chaining value, and block calls that count in bits.
#pragma once

#include <cstdint>

namespace zr::twofish {

constexpr uint8_t DIR_ENCRYPT = 0;
constexpr uint8_t DIR_DECRYPT = 1;

constexpr uint8_t MODE_ECB = 1;
constexpr uint8_t MODE_CBC = 2;
constexpr uint8_t MODE_CFB1 = 3;

// Results of the set-up calls: 1 on success, or one of these.
constexpr int BAD_KEY_DIR = -1;
constexpr int BAD_KEY_MAT = -2;
constexpr int BAD_KEY_INSTANCE = -3;
constexpr int BAD_CIPHER_MODE = -4;
constexpr int BAD_CIPHER_STATE = -5;
constexpr int BAD_INPUT_LEN = -6;
constexpr int BAD_PARAMS = -7;
constexpr int BAD_IV_MAT = -8;

constexpr int BLOCK_SIZE = 128;  // bits
constexpr int MAX_KEY_BITS = 256;
constexpr int ROUNDS = 16;
constexpr int TOTAL_SUBKEYS = 8 + 2 * ROUNDS;

struct keyInstance {
  uint8_t direction = DIR_ENCRYPT;
  int keyLen = 0;                          // bits: 128, 192 or 256
  uint32_t key32[MAX_KEY_BITS / 32] = {};  // the key bytes in order, four per word, least significant first
  uint32_t sboxKeys[MAX_KEY_BITS / 64] = {};
  uint32_t subKeys[TOTAL_SUBKEYS] = {};
  // The key-dependent S-boxes folded with the MDS matrix: g(x) is one lookup per byte of x.
  uint32_t sbox[4][256] = {};
};

struct cipherInstance {
  uint8_t mode = MODE_ECB;
  uint8_t IV[BLOCK_SIZE / 8] = {};  // the chaining value of CBC and CFB1, updated by each call
};

// keyMaterial: the key as hexadecimal text (keyLen / 4 digits), or null to leave key32 for the caller to fill
// before calling reKey.
int makeKey(keyInstance* key, uint8_t direction, int keyLen, const char* keyMaterial);
// IV: 32 hexadecimal digits for CBC and CFB1, or null for a zero chaining value; ignored in ECB.
int cipherInit(cipherInstance* cipher, uint8_t mode, const char* IV);
// Computes the round subkeys, the S-box keys and the keyed S-boxes from key32 and keyLen.
int reKey(keyInstance* key);

// Both return the number of bits processed, or a negative BAD_ code. ECB and CBC take whole blocks only; CFB1
// takes any number of bits (most significant bit of each byte first). input and output may be the same buffer.
int blockEncrypt(cipherInstance* cipher, const keyInstance* key, const uint8_t* input, int inputLen,
                 uint8_t* outBuffer);
int blockDecrypt(cipherInstance* cipher, const keyInstance* key, const uint8_t* input, int inputLen,
                 uint8_t* outBuffer);

}  // namespace zr::twofish
