#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/models/JsonReader.h"
#include "slam/models/MappingStatus.h"
#include "slam/service/SlamApiInterface.h"
#include "slam/service/SlamApiSettings.h"
#include "slam/service/SlamHttp.h"

namespace veyrun {

// Arguments of `syncTime`; absent values come from the system.
struct SyncTimeArgs {
  std::optional<QDateTime> time;
  std::optional<QString> timezone;
};

// The service object of one scanner: its address, the origin of every
// request, and the operations both generations share. Each operation delivers
// the ResultData of its request. A plain SlamApi takes the first generation's
// default address. UI thread only; the client must outlive the service.
class SlamApi : public SlamApiInterface {
 public:
  explicit SlamApi(SlamHttp& http, const SlamApiSettings& settings = {});

  // The bare address text, none meaning the default address.
  [[nodiscard]] const std::optional<QString>& address() const { return ip; }
  // Keeps the parsed IPv4 or IPv6 address (brackets accepted); anything else,
  // host names included, puts the service back on its default address.
  void setIp(const std::optional<QString>& text);
  [[nodiscard]] QString origin() const;

  [[nodiscard]] QCoro::Task<ResultData> apiGet(QString path, SlamGetOptions options = {}) override;
  [[nodiscard]] QCoro::Task<ResultData> apiPost(QString path,
                                                SlamPostOptions options = {}) override;

  [[nodiscard]] QCoro::Task<ResultData> getSdkStatus();
  [[nodiscard]] QCoro::Task<ResultData> getWorkStatus(std::optional<CancelToken> token = {});
  [[nodiscard]] QCoro::Task<ResultData> getSnCode(std::optional<CancelToken> token = {});
  [[nodiscard]] QCoro::Task<ResultData> getVersion();
  [[nodiscard]] QCoro::Task<ResultData> startWork();
  [[nodiscard]] QCoro::Task<ResultData> endWork();
  [[nodiscard]] QCoro::Task<ResultData> startCloudPoint();
  [[nodiscard]] QCoro::Task<ResultData> stopCloudPoint();
  [[nodiscard]] QCoro::Task<ResultData> startStreamService();
  [[nodiscard]] QCoro::Task<ResultData> stopStreamService();
  [[nodiscard]] QCoro::Task<ResultData> getStreamStatus(CancelToken token);
  // Seconds since the epoch and the zone name, written into the path as they
  // stand; a zone outside [A-Za-z0-9_+/-]{1,64} gives code 1 and sends nothing.
  [[nodiscard]] QCoro::Task<ResultData> syncTime(SyncTimeArgs args = {});
  [[nodiscard]] QCoro::Task<ResultData> getSystemTime();
  [[nodiscard]] QCoro::Task<ResultData> existsTimezone(QString zone);
  [[nodiscard]] QCoro::Task<ResultData> getProp(QString key);
  // None for a failing answer; an error when a successful answer's data is no mapping status.
  [[nodiscard]] QCoro::Task<RecordResult<std::optional<MappingStatus>>> getMappingInfo();
  [[nodiscard]] QCoro::Task<ResultData> getRecordPointList();
  [[nodiscard]] QCoro::Task<ResultData> recordPointByNameType(int type, QString name);
  [[nodiscard]] QCoro::Task<ResultData> recordPointWithName(QString name);
  [[nodiscard]] QCoro::Task<ResultData> removeRecordPoint(int index);
  [[nodiscard]] QCoro::Task<ResultData> setRecordPointName(int index, QString name);
  // camera: the name of one camera or "all".
  [[nodiscard]] QCoro::Task<ResultData> capture(QString camera);
  [[nodiscard]] QCoro::Task<ResultData> getWifiStatus();
  [[nodiscard]] QCoro::Task<ResultData> getSlamErrorStatus();
  [[nodiscard]] QCoro::Task<ResultData> getTakeCareInfo();
  [[nodiscard]] QCoro::Task<ResultData> getRtkSettings();
  // The NTRIP account travels in the query: it never reaches a log or a result message.
  [[nodiscard]] QCoro::Task<ResultData> setRtkMes(QString user, QString pwd, QString mntp);
  [[nodiscard]] QCoro::Task<ResultData> setRtkServer(QString host, int port);

 protected:
  SlamApi(SlamHttp& http, QString defaultHost, int port);
  // A code-1 result for a value refused before sending.
  [[nodiscard]] static ResultData refused(const QString& why);

 private:
  SlamHttp& http;
  QString defaultHost;
  int port;
  std::optional<QString> ip;
};

}  // namespace veyrun
