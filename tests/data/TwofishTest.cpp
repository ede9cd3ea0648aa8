// Twofish against its designers' published known answers, and the three modes' defining relations.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "DataTestSupport.h"
#include "ZRTwofish.h"

namespace {

namespace tf = zr::twofish;
using zrdatatest::fromHex;
using zrdatatest::toHex;

// Each seed gives the same bytes on every run; each byte is the low 8 bits of one generator
// output.
std::vector<uint8_t> randomBytes(size_t n, unsigned seed) {
  std::mt19937 generator(seed);
  std::vector<uint8_t> bytes(n);
  for (auto& b : bytes) b = uint8_t(generator());
  return bytes;
}

// The key length in bits is four times the hex length, e.g. 64 hex digits give 256. On failure the
// test is marked, but the key is still returned.
tf::keyInstance keyFromHex(const std::string& hex, uint8_t direction = tf::DIR_ENCRYPT) {
  tf::keyInstance key;
  EXPECT_EQ(tf::makeKey(&key, direction, int(hex.size() * 4), hex.c_str()), 1) << hex;
  return key;
}

// A null iv is passed through as is; ECB cases rely on it being accepted.
tf::cipherInstance cipher(uint8_t mode, const char* iv = nullptr) {
  tf::cipherInstance c;
  EXPECT_EQ(tf::cipherInit(&c, mode, iv), 1);
  return c;
}

// With bits left at -1 the whole input is processed. A successful call returns the number of bits
// it handled, which is what the check compares.
std::vector<uint8_t> run(bool decrypt, tf::cipherInstance& c, const tf::keyInstance& key,
                         const std::vector<uint8_t>& input, int bits = -1) {
  std::vector<uint8_t> out(input.size());
  if (bits < 0) bits = int(input.size() * 8);
  int done = decrypt ? tf::blockDecrypt(&c, &key, input.data(), bits, out.data())
                     : tf::blockEncrypt(&c, &key, input.data(), bits, out.data());
  EXPECT_EQ(done, bits);
  return out;
}

// A new ECB instance per call, so no state is shared between calls.
std::vector<uint8_t> ecb(bool decrypt, const tf::keyInstance& key, const std::vector<uint8_t>& input) {
  auto c = cipher(tf::MODE_ECB);
  return run(decrypt, c, key, input);
}

TEST(Twofish, PublishedKnownAnswers) {
  const struct {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"00000000000000000000000000000000", "00000000000000000000000000000000", "9F589F5CF6122C32B6BFEC2F2AE8C35A"},
      {"0123456789ABCDEFFEDCBA98765432100011223344556677", "00000000000000000000000000000000",
       "CFD1D2E5A9BE9CDF501F13B892BD2248"},
      {"0000000000000000000000000000000000000000000000000000000000000000", "00000000000000000000000000000000",
       "57FF739D4DC92C1BD7FC01700CC8216F"},
      {"0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF", "00000000000000000000000000000000",
       "37527BE0052334B89F0CFCCAE87CFA20"},
  };
  for (const auto& c : cases) {
    // One key instance serves both directions in these cases, enciphering and deciphering alike.
    auto key = keyFromHex(c.key, tf::DIR_DECRYPT);
    EXPECT_EQ(ecb(false, key, fromHex(c.plain)), fromHex(c.cipher)) << c.key;
    EXPECT_EQ(ecb(true, key, fromHex(c.cipher)), fromHex(c.plain)) << c.key;
  }
}

// The designers' iterated table: each step enciphers the previous ciphertext under a key made of the ciphertext
// before it and the front of the previous key; the 49th ciphertext is published for each key length.
TEST(Twofish, PublishedIteratedKnownAnswers) {
  const struct {
    int keyBits;
    const char* step49;
  } cases[] = {
      {128, "5D9D4EEFFA9151575524F115815A12E0"},
      {192, "E75449212BEEF9F4A390BD860A640941"},
      {256, "37FE26FF1CF66175F5DDF4C33B97A205"},
  };
  for (const auto& c : cases) {
    // 128, 192 and 256 bits give 16, 24 and 32 key bytes.
    const size_t keyBytes = size_t(c.keyBits / 8);
    std::vector<uint8_t> keyBytesNow(keyBytes, 0), plain(16, 0), ciphertext;
    for (int step = 1; step <= 49; ++step) {
      // The key is rebuilt from hex each step, because makeKey takes its key material as text.
      auto key = keyFromHex(toHex(keyBytesNow.data(), keyBytes));
      ciphertext = ecb(false, key, plain);
      // ASSERT stops at the first step whose round trip fails, since every later step depends on
      // it.
      ASSERT_EQ(ecb(true, key, ciphertext), plain) << c.keyBits << " bits, step " << step;
      std::vector<uint8_t> next(plain);
      // The next key is the previous plaintext followed by the first keyBytes-16 bytes of the old
      // key: none for 128 bits, 8 for 192 and 16 for 256.
      next.insert(next.end(), keyBytesNow.begin(), keyBytesNow.begin() + long(keyBytes - 16));
      keyBytesNow = next;
      // The current ciphertext becomes the next plaintext, so at step n the plaintext is the
      // ciphertext of step n-1.
      plain = ciphertext;
    }
    EXPECT_EQ(ciphertext, fromHex(c.step49)) << c.keyBits << " bits";
  }
}

// Bulk ECB works on several blocks side by side: every count of blocks must match block-by-block results, also
// in place, and each block's result must not depend on its neighbours.
TEST(Twofish, EcbBlocksAreIndependent) {
  auto key = keyFromHex(toHex(randomBytes(32, 1).data(), 32));
  // Counts start at zero, so an empty input must also come back empty with zero bits done.
  for (size_t count = 0; count <= 9; ++count) {
    auto plain = randomBytes(16 * count, unsigned(count) + 10);
    auto whole = ecb(false, key, plain);
    for (size_t b = 0; b < count; ++b) {
      std::vector<uint8_t> one(plain.begin() + long(16 * b), plain.begin() + long(16 * b + 16));
      EXPECT_EQ(ecb(false, key, one),
                std::vector<uint8_t>(whole.begin() + long(16 * b), whole.begin() + long(16 * b + 16)))
          << count << " blocks, block " << b;
    }
    auto inPlace = whole;
    auto c = cipher(tf::MODE_ECB);
    // Input and output are the same buffer here, so the blocks are deciphered in place.
    EXPECT_EQ(tf::blockDecrypt(&c, &key, inPlace.data(), int(inPlace.size() * 8), inPlace.data()), int(16 * count * 8));
    EXPECT_EQ(inPlace, plain) << count << " blocks";
  }

  // Equal plaintext blocks give equal ciphertext blocks; swapping two ciphertext blocks swaps their plaintext.
  auto plain = randomBytes(16 * 5, 99);
  // Block 0 is copied into block 3, so the two positions hold equal plaintext.
  std::memcpy(plain.data() + 48, plain.data(), 16);
  auto enciphered = ecb(false, key, plain);
  EXPECT_EQ(std::memcmp(enciphered.data(), enciphered.data() + 48, 16), 0);
  // Swaps ciphertext blocks 1 and 4.
  std::swap_ranges(enciphered.begin() + 16, enciphered.begin() + 32, enciphered.begin() + 64);
  auto back = ecb(true, key, enciphered);
  // Swapping blocks 1 and 4 of the deciphered text back must restore the original plaintext
  // exactly.
  std::swap_ranges(back.begin() + 16, back.begin() + 32, back.begin() + 64);
  EXPECT_EQ(back, plain);
}

TEST(Twofish, CbcChainsBlocks) {
  auto key = keyFromHex("0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF");
  const char* iv = "000102030405060708090A0B0C0D0E0F";
  auto plain = randomBytes(16 * 6, 7);

  // The first block is E(P xor IV); each next block chains on the ciphertext before it.
  auto c = cipher(tf::MODE_CBC, iv);
  auto enciphered = run(false, c, key, plain);
  // The chain starts as the IV's bytes; each enciphered block then becomes the chain for the next
  // block.
  std::vector<uint8_t> chain = fromHex(iv);
  for (size_t b = 0; b < 6; ++b) {
    std::vector<uint8_t> block(16);
    for (size_t i = 0; i < 16; ++i) block[i] = plain[16 * b + i] ^ chain[i];
    chain = ecb(false, key, block);
    EXPECT_EQ(chain, std::vector<uint8_t>(enciphered.begin() + long(16 * b), enciphered.begin() + long(16 * b + 16)))
        << "block " << b;
  }
  // The chaining value carries over between calls.
  auto split = cipher(tf::MODE_CBC, iv);
  // Two calls on one instance, 32 bytes and then 64, must match the single 96-byte call.
  auto first = run(false, split, key, std::vector<uint8_t>(plain.begin(), plain.begin() + 32));
  auto rest = run(false, split, key, std::vector<uint8_t>(plain.begin() + 32, plain.end()));
  first.insert(first.end(), rest.begin(), rest.end());
  EXPECT_EQ(first, enciphered);

  // A new instance for deciphering, because the enciphering instances have already advanced their
  // chaining value.
  auto d = cipher(tf::MODE_CBC, iv);
  EXPECT_EQ(run(true, d, key, enciphered), plain);
}

TEST(Twofish, Cfb1WorksBitByBit) {
  auto key = keyFromHex("0123456789ABCDEFFEDCBA98765432100011223344556677");
  const char* iv = "F0E1D2C3B4A5968778695A4B3C2D1E0F";
  auto plain = randomBytes(13, 3);
  // 101 bits are 12 whole bytes plus the top 5 bits of byte 12, in a 13-byte buffer.
  const int bits = 101;  // not a whole number of bytes

  auto c = cipher(tf::MODE_CFB1, iv);
  auto enciphered = run(false, c, key, plain, bits);
  // The first bit is the plaintext's top bit under the top bit of E(IV).
  uint8_t keystreamTop = ecb(false, key, fromHex(iv))[0] >> 7;
  EXPECT_EQ(enciphered[0] >> 7, (plain[0] >> 7) ^ keystreamTop);

  // The shift register carries over between calls.
  auto split = cipher(tf::MODE_CFB1, iv);
  // The first call covers 40 bits, exactly 5 bytes. The second covers the remaining 61 bits: 7
  // whole bytes and 5 bits of the eighth.
  auto first = run(false, split, key, std::vector<uint8_t>(plain.begin(), plain.begin() + 5), 40);
  auto rest = run(false, split, key, std::vector<uint8_t>(plain.begin() + 5, plain.end()), bits - 40);
  EXPECT_EQ(std::memcmp(first.data(), enciphered.data(), 5), 0);
  EXPECT_EQ(std::memcmp(rest.data(), enciphered.data() + 5, 7), 0);
  // 0xF8 keeps the top five bits, the only bits of that last byte that were processed.
  EXPECT_EQ(rest[7] & 0xF8, enciphered[12] & 0xF8);

  auto d = cipher(tf::MODE_CFB1, iv);
  auto back = run(true, d, key, enciphered, bits);
  EXPECT_EQ(std::memcmp(back.data(), plain.data(), 12), 0);
  EXPECT_EQ(back[12] & 0xF8, plain[12] & 0xF8);  // the 5 bits of the last byte that were processed
}

TEST(Twofish, SetUpAndLengthErrors) {
  const std::string key256(64, '0');
  tf::keyInstance key;
  // The key tests run first. A direction other than the two defined ones is refused before the key
  // material is read.
  EXPECT_EQ(tf::makeKey(&key, 2, 256, nullptr), tf::BAD_KEY_DIR);
  // 100 bits is not an accepted key length.
  EXPECT_EQ(tf::makeKey(&key, tf::DIR_DECRYPT, 100, nullptr), tf::BAD_KEY_MAT);
  // 63 hex digits are one short of 256 bits.
  EXPECT_EQ(tf::makeKey(&key, tf::DIR_DECRYPT, 256, key256.substr(1).c_str()), tf::BAD_KEY_MAT);
  // The length is right, but a non-hex character makes the material bad.
  EXPECT_EQ(tf::makeKey(&key, tf::DIR_DECRYPT, 256, (key256.substr(1) + "g").c_str()), tf::BAD_KEY_MAT);
  // 64 digits are more than a 128-bit key takes, and that is refused too.
  EXPECT_EQ(tf::makeKey(&key, tf::DIR_DECRYPT, 128, key256.c_str()), tf::BAD_KEY_MAT);
  EXPECT_EQ(tf::makeKey(nullptr, tf::DIR_DECRYPT, 256, nullptr), tf::BAD_KEY_INSTANCE);
  // The last, valid call leaves key as the all-zero 256-bit key, used by the length checks below.
  EXPECT_EQ(tf::makeKey(&key, tf::DIR_DECRYPT, 256, key256.c_str()), 1);

  tf::cipherInstance c;
  EXPECT_EQ(tf::cipherInit(&c, 9, nullptr), tf::BAD_CIPHER_MODE);
  // An IV much shorter than one block is refused in CBC.
  EXPECT_EQ(tf::cipherInit(&c, tf::MODE_CBC, "00"), tf::BAD_IV_MAT);
  // ECB accepts any IV text, so c ends up a valid ECB instance for the calls below.
  EXPECT_EQ(tf::cipherInit(&c, tf::MODE_ECB, "not used in ECB"), 1);

  uint8_t buffer[32] = {};
  // 100 bits is not a whole number of 128-bit blocks in ECB.
  EXPECT_EQ(tf::blockDecrypt(&c, &key, buffer, 100, buffer), tf::BAD_INPUT_LEN);
  EXPECT_EQ(tf::blockDecrypt(&c, &key, buffer, -128, buffer), tf::BAD_PARAMS);
  EXPECT_EQ(tf::blockDecrypt(&c, &key, nullptr, 128, buffer), tf::BAD_PARAMS);
  // Zero bits is not an error; it does no work and returns 0.
  EXPECT_EQ(tf::blockDecrypt(&c, &key, buffer, 0, buffer), 0);
  // 256 bits are two blocks, handled in place.
  EXPECT_EQ(tf::blockDecrypt(&c, &key, buffer, 256, buffer), 256);
}

}  // namespace
