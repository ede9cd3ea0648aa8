// `platformWrappers` from scripts: time, clock, music through the shared music manager, and the debug log.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "ZRClock.h"
#include "ZRHostHelpers.h"
#include "ZRMusicManager.h"
#include "ZRMusicTestFiles.h"

namespace {

using zrtest::Engine;

// The engine script for these tests defines initEngine and does nothing in it, so the wrappers are
// the only code a test exercises.
const char* const kQuietEngine = "function initEngine() end";

TEST(PlatformWrappers, IsRegisteredUnderItsNameWithItsFunctions) {
  Engine engine(kQuietEngine);
  // The global and the package.loaded entry must be the same table, so that
  // require('platformWrappers') and the bare global reach one module.
  EXPECT_EQ(engine.eval("package.loaded.platformWrappers == platformWrappers"), "true");
  for (const char* name : {"getSystemTime", "playMusic", "pauseMusic", "stopMusic", "setMusicVolume",
                           "isMusicPlaying", "getClockTime", "logDebugStatement", "__debugbreak"})
    EXPECT_EQ(engine.eval(std::string("type(platformWrappers.") + name + ")"), "function") << name;
}

TEST(PlatformWrappers, SystemTimeFollowsTheClock) {
  Engine engine(kQuietEngine);
  // The virtual clock moves only when advance is called, so the difference between the two
  // readings is the 1.5 seconds given, with no wall time added; EXPECT_NEAR does not abort the
  // test, so useReal still runs and restores the real clock for the tests after it.
  zrplatform::clock::useVirtual();
  engine.run("before = platformWrappers.getSystemTime()");
  zrplatform::clock::advance(1.5);
  EXPECT_NEAR(engine.number("platformWrappers.getSystemTime() - before"), 1.5, 1e-3);
  zrplatform::clock::useReal();
}

TEST(PlatformWrappers, ClockTimeFillsKeysZeroToSixOfTheTableGivenLastOrANewOne) {
  Engine engine(kQuietEngine);
  // getClockTime fills the table passed as its last argument: ('first', given) fills and returns
  // given, while (given, 5) ends in a number, so it returns a new table and leaves given alone.
  engine.run(R"(
    now = os.date('*t')
    fresh = platformWrappers.getClockTime()
    given = { keep = 'me' }
    returned = platformWrappers.getClockTime('first', given)
    other = platformWrappers.getClockTime(given, 5)
  )");
  // Keys 0 to 2 hold the date, and keys 3 to 6 hold a time of day whose last field stays below
  // 1000; the seconds field may reach 60; nothing is written at key 7, and the table's own keys
  // such as keep are left in place.
  const std::pair<const char*, const char*> cases[] = {
      {"fresh[0] == now.year and fresh[1] == now.month and fresh[2] == now.day", "true"},
      {"fresh[3] >= 0 and fresh[3] < 24 and fresh[4] < 60 and fresh[5] < 61 and fresh[6] < 1000", "true"},
      {"fresh[7]", "nil"},
      {"rawequal(returned, given)", "true"},
      {"given.keep .. ',' .. tostring(given[0] == now.year)", "me,true"},
      {"type(other) == 'table' and not rawequal(other, given) and other[0] == now.year", "true"},
  };
  for (const auto& [expression, expected] : cases) EXPECT_EQ(engine.eval(expression), expected) << expression;
  // Every call and evaluation above must leave the Lua stack as it found it.
  EXPECT_EQ(lua_gettop(engine.L()), 0);
}

// This is a global because the hook below is a lambda with no captures, which is what lets it be
// stored in the g_zrSystemLog pointer.
std::vector<std::string> g_systemLog;

TEST(PlatformWrappers, DebugStatementsGoToTheSystemLogAsTheyStand) {
  Engine engine(kQuietEngine);
  auto* saved = g_zrSystemLog;
  g_zrSystemLog = [](const char* text) { g_systemLog.emplace_back(text); };
  // The % signs reach the log unchanged, so the text is not used as a format string.
  engine.run("platformWrappers.logDebugStatement('100% done %s %n')");
  // A nil argument logs nothing: only two lines are expected from these three calls.
  engine.run("platformWrappers.logDebugStatement(nil)");
  // With two arguments only the last one is logged, and the number 42 arrives as the text "42".
  engine.run("platformWrappers.logDebugStatement('ignored', 42)");
  // The previous hook is put back before the check, so later tests log as usual whatever the
  // result.
  g_zrSystemLog = saved;
  EXPECT_EQ(g_systemLog, (std::vector<std::string>{"100% done %s %n", "42"}));
}

TEST(PlatformWrappers, DebugBreakWithoutADebuggerOnlyLogs) {
  Engine engine(kQuietEngine);
  zrtest::LogCapture log;
  // With no debugger attached, the call must only write a log line that names __debugbreak, and
  // must return to the script.
  engine.run("platformWrappers.__debugbreak()");
  EXPECT_TRUE(log.contains("__debugbreak"));
}

// Music goes through the shared manager and its real player (OpenAL's null backend in tests).
TEST(PlatformWrappers, MusicCallsDriveTheSharedMusicManager) {
  Engine engine(kQuietEngine);
  std::string song = engine.resources().str() + "/song.ogg";
  ASSERT_TRUE(zrtest::writeTone(song, {.seconds = 5.0}));
  engine.run("song = '" + song + "'");
  zrtest::LogCapture log;
  struct Step {
    const char* call;
    const char* playing;  // isMusicPlaying() afterwards
    float volume;         // the manager's volume afterwards
  };
  // The first step runs nothing and records the state before any music. Volume reads 0 until a
  // song has played, and reads 0 again after a file fails to open. The volume set while playing
  // carries over pause, resume and stop.
  const Step steps[] = {
      {"", "0", 0.0f},
      {"platformWrappers.playMusic(song, 5)", "1", 1.0f},
      {"platformWrappers.setMusicVolume(0.5)", "1", 0.5f},
      {"platformWrappers.pauseMusic()", "0", 0.5f},
      {"platformWrappers.playMusic(nil, 0)", "1", 0.5f},  // from paused, no name resumes
      {"platformWrappers.stopMusic()", "0", 0.5f},
      {"platformWrappers.playMusic(nil, 0)", "0", 0.5f},  // stopped: nothing to resume
      {"platformWrappers.playMusic(song .. '.missing', 0)", "0", 0.0f},
  };
  for (const auto& step : steps) {
    // An empty call string skips running a script, so only the checks below are made.
    if (*step.call) engine.run(step.call);
    // isMusicPlaying must return the number 0 or 1, not a boolean; concatenating its type catches
    // a boolean or nil.
    EXPECT_EQ(engine.eval("type(platformWrappers.isMusicPlaying()) .. platformWrappers.isMusicPlaying()"),
              std::string("number") + step.playing)
        << step.call;
    // The exact float comparison holds because 0, 0.5 and 1 are all exact in binary.
    EXPECT_EQ(ZRMusicManager::sharedMusicManager().getVolume(), step.volume) << step.call;
  }
  EXPECT_TRUE(log.contains("ZRMusic : Could not open the music file " + song + ".missing"));
}

}  // namespace
