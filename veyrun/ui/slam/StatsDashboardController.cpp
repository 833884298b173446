/*
 * Gathers the dashboard's figures by two routes, a subscription that pushes loss-rate events and a
 * self-renewing timer that polls memory, both ended by onClose.
 */
#include "ui/slam/StatsDashboardController.h"

namespace veyrun {

StatsDashboardController::StatsDashboardController(Deps deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {}

StatsDashboardController::~StatsDashboardController() {
  onClose();
}

void StatsDashboardController::onInit() {
  if (deps.lossRates) {
    lossRateWatch = deps.lossRates([this](const LossRateEvent& event) {
      lossRate = event;
      emit lossRateChanged();
    });
  }
  readDeviceInfo();
  arm();
}

void StatsDashboardController::onClose() {
  lossRateWatch.cancel();
  if (timer) deps.timers.cancel(*timer);
  timer.reset();
}

void StatsDashboardController::arm() {
  timer = deps.timers.startSingleShot(readInterval, [this] {
    // Arming comes before the read because the read can emit stateChanged: a handler that calls
    // onClose then cancels the new timer, whereas the opposite order would start it again after
    // the close.
    arm();
    readDeviceInfo();
  });
}

void StatsDashboardController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

void StatsDashboardController::readDeviceInfo() {
  const SystemMemoryReading reading = deps.memory.read();
  setState({.memory = state.memory.copyWith(reading.usedByApp, reading.free, reading.total)});
}

}  // namespace veyrun
