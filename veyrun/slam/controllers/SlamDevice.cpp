/*
 * Carries the requests, connection state and link of one scanner for the model controllers. A
 * model's operation goes through `request`, which repeats it in `send` and hands the result to
 * `processResult`, where a success marks the device connected. The link feeds the same state from
 * the other side: `setIp` obtains it, `setRpc` watches it and passes its notifications to the
 * model. Changes meet in `setConnectState`, and once `startWatching` has run they start the
 * model's `onConnected` or `onDisconnected`. The device may be destroyed during a wait, so `send`
 * and `connect` hold a QPointer to notice it.
 */
#include "slam/controllers/SlamDevice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QUuid>

#include "app/Messages.h"
#include "slam/controllers/DeviceInfoList.h"
#include "slam/controllers/WifiControl.h"
#include "slam/models/SlamFailureException.h"
#include "slam/service/SlamApi.h"
#include "slam/service/SlamRpcPool.h"
#include "slam/src/protocol/SlamRpc.h"
#include "utils/Detached.h"
#include "utils/log/DeviceLog.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(lcDevice, "veyrun.slam.device", QtInfoMsg)

const QString deviceTagText = QStringLiteral("Device");

QString newUuid() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The JSON text of a result's data; scalars as JSON writes them.
QString dataText(const std::optional<QJsonValue>& data) {
  if (!data || data->isUndefined()) return {};
  if (data->isObject()) {
    return QString::fromUtf8(QJsonDocument(data->toObject()).toJson(QJsonDocument::Compact));
  }
  if (data->isArray()) {
    return QString::fromUtf8(QJsonDocument(data->toArray()).toJson(QJsonDocument::Compact));
  }
  // QJsonDocument takes only an object or an array at its root, so a scalar is written inside an
  // array and the brackets are cut off: 5 becomes "[5]", then "5".
  const QByteArray wrapped = QJsonDocument(QJsonArray{*data}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

}  // namespace

// Both ids are new for each controller, so two controllers built from the same record differ in
// `id()`, which also goes into the device-info entry.
SlamDevice::SlamDevice(const BaseSlamDevice& record, SlamControlContext& context)
    : BaseSlamDevice(record), context(context), deviceTag(newUuid()), deviceId(newUuid()) {
  // The run state is the controller's, never the stored record's.
  state.reset();
  workStatus.reset();
}

SlamDevice::~SlamDevice() {
  // The link can live on in the pool, and its listener captures this device, so the listener has
  // to end here.
  notificationWatch.cancel();
  handOverLink();
}

void SlamDevice::setConnectState(SlamConnectErrorState next) {
  // `linkState` starts as disconnected, so without `stateEverSet` a first report of disconnected
  // would look like a repeat and notify nobody.
  if (stateEverSet && next == linkState) return;
  stateEverSet = true;
  linkState = next;
  emit connectStateChanged(next);
}

void SlamDevice::startWatching() {
  if (watching) return;
  watching = true;
  // Connected before the first run below, so a change made while that handler runs is delivered
  // too.
  QObject::connect(this, &SlamDevice::connectStateChanged, this,
                   [this](SlamConnectErrorState next) { detach(runStateHandler(next)); });
  detach(runStateHandler(linkState));
}

QCoro::Task<> SlamDevice::runStateHandler(SlamConnectErrorState next) {
  if (next == SlamConnectErrorState::connected) {
    // A failure here is only logged; the connection state stays connected.
    const ControlResult<void> done = co_await onConnected();
    if (!done)
      LogUtils::e(QStringLiteral("SlamDevice"), QStringLiteral("state"), done.error().detail);
  } else if (next == SlamConnectErrorState::disconnected) {
    co_await onDisconnected();
  }
}

QCoro::Task<> SlamDevice::disconnectedBase() {
  // Listeners see the status go before the wait for the save begins.
  statusValues.add(nullptr);
  co_await saveDeviceStatus();
}

void SlamDevice::setIp(const std::optional<QString>& address) {
  slamApi().setIp(address);
  if (!address || !context.rpcPool) return;
  // The parsed address only: a host name in the record must never be looked up.
  const std::optional<QString> host = slamApi().address();
  if (!host) return;
  // Taking the same host again would hand over a link in use and start it anew.
  if (link && link->host() == *host) return;
  setRpc(context.rpcPool->obtainRpc(*host, context.rpcPort));
}

void SlamDevice::handOverLink() {
  // The watch goes first, so that closing the old link cannot report this device as disconnected.
  QObject::disconnect(linkStateWatch);
  if (!link) return;
  SlamRpc& old = *link;
  // Cleared before the release, so `rpc()` no longer offers a link that is being given back; `old`
  // keeps the reference for the calls below.
  link.clear();
  if (context.rpcPool) {
    context.rpcPool->releaseRpc(old);
  } else {
    old.disconnect();
  }
}

// The old link is given up before `link` is overwritten, since `handOverLink` finds it there. The
// old notification listener is cancelled before the new one is stored, so notifications come from
// one link at a time.
void SlamDevice::setRpc(SlamRpc& next) {
  handOverLink();
  link = &next;
  next.setAutoReconnect(true);
  detach(next.connect());
  notificationWatch.cancel();
  linkStateWatch = QObject::connect(&next, &BaseSlamRpc::connectionStateChanged, this,
                                    [this](ConnectionState linkNow) {
                                      // Any other link state, such as one on the way to connected,
                                      // leaves the device's state as it was.
                                      if (linkNow == ConnectionState::connected) {
                                        setConnectState(SlamConnectErrorState::connected);
                                      } else if (linkNow == ConnectionState::disconnected) {
                                        setConnectState(SlamConnectErrorState::disconnected);
                                      }
                                    });
  notificationWatch = next.eventBus().listen([this](const DeviceNotification& notification) {
    qCDebug(lcDevice).noquote() << "onNotification: " + notification.toString();
    onNotification(notification);
  });
}

QCoro::Task<ControlResult<ResultData>> SlamDevice::send(ApiCall call, Attempts attempts) {
  // The device can be destroyed during any wait below. After each one `self` is checked before the
  // loop goes on, and locals carry the rest.
  const QPointer<SlamDevice> self(this);
  // A copy: the device may be gone while the back-off waits.
  const RetryBackoff backoff = context.backoff;
  const auto gone = [] {
    return controlFailure(ControlErrorCode::deviceGone, QStringLiteral("device destroyed"));
  };
  QString failureText;
  std::optional<QString> otherFailure;
  const int maxAttempts = attempts == Attempts::once ? 1 : backoff.maxAttempts;
  for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
    if (attempt > 1) {
      qCDebug(lcDevice) << "retry";
      // The second attempt waits `delayAfter(1)`, the third `delayAfter(2)`. Without a `sleep`
      // function the attempts follow each other at once.
      if (backoff.sleep) co_await backoff.sleep(backoff.delayAfter(attempt - 1));
      if (!self) co_return gone();
    }
    std::optional<ResultData> result;
    // The handlers only note what was thrown, because the check of `self` has to come before any
    // decision to retry.
    bool thrownFailure = false;
    try {
      result = co_await call();
    } catch (const SlamFailureException& e) {
      thrownFailure = true;
      failureText = e.message();
    } catch (const std::exception& e) {
      qCDebug(lcDevice) << "exception is not recognized";
      otherFailure = QString::fromUtf8(e.what());
    }
    if (!self) co_return gone();
    // An unrecognised exception ends the loop even when attempts remain.
    if (otherFailure) break;
    if (thrownFailure) continue;
    if (!result) {
      LogUtils::i(deviceTagText, QStringLiteral("send"),
                  QStringLiteral("SlamFailureException: result is null"));
      failureText = Messages::text(QStringLiteral("requestNoResponse"),
                                   QStringLiteral("Request No Response"));
    } else if (result->isSuccess()) {
      co_return *result;
    } else {
      // Each failed attempt replaces the text, so the last one decides the outcome. A missing
      // message becomes "Request Failed", but an empty one stays empty and leads to the plain
      // error result at the end.
      failureText = result->state.message.value_or(
          Messages::text(QStringLiteral("requestError"), QStringLiteral("Request Failed")));
    }
  }
  if (!otherFailure && !failureText.isEmpty()) {
    LogUtils::e(deviceTagText, QStringLiteral("send"),
                QStringLiteral("slam状态请求失败, 原因 ") + failureText);
    co_return controlFailure(ControlErrorCode::requestFailed, failureText);
  }
  const QString message = otherFailure.value_or(failureText);
  const QString described =
      otherFailure ? message : QStringLiteral("SlamFailureException: ") + message;
  LogUtils::e(deviceTagText, QStringLiteral("send"),
              QStringLiteral("slam状态请求失败, ") + described);
  // This is a value, not an error, so callers that test only the ControlResult must still look at
  // `isSuccess()`.
  co_return ResultData::error(RpcState::error(message));
}

QCoro::Task<ControlResult<ResultData>> SlamDevice::request(QString operationTag, ApiRequest call,
                                                           Attempts attempts) {
  // Named before it is awaited: GCC 12 destroys a closure temporary of a co_await expression
  // twice.
  ApiCall attempt = [call = std::move(call)]() -> QCoro::Task<std::optional<ResultData>> {
    // The result is always present in the optional, so requests made this way never reach the
    // no-result branch of `send`.
    co_return co_await call();
  };
  auto sent = co_await send(std::move(attempt), attempts);
  // An error from `send` skips this step: it changes neither the failure count nor the device log,
  // and after deviceGone no member is touched.
  if (sent) processResult(*sent, operationTag);
  co_return sent;
}

QCoro::Task<ControlResult<bool>> SlamDevice::requestSucceeded(QString operationTag,
                                                              ApiRequest call) {
  // An error means the request failed with a text or the device is gone; false means an answer
  // came back without success.
  const auto answer = co_await request(std::move(operationTag), std::move(call));
  if (!answer) co_return passOn(answer);
  co_return answer->isSuccess();
}

ControlResult<QJsonObject> SlamDevice::objectData(const QJsonValue& data) {
  if (!data.isObject()) {
    return controlFailure(ControlErrorCode::badRecord, QStringLiteral("data is no object"));
  }
  return data.toObject();
}

std::optional<QJsonObject> SlamDevice::objectOf(const ResultData& result) {
  // Unlike `objectData`, data of another kind gives none here instead of a badRecord error.
  if (!result.data || !result.data->isObject()) return std::nullopt;
  return result.data->toObject();
}

QJsonValue SlamDevice::orNull(const std::optional<double>& value) {
  // Only a missing number becomes null; 0 is kept as 0.
  return value ? QJsonValue(*value) : QJsonValue();
}

QCoro::Task<ControlResult<bool>> SlamDevice::setCloudPointStatus(int status) {
  const bool start = status == 1;
  ApiRequest call = [this, start] {
    return start ? slamApi().startCloudPoint() : slamApi().stopCloudPoint();
  };
  co_return co_await requestSucceeded(
      start ? QStringLiteral("startCloudPoint") : QStringLiteral("stopCloudPoint"),
      std::move(call));
}

QCoro::Task<ControlResult<bool>> SlamDevice::setRecordPointName(int index, QString name) {
  // The name is captured by value because the call may run again for each attempt, long after the
  // caller's arguments are gone.
  ApiRequest call = [this, index, name] { return slamApi().setRecordPointName(index, name); };
  co_return co_await requestSucceeded(QStringLiteral("setRecordPointName"), std::move(call));
}

QCoro::Task<ControlResult<std::optional<qint64>>> SlamDevice::fetchVersion(bool force,
                                                                           VersionReader take) {
  if (mainVersion && !force) co_return copyOf(mainVersion);
  ApiRequest call = [this] { return slamApi().getVersion(); };
  const auto answer = co_await request(QStringLiteral("getVersion"), std::move(call));
  if (!answer) co_return passOn(answer);
  // An answer without data keeps the known version, and a record that `take` cannot read leaves it
  // too. A record read without a main version clears it, so the next call asks the scanner again
  // even without `force`.
  if (answer->data) {
    const auto data = objectData(*answer->data);
    if (!data) co_return passOn(data);
    const auto main = take(*data);
    if (!main) co_return passOn(main);
    mainVersion = *main;
  }
  co_return copyOf(mainVersion);
}

QCoro::Task<ControlResult<bool>> SlamDevice::captureWith(QString camera) {
  ApiRequest call = [this, camera] { return slamApi().capture(camera); };
  const auto answer = co_await request(QStringLiteral("capture"), std::move(call));
  if (!answer) co_return passOn(answer);
  if (!answer->isSuccess()) co_return false;
  const auto data = objectOf(*answer);
  // A success whose data is missing, is no object or has another "status" counts as not captured.
  co_return data&& JsonReader::integerOf(data->value(QStringLiteral("status"))) == 1;
}

QJsonObject SlamDevice::infoEntry(const QString& typeText, const QString& versionKey) const {
  const std::optional<LocationPosition> position =
      context.lastPosition ? context.lastPosition() : std::nullopt;
  // Unknown values are written as null, so the entry has the same keys whether or not the serial,
  // version or position is known.
  const QJsonValue null;
  return {
      {QStringLiteral("device_type"), typeText},
      {QStringLiteral("id"), id()},
      {QStringLiteral("isUploaded"), false},
      {QStringLiteral("sn"), sn ? QJsonValue(*sn) : null},
      {versionKey, mainVersion ? QJsonValue(*mainVersion) : null},
      {QStringLiteral("latitude"), position ? QJsonValue(position->latitude) : null},
      {QStringLiteral("longitude"), position ? QJsonValue(position->longitude) : null},
  };
}

QCoro::Task<> SlamDevice::writeInfoEntry(QJsonObject entry, QString logPrefix) {
  // Nothing of the device is used after this wait, so the entry can finish saving when the device
  // is already gone.
  const auto written = co_await context.deviceInfo.saveEntry(std::move(entry));
  if (!written) {
    LogUtils::e(deviceTagText, QStringLiteral("saveDeviceStatus"),
                QStringLiteral("deviceInfoList not written: ") + written.error().detail);
    co_return;
  }
  LogUtils::i(deviceTagText, QStringLiteral("saveDeviceStatus"), logPrefix + *written);
}

void SlamDevice::processResult(const ResultData& result, const QString& operationTag) {
  const bool success = result.isSuccess();
  const QString serial = sn.value_or(QString());
  if (success) {
    failures = 0;
    if (linkState != SlamConnectErrorState::connected) {
      setConnectState(SlamConnectErrorState::connected);
    }
  } else if (++failures >= 3) {
    LogUtils::i(deviceTagText, QStringLiteral("processResult"),
                serial + QStringLiteral(" 请求失败大于3次, slamsdk将停止! 当前状态") +
                    QStringLiteral("已停止"));
    failures = 0;
  }
  // The serial is padded to 20 characters so the tags line up: one of 12 gets 8 spaces, and a
  // longer one is kept whole.
  DeviceLog::write(serial.leftJustified(20, u' ') + QStringLiteral(", ") + operationTag,
                   dataText(result.data), success);
}

QCoro::Task<bool> SlamDevice::connect() {
  WifiControl* wifi = context.wifi;
  if (!wifi) co_return false;
  const QPointer<SlamDevice> self(this);
  // Copied before the wait, since the record goes with the device.
  const QString network = ssid.value_or(QString());
  const QString key = password.value_or(QString());
  const std::optional<QString> current = co_await wifi->currentWifiName();
  // An empty SSID must not match an empty network name, so it never counts as being on the
  // scanner's Wi-Fi.
  if (current && !network.isEmpty() && *current == network) co_return true;
  if (!self || network.isEmpty()) co_return false;
  WifiJoinRequest join{.ssid = network, .password = key};
  co_return co_await wifi->joinWpa(std::move(join));
}

}  // namespace veyrun
