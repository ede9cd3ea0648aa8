/*
 * Wraps ZRCrypto's hex helpers and the zr digest contexts so that tests can compare lower-case hex
 * strings. makeContext picks one of the three context types, and digestHex and hmacHex run a
 * one-shot call on it and hex-encode only digestLength bytes of a buffer sized for the longest
 * digest.
 */
#include "DataTestSupport.h"

#include "ZRCrypto.h"

namespace zrdatatest {

std::unique_ptr<zr::ZRCryptoBase> makeContext(Algorithm algorithm) {
  switch (algorithm) {
    case Algorithm::MD5: return std::make_unique<zr::MD5_CTX>();
    case Algorithm::SHA1: return std::make_unique<zr::SHA1_CTX>();
    case Algorithm::SHA256: return std::make_unique<zr::SHA256_CTX>();
  }
  // Returns null for a value outside the three enumerators.
  return nullptr;
}

std::string toHex(const uint8_t* data, size_t count) {
  // hexToString writes two characters per byte plus a terminator, so 2 bytes need 5 chars;
  // pop_back removes the terminator, leaving "0aff".
  std::string text(2 * count + 1, '\0');
  ZRCrypto::hexToString(data, count, text.data());
  text.pop_back();
  return text;
}

std::vector<uint8_t> fromHex(const std::string& hex) {
  // An odd final digit has no room; made then trims the bytes to as many as stringToHex actually
  // parsed.
  std::vector<uint8_t> bytes(hex.size() / 2);
  size_t made = 0;
  ZRCrypto::stringToHex(hex.c_str(), bytes.data(), bytes.size(), &made);
  bytes.resize(made);
  return bytes;
}

std::string digestHex(Algorithm algorithm, const std::string& message) {
  auto context = makeContext(algorithm);
  uint8_t out[zr::kMaxDigestLength];
  context->digest(message.data(), message.size(), out);
  return toHex(out, context->digestLength());
}

std::string hmacHex(Algorithm algorithm, const std::string& key, const std::string& message) {
  auto context = makeContext(algorithm);
  uint8_t out[zr::kMaxDigestLength];
  context->hmac(message.data(), message.size(), key.data(), key.size(), out);
  return toHex(out, context->digestLength());
}

std::string patternBytes(size_t n) {
  std::string bytes(n, '\0');
  // Produces 3, 10, 17, ... and wraps at 256.
  for (size_t i = 0; i < n; ++i) bytes[i] = char((i * 7 + 3) & 0xFF);
  return bytes;
}

}  // namespace zrdatatest
