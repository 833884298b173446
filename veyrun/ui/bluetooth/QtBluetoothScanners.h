#pragma once

#include <memory>

#include <QObject>

#include "slam/src/protocol/gatt/QtBleScanSource.h"
#include "ui/bluetooth/BluetoothScanner.h"
#include "utils/QtBluetoothAdapterSource.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

// The computer's Bluetooth side of the debug pages' device pickers: the adapter (made when the
// first picker opens) and the scan, on the run's timers. The scanner form takes the scanners'
// name prefixes. UI thread only; `timers` outlive this.
class QtBluetoothScanners : public QObject {
 public:
  explicit QtBluetoothScanners(TimerSource& timers, QObject* parent = nullptr)
      : QObject(parent), timers(timers) {}

  [[nodiscard]] std::unique_ptr<BluetoothScanner> make(BluetoothScannerForm form,
                                                       BluetoothScanner::OnPicked onPicked);

 private:
  std::unique_ptr<QtBluetoothAdapterSource> adapter;
  QtBleScanSource scan;
  TimerSource& timers;
};

}  // namespace veyrun
