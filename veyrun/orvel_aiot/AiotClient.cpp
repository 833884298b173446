/*
 * Posts one device report as JSON and awaits the answer in a coroutine. The address comes from the
 * configured base and the headers from a fixed set plus headers(). The outcome is one of three: an
 * error, an empty optional, or the parsed reply. No member of the client is read after the await,
 * only the guarded reply.
 */
#include "orvel_aiot/AiotClient.h"

#include <qcoro/qcoronetworkreply.h>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>

namespace orvel_aiot {

AiotClient::AiotClient(Urls urls, QLocale locale, std::chrono::milliseconds transferTimeout)
    : urls(std::move(urls)), locale(std::move(locale)), transferTimeout(transferTimeout) {}

QByteArray AiotClient::getAcceptLanguage(const QLocale& locale) {
  // QLocale names use an underscore: "de_DE" becomes "de-DE". Only "zh-CN" is shortened to "zh";
  // "zh-TW" stays as it is.
  QString tag = locale.name();
  tag.replace(QLatin1Char('_'), QLatin1Char('-'));
  if (tag == QStringLiteral("zh-CN")) return QByteArrayLiteral("zh");
  return tag.toUtf8();
}

AiotClient::Headers AiotClient::headers() const {
  Headers all{{QByteArrayLiteral("Accept-Language"), getAcceptLanguage(locale)}};
  all.insert(all.end(), extraHeaders.begin(), extraHeaders.end());
  return all;
}

QUrl AiotClient::uri() const {
  return QUrl(urls.aiot() + QStringLiteral("/api/device/slam/save"));
}

QCoro::Task<veyrun::Result<std::optional<ResultData>, AiotError>> AiotClient::reportDeviceInfo(
    DeviceInfo info) {
  const QUrl url = uri();
  QNetworkRequest request(url);
  request.setRawHeader("Accept", "*/*");
  request.setRawHeader("Host", url.host().toUtf8());
  request.setRawHeader("Connection", "keep-alive");
  request.setRawHeader("Content-Type", "application/json");
  // setRawHeader replaces an earlier value, so these win over the fixed headers above, and a later
  // entry wins over an earlier one of the same name.
  for (const auto& [name, value] : headers()) request.setRawHeader(name, value);
  request.setTransferTimeout(static_cast<int>(transferTimeout.count()));
  // The manager owns the reply; it is freed once read.
  QPointer<QNetworkReply> reply = network.post(request, info.toJsonText());
  // Runs at each co_return below. It holds its own QPointer, so a reply already destroyed is
  // skipped.
  const auto release = qScopeGuard([reply] {
    if (reply) reply->deleteLater();
  });
  co_await qCoro(reply.data()).waitForFinished();
  // Destroying the client destroys its manager and the reply with it, which nulls the QPointer.
  // This test must come before any use of the reply.
  if (!reply) co_return veyrun::failure(AiotError::transport, QStringLiteral("client closed"));
  // Qt also reports statuses such as 404 as errors. Only an error without an HTTP status is a
  // transport failure; a 404 goes on and ends as an empty optional.
  if (reply->error() != QNetworkReply::NoError &&
      reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull()) {
    co_return veyrun::failure(AiotError::transport, reply->errorString());
  }
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status != 200) co_return std::optional<ResultData>();
  auto result = ResultData::fromBody(reply->readAll());
  // Both parse errors become badReply; the detail text still tells them apart.
  if (!result) co_return veyrun::failure(AiotError::badReply, result.error().detail);
  co_return std::optional<ResultData>(std::move(*result));
}

}  // namespace orvel_aiot
