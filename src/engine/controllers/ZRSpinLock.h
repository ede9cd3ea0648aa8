// A spin lock for critical sections of a few instructions; it can be constant-initialised, so it is usable from
// static constructors in any order.
#pragma once

#include <atomic>
#include <thread>

class ZRSpinLock {
 public:
  constexpr ZRSpinLock() = default;
  ZRSpinLock(const ZRSpinLock&) = delete;
  ZRSpinLock& operator=(const ZRSpinLock&) = delete;

  void lock() noexcept {
    while (m_flag.test_and_set(std::memory_order_acquire)) {
      // Wait on a plain read so waiters do not keep taking the cache line from the holder.
      while (m_flag.test(std::memory_order_relaxed)) std::this_thread::yield();
    }
  }
  void unlock() noexcept { m_flag.clear(std::memory_order_release); }

 private:
  std::atomic_flag m_flag;  // clear when constructed
};
