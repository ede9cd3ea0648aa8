#include "ZRClock.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace zrplatform::clock {

namespace {

double realMonotonic() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double realWall() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Where the virtual steady reading starts. A fixed origin, not the real reading: every reading is the origin plus
// the steps taken, and how that sum rounds depends on the origin's size, so an origin taken from the real clock
// made a run's frame times, and the frames timers fire on, differ in their last bits once the machine had been up
// longer than 2^15 seconds, and a recorded run no longer gave the same pictures.
constexpr double kVirtualMonotonicOrigin = 16384.0;

// Any thread may read the clock; only the main thread switches and advances it.
struct VirtualClock {
  std::atomic<bool> on{false};
  std::atomic<double> elapsed{0.0};
  std::atomic<double> monotonicBase{0.0};
  std::atomic<double> wallBase{0.0};
  std::mutex switching;
};

VirtualClock& virtualClock() {
  static VirtualClock instance;
  return instance;
}

}  // namespace

double monotonic() {
  auto& v = virtualClock();
  return v.on.load(std::memory_order_acquire) ? v.monotonicBase + v.elapsed.load() : realMonotonic();
}

double wall() {
  auto& v = virtualClock();
  return v.on.load(std::memory_order_acquire) ? v.wallBase + v.elapsed.load() : realWall();
}

void useVirtual() {
  auto& v = virtualClock();
  std::lock_guard lock(v.switching);
  if (v.on.load()) return;
  v.monotonicBase.store(kVirtualMonotonicOrigin);
  v.wallBase.store(realWall());
  v.elapsed.store(0.0);
  v.on.store(true, std::memory_order_release);
}

void useReal() {
  auto& v = virtualClock();
  std::lock_guard lock(v.switching);
  v.on.store(false, std::memory_order_release);
}

bool isVirtual() { return virtualClock().on.load(std::memory_order_acquire); }

void advance(double seconds) {
  auto& v = virtualClock();
  if (!v.on.load(std::memory_order_acquire) || !(seconds > 0)) return;
  v.elapsed.store(v.elapsed.load() + seconds);
}

}  // namespace zrplatform::clock
