#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace veyrun {

// The pending answer to one channel message. It answers at most once; one that
// is dropped unanswered answers with no bytes, so no sender waits forever.
class BinaryReply {
 public:
  // Gets the reply bytes; no bytes means no answer.
  using Callback = std::function<void(std::vector<std::uint8_t>)>;

  explicit BinaryReply(Callback callback) : callback(std::move(callback)) {}
  BinaryReply(BinaryReply&& other) noexcept : callback(std::exchange(other.callback, nullptr)) {}
  BinaryReply& operator=(BinaryReply&& other) noexcept {
    if (this != &other) {
      sendNone();
      callback = std::exchange(other.callback, nullptr);
    }
    return *this;
  }
  BinaryReply(const BinaryReply&) = delete;
  BinaryReply& operator=(const BinaryReply&) = delete;
  ~BinaryReply() { sendNone(); }

  void send(std::vector<std::uint8_t> reply) {
    if (auto answer = std::exchange(callback, nullptr)) answer(std::move(reply));
  }
  void sendNone() { send({}); }
  [[nodiscard]] bool isPending() const { return static_cast<bool>(callback); }

 private:
  Callback callback;
};

// Handles the messages of one channel.
using BinaryMessageHandler =
    std::function<void(std::span<const std::uint8_t> message, BinaryReply reply)>;

}  // namespace veyrun
