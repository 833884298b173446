/*
 * Ties an adapter source to one replaceable callback. The state at the time of watch() and the
 * later changes go through the same report(), so an adapter that is already on runs onOn straight
 * away.
 */
#include "utils/BluetoothHelper.h"

#include <QLoggingCategory>

#include "utils/QtBluetoothAdapterSource.h"

namespace veyrun {

namespace {
Q_LOGGING_CATEGORY(lcBluetooth, "veyrun.utils.bluetooth")
}  // namespace

BluetoothHelper::BluetoothHelper(std::unique_ptr<BluetoothAdapterSource> source)
    : source(std::move(source)) {}

BluetoothHelper& BluetoothHelper::instance() {
  static BluetoothHelper helper(std::make_unique<QtBluetoothAdapterSource>());
  return helper;
}

QCoro::Task<bool> BluetoothHelper::requestPermission() {
  co_return true;
}

void BluetoothHelper::watch() {
  // Subscribed before the current state is read. Each call to watch() adds another listener, so
  // after two calls one change to On runs onOn twice.
  source->addStateListener([this](BluetoothAdapterState state) { report(state); });
  report(source->currentState());
}

void BluetoothHelper::report(BluetoothAdapterState state) {
  qCInfo(lcBluetooth).noquote() << QStringLiteral("[BluetoothHelper] ") +
                                       bluetoothAdapterStateName(state);
  if (state == BluetoothAdapterState::On && onOn) {
    // Copied: the callback may replace onOn while it runs.
    const auto callback = onOn;
    callback();
  }
}

}  // namespace veyrun
