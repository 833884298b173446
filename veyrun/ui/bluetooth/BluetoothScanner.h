#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QBluetoothDeviceInfo>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "slam/src/protocol/gatt/BleScanSource.h"
#include "utils/BluetoothAdapterSource.h"
#include "utils/Observable.h"
#include "utils/OwnedTask.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

// Which devices the dialog lists: every named one (the first result of a name stays), or the
// scanners whose names start with one of the given prefixes (the latest result wins).
enum class BluetoothScannerForm { general, scanner };

// What the dialog works with; every reference outlives it.
struct BluetoothScannerDeps {
  BluetoothAdapterSource& adapter;
  BleScanSource& scanner;
  TimerSource& timers;
  std::function<QCoro::Task<bool>()> requestPermission;
};

// The content of the debug pages' device picker: a 4 s scan started when shown (or when the
// adapter turns on), its named results in code-unit order of the names, and the pick handed to
// the caller, who closes the dialog. Closing ends the scan. UI thread only.
class BluetoothScanner : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by a debug page's factory for each opening of its picker")
  Q_PROPERTY(QStringList names READ names NOTIFY devicesChanged)

 public:
  static constexpr std::chrono::milliseconds scanTime{4000};
  using OnPicked = std::function<void(const QBluetoothDeviceInfo&)>;

  BluetoothScanner(BluetoothScannerDeps deps, BluetoothScannerForm form, QStringList prefixes,
                   OnPicked onPicked, QObject* parent = nullptr);
  ~BluetoothScanner() override;

  // Shows: scans at once when the adapter is on and the permission is granted, otherwise
  // when the adapter turns on. Once only.
  void show();
  // Ends the scan and the result subscription; the destructor does it when not done.
  Q_INVOKABLE void close();
  // Closes and lets the event loop delete the picker (the dialog's close).
  Q_INVOKABLE void dismiss();

  // Hands the device of that row to the caller; ignored when out of range.
  Q_INVOKABLE void pick(int row);

  [[nodiscard]] QStringList names() const { return state.found.keys(); }
  [[nodiscard]] const QMap<QString, QBluetoothDeviceInfo>& devices() const { return state.found; }

 signals:
  void devicesChanged();

 private:
  struct State {
    // By name: QMap keeps its keys in QString order, which compares UTF-16 code units.
    QMap<QString, QBluetoothDeviceInfo> found;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void onAdapter(BluetoothAdapterState state);
  OwnedTask<> askThenScan();
  void scanBluetooth();
  void onResults(const BleScanSource::Results& results);
  [[nodiscard]] bool isListed(const QString& name) const;

  BluetoothScannerDeps deps;
  BluetoothScannerForm form;
  QStringList prefixes;
  OnPicked onPicked;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  bool shown = false;
  bool closed = false;
  bool scanning = false;
  bool asking = false;
  // Set when the adapter was off at show: its turning on scans without asking.
  bool waitingForAdapter = false;
  State state;
  Subscription resultsSubscription;
};

}  // namespace veyrun
