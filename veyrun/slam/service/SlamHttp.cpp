/*
 * Sends HTTP requests to scanners and turns each outcome into a ResultData. get() and post() pack
 * their arguments into an Outgoing for send(), which builds and checks the address, starts the
 * request and waits for it while a SlamHttpExchange watches time-outs and cancelling. Afterwards
 * the exchange's abort reason is looked at first, then Qt's error, then the status. Most failures
 * pass through ResponseInterceptor::onError and 2xx answers through onResponse; a refusal by the
 * request check and a vanished client become error results directly.
 */
#include "slam/service/SlamHttp.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QUrl>

#include <qcoro/qcorosignal.h>

#include "slam/service/HttpFailure.h"
#include "slam/service/RequestInterceptor.h"
#include "slam/service/ResponseInterceptor.h"
#include "slam/service/SlamHttpExchange.h"

namespace veyrun {
namespace {

QByteArray jsonBody(const QJsonValue& value) {
  if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
  if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
  // A bare value: wrap it in an array to let Qt write it, then drop the brackets.
  const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  // The number 12 is written as [12], four bytes; taking two bytes from position 1 leaves 12.
  return wrapped.mid(1, wrapped.size() - 2);
}

// Qt's own error strings carry the whole URL, query and all; ours name only the path.
QString describe(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
      return QStringLiteral("connection refused");
    case QNetworkReply::RemoteHostClosedError:
      return QStringLiteral("connection closed by the scanner");
    case QNetworkReply::HostNotFoundError:
      return QStringLiteral("host not found");
    case QNetworkReply::TimeoutError:
      return QStringLiteral("network time-out");
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
      return QStringLiteral("network unreachable");
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
      return QStringLiteral("malformed answer");
    default:
      return QStringLiteral("network error %1").arg(static_cast<int>(error));
  }
}

HttpFailure failureOf(QNetworkReply& reply, const QString& path) {
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // No status means that no HTTP answer arrived, which ends as a connectionError below. A 404
  // becomes a badResponse with its reason phrase and body, while a 200 whose transfer broke off is
  // a connectionError as well.
  const int code = status.isValid() ? status.toInt() : 0;
  // A status outside 200 to 299 is an answer; a broken transfer of a 2xx answer is not.
  if (status.isValid() && (code < 200 || code > 299)) {
    return {HttpErrorKind::badResponse, QStringLiteral("HTTP %1 on %2").arg(code).arg(path), code,
            reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
            reply.readAll()};
  }
  return {HttpErrorKind::connectionError,
          describe(reply.error()) + QStringLiteral(" on ") + path,
          std::nullopt,
          {},
          {}};
}

}  // namespace

SlamHttp::SlamHttp(SlamHttpSettings settings, QObject* parent)
    : QObject(parent), config(std::move(settings)), manager(this) {
  // Scanners sit on the local network: no proxy, and redirects are answers
  // to report, not to follow.
  manager.setProxy(QNetworkProxy::NoProxy);
  manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

SlamHttp& SlamHttp::instance() {
  // Owned by the application object: its network manager must go before Qt does.
  static QPointer<SlamHttp> client;
  if (!client) client = new SlamHttp({}, QCoreApplication::instance());
  return *client;
}

QCoro::Task<ResultData> SlamHttp::get(QString origin, QString path, SlamGetOptions options) {
  // The braces fill Outgoing by position, so this list and the one in post() must follow the order
  // of its fields. Only a GET carries a time-out of its own.
  return send({"GET",
               std::move(origin),
               std::move(path),
               std::move(options.params),
               {},
               std::move(options.cancelToken),
               options.timeout,
               {}});
}

QCoro::Task<ResultData> SlamHttp::post(QString origin, QString path, SlamPostOptions options) {
  // Absent params give an empty body, whereas a present JSON null is sent as the text null.
  QByteArray body = options.params ? jsonBody(*options.params) : QByteArray();
  return send({"POST",
               std::move(origin),
               std::move(path),
               {},
               std::move(body),
               std::move(options.cancelToken),
               std::nullopt,
               std::move(options.onSendProgress)});
}

QCoro::Task<ResultData> SlamHttp::send(Outgoing outgoing) {
  const QString logPath = pathWithoutQuery(outgoing.path);
  QByteArray target = (outgoing.origin + outgoing.path).toUtf8();
  if (!outgoing.params.empty()) {
    // A path that brings its own query is extended: /a?x=1 continues with an ampersand, a plain /a
    // with a question mark.
    target += (outgoing.path.contains('?') ? '&' : '?') + encodeQuery(outgoing.params);
  }
  // The target is taken as already encoded, so the params are not escaped a second time, and
  // strict mode rejects malformed text instead of repairing it.
  const QUrl url = QUrl::fromEncoded(target, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) {
    co_return ResponseInterceptor::onError(
        {HttpErrorKind::unknown,
         QStringLiteral("invalid request address for ") + logPath,
         std::nullopt,
         {},
         {}});
  }
  if (config.requestCheck) {
    // Asked before any traffic; a returned text refuses the request and becomes the error message.
    if (auto refusal = config.requestCheck(url)) {
      co_return ResultData::error(RpcState::error(*refusal));
    }
  }
  // A request cancelled beforehand ends here without sending anything. Later cancels are handled
  // by the exchange.
  if (outgoing.cancelToken && outgoing.cancelToken->isCancelled()) {
    co_return ResponseInterceptor::onError(
        {HttpErrorKind::cancel, *outgoing.cancelToken->reason(), std::nullopt, {}, {}});
  }

  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QStringLiteral("application/json; charset=utf-8"));
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  // The manager owns the reply; a guarded pointer survives the manager going first.
  const QPointer<QNetworkReply> reply(outgoing.verb == "POST" ? manager.post(request, outgoing.body)
                                                              : manager.get(request));
  // Covers every way out below. The deletion is deferred because the coroutine can be resumed from
  // within the reply's own finished signal, where deleting it directly would pull the object from
  // under its emitter.
  const auto release = qScopeGuard([reply] {
    if (reply) reply->deleteLater();
  });
  if (outgoing.onSendProgress) {
    connect(reply, &QNetworkReply::uploadProgress, reply, outgoing.onSendProgress);
  }
  // Lives until send() returns, so its timer and cancel subscription cover the whole wait. Being
  // declared after the guard, it is destroyed before the reply is scheduled for deletion.
  const SlamHttpExchange exchange(
      reply, RequestInterceptor::timeoutsFor(outgoing.path, config, outgoing.timeout),
      outgoing.cancelToken, logPath);

  // A reply that has already finished does not emit the signal again, and waiting for it would
  // hang.
  if (!reply->isFinished()) co_await qCoro(reply.data(), &QNetworkReply::finished);
  // The client may have been destroyed during the wait, taking the reply along, so from here on no
  // member of it is used.
  if (!reply) co_return ResultData::error(RpcState::error(QStringLiteral("client closed")));

  // Has to precede the reply's error: an aborted reply also reports one, and a time-out or cancel
  // would then pass for a plain connection failure.
  if (exchange.abortReason()) co_return ResponseInterceptor::onError(*exchange.abortReason());
  if (reply->error() != QNetworkReply::NoError) {
    co_return ResponseInterceptor::onError(failureOf(*reply, logPath));
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) {
    co_return ResponseInterceptor::onError({HttpErrorKind::unknown,
                                            QStringLiteral("answer without status on ") + logPath,
                                            std::nullopt,
                                            {},
                                            {}});
  }
  // Catches redirects: under the manual policy a 302 arrives without a Qt error, and failureOf()
  // reports it as a badResponse.
  if (status.toInt() < 200 || status.toInt() > 299) {
    co_return ResponseInterceptor::onError(failureOf(*reply, logPath));
  }
  co_return ResponseInterceptor::onResponse(
      status.toInt(), reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
      reply->readAll(), logPath);
}

}  // namespace veyrun
