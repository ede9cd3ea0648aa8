/*
 * Runs posted tasks one after another on a single thread. post() registers each task as
 * outstanding work and queues it, and run() pops it and executes it with the mutex released. One
 * mutex and condition variable are shared by the worker, waitUntilIdle and the destructor, so
 * every change of queue or state wakes them all.
 */
#include "ZRSerialWorker.h"

#include <utility>

#include "ZROutstandingWork.h"

namespace zrplugins {

ZRSerialWorker::ZRSerialWorker() : m_thread([this] { run(); }) {}

ZRSerialWorker::~ZRSerialWorker() {
  {
    std::lock_guard lock(m_mutex);
    // The flag is set under the mutex so the worker cannot miss the wake-up between its check and
    // its wait.
    m_stopping = true;
  }
  m_changed.notify_all();
  m_thread.join();
}

void ZRSerialWorker::post(std::function<void()> task, std::function<void()> failure) {
  const uint64_t work =
      zrplatform::outstandingWork().begin(zrplatform::WorkKind::Local, "a disk job", std::move(failure));
  {
    std::lock_guard lock(m_mutex);
    m_tasks.emplace_back(work, std::move(task));
  }
  m_changed.notify_all();
}

void ZRSerialWorker::waitUntilIdle() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_tasks.empty() && !m_busy; });
}

void ZRSerialWorker::run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return !m_tasks.empty() || m_stopping; });
    // The loop returns only once the queue is empty, so tasks queued before stopping still run.
    if (m_tasks.empty()) return;  // stopping, and everything queued has run
    auto [work, task] = std::move(m_tasks.front());
    m_tasks.pop_front();
    // The task has already left the queue, so m_busy is what keeps waitUntilIdle waiting while it
    // runs.
    m_busy = true;
    lock.unlock();
    {
      zrplatform::WorkScope answers(work);
      task();
    }
    zrplatform::outstandingWork().end(work);
    lock.lock();
    m_busy = false;
    m_changed.notify_all();
  }
}

}  // namespace zrplugins
