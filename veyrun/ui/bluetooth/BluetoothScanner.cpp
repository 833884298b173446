/*
 * Runs one Bluetooth LE scan for a picker and gathers the named devices it reports into a map
 * whose key order is the row order. Once shown, the picker either goes through the permission
 * rounds or waits for the adapter; both ways lead to scanBluetooth(), whose results are filtered
 * by name and published in batches. Closing is final and clears the shared alive flag, which the
 * adapter listener and the permission task check before they touch the object.
 */
#include "ui/bluetooth/BluetoothScanner.h"

#include "ui/addDevice/PermissionRounds.h"

namespace veyrun {

BluetoothScanner::BluetoothScanner(BluetoothScannerDeps deps, BluetoothScannerForm form,
                                   QStringList prefixes, OnPicked onPicked, QObject* parent)
    : QObject(parent),
      deps(std::move(deps)),
      form(form),
      prefixes(std::move(prefixes)),
      onPicked(std::move(onPicked)) {}

BluetoothScanner::~BluetoothScanner() {
  close();
}

void BluetoothScanner::show() {
  if (shown || closed) return;
  shown = true;
  // The source keeps its listeners for its life, so a closed dialog's one finds it gone.
  deps.adapter.addStateListener([this, weak = std::weak_ptr<bool>(alive)](auto state) {
    const auto living = weak.lock();
    if (living && *living) onAdapter(state);
  });
  if (deps.adapter.currentState() == BluetoothAdapterState::On) {
    askThenScan();
  } else {
    waitingForAdapter = true;
  }
}

void BluetoothScanner::close() {
  if (closed) return;
  closed = true;
  *alive = false;
  resultsSubscription.cancel();
  if (scanning) deps.scanner.stopScan();
  scanning = false;
}

void BluetoothScanner::dismiss() {
  close();
  deleteLater();
}

void BluetoothScanner::pick(int row) {
  if (row < 0 || row >= state.found.size() || !onPicked) return;
  // Counts rows along the sorted keys, as names() does: with "A", "B" and "C" found, row 1 hands
  // over "B".
  onPicked(std::next(state.found.cbegin(), row).value());
}

void BluetoothScanner::onAdapter(BluetoothAdapterState state) {
  // scanning stays set until close(), so an adapter that turns on again does not start a second
  // scan.
  if (closed || scanning || state != BluetoothAdapterState::On) return;
  if (waitingForAdapter) {
    waitingForAdapter = false;
    scanBluetooth();
    return;
  }
  // The asks ran out earlier: the adapter's next change starts a new round.
  if (!asking) askThenScan();
}

OwnedTask<> BluetoothScanner::askThenScan() {
  asking = true;
  const std::function<bool()> gone = [weak = std::weak_ptr<bool>(alive)] {
    const auto living = weak.lock();
    return !living || !*living;
  };
  const std::function<QCoro::Task<bool>()> request = deps.requestPermission;
  const bool granted = co_await askPermissionRounds(request, deps.timers, gone);
  // gone() holds only a weak pointer, so it can be asked after the picker was deleted; members may
  // be touched only below this line.
  if (gone()) co_return;
  asking = false;
  if (granted) scanBluetooth();
}

void BluetoothScanner::scanBluetooth() {
  if (closed || scanning) return;
  scanning = true;
  // Subscribes before the scan starts, so that its first results have a listener.
  resultsSubscription =
      deps.scanner.listenResults([this](const BleScanSource::Results& list) { onResults(list); });
  deps.scanner.startScan(scanTime);
}

bool BluetoothScanner::isListed(const QString& name) const {
  if (name.isEmpty()) return false;
  if (form == BluetoothScannerForm::general) return true;
  for (const QString& prefix : prefixes) {
    if (!prefix.isEmpty() && name.startsWith(prefix, Qt::CaseSensitive)) return true;
  }
  return false;
}

void BluetoothScanner::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit devicesChanged();
}

void BluetoothScanner::onResults(const BleScanSource::Results& results) {
  if (closed) return;
  const auto& found = state.found;
  QMap<QString, QBluetoothDeviceInfo> batch;
  for (const QBluetoothDeviceInfo& device : results) {
    const QString name = device.name();
    if (!isListed(name)) continue;
    if (form == BluetoothScannerForm::general) {
      if (found.contains(name) || batch.contains(name)) continue;
      batch.insert(name, device);
    } else {
      batch.insert(name, device);
    }
  }
  if (batch.isEmpty()) return;
  // The batch is merged into a copy, so setState() can compare old and new and emit one signal for
  // the whole batch.
  State next = state;
  for (auto it = batch.cbegin(); it != batch.cend(); ++it) next.found.insert(it.key(), it.value());
  setState(std::move(next));
}

}  // namespace veyrun
