#pragma once

#include <coroutine>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "channel/ChannelRegistry.h"

namespace veyrun {

// co_await on a message sent through the registry; resumes with the reply
// bytes (none when nobody answered). A coroutine destroyed while it waits is
// never resumed by a late reply.
class ChannelReplyAwaiter {
 public:
  ChannelReplyAwaiter(const ChannelRegistry& registry, std::string channel,
                      std::vector<std::uint8_t> message);
  ~ChannelReplyAwaiter();
  // Movable before the wait starts: QCoro takes the awaiter by value.
  ChannelReplyAwaiter(ChannelReplyAwaiter&&) noexcept = default;
  ChannelReplyAwaiter& operator=(ChannelReplyAwaiter&&) = delete;

  [[nodiscard]] bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> waiting);
  std::vector<std::uint8_t> await_resume() { return std::move(state->reply); }

 private:
  struct State {
    bool answered = false;
    std::vector<std::uint8_t> reply;
    std::coroutine_handle<> waiting;
  };

  const ChannelRegistry& registry;
  std::string channel;
  std::vector<std::uint8_t> message;
  std::shared_ptr<State> state = std::make_shared<State>();
};

}  // namespace veyrun
