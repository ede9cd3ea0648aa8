// The engine's clock: seconds since its first reading and the local date and time as seven numbers. Both follow
// the process clock (ZRClock.h), so they are virtual in headless runs.
#pragma once

#include <cstdint>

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
  // Seconds since the first call of the process (which returns exactly 0), in single precision.
  static float getTimeAsFloat();
  static void getClockTimeComponent(ZRClockComponents* components);
  // The same for a given time in seconds since 1970, for callers that hold one.
  static void getClockTimeComponent(double secondsSince1970, ZRClockComponents* components);
};
