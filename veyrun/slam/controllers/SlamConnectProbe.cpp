/*
 * Checks whether a stored scanner can be reached and is the expected one. validate picks the path
 * by the Wi-Fi name: a scanner's own access point leads to repeated work-status requests, another
 * network to a single serial-number request. Both paths send their requests through withinLimit,
 * which races each one against a detached timer. The two sides share a cancel token and two flags,
 * so whichever ends first tells the other.
 */
#include "slam/controllers/SlamConnectProbe.h"

#include <QJsonObject>
#include <QLoggingCategory>

#include "slam/controllers/SlamDevice.h"
#include "slam/models/JsonReader.h"
#include "slam/models/SlamModelTable.h"
#include "slam/service/SlamApi.h"
#include "utils/Detached.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcProbe, "veyrun.slam.repository.probe", QtInfoMsg)

const QString slamConnectProbeTag = QStringLiteral("SlamConnectionExt");
const QString logOperation = QStringLiteral("getNetWorkEnabled");

// Wi-Fi names are compared without regard to case or surrounding blanks.
QString normalised(const QString& name) {
  return name.trimmed().toUpper();
}

// Ends the request at the limit unless it has ended by itself. Touches only shared state after
// the wait, so it may outlive the probe that started it.
QCoro::Task<> cancelAtLimit(SlamRepositoryClock* clock, std::chrono::milliseconds limit,
                            CancelToken token, std::shared_ptr<bool> finished,
                            std::shared_ptr<bool> expired) {
  co_await clock->sleep(limit);
  // The expired flag is set before the cancel, so a request that resumes from within cancel
  // already finds it set.
  if (*finished) co_return;
  *expired = true;
  token.cancel(QStringLiteral("probe limit reached"));
}

}  // namespace

SlamConnectProbe::SlamConnectProbe(SlamHttp& http, SlamApiSettings api, SlamRepositoryClock& clock,
                                   SlamRepositoryTimings timings)
    : http(http), api(std::move(api)), clock(clock), timings(timings) {}

// Taking the request by value keeps the lambda and its captures in this frame until its coroutine
// ends; a lambda coroutine reads captures from the lambda object, not from a copy of its own.
QCoro::Task<SlamConnectProbe::Limited> SlamConnectProbe::withinLimit(Request request) {
  CancelToken token;
  auto finished = std::make_shared<bool>(false);
  auto expired = std::make_shared<bool>(false);
  // The timer starts before the request and is not awaited. After an early answer it sleeps on to
  // the limit, finds finished set and does nothing.
  detach(cancelAtLimit(&clock, timings.probeLimit, token, finished, expired));
  ResultData result = co_await request(token);
  *finished = true;
  co_return Limited{std::move(result), *expired};
}

QCoro::Task<SlamConnectErrorState> SlamConnectProbe::validate(std::shared_ptr<SlamDevice> device,
                                                              QString currentWifi) {
  if (!device) co_return SlamConnectErrorState::disconnected;
  const QString address = device->ip();
  if (slamWifiConfig().isSlam(currentWifi)) {
    // Being on another scanner's access point means this one is out of reach, so no request is
    // sent. A device without a stored name compares as empty.
    if (normalised(currentWifi) != normalised(device->ssid.value_or(QString()))) {
      co_return SlamConnectErrorState::disconnected;
    }
    co_return co_await onScannerWifi(device, address);
  }
  co_return co_await onSharedNetwork(device, address);
}

QCoro::Task<SlamConnectErrorState> SlamConnectProbe::onScannerWifi(
    std::shared_ptr<SlamDevice> device, QString address) {
  bool answered = false;
  for (int attempt = 1; attempt <= timings.workStatusAttempts && !answered; ++attempt) {
    Request request = [this, address](CancelToken token) -> QCoro::Task<ResultData> {
      // Each attempt uses its own SlamApi aimed at the stored address; it lives in the coroutine's
      // frame until the answer is in.
      SlamApi target(http, api);
      target.setIp(address);
      co_return co_await target.getWorkStatus(std::move(token));
    };
    const Limited reply = co_await withinLimit(std::move(request));
    answered = reply.result.isSuccess();
    // The wait follows every failed attempt, the last one included.
    if (!answered) co_await clock.sleep(timings.workStatusRetryWait);
  }
  if (!answered) {
    LogUtils::e(slamConnectProbeTag, logOperation,
                QStringLiteral("sdk not started ") + device->ssid.value_or(QString()));
    co_return SlamConnectErrorState::errorSlamSdk;
  }
  // The work status says nothing about identity, so the stored record must at least hold a serial
  // number; it is not compared with the scanner's here.
  if (!device->sn || device->sn->isEmpty()) {
    const QString why = QStringLiteral("the stored device has no serial number");
    LogUtils::e(slamConnectProbeTag, logOperation, QStringLiteral("SDK error ") + why);
    qCDebug(lcProbe).noquote() << "getSnCode:" + why;
    co_return SlamConnectErrorState::disconnected;
  }
  co_return SlamConnectErrorState::connected;
}

QCoro::Task<SlamConnectErrorState> SlamConnectProbe::onSharedNetwork(
    std::shared_ptr<SlamDevice> device, QString address) {
  Request request = [this, address](CancelToken token) -> QCoro::Task<ResultData> {
    SlamApi target(http, api);
    target.setIp(address);
    co_return co_await target.getSnCode(std::move(token));
  };
  Limited reply = co_await withinLimit(std::move(request));
  // Past the limit, even a success that still came back counts as a timeout.
  if (reply.expired) reply.result = ResultData::error({RpcCode::timeout(), std::nullopt});
  std::optional<QString> serial;
  if (reply.result.isSuccess() && reply.result.data && reply.result.data->isObject()) {
    JsonReader in(reply.result.data->toObject());
    serial = in.optionalText("serialNo");
  }
  qCDebug(lcProbe).noquote() << "getSnCode:" + serial.value_or(QStringLiteral("null"));
  if (!reply.result.isSuccess()) co_return SlamConnectErrorState::disconnected;
  // Both serials must be present and exactly equal; two missing ones do not match.
  const bool same = serial && device->sn && *serial == *device->sn;
  co_return same ? SlamConnectErrorState::connected : SlamConnectErrorState::disconnected;
}

}  // namespace veyrun
