#pragma once

#include <stop_token>

#include "app/config/Config.h"
#include "app/model/common/SendFunction.h"
#include "app/model/common/StatusReporter.h"

namespace streamhop {

// How a relay run ended: asked to stop, or on settings it cannot run with (an unknown
// connection type), which ends the program with status 1.
enum class RelayEnd { stopped, badSettings };

// Moves bytes between the scanner link and the local endpoints toward the app.
class LocalRelay {
 public:
  virtual ~LocalRelay() = default;
  // Runs on the calling thread until stop is requested; it closes its local sides and
  // joins its threads before it returns.
  virtual RelayEnd Run(SendFunction send, StatusReporter reporter, const Relay& settings,
                       std::stop_token stop) = 0;
};

}  // namespace streamhop
