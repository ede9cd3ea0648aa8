#include "ZRCrypto.h"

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

struct FreeDeleter {
  void operator()(uint8_t* p) const { free(p); }
};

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
  // Large enough to hold the key schedule's S-box tables; kept off the stack.
  auto schedule = std::make_unique<tf::keyInstance>();
  tf::cipherInstance cipher;
  if (tf::makeKey(schedule.get(), direction, 256, nullptr) != 1 || tf::cipherInit(&cipher, tf::MODE_ECB, nullptr) != 1) {
    LOGE("ZRCrypto", "cannot %s: the cipher could not be set up", verb);
    return nullptr;
  }
  for (size_t i = 0; i < 8; ++i) schedule->key32[i] = zr::bytes::loadLE32(key + 4 * i);
  if (tf::reKey(schedule.get()) != 1) {
    LOGE("ZRCrypto", "cannot %s: the key schedule failed", verb);
    return nullptr;
  }

  std::unique_ptr<uint8_t, FreeDeleter> out(static_cast<uint8_t*>(calloc(length + 1, 1)));
  if (!out) {
    LOGE("ZRCrypto", "cannot %s %zu bytes: out of memory", verb, length);
    return nullptr;
  }
  const auto* in = static_cast<const uint8_t*>(data);
  size_t processedBits = 0;
  for (size_t offset = 0; offset < length; offset += kPieceBytes) {
    size_t piece = length - offset < kPieceBytes ? length - offset : kPieceBytes;
    auto run = direction == tf::DIR_DECRYPT ? tf::blockDecrypt : tf::blockEncrypt;
    int bits = run(&cipher, schedule.get(), in + offset, int(piece * 8), out.get() + offset);
    if (bits < 0) break;
    processedBits += size_t(bits);
  }
  if (processedBits != length * 8) {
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
