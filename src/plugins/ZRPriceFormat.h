// Prices as the player reads them: an amount in a currency, formatted for a locale with ICU.
#pragma once

#include <optional>
#include <string>

namespace zrplugins {

// The user's locale (from LC_ALL, LC_MESSAGES or LANG, as ICU reads them), e.g. "en_US".
std::string userLocale();
// `locale` with `currency` (an ISO 4217 code) attached: "de_DE@currency=EUR".
std::string priceLocale(const std::string& locale, const std::string& currency);
// The amount in currency style ("$0.99", "0,99 €"); nothing when ICU refuses the locale.
std::optional<std::string> formatPrice(double amount, const std::string& priceLocale);

}  // namespace zrplugins
