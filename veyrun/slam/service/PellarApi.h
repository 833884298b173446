#pragma once

#include <memory>

#include "slam/models/OptionalSettings.h"
#include "slam/service/SlamApi.h"

namespace veyrun {

// The service of a first-generation scanner (default address 192.168.10.1).
class PellarApi : public SlamApi {
 public:
  explicit PellarApi(SlamHttp& http, const SlamApiSettings& settings = {});

  [[nodiscard]] QCoro::Task<ResultData> getRemainPhotoCount();
  // POST "/slam/set_state" with {"rotateSpeed": speed}; the scanner takes 0.5 to 1.0.
  [[nodiscard]] QCoro::Task<ResultData> setMotorSpeed(double rotateSpeed);
  // The present fields as query parameters.
  [[nodiscard]] QCoro::Task<ResultData> setOptionalSettings(OptionalSettings settings);
  [[nodiscard]] QCoro::Task<ResultData> getOptionalSettings();
  [[nodiscard]] QCoro::Task<ResultData> setCameraStatus(bool on);
  [[nodiscard]] QCoro::Task<ResultData> getCameraStatus();
  [[nodiscard]] QCoro::Task<ResultData> setExposureFrequency(int param);
  [[nodiscard]] QCoro::Task<ResultData> getExposureFrequency();
  [[nodiscard]] QCoro::Task<ResultData> getTakePhotoInterval();
  // A non-finite interval gives code 1 and sends nothing.
  [[nodiscard]] QCoro::Task<ResultData> setTakePhotoInterval(double interval);
  [[nodiscard]] QCoro::Task<ResultData> openRecordPoint();
  [[nodiscard]] QCoro::Task<ResultData> closeRecordPoint();
  [[nodiscard]] QCoro::Task<ResultData> getRecordPointStatus();
  [[nodiscard]] QCoro::Task<ResultData> recordPoint();
  [[nodiscard]] QCoro::Task<ResultData> getSlamMotorStatus();
  [[nodiscard]] QCoro::Task<ResultData> getSlamStatus();
  [[nodiscard]] QCoro::Task<ResultData> getDeviceCodes();
  [[nodiscard]] QCoro::Task<ResultData> getSlamSDCardStatus();
  [[nodiscard]] QCoro::Task<ResultData> setWifiMode(int mode);
  // Anything but two letters gives code 1 and sends nothing.
  [[nodiscard]] QCoro::Task<ResultData> setWifiCountryCode(QString countryCode);
};

// A new first-generation service on the production client, without an address.
[[nodiscard]] std::unique_ptr<PellarApi> getPellarApi();

}  // namespace veyrun
