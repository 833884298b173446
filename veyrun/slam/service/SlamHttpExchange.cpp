/*
 * Watches one running reply and aborts it on a time-out or a cancel, keeping the reason for the
 * waiting request. A single timer serves two phases: it starts with the connect limit, and each
 * sign of activity restarts it with the inactivity limit.
 */
#include "slam/service/SlamHttpExchange.h"

namespace veyrun {

SlamHttpExchange::SlamHttpExchange(QNetworkReply* reply, RequestTimeouts timeouts,
                                   std::optional<CancelToken> cancelToken, QString path)
    : reply(reply), timeouts(timeouts), path(std::move(path)) {
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  connect(&timer, &QTimer::timeout, this, &SlamHttpExchange::onTimeout);
  // Qt tells no "connected" of its own: the request going out, or any byte
  // moving, shows that the connection stands.
  connect(reply, &QNetworkReply::requestSent, this, &SlamHttpExchange::onActivity);
  connect(reply, &QNetworkReply::metaDataChanged, this, &SlamHttpExchange::onActivity);
  connect(reply, &QNetworkReply::uploadProgress, this, &SlamHttpExchange::onActivity);
  connect(reply, &QNetworkReply::downloadProgress, this, &SlamHttpExchange::onActivity);
  connect(reply, &QNetworkReply::finished, &timer, &QTimer::stop);
  timer.start(timeouts.connect);
  if (cancelToken) {
    cancelled = cancelToken->onCancel([this](const QString& why) {
      end({HttpErrorKind::cancel, why, std::nullopt, {}, {}});
    });
  }
}

void SlamHttpExchange::onActivity() {
  if (!reply || reply->isFinished()) return;
  connected = true;
  // With a limit of 5000 ms, data arriving at 4000 ms moves the deadline to 9000 ms, so a slow but
  // steady transfer goes on.
  timer.start(timeouts.inactivity);
}

void SlamHttpExchange::onTimeout() {
  if (connected) {
    end({HttpErrorKind::receiveTimeout,
         QStringLiteral("no data for %1 ms on %2").arg(timeouts.inactivity.count()).arg(path),
         std::nullopt,
         {},
         {}});
  } else {
    end({HttpErrorKind::connectionTimeout,
         QStringLiteral("no connection within %1 ms for %2")
             .arg(timeouts.connect.count())
             .arg(path),
         std::nullopt,
         {},
         {}});
  }
}

void SlamHttpExchange::end(HttpFailure failure) {
  if (reason || !reply || reply->isFinished()) return;
  // Stored before abort(), which emits finished and may resume the waiting request at once. That
  // can destroy this object, so nothing may follow the abort.
  reason = std::move(failure);
  timer.stop();
  reply->abort();
}

}  // namespace veyrun
