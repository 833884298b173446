#pragma once

#include <chrono>

#include <qcoro/qcorotask.h>

namespace veyrun {

// The time the scanner repository goes by: the spacing of its check cycles and every wait of
// its probes and retries. Tests supply a clock they move by hand. UI thread only.
class SlamRepositoryClock {
 public:
  virtual ~SlamRepositoryClock() = default;
  // A monotonic reading; only differences between readings mean anything.
  [[nodiscard]] virtual std::chrono::microseconds now() const = 0;
  // Completes once `duration` has passed on this clock.
  [[nodiscard]] virtual QCoro::Task<> sleep(std::chrono::milliseconds duration) = 0;

 protected:
  SlamRepositoryClock() = default;
  SlamRepositoryClock(const SlamRepositoryClock&) = default;
  SlamRepositoryClock& operator=(const SlamRepositoryClock&) = default;
};

}  // namespace veyrun
