/*
 * Turns each device-cloud operation into one HTTP request. airport() picks the manager for the
 * current address; the method adds the path, the parameters and the options. The request methods
 * are not coroutines themselves: they hand back the manager's task, so reading the result,
 * refusals included, is left to the caller.
 */
#include "api/ApiAirport.h"

#include <QDateTime>

#include "api/HttpManager.h"
#include "app/Global.h"

namespace veyrun::api {
namespace {

HttpManager& airport() {
  // The address is read at each call, so a changed setting applies from the next request on.
  return HttpManager::getInstance(Global::instance().airportUrl());
}

}  // namespace

QCoro::Task<ResultData> AirportApi::getToken(QString userToken) {
  return airport().post(QStringLiteral("/api/system/user/login"),
                        {.params = QVariantMap{{"token", userToken}, {"platform", platform}}});
}

QCoro::Task<ResultData> AirportApi::getUserInfo() {
  return airport().post(QStringLiteral("/api/system/user/info"));
}

QCoro::Task<ResultData> AirportApi::getSlamInfo(QString serialNo) {
  return airport().get(QStringLiteral("/api/device/slam/info"),
                       {.params = {{"serial_no", serialNo}}, .showErrMsg = false});
}

QCoro::Task<ResultData> AirportApi::saveDevice(QString serialNo) {
  return airport().post(
      QStringLiteral("/api/device/slam/save"),
      {.params = QVariantMap{{"serial_no", serialNo}, {"device_type_name", deviceTypeName}}});
}

QCoro::Task<ResultData> AirportApi::getSlamProjectList(int page,
                                                       std::optional<CancelToken> cancelToken) {
  // The page size is fixed: with 500 entries a page, the 501st project is the first on page 2, so
  // a caller that wants the whole list must ask for further pages.
  return airport().get(
      QStringLiteral("/api/project/slam/list"),
      {.params = {{"per_page", 500}, {"page", page}}, .cancelToken = std::move(cancelToken)});
}

QCoro::Task<ResultData> AirportApi::getSlamProjectDetail(QString projectId,
                                                         std::optional<CancelToken> cancelToken) {
  return airport().post(
      QStringLiteral("/api/project/slam/info"),
      {.params = QVariantMap{{"project_id", projectId}}, .cancelToken = std::move(cancelToken)});
}

QCoro::Task<ResultData> AirportApi::uploadSlamProjectList(QVariantList projects) {
  return airport().post(QStringLiteral("/api/project/slam/syncSave"),
                        {.params = QVariantMap{{"project", projects}}});
}

QCoro::Task<ResultData> AirportApi::uploadSlamProjectList(JsonText projects) {
  // The text is pasted in unescaped, so it must already be valid JSON: [{"b":1,"a":2}] becomes
  // {"project":[{"b":1,"a":2}]}. A QVariantMap would sort the keys and put "a" first.
  return airport().post(QStringLiteral("/api/project/slam/syncSave"),
                        {.params = JsonText{"{\"project\":" + projects.text + '}'}});
}

QCoro::Task<ResultData> AirportApi::deleteSlamProjectList(QStringList projectIds) {
  // The ids travel as one string, not as a list: "12" and "15" become "12,15". An id must
  // therefore contain no comma, and an empty list sends an empty string.
  return airport().post(QStringLiteral("/api/project/slam/syncDel"),
                        {.params = QVariantMap{{"project_ids", projectIds.join(',')}}});
}

QCoro::Task<ResultData> AirportApi::getUpdate(QString firmwareType) {
  // version_int is 1 in every request, so the query does not tell the cloud which version the
  // scanner runs.
  return airport().post(
      QStringLiteral("/api/system/upgrade/update"),
      {.params = QVariantMap{{"category", firmwareType + QStringLiteral("_firmware")},
                             {"version_int", 1}},
       .showErrMsg = false});
}

QCoro::Task<ResultData> AirportApi::uploadFile(QString zipPath,
                                               std::function<void(qint64, qint64)> onSendProgress) {
  // The form carries the zip's path, not its bytes, so the file must stay on disk until it has
  // been read. The name sent is independent of the local file's name.
  return airport().post(QStringLiteral("/api/device/logfile/save"),
                        {.params = FormFile{.field = QStringLiteral("file"),
                                            .fileName = logFileName(QDateTime::currentDateTime()),
                                            .filePath = zipPath,
                                            .contentType = QStringLiteral("application/zip")},
                         .onSendProgress = std::move(onSendProgress)});
}

QCoro::Task<ResultData> AirportApi::getCalibUpgrade(QString serialNo) {
  return airport().get(QStringLiteral("/api/device/slam/calibUpgrade"),
                       {.params = {{"serial_no", serialNo}}});
}

QString AirportApi::logFileName(const QDateTime& localTime) {
  // Milliseconds are padded to three digits, 9 as "009", and keep the names of two uploads within
  // one second apart.
  return QStringLiteral("appLog_") + localTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
         QStringLiteral(".zip");
}

}  // namespace veyrun::api
