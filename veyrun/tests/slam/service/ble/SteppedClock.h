#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include "support/ManualTimerSource.h"

namespace veyrun::test {

// Timers on a clock the test moves, with the current reading, so peers can stamp what they
// see. A timer's callback runs with the clock at its due time.
class SteppedClock final : public TimerSource {
 public:
  Handle startSingleShot(std::chrono::milliseconds delay, std::function<void()> callback) override {
    const std::chrono::milliseconds due = current + delay;
    return timers.startSingleShot(delay, [this, due, callback = std::move(callback)] {
      current = due;
      callback();
    });
  }
  void cancel(Handle handle) override { timers.cancel(handle); }

  [[nodiscard]] std::chrono::milliseconds now() const { return current; }
  void advance(std::chrono::milliseconds by) {
    const std::chrono::milliseconds until = current + by;
    timers.advance(by);
    current = until;
  }

 private:
  ManualTimerSource timers;
  std::chrono::milliseconds current{0};
};

namespace detail {
template <class T>
QCoro::Task<> collectInto(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out) {
  T value = co_await std::move(task);
  out->emplace(std::move(value));
}
inline QCoro::Task<> collectInto(QCoro::Task<> task, std::shared_ptr<std::optional<bool>> out) {
  co_await std::move(task);
  out->emplace(true);
}
}  // namespace detail

namespace detail {
// Turns the event loop and moves the clock a millisecond at a time until `done` holds.
template <class Done>
void drive(SteppedClock& clock, Done done, std::chrono::milliseconds limit) {
  for (auto spent = std::chrono::milliseconds(0); !done() && spent < limit;
       spent += std::chrono::milliseconds(1)) {
    QCoreApplication::processEvents();
    if (done()) break;
    clock.advance(std::chrono::milliseconds(1));
  }
  QCoreApplication::processEvents();
}
}  // namespace detail

inline constexpr std::chrono::milliseconds clockLimit{60000};

// Runs a task to its end on the stepped clock; none when it did not end within `limit` of
// clock time.
template <class T>
std::optional<T> runOn(SteppedClock& clock, QCoro::Task<T> task,
                       std::chrono::milliseconds limit = clockLimit) {
  auto out = std::make_shared<std::optional<T>>();
  auto running = detail::collectInto(std::move(task), out);
  detail::drive(
      clock, [&out] { return out->has_value(); }, limit);
  return *out;
}

// True when the task ended within `limit` of clock time.
inline bool runOn(SteppedClock& clock, QCoro::Task<> task,
                  std::chrono::milliseconds limit = clockLimit) {
  auto out = std::make_shared<std::optional<bool>>();
  auto running = detail::collectInto(std::move(task), out);
  detail::drive(
      clock, [&out] { return out->has_value(); }, limit);
  return out->has_value();
}

}  // namespace veyrun::test
