#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>

#include <qcoro/qcorotask.h>

#include "utils/CancelToken.h"
#include "utils/Detached.h"

namespace veyrun {
namespace detail {

// One wait's outcome: the task's value, or none once the token was cancelled first. Whichever
// comes first ends the wait; the other is dropped.
template <class T>
struct CancellableWaitState {
  std::optional<std::optional<T>> outcome;
  std::exception_ptr error;
  std::coroutine_handle<> waiter;
  Subscription cancelled;

  // False when the wait had already ended.
  bool end(std::optional<T> value, std::exception_ptr thrown = {}) {
    if (outcome) return false;
    outcome.emplace(std::move(value));
    error = std::move(thrown);
    return true;
  }
  void resume() {
    if (auto next = std::exchange(waiter, {})) next.resume();
  }

  struct Awaiter {
    explicit Awaiter(std::shared_ptr<CancellableWaitState> state) : state(std::move(state)) {}
    std::shared_ptr<CancellableWaitState> state;
    [[nodiscard]] bool await_ready() const noexcept { return state->outcome.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
    std::optional<T> await_resume() {
      if (state->error) std::rethrow_exception(state->error);
      return std::move(*state->outcome);
    }
  };
};

// Runs the task to its end with `keep` held; the wait hears of its value unless it ended first.
// `keep` is the first parameter so that it is the last to go with the frame.
template <class T>
QCoro::Task<> runToEnd([[maybe_unused]] std::shared_ptr<void> keep, QCoro::Task<T> task,
                       std::weak_ptr<CancellableWaitState<T>> wait) {
  std::optional<T> value;
  std::exception_ptr error;
  try {
    value.emplace(co_await std::move(task));
  } catch (...) {
    error = std::current_exception();
  }
  const auto alive = wait.lock();
  if (alive && alive->end(std::move(value), error)) {
    alive->cancelled.cancel();
    alive->resume();
  } else if (error) {
    // Nobody waits for it any more; the detached runner reports it.
    std::rethrow_exception(error);
  }
}

}  // namespace detail

// Awaits `task` unless `token` is cancelled first. A cancel ends the wait with no value on a
// later turn of the event loop, never inside the caller of cancel(), so a waiter whose owner is
// being destroyed resumes once it has gone. The task itself runs on to its own end, holding
// `keep` (the object it works on) until then, and its value is dropped. UI thread only.
// Call it in a statement of its own and await the task it gives: its arguments are then no
// temporaries of a co_await expression, which GCC 12 may destroy twice.
template <class T>
[[nodiscard]] QCoro::Task<std::optional<T>> unlessCancelled(CancelToken token, QCoro::Task<T> task,
                                                            std::shared_ptr<void> keep = {}) {
  using State = detail::CancellableWaitState<T>;
  const auto state = std::make_shared<State>();
  const std::weak_ptr<State> weak = state;
  if (token.isCancelled()) {
    state->end(std::nullopt);
  } else {
    // The wait ends at the cancel itself, so an answer arriving before the waiter resumes is
    // dropped too.
    state->cancelled = token.onCancel([weak](const QString&) {
      const auto alive = weak.lock();
      if (!alive || !alive->end(std::nullopt)) return;
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [weak] {
            if (const auto waiting = weak.lock()) waiting->resume();
          },
          Qt::QueuedConnection);
    });
  }
  detach(detail::runToEnd(std::move(keep), std::move(task), weak));
  // A named awaiter: GCC 12 may destroy a temporary of a co_await expression twice.
  typename State::Awaiter outcome(state);
  co_return co_await outcome;
}

}  // namespace veyrun
