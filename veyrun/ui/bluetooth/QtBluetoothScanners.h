#pragma once

#include <memory>

#include <QObject>

#include "slam/src/protocol/gatt/QtBleScanSource.h"
#include "ui/bluetooth/BluetoothScanner.h"
#include "utils/QtBluetoothAdapterSource.h"
#include "widgets/dialog/QtTimerSource.h"

namespace veyrun {

// The computer's Bluetooth side of the debug pages' device pickers: the adapter (made when the
// first picker opens), the scan and the timers. The scanner form takes the scanners' name
// prefixes. UI thread only.
class QtBluetoothScanners : public QObject {
 public:
  explicit QtBluetoothScanners(QObject* parent = nullptr) : QObject(parent) {}

  [[nodiscard]] std::unique_ptr<BluetoothScanner> make(BluetoothScannerForm form,
                                                       BluetoothScanner::OnPicked onPicked);

 private:
  std::unique_ptr<QtBluetoothAdapterSource> adapter;
  QtBleScanSource scan;
  QtTimerSource timers;
};

}  // namespace veyrun
