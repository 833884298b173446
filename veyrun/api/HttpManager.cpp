/*
 * Sends cloud requests over one network manager and turns their outcomes into ResultData. get()
 * and post() freeze the current defaults into a CloudRequest and pass it to send(), a coroutine
 * that builds address and body, starts the reply, lets a CloudExchange watch it and waits for its
 * end. Failures are reported to the response interceptor and mapped to a result code; complete 2xx
 * answers go through its status table. The default base address is empty until one is set.
 */
#include "api/HttpManager.h"

#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QUrl>

#include <qcoro/qcorosignal.h>

#include "api/CloudExchange.h"
#include "api/RequestInterceptor.h"
#include "app/Global.h"
#include "slam/service/SlamAddress.h"
#include "utils/Detached.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun::api {
namespace {

HttpManager*& installedCloudClient() {
  static HttpManager* client = nullptr;
  return client;
}

CloudDeps productionCloudDeps() {
  // Each hook asks Global when it is called, so a new token or airport address counts from the
  // next request on. logOut goes to detach() because the hook returns nothing that could be
  // awaited.
  return {
      .airportUrl = [] { return Global::instance().airportUrl(); },
      .token = [] { return Global::instance().token(); },
      .locale = [] { return Global::instance().locale(); },
      .toast = [](const QString& text) { ToastService::instance().showToast(text); },
      .logOut = [] { detach(Global::instance().logOut()); },
  };
}

QByteArray fieldText(const QVariant& value) {
  return value.toString().toUtf8();
}

// Name and value percent-encoded one by one, so that a typed "&", "=" or "+" stays inside
// its own field.
QByteArray formEncoded(const QVariantMap& fields) {
  // {name: "a&b", size: 5} gives name=a%26b&size=5. The map iterates by key, so fields go out
  // sorted, and a space becomes %20, not "+".
  QByteArray encoded;
  for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
    if (!encoded.isEmpty()) encoded += '&';
    encoded += QUrl::toPercentEncoding(it.key()) + '=' +
               QUrl::toPercentEncoding(QString::fromUtf8(fieldText(*it)));
  }
  return encoded;
}

QString quotedFileName(const QString& name) {
  QString quoted = name;
  // Backslashes go first: done after the quotes, this step would double the backslash just added,
  // and the quote would end the name early.
  quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
  quoted.remove(QLatin1Char('\r'));
  quoted.remove(QLatin1Char('\n'));
  return quoted;
}

QVariantMap headersOf(const QNetworkReply& reply) {
  QVariantMap headers;
  for (const auto& [name, value] : reply.rawHeaderPairs()) {
    headers.insert(QString::fromLatin1(name).toLower(), QString::fromUtf8(value));
  }
  return headers;
}

QString describeCloudError(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
      return QStringLiteral("connection refused");
    case QNetworkReply::RemoteHostClosedError:
      return QStringLiteral("connection closed by the server");
    case QNetworkReply::HostNotFoundError:
      return QStringLiteral("host not found");
    case QNetworkReply::SslHandshakeFailedError:
      return QStringLiteral("TLS handshake failed");
    default:
      return QStringLiteral("network error %1").arg(static_cast<int>(error));
  }
}

}  // namespace

// Parameter and member share a name and the parameter has been moved from, so later initializers
// say this->deps. The interceptors keep a reference to that member.
HttpManager::HttpManager(CloudDeps deps, QObject* parent)
    : QObject(parent),
      deps(std::move(deps)),
      responses(this->deps),
      defaultConnect(this->deps.timeouts.cloudConnect),
      manager(this) {}

HttpManager::~HttpManager() {
  // The body runs before any member is destroyed, so a send() woken by the dying network manager
  // already sees the flag.
  closing = true;
}

HttpManager& HttpManager::getInstance(std::optional<QString> baseUrl) {
  HttpManager* client = installedCloudClient();
  if (!client) {
    // Owned by the application object: its network manager must go before Qt does.
    static QPointer<HttpManager> production;
    if (!production)
      production = new HttpManager(productionCloudDeps(), QCoreApplication::instance());
    client = production;
  }
  client->useBase(std::move(baseUrl));
  return *client;
}

void HttpManager::install(HttpManager* client) {
  installedCloudClient() = client;
}

void HttpManager::useBase(std::optional<QString> baseUrl) {
  if (baseUrl) defaultBase = *baseUrl;
  // Worked out again even when the base is kept. With the default time-outs a scanner base gets
  // 10000 ms, another 35000 ms.
  defaultConnect = isSlamService(defaultBase, deps.slam) ? deps.timeouts.slamConnect
                                                         : deps.timeouts.cloudConnect;
}

void HttpManager::setRoutePusher(std::function<void(const QString&)> pusher) {
  responses.setRoutePusher(std::move(pusher));
}

CloudRequest HttpManager::prepare(QByteArray method, QString path, QVariantMap query,
                                  RequestBody body, bool showErrMsg) const {
  CloudRequest request{
      .method = std::move(method),
      .baseUrl = defaultBase,
      .path = std::move(path),
      .query = std::move(query),
      .body = std::move(body),
      .connectTimeout = defaultConnect,
      .receiveTimeout = deps.timeouts.receive,
      .showErrMsg = showErrMsg,
      .contentType = QString::fromLatin1(formContentType),
      .headers = {},
  };
  // Both read baseUrl, so it must be set by now. The first may replace the content type and
  // connect time-out given above.
  RequestInterceptor::onRequest(request, deps);
  responses.onRequest(request);
  return request;
}

QCoro::Task<ResultData> HttpManager::get(QString path, CloudGetOptions options) {
  // Prepared before the first suspension: the request keeps today's defaults.
  return send(prepare("GET", std::move(path), std::move(options.params), {}, options.showErrMsg),
              std::move(options.cancelToken), {});
}

QCoro::Task<ResultData> HttpManager::post(QString path, CloudPostOptions options) {
  return send(prepare("POST", std::move(path), {}, std::move(options.params), options.showErrMsg),
              std::move(options.cancelToken), std::move(options.onSendProgress));
}

ResultData HttpManager::resultError(const HttpFailure& failure) {
  // An HTTP 404 with the body {"message":"gone"} gives code 404 and message "gone"; a refused
  // connection has no status and gives 666. Time-outs and cancels override the status. The
  // failure's own message is not passed on: it only serves the log.
  int code = failure.status.value_or(666);
  if (failure.kind == HttpErrorKind::connectionTimeout ||
      failure.kind == HttpErrorKind::receiveTimeout) {
    code = -2;
  } else if (failure.kind == HttpErrorKind::cancel) {
    code = 101;
  }
  QString message;
  const QVariant body = ResponseInterceptors::decodeBody(failure.body);
  if (body.typeId() == QMetaType::QVariantMap) {
    const QVariant text = body.toMap().value(QStringLiteral("message"));
    if (text.typeId() == QMetaType::QString) message = text.toString();
  }
  return {.data = failure.hasResponse() ? QVariant(failure.reasonPhrase) : QVariant(),
          .isSuccess = false,
          .code = code,
          .headers = std::nullopt,
          .message = message};
}

// The parameters are taken by value so that they live in the coroutine's frame across the wait;
// fail() can therefore hold the request by reference.
QCoro::Task<ResultData> HttpManager::send(CloudRequest request,
                                          std::optional<CancelToken> cancelToken,
                                          std::function<void(qint64, qint64)> onSendProgress) {
  const auto fail = [this, &request](HttpFailure failure) {
    // At the end of the run the toast layer and the global state may be gone already.
    if (!closing) responses.onError(failure, request);
    return resultError(failure);
  };
  // Only the query is encoded here. Base and path must arrive percent-encoded, since StrictMode
  // refuses a raw space, for example.
  QByteArray target = (request.baseUrl + request.path).toUtf8();
  if (!request.query.isEmpty()) {
    // "/maps?type=1" with page 2 becomes "/maps?type=1&page=2", while "/maps" becomes
    // "/maps?page=2".
    target += request.path.contains(QLatin1Char('?')) ? '&' : '?';
    target += formEncoded(request.query);
  }
  const QUrl url = QUrl::fromEncoded(target, QUrl::StrictMode);
  // With an empty base, "/maps" still parses as a relative address, so the host is tested too.
  if (!url.isValid() || url.host().isEmpty()) {
    co_return fail({HttpErrorKind::unknown,
                    QStringLiteral("invalid request address for ") + request.path,
                    std::nullopt,
                    {},
                    {}});
  }

  QNetworkRequest outgoing(url);
  outgoing.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  for (const auto& [name, value] : request.headers) {
    // An empty but present value is sent; an absent one is left out.
    if (value) outgoing.setRawHeader(name, value->isEmpty() ? QByteArray("") : value->toUtf8());
  }
  QPointer<QNetworkReply> reply;
  if (request.method == "GET") {
    outgoing.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    reply = manager.get(outgoing);
  } else if (const auto* file = std::get_if<FormFile>(&request.body)) {
    // The multipart body carries its own content type with its boundary.
    auto form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, file->contentType);
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")
                       .arg(quotedFileName(file->field), quotedFileName(file->fileName)));
    // The part does not own its device. The form owns the file and later the reply owns the form,
    // so the file stays open until the reply is deleted; on an early return unique_ptr frees both.
    auto* source = new QFile(file->filePath, form.get());
    if (!source->open(QIODevice::ReadOnly)) {
      co_return fail({HttpErrorKind::unknown,
                      QStringLiteral("cannot read the file to upload for ") + request.path,
                      std::nullopt,
                      {},
                      {}});
    }
    part.setBodyDevice(source);
    form->append(part);
    reply = manager.post(outgoing, form.get());
    form.release()->setParent(reply);
  } else {
    QByteArray body;
    QString contentType = request.contentType;
    if (const auto* fields = std::get_if<QVariantMap>(&request.body)) {
      body = request.contentType.startsWith(QLatin1String("application/json"))
                 ? QJsonDocument::fromVariant(*fields).toJson(QJsonDocument::Compact)
                 : formEncoded(*fields);
    } else if (const auto* json = std::get_if<JsonText>(&request.body)) {
      body = json->text;
      contentType = QString::fromLatin1(jsonContentType);
    }
    outgoing.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    reply = manager.post(outgoing, body);
  }
  // deleteLater, because the coroutine may be running inside the reply's own finished signal. The
  // exchange is declared later and so is destroyed first.
  const auto release = qScopeGuard([reply] {
    if (reply) reply->deleteLater();
  });
  if (onSendProgress) {
    // The reply closes with a report of nothing sent out of nothing: not progress.
    connect(reply, &QNetworkReply::uploadProgress, reply,
            [report = std::move(onSendProgress)](qint64 sent, qint64 total) {
              if (sent != 0 || total != 0) report(sent, total);
            });
  }
  const CloudExchange exchange(reply, request.connectTimeout, request.receiveTimeout,
                               std::move(cancelToken), request.path);

  // A reply already aborted by the exchange's constructor has emitted its signal, and waiting for
  // it would never end.
  if (!reply->isFinished()) co_await qCoro(reply.data(), &QNetworkReply::finished);
  // The reply may have been destroyed with the network manager during the wait, so this test comes
  // before any use of it.
  if (!reply) {
    co_return fail({HttpErrorKind::unknown, QStringLiteral("client closed"), std::nullopt, {}, {}});
  }
  // Asked first: an abort also leaves an error on the reply, which would pass for a connection
  // error below.
  if (exchange.abortReason()) co_return fail(*exchange.abortReason());
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  // The status comes before error(), because Qt also sets an error for statuses such as 404, and
  // that would hide the answer and its body.
  if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
    co_return fail({HttpErrorKind::badResponse,
                    QStringLiteral("HTTP %1 on %2").arg(status.toInt()).arg(request.path),
                    status.toInt(), reason, reply->readAll()});
  }
  // A 200 whose body breaks off lands here: its failure carries no status, so the result code is
  // 666.
  if (reply->error() != QNetworkReply::NoError || !status.isValid()) {
    co_return fail({HttpErrorKind::connectionError,
                    describeCloudError(reply->error()) + QStringLiteral(" on ") + request.path,
                    std::nullopt,
                    {},
                    {}});
  }
  co_return responses.onResponse({.status = status.toInt(),
                                  .reasonPhrase = reason,
                                  .headers = headersOf(*reply),
                                  .body = reply->readAll()},
                                 request);
}

}  // namespace veyrun::api
