// The engine's clock follows the process clock: exactly 0 at its first reading, then the seconds since, and the
// local date and time as seven numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "ZRClock.h"
#include "ZRDate.h"

namespace {

TEST(ZRDate, TimeStartsAtZeroAndFollowsTheVirtualClock) {
  zrplatform::clock::useVirtual();
  EXPECT_EQ(ZRDate::getTimeAsFloat(), 0.0f);
  zrplatform::clock::advance(2.5);
  EXPECT_EQ(ZRDate::getTimeAsFloat(), 2.5f);
  zrplatform::clock::advance(1.0 / 60);
  EXPECT_FLOAT_EQ(ZRDate::getTimeAsFloat(), 2.5f + 1.0f / 60);
  zrplatform::clock::useReal();
}

TEST(ZRDate, ClockComponentsAreTheLocalDateAndTime) {
  setenv("TZ", "UTC", 1);
  tzset();
  struct Case {
    double seconds;
    ZRClockComponents expected;
  };
  const Case cases[] = {
      {1735689599.999, {2024, 12, 31, 23, 59, 59, 999}},
      {1735689600.0, {2025, 1, 1, 0, 0, 0, 0}},
      {951782400.25, {2000, 2, 29, 0, 0, 0, 250}},
  };
  for (const auto& c : cases) {
    ZRClockComponents got{};
    ZRDate::getClockTimeComponent(c.seconds, &got);
    EXPECT_EQ(got.year, c.expected.year) << c.seconds;
    EXPECT_EQ(got.month, c.expected.month) << c.seconds;
    EXPECT_EQ(got.day, c.expected.day) << c.seconds;
    EXPECT_EQ(got.hour, c.expected.hour) << c.seconds;
    EXPECT_EQ(got.minute, c.expected.minute) << c.seconds;
    EXPECT_EQ(got.second, c.expected.second) << c.seconds;
    EXPECT_EQ(got.millisecond, c.expected.millisecond) << c.seconds;
  }
  setenv("TZ", "XST-05:30", 1);  // five and a half hours east of UTC
  tzset();
  ZRClockComponents local{};
  ZRDate::getClockTimeComponent(1735689599.999, &local);
  EXPECT_EQ(local.day, 1u);
  EXPECT_EQ(local.hour, 5u);
  EXPECT_EQ(local.minute, 29u);
  unsetenv("TZ");
  tzset();
}

TEST(ZRDate, TheVirtualClockHoldsStillUntilAdvanced) {
  zrplatform::clock::useVirtual();
  double wall = zrplatform::clock::wall();
  double steady = zrplatform::clock::monotonic();
  struct timespec pause{0, 20'000'000};
  nanosleep(&pause, nullptr);
  EXPECT_EQ(zrplatform::clock::wall(), wall);
  EXPECT_EQ(zrplatform::clock::monotonic(), steady);
  zrplatform::clock::advance(0.25);
  EXPECT_DOUBLE_EQ(zrplatform::clock::wall(), wall + 0.25);
  zrplatform::clock::useReal();
  EXPECT_GT(zrplatform::clock::wall(), wall + 0.01);
}

}  // namespace
