#pragma once

#include <coroutine>
#include <memory>
#include <optional>

namespace kavo {

// A result filled at most once and awaited by one coroutine. complete() does not resume the
// waiter itself: it hands the waiter back, so the caller resumes it once its own state is
// consistent again.
template <class V>
class Completion {
 public:
  struct State {
    std::optional<V> value;
    std::coroutine_handle<> waiter;
  };

  [[nodiscard]] bool isCompleted() const { return state->value.has_value(); }

  // Stores the value unless one is there; gives the coroutine to resume, if any.
  [[nodiscard]] std::coroutine_handle<> complete(V value) {
    if (state->value) return {};
    state->value.emplace(std::move(value));
    return std::exchange(state->waiter, {});
  }

  struct Awaiter {
    std::shared_ptr<State> state;
    bool await_ready() const noexcept { return state->value.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { state->waiter = waiter; }
    V await_resume() { return std::move(*state->value); }
  };
  [[nodiscard]] Awaiter awaiter() const { return Awaiter{state}; }

 private:
  std::shared_ptr<State> state = std::make_shared<State>();
};

}  // namespace kavo
