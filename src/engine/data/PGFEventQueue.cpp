/*
 * A mutex and one condition variable serve both sides; the waiting flags let each side notify only
 * when the other is blocked. Emptied batches come back through recycle and spare, so their storage
 * is reused.
 */
#include "PGFEventQueue.h"

#include <utility>

void PGFEventQueue::removeLimit() {
  std::lock_guard lock(m_mutex);
  m_limit = 0;
  m_changed.notify_all();
}

void PGFEventQueue::push(std::string&& batch) {
  std::unique_lock lock(m_mutex);
  // With a limit of 4, a push that finds 4 batches waiting blocks until at most 2 remain.
  if (m_limit > 0 && m_full.size() >= m_limit) {
    // Waits until half the batches are taken, so that the two threads wake each other rarely.
    m_producerWaiting = true;
    m_changed.wait(lock, [this] { return m_limit == 0 || m_full.size() <= m_limit / 2 || cancelled(); });
    m_producerWaiting = false;
  }
  // After a cancel the batch is dropped, whether or not the push waited.
  if (cancelled()) return;
  m_full.push_back(std::move(batch));
  if (m_consumerWaiting) m_changed.notify_all();
}

std::string PGFEventQueue::spare() {
  std::lock_guard lock(m_mutex);
  if (m_spare.empty()) return {};
  std::string batch = std::move(m_spare.back());
  m_spare.pop_back();
  batch.clear();
  return batch;
}

void PGFEventQueue::finish() {
  std::lock_guard lock(m_mutex);
  m_finished = true;
  m_changed.notify_all();
}

bool PGFEventQueue::pop(std::string& batch) {
  std::unique_lock lock(m_mutex);
  if (m_full.empty() && !m_finished) {
    m_consumerWaiting = true;
    m_changed.wait(lock, [this] { return !m_full.empty() || m_finished; });
    m_consumerWaiting = false;
  }
  if (m_full.empty()) return false;
  batch = std::move(m_full.front());
  m_full.pop_front();
  if (m_producerWaiting && m_full.size() <= m_limit / 2) m_changed.notify_all();
  return true;
}

void PGFEventQueue::recycle(std::string&& batch) {
  std::lock_guard lock(m_mutex);
  m_spare.push_back(std::move(batch));
}

// Dropping the waiting batches and notifying wakes a push blocked on the limit, which then returns
// without queueing.
void PGFEventQueue::cancel() {
  std::lock_guard lock(m_mutex);
  m_cancelled = true;
  m_full.clear();
  m_changed.notify_all();
}
