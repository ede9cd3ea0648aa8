// The player's events file (--events): one replayed input event a line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "EventScript.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zrplayer::EventScript script;
  std::string error;
  if (!script.parse(std::string(reinterpret_cast<const char*>(data), size), &error)) {
    zrfuzz::require(!error.empty(), "a refused file says why");
    return 0;
  }
  for (const auto& event : script.eventsAt(0))
    zrfuzz::require(std::isfinite(event.x) && std::isfinite(event.y) && std::isfinite(event.z),
                    "event coordinates are finite");
  return 0;
}
