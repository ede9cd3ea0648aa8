// Game-data deciphering: the per-game key, Twofish-256 in ECB mode over whole files, and hexadecimal text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ZRCrypto {
 public:
  static constexpr size_t kGameKeyLength = 32;
  static constexpr size_t kBlockLength = 16;

  // The 32-byte game key, built on the first call from the bundle's ZRUserID and ZRAppID and kept for the process.
  static const uint8_t* getGameKey();
  // HMAC-SHA-256 of the user id's decimal text followed by the app id's, keyed with keyText.
  static void makeGameKey(int64_t userId, int64_t appId, const std::string& keyText, uint8_t* out);
  // The text that keys the game key: the bundle's ZRGameKeyText setting, or the built-in certificate text.
  static std::string gameKeyText();
  static const std::string& defaultGameKeyText();

  // Deciphers `length` bytes (a whole number of 16-byte blocks) with the game key or a given 32-byte key. Returns
  // a new buffer of length + 1 bytes, the plaintext followed by a zero byte, which the caller frees with free();
  // or null, with a log line, when the input is not whole blocks or the cipher cannot be set up.
  static uint8_t* decrypt(const void* data, size_t length);
  static uint8_t* decrypt(const void* data, size_t length, const uint8_t* key);
  // The enciphering direction, for the tools that make game files: the same contract as decrypt.
  static uint8_t* encrypt(const void* data, size_t length, const uint8_t* key);

  // Writes 2 * count lower-case hexadecimal digits and a zero byte; out holds 2 * count + 1 bytes.
  static void hexToString(const uint8_t* data, size_t count, char* out);
  // Reads digit pairs (either case) until a zero byte, an unpaired final digit, a non-digit or outCapacity bytes;
  // stores the number of bytes made in *outCount when outCount is not null.
  static void stringToHex(const char* text, uint8_t* out, size_t outCapacity, size_t* outCount);
};
