#pragma once

#include <memory>
#include <optional>

#include <QJsonObject>
#include <QStringList>

#include "slam/controllers/SlamDevice.h"
#include "slam/models/BaseStatus.h"
#include "slam/models/Battery.h"
#include "slam/models/Camera.h"
#include "slam/models/CameraControlType.h"
#include "slam/models/MotorBoard.h"
#include "slam/models/RunState.h"
#include "slam/models/SlamGen2Status.h"
#include "slam/models/WifiStatusSorvik.h"
#include "slam/service/SorvikApi.h"

namespace veyrun {

// The controller base of the second-generation scanners (`quillon`, `tormund`, `sorvik`) on
// their HTTP API. Each query keeps its last successful answer; a failed request or an answer
// that does not read as its record leaves every cache as it was and reports the error. The
// model subclasses supply the version record and the keys of the saved device information.
// UI thread only.
class SlamSeries2nd : public SlamDevice {
  Q_OBJECT

 public:
  // The three board ids of one module, in the scanner's order.
  struct BoardIds {
    QStringList rk;
    QStringList fpga;
    QStringList mcu;
  };

  // The service of this scanner; its address is the scanner's, none meaning the default.
  [[nodiscard]] SorvikApi& api() { return *service; }
  [[nodiscard]] QString ip() const override;

  [[nodiscard]] const std::optional<MotorBoard>& motorBoard() const { return motor; }
  [[nodiscard]] const std::optional<RunState>& runState() const { return run; }
  [[nodiscard]] const std::optional<Battery>& battery() const { return batteryState; }
  [[nodiscard]] const std::optional<SdkStatus>& sdkStatus() const { return sdk; }
  [[nodiscard]] const std::optional<WifiStatusSorvik>& wifiStatus() const { return wifi; }
  [[nodiscard]] const std::optional<Camera>& camera() const { return cameraInfo; }
  // Whether the work page has shown the low-power warning; a battery above 20 % clears it.
  [[nodiscard]] bool isLowPowerWarned() const { return lowPowerWarned; }
  void setLowPowerWarned(bool warned) { lowPowerWarned = warned; }
  // Record points are always open on this generation.
  [[nodiscard]] bool recordPointStatus() const { return true; }

  // Starts software state, serial, camera, run state and storage side by side and returns at
  // once; their failures reach nobody.
  [[nodiscard]] QCoro::Task<ControlResult<void>> onConnected() override;
  [[nodiscard]] QCoro::Task<> onDisconnected() override;
  // "OnDeviceStatus" puts a SlamGen2Status of the params on the status stream, "OnBattery"
  // keeps the battery; unreadable params are logged and dropped.
  void onNotification(const DeviceNotification& notification) override;
  // Writes the entry of this scanner in "deviceInfoList" under the model's keys.
  [[nodiscard]] QCoro::Task<> saveDeviceStatus() override;

  // The known version without a request unless `force`; a version answer that is no record
  // of the model fails with badRecord.
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<qint64>>> getVersion(
      bool force = false) override;
  // Asks the scanner only when the serial is unknown, empty or the text "null".
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<QString>>> getSnCode() override;
  // 0 is StandBy, 1 Working, anything else Initiating; the cached value when the request
  // failed, none when the answer had no "status".
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<qint64>>> getWorkStatus() override;
  // On a failed request the work status is read once: true only when that reading succeeds
  // and reports working (start) or not working (stop).
  [[nodiscard]] QCoro::Task<ControlResult<bool>> startWork() override;
  [[nodiscard]] QCoro::Task<ControlResult<bool>> stopWork() override;
  // The latest status, even when the request failed.
  [[nodiscard]] QCoro::Task<ControlResult<StatusStream::Value>> getErrorStatus() override;
  [[nodiscard]] std::shared_ptr<const SlamGen2Status> errorStatus() const;
  // The status texts without those of a camera the camera information reports switched off.
  [[nodiscard]] QStringList errors() const override;
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<StorageStatus>>> getStorageStatus()
      override;
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<SdkStatus>>> getSdkStatus() override;
  // Also keeps the maintenance counters the run state carries.
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<RunState>>> getRunState();
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<MotorBoard>>> getMotorStatus();
  // This generation has no such request: always a record with every field unset.
  [[nodiscard]] QCoro::Task<ControlResult<BaseStatus>> getBaseStatus();
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<Battery>>> getBatteryStatus();
  // True only for a success whose data is 1.
  [[nodiscard]] QCoro::Task<ControlResult<bool>> formatSsd();

  [[nodiscard]] QCoro::Task<ControlResult<std::optional<Camera>>> getCameraConfigs();
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<bool>>> getIsCameraOn() override;
  [[nodiscard]] QCoro::Task<ControlResult<bool>> setCameraConfigs(CameraType camera,
                                                                  CameraControlType control,
                                                                  int param);
  // One camera by its name, or "all" without one.
  [[nodiscard]] QCoro::Task<ControlResult<bool>> capture(std::optional<CameraType> camera) override;
  // Sent as it stands: no range or run-state check, no toast.
  [[nodiscard]] QCoro::Task<ControlResult<bool>> setRotateSpeed(double speed) override;
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<bool>>> getRecordPointStatus() override;
  [[nodiscard]] QCoro::Task<ControlResult<bool>> openRecordPoint() override;
  [[nodiscard]] QCoro::Task<ControlResult<bool>> closeRecordPoint();
  // Fails with unimplemented: the generation records points by name.
  [[nodiscard]] QCoro::Task<ControlResult<bool>> recordPoint() override;
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<WifiStatusSorvik>>> getWifiStatus();
  // True when the scanner answers "setWifi" 1; any error gives false.
  [[nodiscard]] QCoro::Task<bool> setWifiCountryMode(QString code, int mode) override;
  // Whether the newest release of the scanner's own family is above its version.
  [[nodiscard]] QCoro::Task<ControlResult<bool>> isUpgradeNeeded() override;

 protected:
  SlamSeries2nd(const BaseSlamDevice& record, SlamControlContext& context);

  [[nodiscard]] SlamApi& slamApi() override { return *service; }
  [[nodiscard]] const SlamApi& slamApi() const override { return *service; }

  // Reads a version answer as the model's record and keeps it; its main version.
  [[nodiscard]] virtual ControlResult<qint64> takeVersions(const QJsonObject& data) = 0;
  // The board ids of the kept version record, none before one was read.
  [[nodiscard]] virtual std::optional<BoardIds> boardIds() const = 0;

  // The ids of any model record that names them like the scanner does.
  template <class Versions>
  [[nodiscard]] static BoardIds boardIdsOf(const Versions& v) {
    return {{v.rkUuid0, v.rkUuid1, v.rkUuid2},
            {v.fpgaUuid0, v.fpgaUuid1, v.fpgaUuid2},
            {v.mcuUuid0, v.mcuUuid1, v.mcuUuid2}};
  }
  // Reads `data` with the record's `map` into `slot`; its main version.
  template <class Versions>
  [[nodiscard]] static ControlResult<qint64> keepVersions(std::optional<Versions>& slot,
                                                          const QJsonObject& data) {
    auto read = Versions::map(data);
    if (!read) return controlFailure(ControlErrorCode::badRecord, read.error().detail);
    slot = std::move(*read);
    return slot->mainVersion();
  }

 private:
  // A fresh reading: the reported status, none for an answer without success or "status".
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<qint64>>> readWorkStatus();
  [[nodiscard]] QCoro::Task<ControlResult<bool>> changeWork(bool start);
  [[nodiscard]] ControlResult<void> takeStatus(const QJsonObject& params);
  [[nodiscard]] ControlResult<void> takeBattery(const QJsonObject& params);

  std::unique_ptr<SorvikApi> service;
  std::optional<MotorBoard> motor;
  std::optional<RunState> run;
  bool lowPowerWarned = false;
  std::optional<Battery> batteryState;
  std::optional<SdkStatus> sdk;
  std::optional<WifiStatusSorvik> wifi;
  std::optional<Camera> cameraInfo;
};

}  // namespace veyrun
