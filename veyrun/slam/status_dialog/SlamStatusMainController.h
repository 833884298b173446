#pragma once

#include <array>
#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include "slam/status_dialog/PeriodicTick.h"
#include "slam/status_dialog/StatusInfo.h"
#include "slam/status_dialog/StatusViewDeps.h"
#include "utils/OwnedTask.h"
#include "utils/RequestGate.h"

namespace veyrun {
class SlamSeries2nd;
class SorvikBatteryStateController;
}  // namespace veyrun

namespace veyrun::work {

class MotorSpeedControl;

// The main status view of a second-generation scanner (`quillon`, `tormund`, `sorvik`): the
// body of its status dialog and of the diagnostics screens. Refreshes the errors every 2 s
// and the rest every 3 s while the scanner is connected; at most one request of each kind is
// out at a time, a tick skips a kind still in flight. Opens the battery view.
// UI thread only; the device and the deps must outlive it.
class SlamStatusMainController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the second generation's status dialog and the diagnostics make it")
  Q_MOC_INCLUDE("slam/status_dialog/MotorSpeedControl.h")
  Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
  Q_PROPERTY(QString controlsMode READ controlsMode NOTIFY changed)
  Q_PROPERTY(bool logEnabled READ logEnabled NOTIFY changed)
  Q_PROPERTY(QString logLabel READ logLabel NOTIFY changed)
  Q_PROPERTY(QString speedLabel READ speedLabel NOTIFY changed)
  Q_PROPERTY(veyrun::work::MotorSpeedControl* speed READ speed CONSTANT)
  Q_PROPERTY(QObject* batteryView READ batteryView NOTIFY batteryViewChanged)

 public:
  SlamStatusMainController(SlamSeries2nd& device, StatusViewDeps deps, bool logEnabled = false,
                           std::function<void(bool)> onLogChanged = {}, QObject* parent = nullptr);
  ~SlamStatusMainController() override;

  // The opening requests, then both timers.
  void onInit();
  // Stops both timers and closes the battery view.
  void onClose();

  [[nodiscard]] QVariantList sections() const;
  [[nodiscard]] StatusSections sectionList() const;
  // "speed" while not working (never for `tormund`), "log" while working, else "none".
  [[nodiscard]] QString controlsMode() const;
  [[nodiscard]] bool logEnabled() const { return logOn; }
  [[nodiscard]] QString logLabel() const;
  [[nodiscard]] QString speedLabel() const;
  [[nodiscard]] MotorSpeedControl* speed() const { return speedControl; }
  [[nodiscard]] QObject* batteryView() const;

  Q_INVOKABLE void setLogEnabled(bool enabled);
  // The safety-status button: the battery view, only while the scanner is connected.
  Q_INVOKABLE void openBattery();

 signals:
  void changed();
  void batteryViewChanged();

 private:
  enum class Kind {
    version,
    workStatus,
    storage,
    motor,
    runState,
    errorStatus,
    camera,
    battery,
    count
  };
  void start(Kind kind);
  OwnedTask<> fetch(Kind kind);
  OwnedTask<> request(Kind kind);
  OwnedTask<> runUpdate();
  void logHasError();
  void closeBattery();

  SlamSeries2nd& device;
  StatusViewDeps deps;
  bool logOn;
  std::function<void(bool)> onLogChanged;
  bool closed = false;
  bool updating = false;
  bool speedFilled = false;
  int errorChecks = 0;
  std::array<RequestGate, static_cast<std::size_t>(Kind::count)> gates{};
  PeriodicTick errorTimer;
  PeriodicTick updateTimer;
  MotorSpeedControl* speedControl;
  std::unique_ptr<SorvikBatteryStateController> battery;
};

}  // namespace veyrun::work
