// Dates as libplist writes them in XML: "<year>-MM-DDThh:mm:ssZ" of the whole seconds (truncated toward zero) from
// 2001-01-01, the year written as a number of its own length ("999", "-1"); "<date/>" where its writer finds no
// text. Its reader takes a year of up to four digits without a sign, so only a date of the years 0 to 9999 reads back
// as the date written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zrplatform {

// The year libplist writes a date in (seconds from 2001-01-01), for a date within 30,000 years of 2001; nothing for
// one farther, or for no number.
std::optional<int64_t> writtenDateYear(double seconds);

// The length of the text libplist writes for a date in `year`.
size_t writtenDateLength(int64_t year);

// The length of the text libplist writes for a date at any distance (0 for "<date/>"), asking it.
size_t writtenDateLengthOfAnyDate(double seconds);

// A date written in `year` reads back as the same date.
inline bool dateYearReadsBack(int64_t year) { return year >= 0 && year <= 9999; }

}  // namespace zrplatform
