// Hands batches of element events from the thread that parses to the thread that builds the script tables. The
// producer blocks once `limit` batches wait (0: never), until half of them are taken, so a fast parse cannot run
// ahead by a whole document; cancelling frees it at once and makes every later push a no-op.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class PGFEventQueue {
 public:
  explicit PGFEventQueue(size_t limit) : m_limit(limit) {}
  // Lets the producer push without waiting: for one that runs on the consumer's own thread, before it.
  void removeLimit();

  // Producer side.
  void push(std::string&& batch);
  // An emptied batch to fill next, keeping the storage of one the consumer handed back.
  std::string spare();
  // No more batches will come.
  void finish();
  bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

  // Consumer side: the next batch, waiting for it; false once the producer finished and every batch was taken.
  bool pop(std::string& batch);
  void recycle(std::string&& batch);
  void cancel();

 private:
  size_t m_limit;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::string> m_full;
  std::vector<std::string> m_spare;
  bool m_finished = false;
  bool m_producerWaiting = false;
  bool m_consumerWaiting = false;
  std::atomic<bool> m_cancelled{false};
};
