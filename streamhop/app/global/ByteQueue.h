#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include <QByteArray>

namespace streamhop {

// A bounded first-in first-out queue of byte blocks shared by threads: push waits while
// the queue is full, pop waits while it is empty.
class ByteQueue {
 public:
  explicit ByteQueue(std::size_t capacity);

  void push(QByteArray block);
  [[nodiscard]] QByteArray pop();
  // Like pop, but gives up after limit; nothing when the queue stayed empty.
  [[nodiscard]] std::optional<QByteArray> popFor(std::chrono::milliseconds limit);
  [[nodiscard]] std::size_t size() const;
  [[nodiscard]] std::size_t capacity() const { return limit; }

 private:
  const std::size_t limit;
  mutable std::mutex mutex;
  std::condition_variable notFull;
  std::condition_variable notEmpty;
  std::deque<QByteArray> blocks;
};

}  // namespace streamhop
