// Deciphering whole files: the buffer contract, the length checks, the hexadecimal helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "DataTestSupport.h"
#include "TestSupport.h"
#include "ZRCrypto.h"

namespace {

using zrdatatest::fromHex;

struct FreeDeleter {
  void operator()(uint8_t* p) const { free(p); }
};
using Buffer = std::unique_ptr<uint8_t, FreeDeleter>;

const std::vector<uint8_t> kKey = fromHex("0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF");

TEST(ZRCrypto, DecryptsTwoKnownBlocksAndAddsAZeroByte) {
  auto ciphertext = fromHex("37527BE0052334B89F0CFCCAE87CFA2037527BE0052334B89F0CFCCAE87CFA20");
  Buffer plain(ZRCrypto::decrypt(ciphertext.data(), ciphertext.size(), kKey.data()));
  ASSERT_TRUE(plain);
  // Both blocks decipher to zeros on their own, and the terminator follows them.
  EXPECT_EQ(std::vector<uint8_t>(plain.get(), plain.get() + 33), std::vector<uint8_t>(33, 0));
}

TEST(ZRCrypto, LengthsAndMissingInput) {
  const struct {
    size_t length;
    bool deciphers;
  } cases[] = {{0, true}, {15, false}, {16, true}, {17, false}, {32, true}, {33, false}};
  for (const auto& c : cases) {
    zrtest::LogCapture log;
    // Exactly the given length, so a read past the end shows under the address sanitizer.
    std::unique_ptr<uint8_t[]> input(new uint8_t[c.length ? c.length : 1]);
    std::memset(input.get(), 0x5A, c.length);
    Buffer plain(ZRCrypto::decrypt(input.get(), c.length, kKey.data()));
    EXPECT_EQ(bool(plain), c.deciphers) << c.length;
    if (plain) {
      EXPECT_EQ(plain.get()[c.length], 0) << c.length;
      EXPECT_TRUE(log.lines().empty()) << log.text();
    } else {
      EXPECT_TRUE(log.contains("not a whole number of 16-byte blocks")) << log.text();
    }
  }
  zrtest::LogCapture log;
  EXPECT_EQ(ZRCrypto::decrypt(nullptr, 16, kKey.data()), nullptr);
  EXPECT_EQ(ZRCrypto::decrypt(kKey.data(), 16, nullptr), nullptr);
  EXPECT_EQ(log.lines().size(), 2u) << log.text();
}

// Inputs longer than one piece of the cipher's bit-counted calls go through whole.
TEST(ZRCrypto, RoundTripAcrossCipherPieces) {
  const size_t length = (size_t(1) << 24) + 48;
  std::vector<uint8_t> plain(length);
  for (size_t i = 0; i < length; ++i) plain[i] = uint8_t(i * 131 + (i >> 16));
  Buffer enciphered(ZRCrypto::encrypt(plain.data(), length, kKey.data()));
  ASSERT_TRUE(enciphered);
  EXPECT_NE(std::memcmp(enciphered.get() + length - 16, plain.data() + length - 16, 16), 0);
  Buffer back(ZRCrypto::decrypt(enciphered.get(), length, kKey.data()));
  ASSERT_TRUE(back);
  EXPECT_EQ(std::memcmp(back.get(), plain.data(), length), 0);
  EXPECT_EQ(back.get()[length], 0);
}

TEST(ZRCrypto, HexText) {
  const uint8_t bytes[] = {0x0A, 0xFF};
  char text[5] = "xxxx";
  ZRCrypto::hexToString(bytes, 2, text);
  EXPECT_STREQ(text, "0aff");

  const struct {
    const char* text;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"0AfF", {0x0A, 0xFF}},
      {"0a1", {0x0A}},
      {"zz", {}},
      {"", {}},
      {"12 34", {0x12}},
      {"0102030405", {0x01, 0x02, 0x03}},  // stops at the buffer's capacity of 3
  };
  for (const auto& c : cases) {
    uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    size_t made = 99;
    ZRCrypto::stringToHex(c.text, out, 3, &made);
    EXPECT_EQ(std::vector<uint8_t>(out, out + made), c.bytes) << c.text;
    EXPECT_EQ(out[3], 0xEE) << c.text;
  }
  uint8_t out[2];
  ZRCrypto::stringToHex("abcd", out, sizeof out, nullptr);  // the count is optional
  EXPECT_EQ(out[1], 0xCD);
}

}  // namespace
