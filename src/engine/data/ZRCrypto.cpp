#include "ZRCrypto.h"

#include <sys/mman.h>

#include <cstdlib>
#include <memory>

#include "ZRBytes.h"
#include "ZRHex.h"
#include "ZRLog.h"
#include "ZRTwofish.h"

namespace {

namespace tf = zr::twofish;

// The cipher counts in bits in an int, so long inputs go through it in pieces well below 2^31 bits.
constexpr size_t kPieceBytes = size_t(1) << 24;

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kHugeThreshold = size_t(16) << 20;

struct FreeDeleter {
  void operator()(uint8_t* p) const { free(p); }
};

// A buffer the caller frees with free(). Large ones are aligned to and backed by huge pages where the system
// allows it: touching fresh small pages can cost more than deciphering into them.
uint8_t* allocateResult(size_t size) {
  if (size < kHugeThreshold) return static_cast<uint8_t*>(malloc(size));
  size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
  void* buffer = aligned_alloc(kHugePage, rounded);
  if (buffer) madvise(buffer, rounded, MADV_HUGEPAGE);
  return static_cast<uint8_t*>(buffer);
}

// Twofish-256 in ECB mode under the 32 key bytes, loaded as eight little-endian words.
bool setUpCipher(const uint8_t* key, uint8_t direction, tf::keyInstance* schedule, tf::cipherInstance* cipher) {
  if (tf::makeKey(schedule, direction, 256, nullptr) != 1 || tf::cipherInit(cipher, tf::MODE_ECB, nullptr) != 1)
    return false;
  for (size_t i = 0; i < 8; ++i) schedule->key32[i] = zr::bytes::loadLE32(key + 4 * i);
  return tf::reKey(schedule) == 1;
}

// True when the cipher reports every bit processed.
bool runPieces(tf::cipherInstance* cipher, const tf::keyInstance* schedule, uint8_t direction, const uint8_t* in,
               size_t length, uint8_t* out) {
  auto run = direction == tf::DIR_DECRYPT ? tf::blockDecrypt : tf::blockEncrypt;
  size_t processedBits = 0;
  for (size_t offset = 0; offset < length; offset += kPieceBytes) {
    size_t piece = length - offset < kPieceBytes ? length - offset : kPieceBytes;
    int bits = run(cipher, schedule, in + offset, int(piece * 8), out + offset);
    if (bits < 0) return false;
    processedBits += size_t(bits);
  }
  return processedBits == length * 8;
}

uint8_t* runEcb(const void* data, size_t length, const uint8_t* key, uint8_t direction) {
  const char* verb = direction == tf::DIR_DECRYPT ? "decipher" : "encipher";
  if (!key || (length > 0 && !data)) {
    LOGE("ZRCrypto", "cannot %s: no %s given", verb, key ? "data" : "key");
    return nullptr;
  }
  if (length % ZRCrypto::kBlockLength) {
    LOGE("ZRCrypto", "cannot %s %zu bytes: not a whole number of 16-byte blocks", verb, length);
    return nullptr;
  }
  auto schedule = std::make_unique<tf::keyInstance>();  // its S-box tables take 4 KiB: kept off the stack
  tf::cipherInstance cipher;
  if (!setUpCipher(key, direction, schedule.get(), &cipher)) {
    LOGE("ZRCrypto", "cannot %s: the cipher could not be set up", verb);
    return nullptr;
  }
  std::unique_ptr<uint8_t, FreeDeleter> out(allocateResult(length + 1));
  if (!out) {
    LOGE("ZRCrypto", "cannot %s %zu bytes: out of memory", verb, length);
    return nullptr;
  }
  out.get()[length] = 0;  // every byte before it is written by the cipher, or the buffer is not returned
  if (!runPieces(&cipher, schedule.get(), direction, static_cast<const uint8_t*>(data), length, out.get())) {
    LOGE("ZRCrypto", "cannot %s %zu bytes: the cipher stopped early", verb, length);
    return nullptr;
  }
  return out.release();
}

}  // namespace

uint8_t* ZRCrypto::decrypt(const void* data, size_t length) { return decrypt(data, length, getGameKey()); }

uint8_t* ZRCrypto::decrypt(const void* data, size_t length, const uint8_t* key) {
  return runEcb(data, length, key, tf::DIR_DECRYPT);
}

uint8_t* ZRCrypto::encrypt(const void* data, size_t length, const uint8_t* key) {
  return runEcb(data, length, key, tf::DIR_ENCRYPT);
}

void ZRCrypto::hexToString(const uint8_t* data, size_t count, char* out) { zr::hex::encodeLower(data, count, out); }

void ZRCrypto::stringToHex(const char* text, uint8_t* out, size_t outCapacity, size_t* outCount) {
  size_t made = text && out ? zr::hex::decodePrefix(text, out, outCapacity) : 0;
  if (outCount) *outCount = made;
}
