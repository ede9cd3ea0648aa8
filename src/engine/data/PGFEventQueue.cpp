#include "PGFEventQueue.h"

#include <utility>

void PGFEventQueue::removeLimit() {
  std::lock_guard lock(m_mutex);
  m_limit = 0;
}

void PGFEventQueue::push(std::string&& batch) {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_limit == 0 || m_full.size() < m_limit || cancelled(); });
  if (cancelled()) return;
  m_full.push_back(std::move(batch));
  m_changed.notify_all();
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
  m_changed.wait(lock, [this] { return !m_full.empty() || m_finished; });
  if (m_full.empty()) return false;
  batch = std::move(m_full.front());
  m_full.pop_front();
  m_changed.notify_all();
  return true;
}

void PGFEventQueue::recycle(std::string&& batch) {
  std::lock_guard lock(m_mutex);
  m_spare.push_back(std::move(batch));
}

void PGFEventQueue::cancel() {
  std::lock_guard lock(m_mutex);
  m_cancelled = true;
  m_full.clear();
  m_changed.notify_all();
}
