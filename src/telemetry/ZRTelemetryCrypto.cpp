/*
 * Base64 encoding and decoding over the standard alphabet, plus SHA-1 digests through
 * zr::SHA1_CTX, as raw bytes or hex text. Decoding gathers four sextets into three bytes, and
 * flushPartial turns the tail into bytes when '=' ends the text. Encoding takes three-byte chunks,
 * pads a short last chunk with '=', and can break lines.
 */
#include "ZRTelemetryCrypto.h"

#include <cstdint>

#include "ZRCrypto.h"
#include "ZRCryptoBase.h"

namespace zrtelemetry {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives a character's 6-bit value, or -1 outside the alphabet; decoding skips those, so line feeds
// and spaces are ignored.
int sextet(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The bytes that `count` pending sextets give once "=" ends the text: one for one or two sextets, two for three.
void flushPartial(const int* group, int count, std::string& out) {
  if (count == 0) return;
  // "QQ==": the sextets are 16 and 16, count is 2, and (16<<2)|(16>>4) = 65 gives 'A'.
  out += static_cast<char>((group[0] << 2) | (count > 1 ? group[1] >> 4 : 0));
  if (count == 3) out += static_cast<char>(((group[1] & 0x0f) << 4) | (group[2] >> 2));
}

}  // namespace

std::string ZRCrypto::decodeBase64(const std::string& text) {
  std::string out;
  int group[4];
  int count = 0;
  for (unsigned char c : text) {
    // A separate first pass rejects any non-ASCII byte before any output is made.
    if (c >= 0x80) return {};
  }
  for (unsigned char c : text) {
    if (c == '=') {
      flushPartial(group, count, out);
      return out;
    }
    const int value = sextet(c);
    if (value < 0) continue;
    group[count++] = value;
    if (count == 4) {
      // "TWFu" has sextets 19, 22, 5 and 46, which give the bytes 77, 97 and 110: "Man".
      out += static_cast<char>((group[0] << 2) | (group[1] >> 4));
      out += static_cast<char>(((group[1] & 0x0f) << 4) | (group[2] >> 2));
      out += static_cast<char>(((group[2] & 0x03) << 6) | group[3]);
      count = 0;
    }
  }
  return out;
}

std::string ZRCrypto::decodeBase64(const std::string& text, unsigned) { return decodeBase64(text); }

std::string ZRCrypto::encodeBase64(const std::string& bytes) { return encodeBase64(bytes, 0); }

std::string ZRCrypto::encodeBase64(const std::string& bytes, unsigned lineLength) {
  std::string out;
  size_t onLine = 0;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    // "Ma" (two bytes left) makes chunk 0x4D6100, giving "TWE=": the third sextet comes from 'a',
    // and the fourth is padding.
    uint32_t chunk = static_cast<uint8_t>(bytes[i]) << 16;
    if (left > 1) chunk |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (left > 2) chunk |= static_cast<uint8_t>(bytes[i + 2]);
    out += kAlphabet[(chunk >> 18) & 0x3f];
    out += kAlphabet[(chunk >> 12) & 0x3f];
    out += left > 1 ? kAlphabet[(chunk >> 6) & 0x3f] : '=';
    out += left > 2 ? kAlphabet[chunk & 0x3f] : '=';
    onLine += 4;
    if (lineLength > 0 && onLine >= lineLength) {
      out += '\n';
      onLine = 0;
    }
  }
  return out;
}

std::optional<std::string> ZRCrypto::createDigestForData(std::istream& stream) {
  zr::SHA1_CTX sha1;
  char block[1024];
  // A short final read still has a positive gcount and is hashed; the loop then ends on eof. Only
  // bad(), a real read error, yields nothing.
  while (stream) {
    stream.read(block, sizeof block);
    if (stream.bad()) return std::nullopt;
    if (stream.gcount() <= 0) break;
    sha1.update(block, static_cast<size_t>(stream.gcount()));
  }
  if (stream.bad()) return std::nullopt;
  std::string digest(kDigestLength, '\0');
  sha1.final(reinterpret_cast<uint8_t*>(digest.data()));
  return digest;
}

std::string ZRCrypto::createDigestStringForString(const std::string& text) {
  uint8_t digest[kDigestLength];
  zr::SHA1_CTX().digest(text.data(), text.size(), digest);
  char hex[2 * kDigestLength + 1];
  ::ZRCrypto::hexToString(digest, kDigestLength, hex);
  return hex;
}

}  // namespace zrtelemetry
