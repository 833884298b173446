#pragma once

#include <functional>
#include <memory>

#include <QBluetoothDeviceInfo>

#include "slam/service/BluetoothLEConnection.h"
#include "slam/service/DecodeManager.h"
#include "slam/src/protocol/gatt/GattLink.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

// Makes the provisioning links of found scanners. UI thread only.
class SlamBtManager {
 public:
  using LinkFactory = std::function<std::unique_ptr<GattLink>(const QBluetoothDeviceInfo&)>;

  // `timers` and `decoders` must outlive the manager and every connection it makes.
  SlamBtManager(LinkFactory makeLink, TimerSource& timers, const DecodeManager& decoders);

  // The process's manager: QtBluetooth links with their default time-outs, the event loop's
  // timers and the app's decoders. Owned by the application object.
  [[nodiscard]] static SlamBtManager& instance();

  // A new, unconnected link to the device, owned by the caller; one per connection.
  [[nodiscard]] std::unique_ptr<BluetoothLEConnection> warp(
      const QBluetoothDeviceInfo& device) const;

 private:
  LinkFactory makeLink;
  TimerSource& timers;
  const DecodeManager& decoders;
};

}  // namespace veyrun
