// The engine's clock: seconds since its first reading and the local date and time as seven numbers. Both follow
// the process clock (ZRClock.h), so they are virtual in headless runs.
#pragma once

#include <cstdint>
#include <string>

// Year, month (1-12), day (1-31), hour, minute, second and millisecond of the local time, in that order.
struct ZRClockComponents {
  uint32_t year;
  uint32_t month;
  uint32_t day;
  uint32_t hour;
  uint32_t minute;
  uint32_t second;
  uint32_t millisecond;
};

class ZRDate {
 public:
  // Seconds since the first reading of the process (which gives exactly 0), from the steady clock in double
  // precision: a change of the system's clock does not move it, and it keeps its resolution however long the
  // process runs. Frame steps are measured with it.
  static double getTime();
  // The same in single precision, for callers that take a float.
  static float getTimeAsFloat();
  static void getClockTimeComponent(ZRClockComponents* components);
  // The same for a given time in seconds since 1970, for callers that hold one.
  static void getClockTimeComponent(double secondsSince1970, ZRClockComponents* components);
  // How long ago `secondsSince1970` was, as a person says it ("One minute ago", "Yesterday at 14:05", ...),
  // measured from `now` (seconds since 1970). The phrases are looked up in the main bundle's
  // Localizable.strings property list, each one itself when it is not there.
  static std::string softFormatDate(double secondsSince1970, double now);
  static std::string softFormatDate(double secondsSince1970);
};
