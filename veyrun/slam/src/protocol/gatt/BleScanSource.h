#pragma once

#include <chrono>
#include <functional>

#include <QBluetoothDeviceInfo>
#include <QList>

#include "utils/Observable.h"

namespace veyrun {

// The scan side of the BLE central, beside GattLink's one connection: a search of a given
// length without a filter that publishes the whole current result list on every change, and
// its stop. UI thread only.
class BleScanSource {
 public:
  using Results = QList<QBluetoothDeviceInfo>;

  virtual ~BleScanSource() = default;
  // Starts a new search, ending any running one and forgetting its results. A search that
  // cannot run (no adapter, adapter off) ends without results and without an error.
  virtual void startScan(std::chrono::milliseconds timeout) = 0;
  virtual void stopScan() = 0;
  // Every later result list, in the order the devices were found, each device once.
  [[nodiscard]] virtual Subscription listenResults(std::function<void(const Results&)> fn) = 0;
};

}  // namespace veyrun
