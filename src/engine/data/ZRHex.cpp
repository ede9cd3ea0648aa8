#include "ZRHex.h"

#include <cstring>

namespace zr::hex {

namespace {

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void encodeLower(const uint8_t* data, size_t count, char* out) {
  static const char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < count; ++i) {
    out[2 * i] = kDigits[data[i] >> 4];
    out[2 * i + 1] = kDigits[data[i] & 0xF];
  }
  out[2 * count] = '\0';
}

size_t decodePrefix(const char* text, uint8_t* out, size_t capacity) {
  size_t made = 0;
  for (; made < capacity; ++made) {
    // A zero byte ends the text before the second digit is read, so nothing past it is touched.
    int high = digitValue(text[2 * made]);
    if (high < 0) break;
    int low = digitValue(text[2 * made + 1]);
    if (low < 0) break;
    out[made] = uint8_t(high << 4 | low);
  }
  return made;
}

bool decodeExactly(const char* text, uint8_t* out, size_t count) {
  return strlen(text) == 2 * count && decodePrefix(text, out, count) == count;
}

}  // namespace zr::hex
