#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace veyrun {

// Single-shot timers of the UI thread's event loop. Production runs them on
// QTimer; tests advance a clock of their own instead of waiting.
class TimerSource {
 public:
  using Handle = std::uint64_t;

  virtual ~TimerSource() = default;
  // Runs `callback` once, `delay` from now, on the UI thread's loop.
  [[nodiscard]] virtual Handle startSingleShot(std::chrono::milliseconds delay,
                                               std::function<void()> callback) = 0;
  // Stops a timer that has not fired yet; an unknown or fired handle is ignored.
  virtual void cancel(Handle handle) = 0;
};

}  // namespace veyrun
