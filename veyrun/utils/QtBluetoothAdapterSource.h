#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>

#include "utils/BluetoothAdapterSource.h"

class QBluetoothLocalDevice;

namespace veyrun {

// The adapter state of the computer's default Bluetooth adapter (BlueZ). Without an
// adapter, or without BlueZ, the state is off and never changes.
class QtBluetoothAdapterSource : public BluetoothAdapterSource {
 public:
  QtBluetoothAdapterSource();
  ~QtBluetoothAdapterSource() override;
  QtBluetoothAdapterSource(const QtBluetoothAdapterSource&) = delete;
  QtBluetoothAdapterSource& operator=(const QtBluetoothAdapterSource&) = delete;

  [[nodiscard]] BluetoothAdapterState currentState() const override;
  void addStateListener(Listener listener) override;

 private:
  // The device is a child of the application, so a process-wide source that outlives the
  // application never touches BlueZ objects after D-Bus is gone.
  QPointer<QBluetoothLocalDevice> device;
  // Receives the device's signals; destroying it cuts them off before `listeners` goes.
  std::unique_ptr<QObject> context;
  std::vector<Listener> listeners;
};

}  // namespace veyrun
