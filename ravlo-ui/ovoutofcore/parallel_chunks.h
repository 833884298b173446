#pragma once

#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace pcl::ovoutofcore {

// Runs work(chunk) for chunk 0 to chunks - 1, each on a thread of its own (chunk 0 on the
// caller's), and returns once all have run. The first exception is rethrown after every chunk has
// ended.
template <class Work>
void forEachChunk(std::size_t chunks, const Work& work) {
  std::vector<std::exception_ptr> raised(chunks);
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(chunks > 0 ? chunks - 1 : 0);
    for (std::size_t chunk = 1; chunk < chunks; ++chunk) {
      helpers.emplace_back([&work, &raised, chunk] {
        try {
          work(chunk);
        } catch (...) {
          raised[chunk] = std::current_exception();
        }
      });
    }
    if (chunks > 0) {
      try {
        work(std::size_t{0});
      } catch (...) {
        raised[0] = std::current_exception();
      }
    }
  }
  for (const std::exception_ptr& failure : raised) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace pcl::ovoutofcore
