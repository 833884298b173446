#pragma once

#include <optional>

#include <QString>

#include "slam/service/SlamApiSettings.h"

namespace veyrun {

// Address texts of scanners: strict parsing (never a name look-up) and the
// private-network test the cloud client relies on.
class SlamAddress {
 public:
  // The bare text form of an IPv4 or IPv6 address ("[...]" accepted), or none.
  // IPv4 must be four dotted decimals: shorthand such as "10.1" is refused.
  [[nodiscard]] static std::optional<QString> parse(const QString& text);
  // "http://" host ":" port, with an IPv6 host in brackets.
  [[nodiscard]] static QString origin(const QString& host, int port);
};

// True for an IPv4 address in 10.0.0.0/8, 172.16.0.0/12 or 192.168.0.0/16;
// false for anything else (loopback, IPv6 and names included).
[[nodiscard]] bool isPrivateIPAddress(const QString& host);

// True when the URL text is one of the two default scanner origins, or its
// host is a private IPv4 address.
[[nodiscard]] bool isSlamService(const QString& url, const SlamApiSettings& settings = {});

}  // namespace veyrun
