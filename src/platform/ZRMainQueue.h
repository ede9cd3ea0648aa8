// The player's main queue: work posted from any thread runs on the main thread, in the order it was posted,
// when the player drains the queue between frames. Delayed work waits on the process clock (ZRClock.h), which is
// virtual in headless runs.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace zrplatform {

class MainQueue {
 public:
  using Task = std::function<void()>;

  // Any thread. The task runs at the next drain.
  void post(Task task);
  // Any thread. The task runs at the first drain once `delay` seconds of the process clock have passed; tasks
  // that come due together run in the order of their due times, then of posting.
  void postAfter(double delay, Task task);

  // Main thread. Runs every task posted before this call and every delayed task now due, in order; what those
  // tasks post waits for the next drain. Answers kept for the headless loop (ZROutstandingWork.h) are let through
  // first. Returns the number of tasks run.
  size_t drain();
  // Main thread. The same, leaving the kept answers to the headless loop's settle (the loop's own drains).
  size_t drainPosted();
  // Main thread. Drains, waiting for posts in between, until `done` answers true or `timeout` seconds of real time
  // have passed; answers `done`'s last answer.
  bool drainUntil(const std::function<bool()>& done, double timeout);

  // Tasks waiting, due or not.
  size_t pending() const;
  // When the first delayed task falls due (process clock), if there is one.
  std::optional<double> nextDelayedDue() const;
  // Called after every post, on the posting thread (the main loop uses it to end a wait); null for none.
  // Answers the handler it replaces.
  std::function<void()> setWakeHandler(std::function<void()> wake);

 private:
  void moveDueTasks();

  mutable std::mutex m_mutex;
  std::condition_variable m_posted;
  std::deque<Task> m_ready;
  // Keyed by (due time, posting number) so that equal times keep their posting order.
  std::map<std::pair<double, unsigned long long>, Task> m_delayed;
  unsigned long long m_postings = 0;
  std::function<void()> m_wake;
};

// The process's main queue; it lives until the process ends.
MainQueue& mainQueue();

}  // namespace zrplatform
