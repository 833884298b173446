/*
 * Counts down by chaining single-shot timers, where a tick lowers the number by one and arms the
 * next while any seconds are left, so from 80 the first tick gives 79 and the 80th gives 0 and
 * finishes.
 */
#include "ui/slam/StaticPointCountDownController.h"

#include <utility>

namespace veyrun {

StaticPointCountDownController::StaticPointCountDownController(TimerSource& timers,
                                                               std::function<void()> onFinish,
                                                               QObject* parent)
    : QObject(parent), timers(timers), onFinish(std::move(onFinish)) {}

StaticPointCountDownController::~StaticPointCountDownController() {
  onClose();
}

void StaticPointCountDownController::onInit() {
  setState({.remain = startSeconds});
}

void StaticPointCountDownController::onReady() {
  startTimer();
}

void StaticPointCountDownController::onClose() {
  if (timer) timers.cancel(*std::exchange(timer, std::nullopt));
}

void StaticPointCountDownController::startTimer() {
  onClose();
  timer = timers.startSingleShot(tick, [this] { onTick(); });
}

void StaticPointCountDownController::onTick() {
  // The fired handle is spent; clearing it first keeps a close made from a signal handler from
  // cancelling it, and leaves isCounting false at the finish.
  timer.reset();
  setState({.remain = state.remain - 1});
  if (state.remain > 0) {
    timer = timers.startSingleShot(tick, [this] { onTick(); });
    return;
  }
  if (onFinish) onFinish();
  emit finished();
}

void StaticPointCountDownController::setState(State next) {
  // The state starts at 80, so the first onInit changes nothing and emits no signal.
  if (next == state) return;
  state = next;
  emit remainSecondsChanged();
}

}  // namespace veyrun
