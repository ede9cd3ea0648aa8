// Delays of the start-up sequence on the process clock. Headless, that clock is the sum of the frame steps, whose
// rounding may leave it a hair short of a whole number of seconds after exactly that many frames; a delay is
// therefore due a microsecond early, so 5.0 s at 60 frames a second is always the 300th frame.
#pragma once

#include <functional>

#include "ZRMainLoop.h"

namespace zrshell {

inline constexpr double kStartupClockAllowance = 1e-6;

inline zrplatform::MainLoop::Id afterDelay(zrplatform::MainLoop& loop, double seconds, std::function<void()> fire) {
  return loop.addTimer(seconds - kStartupClockAllowance, std::move(fire));
}

}  // namespace zrshell
