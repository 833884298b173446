#pragma once

#include <QString>

namespace veyrun {

// A scanner announced by DNS-SD under its serial number.
struct SlamNetworkDevice {
  QString serial;  // the DNS-SD service name
  // The bare address a probe confirmed (IPv6 without brackets); empty until then.
  QString host;
  int port = 0;  // the announced port: the scanner's JSON-RPC port

  bool operator==(const SlamNetworkDevice&) const = default;
};

}  // namespace veyrun
