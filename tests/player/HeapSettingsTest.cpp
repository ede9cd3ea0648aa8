// The player's heap keeps what a frame frees for the frames that follow. A process of its own: the settings are
// the process's, and the test starts from the C library's defaults.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "HeapSettings.h"

namespace {

long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// A frame's working memory as a GL driver takes it: many blocks of 64 KiB, a few of a megabyte, every page
// written, all freed at the frame's end.
void playFrame() {
  std::vector<size_t> sizes(128, 64 * 1024);
  sizes.insert(sizes.end(), 2, 1024 * 1024);
  std::vector<void*> blocks;
  for (size_t size : sizes) {
    blocks.push_back(std::malloc(size));
    std::memset(blocks.back(), static_cast<int>(blocks.size()), size);
    asm volatile("" : : "r"(blocks.back()) : "memory");  // the writes are not optimised away
  }
  for (void* block : blocks) std::free(block);
}

TEST(HeapSettings, MemoryAFrameFreesIsTakenAgainWithoutPageFaults) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizer's allocator replaces the C library's heap, ignores its settings and unmaps large blocks once
  // they leave its quarantine: there is no heap here to test.
  GTEST_SKIP() << "the C library's heap is replaced by the address sanitizer's allocator";
#endif
  zrplayer::keepFrameMemory();
  playFrame();  // the first frame takes its memory from the system
  const long before = minorFaults();
  for (int frame = 0; frame < 5; ++frame) playFrame();
  // Handed back at each frame's end, the 10 MiB would fault some 2,500 pages in again every frame.
  EXPECT_LT(minorFaults() - before, 64);
}

}  // namespace
