// The engine's digest family: MD5, SHA-1 and SHA-256 behind one base, with HMAC built on the base's operations.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zr {

// The three digests share the 64-byte block that HMAC pads its key to.
constexpr size_t kDigestBlockSize = 64;
constexpr size_t kMaxDigestLength = 32;

class ZRCryptoBase {
 public:
  virtual ~ZRCryptoBase() = default;
  virtual size_t digestLength() const = 0;
  virtual void init() {}
  virtual void update(const void* data, size_t length) {}
  virtual void final(uint8_t* out) {}

  // out receives digestLength() bytes.
  void digest(const void* data, size_t length, uint8_t* out);
  // HMAC of the message under the key (note the order: message first); out receives digestLength() bytes.
  void hmac(const void* message, size_t messageLength, const void* key, size_t keyLength, uint8_t* out);
};

// What the three algorithms share: a 64-byte block buffer and a 64-bit byte count, with the padding rule of
// RFC 1321 and FIPS 180 (0x80, zeros, the bit count in the last 8 bytes, in the algorithm's byte order).
class ZRBlockDigest : public ZRCryptoBase {
 public:
  void update(const void* data, size_t length) override;

 protected:
  virtual void compress(const uint8_t* block) = 0;
  void pad(bool bigEndianCount);
  void reset() { m_count = 0; }

 private:
  uint8_t m_block[kDigestBlockSize] = {};
  uint64_t m_count = 0;
};

class MD5_CTX final : public ZRBlockDigest {
 public:
  MD5_CTX() { init(); }
  size_t digestLength() const override { return 16; }
  void init() override;
  void final(uint8_t* out) override;

 private:
  void compress(const uint8_t* block) override;
  uint32_t m_state[4] = {};
};

class SHA1_CTX final : public ZRBlockDigest {
 public:
  SHA1_CTX() { init(); }
  size_t digestLength() const override { return 20; }
  void init() override;
  void final(uint8_t* out) override;

 private:
  void compress(const uint8_t* block) override;
  uint32_t m_state[5] = {};
};

class SHA256_CTX final : public ZRBlockDigest {
 public:
  SHA256_CTX() { init(); }
  size_t digestLength() const override { return 32; }
  void init() override;
  void final(uint8_t* out) override;

 private:
  void compress(const uint8_t* block) override;
  uint32_t m_state[8] = {};
};

}  // namespace zr
