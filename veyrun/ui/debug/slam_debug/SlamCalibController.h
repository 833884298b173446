#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/controllers/SlamDeviceStore.h"
#include "utils/OwnedTask.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

class CalibrationHelper;
class SlamRepository;
class ToastService;

struct SlamCalibDeps {
  SlamRepository& repository;
  ToastService& toasts;
  TimerSource& timers;
  // The installed calibration helper; null when none.
  std::function<QCoro::Task<CalibrationHelper*>()> helper;
};

// The calibration page of the current scanner: the scanner's and the cloud's calibration
// versions, reading the scanner, writing the cloud's file to it and downloading from the
// cloud. A failing read or write is recorded as an uncaught error and the page goes on.
// UI thread only; the deps outlive it.
class SlamCalibController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by DiagnosticsPages for the calibration page")
  Q_PROPERTY(QString serialText READ serialText CONSTANT)
  Q_PROPERTY(QString deviceVersionText READ deviceVersionText NOTIFY changed)
  Q_PROPERTY(QString cloudVersionText READ cloudVersionText NOTIFY changed)

 public:
  static constexpr std::chrono::milliseconds toastAfterWrite{2000};

  explicit SlamCalibController(SlamCalibDeps deps, QObject* parent = nullptr);

  [[nodiscard]] QString serialText() const { return QStringLiteral("设备SN: ") + shownSerial; }
  [[nodiscard]] QString deviceVersionText() const;
  [[nodiscard]] QString cloudVersionText() const;
  [[nodiscard]] const QString& deviceVersion() const { return state.deviceVersion; }
  [[nodiscard]] const QString& cloudVersion() const { return state.cloudVersion; }

  // Starts both reads, neither awaited.
  void onInit();
  Q_INVOKABLE void readCalibration() { static_cast<void>(getCalibState()); }
  Q_INVOKABLE void update() { static_cast<void>(updateCalibState()); }
  Q_INVOKABLE void download() { static_cast<void>(downloadFromServer()); }

  OwnedTask<> getCalibState();
  OwnedTask<> getLocalCalibState();
  OwnedTask<> downloadFromServer();
  // Completes once the write ended; its toast follows 2 s later.
  OwnedTask<> updateCalibState();

 signals:
  void changed();

 private:
  struct State {
    QString deviceVersion;
    QString cloudVersion;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  // The current scanner and its serial number; none (after the toast) without one.
  [[nodiscard]] std::optional<std::pair<SlamDevicePtr, QString>> target();

  SlamCalibDeps deps;
  QString shownSerial;
  State state;
};

}  // namespace veyrun
