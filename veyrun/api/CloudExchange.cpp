/*
 * Bounds one pending reply with a single one-shot timer that first measures connecting and then
 * silence, and turns its expiry or a cancel into an abort. Reply signals restart the timer and set
 * which of the two limits applies. The first reason stored is kept, and the awaiting coroutine
 * reads it once the reply has finished.
 */
#include "api/CloudExchange.h"

namespace veyrun::api {

CloudExchange::CloudExchange(QNetworkReply* reply, std::chrono::milliseconds connectTimeout,
                             std::chrono::milliseconds receiveTimeout,
                             std::optional<CancelToken> cancelToken, QString path)
    : reply(reply),
      connectTimeout(connectTimeout),
      receiveTimeout(receiveTimeout),
      path(std::move(path)) {
  timer.setSingleShot(true);
  connect(&timer, &QTimer::timeout, this, &CloudExchange::onTimeout);
  // The network manager has no connect time-out: the phase from the socket starting to
  // connect to the request going out is bounded here. A reused connection skips it.
  connect(reply, &QNetworkReply::socketStartedConnecting, this, &CloudExchange::onConnecting);
  connect(reply, &QNetworkReply::requestSent, this, &CloudExchange::onActivity);
  connect(reply, &QNetworkReply::metaDataChanged, this, &CloudExchange::onActivity);
  connect(reply, &QNetworkReply::uploadProgress, this, &CloudExchange::onActivity);
  connect(reply, &QNetworkReply::downloadProgress, this, &CloudExchange::onActivity);
  connect(reply, &QNetworkReply::finished, &timer, &QTimer::stop);
  // Until the socket reports, name resolution counts as part of connecting.
  timer.start(connectTimeout);
  if (cancelToken) {
    // A token cancelled beforehand ends the reply here, inside the constructor. The caller must
    // therefore test isFinished() before it waits for the finished signal.
    if (cancelToken->isCancelled()) {
      reason = HttpFailure{
          HttpErrorKind::cancel, cancelToken->reason().value_or(QString()), std::nullopt, {}, {}};
      reply->abort();
      return;
    }
    cancelled = cancelToken->onCancel([this](const QString& why) {
      end({HttpErrorKind::cancel, why, std::nullopt, {}, {}});
    });
  }
}

void CloudExchange::onConnecting() {
  if (!reply || reply->isFinished()) return;
  connected = false;
  // The limit starts afresh here: with 10000 ms and a name lookup of 4000 ms, the failure comes
  // 14000 ms after the start.
  timer.start(connectTimeout);
}

void CloudExchange::onActivity() {
  if (!reply || reply->isFinished()) return;
  connected = true;
  timer.start(receiveTimeout);
}

void CloudExchange::onTimeout() {
  if (connected) {
    end({HttpErrorKind::receiveTimeout,
         QStringLiteral("no data for %1 ms on %2").arg(receiveTimeout.count()).arg(path),
         std::nullopt,
         {},
         {}});
  } else {
    end({HttpErrorKind::connectionTimeout,
         QStringLiteral("no connection within %1 ms for %2").arg(connectTimeout.count()).arg(path),
         std::nullopt,
         {},
         {}});
  }
}

void CloudExchange::end(HttpFailure failure) {
  if (reason || !reply || reply->isFinished()) return;
  // Stored before abort(), which emits finished: whoever that wakes must already find the reason.
  reason = std::move(failure);
  timer.stop();
  reply->abort();
}

}  // namespace veyrun::api
