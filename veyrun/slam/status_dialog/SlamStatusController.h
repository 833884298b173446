#pragma once

#include <array>
#include <functional>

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
class PellarController;
}

namespace veyrun::work {

class CalibVersionRead;
class MotorSpeedControl;

// The status dialog of a first-generation scanner (`pellar`, `unknown`): its header, the
// sections it shows and its two controls, read from the controller's caches and refreshed by
// a 2 s error timer and a 3 s update timer. Whether the scanner was connected when it opened
// decides the layout and whether the timers ask anything, for the dialog's whole life. At most
// one request of each kind is out at a time; a tick skips a kind still in flight.
// UI thread only; the device and the deps must outlive it.
class SlamStatusController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the work page opens the status dialog")
  Q_MOC_INCLUDE("slam/status_dialog/MotorSpeedControl.h")
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString firmwareText READ firmwareText NOTIFY changed)
  Q_PROPERTY(QString calibText READ calibText NOTIFY changed)
  Q_PROPERTY(bool connectedAtOpen READ connectedAtOpen CONSTANT)
  Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
  Q_PROPERTY(QString controlsMode READ controlsMode NOTIFY changed)
  Q_PROPERTY(bool logEnabled READ logEnabled NOTIFY changed)
  Q_PROPERTY(QString logLabel READ logLabel NOTIFY changed)
  Q_PROPERTY(QString speedLabel READ speedLabel NOTIFY changed)
  Q_PROPERTY(veyrun::work::MotorSpeedControl* speed READ speed CONSTANT)
  Q_PROPERTY(bool isClosed READ isClosed NOTIFY changed)

 public:
  SlamStatusController(PellarController& device, StatusViewDeps deps, bool logEnabled,
                       std::function<void(bool)> onLogChanged, QObject* parent = nullptr);
  ~SlamStatusController() override;

  // Starts the opening requests, the calibration read and both timers.
  void onInit();
  // Stops both timers and the calibration retries.
  void onClose();

  [[nodiscard]] QString title() const;
  [[nodiscard]] QString firmwareText() const;
  [[nodiscard]] QString calibText() const;
  [[nodiscard]] bool connectedAtOpen() const { return openConnected; }
  [[nodiscard]] QVariantList sections() const;
  [[nodiscard]] StatusSections sectionList() const;
  // "speed" while the scanner is not working, else "log".
  [[nodiscard]] QString controlsMode() const;
  [[nodiscard]] bool logEnabled() const { return logOn; }
  [[nodiscard]] QString logLabel() const;
  [[nodiscard]] QString speedLabel() const;
  [[nodiscard]] MotorSpeedControl* speed() const { return speedControl; }
  [[nodiscard]] bool isClosed() const { return closed; }
  [[nodiscard]] bool hasError() const { return errorShown; }

  Q_INVOKABLE void setLogEnabled(bool enabled);
  // The close icon.
  Q_INVOKABLE void close();

 signals:
  void changed();
  void closeRequested();

 private:
  enum class Kind {
    version,
    baseStatus,
    workStatus,
    storage,
    motor,
    errorStatus,
    takeCare,
    camera,
    sdk,
    count
  };
  void start(Kind kind);
  OwnedTask<> fetch(Kind kind);
  OwnedTask<> request(Kind kind);
  void decideHasError();
  void updateTick();
  void rebuild();

  PellarController& device;
  StatusViewDeps deps;
  bool logOn;
  std::function<void(bool)> onLogChanged;
  bool openConnected = false;
  bool closed = false;
  bool errorShown = false;
  int errorChecks = 0;
  std::array<RequestGate, static_cast<std::size_t>(Kind::count)> gates{};
  PeriodicTick errorTimer;
  PeriodicTick updateTimer;
  CalibVersionRead* calib;
  MotorSpeedControl* speedControl;
};

}  // namespace veyrun::work
