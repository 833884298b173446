#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include "api/CloudRequest.h"
#include "api/ResultData.h"
#include "utils/CancelToken.h"

namespace veyrun::api {

// The device cloud's endpoints, each one request on the device-cloud base address of `Global`.
class AirportApi {
 public:
  static constexpr const char* platform = "Orvel";
  static constexpr const char* deviceTypeName = "VEYRUN";

  // Exchanges the user service's sign-in token for the device cloud's.
  [[nodiscard]] static QCoro::Task<ResultData> getToken(QString userToken);
  [[nodiscard]] static QCoro::Task<ResultData> getUserInfo();
  // No toasts: a scanner that is not registered is no news for the user.
  [[nodiscard]] static QCoro::Task<ResultData> getSlamInfo(QString serialNo);
  [[nodiscard]] static QCoro::Task<ResultData> saveDevice(QString serialNo);
  // page counts from 1; a cancelled call answers code 101.
  [[nodiscard]] static QCoro::Task<ResultData> getSlamProjectList(
      int page, std::optional<CancelToken> cancelToken = std::nullopt);
  // A cancelled call answers code 101.
  [[nodiscard]] static QCoro::Task<ResultData> getSlamProjectDetail(
      QString projectId, std::optional<CancelToken> cancelToken = std::nullopt);
  // projects: at most 10 entries per call, as the cloud takes them.
  [[nodiscard]] static QCoro::Task<ResultData> uploadSlamProjectList(QVariantList projects);
  // The same with the list as JSON text, whose objects keep their key order on the wire.
  [[nodiscard]] static QCoro::Task<ResultData> uploadSlamProjectList(JsonText projects);
  [[nodiscard]] static QCoro::Task<ResultData> deleteSlamProjectList(QStringList projectIds);
  // firmwareType: the firmware type's identifier; no toasts.
  [[nodiscard]] static QCoro::Task<ResultData> getUpdate(QString firmwareType);
  // Sends the zip at zipPath as "appLog_<local date and time>.zip".
  [[nodiscard]] static QCoro::Task<ResultData> uploadFile(
      QString zipPath, std::function<void(qint64 sent, qint64 total)> onSendProgress = {});
  [[nodiscard]] static QCoro::Task<ResultData> getCalibUpgrade(QString serialNo);

  // The upload's file name for a local time.
  [[nodiscard]] static QString logFileName(const QDateTime& localTime);
};

}  // namespace veyrun::api
