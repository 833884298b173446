#pragma once

#include "RouteTable.h"
#include "ScannerState.h"

namespace veyrun::emulator {

// The scanner's HTTP API: "/" and the paths under "/slam/", "/sorvik/" and
// "/rtk/", each answered with the envelope {"status", "message", "data"} and
// data coherent with the model and the state.
class ScannerApiRoutes {
 public:
  // The state must outlive the table's handlers.
  static void install(RouteTable& routes, ScannerState& state);
};

}  // namespace veyrun::emulator
