#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>

#include <QByteArray>

namespace streamhop {

// A bounded first-in first-out queue of byte blocks shared by threads: push waits while
// the queue is full, pop waits while it is empty. A push that waits can be cancelled, so
// that a thread blocked on a full queue can still be stopped.
class ByteQueue {
 public:
  explicit ByteQueue(std::size_t capacity);

  void push(QByteArray block);
  // Like push, but gives up once cancel is requested; false when the block was dropped.
  [[nodiscard]] bool push(QByteArray block, const std::stop_token& cancel);
  [[nodiscard]] QByteArray pop();
  // Like pop, but gives up once stop is requested; nothing then.
  [[nodiscard]] std::optional<QByteArray> pop(const std::stop_token& stop);
  // Like pop, but gives up after limit; nothing when the queue stayed empty.
  [[nodiscard]] std::optional<QByteArray> popFor(std::chrono::milliseconds limit);
  [[nodiscard]] std::size_t size() const;
  [[nodiscard]] std::size_t capacity() const { return limit; }

 private:
  // Takes the front block under the held lock, then lets a waiting push in.
  QByteArray takeFront(std::unique_lock<std::mutex>& lock);

  const std::size_t limit;
  mutable std::mutex mutex;
  std::condition_variable_any notFull;
  std::condition_variable_any notEmpty;
  std::deque<QByteArray> blocks;
};

}  // namespace streamhop
