#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace pcl::ovoutofcore {

// The reader-writer lock of one out-of-core tree: any number of queries share it, an addition
// holds it alone, and a waiting addition keeps new queries out until it has finished (writer
// preference). Meets the standard Lockable and SharedLockable requirements, so std::unique_lock
// and std::shared_lock hold it.
class TreeLock {
 public:
  TreeLock() = default;
  TreeLock(const TreeLock&) = delete;
  TreeLock& operator=(const TreeLock&) = delete;

  void lock_shared();
  void unlock_shared();
  void lock();
  void unlock();

 private:
  static constexpr std::uint32_t maxReaders = 4294967295u;

  std::mutex mutex;
  std::condition_variable writerGate;
  std::condition_variable readerGate;
  std::uint32_t readerCount = 0;
  bool writing = false;
};

}  // namespace pcl::ovoutofcore
