#include "ui/slam/waring/listener/Waring.h"

#include <algorithm>

namespace veyrun {

Waring::Waring(WaringGroup group, TimerSource& timers) : waringGroup(group), timers(timers) {}

Waring::~Waring() {
  if (timer) timers.cancel(*timer);
}

void Waring::addListener(WaringListener& listener) {
  listeners.push_back(&listener);
  if (!timer) startListen();
}

void Waring::removeListener(WaringListener& listener) {
  std::erase(listeners, &listener);
  if (!listeners.empty()) return;
  if (timer) timers.cancel(*timer);
  timer.reset();
  onTick = {};
  stopListen();
}

void Waring::startTimer(std::function<void()> tick) {
  if (timer) timers.cancel(*timer);
  onTick = std::move(tick);
  arm();
}

void Waring::arm() {
  timer = timers.startSingleShot(tickInterval, [this] {
    arm();
    // A copy: the tick may stop the source.
    if (auto tick = onTick) tick();
  });
}

void Waring::notifyListeners(const WaringList& warings) {
  // A listener may leave while it is told; the others are still told.
  const auto snapshot = listeners;
  for (WaringListener* listener : snapshot) {
    if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end()) {
      listener->onUpdated(waringGroup, warings);
    }
  }
}

}  // namespace veyrun
