// MD5, SHA-1, SHA-256 and HMAC against the published vectors (RFC 1321, FIPS 180, RFC 2202, RFC 4231).
#include <gtest/gtest.h>

#include "DataTestSupport.h"

namespace {

using zrdatatest::Algorithm;

// One message and its expected lower-case digest under one algorithm.
struct DigestCase {
  Algorithm algorithm;
  std::string message;
  const char* hex;
};

// A 56-byte message, one past what fits with the length field in a single block.
const std::string k448Bits = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// A million bytes spans many blocks.
const std::string kMillionA(1000000, 'a');

TEST(Digest, PublishedVectors) {
  const DigestCase cases[] = {
      {Algorithm::MD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
      {Algorithm::MD5, "a", "0cc175b9c0f1b6a831c399e269772661"},
      {Algorithm::MD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {Algorithm::MD5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {Algorithm::MD5, "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {Algorithm::MD5, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {Algorithm::MD5, "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {Algorithm::SHA1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {Algorithm::SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {Algorithm::SHA1, k448Bits, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {Algorithm::SHA1, kMillionA, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {Algorithm::SHA256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {Algorithm::SHA256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {Algorithm::SHA256, k448Bits, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {Algorithm::SHA256, kMillionA, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // The failure message gives the algorithm and length rather than the message, which for
  // kMillionA would flood the log.
  for (const auto& c : cases)
    EXPECT_EQ(zrdatatest::digestHex(c.algorithm, c.message), c.hex)
        << "algorithm " << int(c.algorithm) << ", " << c.message.size() << " bytes";
}

// Lengths around the padding boundary: the length field fits after 55 bytes of a block, not after 56.
TEST(Digest, PaddingBoundaries) {
  struct Case {
    size_t length;
    const char* md5;
    const char* sha1;
    const char* sha256;
  };
  // 55 bytes + 0x80 + 8-byte length = 64, one block; 56 needs 65 and spills into a second; 63, 64
  // and 65 sit around the block edge, and 119 = 64 + 55 is the longest that fits in two.
  const Case cases[] = {
      {55, "52c0e574e1198de5fe3f8f11440dcb1b", "ddf57317ef34bfee3b6df83d359098930eb278bc",
       "e7313d333c272e639f790978283f9eb392e843d0f29b7016828bb1daa4aac70b"},
      {56, "46c9907fc908ee68b1e7b8e71286a518", "a0d492bb0fc889d0eca3bc137066ab6f4f74f369",
       "4324d65f3c103567f5589c710bc08f8523f929a9272e3af36fc968e52abc6c27"},
      {63, "a62f6d59e837867693f042f5b8f5a236", "c55856749bef509bdfe6bfebfc7bf4e793e82132",
       "81c80242132f230c3bd41b3e63bbcff16107339549214a99614ff26664625055"},
      {64, "7160b8fb5e9e4023d549c3971fbaeead", "bede92be29c3874e1b54ddc77988d606fc857a8e",
       "39e3d7b6b5d075d37d053ad89b24b41bef4f3c29760c84447cab3f3be1882241"},
      {65, "70bd662e7aefbda85a0f7244167b7897", "b05a80522b053d6dc7e0a517d0e70212c7dad11f",
       "aacca6ff74fdbb296d165a45cecfa04e5127bc008770fbbdd48006f2d2fae95e"},
      {119, "e84905d4214f4d1ca56c2cdcc152b143", "504e27376a6e0f0dba8295b85cb25dc4dfa17d23",
       "9ce7368e4daf32341631b492e80359dc9f594b48453cd0dd5bf0b19279cc177e"},
  };
  for (const auto& c : cases) {
    // Non-periodic bytes, so a wrongly placed block or byte changes the digest.
    std::string message = zrdatatest::patternBytes(c.length);
    EXPECT_EQ(zrdatatest::digestHex(Algorithm::MD5, message), c.md5) << c.length;
    EXPECT_EQ(zrdatatest::digestHex(Algorithm::SHA1, message), c.sha1) << c.length;
    EXPECT_EQ(zrdatatest::digestHex(Algorithm::SHA256, message), c.sha256) << c.length;
  }
}

// Feeding the message in uneven pieces, and reusing a context after init, gives the one-shot digest.
TEST(Digest, PiecewiseUpdatesAndReuse) {
  const std::string message = zrdatatest::patternBytes(1000);
  // The pieces cross block edges unevenly and include an empty update; one cycle is 464 bytes, so
  // after two cycles (928) the 1, 3 and 60 pieces reach 992 and the 64 is clipped to 8.
  const size_t pieces[] = {1, 3, 60, 64, 7, 129, 0, 200};
  for (Algorithm algorithm : {Algorithm::MD5, Algorithm::SHA1, Algorithm::SHA256}) {
    auto context = zrdatatest::makeContext(algorithm);
    uint8_t scratch[zr::kMaxDigestLength];
    // Leaves the context holding another digest's state, which init must clear for the later
    // result to match.
    context->digest("something else", 14, scratch);

    context->init();
    size_t offset = 0;
    for (size_t i = 0; offset < message.size(); ++i) {
      // i indexes the pieces round-robin, and min stops the last piece at the message's end.
      size_t n = std::min(pieces[i % std::size(pieces)], message.size() - offset);
      context->update(message.data() + offset, n);
      offset += n;
    }
    uint8_t out[zr::kMaxDigestLength];
    context->final(out);
    // digestHex builds its own fresh context, giving the one-shot result to compare against.
    EXPECT_EQ(zrdatatest::toHex(out, context->digestLength()), zrdatatest::digestHex(algorithm, message))
        << int(algorithm);
  }
}

// A key and message and the expected lower-case HMAC under one algorithm.
struct HmacCase {
  Algorithm algorithm;
  std::string key;
  std::string message;
  const char* hex;
};

TEST(Hmac, PublishedVectors) {
  // Used with keys of 80 and 131 bytes, both longer than the 64-byte block, so the key is digested
  // first.
  const std::string larger = "Test Using Larger Than Block-Size Key - Hash Key First";
  const HmacCase cases[] = {
      {Algorithm::MD5, std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
      {Algorithm::MD5, "Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
      {Algorithm::MD5, std::string(80, '\xaa'), larger, "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
      {Algorithm::SHA1, std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {Algorithm::SHA1, "Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {Algorithm::SHA1, std::string(80, '\xaa'), larger, "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {Algorithm::SHA256, std::string(20, '\x0b'), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {Algorithm::SHA256, "Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {Algorithm::SHA256, std::string(20, '\xaa'), std::string(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {Algorithm::SHA256, std::string(131, '\xaa'), larger,
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {Algorithm::SHA256, std::string(131, '\xaa'),
       "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
       "hashed before being used by the HMAC algorithm.",
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zrdatatest::hmacHex(c.algorithm, c.key, c.message), c.hex)
        << "algorithm " << int(c.algorithm) << ", key of " << c.key.size() << " bytes";
}

// A key of exactly one block is used as it is; one byte more and it is digested first.
TEST(Hmac, KeysAtTheBlockSize) {
  // All three algorithms use a 64-byte block, so a 64-byte key is taken as it is and a 65-byte key
  // is digested first.
  const std::string message = "Sample message for keylen=blocklen";
  const struct {
    size_t keyLength;
    const char* md5;
    const char* sha1;
    const char* sha256;
  } cases[] = {
      {64, "fdec0f1ba4d1af508bbab18ff0a32108", "5fd596ee78d5553c8ff4e72d266dfd192366da29",
       "8bb9a1db9806f20df7f77b82138c7914d174d59e13dc4d0169c9057b133e1d62"},
      {65, "d528f51d7c4e494f1d90fa51ac7a1f72", "71f22b25314c80adc73b44fd0ebb2ff5bbf8c5cc",
       "5890dd7c325a59c6f25bf72df2554a72eca5d41d77166ad3b15cf58b7ee6ec64"},
  };
  for (const auto& c : cases) {
    std::string key(c.keyLength, '\0');
    // Key byte i is i, giving 0 to 63 or 0 to 64.
    for (size_t i = 0; i < key.size(); ++i) key[i] = char(i);
    EXPECT_EQ(zrdatatest::hmacHex(Algorithm::MD5, key, message), c.md5) << c.keyLength;
    EXPECT_EQ(zrdatatest::hmacHex(Algorithm::SHA1, key, message), c.sha1) << c.keyLength;
    EXPECT_EQ(zrdatatest::hmacHex(Algorithm::SHA256, key, message), c.sha256) << c.keyLength;
  }
}

}  // namespace
