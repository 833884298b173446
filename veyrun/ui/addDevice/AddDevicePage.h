#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "ui/addDevice/BtScanController.h"
#include "widgets/EngineProvided.h"

class QQmlContext;

namespace veyrun {

class SlamRepository;
class TimerSource;

// A scanner that answered with its own serial number goes to the repository's known devices;
// the repository is looked up at that moment, and none stores nothing.
class RepositoryRegistrar final : public KnownDeviceRegistrar {
 public:
  explicit RepositoryRegistrar(std::function<SlamRepository*()> repository);
  void addDeviceByIP(const QString& address, const QString& name) override;

 private:
  std::function<SlamRepository*()> repository;
};

// The WLAN tab's choice of model, whose access-point name the guide shows. A new one each time
// the tab is shown, so it starts on the first model again.
class AddDeviceGuide : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by AddDevicePages for the WLAN tab")
  Q_PROPERTY(QStringList modelNames READ modelNames CONSTANT)
  Q_PROPERTY(int selected READ selected NOTIFY stateChanged)
  Q_PROPERTY(QString exampleName READ exampleName NOTIFY stateChanged)

 public:
  explicit AddDeviceGuide(QObject* parent = nullptr);

  // The display names of the pellar and sorvik models.
  [[nodiscard]] QStringList modelNames() const { return names; }
  [[nodiscard]] int selected() const { return state.selected; }
  // The selected name followed by "_12345", as a scanner's network name reads.
  [[nodiscard]] QString exampleName() const;
  Q_INVOKABLE void select(int row);

 signals:
  void stateChanged();

 private:
  struct State {
    int selected = 0;
    bool operator==(const State&) const = default;
  };
  void setState(State next);

  QStringList names;
  State state;
};

// Makes the add-device page's controllers for its QML, which reaches it as the singleton
// `AddDevicePages`; each controller belongs to the item that asked.
class AddDevicePages : public QObject, public EngineProvided<AddDevicePages> {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using BtScanFactory = std::function<std::unique_ptr<BtScanController>()>;

  explicit AddDevicePages(BtScanFactory makeBtScan, QObject* parent = nullptr);

  Q_INVOKABLE veyrun::AddDeviceGuide* guide(QObject* owner);
  // The Bluetooth tab's controller, started and searching; made when the tab is first shown.
  Q_INVOKABLE veyrun::BtScanController* btScan(QObject* owner);

 private:
  BtScanFactory makeBtScan;
};

// The name of the Wi-Fi network the computer is on; none when it is on none or cannot tell.
using CurrentWifiName = std::function<QCoro::Task<std::optional<QString>>()>;

// Registers "/addDevice" and gives the context's engine the page's factory on the app's
// computer: QtBluetooth's adapter and search, the provisioning links, the scanners' HTTP
// client, the known-device store, `currentWifiName` and the run's `timers`, which outlive
// `context`.
void composeAddDevicePage(QQmlContext& context, TimerSource& timers,
                          CurrentWifiName currentWifiName);

}  // namespace veyrun
