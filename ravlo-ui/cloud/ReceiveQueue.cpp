/*
 * Keeps received clouds in arrival order under one mutex; push waits for the lock, while
 * tryPopOldest returns empty-handed at once when it is busy.
 */
#include "ReceiveQueue.h"

namespace ravlo {

bool ReceiveQueue::push(CloudPtr cloud, const std::atomic<bool>& open) {
  const std::lock_guard lock(mutex);
  if (!open.load()) {
    return false;
  }
  clouds.push_back(std::move(cloud));
  // A 128th cloud drops the oldest, and the push still returns true.
  if (clouds.size() > capacity) {
    clouds.pop_front();
  }
  return true;
}

std::optional<CloudPtr> ReceiveQueue::tryPopOldest() {
  const std::unique_lock lock(mutex, std::try_to_lock);
  if (!lock.owns_lock() || clouds.empty()) {
    return std::nullopt;
  }
  CloudPtr cloud = std::move(clouds.front());
  clouds.pop_front();
  return cloud;
}

void ReceiveQueue::clear() {
  const std::lock_guard lock(mutex);
  clouds.clear();
}

std::size_t ReceiveQueue::size() const {
  const std::lock_guard lock(mutex);
  return clouds.size();
}

}  // namespace ravlo
