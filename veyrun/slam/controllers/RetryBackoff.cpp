/*
 * Computes randomised, capped exponential waits.
 */
#include "slam/controllers/RetryBackoff.h"

#include <algorithm>
#include <cmath>

#include <QRandomGenerator>

#include <qcoro/qcorotimer.h>

namespace veyrun {

RetryBackoff RetryBackoff::standard() {
  RetryBackoff backoff;
  backoff.random = [] { return QRandomGenerator::global()->generateDouble(); };
  backoff.sleep = [](std::chrono::milliseconds wait) -> QCoro::Task<> {
    co_await QCoro::sleepFor(wait);
  };
  return backoff;
}

std::chrono::milliseconds RetryBackoff::delayAfter(int failed) const {
  // Without a random source, 0.5 cancels the jitter.
  const double r = random ? random() : 0.5;
  // With the defaults, one failure gives 200 × 2 = 400 ms, spread by the jitter between 300 and
  // 500; capping afterwards keeps the jitter from exceeding the cap.
  const double raw =
      static_cast<double>(base.count()) * std::pow(2.0, failed) * (1.0 + jitter * (2.0 * r - 1.0));
  const double capped = std::min(raw, static_cast<double>(cap.count()));
  return std::chrono::milliseconds(std::llround(std::max(capped, 0.0)));
}

}  // namespace veyrun
