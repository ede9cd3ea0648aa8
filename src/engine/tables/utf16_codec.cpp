#include "utf16_codec.h"

#include <cstring>
#include <iterator>

#include <utf8cpp/utf8.h>

namespace zr::tables {

namespace {

bool isAscii(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  }
  return true;
}

}  // namespace

void decodeUtf8(const char* text, std::u16string& units) {
  if (!text) return;
  size_t length = strlen(text);
  if (isAscii(text, length)) {
    units.append(text, text + length);
    return;
  }
  // Replacing the malformed sequences first leaves valid UTF-8, which the unchecked decoder then reads safely.
  std::string valid;
  valid.reserve(length);
  utf8::replace_invalid(text, text + length, std::back_inserter(valid));
  utf8::unchecked::utf8to16(valid.begin(), valid.end(), std::back_inserter(units));
}

void encodeUnits(const char16_t* begin, const char16_t* end, std::string& bytes) {
  auto out = std::back_inserter(bytes);
  for (const char16_t* p = begin; p != end; ++p) {
    char16_t unit = *p;
    if (unit < 0x80) {
      bytes.push_back(static_cast<char>(unit));
    } else if (isHighSurrogate(unit) && p + 1 != end && isLowSurrogate(p[1])) {
      uint32_t code = 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00);
      utf8::unchecked::append(code, out);
      ++p;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      utf8::unchecked::append(0xFFFDu, out);
    } else {
      utf8::unchecked::append(uint32_t(unit), out);
    }
  }
}

}  // namespace zr::tables
