#pragma once

#include <chrono>
#include <coroutine>

#include "widgets/dialog/TimerSource.h"

namespace veyrun {

// Awaits `delay` on a TimerSource, so tests move the wait on with their own clock. The timer
// is never cancelled: the awaiting coroutine resumes and checks whether its owner still lives.
struct TimerSleep {
  TimerSource& timers;
  std::chrono::milliseconds delay;

  [[nodiscard]] bool await_ready() const noexcept { return delay.count() <= 0; }
  void await_suspend(std::coroutine_handle<> waiting) {
    static_cast<void>(timers.startSingleShot(delay, [waiting] { waiting.resume(); }));
  }
  void await_resume() const noexcept {}
};

}  // namespace veyrun
