#pragma once

#include <memory>

#include <QObject>

#include "slam/src/protocol/gatt/BleScanSource.h"

class QBluetoothDeviceDiscoveryAgent;

namespace veyrun {

// BleScanSource on QtBluetooth's low-energy discovery (BlueZ). Results are published on a
// later turn of the event loop. UI thread only.
class QtBleScanSource final : public QObject, public BleScanSource {
  Q_OBJECT

 public:
  explicit QtBleScanSource(QObject* parent = nullptr);
  ~QtBleScanSource() override;

  void startScan(std::chrono::milliseconds timeout) override;
  void stopScan() override;
  [[nodiscard]] Subscription listenResults(std::function<void(const Results&)> fn) override {
    return results.listen(std::move(fn));
  }

 private:
  void publish();

  // Made on the first search, so a page that never searches never touches BlueZ.
  std::unique_ptr<QBluetoothDeviceDiscoveryAgent> agent;
  Broadcast<Results> results;
};

}  // namespace veyrun
