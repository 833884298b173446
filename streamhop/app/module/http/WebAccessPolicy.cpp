#include "app/module/http/WebAccessPolicy.h"

#include <algorithm>

#include <QNetworkInterface>

namespace streamhop {
namespace {

// The host and port of a Host header or an Origin's authority, read strictly: "localhost", a
// dotted quad of four decimal octets or "[IPv6]", then an optional ":port". Anything else
// (user info, shorthand or octal IPv4, signs, a port with a leading zero, characters a URL
// parser would drop or map) is refused rather than normalised, so no spelling of a foreign
// name can pass as ours.
struct Authority {
  QString host;
  std::optional<quint16> port;
};

bool isDigits(QByteArrayView text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isDottedQuad(QByteArrayView text) {
  int octets = 0;
  qsizetype start = 0;
  while (start <= text.size()) {
    qsizetype dot = text.indexOf('.', start);
    if (dot < 0) dot = text.size();
    const QByteArrayView octet = text.sliced(start, dot - start);
    if (!isDigits(octet) || octet.size() > 3 || (octet.size() > 1 && octet.front() == '0') ||
        octet.toInt() > 255)
      return false;
    ++octets;
    start = dot + 1;
  }
  return octets == 4;
}

bool isIpv6Text(QByteArrayView text) {
  const auto allowed = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
           c == '.';
  };
  return !text.empty() && std::all_of(text.begin(), text.end(), allowed) &&
         QHostAddress(QString::fromLatin1(text)).protocol() == QAbstractSocket::IPv6Protocol;
}

std::optional<Authority> parseAuthority(QByteArrayView text) {
  QByteArrayView host;
  QByteArrayView rest;
  if (text.startsWith('[')) {
    const qsizetype close = text.indexOf(']');
    if (close < 0 || !isIpv6Text(text.sliced(1, close - 1))) return std::nullopt;
    host = text.sliced(1, close - 1);
    rest = text.sliced(close + 1);
  } else {
    const qsizetype colon = text.indexOf(':');
    host = colon < 0 ? text : text.first(colon);
    rest = colon < 0 ? QByteArrayView() : text.sliced(colon);
    const bool isLocalhost = QLatin1String(host.data(), host.size())
                                 .compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
    if (!isLocalhost && !isDottedQuad(host)) return std::nullopt;
  }
  Authority authority{QString::fromLatin1(host), std::nullopt};
  if (rest.empty()) return authority;
  const QByteArrayView digits = rest.sliced(1);
  // A port as a client writes it: no leading zero, no more than five digits.
  if (rest.front() != ':' || !isDigits(digits) || digits.size() > 5 || digits.front() == '0')
    return std::nullopt;
  const int port = digits.toInt();
  if (port < 1 || port > 65535) return std::nullopt;
  authority.port = quint16(port);
  return authority;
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
  const auto authority = parseAuthority(host);
  if (!authority) return false;
  // A name other than localhost is how a rebound page reaches us: only literals pass.
  return isLoopbackName(authority->host) || isListenAddress(QHostAddress(authority->host));
}

bool WebAccessPolicy::isAllowedOrigin(const QByteArray& origin) const {
  static constexpr QByteArrayView scheme = "http://";
  if (!origin.startsWith(scheme)) return false;
  const auto authority = parseAuthority(QByteArrayView(origin).sliced(scheme.size()));
  return authority && isLoopbackName(authority->host) && authority->port.value_or(80) == ownPort;
}

std::optional<WebAccessPolicy::Refusal> WebAccessPolicy::checkSender(
    const QList<QPair<QByteArray, QByteArray>>& headers) const {
  QList<QByteArray> hosts;
  QList<QByteArray> origins;
  for (const auto& [name, value] : headers) {
    const QByteArray key = name.toLower();
    if (key == "host") hosts << value.trimmed();
    if (key == "origin") origins << value.trimmed();
  }
  if (hosts.size() != 1 || !isAllowedHost(hosts.first())) return Refusal::Forbidden;
  if (origins.size() > 1 || (origins.size() == 1 && !isAllowedOrigin(origins.first())))
    return Refusal::Forbidden;
  return std::nullopt;
}

std::optional<WebAccessPolicy::Refusal> WebAccessPolicy::checkRequest(
    const QList<QPair<QByteArray, QByteArray>>& headers) const {
  if (const auto refused = checkSender(headers)) return refused;
  QList<QByteArray> contentTypes;
  for (const auto& [name, value] : headers) {
    if (name.toLower() == "content-type") contentTypes << value;
  }
  if (contentTypes.size() != 1 || mediaType(contentTypes.first()) != "application/json")
    return Refusal::UnsupportedMediaType;
  return std::nullopt;
}

}  // namespace streamhop
