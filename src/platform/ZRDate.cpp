/*
 * Gives the engine its timings and local dates from the process clock. getTime measures from a
 * start fixed by its first call; the other helpers turn seconds since 1970 into local calendar
 * fields or into a spoken-style age, whose phrases come through localized, which keeps one
 * bundle's strings loaded and reloads them only when the main bundle's path changes.
 */
#include "ZRDate.h"

#include <cmath>
#include <ctime>
#include <mutex>

#include "ZRBundle.h"
#include "ZRClock.h"

namespace {

// A phrase of the main bundle's Localizable.strings, or the phrase itself.
std::string localized(const std::string& key) {
  // With no main bundle the key is returned without taking the lock or reading a file.
  const std::string path = zrplatform::mainBundlePath();
  if (path.empty()) return key;
  static std::mutex guard;
  static std::string loadedFrom;
  static zrplatform::PropertyList strings;
  // The three statics are shared by every thread that formats a date; the lock keeps one thread
  // from reading the strings while another replaces them.
  std::lock_guard lock(guard);
  if (loadedFrom != path) {
    strings = zrplatform::PropertyList::load(path + "/Localizable.strings");
    loadedFrom = path;
  }
  return strings.string(key).value_or(key);
}

std::string formatLocal(double secondsSince1970, const char* format) {
  // The floor puts a fractional time in its own second, also below zero (-0.5 becomes -1).
  time_t seconds = static_cast<time_t>(std::floor(secondsSince1970));
  tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  // strftime gives 0 when the text would not fit in 64 bytes, and the result is then empty.
  size_t length = strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

// Replaces the first "%d" or "%@" of a localised pattern.
std::string fill(const std::string& pattern, const std::string& value) {
  // %d is tried first, so a pattern with both markers has only its %d filled: "%d days ago" with
  // "3" gives "3 days ago".
  for (const char* marker : {"%d", "%@"}) {
    if (size_t at = pattern.find(marker); at != std::string::npos)
      return pattern.substr(0, at) + value + pattern.substr(at + 2);
  }
  return pattern;
}

const char* const kShortTime = "%H:%M";
const char* const kMediumDate = "%e %b %Y";

}  // namespace

double ZRDate::getTime() {
  static std::once_flag started;
  static double startTime = 0.0;
  double now = zrplatform::clock::monotonic();
  bool first = false;
  // call_once fixes one start even when threads make their first reading together; the caller that
  // set it returns exactly 0.
  std::call_once(started, [&] {
    startTime = now;
    first = true;
  });
  return first ? 0.0 : now - startTime;
}

float ZRDate::getTimeAsFloat() { return static_cast<float>(getTime()); }

void ZRDate::getClockTimeComponent(ZRClockComponents* components) {
  getClockTimeComponent(zrplatform::clock::wall(), components);
}

void ZRDate::getClockTimeComponent(double secondsSince1970, ZRClockComponents* components) {
  if (!components) return;
  double whole = std::floor(secondsSince1970);
  time_t seconds = static_cast<time_t>(whole);
  tm local{};
  localtime_r(&seconds, &local);
  components->year = static_cast<uint32_t>(local.tm_year + 1900);
  components->month = static_cast<uint32_t>(local.tm_mon + 1);
  components->day = static_cast<uint32_t>(local.tm_mday);
  components->hour = static_cast<uint32_t>(local.tm_hour);
  components->minute = static_cast<uint32_t>(local.tm_min);
  components->second = static_cast<uint32_t>(local.tm_sec);
  // The fraction of a second: 12.3456 s is 12345.6 ms, 345.6 after fmod, stored as 345.
  components->millisecond = static_cast<uint32_t>(std::fmod(secondsSince1970 * 1000.0, 1000.0));
}

std::string ZRDate::softFormatDate(double secondsSince1970, double now) {
  const double ago = now - secondsSince1970;
  // Each step truncates the age: 2.9 days says "2 days ago". A time after `now` gives a negative
  // age and falls through to "Less than a minute ago".
  const double days = ago / 86400, hours = ago / 3600, minutes = ago / 60;
  if (days >= 8) return formatLocal(secondsSince1970, kMediumDate);
  if (days >= 2) return fill(localized("%d days ago"), std::to_string(static_cast<int>(days)));
  // An age of 25 hours (90000 s, 1.04 days) gives "Yesterday at" and the clock time; 12 to 24
  // hours gives the time alone.
  if (days >= 1) return fill(localized("Yesterday at %@"), formatLocal(secondsSince1970, kShortTime));
  if (hours >= 12) return formatLocal(secondsSince1970, kShortTime);
  if (hours >= 1) {
    if (static_cast<int>(hours) == 1) return localized("One hour ago");
    return fill(localized("%d hours ago"), std::to_string(static_cast<int>(hours)));
  }
  if (minutes >= 1) {
    if (static_cast<int>(minutes) == 1) return localized("One minute ago");
    return fill(localized("%d minutes ago"), std::to_string(static_cast<int>(minutes)));
  }
  return localized("Less than a minute ago");
}

std::string ZRDate::softFormatDate(double secondsSince1970) {
  return softFormatDate(secondsSince1970, zrplatform::clock::wall());
}
