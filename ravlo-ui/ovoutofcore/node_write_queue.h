#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pcl::ovoutofcore {

// The point-file writes of one insertion, run on up to `threads` workers while the insertion
// goes on sampling and splitting: each node's file is written at most once per insertion, so
// the writes are independent. Workers start as work arrives; submit waits while twice as many
// writes as workers are queued. The first failure is kept, the writes not yet started are
// skipped, and finish rethrows it.
class NodeWriteQueue {
 public:
  explicit NodeWriteQueue(std::size_t threads);
  // Waits for the workers; a failure not collected by finish is dropped.
  ~NodeWriteQueue();
  NodeWriteQueue(const NodeWriteQueue&) = delete;
  NodeWriteQueue& operator=(const NodeWriteQueue&) = delete;

  void submit(std::function<void()> write);
  // Returns once every submitted write has run or been skipped; rethrows the first failure.
  void finish();

 private:
  void work();

  std::size_t maxThreads;
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  std::condition_variable room;
  std::deque<std::function<void()>> pending;
  std::size_t running = 0;
  std::size_t waiting = 0;
  bool stopping = false;
  std::exception_ptr failure;
  std::vector<std::jthread> workers;
};

}  // namespace pcl::ovoutofcore
