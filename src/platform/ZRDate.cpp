#include "ZRDate.h"

#include <cmath>
#include <ctime>
#include <mutex>

#include "ZRClock.h"

float ZRDate::getTimeAsFloat() {
  static std::once_flag started;
  static double startTime = 0.0;
  double now = zrplatform::clock::wall();
  bool first = false;
  std::call_once(started, [&] {
    startTime = now;
    first = true;
  });
  return first ? 0.0f : static_cast<float>(now - startTime);
}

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
  components->millisecond = static_cast<uint32_t>(std::fmod(secondsSince1970 * 1000.0, 1000.0));
}
