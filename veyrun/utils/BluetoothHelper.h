#pragma once

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "utils/BluetoothAdapterSource.h"

namespace veyrun {

// Bluetooth permission and adapter watch for the BLE pages. UI thread only.
class BluetoothHelper {
 public:
  explicit BluetoothHelper(std::unique_ptr<BluetoothAdapterSource> source);

  // The process-wide helper over the computer's adapter; needs the application object.
  [[nodiscard]] static BluetoothHelper& instance();

  // Whether the app may use Bluetooth, asking the user when needed. Linux grants Bluetooth
  // to every process, so this is always true here.
  [[nodiscard]] QCoro::Task<bool> requestPermission();

  // Adds a listener to the adapter state: the current state is reported at once, then every
  // change. Each state is printed; on "on" the current onOn runs. Listening never ends.
  void watch();

  // Run whenever a watched adapter turns on; read at that moment, so the last one set wins.
  std::function<void()> onOn;

 private:
  void report(BluetoothAdapterState state);

  std::unique_ptr<BluetoothAdapterSource> source;
};

}  // namespace veyrun
