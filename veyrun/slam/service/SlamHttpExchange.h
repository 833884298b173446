#pragma once

#include <chrono>
#include <optional>

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "slam/service/HttpFailure.h"
#include "slam/service/RequestInterceptor.h"
#include "utils/CancelToken.h"

namespace veyrun {

// Watches one pending reply: ends it when it does not connect in time, when a
// connected scanner falls silent, or when its cancel token fires, and
// remembers why. Lives no longer than the request's coroutine.
class SlamHttpExchange : public QObject {
  Q_OBJECT

 public:
  SlamHttpExchange(QNetworkReply* reply, RequestTimeouts timeouts,
                   std::optional<CancelToken> cancelToken, QString path);

  // Why the exchange ended the reply itself, if it did.
  [[nodiscard]] const std::optional<HttpFailure>& abortReason() const { return reason; }

 private:
  void onActivity();
  void onTimeout();
  void end(HttpFailure failure);

  QPointer<QNetworkReply> reply;
  RequestTimeouts timeouts;
  QString path;
  QTimer timer;
  bool connected = false;
  std::optional<HttpFailure> reason;
  Subscription cancelled;
};

}  // namespace veyrun
