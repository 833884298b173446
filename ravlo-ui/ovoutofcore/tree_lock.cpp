/*
 * Two gates share one mutex: newcomers wait at readerGate, while a writer that has already set
 * writing waits at writerGate for the readers inside to leave.
 */
#include "ovoutofcore/tree_lock.h"

namespace pcl::ovoutofcore {

void TreeLock::lock_shared() {
  std::unique_lock guard(mutex);
  readerGate.wait(guard, [this] { return !writing && readerCount != maxReaders; });
  ++readerCount;
}

void TreeLock::unlock_shared() {
  const std::lock_guard guard(mutex);
  --readerCount;
  if (writing) {
    if (readerCount == 0) writerGate.notify_one();
  } else if (readerCount == maxReaders - 1) {
    readerGate.notify_all();
  }
}

void TreeLock::lock() {
  std::unique_lock guard(mutex);
  readerGate.wait(guard, [this] { return !writing; });
  // Set before the readers have left, so lock_shared admits no new ones meanwhile.
  writing = true;
  writerGate.wait(guard, [this] { return readerCount == 0; });
}

void TreeLock::unlock() {
  {
    const std::lock_guard guard(mutex);
    writing = false;
  }
  readerGate.notify_all();
}

}  // namespace pcl::ovoutofcore
