#pragma once

#include <chrono>
#include <map>
#include <memory>

#include <QString>

#include "widgets/dialog/TimerSource.h"

namespace veyrun {

// Lets one call per key through within a duration: the first call is taken and later calls
// under the same key are refused until the duration has passed. UI thread only.
class Throttle {
 public:
  explicit Throttle(TimerSource& timers);
  ~Throttle();
  Throttle(const Throttle&) = delete;
  Throttle& operator=(const Throttle&) = delete;

  // True when the call is taken; the key then stays closed for `duration`.
  [[nodiscard]] bool accept(const QString& key, std::chrono::milliseconds duration);

 private:
  TimerSource& timers;
  std::map<QString, TimerSource::Handle> closed;
  // Timers hold a weak reference: they may fire after the throttle went.
  std::shared_ptr<Throttle*> alive = std::make_shared<Throttle*>(this);
};

}  // namespace veyrun
