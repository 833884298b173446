#pragma once

#include <chrono>
#include <functional>

#include <qcoro/qcorotask.h>

namespace veyrun {

// The waits of a scanner controller: the back-off of `send` and the pause before a work-state
// re-read. Tests replace `random` and `sleep` so that no test waits for real.
struct RetryBackoff {
  int maxAttempts = 3;
  std::chrono::milliseconds base{200};
  double jitter = 0.25;
  std::chrono::milliseconds cap{30000};
  // Before the work state is read again after a start or end request that has not taken yet.
  std::chrono::milliseconds workStateRecheck{1000};
  // Uniform in [0, 1).
  std::function<double()> random;
  std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep;

  // The production waits: QRandomGenerator and QCoro's timer.
  [[nodiscard]] static RetryBackoff standard();

  // The wait before attempt `failed` + 1, after `failed` failures (1 or more):
  // base × 2^failed × (1 + jitter × (2r − 1)), at most `cap`.
  [[nodiscard]] std::chrono::milliseconds delayAfter(int failed) const;
};

}  // namespace veyrun
