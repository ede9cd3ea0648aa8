/*
 * Formats prices with ICU: a locale gets a currency keyword, and an amount is formatted in
 * currency style for that locale.
 */
#include "ZRPriceFormat.h"

#include <unicode/locid.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <memory>

namespace zrplugins {

std::string userLocale() { return icu::Locale::getDefault().getName(); }

std::string priceLocale(const std::string& locale, const std::string& currency) {
  // Any keywords after '@' are dropped, so "de_DE@collation=phonebook" with "EUR" gives
  // "de_DE@currency=EUR".
  const std::string base = locale.substr(0, locale.find('@'));
  return base + "@currency=" + currency;
}

std::optional<std::string> formatPrice(double amount, const std::string& priceLocale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UNumberFormat, decltype(&unum_close)> format(
      unum_open(UNUM_CURRENCY, nullptr, 0, priceLocale.c_str(), nullptr, &status), &unum_close);
  if (U_FAILURE(status) || !format) return std::nullopt;
  UChar units[128];
  const int32_t length = unum_formatDouble(format.get(), amount, units, 128, nullptr, &status);
  // ICU returns the full length even when it does not fit, and filling the buffer exactly is only
  // a warning, so length >= 128 rejects output with no room left; the UTF-8 check below works the
  // same way.
  if (U_FAILURE(status) || length >= 128) return std::nullopt;
  char text[512];
  int32_t textLength = 0;
  u_strToUTF8(text, sizeof text, &textLength, units, length, &status);
  if (U_FAILURE(status) || textLength >= static_cast<int32_t>(sizeof text)) return std::nullopt;
  return std::string(text, static_cast<size_t>(textLength));
}

}  // namespace zrplugins
