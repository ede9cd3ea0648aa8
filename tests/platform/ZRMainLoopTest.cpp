// The main loop: timers and posts on the process clock, display ticks that step the virtual clock, readable
// descriptors, waits that other threads end, and nested runs bounded by their deadline.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ZRClock.h"
#include "ZRMainLoop.h"
#include "ZRMainQueue.h"

namespace {

using zrplatform::MainLoop;

struct CountingObserver : zrplatform::TickObserver {
  bool wanted = true;
  std::vector<std::string>* log = nullptr;
  bool needsTicks() const override { return wanted; }
  void tickWillStart() override { log->push_back("start"); }
  void tickDidEnd() override { log->push_back("end"); }
};

double realNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class MainLoopTest : public testing::Test {
 protected:
  void TearDown() override { zrplatform::clock::useReal(); }
};

TEST_F(MainLoopTest, VirtualTicksStepTheClockAndFireUnpausedLinksBetweenTheObserversCalls) {
  zrplatform::clock::useVirtual();
  MainLoop loop;
  loop.useVirtualDisplay(50, false);
  std::vector<std::string> log;
  CountingObserver observer;
  observer.log = &log;
  loop.setTickObserver(&observer);
  const MainLoop::Id link = loop.addDisplayLink([&] { log.push_back("link"); });
  const double start = zrplatform::clock::monotonic();
  loop.runOnce(0);  // links start paused
  loop.setDisplayLinkPaused(link, false);
  loop.runOnce(0);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "end", "start", "link", "end"}));
  EXPECT_NEAR(zrplatform::clock::monotonic() - start, 2 * 0.02, 1e-9);
  EXPECT_EQ(loop.ticks(), 2u);

  // Nothing animates and nobody counts: no tick, and the idle virtual clock skips ahead to the waiting timer.
  observer.wanted = false;
  loop.setDisplayLinkPaused(link, true);
  bool fired = false;
  loop.addTimer(5.0, [&] { fired = true; });
  loop.runOnce(1);
  loop.runOnce(1);
  EXPECT_TRUE(fired);
  EXPECT_EQ(loop.ticks(), 2u);
  loop.setTickObserver(nullptr);
}

TEST_F(MainLoopTest, TimersFireInDueOrderRepeatAndCanBeCancelled) {
  zrplatform::clock::useVirtual();
  MainLoop loop;
  std::vector<std::string> fired;
  loop.addTimer(0.3, [&] { fired.push_back("late"); });
  loop.addTimer(0.1, [&] { fired.push_back("early"); });
  const MainLoop::Id repeating = loop.addTimer(0.1, [&] { fired.push_back("every"); }, 0.1);
  const MainLoop::Id cancelled = loop.addTimer(0.2, [&] { fired.push_back("never"); });
  loop.cancelTimer(cancelled);
  zrplatform::clock::advance(0.15);
  loop.runOnce(0);
  zrplatform::clock::advance(0.2);
  loop.runOnce(0);
  loop.cancelTimer(repeating);
  zrplatform::clock::advance(1);
  loop.runOnce(0);
  EXPECT_EQ(fired, (std::vector<std::string>{"early", "every", "every", "late"}));
}

TEST_F(MainLoopTest, AReadableDescriptorIsHandledUntilItIsNoLongerWatched) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  MainLoop loop;
  int calls = 0;
  const MainLoop::Id watch = loop.watchReadable(pair[0], [&] {
    char byte;
    ASSERT_EQ(read(pair[0], &byte, 1), 1);
    ++calls;
  });
  loop.runOnce(0);
  EXPECT_EQ(calls, 0);
  ASSERT_EQ(write(pair[1], "x", 1), 1);
  loop.runOnce(0.5);  // the wait ends as the descriptor turns readable
  loop.runOnce(0);
  EXPECT_EQ(calls, 1);
  loop.unwatch(watch);
  ASSERT_EQ(write(pair[1], "y", 1), 1);
  loop.runOnce(0.01);
  EXPECT_EQ(calls, 1);
  close(pair[0]);
  close(pair[1]);
}

TEST_F(MainLoopTest, APostFromAnotherThreadEndsTheWaitAndNestedRunsKeepTheirDeadline) {
  MainLoop loop;
  bool ran = false;
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    zrplatform::mainQueue().post([&] { ran = true; });
  });
  double start = realNow();
  loop.runNested(5.0);  // returns once the post has been handled, long before its deadline
  poster.join();
  EXPECT_TRUE(ran);
  EXPECT_LT(realNow() - start, 2.0);

  start = realNow();
  loop.runNested(0.05);  // nothing to do: the deadline ends it
  const double waited = realNow() - start;
  EXPECT_GE(waited, 0.045);
  EXPECT_LT(waited, 1.0);
}

TEST_F(MainLoopTest, QuitEndsARun) {
  MainLoop loop;
  loop.addTimer(0.01, [&] { loop.quit(); });
  const double start = realNow();
  loop.run();
  EXPECT_LT(realNow() - start, 2.0);
  EXPECT_TRUE(loop.quitting());
}

}  // namespace
