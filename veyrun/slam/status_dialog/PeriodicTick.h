#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "widgets/dialog/TimerSource.h"

namespace veyrun::work {

// A periodic timer on the shell's timer source; stopped when it goes. UI thread only; the
// source must outlive it.
class PeriodicTick {
 public:
  explicit PeriodicTick(TimerSource& timers) : timers(timers) {}
  ~PeriodicTick() { stop(); }
  PeriodicTick(const PeriodicTick&) = delete;
  PeriodicTick& operator=(const PeriodicTick&) = delete;

  // Calls `tick` every `period` from now on, replacing an earlier start.
  void start(std::chrono::milliseconds period, std::function<void()> tick) {
    stop();
    every = period;
    onTick = std::move(tick);
    schedule();
  }
  void stop() {
    if (pending) timers.cancel(*pending);
    pending.reset();
  }
  [[nodiscard]] bool isRunning() const { return pending.has_value(); }

 private:
  void schedule() {
    pending = timers.startSingleShot(every, [this] {
      pending.reset();
      schedule();
      // The tick may stop the timer or end its owner: nothing here runs after it.
      const auto tick = onTick;
      tick();
    });
  }

  TimerSource& timers;
  std::chrono::milliseconds every{0};
  std::function<void()> onTick;
  std::optional<TimerSource::Handle> pending;
};

}  // namespace veyrun::work
