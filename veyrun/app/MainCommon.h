#pragma once

#include "flavors/Flavor.h"

namespace veyrun {

// The whole process: sets the flavour, runs the start-up and the event loop.
// Returns the exit code.
int runApp(int argc, char* argv[], Flavor flavor);

}  // namespace veyrun
