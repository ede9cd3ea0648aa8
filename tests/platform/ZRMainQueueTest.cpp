// The main queue runs posted work on the draining thread, in posting order, between drains; delayed work waits on
// the process clock, virtual or real.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ZRClock.h"
#include "ZRMainQueue.h"

namespace {

using zrplatform::MainQueue;

// Each test gets a queue of its own. TearDown puts the process clock back to real because some
// tests switch it to virtual, and later tests would otherwise start on a virtual clock.
class MainQueueTest : public testing::Test {
 protected:
  void TearDown() override { zrplatform::clock::useReal(); }
  MainQueue queue;
};

// Four threads post 500 tasks each, and one drain on the test thread runs all 2000. Only each
// thread's own order is checked, since tasks from different threads may interleave.
TEST_F(MainQueueTest, WorkPostedFromOtherThreadsRunsOnTheDrainingThreadInPostingOrder) {
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<bool> offThread{false};
  const auto drainer = std::this_thread::get_id();
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t)
    posters.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        queue.post([&, t, i] {
          if (std::this_thread::get_id() != drainer) offThread = true;
          seen[t].push_back(i);
        });
    });
  // All posters are joined before draining, so every task is already queued and the drain's count
  // is the full 2000.
  for (auto& poster : posters) poster.join();
  EXPECT_EQ(queue.drain(), static_cast<size_t>(kThreads * kEach));
  EXPECT_FALSE(offThread);
  for (const auto& one : seen) {
    ASSERT_EQ(one.size(), static_cast<size_t>(kEach));
    EXPECT_TRUE(std::is_sorted(one.begin(), one.end()));
  }
}

// A task posted during a drain is left for the next drain. The counts go 2, then 1, then 0 once
// the queue is empty.
TEST_F(MainQueueTest, WorkPostedWhileDrainingWaitsForTheNextDrain) {
  std::vector<std::string> order;
  queue.post([&] {
    order.push_back("first");
    queue.post([&] { order.push_back("posted by first"); });
  });
  queue.post([&] { order.push_back("second"); });
  EXPECT_EQ(queue.drain(), 2u);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(queue.drain(), 1u);
  EXPECT_EQ(order.back(), "posted by first");
  EXPECT_EQ(queue.drain(), 0u);
}

TEST_F(MainQueueTest, DelayedWorkRunsOnceItsTimeHasComeOnTheVirtualClock) {
  zrplatform::clock::useVirtual();
  std::vector<int> order;
  queue.postAfter(0.5, [&] { order.push_back(3); });
  queue.postAfter(0.2, [&] { order.push_back(1); });
  queue.postAfter(0.2, [&] { order.push_back(2); });  // same time: posting order
  queue.post([&] { order.push_back(0); });

  struct Step {
    double advance;
    std::vector<int> expected;
  };
  // The advances add up to 0, 0.19, 0.2, 0.49 and 0.5 seconds. The two 0.2-second tasks appear
  // together at 0.2, and the 0.5-second task appears only at 0.5.
  const Step steps[] = {
      {0.0, {0}}, {0.19, {0}}, {0.01, {0, 1, 2}}, {0.29, {0, 1, 2}}, {0.01, {0, 1, 2, 3}},
  };
  for (const auto& step : steps) {
    zrplatform::clock::advance(step.advance);
    queue.drain();
    EXPECT_EQ(order, step.expected) << "after advancing " << step.advance;
  }
  EXPECT_EQ(queue.pending(), 0u);
}

// On the real clock, the first drain comes before 50 ms have passed and runs nothing. drainUntil
// then keeps draining until the predicate holds, waiting up to 5 seconds.
TEST_F(MainQueueTest, DelayedWorkOnTheRealClockRunsAfterItsDelay) {
  bool ran = false;
  auto start = std::chrono::steady_clock::now();
  queue.postAfter(0.05, [&] { ran = true; });
  queue.drain();
  EXPECT_FALSE(ran);
  EXPECT_TRUE(queue.drainUntil([&] { return ran; }, 5.0));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST_F(MainQueueTest, DrainUntilWakesForWorkPostedByAnotherThreadAndGivesUpAtItsTimeout) {
  bool ran = false;
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.post([&] { ran = true; });
  });
  EXPECT_TRUE(queue.drainUntil([&] { return ran; }, 10.0));
  poster.join();
  auto start = std::chrono::steady_clock::now();
  // A predicate that never holds makes drainUntil return false, and not before its 0.05-second
  // timeout.
  EXPECT_FALSE(queue.drainUntil([] { return false; }, 0.05));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST_F(MainQueueTest, WorkAfterATaskThatThrowsKeepsItsPlace) {
  std::vector<int> order;
  queue.post([&] { order.push_back(1); });
  queue.post([] { throw std::runtime_error("task failed"); });
  queue.post([&] { order.push_back(2); });
  // The exception leaves the drain, but task 2 stays queued and runs in the next drain before task
  // 3, giving 1, 2, 3.
  EXPECT_THROW(queue.drain(), std::runtime_error);
  queue.post([&] { order.push_back(3); });
  queue.drain();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

}  // namespace
