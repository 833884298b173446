/*
 * Tests eight Relay fields one by one and returns the first failure, each helper putting the key
 * into its message. It is stricter than reading the file, which lets through port 0 and arbitrary
 * text for types and addresses.
 */
#include "app/config/RelayCheck.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace streamhop {
namespace {

// The comparison is exact, so "TCP" in capitals is refused.
Result<void> checkType(const char* key, const QString& type) {
  if (type == QLatin1String("tcp") || type == QLatin1String("udp")) return {};
  return failure(
      QStringLiteral("relay.%1 \"%2\" must be \"tcp\" or \"udp\"").arg(QLatin1String(key), type));
}

Result<void> checkAddress(const char* key, const QString& address) {
  in_addr parsed{};
  // The same parser the sockets use, so what passes here is what they can send to.
  if (::inet_pton(AF_INET, address.toLatin1().constData(), &parsed) == 1) return {};
  return failure(
      QStringLiteral("relay.%1 \"%2\" must be an IPv4 address").arg(QLatin1String(key), address));
}

Result<void> checkPort(const char* key, int port) {
  if (port >= 1 && port <= 65535) return {};
  return failure(
      QStringLiteral("relay.%1 %2 must lie in 1-65535").arg(QLatin1String(key)).arg(port));
}

}  // namespace

Result<void> CheckRelay(const Relay& relay) {
  // The order decides which error is seen: with both connection types wrong, the video one is
  // named.
  for (const auto& checked : {
           checkType("videoConnectionType", relay.VideoConnectType),
           checkPort("videoLocalPort", relay.VideoLocalPort),
           checkAddress("videoDesIp", relay.VideoDesIp),
           checkPort("videoDesPort", relay.VideoDesPort),
           checkType("protocolConnectionType", relay.ProtocolConnectType),
           checkPort("protocolLocalPort", relay.ProtocolLocalPort),
           checkAddress("protocolDesIp", relay.ProtocolDesIp),
           checkPort("protocolDesPort", relay.ProtocolDesPort),
       }) {
    if (!checked) return checked;
  }
  return {};
}

}  // namespace streamhop
