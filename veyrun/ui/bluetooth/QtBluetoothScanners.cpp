/*
 * Builds device pickers from the adapter source, scan source and timers held here, with a name
 * list only for the scanner form.
 */
#include "ui/bluetooth/QtBluetoothScanners.h"

#include "ui/addDevice/BtScanController.h"
#include "utils/BluetoothHelper.h"

namespace veyrun {

std::unique_ptr<BluetoothScanner> QtBluetoothScanners::make(BluetoothScannerForm form,
                                                            BluetoothScanner::OnPicked onPicked) {
  // The first call makes the adapter source and later calls reuse it.
  if (!adapter) adapter = std::make_unique<QtBluetoothAdapterSource>();
  return std::make_unique<BluetoothScanner>(
      BluetoothScannerDeps{
          .adapter = *adapter,
          .scanner = scan,
          .timers = timers,
          .requestPermission = [] { return BluetoothHelper::instance().requestPermission(); }},
      form, form == BluetoothScannerForm::scanner ? BtScanController::deviceNames() : QStringList{},
      std::move(onPicked));
}

}  // namespace veyrun
