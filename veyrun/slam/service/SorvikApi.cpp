/*
 * Maps scanner operations to GET requests under "/sorvik/", with arguments written as text query
 * parameters, and hands back the task of the inherited apiGet. The settings' host and port go to
 * the base class at construction, so the methods deal in paths and parameters only. setRotateSpeed
 * is the one coroutine here: it checks its number first and can end without a request.
 */
#include "slam/service/SorvikApi.h"

#include "slam/service/PathValue.h"

namespace veyrun {

SorvikApi::SorvikApi(SlamHttp& http, const SlamApiSettings& settings)
    : SlamApi(http, settings.sorvikHost, settings.port) {}

// Each call gives the caller its own object, on the client that SlamHttp::instance() returns.
std::unique_ptr<SorvikApi> getSorvikApi() {
  return std::make_unique<SorvikApi>(SlamHttp::instance());
}

QCoro::Task<ResultData> SorvikApi::getCameraInfo() {
  return apiGet(QStringLiteral("/sorvik/get_camera_info"));
}

QCoro::Task<ResultData> SorvikApi::setCameraConfigs(int camType, int controlType, int param) {
  return apiGet(QStringLiteral("/sorvik/set_camera_configs"),
                {.params = {{QStringLiteral("camType"), QString::number(camType)},
                            {QStringLiteral("controlType"), QString::number(controlType)},
                            {QStringLiteral("param"), QString::number(param)}}});
}

QCoro::Task<ResultData> SorvikApi::getProjectState() {
  return apiGet(QStringLiteral("/sorvik/get_proj_state"));
}

QCoro::Task<ResultData> SorvikApi::getBatteryStatus() {
  return apiGet(QStringLiteral("/sorvik/get_battery_state"));
}

// Takes finished text and checks nothing; setRotateSpeed must have checked the number before.
QCoro::Task<ResultData> SorvikApi::rotateSpeedRequest(const QString& speed) {
  // Built outside the coroutine: GCC 12 miscompiles string literals in its frames.
  return apiGet(QStringLiteral("/sorvik/set_motor_speed"),
                {.params = {{QStringLiteral("speed"), speed}}});
}

QCoro::Task<ResultData> SorvikApi::setRotateSpeed(double speed) {
  const auto checked = PathValue::number(speed);
  // The error's detail becomes the result, and rotateSpeedRequest is not reached.
  if (!checked) co_return refused(checked.error().detail);
  // The request takes the text by reference; awaiting it here keeps checked alive in this
  // coroutine's frame until the request is done.
  co_return co_await rotateSpeedRequest(*checked);
}

QCoro::Task<ResultData> SorvikApi::getRunState() {
  return apiGet(QStringLiteral("/sorvik/get_run_state"));
}

QCoro::Task<ResultData> SorvikApi::getMotorBoardStatus() {
  return apiGet(QStringLiteral("/sorvik/get_motor_board_state"));
}

QCoro::Task<ResultData> SorvikApi::getSsdInfo() {
  return apiGet(QStringLiteral("/sorvik/get_ssd_info"));
}

QCoro::Task<ResultData> SorvikApi::formatSsd() {
  return apiGet(QStringLiteral("/sorvik/format_storage"));
}

QCoro::Task<ResultData> SorvikApi::setWifiCountryCode(QString countryCode, int freq) {
  return apiGet(QStringLiteral("/sorvik/set_wifi_country_mode"),
                {.params = {{QStringLiteral("countryCode"), countryCode},
                            {QStringLiteral("freq"), QString::number(freq)}}});
}

// The first key has an underscore, unlike "camType" or "countryCode". The spelling is part of the
// request, so keep it.
QCoro::Task<ResultData> SorvikApi::controlByType(int actionType, int param) {
  return apiGet(QStringLiteral("/sorvik/control_by_type"),
                {.params = {{QStringLiteral("action_type"), QString::number(actionType)},
                            {QStringLiteral("param"), QString::number(param)}}});
}

}  // namespace veyrun
