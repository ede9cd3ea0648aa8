// The bodies and fixtures alive in any world. Script handles outlive the objects they name (a body destroyed with
// its world, a fixture destroyed with its body), and the engine reuses addresses, so a handle carries the serial
// its object was given and is honoured only while that object is still alive under the same serial.
#pragma once

#include <cstdint>

namespace zr::physics {

struct LiveHandle {
  void* object;
  uint64_t serial;
};

// Records `object` as alive and gives it a new serial.
uint64_t markAlive(void* object);
void markGone(void* object);
// The object, or null when it is gone or was replaced by another at the same address.
void* liveObject(const LiveHandle& handle);
// The serial of a live object (0 when gone).
uint64_t serialOf(void* object);

}  // namespace zr::physics
