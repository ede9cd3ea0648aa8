// How the player's heap treats memory given back, set once at its start.
#pragma once

namespace zrplayer {

// Keeps the memory a frame frees for the frames that follow: blocks the C library's heap would hand back to the
// system at the end of a frame (the heap's top, and blocks large enough to be mapped on their own) stay with the
// process, so the next frame takes them again without page faults.
void keepFrameMemory();

}  // namespace zrplayer
