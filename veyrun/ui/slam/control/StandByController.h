#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/controllers/SlamDevice.h"
#include "utils/OwnedTask.h"
#include "widgets/dialog/TimerSource.h"
#include "widgets/overlay/BusyHold.h"

namespace veyrun {

class SlamDialogs;
class ToastLayer;

// What the stand-by page's controller works with; the references outlive it.
struct StandByDeps {
  using OnOk = std::function<void()>;
  using OnError = std::function<void(const QString& text)>;

  TimerSource& timers;
  ToastLayer& toasts;
  SlamDialogs& dialogs;
  // A hold of the app's blocking loading overlay, ended with the value or with `owner`.
  std::function<BusyHold(const QObject& owner)> holdBusy;
  // The scanner repository's storage check: always ends in onOk or onError.
  std::function<void(std::shared_ptr<SlamDevice>, OnOk, OnError)> checkSdCard;
  // The registered work page controller's start of a job for this scanner.
  std::function<void()> startJob;
  std::chrono::milliseconds statusInterval{2000};
};

// The stand-by page's controller for one scanner that is not working: follows its connection,
// syncs its clock when the page opens, watches for the job to start, and starts a
// first-generation job after the photo and storage checks. UI thread only.
class StandByController : public QObject, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the stand-by page registers it")
  Q_PROPERTY(bool isConnected READ isConnected NOTIFY connectedChanged)

 public:
  static constexpr const char* registryName = "StandByController";

  StandByController(std::shared_ptr<SlamDevice> device, StandByDeps deps,
                    QObject* parent = nullptr);
  ~StandByController() override;

  void onInit();
  void onReady();
  void onClose();

  [[nodiscard]] bool isConnected() const { return state.isConnected; }
  [[nodiscard]] bool isTimerRunning() const { return timer.has_value(); }

  // What "Start work" does: the first generation's own start, the work page's for the others.
  Q_INVOKABLE void startFromPage();
  // The first generation's start: the waiting photos, then the storage check, then the start.
  Q_INVOKABLE void startWork();
  [[nodiscard]] OwnedTask<> runStartWork();
  [[nodiscard]] OwnedTask<> onDeviceConnected();
  // Stops the status timer once the scanner reports a job; sends no request.
  void getWorkStatus();

 signals:
  void connectedChanged();

 private:
  [[nodiscard]] OwnedTask<> updateDevice();
  [[nodiscard]] OwnedTask<> startStep();
  void startTimer();
  void stopTimer();
  struct State {
    bool isConnected = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  void scheduleTick();
  [[nodiscard]] BusyHold holdBusy();

  std::shared_ptr<SlamDevice> device;
  StandByDeps deps;
  State state;
  bool closed = false;
  std::optional<TimerSource::Handle> timer;
  QMetaObject::Connection connectionWatch;
  // From the storage check to the start's answer.
  BusyHold starting;
};

}  // namespace veyrun
