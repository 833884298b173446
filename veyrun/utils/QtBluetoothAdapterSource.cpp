/*
 * Turns the host mode of the local Bluetooth device into On or Off and passes each reported change
 * to the listeners in the order they were added. Adding a listener does not call it; the present
 * state comes from currentState.
 */
#include "utils/QtBluetoothAdapterSource.h"

#include <QBluetoothLocalDevice>
#include <QCoreApplication>

namespace veyrun {
namespace {

BluetoothAdapterState stateOf(const QBluetoothLocalDevice* device) {
  // The device is null once the application has deleted it, and that counts as off too.
  if (!device || !device->isValid()) return BluetoothAdapterState::Off;
  return device->hostMode() == QBluetoothLocalDevice::HostPoweredOff ? BluetoothAdapterState::Off
                                                                     : BluetoothAdapterState::On;
}

}  // namespace

QtBluetoothAdapterSource::QtBluetoothAdapterSource()
    : device(new QBluetoothLocalDevice(QCoreApplication::instance())),
      context(std::make_unique<QObject>()) {
  QObject::connect(device, &QBluetoothLocalDevice::hostModeStateChanged, context.get(),
                   [this](QBluetoothLocalDevice::HostMode) {
                     const BluetoothAdapterState state = stateOf(device);
                     // Copied: a listener may add another one while it runs.
                     const auto current = listeners;
                     for (const auto& listener : current) listener(state);
                   });
}

QtBluetoothAdapterSource::~QtBluetoothAdapterSource() {
  // The connection ends with its context, so no signal can reach the lambda's captured this during
  // the rest of the teardown.
  context.reset();
  if (device) device->deleteLater();
}

BluetoothAdapterState QtBluetoothAdapterSource::currentState() const {
  return stateOf(device);
}

void QtBluetoothAdapterSource::addStateListener(Listener listener) {
  listeners.push_back(std::move(listener));
}

}  // namespace veyrun
