#pragma once

#include <QHostAddress>

#include "slam/helper/LiveHttpLimits.h"

namespace veyrun {

// Where the live-data servers listen; tests bind loopback and ephemeral ports.
struct HttpServerSettings {
  QHostAddress bindAddress{QHostAddress::AnyIPv4};
  // When set, a registered port listens on a port the system picks; requests
  // are still dispatched by the registered port.
  bool ephemeralPorts = false;
  LiveHttpLimits limits{};
};

}  // namespace veyrun
