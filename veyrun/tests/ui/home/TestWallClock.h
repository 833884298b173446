#pragma once

#include <chrono>

#include "support/ManualTimerSource.h"
#include "ui/home/WallClock.h"

namespace veyrun::test {

// A wall clock that moves only with the test's manual timers.
class TestWallClock final : public WallClock {
 public:
  explicit TestWallClock(QDateTime start = QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2, 41)))
      : current(std::move(start)) {}

  [[nodiscard]] QDateTime now() const override { return current; }
  void set(QDateTime next) { current = std::move(next); }

  // Moves the clock and the timers on together in 100 ms steps; a timer due inside a step
  // sees the clock at the step's end.
  void advance(ManualTimerSource& timers, std::chrono::milliseconds by) {
    constexpr std::chrono::milliseconds step{100};
    for (auto done = std::chrono::milliseconds{0}; done < by; done += step) {
      const auto next = std::min(step, by - done);
      current = current.addMSecs(next.count());
      timers.advance(next);
    }
  }

 private:
  QDateTime current;
};

}  // namespace veyrun::test
