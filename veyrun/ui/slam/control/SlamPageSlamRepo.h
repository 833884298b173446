#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include "slam/controllers/SlamDevice.h"
#include "slam/models/BatteryStage.h"
#include "slam/models/SdkStatus.h"
#include "ui/slam/control/SlamPageRepoSink.h"
#include "utils/OwnedTask.h"
#include "utils/RequestGate.h"

namespace veyrun {

// The work page's periodic reads of one scanner, per generation: work time, battery and
// temperature, and the point-cloud sending switch. Holds the app-wide limit of the start-of-job
// count-down. At most one request of each kind is out at a time. UI thread only; the device
// and the sink outlive the repository.
class SlamPageSlamRepo : public QObject, public TaskOwner {
  Q_OBJECT

 public:
  using WorkTimeCallback = std::function<void(int seconds)>;

  SlamPageSlamRepo(SlamDevice& device, SlamPageRepoSink& sink, QObject* parent = nullptr);

  void setWorkTimeCallback(WorkTimeCallback callback) { workTimeCallback = std::move(callback); }
  [[nodiscard]] SlamDevice& slamDevice() const { return device; }

  // Every connection of the device.
  virtual OwnedTask<> onInit() = 0;
  // Every 1 s tick, with the tick count (1, 2, ...): the work time, and on every fifth tick the
  // battery and the temperature.
  OwnedTask<> update(int tick);
  // The running job's work time in whole seconds, 0 while not working.
  [[nodiscard]] virtual OwnedTask<int> getSlamTime() = 0;
  QCoro::Task<bool> startCloudPoint();
  QCoro::Task<bool> stopCloudPoint();
  // Refreshes the device temperature from the SDK status.
  OwnedTask<> getSdkStatus();

  // The override when set, else 75 for a `sorvik` and 60 for every other model.
  [[nodiscard]] int maxCountDownSeconds() const;
  // Stores the value only when it differs from what the getter gives; none resets.
  void setMaxCountDownSeconds(std::optional<int> seconds);
  // Drops the app-wide override; tests call it between cases.
  static void resetCountDownOverride();
  [[nodiscard]] bool isSlamWorking() const;

 protected:
  virtual OwnedTask<> validBattery() = 0;
  [[nodiscard]] virtual const std::optional<SdkStatus>& cachedSdkStatus() const = 0;
  OwnedTask<bool> setCloudPoint(int status, QString operation);

  SlamDevice& device;
  SlamPageRepoSink& sink;

 private:
  WorkTimeCallback workTimeCallback;
  RequestGate workTimeGate;
  RequestGate batteryGate;
  RequestGate sdkGate;
};

}  // namespace veyrun
