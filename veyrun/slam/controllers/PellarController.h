#pragma once

#include <memory>
#include <optional>

#include "slam/controllers/SlamDevice.h"
#include "slam/models/BaseStatus.h"
#include "slam/models/DeviceCodes.h"
#include "slam/models/DeviceState.h"
#include "slam/models/OptionalSettings.h"
#include "slam/models/PellarErrorStatus.h"
#include "slam/models/PellarVersions.h"
#include "slam/models/SlamMotorStatus.h"
#include "slam/models/WifiStatusPellar.h"
#include "slam/service/PellarApi.h"

namespace veyrun {

// The controller of a first-generation scanner (`pellar`) on its HTTP API. Each query keeps
// its last successful answer; a failed request leaves every cache as it was. Callers get
// the cached records themselves. UI thread only.
class PellarController : public SlamDevice {
  Q_OBJECT

 public:
  // Built by SlamControllerFactory, which also starts the watch of the connection state.
  PellarController(const BaseSlamDevice& record, SlamControlContext& context);

  [[nodiscard]] SlamDeviceType deviceType() const override { return SlamDeviceType::pellar; }
  [[nodiscard]] QString ip() const override;
  [[nodiscard]] const std::optional<PellarVersions>& versions() const { return versionRecord; }
  [[nodiscard]] const SlamVersionInfo* versionInfo() const override {
    return versionRecord ? &*versionRecord : nullptr;
  }
  [[nodiscard]] const std::optional<DeviceCodes>& deviceCodes() const { return codes; }
  [[nodiscard]] const std::optional<BaseStatus>& baseStatus() const { return base; }
  [[nodiscard]] const std::optional<SlamMotorStatus>& motorStatus() const { return motor; }
  [[nodiscard]] const std::optional<WifiStatusPellar>& wifiStatus() const { return wifi; }
  [[nodiscard]] const std::optional<SdkStatus>& sdkStatus() const { return sdk; }
  [[nodiscard]] bool recordPointStatus() const { return recordPointOpen; }
  [[nodiscard]] bool isCameraOn() const { return cameraOn; }
  [[nodiscard]] double interval() const { return photoInterval; }
  [[nodiscard]] qint64 exposureFrequency() const { return exposure; }
  [[nodiscard]] const OptionalSettings& optionalSettings() const { return optional; }
  [[nodiscard]] qint64 remainPhotoCount() const { return remainPhotos; }

  // Awaits serial, device codes, version, work status, maintenance and error status in
  // this order; the first error ends the sequence and is returned.
  [[nodiscard]] QCoro::Task<ControlResult<void>> onConnected() override;
  [[nodiscard]] QCoro::Task<> onDisconnected() override;
  // "OnDeviceStatus" puts a PellarErrorStatus of the params on the status stream.
  void onNotification(const DeviceNotification& notification) override;
  [[nodiscard]] QCoro::Task<> saveDeviceStatus() override;

  // A version answer without "x8" fails with badRecord.
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<qint64>>> getVersion(
      bool force = false) override;
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<QString>>> getSnCode() override;
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<DeviceCodes>>> getDeviceCodes();
  // A fresh version first; -1 without any request when no version was ever known, -1 too
  // when the answer has no "status".
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<qint64>>> getWorkStatus() override;
  [[nodiscard]] QCoro::Task<ControlResult<bool>> startWork() override;
  [[nodiscard]] QCoro::Task<ControlResult<bool>> stopWork() override;
  // At most three start (or end) requests until the run state is `target`; before each
  // re-send the state is read again after a pause, so a scan is never started twice. An
  // answer "NO_SD_CARD" ends it with noSdCard.
  [[nodiscard]] QCoro::Task<ControlResult<bool>> setWorkStateWithRetry(DeviceState target);
  // Drops "statusCode3" unless the version decodes it; the latest status, even on a failure.
  [[nodiscard]] QCoro::Task<ControlResult<StatusStream::Value>> getErrorStatus() override;
  [[nodiscard]] std::shared_ptr<const PellarErrorStatus> errorStatus() const;
  // Without the camera switched on, its texts are left out.
  [[nodiscard]] QStringList errors() const override;
  [[nodiscard]] bool isRtkPlugged() const;
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<StorageStatus>>> getStorageStatus()
      override;
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<SdkStatus>>> getSdkStatus() override;
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<SlamMotorStatus>>> getMotorStatus();
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<BaseStatus>>> getBaseStatus();
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<SlamTakeCareInfo>>> getTakeCareInfo();
  // 0 without data.
  [[nodiscard]] QCoro::Task<ControlResult<qint64>> getRemainPhotoCount();

  [[nodiscard]] QCoro::Task<ControlResult<std::optional<bool>>> getIsCameraOn() override;
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<bool>>> setCameraStatus(bool on);
  // Always both cameras ("all"): the scanner takes no other value.
  [[nodiscard]] QCoro::Task<ControlResult<bool>> capture(std::optional<CameraType> camera) override;
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<qint64>>> getExposureFrequency();
  [[nodiscard]] QCoro::Task<ControlResult<bool>> setExposureFrequency(int value);
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<double>>> getTakePhotoInterval();
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<bool>>> setTakePhotoInterval(double value);
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<OptionalSettings>>> getOptionalSettings();
  // Absent fields of `settings` are sent with the cached values.
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<bool>>> setOptionalSettings(
      OptionalSettings settings);
  // 0.5 to 1.0; never while working. Tells the user the outcome by a toast.
  [[nodiscard]] QCoro::Task<ControlResult<bool>> setRotateSpeed(double speed) override;
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<bool>>> getRecordPointStatus() override;
  [[nodiscard]] QCoro::Task<ControlResult<bool>> setRecordPointStatus(bool open);
  [[nodiscard]] QCoro::Task<ControlResult<bool>> openRecordPoint() override;
  [[nodiscard]] QCoro::Task<ControlResult<bool>> closeRecordPoint();
  [[nodiscard]] QCoro::Task<ControlResult<bool>> recordPoint() override;
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<WifiStatusPellar>>> getWifiStatus();
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<QString>>> setWifiCountryCode(QString code);
  [[nodiscard]] QCoro::Task<ControlResult<std::optional<qint64>>> setWifiMode(int mode);
  // True when the scanner took both; any error gives false.
  [[nodiscard]] QCoro::Task<bool> setWifiCountryMode(QString code, int mode) override;
  // Whether the newest known firmware of the family is above the system module's version.
  [[nodiscard]] QCoro::Task<ControlResult<bool>> isUpgradeNeeded() override;

 protected:
  [[nodiscard]] SlamApi& slamApi() override { return *api; }
  [[nodiscard]] const SlamApi& slamApi() const override { return *api; }

 private:
  void toast(const QString& key, const QString& english) const;

  std::unique_ptr<PellarApi> api;
  std::optional<PellarVersions> versionRecord;
  std::optional<DeviceCodes> codes;
  std::optional<BaseStatus> base;
  std::optional<SlamMotorStatus> motor;
  std::optional<WifiStatusPellar> wifi;
  std::optional<SdkStatus> sdk;
  bool recordPointOpen = false;
  bool cameraOn = true;
  double photoInterval = 1;
  qint64 exposure = 1;
  OptionalSettings optional;
  qint64 remainPhotos = 0;
};

}  // namespace veyrun
