/*
 * Sends one message through the registry and parks the coroutine until the reply callback runs;
 * the state they share outlives the awaiter if the callback does.
 */
#include "channel/ChannelReplyAwaiter.h"

#include <utility>

namespace veyrun {

ChannelReplyAwaiter::ChannelReplyAwaiter(const ChannelRegistry& registry, std::string channel,
                                         std::vector<std::uint8_t> message)
    : registry(registry), channel(std::move(channel)), message(std::move(message)) {}

ChannelReplyAwaiter::~ChannelReplyAwaiter() {
  // A moved-from awaiter has no state.
  if (state) state->waiting = {};
}

bool ChannelReplyAwaiter::await_suspend(std::coroutine_handle<> waiting) {
  registry.send(channel, std::move(message), [state = state](std::vector<std::uint8_t> reply) {
    state->answered = true;
    state->reply = std::move(reply);
    // Still empty during a synchronous reply, so nothing resumes inside await_suspend.
    if (const auto resume = std::exchange(state->waiting, {})) resume.resume();
  });
  // A handler that answered at once leaves nothing to wait for.
  if (state->answered) return false;
  state->waiting = waiting;
  return true;
}

}  // namespace veyrun
