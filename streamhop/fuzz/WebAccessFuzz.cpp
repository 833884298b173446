// The header lines of a request to web mode, one "name:value" per input line: a request is
// let through only with one Host that is localhost or an address literal of loopback or of the
// listening address (never a name a rebound page could use), and a JSON body type.
#include <arpa/inet.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>

#include "app/module/http/WebAccessPolicy.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

const QByteArray listenAddress = "198.18.0.1";

// The host part of a Host header, split by hand: "[v6]" or text before a last ":port", and
// whether what follows it is nothing or ":" and digits.
QByteArray hostPart(const QByteArray& host, bool& portIsDigits) {
  const qsizetype close = host.startsWith('[') ? host.indexOf(']') : -1;
  const qsizetype colon = host.indexOf(':', close < 0 ? 0 : close);
  const QByteArray port = colon < 0 ? QByteArray() : host.mid(colon + 1);
  portIsDigits = colon < 0 || (!port.isEmpty() && std::all_of(port.begin(), port.end(), [](char c) {
                   return c >= '0' && c <= '9';
                 }));
  if (host.startsWith('[')) return close < 0 ? QByteArray() : host.mid(1, close - 1);
  return colon < 0 ? host : host.left(colon);
}

// What the C library takes as an address literal in its strict form (dotted decimal, no
// shorthand) that is loopback or the listening address; IPv6 only inside brackets.
bool isOwnLiteral(const QByteArray& text, bool bracketed) {
  const QByteArray terminated = text + '\0';
  in_addr v4{};
  if (!bracketed && inet_pton(AF_INET, terminated.constData(), &v4) == 1) {
    const std::uint32_t address = ntohl(v4.s_addr);
    in_addr listen{};
    inet_pton(AF_INET, listenAddress.constData(), &listen);
    return (address >> 24) == 127 || v4.s_addr == listen.s_addr;
  }
  in6_addr v6{};
  if (bracketed && inet_pton(AF_INET6, terminated.constData(), &v6) == 1) {
    return QHostAddress(reinterpret_cast<const quint8*>(v6.s6_addr)).isLoopback() ||
           QHostAddress(reinterpret_cast<const quint8*>(v6.s6_addr))
               .isEqual(QHostAddress(QString::fromLatin1(listenAddress)));
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const streamhop::WebAccessPolicy policy(QHostAddress(QString::fromLatin1(listenAddress)),
                                                 8001);
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  QList<QPair<QByteArray, QByteArray>> headers;
  for (const QByteArray& line : input.split('\n')) {
    const qsizetype colon = line.indexOf(':');
    if (colon < 0) continue;
    headers.append({line.left(colon), line.mid(colon + 1)});
  }
  if (policy.checkRequest(headers)) return 0;
  QList<QByteArray> hosts;
  QList<QByteArray> types;
  QList<QByteArray> origins;
  for (const auto& [name, value] : headers) {
    if (name.toLower() == "origin") origins << value.trimmed();
    if (name.toLower() == "host") hosts << value.trimmed();
    if (name.toLower() == "content-type") types << value;
  }
  check(hosts.size() == 1 && types.size() == 1);
  bool portIsDigits = false;
  const QByteArray host = hostPart(hosts.first(), portIsDigits);
  const bool bracketed = hosts.first().startsWith('[');
  check(portIsDigits);
  check((!bracketed && host.toLower() == "localhost") || isOwnLiteral(host, bracketed));
  check(origins.size() <= 1);
  if (!origins.isEmpty()) {
    // A page's origin: our own port, and a loopback name or literal, never the listen address.
    check(origins.first().startsWith("http://"));
    const QByteArray authority = origins.first().mid(7);
    const bool originBracketed = authority.startsWith('[');
    const QByteArray originHost = hostPart(authority, portIsDigits);
    check(portIsDigits && authority.endsWith(":8001"));
    check((!originBracketed && originHost.toLower() == "localhost") ||
          (isOwnLiteral(originHost, originBracketed) && originHost != listenAddress));
  }
  check(types.first().split(';').first().trimmed().toLower() == "application/json");
  return 0;
}
