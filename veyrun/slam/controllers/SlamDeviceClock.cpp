// SlamDevice: the scanner's clock, its project path and its record points.
#include <cstdlib>

#include <QJsonArray>
#include <QTimeZone>

#include "app/Messages.h"
#include "slam/controllers/SlamDevice.h"
#include "slam/controllers/SlamDialogs.h"
#include "slam/models/SlamSyncException.h"
#include "slam/models/SlamVersionInfo.h"
#include "slam/service/SlamApi.h"
#include "slam/service/SorvikApi.h"
#include "utils/log/LogUtils.h"

namespace veyrun {
namespace {

// The log calls here tag themselves with this, except the failure line in syncInternetTime, which
// logs under "SlamManager".
const QString clockTag = QStringLiteral("SlamDevice");
constexpr std::chrono::milliseconds networkTimeLimit{1000};
// Span after the last synced time within which writeClock skips a new write; the bound itself is
// still inside.
constexpr qint64 recentWriteMs = 3000;
// Largest clock difference that syncTimeWithNtp accepts as already in step; the bound itself is
// outside, so exactly 30000 ms counts as a difference.
constexpr qint64 closeEnoughMs = 30000;

// Pairs the error type with the exception's text, which syncInternetTime later logs as the detail.
tl::unexpected<Error<SyncErrorType>> syncFailure(SyncErrorType type) {
  return failure(type, SlamSyncException(type).toString());
}

}  // namespace

// Folds both ways of not writing into false: a request that failed and a write that was refused. A
// caller that has to tell them apart needs writeClock.
QCoro::Task<bool> SlamDevice::syncTime(QDateTime time, QString zone) {
  const ControlResult<bool> written = co_await writeClock(std::move(time), std::move(zone));
  co_return written&&* written;
}

QCoro::Task<ControlResult<bool>> SlamDevice::writeClock(QDateTime time, QString zone) {
  // Compares the given times, not the time that has passed between calls. With a last sync at
  // 10:00:00.000, a time of 10:00:03.000 or any earlier one returns true without a request, while
  // 10:00:03.001 goes on to be sent.
  if (syncedAt && time.toMSecsSinceEpoch() <= syncedAt->toMSecsSinceEpoch() + recentWriteMs) {
    LogUtils::i(clockTag, QStringLiteral("syncTime"), QStringLiteral("synced in last 3 seconds"));
    co_return true;
  }
  // A scanner at work does not get its clock changed; the caller sees a refusal (false), not an
  // error.
  if (state == DeviceState::Working) co_return false;
  state = DeviceState::Initiating;
  // The device can be destroyed while the request is awaited. QPointer then turns null, which has
  // to be checked before a member is used again.
  const QPointer<SlamDevice> self(this);
  ApiRequest call = [this, time, zone] {
    return slamApi().syncTime(SyncTimeArgs{.time = time, .timezone = zone});
  };
  const auto answer = co_await request(QStringLiteral("syncTime"), std::move(call));
  if (!answer) co_return passOn(answer);
  if (!self || !answer->isSuccess()) co_return false;
  // Set only after the scanner accepted the time, so a failed or refused write does not make the
  // next attempt look like a recent one.
  syncedAt = time;
  co_return true;
}

// Picks a time and a zone first, then compares them with the scanner where its version allows it,
// and writes only if they differ. Each await is followed by a check that the device still exists
// before its members are read.
QCoro::Task<Result<bool, SyncErrorType>> SlamDevice::syncTimeWithNtp() {
  const QPointer<SlamDevice> self(this);
  const auto version = co_await getVersion();
  (void)version;  // without a version the scanner's clock is not compared
  if (!self) co_return syncFailure(SyncErrorType::time_sync_error);
  std::optional<QDateTime> network;
  // Without a time source, or when it yields nothing, the optional stays empty and the local clock
  // is used below.
  if (context.networkTime) network = co_await context.networkTime(networkTimeLimit);
  if (!self) co_return syncFailure(SyncErrorType::time_sync_error);
  // Kept because the two sources are treated differently later: a local time may not set the
  // scanner back, a network time may.
  const bool fromNetwork = network.has_value();
  const QDateTime time = network.value_or(QDateTime::currentDateTime());
  // Applies to either source. A clock reset to 1970, for example, ends here before the scanner is
  // asked for its zone or time.
  if (time < QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::LocalTime)) {
    co_return syncFailure(SyncErrorType::time_before_2020);
  }
  const QString zone = co_await getSupportedTimezone();
  if (!self) co_return syncFailure(SyncErrorType::time_sync_error);
  const SlamVersionInfo* versions = versionInfo();
  // Without a known version, or with one lacking time zone support, the comparison is skipped and
  // the time is written directly.
  if (versions && versions->supportSyncTimeWithTimezone()) {
    const std::optional<SlamTime> scanner = co_await getSystemTime();
    if (!self) co_return syncFailure(SyncErrorType::time_sync_error);
    if (!scanner) co_return syncFailure(SyncErrorType::time_not_fetched);
    // The scanner reports seconds and Qt counts milliseconds: 1700000000 becomes 1700000000000.
    const qint64 scannerMs = scanner->timestamp * 1000;
    const qint64 ours = time.toMSecsSinceEpoch();
    // Both conditions must hold. A difference of 29999 ms in the same zone needs no write; the
    // same difference in another zone goes on to the checks below.
    if (std::abs(ours - scannerMs) < closeEnoughMs && zone == scanner->timezone) {
      // Counts as a sync although nothing was sent, so writeClock also skips times up to three
      // seconds after this one.
      syncedAt = time;
      co_return true;
    }
    // Reached when the clocks are too far apart or the zones differ. A local clock 5 seconds
    // behind the scanner with another zone therefore fails here, while a network time would be
    // written.
    if (!fromNetwork && ours < scannerMs) {
      co_return syncFailure(SyncErrorType::time_earlier_than_slam);
    }
  }
  LogUtils::i(clockTag, QStringLiteral("syncTimeWithNtp"),
              QStringLiteral("network: %1, time: %2, zone: %3")
                  .arg(fromNetwork ? QStringLiteral("true") : QStringLiteral("false"),
                       time.toString(Qt::ISODateWithMs), zone));
  // A write whose every attempt failed is the sync's own failure; a refused one is false.
  const ControlResult<bool> written = co_await writeClock(time, zone);
  if (!written) co_return syncFailure(SyncErrorType::time_sync_error);
  co_return *written;
}

// Wraps syncTimeWithNtp for callers that need only a yes or no, and turns two of its errors into a
// dialog.
QCoro::Task<bool> SlamDevice::syncInternetTime() {
  const QPointer<SlamDevice> self(this);
  const Result<bool, SyncErrorType> synced = co_await syncTimeWithNtp();
  if (synced) co_return *synced;
  LogUtils::i(QStringLiteral("SlamManager"), QStringLiteral("syncTime"),
              QStringLiteral("sync time error: ") + synced.error().detail);
  // The log line above uses only the local result; from here on the context member is needed, so
  // the device must still exist.
  if (!self) co_return false;
  const SyncErrorType kind = synced.error().code;
  const QString title =
      Messages::text(QStringLiteral("slamSyncException"), QStringLiteral("Time Sync"));
  // Stays empty for errors other than the two below, and then no dialog is shown.
  std::optional<QString> content;
  if (kind == SyncErrorType::time_before_2020) {
    const QString now =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    content = Messages::text(
        QStringLiteral("slamSyncExceptionContent"),
        QStringLiteral("Unable to connect to the SLAM device because your mobile device's time "
                       "(%1) is incorrect")
            .arg(now),
        {now});
  } else if (kind == SyncErrorType::time_not_fetched) {
    content = Messages::text(QStringLiteral("slamSyncExceptionTimeNotFetch"),
                             QStringLiteral("Failed to obtain time on the SLAM device"));
  }
  if (content && context.dialogs) {
    context.dialogs->showSimpleDialog(DialogType::slamSyncException,
                                      SimpleDialogOptions{.title = title, .content = *content});
  }
  // A local clock behind the scanner's still counts as success, since the scanner was reachable
  // and its time was left alone. The other errors give false.
  co_return kind == SyncErrorType::time_earlier_than_slam;
}

// A failed request, a refusal, an answer without an object and an unreadable time all come back as
// none, which syncTimeWithNtp reports as time_not_fetched.
QCoro::Task<std::optional<SlamTime>> SlamDevice::getSystemTime() {
  ApiRequest call = [this] { return slamApi().getSystemTime(); };
  const auto answer = co_await request(QStringLiteral("getSysTime"), std::move(call));
  if (!answer || !answer->isSuccess()) co_return std::nullopt;
  const auto data = objectOf(*answer);
  if (!data) co_return std::nullopt;
  auto time = SlamTime::fromMap(*data);
  if (!time) co_return std::nullopt;
  co_return *time;
}

// Prefers the local IANA name, but only if the scanner confirms that it knows it. Otherwise the
// zone is built from the UTC offset alone.
QCoro::Task<QString> SlamDevice::getSupportedTimezone() {
  const QPointer<SlamDevice> self(this);
  const LocalTimeZone local = context.localZone ? context.localZone() : systemTimeZone();
  if (!local.ianaName.isEmpty()) {
    const std::optional<bool> known = co_await existsTimezone(local.ianaName);
    // An empty optional does not equal true, so "could not ask" and "not known" both fall through
    // to the offset zone.
    if (known == true) co_return local.ianaName;
  }
  co_return etcGmtZone(local.offsetSeconds);
}

// Has three outcomes: true or false is the scanner's own answer, none means that it could not be
// asked or gave no usable answer.
QCoro::Task<std::optional<bool>> SlamDevice::existsTimezone(QString zone) {
  const QPointer<SlamDevice> self(this);
  const auto version = co_await getVersion();
  (void)version;
  if (!self) co_return std::nullopt;
  const SlamVersionInfo* versions = versionInfo();
  if (!versions || !versions->supportSyncTimeWithTimezone()) co_return std::nullopt;
  ApiRequest call = [this, zone] { return slamApi().existsTimezone(zone); };
  const auto answer = co_await request(QStringLiteral("existsTimezone"), std::move(call));
  // The type is checked because QJsonValue::toBool() returns false for a value that is no boolean,
  // which would pass for a real "not known".
  if (!answer || !answer->isSuccess() || !answer->data || !answer->data->isBool()) {
    co_return std::nullopt;
  }
  co_return answer->data->toBool();
}

// Calls the API directly instead of going through request(), so the caller receives the API's own
// result, errors included.
QCoro::Task<RecordResult<std::optional<MappingStatus>>> SlamDevice::getRealMappingInfo() {
  co_return co_await slamApi().getMappingInfo();
}

// The path comes from a property on pellar scanners and from the project state on those driven by
// SorvikApi. Other scanners have none.
QCoro::Task<std::optional<QString>> SlamDevice::getCurrentProjectPath() {
  if (deviceType() == SlamDeviceType::pellar) {
    ApiRequest call = [this] { return slamApi().getProp(QStringLiteral("pellar.project.path")); };
    const auto answer = co_await request(QStringLiteral("getCurrentProjectPath"), std::move(call));
    if (!answer || !answer->isSuccess() || !answer->data || !answer->data->isString()) {
      co_return std::nullopt;
    }
    co_return answer->data->toString();
  }
  // The cast gives null when the API object is of another kind, which ends the query without a
  // request.
  auto* secondGeneration = dynamic_cast<SorvikApi*>(&slamApi());
  if (!secondGeneration) co_return std::nullopt;
  ApiRequest call = [secondGeneration] { return secondGeneration->getProjectState(); };
  const auto answer = co_await request(QStringLiteral("getCurrentProjectPath"), std::move(call));
  if (!answer || !answer->isSuccess()) co_return std::nullopt;
  const auto data = objectOf(*answer);
  if (!data) co_return std::nullopt;
  const QJsonValue path = data->value(QStringLiteral("prj_path"));
  if (!path.isString()) co_return std::nullopt;
  co_return path.toString();
}

// None means that the list is unsupported or the version unknown, an empty list that the request
// failed or was refused, and an error that the answer was malformed.
QCoro::Task<ControlResult<std::optional<std::vector<SlamRecordPoint>>>>
SlamDevice::getRecordPointList() {
  const QPointer<SlamDevice> self(this);
  const auto version = co_await getVersion();
  (void)version;
  if (!self) co_return std::nullopt;
  const SlamVersionInfo* versions = versionInfo();
  if (!versions || !versions->supportRecordPointList()) co_return std::nullopt;
  ApiRequest call = [this] { return slamApi().getRecordPointList(); };
  const auto answer = co_await request(QStringLiteral("getRecordPointList"), std::move(call));
  std::vector<SlamRecordPoint> points;
  if (!answer || !answer->isSuccess()) co_return points;
  const auto data = objectOf(*answer);
  // Missing data and a missing "result" key both give a value that is no array, so the one check
  // below covers both.
  const QJsonValue list = data ? data->value(QStringLiteral("result")) : QJsonValue();
  if (!list.isArray()) {
    co_return controlFailure(ControlErrorCode::badRecord,
                             QStringLiteral("record point list without a \"result\" list"));
  }
  for (const QJsonValue& entry : list.toArray()) {
    if (!entry.isObject()) {
      co_return controlFailure(ControlErrorCode::badRecord,
                               QStringLiteral("record point entry is no object"));
    }
    auto point = SlamRecordPoint::fromMap(entry.toObject());
    // One unreadable entry fails the whole call, so the caller never takes a shortened list for
    // the complete one.
    if (!point) co_return controlFailure(ControlErrorCode::badRecord, point.error().detail);
    points.push_back(std::move(*point));
  }
  co_return points;
}

// Sends the type as its numeric code. A failed or refused request gives none, the same as an
// answer without an object.
QCoro::Task<std::optional<QJsonObject>> SlamDevice::recordPointByType(SlamRecordPointType type,
                                                                      QString name) {
  const int code = slamRecordPointTypeCode(type);
  ApiRequest call = [this, code, name] { return slamApi().recordPointByNameType(code, name); };
  const auto answer = co_await request(QStringLiteral("recordPointByNameType"), std::move(call));
  if (!answer || !answer->isSuccess()) co_return std::nullopt;
  co_return objectOf(*answer);
}

QCoro::Task<std::optional<QJsonObject>> SlamDevice::recordPointWithOnlyName(QString name) {
  ApiRequest call = [this, name] { return slamApi().recordPointWithName(name); };
  const auto answer = co_await request(QStringLiteral("recordPoint"), std::move(call));
  if (!answer || !answer->isSuccess()) co_return std::nullopt;
  co_return objectOf(*answer);
}

// None means that removal is unsupported or could not be tried; false means that it was tried and
// not confirmed.
QCoro::Task<std::optional<bool>> SlamDevice::removeRecordPoint(int index) {
  const QPointer<SlamDevice> self(this);
  const auto version = co_await getVersion();
  (void)version;
  if (!self) co_return std::nullopt;
  const SlamVersionInfo* versions = versionInfo();
  if (!versions || !versions->supportRecordPointList()) co_return std::nullopt;
  ApiRequest call = [this, index] { return slamApi().removeRecordPoint(index); };
  const auto answer = co_await request(QStringLiteral("removeRecordPoint"), std::move(call));
  if (!answer || !answer->isSuccess()) co_return false;
  const auto data = objectOf(*answer);
  // A successful answer is not enough: "status" must be 1. With status 0, or without a data
  // object, the result is false.
  co_return data&& JsonReader::integerOf(data->value(QStringLiteral("status"))) == 1;
}

}  // namespace veyrun
