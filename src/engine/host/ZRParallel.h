// Spreading independent pieces of one large job (deciphering a file, reading a table's columns) over the machine's
// cores for the length of one call. The calling thread works too and returns only when every piece is done, so
// callers stay single-threaded as far as the rest of the engine is concerned.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace zr {

// The threads worth starting for one job: the cores the system reports, at most four (more rarely pay on a busy
// machine), at least one.
inline unsigned parallelThreads() { return std::max(1u, std::min(std::thread::hardware_concurrency(), 4u)); }

// Calls work(i) once for every i below `count`, on up to `threads` threads; each piece is taken by whichever thread
// is free. The first exception a piece throws is rethrown here after every thread has finished (the pieces not yet
// taken are then skipped). When no thread can be started, the caller does all the pieces itself.
template <class Work>
void parallelFor(size_t count, unsigned threads, const Work& work) {
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::atomic_flag errorTaken = ATOMIC_FLAG_INIT;
  auto drain = [&] {
    try {
      for (size_t i; !failed.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < count;) work(i);
    } catch (...) {
      failed = true;
      if (!errorTaken.test_and_set()) error = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  size_t wanted = std::min<size_t>(count, threads);
  try {
    helpers.reserve(wanted > 0 ? wanted - 1 : 0);
    while (helpers.size() + 1 < wanted) helpers.emplace_back(drain);
  } catch (const std::exception&) {
    // Fewer helpers than asked for (no thread or no memory for one): the pieces are shared among those started.
  }
  drain();
  for (std::thread& helper : helpers) helper.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace zr
