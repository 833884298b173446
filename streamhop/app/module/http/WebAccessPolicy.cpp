#include "app/module/http/WebAccessPolicy.h"

#include <algorithm>

#include <QNetworkInterface>
#include <QUrl>

namespace streamhop {
namespace {

// True when url is a host and an optional port and nothing more.
bool isBareAuthority(const QUrl& url) {
  return url.isValid() && !url.host().isEmpty() && url.userInfo().isEmpty() &&
         url.path().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

bool isLoopbackName(const QString& host) {
  return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
         QHostAddress(host).isLoopback();
}

QByteArray mediaType(const QByteArray& contentType) {
  const qsizetype semicolon = contentType.indexOf(';');
  return (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toLower();
}

}  // namespace

WebAccessPolicy::WebAccessPolicy(QHostAddress listenHost, quint16 ownPort)
    : listenHost(std::move(listenHost)), ownPort(ownPort) {}

bool WebAccessPolicy::isListenAddress(const QHostAddress& address) const {
  if (address.isNull()) return false;
  if (listenHost != QHostAddress(QHostAddress::AnyIPv4)) return address.isEqual(listenHost);
  // Listening on every address: any address of this machine's own interfaces.
  const auto own = QNetworkInterface::allAddresses();
  return std::any_of(own.begin(), own.end(),
                     [&address](const QHostAddress& mine) { return mine.isEqual(address); });
}

bool WebAccessPolicy::isAllowedHost(const QByteArray& host) const {
  const QUrl url(QStringLiteral("http://") + QString::fromLatin1(host), QUrl::StrictMode);
  if (!isBareAuthority(url)) return false;
  // A name other than localhost is how a rebound page reaches us: only literals pass.
  return isLoopbackName(url.host()) || isListenAddress(QHostAddress(url.host()));
}

bool WebAccessPolicy::isAllowedOrigin(const QByteArray& origin) const {
  const QUrl url(QString::fromLatin1(origin), QUrl::StrictMode);
  return url.scheme() == QLatin1String("http") && isBareAuthority(url) &&
         isLoopbackName(url.host()) && url.port(80) == ownPort;
}

std::optional<WebAccessPolicy::Refusal> WebAccessPolicy::checkRequest(
    const QList<QPair<QByteArray, QByteArray>>& headers) const {
  QList<QByteArray> hosts;
  QList<QByteArray> origins;
  QList<QByteArray> contentTypes;
  for (const auto& [name, value] : headers) {
    const QByteArray key = name.toLower();
    if (key == "host") hosts << value.trimmed();
    if (key == "origin") origins << value.trimmed();
    if (key == "content-type") contentTypes << value;
  }
  if (hosts.size() != 1 || !isAllowedHost(hosts.first())) return Refusal::Forbidden;
  if (origins.size() > 1 || (origins.size() == 1 && !isAllowedOrigin(origins.first())))
    return Refusal::Forbidden;
  if (contentTypes.size() != 1 || mediaType(contentTypes.first()) != "application/json")
    return Refusal::UnsupportedMediaType;
  return std::nullopt;
}

}  // namespace streamhop
