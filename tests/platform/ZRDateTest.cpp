// The engine's clock follows the process clock: exactly 0 at its first reading, then the seconds since, and the
// local date and time as seven numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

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

// A headless run's steady readings are the same wherever and whenever it runs: two virtual sessions begun at
// different real moments read the same numbers, to the last bit, after the same frame steps.
TEST(ZRDate, VirtualReadingsDoNotDependOnWhenTheClockWasSwitched) {
  auto session = [] {
    zrplatform::clock::useVirtual();
    std::vector<double> readings;
    for (int frame = 0; frame < 600; ++frame) {
      zrplatform::clock::advance(1.0 / 60);
      readings.push_back(zrplatform::clock::monotonic());
    }
    zrplatform::clock::useReal();
    return readings;
  };
  const std::vector<double> first = session();
  struct timespec pause{0, 3'000'000};
  nanosleep(&pause, nullptr);
  EXPECT_EQ(session(), first);
}

}  // namespace

namespace {

TEST(ZRDate, TheFrameClockIsSteadyAndDouble) {
  zrplatform::clock::useVirtual();
  const double start = ZRDate::getTime();
  zrplatform::clock::advance(86400.0 * 3);  // three days in: a float would keep only 1/64 s
  zrplatform::clock::advance(0.001);
  EXPECT_NEAR(ZRDate::getTime() - start, 86400.0 * 3 + 0.001, 1e-6);
  EXPECT_FLOAT_EQ(ZRDate::getTimeAsFloat(), static_cast<float>(ZRDate::getTime()));
  zrplatform::clock::useReal();
}

TEST(ZRDate, SoftDatesSayHowLongAgo) {
  setenv("TZ", "UTC", 1);
  tzset();
  const double now = 1735689600.0;  // 2025-01-01 00:00 UTC
  const std::pair<double, const char*> cases[] = {
      {30, "Less than a minute ago"}, {90, "One minute ago"},     {150, "2 minutes ago"},
      {5400, "One hour ago"},         {3 * 3600, "3 hours ago"},  {13 * 3600, "11:00"},
      {30 * 3600, "Yesterday at 18:00"}, {3 * 86400, "3 days ago"}, {10 * 86400, "22 Dec 2024"},
  };
  for (const auto& [ago, text] : cases) EXPECT_EQ(ZRDate::softFormatDate(now - ago, now), text) << ago;
  unsetenv("TZ");
  tzset();
}

}  // namespace
