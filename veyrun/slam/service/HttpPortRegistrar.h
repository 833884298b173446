#pragma once

#include <QtGlobal>

#include "utils/Result.h"

namespace veyrun {

enum class PortRegistrationError {
  BindFailed,  // the port is in use or may not be bound; the detail says why
};

// Opens one of the app's own HTTP servers for scanners to push to. The device
// manager registers its ports through this; `main` wires it to the live-data
// servers, so the scanner link never depends on them.
class HttpPortRegistrar {
 public:
  virtual ~HttpPortRegistrar() = default;
  // Binds a server on `port` unless one is bound there already (then nothing
  // happens and the call succeeds). Fails with the bind error.
  [[nodiscard]] virtual Result<void, PortRegistrationError> registerPort(quint16 port) = 0;

 protected:
  HttpPortRegistrar() = default;
  HttpPortRegistrar(const HttpPortRegistrar&) = default;
  HttpPortRegistrar& operator=(const HttpPortRegistrar&) = default;
};

}  // namespace veyrun
