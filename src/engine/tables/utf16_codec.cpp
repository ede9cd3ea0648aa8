#include "utf16_codec.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <utf8cpp/utf8.h>

namespace zr::tables {

namespace {

bool isAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Bytes of the mirror of one unit, or of a valid pair starting at `p` (then `pair` is set).
size_t mirrorLength(const char16_t* p, const char16_t* end, bool& pair) {
  char16_t unit = *p;
  pair = false;
  if (unit < 0x80) return 1;
  if (unit < 0x800) return 2;
  if (isHighSurrogate(unit) && p + 1 != end && isLowSurrogate(p[1])) {
    pair = true;
    return 4;
  }
  return 3;  // every other unit, and U+FFFD for a lone surrogate
}

}  // namespace

bool decodeValidUtf8(std::string_view text, std::u16string& units) {
  if (isAscii(text)) {
    size_t at = units.size();
    units.resize(at + text.size());
    std::copy(text.begin(), text.end(), units.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
  }
  if (!utf8::is_valid(text.begin(), text.end())) return false;
  utf8::unchecked::utf8to16(text.begin(), text.end(), std::back_inserter(units));
  return true;
}

void decodeUtf8(std::string_view text, std::u16string& units) {
  if (decodeValidUtf8(text, units)) return;
  // Replacing the malformed sequences first leaves valid UTF-8, which the unchecked decoder then reads safely.
  std::string valid;
  valid.reserve(text.size());
  utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
  utf8::unchecked::utf8to16(valid.begin(), valid.end(), std::back_inserter(units));
}

void decodeUtf8(const char* text, std::u16string& units) {
  if (text) decodeUtf8(std::string_view(text, strlen(text)), units);
}

// Measures first, so the bytes are written in place into storage grown once.
void encodeUnits(const char16_t* begin, const char16_t* end, std::string& bytes) {
  size_t length = 0;
  bool pair = false;
  for (const char16_t* p = begin; p != end; p += pair ? 2 : 1) length += mirrorLength(p, end, pair);
  size_t at = bytes.size();
  bytes.resize(at + length);
  char* out = bytes.data() + at;
  for (const char16_t* p = begin; p != end; p += pair ? 2 : 1) {
    char16_t unit = *p;
    switch (mirrorLength(p, end, pair)) {
      case 1: *out++ = static_cast<char>(unit); break;
      case 4: {
        uint32_t code = 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00);
        out = utf8::unchecked::append(code, out);
        break;
      }
      default:
        out = utf8::unchecked::append(isHighSurrogate(unit) || isLowSurrogate(unit) ? 0xFFFDu : uint32_t(unit), out);
    }
  }
}

}  // namespace zr::tables
