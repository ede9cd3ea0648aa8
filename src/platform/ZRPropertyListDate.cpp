#include "ZRPropertyListDate.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zrplatform {

namespace {

constexpr int64_t kSecondsFrom1970To2001 = 978307200;
constexpr double kFarthestSeconds = 30000 * 366.0 * 86400;

// The year of a day counted from 1970-01-01 in the proleptic Gregorian calendar (of 400-year eras).
int64_t yearOfDay(int64_t day) {
  const int64_t shifted = day + 719468;  // from 0000-03-01
  const int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const int64_t dayOfEra = shifted - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  return yearOfEra + era * 400 + (monthFromMarch >= 10 ? 1 : 0);
}

}  // namespace

std::optional<int64_t> writtenDateYear(double seconds) {
  if (!(std::fabs(seconds) < kFarthestSeconds)) return std::nullopt;
  const int64_t unixSeconds = static_cast<int64_t>(seconds) + kSecondsFrom1970To2001;
  const int64_t day = unixSeconds >= 0 ? unixSeconds / 86400 : -((-unixSeconds + 86399) / 86400);
  return yearOfDay(day);
}

size_t writtenDateLength(int64_t year) { return std::to_string(year).size() + 16; }

// libplist makes a date of any seconds only from a binary list: one of the date alone, written out as XML.
size_t writtenDateLengthOfAnyDate(double seconds) {
  std::string list("bplist00\x33", 9);
  uint64_t bits = 0;
  memcpy(&bits, &seconds, sizeof bits);
  for (int shift = 56; shift >= 0; shift -= 8) list += static_cast<char>(bits >> shift & 0xff);
  list += '\x08';                         // the offset table: the date at 8
  list += std::string(6, '\0') + "\x01\x01";  // offsets and references of a byte
  for (uint64_t field : {uint64_t{1}, uint64_t{0}, uint64_t{17}})
    for (int shift = 56; shift >= 0; shift -= 8) list += static_cast<char>(field >> shift & 0xff);
  plist_t date = nullptr;
  plist_from_bin(list.data(), static_cast<uint32_t>(list.size()), &date);
  if (!date) return 0;
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(date, &xml, &length);
  plist_free(date);
  const std::string written = xml ? std::string(xml, length) : std::string();
  plist_to_xml_free(xml);
  const size_t open = written.find("<date>"), close = written.find("</date>");
  return open == std::string::npos || close == std::string::npos ? 0 : close - open - 6;
}

}  // namespace zrplatform
