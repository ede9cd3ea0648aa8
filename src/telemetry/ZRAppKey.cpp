/*
 * Checks ids as UTF-8 made of letters, marks, digits and hyphens, and builds the key with "null"
 * in place of a bad id.
 */
#include "ZRAppKey.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "ZRAppSettings.h"

namespace zrtelemetry {

namespace {

bool isLetterMarkOrDigit(UChar32 c) {
  const uint32_t category = U_MASK(u_charType(c));
  return category & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK);
}

std::string validOrNull(const std::optional<std::string>& value) {
  return value && isValidStringFor(*value) ? *value : "null";
}

}  // namespace

bool isValidStringFor(const std::string& text) {
  // The limit keeps the length within the int32_t index that U8_NEXT works with.
  if (text.empty() || text.size() > INT32_MAX) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    // U8_NEXT moves i past one code point and sets c negative for an ill-formed sequence, which is
    // rejected below.
    U8_NEXT(bytes, i, length, c);
    if (c == '-') continue;
    if (c < 0 || !isLetterMarkOrDigit(c)) return false;
  }
  return true;
}

std::string metricsApplicationKey(const zrplatform::PropertyList& info) {
  // E.g. "abc" and a missing app id give "abc-null"; a user id "a b" also becomes "null", because
  // the space fails the check.
  return validOrNull(info.string(ZRUserIDPlistKey)) + "-" + validOrNull(info.string(ZRAppIDPlistKey));
}

}  // namespace zrtelemetry
