// A thread of its own that runs the tasks given to it one at a time, in order: the plug-ins' disk work (stores,
// saved files) goes there so the main thread never waits for the disk. Destroying the worker runs what is still
// queued before it returns, so nothing handed over is lost at exit. Each task is counted as outstanding work
// (ZROutstandingWork.h): what it posts to the main queue is its answer, and a headless run waits for it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace zrplugins {

class ZRSerialWorker {
 public:
  ZRSerialWorker();
  ~ZRSerialWorker();
  ZRSerialWorker(const ZRSerialWorker&) = delete;
  ZRSerialWorker& operator=(const ZRSerialWorker&) = delete;

  // Any thread. `failure` answers in the task's place if a headless run gives up waiting for it.
  void post(std::function<void()> task, std::function<void()> failure = {});
  // Returns once every task posted before the call has run (for tests and benchmarks; never from a task).
  void waitUntilIdle();

 private:
  void run();

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::pair<uint64_t, std::function<void()>>> m_tasks;  // the task's outstanding-work id first
  bool m_busy = false;
  bool m_stopping = false;
  std::thread m_thread;  // last: it starts once the members above exist
};

}  // namespace zrplugins
