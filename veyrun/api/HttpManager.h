#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "api/CloudRequest.h"
#include "api/ResponseInterceptor.h"
#include "api/ResultData.h"
#include "slam/service/HttpFailure.h"
#include "utils/CancelToken.h"

namespace veyrun::api {

struct CloudGetOptions {
  QVariantMap params = {};
  bool showErrMsg = true;
  std::optional<CancelToken> cancelToken = {};
};

struct CloudPostOptions {
  RequestBody params = {};
  bool showErrMsg = true;
  // Bytes sent so far and in total.
  std::function<void(qint64 sent, qint64 total)> onSendProgress = {};
  std::optional<CancelToken> cancelToken = {};
};

// The one client of every cloud request. Each request takes its own copy of the default base
// address and connect time-out when it is made, so requests in flight never see later
// changes. Every outcome comes back as a ResultData. UI thread only.
class HttpManager : public QObject {
  Q_OBJECT

 public:
  explicit HttpManager(CloudDeps deps, QObject* parent = nullptr);
  ~HttpManager() override;

  // The installed client (the production one, reading `Global`, is built on first use).
  // With a base address it becomes the default; the default connect time-out then follows
  // the (new or kept) base address.
  static HttpManager& getInstance(std::optional<QString> baseUrl = std::nullopt);
  // Makes `client` the one getInstance answers; not owned. Null goes back to production.
  static void install(HttpManager* client);

  void useBase(std::optional<QString> baseUrl);
  [[nodiscard]] const QString& baseUrl() const { return defaultBase; }
  [[nodiscard]] std::chrono::milliseconds connectTimeout() const { return defaultConnect; }
  // Where status 999 sends the app; with none set, nothing is pushed.
  void setRoutePusher(std::function<void(const QString& route)> pusher);

  [[nodiscard]] QCoro::Task<ResultData> get(QString path, CloudGetOptions options = {});
  [[nodiscard]] QCoro::Task<ResultData> post(QString path, CloudPostOptions options = {});

  // The request as it would go out now, after both interceptors; nothing is sent.
  [[nodiscard]] CloudRequest prepare(QByteArray method, QString path, QVariantMap query,
                                     RequestBody body, bool showErrMsg) const;
  [[nodiscard]] static ResultData resultError(const HttpFailure& failure);

 private:
  [[nodiscard]] QCoro::Task<ResultData> send(CloudRequest request,
                                             std::optional<CancelToken> cancelToken,
                                             std::function<void(qint64, qint64)> onSendProgress);

  CloudDeps deps;
  ResponseInterceptors responses;
  QString defaultBase;
  std::chrono::milliseconds defaultConnect;
  // Set while the client goes: the replies it aborts then tell nobody.
  bool closing = false;
  // Last, so it goes first and its aborted replies still find the members above.
  QNetworkAccessManager manager;
};

}  // namespace veyrun::api
