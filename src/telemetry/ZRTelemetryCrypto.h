// The shell's encoding helpers: Base64 and SHA-1 texts. They live in this namespace because the engine has a class
// of the same name for its game files.
#pragma once

#include <istream>
#include <optional>
#include <string>

namespace zrtelemetry {

class ZRCrypto {
 public:
  static constexpr size_t kDigestLength = 20;

  // Skips characters outside the Base64 alphabet and stops at the first "="; a final group that is neither whole
  // nor ended by "=" is dropped. A text holding any byte outside ASCII decodes to nothing.
  static std::string decodeBase64(const std::string& text);
  // The line length is not used: decoding skips line feeds anyway.
  static std::string decodeBase64(const std::string& text, unsigned lineLength);
  static std::string encodeBase64(const std::string& bytes);
  // With lineLength > 0 a line feed follows every group of four characters that brings the line to lineLength
  // characters or more, the final padded group included.
  static std::string encodeBase64(const std::string& bytes, unsigned lineLength);

  // The SHA-1 digest (20 bytes) of everything the stream gives, read in blocks of 1024 bytes; nothing when
  // reading fails before the end.
  static std::optional<std::string> createDigestForData(std::istream& stream);
  // The SHA-1 digest of the text's bytes as 40 lower-case hexadecimal digits.
  static std::string createDigestStringForString(const std::string& text);
};

}  // namespace zrtelemetry
