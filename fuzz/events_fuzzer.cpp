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
  // The whole input is the file's text; a refused file must come with its reason.
  if (!script.parse(std::string(reinterpret_cast<const char*>(data), size), &error)) {
    zrfuzz::require(!error.empty(), "a refused file says why");
    return 0;
  }
  zrfuzz::require(script.size() <= zrplayer::kMostEvents, "the number of events is bounded");
  for (const auto& event : script.eventsAt(0)) {
    // Acceleration events are held to the acceleration bound and all others to the touch-pixel
    // bound.
    const double most = event.kind == zrplayer::ReplayEvent::Kind::Accel ? zrplayer::kMostAcceleration
                                                                          : zrplayer::kMostTouchPixels;
    // A NaN fails each <= and an infinity exceeds any bound, so these comparisons also prove every
    // number finite.
    zrfuzz::require(std::fabs(event.x) <= most && std::fabs(event.y) <= most && std::fabs(event.z) <= most,
                    "event numbers are finite and within their bounds");
  }
  return 0;
}
