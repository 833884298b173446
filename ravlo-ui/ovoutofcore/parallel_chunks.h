#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace pcl::ovoutofcore {

// Runs work(chunk) for chunk 0 to chunks - 1 on up to threads threads, the caller's among them, and
// returns once all have run. Chunks are handed out one at a time, so a thread that a loaded system
// holds back delays the one chunk it holds, not a fixed share of the work. The first exception is
// rethrown after every thread has ended; chunks not yet begun are then skipped.
template <class Work>
void forEachChunk(std::size_t chunks, std::size_t threads, const Work& work) {
  std::atomic<std::size_t> next{0};
  std::mutex failureLock;
  std::exception_ptr failure;
  const auto run = [&] {
    for (std::size_t chunk = next++; chunk < chunks; chunk = next++) {
      try {
        work(chunk);
      } catch (...) {
        const std::lock_guard lock(failureLock);
        if (!failure) failure = std::current_exception();
        next = chunks;
      }
    }
  };
  {
    std::vector<std::jthread> helpers;
    const std::size_t helperCount =
        std::min(threads, chunks) > 0 ? std::min(threads, chunks) - 1 : 0;
    helpers.reserve(helperCount);
    for (std::size_t i = 0; i < helperCount; ++i) helpers.emplace_back(run);
    run();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace pcl::ovoutofcore
