/*
 * Passes byte blocks between threads through one locked deque, where pushes signal notEmpty and
 * pops, by way of takeFront, signal notFull.
 */
#include "app/global/ByteQueue.h"

namespace streamhop {

ByteQueue::ByteQueue(std::size_t capacity) : limit(capacity) {}

void ByteQueue::push(QByteArray block) {
  std::unique_lock lock(mutex);
  // The limit counts blocks, not bytes; with a capacity of 0 this would wait forever.
  notFull.wait(lock, [this] { return blocks.size() < limit; });
  blocks.push_back(std::move(block));
  lock.unlock();
  notEmpty.notify_one();
}

bool ByteQueue::push(QByteArray block, const std::stop_token& cancel) {
  std::unique_lock lock(mutex);
  // The wait returns the condition's own value, so a block that finds room is queued even if
  // cancel was already requested.
  if (!notFull.wait(lock, cancel, [this] { return blocks.size() < limit; })) return false;
  blocks.push_back(std::move(block));
  lock.unlock();
  notEmpty.notify_one();
  return true;
}

// The caller must have seen a block under this lock, since front() on an empty deque is undefined;
// the lock is released on return.
QByteArray ByteQueue::takeFront(std::unique_lock<std::mutex>& lock) {
  QByteArray block = std::move(blocks.front());
  blocks.pop_front();
  lock.unlock();
  notFull.notify_one();
  return block;
}

QByteArray ByteQueue::pop() {
  std::unique_lock lock(mutex);
  notEmpty.wait(lock, [this] { return !blocks.empty(); });
  return takeFront(lock);
}

std::optional<QByteArray> ByteQueue::pop(const std::stop_token& stop) {
  std::unique_lock lock(mutex);
  if (!notEmpty.wait(lock, stop, [this] { return !blocks.empty(); })) return std::nullopt;
  return takeFront(lock);
}

std::optional<QByteArray> ByteQueue::popFor(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex);
  if (!notEmpty.wait_for(lock, limit, [this] { return !blocks.empty(); })) return std::nullopt;
  return takeFront(lock);
}

std::size_t ByteQueue::size() const {
  std::lock_guard lock(mutex);
  return blocks.size();
}

}  // namespace streamhop
