/*
 * Gives the operations shared by both scanner generations and the request path that they and the
 * subclasses use. An operation passes a path and its parameters to apiGet, which adds the origin
 * built from the current address and port and hands all of it to the shared SlamHttp client.
 * Values placed in the path text are checked by PathValue first, while free texts such as names go
 * in as parameters. The address is the only state that changes after construction; setIp may be
 * called at any time and affects the requests started afterwards.
 */
#include "slam/service/SlamApi.h"

#include <QTimeZone>

#include "slam/service/PathValue.h"
#include "slam/service/SlamAddress.h"

namespace veyrun {
namespace {

// A checked zone as the query carries it: as it stands ("/" too), but the "+" of "Etc/GMT+8"
// percent-encoded, which the scanner would otherwise read as a blank.
QString zoneInQuery(const QString& zone) {
  return QString(zone).replace(u'+', QStringLiteral("%2B"));
}

}  // namespace

SlamApi::SlamApi(SlamHttp& http, const SlamApiSettings& settings)
    : SlamApi(http, settings.pellarHost, settings.port) {}

// Subclasses use this one to bring their own default host. Host and port stay fixed for the
// object's life.
SlamApi::SlamApi(SlamHttp& http, QString defaultHost, int port)
    : http(http), defaultHost(std::move(defaultHost)), port(port) {}

// Absent text takes the same way as an unreadable one: parse gives none, and a previously set
// address is dropped rather than kept.
void SlamApi::setIp(const std::optional<QString>& text) {
  ip = SlamAddress::parse(text.value_or(QString()));
}

// Worked out anew for each request, so a request already started keeps the origin it began with.
QString SlamApi::origin() const {
  return SlamAddress::origin(ip.value_or(defaultHost), port);
}

// The result has no httpStatus, so by its fields it looks like a failure without an answer; only
// the message tells them apart.
ResultData SlamApi::refused(const QString& why) {
  return ResultData::error(RpcState::error(why));
}

// Being virtual, this is the single point through which the GET operations here and in PellarApi
// pass; an override changes them all.
QCoro::Task<ResultData> SlamApi::apiGet(QString path, SlamGetOptions options) {
  return http.get(origin(), std::move(path), std::move(options));
}

QCoro::Task<ResultData> SlamApi::apiPost(QString path, SlamPostOptions options) {
  return http.post(origin(), std::move(path), std::move(options));
}

// The path "/" ends in a slash, so RequestInterceptor gives it the root connect time-out.
QCoro::Task<ResultData> SlamApi::getSdkStatus() {
  return apiGet(QStringLiteral("/"));
}

// Cancelling through the token ends in a result with code 1 that ResponseInterceptor::onError does
// not log, so a caller can drop a poll without filling the log.
QCoro::Task<ResultData> SlamApi::getWorkStatus(std::optional<CancelToken> token) {
  return apiGet(QStringLiteral("/slam/get_work_status"), {.cancelToken = std::move(token)});
}

QCoro::Task<ResultData> SlamApi::getSnCode(std::optional<CancelToken> token) {
  return apiGet(QStringLiteral("/slam/get_serial_number"), {.cancelToken = std::move(token)});
}

QCoro::Task<ResultData> SlamApi::getVersion() {
  return apiGet(QStringLiteral("/slam/get_version"));
}

QCoro::Task<ResultData> SlamApi::startWork() {
  return apiGet(QStringLiteral("/slam/start_work"));
}

QCoro::Task<ResultData> SlamApi::endWork() {
  return apiGet(QStringLiteral("/slam/end_work"));
}

QCoro::Task<ResultData> SlamApi::startCloudPoint() {
  return apiGet(QStringLiteral("/slam/start_cloud_point"));
}

QCoro::Task<ResultData> SlamApi::stopCloudPoint() {
  return apiGet(QStringLiteral("/slam/stop_cloud_point"));
}

QCoro::Task<ResultData> SlamApi::startStreamService() {
  return apiGet(QStringLiteral("/slam/start_stream"));
}

QCoro::Task<ResultData> SlamApi::stopStreamService() {
  return apiGet(QStringLiteral("/slam/stop_stream"));
}

QCoro::Task<ResultData> SlamApi::getStreamStatus(CancelToken token) {
  return apiGet(QStringLiteral("/slam/get_stream_status"), {.cancelToken = std::move(token)});
}

QCoro::Task<ResultData> SlamApi::syncTime(SyncTimeArgs args) {
  const QDateTime time = args.time.value_or(QDateTime::currentDateTime());
  // Whole seconds, with the milliseconds cut off and not rounded: 1700000000999 ms gives
  // 1700000000.
  const qint64 seconds = time.toMSecsSinceEpoch() / 1000;
  const QString zone = args.timezone.value_or(QString::fromUtf8(QTimeZone::systemTimeZoneId()));
  const auto checked = PathValue::timezone(zone);
  // A system zone name is checked just like a given one, so a call without arguments can be
  // refused too.
  if (!checked) co_return refused(checked.error().detail);
  // The zone must be filled in last. "Etc/GMT+8" becomes "Etc/GMT%2B8", and a further arg call
  // would take its "%2" for a place marker.
  co_return co_await apiGet(QStringLiteral("/slam/sync_time?timestamp=%1&timezone=%2")
                                .arg(seconds)
                                .arg(zoneInQuery(*checked)));
}

QCoro::Task<ResultData> SlamApi::getSystemTime() {
  return apiGet(QStringLiteral("/slam/get_sys_time"));
}

// The zone is taken by value because a coroutine can still be running after the caller's own
// string is gone.
QCoro::Task<ResultData> SlamApi::existsTimezone(QString zone) {
  const auto checked = PathValue::timezone(zone);
  if (!checked) co_return refused(checked.error().detail);
  co_return co_await apiGet(QStringLiteral("/slam/exists_timezone?timezone=") +
                            zoneInQuery(*checked));
}

// The key travels as a parameter, not as path text, and so has no PathValue check.
QCoro::Task<ResultData> SlamApi::getProp(QString key) {
  return apiGet(QStringLiteral("/slam/get_prop"), {.params = {{QStringLiteral("key"), key}}});
}

// Has three outcomes: an empty value when the request failed, an error when the data cannot be
// read, and otherwise the status. Callers must test for the error before looking into the
// optional.
QCoro::Task<RecordResult<std::optional<MappingStatus>>> SlamApi::getMappingInfo() {
  const ResultData result = co_await apiGet(QStringLiteral("/slam/get_mapping_info"));
  // The request's code and message are dropped here, so the caller learns only that there is no
  // status.
  if (!result.isSuccess()) co_return std::optional<MappingStatus>();
  // A success without data, or with a JSON null, also counts as the wrong type.
  if (!result.data || !result.data->isObject()) {
    co_return failure(RecordError::wrongType, QStringLiteral("mapping info is not an object"));
  }
  auto status = MappingStatus::fromJson(result.data->toObject());
  // The reader's own error is passed on unchanged.
  if (!status) co_return tl::unexpected(status.error());
  co_return std::optional<MappingStatus>(*status);
}

QCoro::Task<ResultData> SlamApi::getRecordPointList() {
  return apiGet(QStringLiteral("/slam/get_record_point_list"));
}

// Sends the type as a decimal number beside the name; recordPointWithName sends a name alone, to a
// different path.
QCoro::Task<ResultData> SlamApi::recordPointByNameType(int type, QString name) {
  return apiGet(QStringLiteral("/slam/record_point_with_name"),
                {.params = {{QStringLiteral("type"), QString::number(type)},
                            {QStringLiteral("name"), name}}});
}

QCoro::Task<ResultData> SlamApi::recordPointWithName(QString name) {
  return apiGet(QStringLiteral("/sorvik/record_point"),
                {.params = {{QStringLiteral("name"), name}}});
}

// The index is sent without a range check, negative values included, so the scanner's answer
// decides whether it was valid.
QCoro::Task<ResultData> SlamApi::removeRecordPoint(int index) {
  return apiGet(QStringLiteral("/slam/remove_record_point"),
                {.params = {{QStringLiteral("index"), QString::number(index)}}});
}

QCoro::Task<ResultData> SlamApi::setRecordPointName(int index, QString name) {
  return apiGet(QStringLiteral("/slam/set_record_point_name"),
                {.params = {{QStringLiteral("index"), QString::number(index)},
                            {QStringLiteral("name"), name}}});
}

QCoro::Task<ResultData> SlamApi::capture(QString camera) {
  return apiGet(QStringLiteral("/slam/capture"), {.params = {{QStringLiteral("camera"), camera}}});
}

QCoro::Task<ResultData> SlamApi::getWifiStatus() {
  return apiGet(QStringLiteral("/slam/get_wifi_status"));
}

QCoro::Task<ResultData> SlamApi::getSlamErrorStatus() {
  return apiGet(QStringLiteral("/slam/get_error_status"));
}

QCoro::Task<ResultData> SlamApi::getTakeCareInfo() {
  return apiGet(QStringLiteral("/slam/get_take_care_info"));
}

QCoro::Task<ResultData> SlamApi::getRtkSettings() {
  return apiGet(QStringLiteral("/rtk/get_ntrip_settings"));
}

// The account goes in as parameters because the query is the part that failure messages and the
// path given to onResponse leave out.
QCoro::Task<ResultData> SlamApi::setRtkMes(QString user, QString pwd, QString mntp) {
  return apiGet(QStringLiteral("/rtk/set_ntrip_mes"), {.params = {{QStringLiteral("user"), user},
                                                                  {QStringLiteral("pwd"), pwd},
                                                                  {QStringLiteral("mntp"), mntp}}});
}

// The host is passed on as typed: unlike setIp, this does not go through SlamAddress::parse, so a
// host name is accepted here.
QCoro::Task<ResultData> SlamApi::setRtkServer(QString host, int port) {
  return apiGet(QStringLiteral("/rtk/set_ntrip_server"),
                {.params = {{QStringLiteral("host"), host},
                            {QStringLiteral("port"), QString::number(port)}}});
}

}  // namespace veyrun
