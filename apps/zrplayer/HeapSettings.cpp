#include "HeapSettings.h"

#include <malloc.h>

namespace zrplayer {

namespace {

// The GL driver takes working memory for each frame and frees it at the frame's end. By default the heap hands its
// freed top back to the system once it passes 128 KiB and unmaps freed blocks that were mapped on their own, so
// every frame faulted its memory in again. Here only blocks of the largest size the C library allows to be set are
// mapped on their own, and the top is kept up to a size no frame reaches: the process keeps what it once used, so
// its peak stays where it was.
constexpr int kMappedBlockBytes = 32 * 1024 * 1024;
constexpr int kKeptTopBytes = 64 * 1024 * 1024;

}  // namespace

void keepFrameMemory() {
  mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
  mallopt(M_TRIM_THRESHOLD, kKeptTopBytes);
}

}  // namespace zrplayer
