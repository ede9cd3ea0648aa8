/*
 * Both directions build a ZRCipherStream on the stack and take its whole result, so each call
 * blocks until every piece is done and the helpers are joined; the hex forms pass through to
 * zr::hex.
 */
#include "ZRCrypto.h"

#include "ZRCipherStream.h"
#include "ZRHex.h"

namespace {

uint8_t* runEcb(const void* data, size_t length, const uint8_t* key, ZRCipherStream::Direction direction) {
  ZRCipherStream stream(data, length, key, direction);
  return stream.release();
}

}  // namespace

uint8_t* ZRCrypto::decrypt(const void* data, size_t length) { return decrypt(data, length, getGameKey()); }

uint8_t* ZRCrypto::decrypt(const void* data, size_t length, const uint8_t* key) {
  return runEcb(data, length, key, ZRCipherStream::Decipher);
}

uint8_t* ZRCrypto::encrypt(const void* data, size_t length, const uint8_t* key) {
  return runEcb(data, length, key, ZRCipherStream::Encipher);
}

void ZRCrypto::hexToString(const uint8_t* data, size_t count, char* out) { zr::hex::encodeLower(data, count, out); }

void ZRCrypto::stringToHex(const char* text, uint8_t* out, size_t outCapacity, size_t* outCount) {
  // Null text or out makes zero bytes without reading either, and *outCount still gets 0.
  size_t made = text && out ? zr::hex::decodePrefix(text, out, outCapacity) : 0;
  if (outCount) *outCount = made;
}
