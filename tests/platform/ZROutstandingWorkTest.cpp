// Work started off the main thread in a headless run: the virtual clock does not step on until it has answered,
// its answers come in the order the work began, and work that never answers is given up after its bound with its
// failure in place of the answer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ZRClock.h"
#include "ZRMainLoop.h"
#include "ZRMainQueue.h"
#include "ZROutstandingWork.h"

namespace {

using zrplatform::MainLoop;
using zrplatform::OutstandingWork;
using zrplatform::WorkKind;

struct Ticking : zrplatform::TickObserver {
  bool needsTicks() const override { return true; }
};

class OutstandingWorkTest : public testing::Test {
 protected:
  void SetUp() override {
    zrplatform::clock::useVirtual();
    m_loop.useVirtualDisplay(60, false);
    m_loop.setTickObserver(&m_ticking);
  }
  void TearDown() override {
    m_loop.setTickObserver(nullptr);
    zrplatform::outstandingWork().setBounds(30, 10);
    zrplatform::clock::useReal();
  }

  // A thread that answers `text` for its work after `delay` (and whatever else it is given), then ends it.
  std::thread answerLater(OutstandingWork::Id work, std::chrono::milliseconds delay, std::string text) {
    return std::thread([this, work, delay, text] {
      std::this_thread::sleep_for(delay);
      {
        zrplatform::WorkScope scope(work);
        zrplatform::mainQueue().post([this, text] {
          m_heard.push_back(text + " at tick " + std::to_string(m_loop.ticks()));
        });
      }
      zrplatform::outstandingWork().end(work);
    });
  }

  MainLoop m_loop;
  Ticking m_ticking;
  std::vector<std::string> m_heard;
};

TEST_F(OutstandingWorkTest, AnswersComeAtTheNextTickInTheOrderTheWorkBeganHoweverLongItTook) {
  auto& work = zrplatform::outstandingWork();
  m_loop.runOnce(0);
  const double before = zrplatform::clock::monotonic();
  const OutstandingWork::Id slow = work.begin(WorkKind::Local, "the slow job");
  const OutstandingWork::Id quick = work.begin(WorkKind::Network, "the quick request");
  ASSERT_NE(slow, 0u);
  std::thread slowThread = answerLater(slow, std::chrono::milliseconds(150), "slow");
  std::thread quickThread = answerLater(quick, std::chrono::milliseconds(0), "quick");
  m_loop.runOnce(0);
  slowThread.join();
  quickThread.join();
  EXPECT_EQ(m_heard, (std::vector<std::string>{"slow at tick 2", "quick at tick 2"}));
  // The clock stepped once, however long the slow job took.
  EXPECT_NEAR(zrplatform::clock::monotonic() - before, 1.0 / 60, 1e-9);
}

TEST_F(OutstandingWorkTest, WorkThatNeverAnswersIsAFailureAfterItsBoundAndItsLateAnswerIsDropped) {
  auto& work = zrplatform::outstandingWork();
  work.setBounds(0.05, 0.05);
  m_loop.runOnce(0);
  const OutstandingWork::Id hung =
      work.begin(WorkKind::Network, "the silent server", [this] { m_heard.push_back("failure at tick " + std::to_string(m_loop.ticks())); });
  m_loop.runOnce(0);
  EXPECT_EQ(m_heard, (std::vector<std::string>{"failure at tick 2"}));
  answerLater(hung, std::chrono::milliseconds(0), "late").join();
  m_loop.runOnce(0);
  m_loop.runOnce(0);
  EXPECT_EQ(m_heard, (std::vector<std::string>{"failure at tick 2"}));
}

TEST_F(OutstandingWorkTest, AWindowWaitsForNothingAndPostsAnswersAtOnce) {
  m_loop.useRealDisplay(60);
  EXPECT_EQ(zrplatform::outstandingWork().begin(WorkKind::Local, "a job"), 0u);
  answerLater(0, std::chrono::milliseconds(0), "plain").join();
  EXPECT_EQ(zrplatform::mainQueue().pending(), 1u);
  zrplatform::mainQueue().drain();
  EXPECT_EQ(m_heard.size(), 1u);
}

// The process's main loop may be made before the first work begins, so it goes after the register of work at exit;
// its end still lets the kept answers go (into the main queue, which nothing drains any more) without a fault.
TEST(OutstandingWork, AnswersStillKeptWhenTheProcessEndsAreLetGoWithoutAFault) {
  testing::FLAGS_gtest_death_test_style = "threadsafe";  // a fresh process: nothing made before the test's own
  EXPECT_EXIT(
      {
        zrplatform::mainLoop().useVirtualDisplay(60, false);
        const OutstandingWork::Id work = zrplatform::outstandingWork().begin(WorkKind::Local, "a job");
        {
          zrplatform::WorkScope scope(work);
          zrplatform::mainQueue().post([] {});
        }
        zrplatform::outstandingWork().end(work);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
