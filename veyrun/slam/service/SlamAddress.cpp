/*
 * Turns typed address texts into one normal form, builds request origins from them and tells
 * whether a URL points at a scanner. parse is the gate for both SlamApi::setIp and the
 * private-network test.
 */
#include "slam/service/SlamAddress.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace veyrun {

std::optional<QString> SlamAddress::parse(const QString& text) {
  QString bare = text.trimmed();
  if (bare.startsWith('[') && bare.endsWith(']')) bare = bare.mid(1, bare.size() - 2);
  if (bare.isEmpty()) return std::nullopt;
  QHostAddress address;
  // A colon decides the family, so a text with one is never tried as IPv4.
  if (bare.contains(':')) {
    if (!address.setAddress(bare) || address.protocol() != QAbstractSocket::IPv6Protocol) {
      return std::nullopt;
    }
    return address.toString();
  }
  static const QRegularExpression dotted(QStringLiteral(R"(^\d{1,3}(\.\d{1,3}){3}$)"));
  // The pattern checks only the shape; setAddress then refuses numbers above 255, as in
  // 192.168.1.300.
  if (!dotted.match(bare).hasMatch() || !address.setAddress(bare) ||
      address.protocol() != QAbstractSocket::IPv4Protocol) {
    return std::nullopt;
  }
  return address.toString();
}

QString SlamAddress::origin(const QString& host, int port) {
  const QString written = host.contains(':') ? '[' + host + ']' : host;
  return QStringLiteral("http://%1:%2").arg(written).arg(port);
}

bool isPrivateIPAddress(const QString& host) {
  const std::optional<QString> parsed = SlamAddress::parse(host);
  if (!parsed || parsed->contains(':') || host.contains('[')) return false;
  const quint32 ip = QHostAddress(*parsed).toIPv4Address();
  const auto inNet = [ip](quint32 net, int bits) {
    return (ip >> (32 - bits)) == (net >> (32 - bits));
  };
  return inNet(0x0A000000, 8) || inNet(0xAC100000, 12) || inNet(0xC0A80000, 16);
}

bool isSlamService(const QString& url, const SlamApiSettings& settings) {
  // This compares the whole text, so a default origin with a path added is judged by its host
  // below.
  if (url == SlamAddress::origin(settings.pellarHost, settings.port) ||
      url == SlamAddress::origin(settings.sorvikHost, settings.port)) {
    return true;
  }
  return isPrivateIPAddress(QUrl(url).host());
}

}  // namespace veyrun
