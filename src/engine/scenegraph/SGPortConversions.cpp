/*
 * Converts between port value kinds. Numbers truncate to int32 with clamping, numbers and integers
 * are written as text through std::to_chars, and text is read back with a classic-locale input
 * stream.
 */
#include "SGPortConversions.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

int32_t SGTruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  // Examples: 3.9 gives 3, -3.9 gives -3 and 3e9 gives INT32_MAX.
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

void SGFormatNumber(float value, std::string& text) {
  // The largest float needs 39 digits before the point; the buffer leaves room for sign, point and decimals.
  char buffer[64];
  // Fixed notation with two decimals: 1.5f gives "1.50", and 2.0f/3 gives "0.67".
  auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::fixed, 2);
  text.assign(buffer, result.ptr);
}

void SGFormatInteger(int32_t value, std::string& text) {
  char buffer[16];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  text.assign(buffer, result.ptr);
}

namespace {

template <class T>
T readText(const std::string& text) {
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  // The value is initialised, so empty or blank text, where extraction stops before reading
  // anything, still gives 0.
  T value{};
  stream >> value;
  return value;
}

}  // namespace

int32_t SGReadInteger(const std::string& text) { return readText<int32_t>(text); }
float SGReadNumber(const std::string& text) { return readText<float>(text); }
bool SGReadBoolean(const std::string& text) { return readText<bool>(text); }
