#pragma once

#include <functional>

#include <QString>

namespace veyrun {

enum class BluetoothAdapterState {
  Unknown,
  Unavailable,
  Unauthorized,
  TurningOn,
  On,
  TurningOff,
  Off
};

// The state's name as printed and compared by the BLE pages: "unknown", ..., "on", "off".
[[nodiscard]] QString bluetoothAdapterStateName(BluetoothAdapterState state);

// Where the Bluetooth adapter's power state comes from. UI thread only.
class BluetoothAdapterSource {
 public:
  using Listener = std::function<void(BluetoothAdapterState)>;

  virtual ~BluetoothAdapterSource() = default;
  [[nodiscard]] virtual BluetoothAdapterState currentState() const = 0;
  // `listener` gets every later change for the life of the source.
  virtual void addStateListener(Listener listener) = 0;
};

}  // namespace veyrun
