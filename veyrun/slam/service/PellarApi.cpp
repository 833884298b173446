/*
 * Adds the first generation's own operations to those of SlamApi. An operation builds a path with
 * its query or JSON parameters and hands it to the inherited apiGet or apiPost, which put the
 * scanner's origin in front. Values written into the path text are fixed words, integers or texts
 * passed by PathValue; a value that fails its check ends as a refused result before any request
 * starts. The objects hold no state beyond the base class's address and client.
 */
#include "slam/service/PellarApi.h"

#include <QJsonObject>

#include "slam/service/PathValue.h"

namespace veyrun {

PellarApi::PellarApi(SlamHttp& http, const SlamApiSettings& settings)
    : SlamApi(http, settings.pellarHost, settings.port) {}

std::unique_ptr<PellarApi> getPellarApi() {
  return std::make_unique<PellarApi>(SlamHttp::instance());
}

// Only a 404 is rewritten to a successful 0. A time-out or a 503 comes back as the failure it is,
// so that "could not ask" is not mistaken for "no photos".
QCoro::Task<ResultData> PellarApi::getRemainPhotoCount() {
  ResultData answer = co_await apiGet(QStringLiteral("/slam/get_remain_photo_count"));
  // A scanner with no photo waiting may answer 404 rather than a count of 0.
  if (answer.httpStatus == 404) co_return ResultData::success(QJsonValue(0));
  co_return answer;
}

// The speed is sent as a JSON number without a range check here, so keeping it within the
// scanner's range is up to the caller.
QCoro::Task<ResultData> PellarApi::setMotorSpeed(double rotateSpeed) {
  return apiPost(QStringLiteral("/slam/set_state"),
                 {.params = QJsonObject{{QStringLiteral("rotateSpeed"), rotateSpeed}}});
}

QCoro::Task<ResultData> PellarApi::setOptionalSettings(OptionalSettings settings) {
  QueryParams params;
  // The test is for presence, not for a non-zero value: usbMode 1 and logLocation 0 with the rest
  // absent give usbMode=1 and logLocation=0. With no field set the request still goes out, without
  // parameters.
  const auto add = [&params](const char* key, const std::optional<qint64>& value) {
    if (value) params.emplace_back(QString::fromLatin1(key), QString::number(*value));
  };
  add("usbMode", settings.usbMode);
  add("logLocation", settings.logLocation);
  add("workWithoutCamera", settings.workWithoutCamera);
  add("workWithoutSdCard", settings.workWithoutSdCard);
  return apiGet(QStringLiteral("/slam/set_optional_settings"), {.params = std::move(params)});
}

QCoro::Task<ResultData> PellarApi::getOptionalSettings() {
  return apiGet(QStringLiteral("/slam/get_optional_settings"));
}

// The scanner is sent the words "true" and "false", not 1 and 0.
QCoro::Task<ResultData> PellarApi::setCameraStatus(bool on) {
  return apiGet(QStringLiteral("/slam/set_camera_status?status=") +
                (on ? QStringLiteral("true") : QStringLiteral("false")));
}

QCoro::Task<ResultData> PellarApi::getCameraStatus() {
  return apiGet(QStringLiteral("/slam/get_camera_status"));
}

QCoro::Task<ResultData> PellarApi::setExposureFrequency(int param) {
  return apiGet(QStringLiteral("/slam/set_cam_exposure_param"),
                {.params = {{QStringLiteral("param"), QString::number(param)}}});
}

QCoro::Task<ResultData> PellarApi::getExposureFrequency() {
  return apiGet(QStringLiteral("/slam/get_cam_exposure_param"));
}

QCoro::Task<ResultData> PellarApi::getTakePhotoInterval() {
  return apiGet(QStringLiteral("/slam/get_take_photo_interval"));
}

// This is a coroutine, unlike the methods that just return apiGet's task, because it may finish
// without a request. An interval of 2.0 is sent as interval=2; zero and negative intervals are
// sent too.
QCoro::Task<ResultData> PellarApi::setTakePhotoInterval(double interval) {
  const auto checked = PathValue::number(interval);
  if (!checked) co_return refused(checked.error().detail);
  co_return co_await apiGet(QStringLiteral("/slam/set_take_photo_interval?interval=") + *checked);
}

QCoro::Task<ResultData> PellarApi::openRecordPoint() {
  return apiGet(QStringLiteral("/slam/open_record_point"));
}

QCoro::Task<ResultData> PellarApi::closeRecordPoint() {
  return apiGet(QStringLiteral("/slam/close_record_point"));
}

QCoro::Task<ResultData> PellarApi::getRecordPointStatus() {
  return apiGet(QStringLiteral("/slam/get_record_point_status"));
}

QCoro::Task<ResultData> PellarApi::recordPoint() {
  return apiGet(QStringLiteral("/slam/record_point"));
}

QCoro::Task<ResultData> PellarApi::getSlamMotorStatus() {
  return apiGet(QStringLiteral("/slam/get_motor_status"));
}

QCoro::Task<ResultData> PellarApi::getSlamStatus() {
  return apiGet(QStringLiteral("/slam/get_device_status"));
}

QCoro::Task<ResultData> PellarApi::getDeviceCodes() {
  return apiGet(QStringLiteral("/slam/get_device_code"));
}

QCoro::Task<ResultData> PellarApi::getSlamSDCardStatus() {
  return apiGet(QStringLiteral("/slam/get_sd_card_status"));
}

// A decimal integer holds only digits and perhaps a minus sign, so it needs no PathValue check.
QCoro::Task<ResultData> PellarApi::setWifiMode(int mode) {
  return apiGet(QStringLiteral("/slam/set_wifi_mode?mode=") + QString::number(mode));
}

// The code is sent in the letter case given; nothing here converts it to capitals.
QCoro::Task<ResultData> PellarApi::setWifiCountryCode(QString countryCode) {
  const auto checked = PathValue::countryCode(countryCode);
  if (!checked) co_return refused(checked.error().detail);
  co_return co_await apiGet(QStringLiteral("/slam/set_wifi_country_code?countryCode=") + *checked);
}

}  // namespace veyrun
