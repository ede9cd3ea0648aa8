// Hexadecimal text to bytes and back (library-internal; ZRCrypto offers the public forms).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zr::hex {

// Writes 2 * count lower-case digits and a terminating zero byte.
void encodeLower(const uint8_t* data, size_t count, char* out);
// Reads digit pairs (either case) into out until a zero byte, an unpaired final digit, a character that is not
// a digit, or `capacity` bytes; returns the number of bytes made.
size_t decodePrefix(const char* text, uint8_t* out, size_t capacity);
// True when text is exactly 2 * count digits, which fill out.
bool decodeExactly(const char* text, uint8_t* out, size_t count);

}  // namespace zr::hex
