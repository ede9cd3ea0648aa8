#include "ZRPostText.h"

namespace zrplugins {

namespace {

// The length in bytes and in UTF-16 units of the character starting at `i`; a malformed one counts as one byte.
std::pair<size_t, size_t> characterAt(const std::string& text, size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const size_t bytes = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
  if (bytes == 1 || i + bytes > text.size()) return {1, 1};
  for (size_t k = 1; k < bytes; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return {1, 1};
  }
  return {bytes, bytes == 4 ? 2 : 1};
}

// The bytes of the longest prefix of at most `units` UTF-16 units, whole characters only.
size_t prefixBytes(const std::string& text, size_t units) {
  size_t i = 0;
  size_t counted = 0;
  while (i < text.size()) {
    const auto [bytes, width] = characterAt(text, i);
    if (counted + width > units) break;
    counted += width;
    i += bytes;
  }
  return i;
}

}  // namespace

size_t utf16Length(const std::string& text) {
  size_t units = 0;
  for (size_t i = 0; i < text.size();) {
    const auto [bytes, width] = characterAt(text, i);
    units += width;
    i += bytes;
  }
  return units;
}

std::optional<std::string> cutPostMessage(const std::optional<std::string>& message, bool withPicture) {
  if (!message) return message;
  const size_t length = utf16Length(*message);
  const size_t limit = withPicture ? 119 : 140;
  if (length <= limit) return message;
  return message->substr(0, prefixBytes(*message, limit));
}

}  // namespace zrplugins
