#include "ZRUUID.h"

#include <pthread.h>
#include <sys/random.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace zrtelemetry {

namespace {

// Random bytes drawn from the kernel a few hundred UUIDs at a time, as a tag that starts an upload makes three on
// the main thread. A forked child starts with none left, so it never hands out its parent's bytes again.
class RandomPool {
 public:
  static RandomPool& instance() {
    static RandomPool& pool = *new RandomPool;
    return pool;
  }

  void take(uint8_t* out, size_t count) {
    std::lock_guard lock(m_mutex);
    if (m_left < count) refill();
    std::memcpy(out, m_bytes + sizeof m_bytes - m_left, count);
    m_left -= count;
  }

 private:
  RandomPool() {
    pthread_atfork([] { instance().m_mutex.lock(); }, [] { instance().m_mutex.unlock(); },
                   [] {
                     instance().m_left = 0;
                     instance().m_mutex.unlock();
                   });
  }

  void refill() {
    size_t filled = 0;
    while (filled < sizeof m_bytes) {
      const ssize_t got = getrandom(m_bytes + filled, sizeof m_bytes - filled, 0);
      if (got > 0) filled += static_cast<size_t>(got);
    }
    m_left = sizeof m_bytes;
  }

  std::mutex m_mutex;
  uint8_t m_bytes[4096];
  size_t m_left = 0;
};

}  // namespace

std::string newUUID() {
  uint8_t bytes[16];
  RandomPool::instance().take(bytes, sizeof bytes);
  return uuidText(bytes);
}

std::string uuidText(const uint8_t* bytes) {
  uint8_t b[16];
  std::copy(bytes, bytes + 16, b);
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  char text[37];
  snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2],
           b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

}  // namespace zrtelemetry
