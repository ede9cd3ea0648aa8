// The cipher over large buffers, shared out among threads in pieces: every block comes out as it would alone, and a
// reader can take the output front to back while the rest is still being worked on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "DataTestSupport.h"
#include "ZRCipherStream.h"
#include "ZRCrypto.h"

namespace {

struct FreeDeleter {
  void operator()(uint8_t* p) const { free(p); }
};
using Buffer = std::unique_ptr<uint8_t, FreeDeleter>;

const std::vector<uint8_t> kKey = zrdatatest::fromHex("0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF");

// Large enough for helper threads, and not a whole number of pieces.
std::vector<uint8_t> largePlaintext() {
  std::vector<uint8_t> plain(3 * ZRCipherStream::kHelpedBytes + 48);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 7 + (i >> 12));
  return plain;
}

TEST(ZRCipherStream, EveryBlockIsCipheredAsItWouldBeAlone) {
  std::vector<uint8_t> plain = largePlaintext();
  ZRCipherStream stream(plain.data(), plain.size(), kKey.data(), ZRCipherStream::Encipher);
  Buffer enciphered(stream.release());
  ASSERT_TRUE(enciphered);
  EXPECT_EQ(enciphered.get()[plain.size()], 0);
  for (size_t offset = 0; offset < plain.size(); offset += 16 * 1231) {
    Buffer alone(ZRCrypto::encrypt(plain.data() + offset, 16, kKey.data()));
    ASSERT_EQ(std::memcmp(alone.get(), enciphered.get() + offset, 16), 0) << "block at " << offset;
  }
  Buffer back(ZRCrypto::decrypt(enciphered.get(), plain.size(), kKey.data()));
  ASSERT_TRUE(back);
  EXPECT_EQ(std::memcmp(back.get(), plain.data(), plain.size()), 0);
}

TEST(ZRCipherStream, ReadersTakeTheOutputAsItIsReady) {
  std::vector<uint8_t> plain = largePlaintext();
  Buffer enciphered(ZRCrypto::encrypt(plain.data(), plain.size(), kKey.data()));
  ASSERT_TRUE(enciphered);
  ZRCipherStream stream(enciphered.get(), plain.size(), kKey.data(), ZRCipherStream::Decipher);
  ASSERT_TRUE(stream.ok());
  for (size_t ready = 1000; ready < plain.size(); ready += 300001) {
    ASSERT_TRUE(stream.waitFor(ready));
    ASSERT_EQ(std::memcmp(stream.output(), plain.data(), ready), 0) << ready;
    const size_t known = stream.readyLength();
    ASSERT_GE(known, ready);
    ASSERT_EQ(std::memcmp(stream.output(), plain.data(), known), 0) << known;
  }
  ASSERT_TRUE(stream.waitFor(plain.size()));
  EXPECT_EQ(stream.readyLength(), plain.size());
  // A stream left before its end stops its helpers.
  ZRCipherStream left(enciphered.get(), plain.size(), kKey.data(), ZRCipherStream::Decipher);
  ASSERT_TRUE(left.waitFor(16));
  EXPECT_EQ(std::memcmp(left.output(), plain.data(), 16), 0);
}

}  // namespace
