#pragma once

#include <chrono>
#include <optional>

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "slam/service/HttpFailure.h"
#include "utils/CancelToken.h"

namespace veyrun::api {

// Watches one pending cloud reply: ends it when its connection does not stand in time, when
// no byte moves for the receive time-out, or when its cancel token fires, and remembers why.
// Lives no longer than the request's coroutine.
class CloudExchange : public QObject {
  Q_OBJECT

 public:
  CloudExchange(QNetworkReply* reply, std::chrono::milliseconds connectTimeout,
                std::chrono::milliseconds receiveTimeout, std::optional<CancelToken> cancelToken,
                QString path);

  [[nodiscard]] const std::optional<HttpFailure>& abortReason() const { return reason; }

 private:
  void onConnecting();
  void onActivity();
  void onTimeout();
  void end(HttpFailure failure);

  QPointer<QNetworkReply> reply;
  std::chrono::milliseconds connectTimeout;
  std::chrono::milliseconds receiveTimeout;
  QString path;
  QTimer timer;
  bool connected = false;
  std::optional<HttpFailure> reason;
  Subscription cancelled;
};

}  // namespace veyrun::api
