/*
 * One-shot digests and HMAC built from each class's init, update and final, plus the block
 * buffering and length padding that each algorithm's final relies on.
 */
#include "ZRCryptoBase.h"

#include <cstring>

namespace zr {

void ZRCryptoBase::digest(const void* data, size_t length, uint8_t* out) {
  init();
  update(data, length);
  final(out);
}

void ZRCryptoBase::hmac(const void* message, size_t messageLength, const void* key, size_t keyLength, uint8_t* out) {
  // RFC 2104: a key longer than the block is replaced by its digest, then zero-padded to the block.
  uint8_t paddedKey[kDigestBlockSize] = {};
  if (keyLength > kDigestBlockSize)
    digest(key, keyLength, paddedKey);
  else if (keyLength > 0)
    memcpy(paddedKey, key, keyLength);

  uint8_t pad[kDigestBlockSize];
  uint8_t inner[kMaxDigestLength];
  for (size_t i = 0; i < kDigestBlockSize; ++i) pad[i] = paddedKey[i] ^ 0x36;
  init();
  update(pad, sizeof pad);
  update(message, messageLength);
  final(inner);

  for (size_t i = 0; i < kDigestBlockSize; ++i) pad[i] = paddedKey[i] ^ 0x5C;
  init();
  update(pad, sizeof pad);
  update(inner, digestLength());
  final(out);
}

void ZRBlockDigest::update(const void* data, size_t length) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Bytes left waiting in m_block by earlier calls; it must be read before m_count grows.
  size_t used = m_count % kDigestBlockSize;
  m_count += length;
  if (used) {
    size_t take = kDigestBlockSize - used < length ? kDigestBlockSize - used : length;
    memcpy(m_block + used, bytes, take);
    bytes += take;
    length -= take;
    // Example: 10 bytes waiting and 20 given fill only 30 of 64, so nothing is compressed yet.
    if (used + take < kDigestBlockSize) return;
    compress(m_block);
  }
  for (; length >= kDigestBlockSize; bytes += kDigestBlockSize, length -= kDigestBlockSize) compress(bytes);
  if (length) memcpy(m_block, bytes, length);
}

void ZRBlockDigest::pad(bool bigEndianCount) {
  // The count is kept in 64 bits so messages of any practical size digest correctly.
  uint64_t bits = m_count * 8;
  uint8_t tail[kDigestBlockSize + 8] = {0x80};
  size_t used = m_count % kDigestBlockSize;
  // The count must fill the last 8 bytes of a block: with 60 bytes used, 60 bytes of padding plus
  // 8 end at 128.
  size_t padLength = (used < 56 ? 56 : 120) - used;
  for (int i = 0; i < 8; ++i) {
    int shift = bigEndianCount ? 56 - 8 * i : 8 * i;
    tail[padLength + i] = uint8_t(bits >> shift);
  }
  // The bit count was taken before this update grows m_count, so it covers the message alone.
  update(tail, padLength + 8);
}

}  // namespace zr
