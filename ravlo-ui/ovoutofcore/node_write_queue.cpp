#include "ovoutofcore/node_write_queue.h"

#include <algorithm>
#include <utility>

namespace pcl::ovoutofcore {

NodeWriteQueue::NodeWriteQueue(std::size_t threads)
    : maxThreads(std::max<std::size_t>(threads, 1)) {}

NodeWriteQueue::~NodeWriteQueue() {
  {
    const std::lock_guard lock(mutex);
    // Left without finish: the insertion failed, so nothing more is written.
    pending.clear();
    stopping = true;
  }
  wake.notify_all();
  workers.clear();
}

void NodeWriteQueue::submit(std::function<void()> write) {
  std::unique_lock lock(mutex);
  // Each queued write holds its points: a bounded queue bounds the copies in flight.
  room.wait(lock, [this] { return pending.size() < 2 * maxThreads || failure; });
  pending.push_back(std::move(write));
  if (waiting == 0 && workers.size() < maxThreads) {
    workers.emplace_back([this] { work(); });
  } else {
    wake.notify_one();
  }
}

void NodeWriteQueue::finish() {
  std::unique_lock lock(mutex);
  idle.wait(lock, [this] { return pending.empty() && running == 0; });
  if (failure) {
    std::rethrow_exception(std::exchange(failure, nullptr));
  }
}

void NodeWriteQueue::work() {
  std::unique_lock lock(mutex);
  while (true) {
    ++waiting;
    wake.wait(lock, [this] { return stopping || !pending.empty(); });
    --waiting;
    if (pending.empty()) {
      return;
    }
    std::function<void()> write = std::move(pending.front());
    pending.pop_front();
    room.notify_one();
    // After a failure the build is over: what is still queued is not written.
    if (failure) {
      if (pending.empty() && running == 0) idle.notify_all();
      continue;
    }
    ++running;
    lock.unlock();
    std::exception_ptr raised;
    try {
      write();
    } catch (...) {
      raised = std::current_exception();
    }
    lock.lock();
    --running;
    if (raised && !failure) {
      failure = raised;
      room.notify_all();
    }
    if (pending.empty() && running == 0) {
      idle.notify_all();
    }
  }
}

}  // namespace pcl::ovoutofcore
