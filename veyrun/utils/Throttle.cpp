/*
 * Refuses repeated calls by keeping a timer handle for each closed key; the timer's callback
 * erases the entry, which opens the key again.
 */
#include "utils/Throttle.h"

namespace veyrun {

Throttle::Throttle(TimerSource& timers) : timers(timers) {}

Throttle::~Throttle() {
  for (const auto& [key, handle] : closed) timers.cancel(handle);
}

bool Throttle::accept(const QString& key, std::chrono::milliseconds duration) {
  if (closed.count(key) != 0) return false;
  const std::weak_ptr<Throttle*> weak = alive;
  closed[key] = timers.startSingleShot(duration, [weak, key] {
    if (const auto self = weak.lock()) (*self)->closed.erase(key);
  });
  return true;
}

}  // namespace veyrun
