#include "LiveObjects.h"

#include <unordered_map>

namespace zr::physics {

namespace {

// Only the thread that runs the scripts enters the module, so nothing is locked. Never destroyed, so that a world
// collected while the process exits still finds it.
std::unordered_map<void*, uint64_t>& serials() {
  static auto* live = new std::unordered_map<void*, uint64_t>();
  return *live;
}
uint64_t g_lastSerial = 0;

}  // namespace

uint64_t markAlive(void* object) { return serials()[object] = ++g_lastSerial; }

void markGone(void* object) { serials().erase(object); }

void* liveObject(const LiveHandle& handle) {
  if (!handle.object) return nullptr;
  auto found = serials().find(handle.object);
  return found != serials().end() && found->second == handle.serial ? handle.object : nullptr;
}

uint64_t serialOf(void* object) {
  auto found = serials().find(object);
  return found == serials().end() ? 0 : found->second;
}

}  // namespace zr::physics
