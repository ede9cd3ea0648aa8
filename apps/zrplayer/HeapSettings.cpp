#include "HeapSettings.h"

#include <malloc.h>

namespace zrplayer {

namespace {

// The GL driver takes working memory for each frame and frees it at the frame's end. By default the heap hands its
// freed top back to the system once it passes 128 KiB and unmaps freed blocks that were mapped on their own, so
// every frame faulted its memory in again. Here a block is mapped on its own only from 32 MiB (the most the C
// library takes), and the freed top is kept up to 64 MiB, more than a frame frees: the process keeps what it once
// used.
constexpr int kMappedBlockBytes = 32 * 1024 * 1024;
constexpr int kKeptTopBytes = 64 * 1024 * 1024;

}  // namespace

void keepFrameMemory() {
  mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
  mallopt(M_TRIM_THRESHOLD, kKeptTopBytes);
}

}  // namespace zrplayer
