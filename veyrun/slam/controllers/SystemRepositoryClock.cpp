#include "slam/controllers/SystemRepositoryClock.h"

#include <qcoro/qcorotimer.h>

namespace veyrun {

std::chrono::microseconds SystemRepositoryClock::now() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

QCoro::Task<> SystemRepositoryClock::sleep(std::chrono::milliseconds duration) {
  // Touches nothing of the clock: a pending sleep may outlive it.
  co_await QCoro::sleepFor(duration);
}

}  // namespace veyrun
