#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/service/ResultData.h"
#include "slam/service/SlamHttpSettings.h"
#include "slam/service/SlamQuery.h"
#include "utils/CancelToken.h"

namespace veyrun {

struct SlamGetOptions {
  QueryParams params = {};
  std::optional<CancelToken> cancelToken = {};
  // Connect and inactivity time-out of this request only.
  std::optional<std::chrono::milliseconds> timeout = {};
};

struct SlamPostOptions {
  // The body, sent as JSON; none sends an empty body.
  std::optional<QJsonValue> params = {};
  std::optional<CancelToken> cancelToken = {};
  // Bytes sent so far and in total.
  std::function<void(qint64 sent, qint64 total)> onSendProgress = {};
};

// The one client of every scanner HTTP request. It holds no base URL: each
// request carries the origin of the service that issues it, so requests to
// several scanners interleave safely. Every outcome, failures of the HTTP
// layer included, is delivered as a ResultData. UI thread only.
class SlamHttp : public QObject {
  Q_OBJECT

 public:
  explicit SlamHttp(SlamHttpSettings settings = {}, QObject* parent = nullptr);

  // The production client, built at first use.
  [[nodiscard]] static SlamHttp& instance();

  // GET origin + path (+ the encoded params). `path` may carry a query of its own.
  [[nodiscard]] QCoro::Task<ResultData> get(QString origin, QString path,
                                            SlamGetOptions options = {});
  // POST origin + path with a JSON body.
  [[nodiscard]] QCoro::Task<ResultData> post(QString origin, QString path,
                                             SlamPostOptions options = {});

  [[nodiscard]] const SlamHttpSettings& settings() const { return config; }

 private:
  struct Outgoing {
    QByteArray verb;
    QString origin;
    QString path;
    QueryParams params;
    QByteArray body;
    std::optional<CancelToken> cancelToken;
    std::optional<std::chrono::milliseconds> timeout;
    std::function<void(qint64, qint64)> onSendProgress;
  };
  [[nodiscard]] QCoro::Task<ResultData> send(Outgoing outgoing);

  SlamHttpSettings config;
  QNetworkAccessManager manager;
};

}  // namespace veyrun
