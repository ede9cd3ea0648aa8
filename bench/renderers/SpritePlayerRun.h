// A sprite bundle played by the headless player in a process of its own, started as `zrplayer --headless --device
// 800x600@1` starts: the player's options, start-up screen, game load and main loop, with the memory settings of
// its start-up. Once the game's frames have settled, each frame shown is timed and its page faults counted.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zrbench {

// What one process that played a bundle measured over its steady frames.
struct PlayerRunFigures {
  double frameMilliseconds = -1;  // the median time from one frame shown to the next
  // Minor page faults of the whole process, all its threads: in the median frame, on average, and the frames that
  // took any.
  double medianFaults = -1;
  double faultsPerFrame = -1;
  long faultingFrames = 0;
  long frames = 0;            // frames timed
  double peakMegabytes = -1;  // the process's peak resident size, start-up included
};

// The argument that makes a benchmark program the child that plays a bundle: `program kPlayerRunChild BUNDLE FD`.
inline constexpr const char* kPlayerRunChild = "--player-run-child";

// Child: plays the bundle until its frames have settled, times some, and writes the figures to `fd`. The bundle's
// script counts its frames in the global `frames` and the JIT's trace events in `jitEvents`.
int playBundleAndReport(const char* bundle, int fd);

// Starts this program again as such a child over `bundle` and waits for its figures; nullopt when it failed.
std::optional<PlayerRunFigures> runPlayerOn(const std::string& bundle);

}  // namespace zrbench
