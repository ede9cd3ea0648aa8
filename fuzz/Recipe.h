// The bytes of a recipe read one value at a time, zeros once they run out. Header only.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace zrfuzz {

class Recipe {
 public:
  explicit Recipe(const std::string& bytes) : m_bytes(bytes) {}
  bool done() const { return m_at >= m_bytes.size(); }
  uint8_t byte() { return done() ? 0 : static_cast<uint8_t>(m_bytes[m_at++]); }
  // Two bytes, the first the high one.
  uint16_t word() {
    const uint16_t high = byte();
    return static_cast<uint16_t>(high << 8 | byte());
  }
  std::u16string text() {
    std::u16string units(byte() % 16, u'\0');
    for (char16_t& unit : units) unit = word();
    return units;
  }
  // Eight bytes, the first the highest.
  uint64_t bits() {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = bits << 8 | byte();
    return bits;
  }
  double number() {
    const uint64_t bits = this->bits();
    double value = 0;
    memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  const std::string& m_bytes;
  size_t m_at = 0;
};

}  // namespace zrfuzz
