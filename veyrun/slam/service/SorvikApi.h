#pragma once

#include <memory>

#include "slam/service/SlamApi.h"

namespace veyrun {

// The service of a second-generation scanner (default address 10.201.126.1).
class SorvikApi : public SlamApi {
 public:
  explicit SorvikApi(SlamHttp& http, const SlamApiSettings& settings = {});

  [[nodiscard]] QCoro::Task<ResultData> getCameraInfo();
  [[nodiscard]] QCoro::Task<ResultData> setCameraConfigs(int camType, int controlType, int param);
  [[nodiscard]] QCoro::Task<ResultData> getProjectState();
  [[nodiscard]] QCoro::Task<ResultData> getBatteryStatus();
  // A non-finite speed gives code 1 and sends nothing.
  [[nodiscard]] QCoro::Task<ResultData> setRotateSpeed(double speed);
  [[nodiscard]] QCoro::Task<ResultData> getRunState();
  [[nodiscard]] QCoro::Task<ResultData> getMotorBoardStatus();
  [[nodiscard]] QCoro::Task<ResultData> getSsdInfo();
  // Connects within the format time-out (60 s by default).
  [[nodiscard]] QCoro::Task<ResultData> formatSsd();
  [[nodiscard]] QCoro::Task<ResultData> setWifiCountryCode(QString countryCode, int freq);
  [[nodiscard]] QCoro::Task<ResultData> controlByType(int actionType, int param);

 private:
  [[nodiscard]] QCoro::Task<ResultData> rotateSpeedRequest(const QString& speed);
};

// A new second-generation service on the production client, without an address.
[[nodiscard]] std::unique_ptr<SorvikApi> getSorvikApi();

}  // namespace veyrun
