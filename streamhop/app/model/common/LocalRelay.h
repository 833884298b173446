#pragma once

#include "app/config/Config.h"
#include "app/model/common/SendFunction.h"
#include "app/model/common/StatusReporter.h"

namespace streamhop {

// Moves bytes between the scanner link and the local endpoints toward the app.
class LocalRelay {
 public:
  virtual ~LocalRelay() = default;
  // Runs on the calling thread until the program ends.
  virtual void Run(SendFunction send, StatusReporter reporter, const Relay& settings) = 0;
};

}  // namespace streamhop
