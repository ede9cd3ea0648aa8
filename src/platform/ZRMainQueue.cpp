#include "ZRMainQueue.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "ZRClock.h"
#include "ZROutstandingWork.h"

namespace zrplatform {

void MainQueue::post(Task task) {
  // A post made by counted work is its answer, kept until the loop lets it through.
  if (OutstandingWork::Id work = currentWork()) return outstandingWork().answer(work, std::move(task));
  std::function<void()> wake;
  {
    std::lock_guard lock(m_mutex);
    m_ready.push_back(std::move(task));
    wake = m_wake;
  }
  m_posted.notify_all();
  if (wake) wake();
}

void MainQueue::postAfter(double delay, Task task) {
  double due = clock::monotonic() + (delay > 0 ? delay : 0);
  std::function<void()> wake;
  {
    std::lock_guard lock(m_mutex);
    m_delayed.emplace(std::make_pair(due, m_postings++), std::move(task));
    wake = m_wake;
  }
  m_posted.notify_all();
  if (wake) wake();
}

void MainQueue::moveDueTasks() {
  double now = clock::monotonic();
  auto end = m_delayed.begin();
  while (end != m_delayed.end() && end->first.first <= now) {
    m_ready.push_back(std::move(end->second));
    ++end;
  }
  m_delayed.erase(m_delayed.begin(), end);
}

size_t MainQueue::drain() {
  outstandingWork().release();
  return drainPosted();
}

size_t MainQueue::drainPosted() {
  std::deque<Task> batch;
  {
    std::lock_guard lock(m_mutex);
    moveDueTasks();
    batch.swap(m_ready);
  }
  size_t ran = 0;
  // Should a task throw, the tasks after it keep their place at the head of the queue.
  struct Requeue {
    MainQueue* queue;
    std::deque<Task>* rest;
    ~Requeue() {
      if (rest->empty()) return;
      std::lock_guard lock(queue->m_mutex);
      queue->m_ready.insert(queue->m_ready.begin(), std::make_move_iterator(rest->begin()),
                            std::make_move_iterator(rest->end()));
    }
  } requeue{this, &batch};
  while (!batch.empty()) {
    Task task = std::move(batch.front());
    batch.pop_front();
    ++ran;
    if (task) task();
  }
  return ran;
}

bool MainQueue::drainUntil(const std::function<bool()>& done, double timeout) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
  for (;;) {
    // Real time, no frames: drain() lets the kept answers through as they come.
    drain();
    if (done()) return true;
    std::unique_lock lock(m_mutex);
    // Delayed work on the real clock is checked again at least every few milliseconds.
    Clock::time_point wake = std::min(deadline, Clock::now() + std::chrono::milliseconds(5));
    m_posted.wait_until(lock, wake, [this] { return !m_ready.empty(); });
    if (Clock::now() >= deadline) {
      lock.unlock();
      drain();
      return done();
    }
  }
}

size_t MainQueue::pending() const {
  std::lock_guard lock(m_mutex);
  return m_ready.size() + m_delayed.size();
}

std::optional<double> MainQueue::nextDelayedDue() const {
  std::lock_guard lock(m_mutex);
  if (m_delayed.empty()) return std::nullopt;
  return m_delayed.begin()->first.first;
}

std::function<void()> MainQueue::setWakeHandler(std::function<void()> wake) {
  std::lock_guard lock(m_mutex);
  std::swap(m_wake, wake);
  return wake;
}

MainQueue& mainQueue() {
  static MainQueue queue;
  return queue;
}

}  // namespace zrplatform
