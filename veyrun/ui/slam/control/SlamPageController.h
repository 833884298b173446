#pragma once

#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "common/database/DatabaseHelper.h"
#include "slam/controllers/SlamDevice.h"
#include "slam/controllers/ToastLayer.h"
#include "slam/models/BatteryStage.h"
#include "slam/models/DeviceState.h"
#include "slam/models/StorageStatus.h"
#include "slam/src/rtk/Gnss.h"
#include "slam/src/rtk/RtkModule.h"
#include "ui/slam/SlamJobConfig.h"
#include "ui/slam/control/OrientedFileWriter.h"
#include "ui/slam/control/SlamPageRepoSink.h"
#include "ui/slam/control/SlamPageSlamRepo.h"
#include "ui/slam/control/SlamWorkDialogs.h"
#include "utils/OwnedTask.h"
#include "utils/RequestGate.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

// What the work page controller works with; every reference outlives it.
struct SlamPageDeps {
  TimerSource& timers;
  ToastLayer& toasts;
  DatabaseHelper& deviceTable;
  SlamWorkDialogs& dialogs;
  WebDavSettings webDav = {};
  OrientedFileRetry orientedFileRetry = {};
  // The scanner's RTK module; null for a scanner without one.
  QPointer<RtkModule> rtk = {};
};

// Follows one connected scanner while its work page is open: run state, work time, battery,
// temperature, mapping and storage once a second; the start-of-job count-down and readiness;
// starting and stopping jobs. UI thread only; the device outlives the controller.
class SlamPageController : public QObject, public SlamPageRepoSink, public TaskOwner {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the work page registers its controller")
  Q_PROPERTY(QString deviceName READ deviceName NOTIFY stateChanged)
  Q_PROPERTY(bool hasDeviceName READ hasDeviceName NOTIFY stateChanged)
  Q_PROPERTY(int workTime READ workTime NOTIFY stateChanged)
  Q_PROPERTY(bool isWorking READ isWorking NOTIFY stateChanged)
  Q_PROPERTY(bool showInfo READ showInfo NOTIFY stateChanged)
  Q_PROPERTY(bool isDataReady READ isDataReady NOTIFY stateChanged)
  Q_PROPERTY(int countDown READ countDown NOTIFY stateChanged)
  Q_PROPERTY(bool isSaving READ isSaving NOTIFY stateChanged)
  Q_PROPERTY(bool staticCountDownVisible READ staticCountDownVisible WRITE setStaticCountDownVisible
                 NOTIFY stateChanged)
  Q_PROPERTY(int deviceTemperature READ deviceTemperature NOTIFY stateChanged)
  Q_PROPERTY(int batteryPercent READ batteryPercent NOTIFY stateChanged)

 public:
  SlamPageController(SlamDevice& device, SlamPageDeps deps, QObject* parent = nullptr);
  ~SlamPageController() override;

  [[nodiscard]] SlamDevice& slamDevice() const { return device; }
  [[nodiscard]] SlamPageSlamRepo& repository() const { return *repo; }

  void onInit();
  void onReady();
  void onClose();

  [[nodiscard]] QString deviceName() const { return state.deviceName.value_or(QString()); }
  [[nodiscard]] bool hasDeviceName() const { return state.deviceName.has_value(); }
  [[nodiscard]] int workTime() const { return state.workTime; }
  [[nodiscard]] const std::optional<DeviceState>& deviceState() const { return state.deviceState; }
  [[nodiscard]] bool isWorking() const { return state.deviceState == DeviceState::Working; }
  [[nodiscard]] bool showInfo() const { return state.showInfo; }
  [[nodiscard]] bool isDataReady() const { return state.isDataReady; }
  [[nodiscard]] int countDown() const { return state.countDown; }
  [[nodiscard]] bool isSaving() const { return state.isSaving; }
  [[nodiscard]] bool staticCountDownVisible() const { return state.staticCountDownVisible; }
  void setStaticCountDownVisible(bool visible);
  [[nodiscard]] int deviceTemperature() const { return state.deviceTemperature; }
  [[nodiscard]] BatteryStage batteryStage() const override { return state.batteryStage; }
  [[nodiscard]] int batteryPercent() const { return state.batteryPercent; }
  [[nodiscard]] std::optional<StorageStatus> storageStatus() const;
  // The RTK module's fix; none for a scanner without a module.
  [[nodiscard]] const std::optional<Gnss>& gnss() const { return state.gnss; }
  [[nodiscard]] const OrientedFileWriter& orientedFile() const { return *orientedWriter; }

  void setDeviceTemperature(int degrees) override;
  void setBatteryStage(BatteryStage stage) override;
  void setBatteryPercent(int percent) override;

  Q_INVOKABLE void startWork();
  Q_INVOKABLE void stopWork();
  Q_INVOKABLE void switchShowInfo();
  // The stand-by page's start; `onStartWork` runs after a confirmed start.
  OwnedTask<> startJob(QPointer<SlamDevice> target, std::function<void()> onStartWork = {});
  OwnedTask<> stopJob(QPointer<SlamDevice> target);
  // Writes the projection of a confirmed configuration with orientation on; else nothing.
  void setJobConfig(QPointer<SlamDevice> target, const SlamJobConfig& config);
  // One report of the job's work time in whole seconds.
  void onWorkTimeUpdate(int seconds);

 signals:
  void stateChanged();

 private:
  struct State {
    std::optional<QString> deviceName;
    int workTime = 0;
    std::optional<DeviceState> deviceState;
    std::optional<Gnss> gnss;
    bool showInfo = false;
    bool isDataReady = false;
    int countDown = 0;
    bool isSaving = false;
    bool staticCountDownVisible = false;
    int deviceTemperature = -999;
    BatteryStage batteryStage = BatteryStage::low;
    int batteryPercent = 0;
    // The device's last storage reading.
    std::optional<StorageStatus> storage;
    bool operator==(const State&) const = default;
  };
  void setState(State next);
  // The state with the device's last storage reading.
  [[nodiscard]] State withStorage() const;
  void scheduleTick();
  void scheduleCheckState();
  void checkState();
  OwnedTask<> runTick();
  void cleanState();
  OwnedTask<> checkMappingStatus();
  void checkReadyStatus(int seconds);
  void onConnected();
  void onDisconnected();
  OwnedTask<> getDeviceName();
  void onRtkStatusUpdate();

  SlamDevice& device;
  SlamPageDeps deps;
  std::unique_ptr<SlamPageSlamRepo> repo;
  std::unique_ptr<OrientedFileWriter> orientedWriter;
  State state;
  int tick = 0;
  bool closed = false;
  std::optional<TimerSource::Handle> tickTimer;
  std::optional<TimerSource::Handle> checkStateTimer;
  QMetaObject::Connection connectionWatch;
  QMetaObject::Connection rtkWatch;
  Subscription deviceTableWatch;
  RequestGate storageGate;
  RequestGate mappingGate;
};

}  // namespace veyrun
