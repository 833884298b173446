#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "CloudTypes.h"

namespace ravlo {

// Received clouds waiting for the receive worker. Bounded by dropping the oldest, so a push
// never blocks for longer than the append itself.
class ReceiveQueue {
 public:
  static constexpr std::size_t capacity = 127;

  // Appends while `open` is set, tested under the queue lock: a push that raced the window's
  // cleanup must not leave a stale cloud for the next window. Returns whether it was queued.
  [[nodiscard]] bool push(CloudPtr cloud, const std::atomic<bool>& open);
  // Takes the oldest cloud unless the lock is busy or the queue is empty.
  [[nodiscard]] std::optional<CloudPtr> tryPopOldest();
  void clear();
  [[nodiscard]] std::size_t size() const;

 private:
  mutable std::mutex mutex;
  std::deque<CloudPtr> clouds;
};

}  // namespace ravlo
